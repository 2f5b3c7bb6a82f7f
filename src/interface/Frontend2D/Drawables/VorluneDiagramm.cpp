/*
 * Draws a line chart in a plot rectangle: two axes with ticks, subdivision marks, grid lines and
 * labels, plus any number of polylines. Axis values map linearly to pixels through
 * CDiagramAxis::Offset, with the vertical axis rising from Bottom(). Label positions and curve
 * screen points are cached. Layout recomputes them when the plot rect changes, when the control
 * moves, or when OnCreate gives the axes their font. SetAxis sizes each axis's label list, and
 * OnDraw draws nothing until both axes have one.
 */
#include "Frontend2D/Drawables/VorluneDiagramm.h"

#include <algorithm>

#include "plexa/Font.h"
#include "plexa/FontManager.h"
#include "plexa/RenderData.h"

using NPlexa::CPoint;
using NPlexa::CRect;

int32_t CDiagramAxis::TickCount() const {
  if (step == 0) return 0;
  // Ticks run from minimum by step up to maximum, counting the minimum and every step that fits: 0
  // to 100 by 25 gives 5. The count is computed in 64 bits, and a count of zero or less gives 0.
  const int64_t count = (int64_t(maximum) - minimum) / step + 1;
  return count > 0 ? int32_t(std::min<int64_t>(count, INT32_MAX)) : 0;
}

int32_t CDiagramAxis::SubdivisionValue(int32_t tick, uint32_t j) const {
  // The value of the j-th mark between tick and tick + 1, splitting the step into subdivisions + 1
  // parts. Step 25 with 4 subdivisions gives 5, 10, 15 and 20 past the tick.
  return int32_t(int64_t(minimum) + int64_t(tick) * step + int64_t(step) * (int64_t(j) + 1) / (int64_t(subdivisions) + 1));
}

int32_t CDiagramAxis::Offset(int32_t value, int32_t extent) const {
  const int64_t range = int64_t(maximum) - minimum;
  if (range == 0) return 0;
  // A linear map of value into 0..extent: minimum 0, maximum 100 and extent 200 put 25 at 50. An
  // empty range maps every value to 0.
  return int32_t((int64_t(value) - minimum) * extent / range);
}

const std::string& CVorluneDiagramm::StaticClassName() {
  static const std::string name = "CVorluneDiagramm";
  return name;
}

CVorluneDiagramm::CVorluneDiagramm(std::string name, NPlexa::CObject* parent, int id)
    : CDrawable(std::move(name), parent, id) {
  // Defaults are set here; the axes' fonts are only set in OnCreate.
  Reset();
}

CVorluneDiagramm::~CVorluneDiagramm() = default;

void CVorluneDiagramm::Reset() {
  for (SAxisPart& a : m_axes) {
    a.mainGrid = true;
    a.mainGridColor = 0x80808080u;
    a.subGrid = false;
    a.subGridColor = 0x50505050u;
    a.labelColor = 0xFF000000u;
    // Without labels an axis counts as unset, and OnDraw returns early.
    a.labels.reset();
  }
  m_axisColor = 0xFF000000u;
  m_frame = true;
  m_verticalShift = m_horizontalShift = 0;
  m_curves.clear();
}

// The plot's extents as the axes take them: 16 bits, unsigned.
int32_t CVorluneDiagramm::Width16() const { return int32_t(uint16_t(m_plot.AbsWidth())); }
int32_t CVorluneDiagramm::Height16() const { return int32_t(uint16_t(m_plot.AbsHeight())); }

int32_t CVorluneDiagramm::HorizontalTickOffset(int32_t tick) const {
  const CDiagramAxis& a = m_axes[HORIZONTAL].axis;
  return a.Offset(a.TickValue(tick), Width16());
}

int32_t CVorluneDiagramm::VerticalTickOffset(int32_t tick) const {
  const CDiagramAxis& a = m_axes[VERTICAL].axis;
  return a.Offset(a.TickValue(tick), Height16());
}

void CVorluneDiagramm::SetAxis(int which, int32_t minimum, int32_t maximum, int32_t step, uint32_t subdivisions,
                               bool grid) {
  SAxisPart& part = m_axes[which];
  // Equal minimum and maximum keep the axis's earlier range, step and subdivisions. Reversed
  // bounds are swapped.
  if (minimum != maximum) {
    part.axis.minimum = std::min(minimum, maximum);
    part.axis.maximum = std::max(minimum, maximum);
    part.axis.step = step;
    part.axis.subdivisions = subdivisions;
  }
  // The label list is always replaced with one empty label per tick, so texts set before this call
  // are lost. Its size also fixes how many ticks OnDraw draws.
  part.labels.emplace(size_t(part.axis.TickCount()));
  // One flag sets both the main grid and the subdivision grid.
  part.mainGrid = part.subGrid = grid;
}

