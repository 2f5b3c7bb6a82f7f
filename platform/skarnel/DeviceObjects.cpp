/*
 * Makes one kind of drawing's program and arrays lazily on the current device and records the
 * serial of the device they belong to. Ready must come first each time, because it drops the
 * handles of a replaced device before anything is bound or built.
 */
#include "skarnel/DeviceObjects.h"

#include <epoxy/gl.h>

#include "kestrand/Logging.h"
#include "skarnel/DrawContext.h"

namespace NSkarnel {

bool CDeviceObjects::Ready(const char* name, const char* vertexSource, const char* fragmentSource) {
  if (!MakeDeviceCurrent()) return false;
  // A changed serial means the old device took its objects with it, so the handles are only
  // dropped and nothing is deleted.
  if (m_serial != DeviceSerial()) {
    Forget();
    m_serial = DeviceSerial();
  }
  if (m_program.Valid()) return true;
  // Once a build has failed, nothing more is tried until the device changes, so the error is
  // logged only once per device.
  if (m_broken) return false;
  std::string error;
  if (!m_program.Build(vertexSource, fragmentSource, &error)) {
    NKestrand::Log().Printf(0, "Skarnel: the %s program does not build: %s\n", name, error.c_str());
    m_broken = true;
    return false;
  }
  return true;
}

void CDeviceObjects::BindArrays() {
  if (!m_vao) {
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glGenBuffers(1, &m_ibo);
  }
  glBindVertexArray(m_vao);
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
}

void CDeviceObjects::Release() {
  // Objects are deleted only while the device that made them is still the one running; otherwise
  // their names belong to a context that is gone, and they are only forgotten.
  if (m_serial != 0 && m_serial == DeviceSerial() && MakeDeviceCurrent()) {
    if (m_vao) {
      glDeleteVertexArrays(1, &m_vao);
      glDeleteBuffers(1, &m_vbo);
      glDeleteBuffers(1, &m_ibo);
    }
    m_program.Release();
  }
  Forget();
}

void CDeviceObjects::Forget() {
  m_program.Forget();
  m_broken = false;
  m_vao = m_vbo = m_ibo = 0;
}

}  // namespace NSkarnel
