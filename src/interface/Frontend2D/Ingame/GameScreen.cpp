/*
 * Connects the 2D in-game views (sea chart, town, sea battle, harbour battle, land battle and
 * duel) and switches among them through a view mode. SetViewMode runs Leave for the old mode and
 * then Enter for the new one; these reach the town, battle, menu, top bar and sound peers, any of
 * which may be absent. The sea chart page is owned here. Its signals turn clicks into convoy
 * orders, which are submitted as CAction objects. World signals keep the chart's markers for
 * towns, storms, battles, sea markers and pirate islands current. Waves and a whale are spawned on
 * a timer while the chart is updated.
 */
#include "Frontend2D/Ingame/GameScreen.h"

#include <algorithm>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/Seekarte.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/ShipIconSet.h"
#include "Frontend2D/Drawables/TownMarkerImages.h"
#include "Frontend2D/Ingame/GameMenuEvent.h"
#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/Battles/AutoBattle.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Battles/BattleSignals.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Map/SeaMarker.h"
#include "Simulation/Map/Unwetter.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Towns/TownSeams.h"
#include "Simulation/Towns/TownSignals.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Simulation/WorldTexts.h"
#include "Synchronisation/Action.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/Button.h"
#include "plexa/StringManager.h"
#include "win/Keys.h"
#include "win/Time.h"

namespace {
// Set through SetGameScreen and read through GetGameScreen. The destructor clears it only when it
// still points at the object being destroyed.
CGameScreen* g_pGameScreen = nullptr;

// Ids, icons and keys of the top menu bar's function buttons.
constexpr int kMenuButton = 999, kMapButton = 500, kLeaveTownButton = 888;
constexpr int kMenuIcon = 10, kMapIcon = 85, kLeaveTownIcon = 95;
constexpr int32_t kMenuHotkey = 15, kLeaveTownHotkey = 13;
// The ambience of a storm over the town.
constexpr int kStormGroup = 3, kStormTrack = 14;

// Modes in this list keep m_currentTown when a town-based view is left. Any other new mode clears
// it.
bool KeepsTown(int32_t mode) { return mode == 2 || mode == 4 || mode == 5 || mode == 6; }
}  // namespace

// A function-local static that is built on first use. Each peer in it may be null, so every caller
// here checks a peer before using it.
SGameScreenPeers& GetGameScreenPeers() {
  static SGameScreenPeers peers;
  return peers;
}

CGameScreen* GetGameScreen() { return g_pGameScreen; }
void SetGameScreen(CGameScreen* screen) { g_pGameScreen = screen; }

CGameScreen::CGameScreen() { Reset(); }

// The hooks, signals and pages are torn down before the global pointer is cleared. This stops a
// world signal or hook from reaching a half-destroyed screen.
CGameScreen::~CGameScreen() {
  Shutdown();
  if (g_pGameScreen == this) g_pGameScreen = nullptr;
}

// Clears view state, handles and timers only. The chart page, selection manager and icon set are
// released by Shutdown, which calls this before destroying them.
void CGameScreen::Reset() {
  m_viewMode = m_previousViewMode = VIEW_NONE;
  m_application = nullptr;
  m_currentTown = CStadtHandle();
  m_currentBattle = m_battleBeforeDuel = CBattleHandle();
  m_pickedTown = CStadtHandle();
  m_waveCount = m_waypointCount = 0;
  m_bWaypointMode = m_bKeyBlock = m_bDragScrolling = m_bMouseMoved = false;
  m_edgeZone = 0;
  m_nextWaveTime = m_nextWhaleTime = 0;
  m_locks.clear();
  m_lastMouse = NPlexa::CPoint{};
  m_drag.clear();
}

// The selection manager and icon set are created only when they are missing, so a second Init
// keeps them. World signals are connected before the chart page exists. Their handlers fetch
// m_seaChart when they fire and do nothing while it is null.
void CGameScreen::Init(void* application) {
  m_application = application;
  if (!m_selection) m_selection = std::make_unique<CSelectionManager>();
  if (!CShipIconSet::Get()) m_shipIcons = std::make_unique<CShipIconSet>();
  CreateTownMarkerImages();
  ConnectWorldSignals();
  CreateSeaChartPage();
  m_lastMouse = m_dragStart = NPlexa::CPoint{};
  m_bDragScrolling = false;
  m_bInitialised = m_bEnabled = true;
  m_bKeyBlock = false;
  BindHotkeys();
}

// m_bInitialised guards the marker images. A second Shutdown, such as the one run by the
// destructor after an explicit call, does not destroy them twice.
void CGameScreen::Shutdown() {
  UnbindHotkeys();
  DisconnectWorldSignals();
  Reset();
  if (IGameScreenTown* town = GetGameScreenPeers().town) town->DestroyPage();
  DestroySeaChartPage();
  if (IGameScreenBattle* battle = GetGameScreenPeers().battle) {
    battle->DestroySeaBattlePage();
    battle->DestroyDuelPage();
  }
  m_selection.reset();
  m_shipIcons.reset();
  if (m_bInitialised) DestroyTownMarkerImages();
  m_bInitialised = m_bEnabled = false;
}

// Does nothing until Init has run or while ShowCurrentPage has hidden the screen. Sea decorations
// advance only while the chart is on screen, either as itself or standing in for the town. A duel
// that its page reports as finished is left here.
void CGameScreen::Update() {
  if (!m_bInitialised || !m_bEnabled) return;
  if (m_selection) m_selection->Update();
  if (m_viewMode == VIEW_CHART || ChartStandsInForTown(m_viewMode)) UpdateSeaDecorations();
  if (m_viewMode == VIEW_DUEL)
    if (IGameScreenBattle* battle = GetGameScreenPeers().battle; battle && battle->IsDuelFinished()) LeaveDuel();
}

void CGameScreen::CreateSeaChartPage() {
  // The page is built once. Later calls return at once, so its signal connections are never made
  // twice.
  if (m_seaChart) return;
  m_seaChart = std::make_unique<CSeaChartScreen>();
  m_seaChart->Setup(nullptr);
  m_pickedTown = CStadtHandle();
  m_seaChart->SendChartToBack();
  m_seaChart->Show(false);
  CSeaChartScreen& chart = *m_seaChart;
  // Flag bit 1 and flag bit 2 are the click kinds handled by OnSeaClicked. The last argument false
  // means a click on the chart never leaves a town.
  chart.ChartClicked.connect([this](NPlexa::CPoint p, int32_t flags) { OnSeaClicked(p.x, p.y, flags, false); });
  chart.ConvoyClicked.connect([this](CConvoyHandle convoy, int32_t flags) { OnConvoyClicked(convoy, flags); });
  chart.MiniSelectionClicked.connect([this](int32_t button, CConvoyHandle c) { OnConvoyMarkerClicked(button, c); });
  chart.TownClicked.connect([this](CStadtHandle town, int32_t flags) { OnTownClicked(town, flags); });
  chart.TownAnchorClicked.connect([this](CStadtHandle town) { OnTownPicked(town); });
  chart.TownNameClicked.connect([](CStadtHandle town) {
    if (IGameScreenMenu* menu = GetGameScreenPeers().menu) menu->OpenTownInfo(town);
  });
  chart.SeaObjectAnimFinished.connect([this](int32_t kind, int32_t id) { OnSeaObjectEvent(kind, id); });
  // Fills the chart with what the world already holds. Later changes arrive through the signals
  // connected in ConnectWorldSignals.
  PopulateChart();
}

