/*
 * Keeps the lines given to AddLine and draws them on top of the base drawable's own drawing, while
 * OnHit turns down every hit. OnDraw saves the renderer's colour, draw mode and clipping, then
 * handles each line in turn. For each line it narrows the clip to the line's box, draws the core
 * line, and draws rings of fainter copies shifted four ways. It restores the saved state at the
 * end. Solid lines become a single point pair. Dashed lines go through DashSegments, which fills
 * the shared point buffer with point pairs for one line-list call.
 */
#include "Frontend2D/Drawables/DrawClient.h"

#include <algorithm>
#include <cmath>

#include "plexa/Event.h"
#include "plexa/RenderData.h"

const std::string& CDrawClient::StaticClassName() {
  static const std::string name = "CDrawClient";
  return name;
}

CDrawClient::CDrawClient(std::string name, NPlexa::CObject* parent, int id) : CDrawable(std::move(name), parent, id) {}

void CDrawClient::AddLine(const NPlexa::CPoint& from, const NPlexa::CPoint& to, int32_t kind, int32_t width,
                          uint32_t colour) {
  m_lines.push_back(DrawLine{from, to, kind, width, colour});
}

void CDrawClient::OnHit(NPlexa::CHitEvent* event) { event->SetHit(false); }

void CDrawClient::DashSegments(NPlexa::CPoint p, NPlexa::CPoint q, std::vector<NSkarnel::FPoint>& out) {
  const double dx = double(q.x) - p.x, dy = double(q.y) - p.y;
  // The length is cut to whole pixels, so a line shorter than one pixel gives no segments at all.
  const int64_t length = int64_t(std::sqrt(dx * dx + dy * dy));
  if (length == 0) return;
  // Five pixels along the line (dx / (L x 0.2), worked out so that whole steps stay whole).
  const double sx = dx * 5.0 / double(length), sy = dy * 5.0 / double(length);
  double u = 0, v = 0;
  bool dash = true;
  // The loop runs on while either axis is short of its end, so a vertical or horizontal line (dx
  // or dy zero) still steps along its other axis.
  while (std::abs(u) < std::abs(dx) || std::abs(v) < std::abs(dy)) {
    if (dash) {
      out.push_back(NSkarnel::FPoint{float(p.x + int64_t(u)), float(p.y + int64_t(v))});
      out.push_back(NSkarnel::FPoint{float(p.x + int64_t(u + sx)), float(p.y + int64_t(v + sy))});
    }
    u += sx;
    v += sy;
    dash = !dash;
  }
}

void CDrawClient::OnDraw(NPlexa::CRenderData& render) {
  CDrawable::OnDraw(render);
  NSkarnel::IRenderer2D* r = render.Renderer();
  // The base drawable has already drawn by now, so a surface without lines or without a renderer
  // still shows its own drawing.
  if (!r || m_lines.empty()) return;
  const uint32_t colour = r->GetColor(), mode = r->GetDrawMode();
  const bool clipping = r->IsClipping();
  win::RECT clip{};
  r->GetClipRect(&clip);
  r->SetColor(0xFFFFFFFFu);
  r->SetDrawMode(NSkarnel::kDrawFlat);
  r->EnableClipping(true);
  const NPlexa::CPoint o = render.Origin();
  const NPlexa::CRect own = render.Clip();
  for (const DrawLine& line : m_lines) {
    if (line.kind != LINE_SOLID && line.kind != LINE_DASHED) continue;
    // h is half the width plus one, a margin that covers the farthest ring. A width of 5 gives
    // rings shifted up to 2 pixels and a margin of 3.
    const int width = line.width & 0xFF, h = width / 2 + 1;
    // The box of the line and its rings, the margin on both sides; the surface's own clip
    // still holds, so no line reaches beyond it.
    const NPlexa::CRect box{std::min(line.from.y, line.to.y) - h + o.y, std::min(line.from.x, line.to.x) - h + o.x,
                            std::max(line.from.y, line.to.y) + h + 1 + o.y, std::max(line.from.x, line.to.x) + h + 1 + o.x};
    const NPlexa::CRect cut = box.Intersect(own);
    if (cut.IsEmpty()) continue;
    // win::RECT takes left, top, right, bottom, while the CRect here was built as top, left,
    // bottom, right.
    r->SetClipRect(win::RECT{cut.left, cut.top, cut.right, cut.bottom});
    auto draw = [&](NPlexa::CPoint shift, uint32_t argb) {
      // The buffer is emptied for each pass, so a pass draws only its own points and no leftovers
      // from the last pass or frame.
      m_points.clear();
      const NPlexa::CPoint a = o + line.from + shift, b = o + line.to + shift;
      if (line.kind == LINE_SOLID) {
        m_points.push_back(NSkarnel::FPoint{float(a.x), float(a.y)});
        m_points.push_back(NSkarnel::FPoint{float(b.x), float(b.y)});
      } else {
        DashSegments(a, b, m_points);
      }
      if (m_points.empty()) return;
      r->SetColor(argb);
      r->DrawLineList(m_points.data(), uint32_t(m_points.size()));
    };
    draw(NPlexa::CPoint{}, line.colour);
    // Each ring halves the alpha again and moves out every second step. Take an opaque colour and
    // width 4: ring 1 is 0x7F shifted 1, ring 2 is 0x3F shifted 1, ring 3 is 0x1F shifted 2. Each
    // ring is drawn up, right, down and left.
    for (int a = 1; a < width; ++a) {
      const int e = (a + 1) / 2;
      // Rings from the eighth on have no alpha left: nothing to draw.
      const uint32_t alpha = a < 8 ? (line.colour >> 24) >> a : 0;
      // The alpha only falls from ring to ring, so the first ring with none ends the loop, and so
      // does a colour whose alpha is too small to halve.
      if (alpha == 0) break;
      const uint32_t argb = alpha << 24 | (line.colour & 0x00FFFFFFu);
      for (const NPlexa::CPoint shift : {NPlexa::CPoint{0, e}, NPlexa::CPoint{e, 0}, NPlexa::CPoint{0, -e}, NPlexa::CPoint{-e, 0}})
        draw(shift, argb);
    }
  }
  // The renderer is put back as it was found, so later drawables see their own clip, colour and
  // mode.
  r->SetClipRect(clip);
  r->EnableClipping(clipping);
  r->SetColor(colour);
  r->SetDrawMode(mode);
}
