#pragma once
// A transparent surface that screens lay over a picture to draw straight lines on: solid or
// dashed (five pixels on, five off), one or more pixels wide (a wide line is a core line with
// soft edges whose alpha halves with every ring), in any colour with alpha. The route editor
// draws the legs of a route on its map with it. It never takes the mouse.

#include <cstdint>
#include <vector>

#include "plexa/Drawable.h"
#include "plexa/SigC.h"
#include "skarnel/Renderer2D.h"

struct DrawLine {
  NPlexa::CPoint from, to;  // in the surface's own coordinates
  int32_t kind = 1;         // 1 solid, 2 dashed; others are kept and never drawn
  int32_t width = 1;        // pixels; only the low 8 bits count
  uint32_t colour = 0xFFFFFFFFu;
};

class CDrawClient : public NPlexa::CDrawable, public virtual SigC::Object {
 public:
  static constexpr int32_t LINE_SOLID = 1;
  static constexpr int32_t LINE_DASHED = 2;

  static const std::string& StaticClassName();

  CDrawClient(std::string name, NPlexa::CObject* parent, int id);
  const char* ClassName() const override { return StaticClassName().c_str(); }

  void AddLine(const NPlexa::CPoint& from, const NPlexa::CPoint& to, int32_t kind, int32_t width, uint32_t colour);
  void ClearLines() { m_lines.clear(); }
  const std::vector<DrawLine>& Lines() const { return m_lines; }

  // The segments of a dashed line from p to q, as pairs of points: dashes of five pixels
  // starting at p, the last one possibly reaching past q.
  static void DashSegments(NPlexa::CPoint p, NPlexa::CPoint q, std::vector<NSkarnel::FPoint>& out);

  void OnDraw(NPlexa::CRenderData& render) override;
  void OnHit(NPlexa::CHitEvent* event) override;

 private:
  std::vector<DrawLine> m_lines;
  std::vector<NSkarnel::FPoint> m_points;  // kept between frames
};
