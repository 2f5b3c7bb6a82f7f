#pragma once
// What a drawable draws with: the engine's 2D renderer and texture manager, the drawable's
// absolute position and clip rectangle, and the frame's clock. The helpers leave the
// renderer's colour, texture, mode and blend as they found them.

#include <cstdint>
#include <vector>

#include "plexa/Geometry.h"
#include "skarnel/Renderer2D.h"

namespace NPlexa {

class CRenderData {
 public:
  CRenderData(NSkarnel::IRenderer2D* renderer, NSkarnel::ITextureManager* textures, uint32_t now,
              uint32_t frameTime);

  NSkarnel::IRenderer2D* Renderer() const { return m_renderer; }
  NSkarnel::ITextureManager* Textures() const { return m_textures; }
  // The absolute position of the drawable being drawn.
  const CPoint& Origin() const { return m_origin; }
  // Its clip rectangle, absolute (right and bottom exclusive).
  const CRect& Clip() const { return m_clip; }
  uint32_t Now() const { return m_now; }
  // Milliseconds of the last drawn frame.
  uint32_t FrameTime() const { return m_frameTime; }

  void FillRect(const CRect& absolute, uint32_t argb);
  // A frame of the thickness inside the rectangle.
  void DrawFrame(const CRect& absolute, uint32_t argb, int thickness = 1);
  // The texture part (whole when null) stretched over the rectangle, in the colour.
  void DrawTexture(NSkarnel::TextureHandle texture, const CRect& absolute, const CRect* source, uint32_t argb);
  // The texture part stretched over the rectangle in nine parts: corners of the border keep
  // their size, edges stretch one way and the middle both, in the renderer's colour and mode.
  // The border shrinks to what the part and the rectangle allow.
  void DrawNinePart(NSkarnel::TextureHandle texture, const CRect& source, const CRect& absolute, int border);
  void DrawLine(CPoint from, CPoint to, uint32_t argb, float width = 1.0f);

  // Narrows the clip (absolute) for a part of a drawing; PopClip restores it.
  void PushClip(const CRect& absolute);
  void PopClip();

 private:
  friend class CDrawable;
  void SetPlace(const CPoint& origin, const CRect& clip);
  void ApplyClip();

  NSkarnel::IRenderer2D* m_renderer;
  NSkarnel::ITextureManager* m_textures;
  uint32_t m_now, m_frameTime;
  CPoint m_origin;
  CRect m_clip;
  std::vector<CRect> m_clipStack;
};

}  // namespace NPlexa