void CVorluneDiagramm::SetHorizontalAxis(int32_t minimum, int32_t maximum, int32_t step, uint32_t subdivisions,
                                         bool grid) {
  SetAxis(HORIZONTAL, minimum, maximum, step, subdivisions, grid);
}

void CVorluneDiagramm::SetVerticalAxis(int32_t minimum, int32_t maximum, int32_t step, uint32_t subdivisions,
                                       bool grid) {
  SetAxis(VERTICAL, minimum, maximum, step, subdivisions, grid);
}

void CVorluneDiagramm::SetPlotRect(const CRect& rect) {
  m_plot = rect;
  Layout();
}

void CVorluneDiagramm::SetLabel(int which, int32_t index, const std::u16string& text) {
  auto& labels = m_axes[which].labels;
  // An axis not set yet, or an index outside its labels, is ignored.
  if (!labels || index < 0 || size_t(index) >= labels->size()) return;
  (*labels)[size_t(index)].text = text;
  PlaceLabels(which, index);
}

void CVorluneDiagramm::SetHorizontalLabel(int32_t index, const std::u16string& text) { SetLabel(HORIZONTAL, index, text); }
void CVorluneDiagramm::SetVerticalLabel(int32_t index, const std::u16string& text) { SetLabel(VERTICAL, index, text); }

void CVorluneDiagramm::PlaceLabels(int which, int32_t index) {
  SAxisPart& part = m_axes[which];
  // Nothing is placed until OnCreate supplies the font; OnCreate's Layout then places every label.
  if (!part.font || !part.labels) return;
  // Index -1 places every label of the axis.
  const int32_t first = index < 0 ? 0 : index;
  const int32_t last = index < 0 ? int32_t(part.labels->size()) - 1 : index;
  for (int32_t i = first; i <= last && size_t(i) < part.labels->size(); ++i) {
    SDiagramLabel& label = (*part.labels)[size_t(i)];
    const CPoint size = part.font->GetStrSize(label.text);
    const int32_t w = std::abs(size.x), h = std::abs(size.y);
    // Positions are the text's lower-left corner, which OnDraw lifts by the text height.
    // Horizontal labels are centred under their tick below the plot. Vertical labels are
    // right-aligned 6 px left of the plot and centred on their tick. Both are moved by their axis
    // shift.
    if (which == HORIZONTAL)
      label.position = CPoint{m_plot.left + HorizontalTickOffset(i) - w / 2 - 3, Bottom() + h + 4 + m_horizontalShift};
    else
      label.position = CPoint{m_plot.left + m_verticalShift - w - 6, Bottom() - VerticalTickOffset(i) + h / 2 - 3};
  }
}

void CVorluneDiagramm::ComputeScreenPoints(SDiagramCurve& curve) const {
  curve.screen.resize(curve.points.size());
  // Screen y subtracts the vertical offset from Bottom(), so larger values lie higher.
  for (size_t i = 0; i < curve.points.size(); ++i)
    curve.screen[i] = CPoint{m_plot.left + m_axes[HORIZONTAL].axis.Offset(curve.points[i].x, Width16()),
                             Bottom() - m_axes[VERTICAL].axis.Offset(curve.points[i].y, Height16())};
}

void CVorluneDiagramm::Layout() {
  PlaceLabels(VERTICAL, -1);
  PlaceLabels(HORIZONTAL, -1);
  for (auto& curve : m_curves) ComputeScreenPoints(*curve);
}

int32_t CVorluneDiagramm::AddCurve(uint32_t color, const std::vector<CPoint>& points, int32_t thickness,
                                   const std::u16string& legend, int32_t legendOffset) {
  // A curve needs at least two points, and fewer return -1. Otherwise the result is the curve's
  // index in m_curves.
  if (points.size() < 2) return -1;
  auto curve = std::make_unique<SDiagramCurve>();
  curve->points = points;
  curve->thickness = thickness;
  curve->color = color;
  curve->legend = legend;
  curve->legendOffset = legendOffset;
  ComputeScreenPoints(*curve);
  m_curves.push_back(std::move(curve));
  return int32_t(m_curves.size()) - 1;
}

void CVorluneDiagramm::OnCreate() {
  for (SAxisPart& part : m_axes) part.font = NPlexa::g_pFontMgr->GetFont(kFont);
  Layout();
}

void CVorluneDiagramm::OnMove() { Layout(); }

