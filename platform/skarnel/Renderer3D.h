#pragma once
// The 3D renderer: the view and projection transforms, and the drawing of node trees into the
// bound target (the back buffer, or a reflection target) within the renderer's viewport.

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

namespace NSkarnel {

class INode;
class ICamera;

// Transforms of SetTransform and GetTransform.
constexpr int kTransformView = 0, kTransformProjection = 1;

class IRenderer3D {
 public:
  virtual void SetTransform(int which, const glm::mat4& matrix) = 0;
  // The same from a row-vector matrix of a left-handed view with depth 0 to 1 (p' = p * m,
  // element (row r, column c) at m[c][r]): turned into the column form once here, with the
  // depth mapping of Depth.h. A left-handed view also turns the triangles' winding round.
  virtual void SetRowTransform(int which, const glm::mat4& rows) = 0;
  // The identity for an unknown transform.
  virtual glm::mat4 GetTransform(int which) const = 0;
  // A plane in scene coordinates that cuts away what lies on its negative side.
  virtual void SetClipPlane(bool enable, const glm::vec4& plane) = 0;
  // kPassReflection and friends (SceneDrawable.h), handed to what the scenes draw.
  virtual void SetPassFlags(unsigned flags) = 0;
  virtual unsigned GetPassFlags() const = 0;
  // Draws the node and everything below it with the present transforms; the root of a scene
  // also brings the scene's attached drawables (its water).
  virtual void RenderNodeTree(INode* root) = 0;
  // Draws the current scene as the camera sees it, with the present transforms (the caller sets
  // them from the camera); the camera's eye orders what is drawn.
  virtual void RenderFromCamera(ICamera* camera) = 0;
  // The preparation after a scene is built: its meshes and programs go to the device now
  // rather than in the first frame that shows them.
  virtual void Prepare() = 0;

 protected:
  virtual ~IRenderer3D() = default;
};

}  // namespace NSkarnel
