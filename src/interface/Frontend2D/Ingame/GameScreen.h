#pragma once
// The controller of the running game's main screen. It owns the pages that fill the screen (the
// sea chart here; the town, sea-battle and duel pages through their owners), switches between
// them with its view mode, owns the selection and keeps the named input locks. The game menu,
// the bars, the sound and the other pages are driven through GetGameScreenPeers().

#include <sigc++/sigc++.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Simulation/Map/MapPos.h"
#include "Simulation/Templates/Handles.h"
#include "plexa/Object.h"
#include "plexa/SigC.h"

class CSeaChartScreen;
class CSelectionManager;
class CShipIconSet;
class CKonvoi;
class CStadt;

class CGameScreen : public NPlexa::CObject, public virtual SigC::Object {
 public:
  enum EViewMode : int32_t { VIEW_NONE = 0, VIEW_CHART = 1, VIEW_TOWN = 2, VIEW_SEA_BATTLE = 3, VIEW_HARBOUR_BATTLE = 4,
                             VIEW_LAND_BATTLE = 5, VIEW_DUEL = 6 };

  static constexpr int32_t kMaxWaypoints = 10;

  CGameScreen();
  ~CGameScreen() override;

  void Reset();
  // Each time a game starts or is loaded: the selection (made once), the ship icons, the chart
  // page.
  void Init(void* application);
  void Shutdown();
  // Every frame, from the main game's Render.
  void Update();
  void SetViewMode(int32_t mode);
  int32_t GetViewMode() const { return m_viewMode; }
  int32_t GetPreviousViewMode() const { return m_previousViewMode; }
  bool IsInitialised() const { return m_bInitialised; }

  CStadtHandle GetCurrentTown() const { return m_currentTown; }
  // The land battle and the start of a game write the current town directly.
  void SetCurrentTown(CStadtHandle town) { m_currentTown = town; }
  CBattleHandle GetCurrentBattle() const { return m_currentBattle; }
  void EnterTown(CStadtHandle town);
  bool CanEnterTown(CStadtHandle town) const;
  void LeaveTown();
  void EnterSeaBattle(CBattleHandle battle);
  void EnterHarbourBattle(CStadtHandle town, CBattleHandle battle);
  void ReturnToChart();
  void ReturnFromSeaBattle(CBattleHandle battle);
  void EnterDuel(CBattleHandle battle);
  void EndDuel();
  void CenterOnConvoy(CConvoyHandle convoy);
  void CenterOnSelectedConvoy();

  void CreateSeaChartPage();
  void ShowSeaChart(bool show);
  void DestroySeaChartPage();
  void ShowCurrentPage(bool show);
  // While the game has no town view, the town mode keeps the sea chart in view: the town is
  // current (its buildings' keys and windows work) and Backspace leaves it for the chart.
  bool ChartStandsInForTown(int32_t mode) const;
  // The minimap's slot: the chart looks from that map point.
  void MoveChartView(int16_t x, int16_t y);
  // The minimap's wish for the sea-battle page's camera (a map point).
  void MoveSeaBattleView(int16_t x, int16_t y);
  // The sea-battle page's camera on the ship of a battle place (view mode 3); the view mode.
  int32_t CenterOnObject(uint8_t slot);

  // Input locks: the first switches the chart's keyboard and edge scrolling off, the last one
  // taken away switches them on again. Duplicates are kept.
  void PushInputLock(const std::string& name);
  void PopInputLock(const std::string& name);
  bool IsInputLocked() const { return !m_locks.empty(); }
  void SetKeyBlock() { m_bKeyBlock = true; }
  void ClearKeyBlock() { m_bKeyBlock = false; }
  bool IsKeyBlocked() const { return m_bKeyBlock; }
  // The screen-edge zone of the mouse (0 none, 1 to 4 edges, 5 to 8 corners). A zone is
  // answered from the second call in it on, so merely entering it never scrolls.
  int32_t GetEdgeScrollZone(const NPlexa::CPoint& point) const;
  // The directions a zone scrolls in, added to those already set.
  static void EdgeZoneDirections(int32_t zone, bool& left, bool& up, bool& right, bool& down);
  void ResetEdgeScroll() const;
  // Where the mouse is now (the window's last mouse event): a page shown again scrolls by this,
  // not by a point it kept while hidden.
  static NPlexa::CPoint MousePointNow();
  void BeginDragScroll(const NPlexa::CPoint& point);
  void DragScrollMove(const NPlexa::CPoint& point);
  void EndDragScroll();
  bool IsDragScrolling() const { return m_bDragScrolling; }

