#pragma once
// The route editor's controller: between the automatic-trade panel of the control interface,
// the editor's screens (the console of stations, the goods selection of a station, the manual
// quantities, the route map and the captain's route goods) and the convoy's route. It keeps
// the route draft, opens and closes the screens, takes their signals and writes every change
// into the convoy's route at once: changes of the stations stop a running route (reason 8),
// changes of goods, orders and modes keep it running.

#include <sigc++/sigc++.h>

#include <cstdint>
#include <memory>

#include "Frontend2D/AutoTrade/AutoTradeRouteDraft.h"
#include "Simulation/Templates/Handles.h"
#include "plexa/SigC.h"

class CAutoHandelConsole;
class CAutoHandelKarte;
class CAutoHandelWaren;
class CAutoHandelWarenAuswahl;
class CAutoHandelWarenManuell;
class CAutoTradeLogic;
class CBaseControl;
class CGameMenu;

class CAutoTradeCenter : public virtual SigC::Object {
 public:
  static constexpr const char* kCaptainTradeFile = "AUTOHANDEL_KAPITAEN_800x600.screen";
  // Layout templates of the screens.
  static constexpr const char* kConsoleTemplate = "TMPL_AutoHandelConsole";
  static constexpr const char* kMapTemplate = "TMPL_AutoHandelKarte";
  static constexpr const char* kManualTemplate = "TMPL_AutoHandelWarenManuell";
  static constexpr const char* kSelectionTemplate = "TMPL_AutoHandelWarenAuswahl";
  static constexpr const char* kCaptainTradeTemplate = "TMPL_AutoHandelKapitaenHandel";
  static constexpr const char* kCaptainGoodsPlace = "AKP_WarenFenster";
  // The largest amount and price an order holds (16 bits).
  static constexpr int32_t kMaxOrderValue = 32767;

  CAutoTradeCenter();
  virtual ~CAutoTradeCenter();
  CAutoTradeCenter(const CAutoTradeCenter&) = delete;
  CAutoTradeCenter& operator=(const CAutoTradeCenter&) = delete;

  // The panel's side.
  void SetGameMenu(CGameMenu* menu) { m_gameMenu = menu; }
  // Loads the draft from the convoy's route; throws CException when the convoy has none.
  void SetConvoy(CConvoyHandle convoy);
  void OpenEditor();
  void OpenRouteMap(bool editable);
  void CloseRouteMap();
  bool IsRouteMapOpen() const { return m_routeMap != nullptr; }
  bool IsConsoleOpen() const { return m_console != nullptr; }
  // The route map's close request (its quit button), while the map is open.
  void ConnectRouteMapClose(const sigc::slot<void()>& slot);
  void ActivateCurrentRoute(bool on);
  void Undo();
  void Update();
  void Reset();

  // The screens' side.
  void DeleteStation(int32_t id);
  void OnDeleteLastStation();
  void OnMapTownClicked(CStadtHandle town);
  void OnStationMoved(int32_t afterId, int32_t movedId);
  void OnStationSelected(int32_t id);
  void CloseGoodsSelection();
  void OnManuellTradeUpdate();
  void OnTownAction(int32_t mode);
  void OnRouteGoodsChanged(CAutoTradeDraftGood* record);
  void ToggleCaptainTrade();
  void ApplyChanges(int32_t rebuild);
  // A route with stations past the draft's keeps its stations: an edit of them is refused with
  // a message (true then).
  bool RefuseStationEdit();

  // Draft -> route and route -> draft.
  void ApplyRoute();
  void LoadDraftFromRoute();

  void OpenConsole();
  void CloseAllScreens();

  CAutoTradeRouteDraft& GetDraft() { return m_draft; }
  CAutoHandelConsole* GetConsole() const { return m_console.get(); }
  CAutoHandelKarte* GetRouteMap() const { return m_routeMap; }
  CAutoHandelWarenAuswahl* GetGoodsSelection() const { return m_goodsSelection; }
  CAutoHandelWarenManuell* GetManualScreen() const { return m_manual; }
  CBaseControl* GetCaptainTradeScreen() const { return m_captainTrade.get(); }
  CAutoHandelWaren* GetCaptainTradeGoods() const { return m_captainGoods; }
  // The draft station the goods selection shows, null without one.
  CAutoTradeDraftStation* GetShownStation() const { return m_shownStation; }
  // Whether opening the console or the map paused a running game (it is resumed when they
  // have closed).
  bool HasPausedGame() const { return m_pausedGame; }

  // An order's amount as the route takes it: unset as 0, as many as possible as -1, at most
  // 32,767. A price the same way, never below 0.
  static int16_t OrderAmount(int32_t amount);
  static int32_t OrderPrice(int32_t price);

 private:
  CAutoTradeLogic* RouteOrThrow(const char* where) const;
  // Pauses a running game when the option asks for it.
  void PauseForEditor();
  // Resumes the game when the editor paused it and neither the console nor the map is open.
  void ResumeAfterEditor();
  void RedrawRouteMap();
  void CloseCaptainTrade();
  void CloseManualScreen();
  void OpenCaptainTrade();

  std::unique_ptr<CAutoHandelConsole> m_console;
  CAutoHandelKarte* m_routeMap = nullptr;
  CAutoHandelWarenManuell* m_manual = nullptr;
  CGameMenu* m_gameMenu = nullptr;
  std::unique_ptr<CBaseControl> m_captainTrade;
  CAutoHandelWaren* m_captainGoods = nullptr;
  CAutoTradeRouteDraft m_draft;
  CAutoHandelWarenAuswahl* m_goodsSelection = nullptr;
  CAutoTradeDraftStation* m_shownStation = nullptr;
  bool m_pausedGame = false;
};