void CVorluneDiagramm::OnDraw(NPlexa::CRenderData& render) {
  NSkarnel::IRenderer2D* r = render.Renderer();
  if (!r || !m_axes[HORIZONTAL].labels || !m_axes[VERTICAL].labels) return;
  const CPoint o = render.Origin();
  // SetBlendMode's result is kept and restored at the end, together with colour, draw mode and
  // texture.
  const uint32_t blend = r->SetBlendMode(NSkarnel::kBlendAlpha);
  const uint32_t colour = r->GetColor(), mode = r->GetDrawMode();
  const NSkarnel::TextureHandle texture = r->GetTexture();
  r->SetDrawMode(NSkarnel::kDrawFlat);
  auto line = [&](int x0, int y0, int x1, int y1, uint32_t argb) {
    r->SetColor(argb);
    const NSkarnel::FPoint points[2] = {{float(o.x + x0), float(o.y + y0)}, {float(o.x + x1), float(o.y + y1)}};
    r->DrawLineStrip(points, 2, 1.0f);
  };
  auto label = [&](const SAxisPart& part, const SDiagramLabel& l) {
    if (!part.font || l.text.empty()) return;
    const int h = std::abs(part.font->GetStrSize(l.text).y);
    part.font->Draw(render, l.text, o + CPoint{l.position.x, l.position.y - h}, part.labelColor);
  };
  const int left = m_plot.left, top = m_plot.top, bottom = Bottom(), width = m_plot.AbsWidth();

  const SAxisPart& h = m_axes[HORIZONTAL];
  const int s = m_horizontalShift;
  const int32_t hTicks = int32_t(h.labels->size());
  for (int32_t i = 0; i < hTicks; ++i) {
    const int x = left + HorizontalTickOffset(i);
    line(x, bottom + 1 + s, x, bottom + 4 + s, m_axisColor);
    if (h.mainGrid) line(x, bottom + s, x, top, h.mainGridColor);
    // Subdivision marks lie only between two ticks, with none after the last tick.
    if (i + 1 < hTicks)
      for (uint32_t j = 0; j < h.axis.subdivisions; ++j) {
        const int xs = left + h.axis.Offset(h.axis.SubdivisionValue(i, j), Width16());
        line(xs, bottom + 1 + s, xs, bottom + 3 + s, m_axisColor);
        if (h.subGrid) line(xs, bottom + s, xs, top, h.subGridColor);
      }
    label(h, (*h.labels)[size_t(i)]);
  }

  const SAxisPart& v = m_axes[VERTICAL];
  // The vertical axis line sits one pixel left of the plot, moved by m_verticalShift. Ticks point
  // left from it, and grid lines run right across the plot's width.
  const int x0 = left - 1 + m_verticalShift;
  const int32_t vTicks = int32_t(v.labels->size());
  for (int32_t i = 0; i < vTicks; ++i) {
    const int y = bottom - VerticalTickOffset(i);
    line(x0, y, x0 - 3, y, m_axisColor);
    if (v.mainGrid) line(x0 + 1, y, x0 + width, y, v.mainGridColor);
    if (i + 1 < vTicks)
      for (uint32_t j = 0; j < v.axis.subdivisions; ++j) {
        const int ys = bottom - v.axis.Offset(v.axis.SubdivisionValue(i, j), Height16());
        line(x0, ys, x0 - 2, ys, m_axisColor);
        if (v.subGrid) line(x0 + 1, ys, x0 + width, ys, v.subGridColor);
      }
    label(v, (*v.labels)[size_t(i)]);
  }

  if (m_frame) {
    line(left, bottom, m_plot.right, bottom, m_axisColor);
    line(left, top, left, bottom, m_axisColor);
  }

  // The curves stay inside the plot; labels and ticks may lie outside it.
  render.PushClip(CRect{top, left, bottom, left + width}.Offsetted(o));
  std::vector<NSkarnel::FPoint> strip;
  for (const auto& curve : m_curves) {
    r->SetColor(curve->color);
    // Overlay blending is set for each curve's legend and strip.
    r->SetBlendMode(NSkarnel::kBlendOverlay);
    if (!curve->legend.empty() && v.font && !curve->screen.empty()) {
      const CPoint size = v.font->GetStrSize(curve->legend);
      // The legend is centred across the plot and placed by legendOffset relative to the curve's
      // first point, raised by the text's height.
      const CPoint at{left + (width - std::abs(size.x)) / 2, curve->screen.front().y + curve->legendOffset - std::abs(size.y)};
      v.font->Draw(render, curve->legend, o + at, curve->color);
    }
    // A thickness of n draws n one-pixel strips, each one pixel lower than the last. Zero or
    // negative thickness draws no line.
    for (int32_t k = 0; k < curve->thickness; ++k) {
      strip.clear();
      for (const CPoint& p : curve->screen) strip.push_back(NSkarnel::FPoint{float(o.x + p.x), float(o.y + p.y + k)});
      r->DrawLineStrip(strip.data(), uint32_t(strip.size()), 1.0f);
    }
  }
  render.PopClip();
  r->SetColor(colour);
  r->SetDrawMode(mode);
  r->SetTexture(texture);
  r->SetBlendMode(blend);
}
