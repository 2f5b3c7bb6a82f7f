/*
 * Stands in for a 2D renderer without drawing anything. The setters store the value they are given
 * and the matching getters return it, so drawing code can read back the colour, texture, drawing
 * mode and blend mode it set. The fields are protected so that a derived test renderer can read
 * them from the draw calls it overrides.
 */
#pragma once
// A 2D renderer for tests that keeps the state the drawing code sets (colour, texture, drawing
// and blend mode) and draws nothing; a test overrides the draws it records.

#include "skarnel/Renderer2D.h"

class CRenderer2DState : public NSkarnel::IRenderer2D {
 public:
  void Begin2D() override {}
  void End2D() override {}
  void SetColor(uint32_t c) override { m_colour = c; }
  uint32_t GetColor() const override { return m_colour; }
  void SetTexture(NSkarnel::TextureHandle t) override { m_texture = t; }
  NSkarnel::TextureHandle GetTexture() const override { return m_texture; }
  void SetDrawMode(uint32_t m) override { m_mode = m; }
  uint32_t GetDrawMode() const override { return m_mode; }
  // Hands back the previous mode, so a caller can restore it after drawing.
  uint32_t SetBlendMode(uint32_t m) override {
    const uint32_t old = m_blend;
    m_blend = m;
    return old;
  }
  uint32_t GetBlendMode() const override { return m_blend; }
  void EnableClipping(bool) override {}
  // Reports no clipping even after EnableClipping(true), and GetClipRect leaves the caller's
  // rectangle unwritten.
  bool IsClipping() const override { return false; }
  void SetClipRect(const win::RECT&) override {}
  void GetClipRect(win::RECT*) const override {}
  void DrawLineList(const NSkarnel::FPoint*, uint32_t, float) override {}
  void DrawLineStrip(const NSkarnel::FPoint*, uint32_t, float) override {}
  void DrawIndexedTriangles(const NSkarnel::FVertex*, uint32_t, const uint16_t*, uint32_t) override {}
  void Blit(int, int, const win::RECT*) override {}
  void DrawRect(const NSkarnel::FRect&, const NSkarnel::FRect*) override {}
  void DrawDepthRect(int, int, float, int, int, float, uint16_t, uint16_t, uint16_t, uint16_t) override {}
  NSkarnel::Render2DStats GetFrameStats() const override { return {}; }

 protected:
  // Colour starts with every bit set; the mode and blend start at 7 and 1.
  uint32_t m_colour = 0xFFFFFFFFu, m_mode = 7, m_blend = 1;
  NSkarnel::TextureHandle m_texture = 0;
};