void CGameScreen::ConnectWorldSignals() {
  // Disconnecting first makes a repeated call replace the connections rather than add a second
  // set.
  DisconnectWorldSignals();
  // Fetches the chart when a signal fires, not when it connects. Storm and island handlers then
  // follow a chart that is destroyed and rebuilt, and do nothing while none exists.
  auto chart = [this] { return m_seaChart.get(); };
  m_worldSignals = {
      GetTownChangedSignal().connect([this](CStadtHandle town) { OnTownMarkerUpdate(town); }),
      GetIslandDiscoveredSignal().connect([this](CIslandHandle island) { OnIslandDiscovered(island); }),
      GetIslandDestroyedSignal().connect([chart](CIslandHandle island) {
        if (CSeaChartScreen* c = chart()) c->RemoveIslandMarker(int32_t(island.GetValue()));
      }),
      GetConvoyVisibleSignal().connect([this](CConvoyHandle convoy) { OnConvoyVisible(convoy); }),
      GetStormAppearedSignal().connect([chart](CUnwetterHandle storm) {
        if (CSeaChartScreen* c = chart()) c->AddStorm(storm);
      }),
      GetStormRemovedSignal().connect([chart](CUnwetterHandle storm) {
        // A storm that is gone already keeps its marker: the removal needs the storm.
        if (CSeaChartScreen* c = chart(); c && storm.Get()) c->RemoveStorm(storm);
      }),
      GetStormMovedSignal().connect([chart](CUnwetterHandle storm) {
        if (CSeaChartScreen* c = chart()) c->MoveStorm(storm);
      }),
      GetTownFoundedSignal().connect([this](CStadtHandle town) { OnTownAnnounced(town); }),
      GetBattleShownSignal().connect([this](CBattleHandle battle) { OnBattleShown(battle); }),
      // A battle out of the player's sight loses its marker as an ended one does.
      GetBattleHiddenSignal().connect([this](CBattleHandle battle) { OnBattleEnded(battle); }),
      GetBattleEndedSignal().connect([this](CBattleHandle battle) { OnBattleEnded(battle); }),
      GetSeaMarkerChangedSignal().connect([this](CSeaMarkerHandle marker) { OnSeaMarkerChanged(marker); }),
      GetSeaMarkerRemovedSignal().connect([this](CSeaMarkerHandle marker) { OnSeaMarkerRemoved(marker); }),
      GetBuildingClickedSignal().connect([this](int kind, int house) { OnBuildingClicked(kind, house); }),
  };
  CSeekarteStadt::EventTooltipSource() = [](CStadtHandle town, int32_t kind) { return EventTooltipText(town, kind); };
  // The world calls this hook for a marker's position. Before the chart page exists the point is
  // (0,0), because RandomPosForMarkerPicture checks m_seaChart.
  GetSeaMarkerHooks().findActionPosition = [this](uint8_t picture) {
    const NPlexa::CPoint p = RandomPosForMarkerPicture(picture);
    return CMapPos(int16_t(p.x), int16_t(p.y));
  };
}

void CGameScreen::DisconnectWorldSignals() {
  for (sigc::connection& c : m_worldSignals) c.disconnect();
  m_worldSignals.clear();
  // Both hooks capture this screen or call into it, so they are cleared together with the signals.
  GetSeaMarkerHooks().findActionPosition = nullptr;
  CSeekarteStadt::EventTooltipSource() = nullptr;
}

// Showing creates the page on demand. Hiding never creates one. The whale timer is cleared on
// every call and rearmed only when showing.
void CGameScreen::ShowSeaChart(bool show) {
  if (show && !m_seaChart) CreateSeaChartPage();
  if (!m_seaChart) return;
  m_nextWhaleTime = 0;
  CSeekarte* chart = m_seaChart->GetChart();
  if (show) {
    // The first whale is scheduled between 5000 and 24999 later on the same clock as
    // UpdateSeaDecorations uses.
    m_nextWhaleTime = win::timeGetTime() + uint32_t(InterfaceRandom().Next() % 20000) + 5000;
    // Returns when the chart is already visible, so the menu event below is raised only when
    // visibility really changes.
    if (chart && chart->IsVisible()) return;
    m_seaChart->Show(true);
    m_seaChart->WatchVisibleConvoys();
  } else {
    if (!chart || !chart->IsVisible()) return;
    m_seaChart->Show(false);
  }
  RaiseGameMenuEvent(MENU_SEACHART, SUBMENU_ANY, show);
}

void CGameScreen::DestroySeaChartPage() {
  if (m_seaChart) {
    m_seaChart->Close();
    m_seaChart.reset();
  }
  // The wave counter restarts as well, so a rebuilt chart numbers its waves from id 0 again.
  m_nextWaveTime = m_nextWhaleTime = 0;
  m_waveCount = 0;
}

// Without a town peer the town view has no page of its own, and the sea chart is shown in its
// place.
bool CGameScreen::ChartStandsInForTown(int32_t mode) const {
  return mode == VIEW_TOWN && !GetGameScreenPeers().town;
}

void CGameScreen::ShowCurrentPage(bool show) {
  SGameScreenPeers& peers = GetGameScreenPeers();
  if (ChartStandsInForTown(m_viewMode) && m_seaChart) m_seaChart->Show(show);
  switch (m_viewMode) {
    case VIEW_TOWN:
    case VIEW_HARBOUR_BATTLE:
    case VIEW_LAND_BATTLE:
      // Only covered: the town keeps its harbour, towers and ships (and a battle its water)
      // for when the menu goes; nothing would build them again.
      if (peers.town) peers.town->ShowPageOnly(show);
      break;
    case VIEW_CHART:
      if (m_seaChart) m_seaChart->Show(show);
      break;
    case VIEW_SEA_BATTLE:
      if (peers.battle) peers.battle->ShowSeaBattleView(show);
      break;
    case VIEW_DUEL:
      if (peers.battle) peers.battle->ShowDuelView(show);
      break;
    default: break;
  }
  // While hidden, Update idles, and any drag scroll in progress is ended so it does not resume
  // after the page returns.
  m_bEnabled = show;
  if (!show && m_bDragScrolling) EndDragScroll();
}

void CGameScreen::MoveChartView(int16_t x, int16_t y) {
  if (m_seaChart) m_seaChart->SetViewOrigin(x, y);
}

void CGameScreen::MoveSeaBattleView(int16_t x, int16_t y) {
  if (IGameScreenBattle* battle = GetGameScreenPeers().battle) battle->MoveSeaBattleView(x, y);
}

// Returns the current view mode. Only the sea battle and harbour battle views centre on a ship;
// other modes just return.
int32_t CGameScreen::CenterOnObject(uint8_t slot) {
  if (m_viewMode == VIEW_SEA_BATTLE)
    if (IGameScreenBattle* battle = GetGameScreenPeers().battle) battle->CentreOnShip(slot);
  if (m_viewMode == VIEW_HARBOUR_BATTLE)
    if (IGameScreenTown* town = GetGameScreenPeers().town) town->CentreOnBattleShip(slot);
  return m_viewMode;
}

void CGameScreen::ClearTownUnlessKept(int32_t newMode) {
  if (!KeepsTown(newMode)) m_currentTown = CStadtHandle();
}

// The button opens the game menu by locking it. The same id is added in every mode's Enter, after
// Leave has removed the old bar buttons.
void CGameScreen::AddMenuButton() {
  if (IGameScreenTopBar* bar = GetGameScreenPeers().topBar)
    bar->AddFunctionButton(kMenuButton, ShortcutTooltip("IDT_SPIELMENU", kMenuHotkey), kMenuIcon, 0, [] {
      if (IGameScreenMenu* menu = GetGameScreenPeers().menu) menu->Lock();
    });
}

