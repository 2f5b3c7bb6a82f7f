#pragma once
// The render modes the chart's drawables name, as the engine's drawing and blend modes: 7 and
// 6 draw alpha-blended (pictures in their colours, fills in the flat colour), 3 adds light
// (the cyan second pass of a flashing unit dot), 2 draws over a picture without changing its
// opacity (the minimap's view outline). The guard puts the renderer's colour, texture,
// drawing mode and blend mode back as they were.

#include <cstdint>

#include "skarnel/Renderer2D.h"

void SetRenderMode(NSkarnel::IRenderer2D* r, int mode);

class CRenderStateGuard {
 public:
  explicit CRenderStateGuard(NSkarnel::IRenderer2D* r);
  ~CRenderStateGuard();
  CRenderStateGuard(const CRenderStateGuard&) = delete;
  CRenderStateGuard& operator=(const CRenderStateGuard&) = delete;

 private:
  NSkarnel::IRenderer2D* m_r;
  uint32_t m_colour, m_mode, m_blend;
  NSkarnel::TextureHandle m_texture;
};

// A rectangle in the flat colour and the current render mode (no texture).
void FillFlat(NSkarnel::IRenderer2D* r, int x, int y, int width, int height, uint32_t argb);
