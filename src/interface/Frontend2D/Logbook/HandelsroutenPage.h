#pragma once
// The logbook's trade routes page: the player's convoys whose automatic trade route is
// switched on, one at a time on a convoy card that a slider steps through, the chosen route
// drawn on the interface bar's minimap, the route's figures (hold, stations, days of a
// circuit) and, once a whole circuit has been sailed, its money results with two detail
// panels (goods, convoy) and a warning when much of the cargo stays on board. The page only
// reads the routes; choosing a convoy on its card selects it in the game.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Simulation/Templates/Handles.h"

class CAutoTradeLogic;
class CBarMapPanel;
class CGameMenu;
class CKonvoi;
class CKonvoiAuswahl;
namespace NPlexa {
class CButton;
class CSlider;
class CStatic;
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CHandelsroutenPage : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "HANDELSROUTEN_PAGE_800x600.screen";
  static constexpr const char* kGoodsDetailFile = "HANDELSROUTENUEBERSICHT_DETAILS_800x600.screen";
  static constexpr const char* kConvoyDetailFile = "HANDELSROUTENUEBERSICHT_KONVOI_DETAILS_800x600.screen";
  static constexpr const char* kUpperFile = "HANDELSROUTEN_UEBERSICHT_KONVOI_800x600.screen";
  // The logbook's tab of the page and its caption.
  static constexpr int32_t kTabKey = 1911;
  static constexpr const char* kTabCaption = "IDT_LOG_HANDELSROUTE";
  static constexpr uint32_t kRouteColour = 0xFFFF0000u, kNoRouteColour = 0xFF000000u;
  enum EDetail : uint8_t { kDetailNone = 0, kDetailGoods = 1, kDetailConvoy = 2 };
  static constexpr uint8_t kUnapplied = 255;

  CHandelsroutenPage();
  ~CHandelsroutenPage() override;

  // Loads the page and its three parts, makes the convoy card and binds every control (a
  // missing one throws), then offers the convoys on a route and chooses the first.
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  // Drops the convoys that are gone or whose route is off, appends the newly routed ones and
  // shows the chosen convoy's figures.
  void Update() override;
  void ResetControls() override;
  void OnShow() override;
  void OnHide() override;
  void ObjectGone(NPlexa::CObject* object) override;

  // The game menu whose interface bar holds the minimap.
  void SetGameMenu(CGameMenu* menu) { m_menu = menu; }
  // Shared by every page of the program's run: 0 no panel, 1 goods, 2 convoy.
  static uint8_t& DetailMode();

  void OnConvoySelected(CConvoyHandle convoy);
  void OnConvoyActivated(CConvoyHandle convoy);
  void OnSliderMoved(int index);
  void OnGoodsDetailClicked();
  void OnConvoyDetailClicked();

  CKonvoiAuswahl* Chooser() const { return m_chooser.get(); }
  NPlexa::CDrawable* GoodsDetail() const { return m_goodsDetail; }
  NPlexa::CDrawable* ConvoyDetail() const { return m_convoyDetail; }
  NPlexa::CDrawable* UpperPart() const { return m_upper; }

  // A repair's or a purchase's text: the amount alone when there was none, else with the days
  // since it (now and tick in game ticks).
  static std::u16string LastCostText(int32_t amount, int32_t tick, uint32_t now);

 private:
  NPlexa::CDrawable* CreatePart(const char* file, const char* marker);
  CBarMapPanel* Map() const;
  void FillFigures(CKonvoi& convoy);
  void ApplyDetailMode(uint8_t mode);
  void UpdateWarning();
  void ApplyDataShortage(bool shortage);
  void ApplyNothingToShow(bool nothing);
  void ShowRoute(CConvoyHandle convoy);
  CKonvoi* ChosenConvoy() const;

  CGameMenu* m_menu = nullptr;
  std::unique_ptr<CKonvoiAuswahl> m_chooser;
  NPlexa::CSlider* m_slider = nullptr;
  NPlexa::CButton* m_goodsButton = nullptr;
  NPlexa::CButton* m_convoyButton = nullptr;
  std::array<NPlexa::CTextBoxEx*, 8> m_goodsTexts{};
  std::array<NPlexa::CTextBox*, 3> m_routeValues{};
  std::array<NPlexa::CTextBoxEx*, 5> m_convoyTexts{};
  std::array<NPlexa::CTextBoxEx*, 4> m_results{};
  uint8_t m_shortage = kUnapplied;
  uint8_t m_nothing = kUnapplied;
  NPlexa::CDrawable* m_goodsDetail = nullptr;
  NPlexa::CDrawable* m_convoyDetail = nullptr;
  NPlexa::CDrawable* m_upper = nullptr;
  NPlexa::CDrawable* m_warnSymbol = nullptr;
  NPlexa::CTextBoxEx* m_warnText = nullptr;
  NPlexa::CDrawable* m_warn = nullptr;
  bool m_minimapWasMode1 = false;
};