// Undoes what Enter did for oldMode. newMode decides what may stay: the chart behind a
// chart-backed town, the battle music before a duel, and the current town.
void CGameScreen::Leave(int32_t oldMode, int32_t newMode) {
  SGameScreenPeers& p = GetGameScreenPeers();
  // Read before any peer call, because the town and battle branches hand it to the menu's control
  // panel.
  const CConvoyHandle first = m_selection ? m_selection->GetFirstConvoy() : CConvoyHandle();
  switch (oldMode) {
    case VIEW_CHART:
      if (p.sound) p.sound->StopMusic(3, 13, true);
      if (p.topBar) p.topBar->RemoveFunctionButtons();
      if (p.menu) {
        p.menu->ShowChartOutline(false);
        p.menu->CloseAll(false);
      }
      if (!ChartStandsInForTown(newMode)) {
        ShowSeaChart(false);
        if (m_seaChart) m_seaChart->SetKeyboardEnabled(false);
      }
      EndDragScroll();
      break;
    case VIEW_TOWN:
      if (p.sound) p.sound->StopMusic(3, 15, true);
      if (p.topBar) {
        p.topBar->RemoveFunctionButtons();
        p.topBar->ShowTownPanel(false, CStadtHandle());
      }
      if (p.menu) {
        p.menu->CloseAll(false);
        p.menu->DestroyShipInfo();
      }
      if (p.town) {
        p.town->ClearTransparency();
        p.town->ShowPage(false, m_currentTown, nullptr);
      }
      // The storm's ambience over the town (the rain loop of the town view) ends with the
      // visit, so that the sea's own sounds and tunes come back.
      if (p.sound) p.sound->StopMusic(kStormGroup, kStormTrack, true);
      if (p.menu) {
        // With control head kind 2, the panel goes to the first selected convoy if there is one,
        // otherwise to no harbour town. Either way the harbour town is cleared after.
        if (p.menu->GetControlHeadKind() == 2) {
          if (first != CConvoyHandle())
            p.menu->SetControlConvoy(first);
          else
            p.menu->SetControlHarbourTown(CStadtHandle());
        }
        p.menu->SetControlHarbourTown(CStadtHandle());
      }
      ClearTownUnlessKept(newMode);
      if (p.menu) p.menu->ActivateShipInfo(false);
      // Going from a chart-backed town into a battle or duel hides the chart. Going back to the
      // chart or town keeps it shown.
      if (ChartStandsInForTown(oldMode) && newMode != VIEW_CHART && newMode != VIEW_TOWN) ShowSeaChart(false);
      break;
    case VIEW_SEA_BATTLE:
      // Music keeps playing into a duel. battleMusic in Enter then sees music mode 2 still active
      // and does not restart the track.
      if (p.sound && newMode != VIEW_DUEL) p.sound->StopAllMusic(true);
      if (p.battle) p.battle->ShowSeaBattlePage(false, m_currentBattle, nullptr);
      if (p.topBar) p.topBar->EnableButtons(true);
      if (p.menu) {
        p.menu->SetMessageBoxMode(0);
        p.menu->CloseSeaBattlePage();
        p.menu->DestroyShipInfo();
        p.menu->SetControlConvoy(first);
      }
      EndDragScroll();
      break;
    case VIEW_HARBOUR_BATTLE:
      if (p.sound && newMode != VIEW_DUEL) p.sound->StopAllMusic(true);
      if (p.topBar) {
        p.topBar->RemoveFunctionButtons();
        p.topBar->ShowTownPanel(false, CStadtHandle());
      }
      if (p.menu) p.menu->SetMessageBoxMode(0);
      if (p.topBar) p.topBar->EnableButtons(true);
      if (p.menu) {
        p.menu->CloseAll(false);
        p.menu->CloseSeaBattlePage();
        p.menu->DestroyShipInfo();
      }
      if (p.town) p.town->ShowPage(false, m_currentTown, nullptr);
      ClearTownUnlessKept(newMode);
      break;
    case VIEW_LAND_BATTLE:
      if (p.sound) p.sound->StopMusic(3, 15, true);
      if (p.menu) {
        p.menu->CloseLandBattleInterface();
        p.menu->SetMessageBoxMode(0);
      }
      if (p.topBar) {
        p.topBar->RemoveFunctionButtons();
        p.topBar->ShowTownPanel(false, CStadtHandle());
        p.topBar->EnableButtons(true);
      }
      if (p.menu) {
        p.menu->SetControlHarbourTown(CStadtHandle());
        p.menu->CloseAll(false);
      }
      if (p.town) {
        p.town->Repopulate();
        p.town->ShowPage(false, m_currentTown, nullptr);
      }
      ClearTownUnlessKept(newMode);
      break;
    case VIEW_DUEL:
      if (p.menu) {
        p.menu->CloseAll(false);
        p.menu->HideFencerPanels();
      }
      if (p.battle) p.battle->ShowDuelPage(false, m_currentBattle);
      break;
    default: break;
  }
}

