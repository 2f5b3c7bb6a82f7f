#pragma once
// The 3D renderer: the view and projection transforms, and the drawing of node trees into the
// bound target (the back buffer, or a reflection target) within the renderer's viewport.

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

namespace NSkarnel {

class INode;
class ICamera;

// Transforms of SetTransform and GetTransform.
constexpr int kTransformView = 0, kTransformProjection = 1;

// Render states of the 3D draws that follow, by Direct3D's state numbers and values (the
// reflection pass masks the water with the stencil and draws the mirrored ships under it).
constexpr uint32_t kStateCullMode = 22, kStateZFunc = 23, kStateStencilEnable = 52, kStateStencilPass = 55,
                   kStateStencilFunc = 56, kStateStencilRef = 57;
constexpr uint32_t kCmpNever = 1, kCmpLess = 2, kCmpEqual = 3, kCmpLessEqual = 4, kCmpGreater = 5, kCmpNotEqual = 6,
                   kCmpGreaterEqual = 7, kCmpAlways = 8;
constexpr uint32_t kStencilKeep = 1, kStencilZero = 2, kStencilReplace = 3;
constexpr uint32_t kCullNone = 1, kCullClockwise = 2, kCullCounterClockwise = 3;

class IRenderer3D {
 public:
  // A render state (above); unknown states and values out of range are ignored. The defaults:
  // depth test less-or-equal, culling counter-clockwise, stencil off, stencil test always,
  // pass keep, reference 0.
  virtual void SetRenderState(uint32_t state, uint32_t value) = 0;
  // 0 for an unknown state.
  virtual uint32_t GetRenderState(uint32_t state) const = 0;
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
