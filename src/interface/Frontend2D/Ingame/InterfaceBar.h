#pragma once
// The bar along the bottom of the running game's screen. It owns no game logic: it loads its
// screen, makes the lower panels on first use (the control interface, the map panel, the
// message book, the tab window the game menu opens its screens in, the button panel whose
// templates every tab window copies, the experience bar and the land-battle panel), keeps them
// in drawing order, forwards the views' and the selection's changes and refreshes them once a
// frame. The panels built elsewhere come through GetGameMenuParts().

#include <sigc++/sigc++.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Ingame/GameMenuParts.h"
#include "Simulation/Templates/Handles.h"

class CGameMenu;
class CTabScreen;
class CXpBar;

class CInterfaceBar : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "InterfaceBar_800x600.screen";
  static constexpr const char* kXpBarFile = "XP_BALKEN_800x600.screen";
  static constexpr const char* kButtonPanelFile = "INTERFACE_BUTTON_PANEL_800x600.screen";
  static constexpr const char* kTabWindowFile = "INTERFACE_TAB_WINDOW_800x600.screen";
  static constexpr int32_t kTopRank = 16;

  // Placement of the tab window: 0 the window's own screen where the opener says, 1 the bar's
  // tab-window screen, 2 over the control interface.
  struct STabWindowRequest {
    int32_t mode = 1;
    std::optional<NPlexa::CPoint> position;
    std::optional<NPlexa::CPoint> size;
  };

  CInterfaceBar();
  ~CInterfaceBar() override;

  void SetOwner(CGameMenu* owner) { m_owner = owner; }
  CGameMenu* GetOwner() const { return m_owner; }

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  void CreateButtonPanel();
  void CreateControlInterface();
  void ShowControlInterface(bool show);
  void DestroyControlInterface();

  CTabScreen* OpenTabWindow(const STabWindowRequest& request);
  void ShowTabWindow(bool show);
  void CloseTabWindow();
  // The tab window's close button was pressed: closed now, outside the button's click.
  void HandleCloseRequest();
  void OnTabWindowTabChanged(int key, int previous);

  void ShowXpBar(bool show);
  void PlaceXpBar();
  void UpdateXpBar();

  void CreateMinimap();
  void SetMinimapMode(int32_t mode);
  void ConnectViewSignals();

  void CreateMessageBox();
  void ShowMessageBox(bool show);
  void FeedMessageBox();

  void ShowLandBattleInterface(CBattleHandle battle);
  void CloseLandBattleInterface();
  void UpdateLandBattleTimer();

  void OnChartViewMoved(int32_t x, int32_t y);
  void OnBattleViewMoved(int32_t x, int32_t y);
  void OnBattleViewZoomed(float zoom, int32_t x, int32_t y);
  void OnConvoySelected(CConvoyHandle convoy);
  void OnConvoyDeselected(CConvoyHandle convoy);
  void OnShipSelected(CSchiffHandle ship);
  void OnShipDeselected(CSchiffHandle ship);

  CBarControlInterface* GetControlInterface() const { return m_controlInterface.get(); }
  CBarMapPanel* GetMapPanel() const { return m_minimap.get(); }
  CBarMessageBox* GetMessageBox() const { return m_messageBox.get(); }
  CTabScreen* GetTabWindow() const { return m_tabWindow.get(); }
  CBaseControl* GetButtonPanel() const { return m_buttonPanel.get(); }
  CBaseControl* GetXpBarScreen() const { return m_xpScreen.get(); }
  CXpBar* GetXpBar() const { return m_xpBar; }
  NPlexa::CDrawable* GetXpMarker() const { return m_xpMarker; }
  CBarLandBattle* GetLandBattleInterface() const { return m_landBattle.get(); }
  CBattleHandle GetLandBattle() const { return m_landBattleHandle; }
  bool IsTabWindowOverControlInterface() const { return m_bTabOverControl; }
  const std::u16string& XpTooltip() const { return m_xpTooltip; }
  // The message book's entry ids count on for the whole run of the program.
  static int32_t& MessageCounter();

 private:
  void SetXpTooltip(const std::u16string& text);
  // The control interface back from under the tab window, showing the convoy that is selected.
  void ShowSelectedConvoy();
  void PrepareTabs(CTabScreen& tabs, bool closeButton);

  CGameMenu* m_owner = nullptr;
  std::unique_ptr<CBarMapPanel> m_minimap;
  std::unique_ptr<CBarMessageBox> m_messageBox;
  sigc::connection m_chartView, m_battleView, m_battleZoom;
  sigc::connection m_convoySelected, m_convoyDeselected, m_shipSelected, m_shipDeselected;
  std::unique_ptr<CBarControlInterface> m_controlInterface;
  std::unique_ptr<CTabScreen> m_tabWindow;
  std::unique_ptr<CBaseControl> m_buttonPanel;
  std::unique_ptr<CBaseControl> m_xpScreen;
  NPlexa::CDrawable* m_xpMarker = nullptr;
  CXpBar* m_xpBar = nullptr;
  bool m_bTabOverControl = false;
  bool m_bCloseRequested = false;
  std::unique_ptr<CBarLandBattle> m_landBattle;
  CBattleHandle m_landBattleHandle;
  std::u16string m_xpTooltip;
};