// Builds the peers' state for newMode from m_currentTown, m_currentBattle and the selection.
// SetViewMode must set these before calling it.
void CGameScreen::Enter(int32_t newMode) {
  SGameScreenPeers& p = GetGameScreenPeers();
  const CConvoyHandle first = m_selection ? m_selection->GetFirstConvoy() : CConvoyHandle();
  // Restarts music only when mode 2 is not already playing. A sea battle, harbour battle and duel
  // in sequence therefore keep one track.
  auto battleMusic = [&] {
    if (p.sound && p.sound->GetMusicMode() != 2) {
      p.sound->StopAllMusic(true);
      p.sound->StartMusicMode(2);
    }
  };
  // A scenario of its own kind shows the battles' messages in their own box.
  const int battleBoxMode = GetGameInfo().m_uGameKind == 5 ? 3 : 2;
  switch (newMode) {
    case VIEW_CHART:
      if (p.sound) {
        p.sound->SetEffectScene(5);
        p.sound->StartMusicMode(3);
      }
      ShowSeaChart(true);
      if (m_seaChart) m_seaChart->SetKeyboardEnabled(true);
      if (p.menu) {
        p.menu->ShowTopMenuBar(true);
        p.menu->ShowInterfaceBar(true);
        p.menu->SetMinimapMode(2);
        p.menu->EnableMinimapSwitch(false);
        p.menu->SetControlConvoy(first);
        p.menu->SetMessageBoxMode(0);
      }
      AddMenuButton();
      if (p.topBar)
        p.topBar->AddFunctionButton(kMapButton, NPlexa::g_pStringMgr->GetText("IDT_MAP"), kMapIcon, 0, [] {
          if (IGameScreenMenu* menu = GetGameScreenPeers().menu) menu->OpenPoliticalMap();
        });
      break;
    case VIEW_TOWN:
      if (p.town) p.town->ShowPage(true, m_currentTown, m_selection.get());
      if (ChartStandsInForTown(newMode)) {
        ShowSeaChart(true);
        if (m_seaChart) m_seaChart->SetKeyboardEnabled(true);
      }
      if (p.sound) {
        p.sound->SetEffectScene(0);
        p.sound->StartMusicMode(4);
      }
      if (p.menu) {
        p.menu->ShowTopMenuBar(true);
        p.menu->ShowInterfaceBar(true);
      }
      AddMenuButton();
      if (p.topBar) {
        p.topBar->AddFunctionButton(kLeaveTownButton, ShortcutTooltip("IDT_STADT_VERLASSEN", kLeaveTownHotkey),
                                    kLeaveTownIcon, 1, [this] { LeaveTown(); });
        p.topBar->ShowTownPanel(true, m_currentTown);
      }
      if (p.menu) {
        p.menu->SetMinimapMode(1);
        p.menu->SetMinimapMode(1);
      }
      if (p.town) p.town->Activate(m_currentTown);
      // The storm ambience starts only for a town with storm days left, and only if it is not
      // already playing. Leave stops it for the town view.
      if (const CStadt* town = m_currentTown.Get();
          town && p.sound && town->GetStormDays() != 0 && !p.sound->IsMusicPlaying(kStormGroup, kStormTrack))
        p.sound->PlayMusic(kStormGroup, kStormTrack);
      if (p.menu) {
        p.menu->EnableMinimapSwitch(true);
        p.menu->SetControlConvoy(first);
        p.menu->SetControlHarbourTown(m_currentTown);
        p.menu->SetMessageBoxMode(0);
        p.menu->CreateShipInfo(CBattleHandle());
        p.menu->ActivateShipInfo(true);
      }
      break;
    case VIEW_SEA_BATTLE:
      if (p.sound) p.sound->SetEffectScene(3);
      battleMusic();
      if (p.battle) p.battle->ShowSeaBattlePage(true, m_currentBattle, m_selection.get());
      if (p.menu) {
        p.menu->ShowTopMenuBar(true);
        p.menu->ShowInterfaceBar(true);
        p.menu->SetMinimapMode(3);
        p.menu->EnableMinimapSwitch(false);
        p.menu->SetMessageBoxMode(battleBoxMode);
      }
      AddMenuButton();
      if (p.menu) p.menu->OpenSeaBattlePage(false);
      if (p.topBar) p.topBar->EnableButtons(false);
      if (p.menu) p.menu->CreateShipInfo(m_currentBattle);
      // The battle page's ship under command becomes the selection once the page is shown.
      if (p.battle && m_selection)
        if (const CSchiffHandle ship = p.battle->GetPlayerShip(m_currentBattle); ship != CSchiffHandle())
          m_selection->SelectShip(ship);
      break;
    case VIEW_HARBOUR_BATTLE:
      if (p.town) p.town->ShowPage(true, m_currentTown, m_selection.get());
      battleMusic();
      if (p.menu) {
        p.menu->ShowTopMenuBar(true);
        p.menu->ShowInterfaceBar(true);
        p.menu->SetMinimapMode(1);
        p.menu->EnableMinimapSwitch(false);
        p.menu->SetMessageBoxMode(battleBoxMode);
      }
      if (p.topBar) {
        if (m_currentTown.Get()) p.topBar->ShowTownPanel(true, m_currentTown);
        p.topBar->EnableButtons(false);
      }
      if (p.menu) p.menu->CreateShipInfo(m_currentBattle);
      AddMenuButton();
      if (p.town) p.town->Activate(m_currentTown);
      if (p.menu) p.menu->OpenSeaBattlePage(true);
      break;
    case VIEW_LAND_BATTLE: {
      if (p.sound) {
        p.sound->SetEffectScene(1);
        p.sound->StartMusicMode(4);
      }
      if (p.town) {
        p.town->ShowPage(true, m_currentTown, m_selection.get());
        p.town->Activate(m_currentTown);
      }
      if (p.menu) {
        p.menu->ShowTopMenuBar(true);
        p.menu->ShowInterfaceBar(true);
        p.menu->SetMinimapMode(1);
        p.menu->EnableMinimapSwitch(false);
        p.menu->SetMessageBoxMode(1);
        p.menu->SetControlHarbourTown(m_currentTown);
      }
      AddMenuButton();
      if (p.topBar) {
        p.topBar->ShowTownPanel(true, m_currentTown);
        p.topBar->EnableButtons(false);
      }
      CBattleHandle land;
      // The land battle interface opens only when the battle peer finds a land battle at the
      // current town. It is filled in through the land out-parameter.
      if (p.battle && p.menu && p.battle->FindLandBattleAtTown(m_currentTown, land)) p.menu->ShowLandBattleInterface(land);
      break;
    }
    case VIEW_DUEL:
      if (p.sound) p.sound->SetEffectScene(4);
      battleMusic();
      if (p.menu) {
        p.menu->ShowTopMenuBar(false);
        p.menu->ShowInterfaceBar(false);
      }
      if (p.battle) p.battle->ShowDuelPage(true, m_currentBattle);
      if (p.menu) p.menu->ShowFencerPanels(m_currentBattle);
      break;
    default: break;
  }
}

// Leave runs with the old mode still current and then Enter runs with the new one. Both read the
// current town and battle, so callers set those before this call. Setting the mode it already has
// still runs Leave and Enter again.
void CGameScreen::SetViewMode(int32_t mode) {
  const int32_t old = m_viewMode;
  // Fast forward is switched off on any view change while synchronisation runs, except on the very
  // first change from VIEW_NONE.
  if (old != VIEW_NONE && GetSynchronisation().IsRunning()) GetSynchronisation().SetFastForward(false);
  Leave(old, mode);
  m_previousViewMode = old;
  m_viewMode = mode;
  Enter(mode);
}

// A town can be entered when the player owns it, when one of the player's convoys lies there, or
// when the player has a kontor in it. A town handle that no longer resolves gives false.
bool CGameScreen::CanEnterTown(CStadtHandle town) const {
  const CStadt* t = town.Get();
  if (!t) return false;
  const CHaendlerHandle player = GetPlayerHandle();
  // The player's own town (one the player founded or took).
  if (player != CHaendlerHandle() && t->GetOwner() == player) return true;
  for (CConvoyHandle convoy : t->GetConvoys())
    if (const CKonvoi* k = convoy.Get(); k && k->GetOwner() == player) return true;
  return FindKontor(player, town) != nullptr;
}

void CGameScreen::EnterTown(CStadtHandle town) {
  // CanEnterTown is checked again here because callers may skip it.
  if (!CanEnterTown(town)) return;
  IGameScreenTown* pages = GetGameScreenPeers().town;
  // Without a town view the chart that stands in for it is the town's page.
  if (town == m_currentTown && (pages ? pages->HasPage() : m_viewMode == VIEW_TOWN)) return;
  // Set before SetViewMode because Enter shows, activates and labels the town through
  // m_currentTown.
  m_currentTown = town;
  if (CStadt* t = town.Get()) t->OnTraderEnters(GetPlayerHandle());
  SetViewMode(VIEW_TOWN);
}

// Only acts in the town view. Elsewhere the call is ignored.
void CGameScreen::LeaveTown() {
  if (m_viewMode != VIEW_TOWN) return;
  // Leaving the town clears the current town: its place is taken first.
  const CStadt* town = m_currentTown.Get();
  const int x = town ? town->GetPos().x : 0, y = town ? town->GetPos().y : 0;
  const bool known = town != nullptr;
  SetViewMode(VIEW_CHART);
  // A town handle that no longer resolves leaves the chart where it stood.
  if (known && m_seaChart) m_seaChart->CenterOn(x, y);
}

// The selection is cleared before the switch. Enter selects the battle page's own ship, and the
// lines after fall back to the first own ship only when there is none under command.
void CGameScreen::EnterSeaBattle(CBattleHandle battle) {
  if (m_selection) {
    m_selection->ClearShips(true);
    m_selection->ClearConvoys(true);
  }
  m_currentBattle = battle;
  SetViewMode(VIEW_SEA_BATTLE);
  // Without a ship under command the first of the player's ships is selected.
  if (IGameScreenBattle* b = GetGameScreenPeers().battle; b && m_selection && b->GetPlayerShip(battle) == CSchiffHandle())
    if (const CSchiffHandle ship = b->GetFirstOwnShip(battle); ship != CSchiffHandle()) m_selection->SelectShip(ship);
  if (IGameScreenMenu* menu = GetGameScreenPeers().menu) menu->ShowScreenMessage("IDCV_SMGS_START_BATTLE");
}

