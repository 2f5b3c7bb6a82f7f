/*
 * Draws through the engine's 2D renderer in absolute pixels, with a clip that CDrawable sets for
 * each drawable through SetPlace and that PushClip and PopClip narrow and restore as a stack.
 * FillRect, DrawTexture and DrawLine set colour, draw mode and texture through a scoped guard,
 * which puts the renderer's previous values back when the helper returns. DrawNinePart only swaps
 * the texture, so it draws in whatever colour and mode the renderer already has. Each helper
 * returns without drawing when there is no renderer.
 */
#include "plexa/RenderData.h"

#include <algorithm>

namespace NPlexa {
namespace {
// Sets a colour and mode for one helper and puts the old ones back after it.
class CStateGuard {
 public:
  // Reads the renderer's current colour, mode and texture before changing them, so the destructor
  // restores exactly those; nested guards unwind in reverse order.
  CStateGuard(NSkarnel::IRenderer2D* r, uint32_t argb, uint32_t mode, NSkarnel::TextureHandle texture)
      : m_r(r), m_colour(r->GetColor()), m_mode(r->GetDrawMode()), m_texture(r->GetTexture()) {
    r->SetColor(argb);
    r->SetDrawMode(mode);
    r->SetTexture(texture);
  }
  ~CStateGuard() {
    m_r->SetColor(m_colour);
    m_r->SetDrawMode(m_mode);
    m_r->SetTexture(m_texture);
  }

 private:
  NSkarnel::IRenderer2D* m_r;
  uint32_t m_colour, m_mode;
  NSkarnel::TextureHandle m_texture;
};

// Converts integer edges to the renderer's float rectangle in the same left, top, right, bottom
// order.
NSkarnel::FRect ToF(const CRect& r) {
  return NSkarnel::FRect{float(r.left), float(r.top), float(r.right), float(r.bottom)};
}
}  // namespace

CRenderData::CRenderData(NSkarnel::IRenderer2D* renderer, NSkarnel::ITextureManager* textures, uint32_t now,
                         uint32_t frameTime)
    : m_renderer(renderer), m_textures(textures), m_now(now), m_frameTime(frameTime) {}

void CRenderData::SetPlace(const CPoint& origin, const CRect& clip) {
  m_origin = origin;
  m_clip = clip;
  ApplyClip();
}

// Clipping is enabled on every call, not only the first, and the whole current rectangle is sent
// again.
void CRenderData::ApplyClip() {
  if (!m_renderer) return;
  m_renderer->EnableClipping(true);
  m_renderer->SetClipRect(win::RECT{m_clip.left, m_clip.top, m_clip.right, m_clip.bottom});
}

// The new clip is the intersection with the current one, so a nested push can only shrink it;
// every push needs one PopClip.
void CRenderData::PushClip(const CRect& absolute) {
  m_clipStack.push_back(m_clip);
  m_clip = m_clip.Intersect(absolute);
  ApplyClip();
}

void CRenderData::PopClip() {
  // A pop without a matching push is ignored and keeps the current clip.
  if (m_clipStack.empty()) return;
  m_clip = m_clipStack.back();
  m_clipStack.pop_back();
  ApplyClip();
}

void CRenderData::FillRect(const CRect& absolute, uint32_t argb) {
  // A colour whose alpha byte is zero, such as 0x00FFFFFF, draws nothing and leaves the renderer
  // state untouched.
  if (!m_renderer || (argb >> 24) == 0) return;
  CStateGuard guard(m_renderer, argb, NSkarnel::kDrawFlat, 0);
  m_renderer->DrawRect(ToF(absolute));
}

void CRenderData::DrawFrame(const CRect& r, uint32_t argb, int t) {
  // The frame is drawn as four strips through FillRect; a thickness of zero or less draws nothing.
  if (t <= 0) return;
  FillRect(CRect{r.top, r.left, r.top + t, r.right}, argb);
  FillRect(CRect{r.bottom - t, r.left, r.bottom, r.right}, argb);
  FillRect(CRect{r.top + t, r.left, r.bottom - t, r.left + t}, argb);
  FillRect(CRect{r.top + t, r.right - t, r.bottom - t, r.right}, argb);
}

void CRenderData::DrawTexture(NSkarnel::TextureHandle texture, const CRect& absolute, const CRect* source,
                              uint32_t argb) {
  if (!m_renderer || !texture) return;
  CStateGuard guard(m_renderer, argb, NSkarnel::kDrawPicture, texture);
  if (source) {
    const NSkarnel::FRect s = ToF(*source);
    m_renderer->DrawRect(ToF(absolute), &s);
  } else {
    m_renderer->DrawRect(ToF(absolute));
  }
}

void CRenderData::DrawNinePart(NSkarnel::TextureHandle texture, const CRect& src, const CRect& dest, int border) {
  if (!m_renderer || !texture) return;
  // The border is cut to half of the smallest side of either rectangle and never goes below zero:
  // a border of 20 with a 30x30 source and a 100x40 target gives min(20, 15, 15, 50, 20) = 15.
  const int b = std::max(0, std::min({border, src.Width() / 2, src.Height() / 2, dest.Width() / 2, dest.Height() / 2}));
  // Four edges per axis split each rectangle into three columns and three rows; the corner cells
  // are b wide and b high in both rectangles.
  const int sx[4] = {src.left, src.left + b, src.right - b, src.right};
  const int sy[4] = {src.top, src.top + b, src.bottom - b, src.bottom};
  const int dx[4] = {dest.left, dest.left + b, dest.right - b, dest.right};
  const int dy[4] = {dest.top, dest.top + b, dest.bottom - b, dest.bottom};
  const NSkarnel::TextureHandle previous = m_renderer->GetTexture();
  m_renderer->SetTexture(texture);
  // Each source cell is stretched onto the matching target cell, row by row, with the texture put
  // back afterwards.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const NSkarnel::FRect s{float(sx[col]), float(sy[row]), float(sx[col + 1]), float(sy[row + 1])};
      m_renderer->DrawRect(NSkarnel::FRect{float(dx[col]), float(dy[row]), float(dx[col + 1]), float(dy[row + 1])}, &s);
    }
  m_renderer->SetTexture(previous);
}

void CRenderData::DrawLine(CPoint from, CPoint to, uint32_t argb, float width) {
  if (!m_renderer) return;
  CStateGuard guard(m_renderer, argb, NSkarnel::kDrawFlat, 0);
  const NSkarnel::FPoint points[2] = {{float(from.x), float(from.y)}, {float(to.x), float(to.y)}};
  m_renderer->DrawLineList(points, 2, width);
}

}  // namespace NPlexa
