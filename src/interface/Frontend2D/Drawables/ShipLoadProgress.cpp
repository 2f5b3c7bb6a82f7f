/*
 * Draws the bar as flat fills: a translucent background across its whole size, then the filled
 * part on top. FilledPart turns value and maximum into that part's pixel span.
 */
#include "Frontend2D/Drawables/ShipLoadProgress.h"

#include "Frontend2D/Drawables/RenderModes.h"
#include "plexa/RenderData.h"

CShipLoadProgress::CShipLoadProgress(std::string name, NPlexa::CObject* parent, int id)
    : CDrawable(std::move(name), parent, id) {}

void CShipLoadProgress::FilledPart(int32_t width, int32_t value, int32_t maximum, bool fromRight, int32_t& left,
                                   int32_t& filled) {
  left = 0;
  filled = 0;
  if (maximum < 1 || value > maximum) return;
  // In 64 bits: a wide bar of a large maximum does not wrap.
  if (!fromRight) {
    filled = int32_t(int64_t(width) * value / maximum);
  } else {
    // Example: width 200, value 30, maximum 120. From the left the fill is 0..50; from the right,
    // left = 200 * 90 / 120 = 150 and the fill is 150..200. Division truncates.
    left = int32_t(int64_t(width) * (maximum - value) / maximum);
    filled = width - left;
  }
}

void CShipLoadProgress::Copy(NPlexa::CDrawable* target) const {
  CDrawable::Copy(target);
  if (auto* bar = dynamic_cast<CShipLoadProgress*>(target)) {
    bar->m_maximum = m_maximum;
    bar->m_value = m_value;
    bar->m_background = m_background;
    bar->m_bar = m_bar;
  }
}

void CShipLoadProgress::OnDraw(NPlexa::CRenderData& render) {
  NSkarnel::IRenderer2D* r = render.Renderer();
  // A maximum below 1, or a value above it, draws nothing at all, not even the background.
  if (!r || m_maximum < 1 || m_value > m_maximum) return;
  CRenderStateGuard guard(r);
  SetRenderMode(r, 6);
  const NPlexa::CPoint o = render.Origin();
  FillFlat(r, o.x, o.y, Width(), Height(), m_background);
  int32_t left = 0, filled = 0;
  FilledPart(Width(), m_value, m_maximum, m_fromRight, left, filled);
  FillFlat(r, o.x + left, o.y, filled, Height(), m_bar);
}