void CGameScreen::EnterHarbourBattle(CStadtHandle town, CBattleHandle battle) {
  if (m_selection) {
    // The convoy selection is pushed before clearing it. ReturnToChart pops it, so the player gets
    // back the convoys selected before the harbour battle.
    m_selection->PushConvoyHistory();
    m_selection->ClearShips(true);
    m_selection->ClearConvoys(true);
  }
  m_currentTown = town;
  m_currentBattle = battle;
  SetViewMode(VIEW_HARBOUR_BATTLE);
  if (IGameScreenBattle* b = GetGameScreenPeers().battle; b && m_selection)
    if (const CSchiffHandle ship = b->GetFirstOwnShip(battle); ship != CSchiffHandle()) m_selection->SelectShip(ship);
  // The harbour's view keeps no place of its own for a battle: it opens on the player's ship.
  CenterOnConvoy(CConvoyHandle());
  if (IGameScreenMenu* menu = GetGameScreenPeers().menu) menu->ShowScreenMessage("IDCV_SMGS_START_BATTLE");
}

// The counterpart of EnterHarbourBattle. The emptied selection is replaced by the one pushed
// there.
void CGameScreen::ReturnToChart() {
  SetViewMode(VIEW_CHART);
  if (!m_selection) return;
  m_selection->ClearShips(true);
  m_selection->ClearConvoys(true);
  m_selection->PopConvoyHistory();
}

// The view becomes the chart before centring, because CenterOnConvoy centres on the chart only in
// VIEW_CHART.
void CGameScreen::ReturnFromSeaBattle(CBattleHandle battle) {
  SetViewMode(VIEW_CHART);
  if (m_selection) {
    m_selection->ClearShips(true);
    m_selection->ClearConvoys(true);
  }
  const CBaseElement* element = battle.Get();
  if (!element) return;
  // Centres on convoy 0, or on convoy 1 when convoy 0 no longer exists.
  const CConvoyHandle first = element->GetConvoy(0), second = element->GetConvoy(1);
  CenterOnConvoy(first.Get() ? first : second);
  // The player's side keeps its convoy selected.
  const CHaendlerHandle player = GetPlayerHandle();
  // Gives side 0 when the player attacked and 1 when the player defended. With no player, or when
  // the player took no part, it is -1 and nothing is selected.
  const int side = player == CHaendlerHandle()         ? -1
                   : element->GetAttacker() == player ? 0
                   : element->GetDefender() == player ? 1
                                                      : -1;
  if (side < 0 || !m_selection) return;
  const CConvoyHandle own = element->GetConvoy(side);
  if (own.Get()) m_selection->SelectConvoy(own);
}

void CGameScreen::EnterDuel(CBattleHandle battle) {
  // The battle is saved only when not already in a duel. A duel started from inside a duel keeps
  // the battle saved for the first one.
  if (m_viewMode != VIEW_DUEL) m_battleBeforeDuel = m_currentBattle;
  m_currentBattle = battle;
  SetViewMode(VIEW_DUEL);
  // The page runs its start step: the help of a game's first duels, or the countdown.
  if (IGameScreenBattle* peer = GetGameScreenPeers().battle; peer && m_viewMode == VIEW_DUEL) peer->BeginDuel();
}

void CGameScreen::EndDuel() {
  if (m_viewMode == VIEW_DUEL) LeaveDuel();
}

void CGameScreen::LeaveDuel() {
  // The battle the duel interrupted is current again: a boarding duel's sea battle resumes on
  // its own page, not on the duel's handle.
  m_currentBattle = m_battleBeforeDuel;
  m_battleBeforeDuel = CBattleHandle();
  // Returns to the mode recorded by SetViewMode before the duel, so the page of the interrupted
  // battle or view is shown again.
  SetViewMode(m_previousViewMode);
}

// In battle views the peer centres on the player's own ship and the convoy argument is ignored. On
// the chart the convoy's drawn position is centred.
void CGameScreen::CenterOnConvoy(CConvoyHandle convoy) {
  if (m_viewMode == VIEW_SEA_BATTLE) {
    if (IGameScreenBattle* battle = GetGameScreenPeers().battle) battle->CentreOnPlayerShip();
    return;
  }
  if (m_viewMode == VIEW_HARBOUR_BATTLE) {
    if (IGameScreenTown* town = GetGameScreenPeers().town) town->CentreOnSelection(true);
    return;
  }
  if (m_viewMode != VIEW_CHART || !m_seaChart) return;
  const CKonvoi* k = convoy.Get();
  if (!k) return;
  // The drawn position is interpolated by the current tick fraction, so the view lands where the
  // marker is drawn now.
  const CMapPos pos = k->GetDrawPos(int32_t(GetTickFraction()));
  // The half of what the player sees of the chart: the bar covers the display's bottom.
  const NPlexa::CPoint visible = m_seaChart->VisibleSize();
  int x = pos.x, y = pos.y;
  const int halfW = visible.x / 2, halfH = visible.y / 2;
  // Only the far edges are clamped. Example: chart width 4000, visible width 800, so halfW is 400.
  // An x of 3700 is at least 3600, so x becomes 3599.
  if (x >= m_seaChart->GetSizeX() - halfW) x = m_seaChart->GetSizeX() - halfW - 1;
  if (y >= m_seaChart->GetSizeY() - halfH) y = m_seaChart->GetSizeY() - halfH - 1;
  m_seaChart->CenterOn(x, y);
}

void CGameScreen::CenterOnSelectedConvoy() {
  if (m_selection) CenterOnConvoy(m_selection->GetFirstConvoy());
}

// ---- Orders from the chart ----

bool CGameScreen::IsPlayers(const CKonvoi* convoy) {
  // False for a null convoy and whenever there is no player handle. This stops unowned convoys
  // from matching an empty player.
  const CHaendlerHandle player = GetPlayerHandle();
  return convoy && player != CHaendlerHandle() && convoy->GetOwner() == player;
}

// A null convoy counts as not in battle.
bool CGameScreen::InBattle(const CKonvoi* convoy) { return convoy && convoy->GetState() == IWorldConvoys::kStateInBattle; }

// Builds and submits one move order. Its target is 0xFFFF for a plain sea point, a town handle
// value, or 0 for a position order.
void CGameScreen::MoveTo(CConvoyHandle convoy, uint32_t target, int32_t x, int32_t y) {
  CAction action;
  action.m_iType = CAction::kMoveTo;
  action.m_uFirst = convoy.GetValue();
  action.m_uSecond = target;
  action.m_sX = int16_t(x);
  action.m_sY = int16_t(y);
  action.Submit();
}

namespace {
// False when there is no navigation data. Clicks and waypoints are then refused rather than sent.
bool OnWater(int32_t x, int32_t y) {
  const CNavData* nav = GetNavData();
  return nav && nav->IsSea(CMapPos(int16_t(x), int16_t(y)));
}
bool CtrlHeld() { return CSeaChartScreen::IsKeyHeld(win::VK_CONTROL); }
}  // namespace

