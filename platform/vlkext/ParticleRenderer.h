#pragma once
// Feature 8: steps every emitter of the loaded definitions and draws their particles as soft
// round billboards facing the eye: blended layers (smoke) first, then the glowing ones.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "skarnel/DeviceObjects.h"
#include "skarnel/Renderer3D.h"
#include "vlkext/ParticleLoader.h"

namespace NVlkExt {

class CParticleRenderer final : public IParticleRenderer {
 public:
  static constexpr float kStepSeconds = 0.04f;

  CParticleRenderer(const CParticleLoader& loader, NSkarnel::IRenderer3D* renderer3D)
      : m_loader(loader), m_renderer3D(renderer3D) {}

  bool Init() override;
  void Step() override;
  void Render() override;
  void Release() override;

  // Round soft billboards facing the eye, drawn now with the 3D renderer's transforms: the
  // cannon balls, the whitecaps and the surf use them.
  struct SBillboard {
    glm::vec3 position;
    float size;
    glm::vec4 colour;
  };
  void DrawBillboards(const std::vector<SBillboard>& billboards, bool additive);
  // Billboards handed to the device by the last Render or DrawBillboards: those in the picture.
  size_t Billboards() const { return m_flushed; }

 private:
  bool BeginDrawing();
  void Add(const glm::vec3& position, float size, const glm::vec4& colour);
  void Flush(bool additive);

  const CParticleLoader& m_loader;
  NSkarnel::IRenderer3D* m_renderer3D;
  bool m_running = false;
  NSkarnel::CDeviceObjects m_objects;
  std::vector<float> m_vertices;
  std::vector<uint32_t> m_indices;
  // The pass's view and projection, and how far one scene unit reaches in clip space at most:
  // billboards wholly outside the picture are left out before the device sees them.
  glm::mat4 m_viewProjection{1.0f};
  float m_clipPerUnit = 0.0f;
  size_t m_flushed = 0;
};

}  // namespace NVlkExt
