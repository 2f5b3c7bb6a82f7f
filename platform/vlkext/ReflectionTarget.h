#pragma once
// Feature 5: a render target for the scene mirrored in the water plane. During its pass the 3D
// renderer draws into the target with the mirrored view; the water then shows the picture.

#include "skarnel/Renderer.h"
#include "skarnel/Renderer3D.h"
#include "vlkext/Features.h"

namespace NVlkExt {

class CReflectionTarget final : public IReflectionTarget {
 public:
  static constexpr int kMinSize = 16, kMaxSize = 4096;

  CReflectionTarget(NSkarnel::IRenderer* renderer, NSkarnel::IRenderer3D* renderer3D)
      : m_renderer(renderer), m_renderer3D(renderer3D) {}
  ~CReflectionTarget() override { Release(); }

  bool Setup(int width, int height) override;
  void BeginPass(const glm::vec3& point, const glm::vec3& normal) override;
  void EndPass() override;
  uint32_t GetTexture() override;
  glm::mat4 GetTextureMatrix() override { return m_textureMatrix; }
  void Release() override;

 private:
  NSkarnel::IRenderer* m_renderer;
  NSkarnel::IRenderer3D* m_renderer3D;
  int m_width = 0, m_height = 0;
  uint32_t m_serial = 0;
  unsigned m_framebuffer = 0, m_texture = 0, m_depth = 0;
  glm::mat4 m_textureMatrix{1.0f};
  // What BeginPass replaced.
  bool m_inPass = false;
  int m_savedFramebuffer = 0;
  NSkarnel::Viewport m_savedViewport;
  glm::mat4 m_savedView{1.0f};
  unsigned m_savedFlags = 0;
};

}  // namespace NVlkExt