// Flag bit 2 with a convoy selected gives orders. Flag bit 1 alone clears the selection, unless
// the click also left a town.
void CGameScreen::OnSeaClicked(int32_t x, int32_t y, int32_t flags, bool leaveTown) {
  if (leaveTown && (flags & 1) && m_viewMode == VIEW_TOWN) SetViewMode(VIEW_CHART);
  if (!m_selection) return;
  const std::vector<CConvoyHandle> convoys = m_selection->GetConvoys();
  // Holding Ctrl turns the click into the next waypoint of a waypoint list instead of a direct
  // move.
  if ((flags & 2) && !convoys.empty()) {
    if (CtrlHeld()) {
      EnterWaypointMode();
      AddWaypoint(x, y);
      return;
    }
    // Each selected convoy is checked by itself. Foreign convoys, convoys in battle, and clicks on
    // land are skipped.
    for (CConvoyHandle convoy : convoys) {
      const CKonvoi* k = convoy.Get();
      if (k && OnWater(x, y) && IsPlayers(k) && !InBattle(k)) MoveTo(convoy, 0xFFFF, x, y);
    }
    return;
  }
  if ((flags & 1) && !leaveTown) m_selection->ClearConvoys(true);
}

// Any click on a convoy first closes an open waypoint list, so waypoints end when a convoy is
// clicked.
void CGameScreen::OnConvoyClicked(CConvoyHandle convoy, int32_t flags) {
  FinishWaypointMode();
  if (!m_selection) return;
  if (flags & 1) {
    // Flag 8 adds the convoy to the selection. Without it the convoy replaces the selection,
    // unless it is already the only one selected.
    if (flags & 8) {
      m_selection->AddConvoy(convoy);
      return;
    }
    const std::vector<CConvoyHandle>& selected = m_selection->GetConvoys();
    if (selected.size() == 1 && selected.front() == convoy) return;
    m_selection->SelectConvoy(convoy);
    return;
  }
  if (!(flags & 2)) return;
  const CKonvoi* first = m_selection->GetFirstConvoy().Get();
  const CKonvoi* target = convoy.Get();
  // An attack needs the first selected convoy to be the player's and the target not to be the
  // player's. A null target passes the second check.
  if (!IsPlayers(first) || IsPlayers(target)) return;
  if (m_seaChart) m_seaChart->FlashShipMarker(convoy);
  CAction action;
  action.m_iType = CAction::kAttack;
  action.m_uFirst = m_selection->GetFirstConvoy().GetValue();
  action.m_uSecond = convoy.GetValue();
  action.Submit();
}

// Button 0 acts like a chart click with flag 1 and button 1 like one with flag 2. Other buttons
// only close the mini selection.
void CGameScreen::OnConvoyMarkerClicked(int32_t button, CConvoyHandle convoy) {
  if (m_seaChart) {
    m_seaChart->ClearMiniSelection();
    m_seaChart->ShowMiniSelection(false);
  }
  if (button == 0) OnConvoyClicked(convoy, 1);
  if (button == 1) OnConvoyClicked(convoy, 2);
}

// Flag bit 1 enters the town when allowed, and flag bit 2 orders the selection there. Bit 1 wins
// when both are set.
void CGameScreen::OnTownClicked(CStadtHandle town, int32_t flags) {
  if (flags & 1) {
    if (CanEnterTown(town)) EnterTown(town);
  } else if (flags & 2) {
    OrderToTown(town);
  }
}

// Only the first selected convoy is ordered. The trade window opens instead when that convoy is
// not the player's or already lies in this town.
void CGameScreen::OrderToTown(CStadtHandle town) {
  const CConvoyHandle first = m_selection ? m_selection->GetFirstConvoy() : CConvoyHandle();
  CKonvoi* k = first.Get();
  if (IsPlayers(k) && k->GetTownHandle() != town) {
    // A convoy that cannot sail or is fighting gets no order and no trade window.
    if (!k->CheckReadyToSail() || InBattle(k)) return;
    if (CtrlHeld()) {
      if (const CStadt* t = town.Get()) {
        EnterWaypointMode();
        AddWaypoint(t->GetPos().x, t->GetPos().y);
      }
      return;
    }
    // The town's handle is the move target. The fixed coordinates after it are sent as they stand.
    MoveTo(first, town.GetValue(), 4000, 0);
    if (m_seaChart) m_seaChart->ClearWaypointMarkers();
    RaiseGameMenuEvent(MENU_ACTION_TOWN_RCLICK, SUBMENU_ANY, true, int32_t(town.GetValue()), -1);
    return;
  }
  if (IGameScreenMenu* menu = GetGameScreenPeers().menu) menu->OpenTrade(town);
}

// Sends every selected player convoy that is ready to sail and not fighting to the marker's
// position.
void CGameScreen::OrderToSeaMarker(CSeaMarkerHandle marker) {
  if (!m_selection || m_selection->GetConvoys().empty() || marker.GetIndex() == NHandle::kNoIndex) return;
  for (CConvoyHandle convoy : m_selection->GetConvoys()) {
    CKonvoi* k = convoy.Get();
    const CSeaMarker* m = marker.Get();
    if (!k || !m || !IsPlayers(k) || InBattle(k) || !k->CheckReadyToSail()) continue;
    SendConvoyTo(convoy, m->GetPos());
  }
}

// Unlike sea markers, a convoy at sea needs no readiness check here. Only one lying in a town must
// be ready to sail.
void CGameScreen::OrderToIsland(CIslandHandle island) {
  if (!m_selection || m_selection->GetConvoys().empty() || !island.Get()) return;
  for (CConvoyHandle convoy : m_selection->GetConvoys()) {
    CKonvoi* k = convoy.Get();
    const CPiratesIsland* target = island.Get();
    if (!k || !target || !IsPlayers(k) || InBattle(k)) continue;
    // A convoy in a town must be ready to leave it.
    if (k->GetTownHandle().Get() && !k->CheckReadyToSail()) continue;
    SendConvoyTo(convoy, target->GetPos());
  }
}

// With Ctrl held the position becomes the next waypoint, and AddWaypoint chooses its own convoy
// instead of this one.
void CGameScreen::SendConvoyTo(CConvoyHandle convoy, CMapPos pos) {
  if (CtrlHeld()) {
    EnterWaypointMode();
    AddWaypoint(pos.x, pos.y);
  } else {
    MoveTo(convoy, 0, pos.x, pos.y);
    if (m_seaChart) m_seaChart->ClearWaypointMarkers();
  }
}

// Repeated calls while the mode is on keep the count, so waypoints added with Ctrl held number on
// from where they are.
void CGameScreen::EnterWaypointMode() {
  if (m_bWaypointMode) return;
  m_bWaypointMode = true;
  m_waypointCount = 0;
}

void CGameScreen::AddWaypoint(int32_t x, int32_t y) {
  // Stops at kMaxWaypoints, and ignores land and a missing selection. None of these cases changes
  // the counter.
  if (m_waypointCount >= kMaxWaypoints || !OnWater(x, y) || !m_selection) return;
  CConvoyHandle last;
  // Waypoints go to the last player convoy in the selection. Without one, nothing is sent and
  // nothing is drawn.
  for (CConvoyHandle convoy : m_selection->GetConvoys())
    if (IsPlayers(convoy.Get())) last = convoy;
  if (last.GetIndex() == NHandle::kNoIndex) return;
  CAction action;
  action.m_iType = CAction::kWaypoint;
  action.m_uFirst = last.GetValue();
  action.m_uSecond = GetPlayerHandle().GetValue();
  action.m_sX = int16_t(x);
  action.m_sY = int16_t(y);
  action.Submit();
  // The cross at index count is labelled count + 1. The first waypoint is cross 0 with the label
  // "1".
  if (m_seaChart) m_seaChart->AddWaypointCross(m_waypointCount, x, y, FormatNumber(m_waypointCount + 1, true), false);
  ++m_waypointCount;
}

