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
// The states of a model pass that take effect: depth test on (7), depth writes (14), blending
// (27) with its source (19) and destination (20) factors and operation (171), lighting (137).
constexpr uint32_t kStateZEnable = 7, kStateFillMode = 8, kStateShadeMode = 9, kStateZWriteEnable = 14,
                   kStateSrcBlend = 19, kStateDestBlend = 20, kStateAlphaFunc = 25, kStateDitherEnable = 26,
                   kStateAlphaBlendEnable = 27, kStateFogEnable = 28, kStateSpecularEnable = 29,
                   kStateFogColour = 34, kStateFogTableMode = 35, kStateZBias = 47, kStateRangeFogEnable = 48,
                   kStateLighting = 137, kStateDiffuseMaterialSource = 145, kStateSpecularMaterialSource = 146,
                   kStateAmbientMaterialSource = 147, kStateBlendOp = 171;
constexpr uint32_t kFillSolid = 3, kShadeGouraud = 2;
constexpr uint32_t kBlendZero = 1, kBlendOne = 2, kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6, kBlendOpAdd = 1;
// Texture stage states (stages 0 to 7, types 1 to 28, Direct3D's numbers). The models carry
// colours, no textures: the stages are kept and read back, and change nothing drawn.
constexpr uint32_t kTextureStages = 8, kStageStateCount = 29;
constexpr uint32_t kStageColourOp = 1, kStageColourArg1 = 2, kStageColourArg2 = 3, kStageAlphaOp = 4,
                   kStageAlphaArg1 = 5, kStageAlphaArg2 = 6, kStageBumpEnvMat00 = 7, kStageBumpEnvMat01 = 8,
                   kStageBumpEnvMat10 = 9, kStageBumpEnvMat11 = 10, kStageTexCoordIndex = 11, kStageAddressU = 13,
                   kStageAddressV = 14, kStageMagFilter = 16, kStageMinFilter = 17, kStageMipFilter = 18,
                   kStageMipLodBias = 19, kStageBumpEnvLScale = 22, kStageBumpEnvLOffset = 23,
                   kStageTransformFlags = 24, kStageAddressW = 25, kStageColourArg0 = 26, kStageAlphaArg0 = 27,
                   kStageResultArg = 28;
constexpr uint32_t kTopDisable = 1, kTopSelectArg1 = 2, kTopModulate = 4;
constexpr uint32_t kArgCurrent = 1, kArgTexture = 2;
constexpr uint32_t kAddressWrap = 1, kFilterPoint = 1, kFilterLinear = 2;

class IRenderer3D {
 public:
  // A render state (above); unknown states and values out of range are ignored. The defaults:
  // depth test less-or-equal, culling counter-clockwise, stencil off, stencil test always,
  // pass keep, reference 0.
  virtual void SetRenderState(uint32_t state, uint32_t value) = 0;
  // 0 for an unknown state.
  virtual uint32_t GetRenderState(uint32_t state) const = 0;
  // A texture stage's state (floats such as the mip bias as their bits); a stage or type
  // outside is ignored and reads 0. Stage n starts with coordinate set n, stage 0 modulating
  // texture and current colour, the others off.
  virtual void SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) = 0;
  virtual uint32_t GetTextureStageState(uint32_t stage, uint32_t type) const = 0;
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