  // Raw input, ahead of the pages: drag scrolling, the town view's wheel, the convoy groups.
  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  bool OnDigitKey(int32_t key);
  // The hotkey actions the game screen handles, and the view modes they run in.
  void OnCycleKey();
  void OnSpeedUp();
  void OnSlowDown();
  void OnFastForwardKey(bool down);
  bool IsHotkeyEnabled(int32_t action) const;
  void OnTownPicked(CStadtHandle town);
  CConvoyHandle NextConvoyInTown(CStadtHandle town, CConvoyHandle current, bool includeAll, bool backwards) const;
  // The player's convoys at anchor (busy false) or under way (true), in the order of his
  // convoy list: the one after the current one (before it backwards), wrapping; the first when
  // the current one is not among them.
  CConvoyHandle NextConvoyAtSea(CConvoyHandle current, bool busy, bool backwards) const;
  // At anchor: lying in a town or outside one, or at sea without moving, and not sailing a
  // switched-on automatic trade route. The top bar counts by the same rule.
  static bool IsAtAnchor(const CKonvoi& convoy);
  // Where the cursor's place is read (the win layer unless a test says); held keys come from the
  // chart's key source (CSeaChartScreen::SetKeySource).
  static void SetCursorSource(std::function<bool()> cursorInWindow);
  // The message book's links: a town or convoy handle, a convoy.
  void OnHandleClicked(uint32_t handle);
  void OnConvoyPicked(CConvoyHandle convoy);

  // Orders from the chart and the minimap: clicks become selections or actions on the queue.
  // Flags: 1 left, 2 right, 8 add to the selection.
  void OnSeaClicked(int32_t x, int32_t y, int32_t flags, bool leaveTown);
  void OnConvoyClicked(CConvoyHandle convoy, int32_t flags);
  void OnConvoyMarkerClicked(int32_t button, CConvoyHandle convoy);
  void OnTownClicked(CStadtHandle town, int32_t flags);
  void OrderToTown(CStadtHandle town);
  void OrderToSeaMarker(CSeaMarkerHandle marker);
  void OrderToIsland(CIslandHandle island);
  // Way-points: Ctrl held lays up to ten; releasing it hands them to the selected convoys.
  void EnterWaypointMode();
  void AddWaypoint(int32_t x, int32_t y);
  bool FinishWaypointMode();
  bool OnCtrlReleased(int32_t key);
  bool IsWaypointMode() const { return m_bWaypointMode; }
  int32_t GetWaypointCount() const { return m_waypointCount; }

  // The chart's markers from the world's signals (connected from Init to Shutdown), the chart
  // filled when its page is made, and the sea's waves and whale.
  void PopulateChart();
  void OnTownMarkerUpdate(CStadtHandle town);
  void OnTownAnnounced(CStadtHandle town);
  void OnIslandDiscovered(CIslandHandle island);
  void OnConvoyVisible(CConvoyHandle convoy);
  void OnBattleShown(CBattleHandle battle);
  void OnBattleEnded(CBattleHandle battle);
  void OnSeaMarkerChanged(CSeaMarkerHandle marker);
  void OnSeaMarkerRemoved(CSeaMarkerHandle marker);
  void UpdateSeaDecorations();
  void OnSeaObjectEvent(int32_t kind, int32_t id);
  // Random points inside the chart's twelve decoration areas, drawn from the interface's own
  // generator.
  NPlexa::CPoint RandomPointInArea(const NPlexa::CRect& object);
  NPlexa::CPoint RandomPosForKind(uint32_t kind);
  NPlexa::CPoint RandomPosForMarkerPicture(int32_t index);
  // Size class by inhabitants: up to 1,000 is 0, then a class per thousand, 4,000 and more 4.
  static int32_t TownSizeClass(uint32_t population);
  // The event a town's marker shows: -1 none, 0 another event (by the town's event code),
  // 1 attack, 2 plague, 3 famine, 4 gold rush, 5 treasure fleet, 7 rats, 8 storm.
  static int32_t TownEventKind(const CStadt& town);
  // The name of that event for the marker's tooltip; empty for a kind without one.
  static std::u16string EventTooltipText(CStadtHandle town, int32_t kind);

