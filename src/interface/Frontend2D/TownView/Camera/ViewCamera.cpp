/*
 * Holds the program's single tilted camera and the math around it. SetTilt derives the angle and
 * its sine, tangent and secant from two lengths. SetViewport, SetZoom and SetTilt rebuild the
 * projection themselves, while SetPosition only stores the position until UpdateView is called.
 * ProjectToScreen and ProjectToViewport send a world point through both matrices to a pixel, and
 * GetSpriteDepth gives a flat sprite the matching depth.
 */
#include "Frontend2D/TownView/Camera/ViewCamera.h"

#include <algorithm>
#include <cmath>

#include "Base/EngineHost.h"
#include "skarnel/Renderer.h"

namespace {
// Made with the program's other statics, before any view exists; it depends on nothing.
CViewCamera g_Camera;

void Set(CMatrix4& m, int row, int column, float value) { m(row, column) = value; }
}  // namespace

// Transposes into glm's column storage: the translation in row 3 of m, for example m(3,0), lands
// at out[0][3].
glm::mat4 ToEngine(const CMatrix4& m) {
  glm::mat4 out(1.0f);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[c][r] = m(r, c);
  return out;
}

CViewCamera& GetViewCamera() { return g_Camera; }

NPlexa::CPoint ProjectToScreen(const CViewCamera& camera, float x, float height, float z, int32_t viewWidth,
                               int32_t viewHeight) {
  // The fallback viewport when no device exists; negative sizes are clamped to 0.
  NSkarnel::Viewport port{0, 0, uint32_t(std::max(viewWidth, 0)), uint32_t(std::max(viewHeight, 0)), 0.0f, 1.0f};
  // With a device, its own viewport replaces the given size.
  if (g_pRenderer) g_pRenderer->GetViewport(&port);
  return ProjectToViewport(camera, x, height, z,
                           NPlexa::CRect::At(int32_t(port.x), int32_t(port.y), int32_t(port.width), int32_t(port.height)));
}

NPlexa::CPoint ProjectToViewport(const CViewCamera& camera, float x, float height, float z, const NPlexa::CRect& port) {
  float v[4] = {x, height, z, 1.0f};
  camera.View().Transform(v);
  camera.Projection().Transform(v);
  const float width = float(port.Width()), tall = float(port.Height());
  // Normalised x of -1 maps to the left edge and +1 to the right. For example, width 640, left 0
  // and v[0] = 0.5 give 160 + 320 = 480. y is flipped so that +1 is the top.
  const float sx = v[0] * width / 2 + float(port.left) + width / 2;
  const float sy = v[1] * -tall / 2 + float(port.top) + tall / 2;
  // No divide by w: both matrices keep the last column (0, 0, 0, 1), so w stays 1. int() truncates
  // toward zero.
  return NPlexa::CPoint{int(sx), int(sy)};
}

CViewCamera::CViewCamera() {
  m_view = CMatrix4();
  m_projection = CMatrix4();
  m_zoom = 1.0f;
  m_viewportWidth = 640.0f;
  m_viewportHeight = 480.0f;
  m_worldWidth = m_worldHeight = 1000.0f;
  // (34, 21) gives sin 0.618, e = 1/sqrt(715) = 0.0374, tan 0.785 and sec 1.271. This must come
  // before SetPosition, which divides by the tangent.
  SetTilt(34.0f, 21.0f);
  // With world height 1000 this stores posY 760 and posZ 760/0.785 = 968. The view matrix stays
  // identity.
  SetPosition(m_viewportWidth / 2.0f, m_viewportHeight / 2.0f);
}

void CViewCamera::SetViewport(float width, float height) {
  m_viewportWidth = width;
  m_viewportHeight = height;
  UpdateProjection();
}

void CViewCamera::SetWorldSize(float width, float height) {
  m_worldWidth = width;
  m_worldHeight = height;
}

void CViewCamera::SetTilt(float a, float b) {
  // b >= 0 and b < a together also force a > 0. For example, (3, 3) or (2, 3) is rejected.
  if (!std::isfinite(a) || !std::isfinite(b) || !(b >= 0.0f) || !(b < a)) return;
  const float e = 1.0f / std::sqrt(a * a - b * b);
  // Catches a*a - b*b rounding to 0 in float when b is very close to a.
  if (!std::isfinite(e)) return;
  m_tilt = std::asin(b / a);
  m_sinTilt = b / a;
  m_tanTilt = b * e;
  m_secTilt = a * e;
  UpdateProjection();
}

void CViewCamera::SetZoom(float zoom) {
  m_zoom = zoom;
  UpdateProjection();
}

void CViewCamera::SetPosition(float mapX, float mapY) {
  m_posX = mapX;
  // Map y runs down and world y runs up from the map's bottom edge. The depth distance is that
  // height over the tangent of the tilt.
  m_posY = m_worldHeight - mapY;
  m_posZ = (m_worldHeight - mapY) / m_tanTilt;
}

void CViewCamera::UpdateView() {
  const float c = std::cos(m_tilt), s = std::sin(m_tilt);
  // The rotation about x in row-vector form, transposed in its 3 x 3 part, with the translation
  // by the negated position in the fourth row.
  m_view = CMatrix4();
  Set(m_view, 1, 1, c);
  Set(m_view, 1, 2, -s);
  Set(m_view, 2, 1, s);
  Set(m_view, 2, 2, c);
  Set(m_view, 3, 0, -m_posX);
  Set(m_view, 3, 1, -m_posY);
  Set(m_view, 3, 2, -m_posZ);
}

void CViewCamera::UpdateProjection() {
  // Half the depth range is the tilted half-viewport plus a margin of 1000. With the defaults this
  // is 1.271 * 240 + 1000 = 1305.
  const float d = m_secTilt * m_viewportHeight * 0.5f * m_zoom + 1000.0f;
  m_far = d;
  m_near = -d;
  // The left-handed orthographic projection of width and height times the zoom over -d .. d.
  const float width = m_viewportWidth * m_zoom, height = m_viewportHeight * m_zoom;
  m_projection = CMatrix4::Filled(0.0f);
  Set(m_projection, 0, 0, 2.0f / width);
  Set(m_projection, 1, 1, 2.0f / height);
  // With the next entry this gives z' = z/(2d) + 0.5, so z = -d maps to 0 and z = d maps to 1.
  Set(m_projection, 2, 2, 1.0f / (m_far - m_near));
  Set(m_projection, 3, 2, m_near / (m_near - m_far));
  Set(m_projection, 3, 3, 1.0f);
}

float CViewCamera::GetSpriteDepth(float y, float h) const {
  const float height = m_viewportHeight, d = m_far;
  // With the defaults, a foot at the bottom (y = 480, h = 0) gets 1000/2610 = 0.383, and a foot at
  // the top gets (305 + 500)/1305 = 0.617. Lower on screen is nearer, and each pixel of h adds
  // depth as if the foot moved up sec*tan pixels.
  return (1.0f - y / height - (h / height) * m_secTilt * m_tanTilt) * (m_secTilt * height * 0.5f * m_zoom / d) +
         1000.0f / (2.0f * d);
}
