#pragma once
// The sea chart's background: a drawable that has the engine extension draw the chart's tiles
// from its view origin, the map point at its top-left corner. Before and after it is drawn it
// sends the begin-draw and finish-draw events to its filters, where the chart page scrolls and
// tidies up once a frame.

#include <string>

#include "plexa/Drawable.h"
#include "plexa/SigC.h"

namespace NVlkExt {
class ISeaChart;
}

class CSeekarte : public NPlexa::CDrawable, public virtual SigC::Object {
 public:
  static constexpr int kMinOriginX = 5;
  static const std::string& StaticClassName();

  CSeekarte(std::string name, NPlexa::CObject* parent, int id);
  ~CSeekarte() override;
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // Takes effect when the drawable is created.
  void SetMapFolder(const std::string& folder) { m_folder = folder; }
  const std::string& GetMapFolder() const { return m_folder; }
  // x is never below 5; y is kept as given.
  void SetViewOrigin(int x, int y);
  void SetViewOrigin(const NPlexa::CPoint& origin) { SetViewOrigin(origin.x, origin.y); }
  NPlexa::CPoint GetViewOrigin() const { return m_origin; }
  bool HasChartFeature() const { return m_chart != nullptr; }

  void OnCreate() override;
  void OnDestroy() override;
  // The size given at creation stays the one the tiles are drawn in.
  void OnResize() override {}
  void OnBeginDraw(NPlexa::CRenderData& render) override;
  void OnDraw(NPlexa::CRenderData& render) override;
  void OnFinishDraw(NPlexa::CRenderData& render) override;

 private:
  std::string m_folder;
  NVlkExt::ISeaChart* m_chart = nullptr;
  NPlexa::CPoint m_origin{kMinOriginX, 0};
};