  // The town view's clicks: a building (its kind and house) opens its screen; a click on the
  // ground (1 left, 2 right) picks the harbour's ships or moves the selected convoy's ships;
  // the press on empty ground (value 1) lets the convoys go; an inhabitant says a line.
  void OnBuildingClicked(int32_t kind, int32_t house);
  void OnTownViewClick(const NPlexa::CPoint& point, int32_t button);
  void OnTownViewSignal(int32_t value);
  void ShowCitizenTalk();
  // An inhabitant's line about the town, drawn from the interface's own generator: its wanted
  // goods, its troubles or the player's standing with its nation. Empty without a town or player.
  std::u16string CitizenTalkText() const;
  int32_t GetWaveCount() const { return m_waveCount; }
  uint32_t GetNextWaveTime() const { return m_nextWaveTime; }
  uint32_t GetNextWhaleTime() const { return m_nextWhaleTime; }
  static const int kDecorationAreas[12][4];

  CSelectionManager* GetSelectionManager() const { return m_selection.get(); }
  CSeaChartScreen* GetSeaChartPage() const { return m_seaChart.get(); }
  sigc::signal<void(NPlexa::CPoint)>& SignalDrag() { return m_drag; }

 private:
  // Back from the duel to the view mode and the battle it interrupted.
  void LeaveDuel();
  void Leave(int32_t oldMode, int32_t newMode);
  void Enter(int32_t newMode);
  void AddMenuButton();
  void ClearTownUnlessKept(int32_t newMode);
  void BindHotkeys();
  void UnbindHotkeys();
  void SwitchPageInput(bool on);
  void ConnectWorldSignals();
  void DisconnectWorldSignals();
  // The selected convoys that are the player's and may sail: not in battle.
  static bool IsPlayers(const CKonvoi* convoy);
  static bool InBattle(const CKonvoi* convoy);
  void MoveTo(CConvoyHandle convoy, uint32_t target, int32_t x, int32_t y);
  // A convoy sent to a place: a way-point there while Ctrl is held, else a move order that
  // clears the chart's crosses.
  void SendConvoyTo(CConvoyHandle convoy, CMapPos pos);

  std::unique_ptr<CSeaChartScreen> m_seaChart;
  CStadtHandle m_currentTown;
  CBattleHandle m_currentBattle;
  CBattleHandle m_battleBeforeDuel;
  int32_t m_waveCount = 0, m_waypointCount = 0;
  CStadtHandle m_pickedTown;
  int32_t m_viewMode = VIEW_NONE, m_previousViewMode = VIEW_NONE;
  void* m_application = nullptr;
  std::unique_ptr<CSelectionManager> m_selection;
  // The game's ship icons, made by the first Init when no one else made them.
  std::unique_ptr<CShipIconSet> m_shipIcons;
  bool m_bWaypointMode = false, m_bInitialised = false, m_bKeyBlock = false;
  uint32_t m_nextWaveTime = 0, m_nextWhaleTime = 0;
  std::vector<std::string> m_locks;
  std::vector<sigc::connection> m_worldSignals;
  mutable int32_t m_edgeZone = 0;
  mutable bool m_bMouseMoved = false;
  mutable NPlexa::CPoint m_lastMouse;
  NPlexa::CPoint m_dragStart;
  bool m_bFilterInstalled = false;
  bool m_bDragScrolling = false, m_bEnabled = false;
  sigc::signal<void(NPlexa::CPoint)> m_drag;
};

// The running game's screen: the one the in-game interface made, nullptr outside a game.
CGameScreen* GetGameScreen();
void SetGameScreen(CGameScreen* screen);
