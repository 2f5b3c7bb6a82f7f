#pragma once
// Feature 3: the harbour's coast with its surf, from a ".coa" file (docs/engine.md): surf quads
// of six vertices each, whose vertices 6g + 4 and 6g + 5 lie on the waterline. The surf foams
// along the waterline, rising and falling with the 40 ms steps.

#include <cstdint>
#include <string>
#include <vector>

#include "vlkext/Features.h"
#include "vlkext/ParticleRenderer.h"

namespace NVlkExt {

// The contents of a coast file.
struct SCoastFile {
  static constexpr char kMagic[4] = {'C', 'V', 'C', 'O'};
  static constexpr uint16_t kVersion = 1;
  static constexpr uint32_t kStride = 5;  // x, height, y, u, v
  static constexpr uint32_t kMaxVertices = 65532;
  static constexpr float kMaxCoordinate = 100000.0f;
  std::vector<float> vertices;

  uint32_t VertexCount() const { return static_cast<uint32_t>(vertices.size() / kStride); }
  // Reads the bytes; false with "<file>: offset <n>: <reason>" in error.
  bool Parse(const std::string& file, const std::string& bytes, std::string* error);
  std::string Write() const;
};

class CCoast final : public ICoast {
 public:
  explicit CCoast(CParticleRenderer& renderer) : m_renderer(renderer) {}
  bool Load(const char* coastFile, const char* surfImage) override;
  void Place(float x, float z) override;
  const float* GetVertices() override { return m_coast.vertices.empty() ? nullptr : m_coast.vertices.data(); }
  uint32_t GetVertexStride() override { return SCoastFile::kStride; }
  uint32_t GetVertexCount() override { return m_coast.VertexCount(); }
  void Step() override { ++m_steps; }
  void Render() override;
  void Release() override;

  bool Loaded() const { return m_loaded; }

 private:
  CParticleRenderer& m_renderer;
  SCoastFile m_coast;
  bool m_loaded = false;
  float m_x = 0, m_z = 0;
  uint32_t m_steps = 0;
  std::vector<CParticleRenderer::SBillboard> m_billboards;
};

}  // namespace NVlkExt
