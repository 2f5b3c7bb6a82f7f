#pragma once
// The line diagram of the company and statistics pages: a plot rectangle with a horizontal
// and a vertical axis (range, step, subdivisions, tick marks, optional grid lines and a label
// per tick), a frame on the left and bottom edges, and curves drawn as polylines clipped to
// the plot, each with its colour, thickness and an optional legend.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plexa/Drawable.h"
#include "plexa/SigC.h"

namespace NPlexa {
class CFont;
}

// One axis: a value v lies (v - minimum) * extent / (maximum - minimum) pixels from the
// axis's origin.
class CDiagramAxis {
 public:
  virtual ~CDiagramAxis() = default;

  // (maximum - minimum) / step + 1 ticks; none when the step is 0.
  int32_t TickCount() const;
  int32_t TickValue(int32_t tick) const { return minimum + tick * step; }
  // The value of subdivision j (from 0) of the interval after the tick.
  int32_t SubdivisionValue(int32_t tick, uint32_t j) const;
  // Pixels from the origin along an extent; an axis without a range places every value at
  // its origin.
  int32_t Offset(int32_t value, int32_t extent) const;

  int32_t minimum = 0, maximum = 0, step = 0;
  uint32_t subdivisions = 0;
};

struct SDiagramLabel {
  std::u16string text;
  NPlexa::CPoint position;  // the text's bottom-left corner, relative to the control
};

struct SDiagramCurve {
  std::vector<NPlexa::CPoint> points;  // in data units
  std::vector<NPlexa::CPoint> screen;  // relative to the control
  int32_t thickness = 1;
  uint32_t color = 0xFF000000u;
  std::u16string legend;
  int32_t legendOffset = 0;
};

class CVorluneDiagramm : public NPlexa::CDrawable, public virtual SigC::Object {
 public:
  static constexpr const char* kFont = "FONT_BLACK_10";

  static const std::string& StaticClassName();

  CVorluneDiagramm(std::string name, NPlexa::CObject* parent, int id);
  ~CVorluneDiagramm() override;
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // The colours, grids, frame and shifts of a new diagram; no curves and no labels (the
  // axes' ranges stay).
  void Reset();
  // Stores the range in ascending order with the step and subdivisions (a range of one value
  // keeps the previous one), gives the axis one empty label per tick and switches its grid
  // lines.
  void SetHorizontalAxis(int32_t minimum, int32_t maximum, int32_t step, uint32_t subdivisions, bool grid);
  void SetVerticalAxis(int32_t minimum, int32_t maximum, int32_t step, uint32_t subdivisions, bool grid);
  // The plot rectangle, relative to the control; everything is laid out again.
  void SetPlotRect(const NPlexa::CRect& rect);
  const NPlexa::CRect& PlotRect() const { return m_plot; }
  // Other indices are ignored.
  void SetHorizontalLabel(int32_t index, const std::u16string& text);
  void SetVerticalLabel(int32_t index, const std::u16string& text);
  int32_t GetHorizontalTickCount() const { return m_axes[0].axis.TickCount(); }
  // A curve of at least two points: its index; fewer points add nothing and give -1.
  int32_t AddCurve(uint32_t color, const std::vector<NPlexa::CPoint>& points, int32_t thickness,
                   const std::u16string& legend, int32_t legendOffset);

  void SetAxisColor(uint32_t argb) { m_axisColor = argb; }
  void SetLabelColors(uint32_t horizontal, uint32_t vertical) {
    m_axes[0].labelColor = horizontal;
    m_axes[1].labelColor = vertical;
  }
  // Moves the vertical labels and ticks sideways and the horizontal ones down.
  void SetLabelShifts(int32_t vertical, int32_t horizontal) {
    m_verticalShift = vertical;
    m_horizontalShift = horizontal;
  }
  void SetFrame(bool on) { m_frame = on; }

  const CDiagramAxis& HorizontalAxis() const { return m_axes[0].axis; }
  const CDiagramAxis& VerticalAxis() const { return m_axes[1].axis; }
  const std::vector<SDiagramLabel>* HorizontalLabels() const { return m_axes[0].labels ? &*m_axes[0].labels : nullptr; }
  const std::vector<SDiagramLabel>* VerticalLabels() const { return m_axes[1].labels ? &*m_axes[1].labels : nullptr; }
  const std::vector<std::unique_ptr<SDiagramCurve>>& Curves() const { return m_curves; }
  // Pixels of a tick from the left edge (horizontal) or up from the bottom edge (vertical).
  int32_t HorizontalTickOffset(int32_t tick) const;
  int32_t VerticalTickOffset(int32_t tick) const;

  void OnCreate() override;
  void OnMove() override;
  void OnDraw(NPlexa::CRenderData& render) override;

 private:
  struct SAxisPart {
    CDiagramAxis axis;
    std::optional<std::vector<SDiagramLabel>> labels;
    uint32_t labelColor = 0xFF000000u;
    bool mainGrid = true, subGrid = false;
    uint32_t mainGridColor = 0x80808080u, subGridColor = 0x50505050u;
    NPlexa::CFont* font = nullptr;
  };
  enum { HORIZONTAL = 0, VERTICAL = 1 };

  void SetAxis(int which, int32_t minimum, int32_t maximum, int32_t step, uint32_t subdivisions, bool grid);
  void SetLabel(int which, int32_t index, const std::u16string& text);
  // Places one label, or all of the axis for -1.
  void PlaceLabels(int which, int32_t index);
  void ComputeScreenPoints(SDiagramCurve& curve) const;
  void Layout();
  int32_t Width16() const;
  int32_t Height16() const;
  int32_t Bottom() const { return m_plot.top + m_plot.AbsHeight(); }

  uint32_t m_axisColor = 0xFF000000u;
  SAxisPart m_axes[2];
  NPlexa::CRect m_plot;
  std::vector<std::unique_ptr<SDiagramCurve>> m_curves;
  int32_t m_verticalShift = 0;
  int32_t m_horizontalShift = 0;
  bool m_frame = true;
};
