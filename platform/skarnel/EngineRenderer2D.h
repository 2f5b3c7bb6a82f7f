#pragma once
// The engine's 2D renderer: collects a pass into vertices, indices and batches on the CPU
// (clipping included) and hands it to the device pipeline at the end of the pass.

#include <vector>

#include "skarnel/Batch2D.h"
#include "skarnel/EngineRenderer.h"
#include "skarnel/EngineTextureManager.h"
#include "skarnel/GL2DPipeline.h"
#include "skarnel/Renderer2D.h"

namespace NSkarnel {

class CEngineRenderer2D final : public IRenderer2D {
 public:
  CEngineRenderer2D(CEngineRenderer& renderer, CEngineTextureManager& textures);

  void Begin2D() override;
  void End2D() override;
  void SetColor(uint32_t argb) override { m_colour = argb; }
  uint32_t GetColor() const override { return m_colour; }
  void SetTexture(TextureHandle texture) override { m_texture = texture; }
  TextureHandle GetTexture() const override { return m_texture; }
  void SetDrawMode(uint32_t mode) override { m_mode = mode & 15; }
  uint32_t GetDrawMode() const override { return m_mode; }
  uint32_t SetBlendMode(uint32_t mode) override;
  uint32_t GetBlendMode() const override { return m_blend; }
  uint32_t SetRenderSetting(uint32_t setting, uint32_t value) override;
  uint32_t GetRenderSetting(uint32_t setting) const override;
  void DrawTwoStageQuad(const FVertex2 (&corners)[4], TextureHandle stage0, TextureHandle stage1) override;
  void EnableClipping(bool on) override { m_clipping = on; }
  bool IsClipping() const override { return m_clipping; }
  void SetClipRect(const win::RECT& rect) override { m_clip = rect; }
  void GetClipRect(win::RECT* rect) const override;
  void DrawLineList(const FPoint* points, uint32_t count, float width) override;
  void DrawLineStrip(const FPoint* points, uint32_t count, float width) override;
  void DrawIndexedTriangles(const FVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                            uint32_t indexCount) override;
  void Blit(int x, int y, const win::RECT* source) override;
  void DrawRect(const FRect& dest, const FRect* source) override;
  void DrawDepthRect(int x, int y, float depth, int width, int height, float span, uint16_t sx, uint16_t sy,
                     uint16_t sw, uint16_t sh) override;
  Render2DStats GetFrameStats() const override { return m_stats; }

 private:
  struct Corner {
    float x, y, u, v;
    uint32_t argb;
    float z = 0.0f;
    float u2 = 0.0f, v2 = 0.0f;
  };
  // Puts a convex polygon (up to 4 corners) in, clipped to the clip rectangle; with depth its
  // corners' z are depth-tested.
  void PushPolygon(const Corner* corners, int count, bool textured, bool depth = false, TextureHandle stage1 = 0);
  // The vertex flags of the state for a draw with or without a texture.
  uint32_t VertexMode(bool textured, bool depth) const;
  // One line from a to b through the pixel centres, both ends included.
  void PushLine(FPoint a, FPoint b, float width);
  // The run the next polygon of the texture (0: flat) goes into, opened when needed.
  SRun2D& RunFor(TextureHandle texture, bool depth, TextureHandle stage1 = 0);
  void Reset();

  CEngineRenderer& m_renderer;
  CEngineTextureManager& m_textures;
  CGL2DPipeline m_pipeline;

  int m_depth = 0;
  uint32_t m_colour = 0xFFFFFFFFu;
  TextureHandle m_texture = 0;
  uint32_t m_mode = kDrawPicture;
  uint32_t m_blend = kBlendAlpha;
  uint32_t m_alphaRef = kAlphaTestOff;
  TextureHandle m_twoStage0 = 0;
  bool m_clipping = false;
  win::RECT m_clip;

  std::vector<SVertex2D> m_vertices;
  std::vector<uint32_t> m_indices;
  std::vector<SRun2D> m_runs;
  Render2DStats m_stats, m_running;
};

}  // namespace NSkarnel
