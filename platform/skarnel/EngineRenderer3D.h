#pragma once
// The engine's 3D renderer: transforms, clip plane and pass flags, and the drawing of node trees
// of the current scene through the mesh painter, skipping nodes whose bounds lie outside the
// view.

#include <array>
#include <map>
#include <utility>
#include <vector>

#include "skarnel/MeshPainter.h"
#include "skarnel/Renderer3D.h"

namespace NSkarnel {

class CEngineScene;
class CSceneNode;

class CEngineRenderer3D final : public IRenderer3D {
 public:
  explicit CEngineRenderer3D(CEngineScene& scene) : m_scene(scene) {}

  void SetRenderState(uint32_t state, uint32_t value) override;
  uint32_t GetRenderState(uint32_t state) const override;
  void SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override;
  uint32_t GetTextureStageState(uint32_t stage, uint32_t type) const override;
  void SetTransform(int which, const glm::mat4& matrix) override;
  void SetRowTransform(int which, const glm::mat4& rows) override;
  glm::mat4 GetTransform(int which) const override;
  void SetClipPlane(bool enable, const glm::vec4& plane) override;
  void SetPassFlags(unsigned flags) override { m_flags = flags; }
  unsigned GetPassFlags() const override { return m_flags; }
  void RenderNodeTree(INode* root) override;
  void RenderFromCamera(ICamera* camera) override;
  void Prepare() override;

  // Meshes drawn by the last RenderNodeTree or RenderFromCamera.
  size_t DrawnMeshes() const { return m_painter.DrawCount(); }
  // Shadows the last of them cast.
  size_t DrawnShadows() const { return m_painter.ShadowCount(); }

 private:
  void Render(CSceneNode* root, const glm::vec3& eye);

  CEngineScene& m_scene;
  glm::mat4 m_view{1.0f};
  glm::mat4 m_projection{1.0f};
  bool m_clip = false;
  glm::vec4 m_plane{0.0f, 0.0f, 0.0f, 1.0f};
  unsigned m_flags = 0;
  SRenderStates m_states;
  // The states that are kept and read back without changing what is drawn (fill, shading,
  // fog, dithering, specular, material sources, alpha compare, depth bias).
  std::map<uint32_t, uint32_t> m_keptStates;
  std::array<std::array<uint32_t, kStageStateCount>, kTextureStages> m_stages = InitialStages();
  static std::array<std::array<uint32_t, kStageStateCount>, kTextureStages> InitialStages();
  CMeshPainter m_painter;
  // What the walk drew, for the shadows drawn after it.
  std::vector<std::pair<const CMesh*, glm::mat4>> m_drawn;
};

}  // namespace NSkarnel
