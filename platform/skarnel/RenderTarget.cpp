/*
 * Makes a render target's colour texture, depth-stencil buffer and framebuffer on the current
 * device, and reuses them for as long as the device serial matches.
 */
#include "skarnel/RenderTarget.h"

#include <epoxy/gl.h>

#include "kestrand/Logging.h"
#include "skarnel/DrawContext.h"

namespace NSkarnel {

bool PrepareRenderTarget(CEngineTextureManager::Texture& t, uint32_t serial) {
  if (!t.target || serial == 0) return false;
  // Objects already made for this serial are kept as they are.
  if (t.framebuffer && t.deviceSerial == serial) return true;
  // Objects of an earlier device went with it.
  t.deviceId = t.framebuffer = t.depthStencil = 0;
  // The binding is saved and restored around the definition, so the caller's framebuffer stays
  // bound.
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glGenTextures(1, &t.deviceId);
  glGenRenderbuffers(1, &t.depthStencil);
  glGenFramebuffers(1, &t.framebuffer);
  const bool complete = DefineTargetFramebuffer(t.framebuffer, t.deviceId, t.depthStencil, int(t.width), int(t.height));
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
  if (!complete) {
    NKestrand::Log().Printf(0, "Skarnel: no render target of %u x %u\n", t.width, t.height);
    glDeleteFramebuffers(1, &t.framebuffer);
    glDeleteRenderbuffers(1, &t.depthStencil);
    glDeleteTextures(1, &t.deviceId);
    t.deviceId = t.framebuffer = t.depthStencil = 0;
    // With the ids and the serial zeroed, the next call builds the target from scratch.
    t.deviceSerial = 0;
    return false;
  }
  t.deviceSerial = serial;
  return true;
}

}  // namespace NSkarnel
