#pragma once
// Something the engine's extension draws as part of a scene (the water): attached to a scene,
// drawn by the 3D renderer after the scene's nodes, in the pass the renderer is drawing.

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace NSkarnel {

// Pass flags of the 3D renderer.
constexpr unsigned kPassReflection = 1;  // drawing the mirrored scene into a reflection target

// The render states of IRenderer3D::SetRenderState that a pass draws its meshes with.
struct SRenderStates {
  uint32_t zFunc = 4;        // less-or-equal
  uint32_t cullMode = 3;     // counter-clockwise
  bool stencil = false;
  uint32_t stencilFunc = 8;  // always
  uint32_t stencilPass = 1;  // keep
  uint32_t stencilRef = 0;
  bool zEnable = true;
  bool zWrite = true;
  // Blending on: every mesh blends with these factors, whatever its alpha.
  bool alphaBlend = false;
  uint32_t srcBlend = 5, destBlend = 6;  // source alpha, inverse source alpha
  bool lighting = true;
};

struct SRenderPass {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 eye{0.0f};  // the eye in scene coordinates
  unsigned flags = 0;
  // Points with dot(plane, (p, 1)) < 0 are cut away while clipping is on.
  bool clip = false;
  glm::vec4 clipPlane{0.0f, 0.0f, 0.0f, 1.0f};
  // Milliseconds of the engine's clock at which the pass is drawn.
  unsigned time = 0;
  SRenderStates states;
};

class ISceneDrawable {
 public:
  // Called with the device's context current and the pass's target bound; leaves the drawing
  // state as the renderer documents it (depth test off, blending off, no program).
  virtual void Draw(const SRenderPass& pass) = 0;

 protected:
  virtual ~ISceneDrawable() = default;
};

}  // namespace NSkarnel
