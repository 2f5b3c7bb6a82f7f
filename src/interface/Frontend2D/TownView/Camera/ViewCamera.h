#pragma once
// The one camera of the tilted top-down views (the town view, the sea-battle view, the
// battles): it turns a position on a flat map (the town map in pixels, the sea-battle arena)
// into the orthographic view and projection the engine renders 3D objects with, converts
// between map and world coordinates, and gives the depth at which a standing sprite sorts
// against those objects. One instance for the whole program (GetViewCamera); each view sets it
// up for itself when it becomes active.
//
// Matrices are the program's row-vector matrices (p' = p * m, Base/Matrix4.h) of a left-handed
// view with depth 0 to 1, the translation in the fourth row. The engine takes them as they are
// (IRenderer3D::SetRowTransform, through ToEngine) and turns them once.

#include <glm/mat4x4.hpp>

#include "Base/Matrix4.h"
#include "plexa/Geometry.h"

// The matrix as the engine takes it: glm's element (row r, column c) is m[c][r].
glm::mat4 ToEngine(const CMatrix4& m);

class CViewCamera {
 public:
  // The defaults: identity matrices, zoom 1, viewport 640 x 480, world 1000 x 1000, the tilt
  // (34, 21) with its projection, and the position of map point (320, 240).
  CViewCamera();

  void SetViewport(float width, float height);
  // The map's extent; only the height enters the conversions. Recomputes nothing.
  void SetWorldSize(float width, float height);
  // Tilt of asin(b / a). Lengths outside 0 <= b < a (or not finite) would make the angle or
  // its secant undefined: the camera keeps its previous tilt.
  void SetTilt(float a, float b);
  void SetZoom(float zoom);
  // The position of a map point; the view matrix stays as it was until UpdateView.
  void SetPosition(float mapX, float mapY);
  void UpdateView();
  void UpdateProjection();

  float MapToWorldX(float mapX) const { return mapX; }
  float MapToWorldY(float mapY) const { return (m_worldHeight - mapY) / m_sinTilt; }
  float WorldToMapX(float worldX) const { return worldX; }
  float WorldToMapY(float worldY) const { return m_worldHeight - worldY * m_sinTilt; }
  // The depth (0 near, 1 far) of a point h pixels above the foot of a standing sprite whose
  // foot lies at screen y (viewport pixels).
  float GetSpriteDepth(float y, float h) const;

  // Read by the views and the engine calls.
  const CMatrix4& View() const { return m_view; }
  const CMatrix4& Projection() const { return m_projection; }
  float Zoom() const { return m_zoom; }
  float SinTilt() const { return m_sinTilt; }
  float TanTilt() const { return m_tanTilt; }
  float SecTilt() const { return m_secTilt; }
  float Tilt() const { return m_tilt; }
  float DepthFar() const { return m_far; }
  float DepthNear() const { return m_near; }
  float PositionX() const { return m_posX; }
  float PositionY() const { return m_posY; }
  float PositionZ() const { return m_posZ; }
  float ViewportWidth() const { return m_viewportWidth; }
  float ViewportHeight() const { return m_viewportHeight; }
  float WorldWidth() const { return m_worldWidth; }
  float WorldHeight() const { return m_worldHeight; }

 private:
  float m_posX = 0, m_posY = 0, m_posZ = 0;
  CMatrix4 m_view;
  CMatrix4 m_projection;
  float m_viewportWidth = 640, m_viewportHeight = 480;
  float m_worldWidth = 1000, m_worldHeight = 1000;
  float m_near = 0, m_far = 0;
  float m_zoom = 1;
  float m_tilt = 0, m_sinTilt = 0, m_tanTilt = 0, m_secTilt = 0;
};

// The program's camera, made when the program starts.
CViewCamera& GetViewCamera();

// The screen pixel of a world point (x, height, z) through the camera and the device's
// viewport (a viewport of the given size at (0, 0) without a device).
NPlexa::CPoint ProjectToScreen(const CViewCamera& camera, float x, float height, float z, int32_t viewWidth,
                               int32_t viewHeight);
// The same through a given viewport (left, top, width and height of the rectangle).
NPlexa::CPoint ProjectToViewport(const CViewCamera& camera, float x, float height, float z, const NPlexa::CRect& port);
