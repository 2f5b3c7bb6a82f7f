#pragma once
// The town map of the conversation window: a small sea chart with a marker for every town the
// player knows and up to four highlighted towns that a character names, each clickable and
// with a tooltip of the town's goods. A click reports the town's index 0 to 3 among the four.
// While the mouse is over the map, the map's own tooltip window serves; outside it the one the
// interface had before.

#include <sigc++/sigc++.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Frontend2D/Drawables/BaseControl.h"

class CExTooltip;
class CIconButton;
class CStadtTabelle;
namespace NPlexa {
class CTTipDrawable;
class CTextBoxEx;
}  // namespace NPlexa

class CNpcKarte : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "NPC_KARTE_800x600.screen";
  static constexpr uint32_t kOwnDelay = 100, kDefaultDelay = 1000;
  static constexpr int kEdgeGap = 10;

  CNpcKarte();
  ~CNpcKarte() override;

  // Loads the map, places the markers of the known towns and takes over the tooltip window.
  // A screen file that does not load leaves the map without a screen.
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void ResetControls() override;
  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  void ObjectGone(NPlexa::CObject* object) override;

  // The four highlighted towns by town number; one without a place on the chart gets no
  // marker, the others keep their index.
  void AddTowns(const std::array<uint8_t, 4>& towns);
  sigc::signal<void(int32_t)>& SignalTownClicked() { return m_townClicked; }

  float ScaleX() const { return m_fScaleX; }
  float ScaleY() const { return m_fScaleY; }

 private:
  // A marker copied from the template, placed at the map position.
  CIconButton* PlaceMarker(CIconButton* tmpl, const std::string& name, int x, int y, bool keepOffEdge);
  void UseOwnTooltip(bool own);

  sigc::signal<void(int32_t)> m_townClicked;
  float m_fScaleX = 0, m_fScaleY = 0;
  CIconButton* m_pHighlightTmpl = nullptr;
  CIconButton* m_pTownTmpl = nullptr;
  CIconButton* m_pQuit = nullptr;
  NPlexa::CTTipDrawable* m_pPreviousTooltip = nullptr;
  uint32_t m_uPreviousDelay = kDefaultDelay;
  CExTooltip* m_pTooltip = nullptr;
  bool m_bFiltering = false;
  std::unique_ptr<CStadtTabelle> m_pTownTable;  // the towns' goods
};