// Returns false when no list was open. Example with selection A, B, C: A and B each get a
// use-waypoint-list action if ready and not fighting, and C gets the closing waypoint (-1,-1).
bool CGameScreen::FinishWaypointMode() {
  if (!m_bWaypointMode) return false;
  const CHaendlerHandle player = GetPlayerHandle();
  CConvoyHandle previous;
  bool remembered = false;
  if (m_selection)
    for (CConvoyHandle convoy : m_selection->GetConvoys()) {
      // Each convoy is handled one iteration late. This leaves the last one in previous for the
      // closing action after the loop.
      if (remembered)
        if (CKonvoi* k = previous.Get(); k && k->CheckReadyToSail() && !InBattle(k)) {
          CAction share;
          share.m_iType = CAction::kUseWaypointList;
          share.m_uFirst = player.GetValue();
          share.m_uSecond = previous.GetValue();
          share.Submit();
        }
      previous = convoy;
      remembered = true;
    }
  if (remembered) {
    CAction end;
    end.m_iType = CAction::kWaypoint;
    end.m_uFirst = previous.GetValue();
    end.m_uSecond = player.GetValue();
    end.m_sX = -1;
    end.m_sY = -1;
    end.Submit();
  }
  m_bWaypointMode = false;
  if (m_seaChart) m_seaChart->ClearWaypointMarkers();
  return true;
}

// Returns true only when the Ctrl release ended waypoint mode, so the caller knows the key was
// used.
bool CGameScreen::OnCtrlReleased(int32_t key) {
  if (key != win::VK_CONTROL || !m_bWaypointMode) return false;
  FinishWaypointMode();
  return true;
}

// ---- The chart's markers from the world ----

const int CGameScreen::kDecorationAreas[12][4] = {
    {724, 640, 1404, 1788},   {1404, 852, 1528, 1616},  {1404, 640, 1700, 844},   {1024, 384, 1700, 636},
    {1720, 1472, 2296, 1788}, {2028, 1792, 2296, 2340}, {2304, 1964, 2856, 3152}, {2304, 3156, 2764, 4300},
    {2864, 2176, 3152, 2636}, {172, 2416, 812, 3744},   {812, 3032, 1392, 3748},  {380, 3756, 1856, 4748}};

namespace {
// The sea-object kind of a sea marker's picture (0 none).
constexpr uint32_t kPictureKinds[7] = {0,
                                       CSeaChartScreen::SEAOBJ_PIRATE,
                                       CSeaChartScreen::SEAOBJ_CHEST,
                                       CSeaChartScreen::SEAOBJ_SHIPWRECK,
                                       CSeaChartScreen::SEAOBJ_BOTTLE,
                                       CSeaChartScreen::SEAOBJ_TREASURE,
                                       CSeaChartScreen::SEAOBJ_ARTEFACT};
// Whale ids start here and count upward past any id the chart already holds.
constexpr uint32_t kWhaleFirstId = 1000;
// At most this many wave objects exist. Finished waves are moved and replayed by OnSeaObjectEvent
// rather than replaced.
constexpr int32_t kMaxWaves = 30;
}  // namespace

// Classes by population: 1000 gives 0, 2500 gives 2, 3999 gives 3, and 4000 or more gives 4.
int32_t CGameScreen::TownSizeClass(uint32_t population) {
  if (population <= 1000) return 0;
  if (population <= 2000) return 1;
  if (population <= 3000) return 2;
  if (population < 4000) return 3;
  return 4;
}

// Only towns marked known are drawn. Settlers is -1 when none of the cases below applies.
void CGameScreen::OnTownMarkerUpdate(CStadtHandle town) {
  const CStadt* t = town.Get();
  if (!t || !(t->GetState() & NTownState::kKnown) || !m_seaChart) return;
  int32_t settlers = -1;
  const CHaendler* player = GetPlayerHandle().Get();
  // The case order is the priority. Reputation level 0 with the town's nation gives 2 even when
  // the town also shows settler demand or surplus.
  if (player && player->GetRepLevel(t->GetNation()) == 0)
    settlers = 2;
  else if (t->GetFlags() & NTownFlags::kSettlerDemand)
    settlers = 1;
  else if (t->GetFlags() & NTownFlags::kSettlerSurplus)
    settlers = 0;
  m_seaChart->UpdateTownMarker(town, TownSizeClass(t->GetPopulation()), t->GetMostWanted(), TownEventKind(*t), settlers,
                               false, t->GetNation());
}

// Adds the marker with fixed arguments. OnTownMarkerUpdate fills in size, wares and settlers when
// the town changes.
void CGameScreen::OnTownAnnounced(CStadtHandle town) {
  const CStadt* t = town.Get();
  if (!m_seaChart || !t) return;
  m_seaChart->AddTownMarker(TownName(town), town, NPlexa::CPoint{t->GetPos().x, t->GetPos().y}, 0, 6, false, 255);
}

// A ship marker is added only while the chart is visible, and it is highlighted only if the convoy
// is selected and the player's. The menu's map panel is told in every case.
void CGameScreen::OnConvoyVisible(CConvoyHandle convoy) {
  CSeekarte* chart = m_seaChart ? m_seaChart->GetChart() : nullptr;
  const CKonvoi* k = convoy.Get();
  if (chart && chart->IsVisible() && k)
    m_seaChart->AddShipMarker(convoy, m_selection && m_selection->IsConvoySelected(convoy) && IsPlayers(k));
  if (IGameScreenMenu* menu = GetGameScreenPeers().menu) menu->AddMapPanelConvoy(convoy);
}

// Only announced auto battles get a marker. The battle's handle value is its sea-object id, and an
// existing object stops a duplicate.
void CGameScreen::OnBattleShown(CBattleHandle battle) {
  const auto* fight = dynamic_cast<const CAutoBattle*>(battle.Get());
  if (!m_seaChart || !fight || !fight->IsAnnounced()) return;
  const int32_t id = int32_t(battle.GetValue());
  if (m_seaChart->FindSeaObject(id)) return;
  const CMapPos pos = fight->GetMarker().GetPos();
  m_seaChart->AddSeaObject(CSeaChartScreen::SEAOBJ_SEABATTLE, id, pos.x, pos.y, 13, 10);
}

// Removes the marker only if the chart still holds an object with the battle's id. This covers
// both hidden and ended battles.
void CGameScreen::OnBattleEnded(CBattleHandle battle) {
  const int32_t id = int32_t(battle.GetValue());
  if (m_seaChart && m_seaChart->FindSeaObject(id)) m_seaChart->RemoveSeaObject(id);
}

void CGameScreen::OnSeaMarkerChanged(CSeaMarkerHandle marker) {
  const CSeaMarker* m = marker.Get();
  if (!m_seaChart || !m) return;
  const int32_t picture = m->GetEffect();
  // The marker's picture indexes kPictureKinds. Any index outside 0 to 6 gives kind 0.
  const uint32_t kind = picture >= 0 && picture < 7 ? kPictureKinds[picture] : 0;
  const int32_t id = int32_t(marker.GetValue());
  const CMapPos pos = m->GetPos();
  // Pirate positions are placed with a zero offset and get no click order.
  if (m->GetKind() == CSeaMarker::kPiratePosition) {
    m_seaChart->AddSeaObject(kind, id, pos.x, pos.y, 0, 0);
    return;
  }
  NPlexa::CRect rect;
  m_seaChart->GetControlRect(kind, rect);
  // Checked before AddSeaObject, because afterwards the object always exists.
  const bool fresh = !m_seaChart->FindSeaObject(id);
  m_seaChart->AddSeaObject(kind, id, pos.x, pos.y, rect.AbsWidth() / 2, rect.AbsHeight() / 2);
  // A marker announces itself again when it changes: its object keeps its one click slot.
  if (fresh)
    if (auto* button = dynamic_cast<NPlexa::CButton*>(m_seaChart->FindSeaObject(id)))
      button->SignalClicked().connect([this, marker] { OrderToSeaMarker(marker); });
}

