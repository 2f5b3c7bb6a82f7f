/*
 * Owns an offscreen framebuffer for the scene mirrored in a plane and switches the renderer into
 * and out of it. Setup builds a colour texture and a depth-stencil renderbuffer and records the
 * device serial, and GetTexture returns 0 once that serial no longer matches. BeginPass saves the
 * view, pass flags, viewport and framebuffer binding, then installs the mirrored view, clip plane
 * and reflection flag, computes the texture matrix and clears the target. EndPass puts the saved
 * state back, so the two calls pair up, and Release ends an open pass before deleting anything.
 */
#include "vlkext/ReflectionTarget.h"

#include <epoxy/gl.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "kestrand/Logging.h"
#include "skarnel/DrawContext.h"
#include "skarnel/SceneDrawable.h"

namespace NVlkExt {
namespace {
// The reflection in the plane through the point with the unit normal.
glm::mat4 MirrorMatrix(const glm::vec3& point, const glm::vec3& n) {
  // The plane is n·x + d = 0. The 3×3 part is I − 2nnᵀ and the translation is −2dn. With n = (0,
  // 1, 0) through (0, 5, 0), d = −5, so y = 7 maps to −7 + 10 = 3, two units below the plane as 7
  // was two above.
  const float d = -glm::dot(n, point);
  glm::mat4 m(1.0f);
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) m[c][r] = (r == c ? 1.0f : 0.0f) - 2.0f * n[r] * n[c];
  m[3] = glm::vec4(-2.0f * d * n, 1.0f);
  return m;
}
}  // namespace

// Setup always releases the old target first. A size outside 16 to 4096, a missing renderer or a
// device that cannot be made current returns false with nothing held.
bool CReflectionTarget::Setup(int width, int height) {
  Release();
  if (width < kMinSize || width > kMaxSize || height < kMinSize || height > kMaxSize || !m_renderer ||
      !m_renderer3D || !NSkarnel::MakeDeviceCurrent())
    return false;
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glGenTextures(1, &m_texture);
  NSkarnel::DefineTargetTexture(m_texture, width, height);
  glGenRenderbuffers(1, &m_depth);
  glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
  // Depth and stencil: the reflection pass masks the mirrored ships with the stencil.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &m_framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_texture, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depth);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  // Rebinding the saved framebuffer leaves the current target as the caller had it.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  // The serial is recorded before the completeness check so that Release deletes the objects just
  // made.
  m_serial = NSkarnel::DeviceSerial();
  if (!complete) {
    NKestrand::Log().Printf(0, "VlkExt: no reflection target of %d x %d\n", width, height);
    Release();
    return false;
  }
  m_width = width;
  m_height = height;
  return true;
}

uint32_t CReflectionTarget::GetTexture() {
  return (m_texture && m_serial == NSkarnel::DeviceSerial()) ? m_texture : 0;
}

void CReflectionTarget::BeginPass(const glm::vec3& point, const glm::vec3& normal) {
  // The call is ignored when a pass is open, the target is invalid, the normal is near zero or the
  // device is not current. m_inPass then stays false and EndPass does nothing.
  if (m_inPass || !GetTexture() || glm::length(normal) < 1e-6f || !NSkarnel::MakeDeviceCurrent()) return;
  const glm::vec3 n = glm::normalize(normal);
  m_savedView = m_renderer3D->GetTransform(NSkarnel::kTransformView);
  m_savedFlags = m_renderer3D->GetPassFlags();
  m_renderer->GetViewport(&m_savedViewport);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_savedFramebuffer);

  // Scene points are reflected in the plane first and then seen through the saved view.
  const glm::mat4 mirroredView = m_savedView * MirrorMatrix(point, n);
  m_renderer3D->SetTransform(NSkarnel::kTransformView, mirroredView);
  // The clip plane uses the same (n, −n·point) form as the mirror.
  m_renderer3D->SetClipPlane(true, glm::vec4(n, -glm::dot(n, point)));
  m_renderer3D->SetPassFlags(m_savedFlags | NSkarnel::kPassReflection);
  // Clip space to texture space: the water looks its points up in the picture drawn here.
  const glm::mat4 bias = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
  m_textureMatrix = bias * m_renderer3D->GetTransform(NSkarnel::kTransformProjection) * mirroredView;

  glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
  // With the viewport covering the target, scissoring off and every mask on, the clear reaches
  // each pixel, depth and stencil included.
  glViewport(0, 0, m_width, m_height);
  glDepthRange(0.0, 1.0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  // Alpha 0 where nothing is mirrored: the water shows its own sky colour there.
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  glClearDepth(1.0);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  m_inPass = true;
}

void CReflectionTarget::EndPass() {
  if (!m_inPass) return;
  m_inPass = false;
  // The renderer's viewport, view, clip plane and flags are restored even when the device cannot
  // be made current; only the framebuffer binding needs the device.
  if (NSkarnel::MakeDeviceCurrent()) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_savedFramebuffer));
  m_renderer->SetViewport(m_savedViewport);
  m_renderer3D->SetTransform(NSkarnel::kTransformView, m_savedView);
  m_renderer3D->SetClipPlane(false, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
  m_renderer3D->SetPassFlags(m_savedFlags);
}

void CReflectionTarget::Release() {
  EndPass();
  // Objects are deleted only on the device that made them. After a device change the handles are
  // just forgotten.
  if (m_serial != 0 && m_serial == NSkarnel::DeviceSerial() && NSkarnel::MakeDeviceCurrent()) {
    if (m_framebuffer) glDeleteFramebuffers(1, &m_framebuffer);
    if (m_texture) glDeleteTextures(1, &m_texture);
    if (m_depth) glDeleteRenderbuffers(1, &m_depth);
  }
  m_framebuffer = m_texture = m_depth = 0;
  m_serial = 0;
  m_width = m_height = 0;
  m_textureMatrix = glm::mat4(1.0f);
}

}  // namespace NVlkExt
