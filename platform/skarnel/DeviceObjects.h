#pragma once
// The device objects of one kind of drawing: a program and a vertex array with its vertex and index
// buffers, made on the device that draws and forgotten when that device is replaced (they went
// with it).

#include <cstdint>
#include <string>

#include "skarnel/GLProgram.h"

namespace NSkarnel {

class CDeviceObjects {
 public:
  CDeviceObjects() = default;
  ~CDeviceObjects() { Release(); }
  CDeviceObjects(const CDeviceObjects&) = delete;
  CDeviceObjects& operator=(const CDeviceObjects&) = delete;

  // Makes the device current, forgets the objects of an earlier device and builds the program
  // on first use; false when no device draws or the program does not build (told once).
  bool Ready(const char* name, const char* vertexSource, const char* fragmentSource);
  CGLProgram& Program() { return m_program; }
  // The vertex array and its buffers, made on first use and bound.
  void BindArrays();
  bool HasArrays() const { return m_vao != 0; }
  // The serial of the device the objects were made on (skarnel/DrawContext.h).
  uint32_t Serial() const { return m_serial; }
  unsigned VertexBuffer() const { return m_vbo; }
  // Deletes the objects while their device still runs.
  void Release();

 private:
  void Forget();

  uint32_t m_serial = 0;
  CGLProgram m_program;
  bool m_broken = false;
  unsigned m_vao = 0, m_vbo = 0, m_ibo = 0;
};

}  // namespace NSkarnel