// A marker whose handle no longer resolves keeps its object on the chart.
void CGameScreen::OnSeaMarkerRemoved(CSeaMarkerHandle marker) {
  if (m_seaChart && marker.Get()) m_seaChart->RemoveSeaObject(int32_t(marker.GetValue()));
}

// The first callback orders the selected convoys to the island.
void CGameScreen::OnIslandDiscovered(CIslandHandle island) {
  const CPiratesIsland* i = island.Get();
  if (!m_seaChart || !i) return;
  const CMapPos pos = i->GetPos();
  // The button's second signal opens the hideout's information window.
  m_seaChart->AddPirateHideout(island, NPlexa::CPoint{pos.x, pos.y}, 1, [this, island] { OrderToIsland(island); },
                               [island] {
                                 if (IGameScreenMenu* menu = GetGameScreenPeers().menu) menu->OpenPirateHideoutInfo(island);
                               });
}

// Islands are added only when already known. Sea markers are asked to announce themselves, and
// every town gets a hidden marker that OnTownMarkerUpdate then shows if the town is known.
void CGameScreen::PopulateChart() {
  if (!m_seaChart) return;
  GetWelt().Islands().WalkTakingNextAfter([this](CIslandHandle handle) {
    if (const CPiratesIsland* island = handle.Get(); island && island->IsKnown()) OnIslandDiscovered(handle);
  });
  GetWelt().SeaMarkers().WalkTakingNextAfter([](CSeaMarkerHandle handle) {
    if (CSeaMarker* marker = handle.Get()) marker->NotifyChanged();
  });
  const CHaendlerHandle player = GetPlayerHandle();
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
    CStadt* town = handle.Get();
    if (!town) return;
    // Without the characters' side there are no governors to find.
    const bool seat =
        GetTownSeams().npcs && (town->GetGovernor() != CNPCHandle() || town->GetViceroy() != CNPCHandle());
    m_seaChart->AddTownMarker(TownName(handle), handle, NPlexa::CPoint{town->GetPos().x, town->GetPos().y}, 0,
                              CSeekarteStadt::kHidden, seat, town->GetNation());
    OnTownMarkerUpdate(handle);
    int32_t count = 0;
    // Counts the player's convoys in each town for its anchor. With no player the count stays 0.
    if (player.Get())
      for (CConvoyHandle convoy : town->GetConvoys())
        if (const CKonvoi* k = convoy.Get(); k && k->GetOwner() == player) ++count;
    m_seaChart->SetTownAnchorCount(handle, count);
  });
}

// Picks one of the twelve areas at random. Entries 0 and 2 bound y and entries 1 and 3 bound x,
// less the object's size.
NPlexa::CPoint CGameScreen::RandomPointInArea(const NPlexa::CRect& object) {
  if (!m_seaChart) return NPlexa::CPoint{};
  win::CRand& random = InterfaceRandom();
  const int* area = kDecorationAreas[random.Next() % 12];
  // An object as large as the area has no room: it stands at the area's corner.
  const int h = std::max(1, std::abs(area[2] - area[0]) - object.AbsHeight());
  const int w = std::max(1, std::abs(area[3] - area[1]) - object.AbsWidth());
  const int y = area[0] + int(random.Next() % uint32_t(h));
  const int x = area[1] + int(random.Next() % uint32_t(w));
  return NPlexa::CPoint{x, y};
}

// Kind 0 and a missing chart both give (0,0).
NPlexa::CPoint CGameScreen::RandomPosForKind(uint32_t kind) {
  if (kind == 0 || !m_seaChart) return NPlexa::CPoint{};
  NPlexa::CRect rect;
  m_seaChart->GetControlRect(kind, rect);
  return RandomPointInArea(rect);
}

// Indexes outside 0 to 6 give (0,0), as does index 0, whose kind is 0.
NPlexa::CPoint CGameScreen::RandomPosForMarkerPicture(int32_t index) {
  if (index < 0 || index >= 7) return NPlexa::CPoint{};
  return RandomPosForKind(kPictureKinds[index]);
}

void CGameScreen::UpdateSeaDecorations() {
  if (!m_seaChart) return;
  m_seaChart->Update();
  const uint32_t now = win::timeGetTime();
  // A next time of 0 counts as due at once. The first call after a reset therefore spawns a wave
  // straight away.
  if (now > m_nextWaveTime || m_nextWaveTime == 0) {
    // At the cap, the timer stays 0, so this branch is checked on every update but adds nothing.
    if (m_waveCount >= kMaxWaves) {
      m_nextWaveTime = 0;
    } else {
      ++m_waveCount;
      // Waves are spawned between 100 and 2099 apart, with ids 0 to 29 in spawn order.
      m_nextWaveTime = now + InterfaceRandom().Next() % 2000 + 100;
      NPlexa::CRect rect;
      m_seaChart->GetControlRect(CSeaChartScreen::SEAOBJ_WAVE, rect);
      const NPlexa::CPoint p = RandomPointInArea(rect);
      m_seaChart->AddSeaObject(CSeaChartScreen::SEAOBJ_WAVE, m_waveCount - 1, p.x, p.y, 0, 0);
    }
  }
  // Only one whale is placed per schedule. The timer stays 0 until OnSeaObjectEvent reschedules it
  // when that whale's animation ends.
  if (m_nextWhaleTime != 0 && now > m_nextWhaleTime) {
    NPlexa::CRect rect;
    m_seaChart->GetControlRect(CSeaChartScreen::SEAOBJ_WHALE, rect);
    const NPlexa::CPoint p = RandomPointInArea(rect);
    // Ids are shared with battles and sea markers on the chart, so the first free id from
    // kWhaleFirstId on is used.
    uint32_t id = kWhaleFirstId;
    while (m_seaChart->FindSeaObject(int32_t(id))) ++id;
    m_seaChart->AddSeaObject(CSeaChartScreen::SEAOBJ_WHALE, int32_t(id), p.x, p.y, 0, 0);
    m_nextWhaleTime = 0;
  }
}

// Called when a sea object's animation ends. A whale is removed and the next one scheduled 5000 to
// 24999 later. A wave is moved to a new random place and replayed. Other kinds are ignored.
void CGameScreen::OnSeaObjectEvent(int32_t kind, int32_t id) {
  if (!m_seaChart) return;
  if (uint32_t(kind) == CSeaChartScreen::SEAOBJ_WHALE) {
    m_nextWhaleTime = win::timeGetTime() + InterfaceRandom().Next() % 20000 + 5000;
    m_seaChart->RemoveSeaObject(id);
  } else if (uint32_t(kind) == CSeaChartScreen::SEAOBJ_WAVE) {
    NPlexa::CRect rect;
    m_seaChart->GetControlRect(CSeaChartScreen::SEAOBJ_WAVE, rect);
    // The wave keeps its id, so the number of waves never grows past what UpdateSeaDecorations
    // spawned.
    const NPlexa::CPoint p = RandomPointInArea(rect);
    m_seaChart->MoveSeaObject(id, p.x, p.y, rect.AbsWidth() / 2, rect.AbsHeight() / 2);
    m_seaChart->StartSeaObjectAnimation(id);
  }
}
