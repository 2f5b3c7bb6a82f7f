#pragma once
// The goods selection of the route editor: what the convoy does with each goods at the station
// selected on the console, in three station goods windows (automatic, excluded, and ordered in
// the station's processing order). Goods move between the windows by drag and drop or by four
// arrow buttons that move a whole window's goods; two check buttons set the station's mode
// (hammer: repair here, house: skip). The ordered part can be collapsed away.

#include <sigc++/sigc++.h>

#include <array>
#include <cstdint>

#include "Frontend2D/AutoTrade/AutoTradeRouteDraft.h"
#include "Frontend2D/Drawables/BaseControl.h"

class CAutoHandelWaren;
class CIconButton;
namespace NPlexa {
class CButton;
}

class CAutoHandelWarenAuswahl : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "AUTOHANDEL_WAREN_AUSWAHL_800x600.screen";
  static constexpr const char* kButtonsFile = "WAREN_AUSWAHL_BUTTONS_800x600.screen";
  enum EWindow { kAutomatic = 0, kExcluded = 1, kOrdered = 2 };

  CAutoHandelWarenAuswahl();
  ~CAutoHandelWarenAuswahl() override;

  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  void Setup(NPlexa::CObject* parent) override;
  // Closes and deletes the three windows, then the screen.
  void Close() override;
  void ObjectGone(NPlexa::CObject* object) override;

  // The station shown: its three lists into the three windows.
  void SetStation(CAutoTradeDraftStation& station);
  // The house checked exactly for mode 2, the hammer for mode 1, without their signals.
  void RefreshModeButtons();
  void SetExpanded(bool expanded);
  bool IsExpanded() const { return m_bExpanded; }
  CAutoHandelWaren* Window(EWindow which) const { return m_windows[size_t(which)]; }

  // A drop request of a window (target, source, goods, insert index): the goods moves.
  void OnDropRequested(CAutoHandelWaren* target, CAutoHandelWaren* source, int32_t good, int32_t index);
  void MoveAllToAutomatic();
  void MoveAllToExcluded();
  void MoveOrderedToExcluded();
  void MoveExcludedToOrdered();

  // The height a screen of height h is given: 100 up to 100, else 50 x (2 + ceil((h - 100) / 50)).
  static int32_t StepHeight(int32_t h);

  sigc::signal<void()> ManualListChanged;
  sigc::signal<void(int32_t)> StationModeChanged;
  sigc::signal<void(int32_t)> GoodsChanged;

 private:
  void OnOrderedReordered();
  void OnHammer(bool on);
  void OnHouse(bool on);
  void Resize(int32_t height);
  // The windows' lists into the station's three lists.
  void StoreLists();
  void Give(CAutoHandelWaren* window, const DraftGoodsList& goods);

  std::array<CAutoHandelWaren*, 3> m_windows{};
  CAutoTradeDraftStation* m_station = nullptr;
  NPlexa::CDrawable* m_buttonBar = nullptr;
  NPlexa::CDrawable* m_background = nullptr;
  NPlexa::CDrawable* m_barTop = nullptr;
  NPlexa::CDrawable* m_barBottom = nullptr;
  NPlexa::CButton* m_manual = nullptr;
  CIconButton* m_up1 = nullptr;
  CIconButton* m_down1 = nullptr;
  CIconButton* m_up2 = nullptr;
  CIconButton* m_down2 = nullptr;
  NPlexa::CButton* m_hammer = nullptr;
  NPlexa::CButton* m_house = nullptr;
  NPlexa::CDrawable* m_frame = nullptr;
  NPlexa::CDrawable* m_frameBg = nullptr;
  int32_t m_expandedHeight = 0;
  bool m_bExpanded = false;
  bool m_bFiltering = false;
};
