/*
 * Drives the in-game screen's views (chart, town, sea battle, harbour battle, land battle, duel)
 * through one view mode. SetViewMode runs Leave for the old mode, which hides its page and undoes
 * its menus, music and buttons. It then records the old mode and runs Enter for the new one. The
 * pages live in peer objects reached through GetGameScreenPeers, and a peer that is absent is
 * skipped. The entry points set the current town or battle before switching, because Leave and
 * Enter read them. A stack of named input locks disables the chart's input while any lock is held.
 */
#include "Frontend2D/Ingame/GameScreen.h"

#include <algorithm>

#include "App/TextFormat.h"
#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/Seekarte.h"
#include "Frontend2D/Drawables/ShipIconSet.h"
#include "Frontend2D/Ingame/GameMenuEvent.h"
#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Towns/Stadt.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/StringManager.h"
#include "win/Time.h"

namespace {
// The screen GetGameScreen returns; it is set explicitly, and the destructor clears it only if it
// still points at that object.
CGameScreen* g_pGameScreen = nullptr;

// Ids, icons and keys of the top menu bar's function buttons.
constexpr int kMenuButton = 999, kMapButton = 500, kLeaveTownButton = 888;
constexpr int kMenuIcon = 10, kMapIcon = 85, kLeaveTownIcon = 95;
constexpr int32_t kMenuHotkey = 15, kLeaveTownHotkey = 13;

// Modes for which leaving a town keeps m_currentTown; for every other mode, the town is cleared.
bool KeepsTown(int32_t mode) { return mode == 2 || mode == 4 || mode == 5 || mode == 6; }
}  // namespace

SGameScreenPeers& GetGameScreenPeers() {
  static SGameScreenPeers peers;
  return peers;
}

CGameScreen* GetGameScreen() { return g_pGameScreen; }
void SetGameScreen(CGameScreen* screen) { g_pGameScreen = screen; }

// The constructor only resets fields; the pages and the selection come with Init.
CGameScreen::CGameScreen() { Reset(); }

CGameScreen::~CGameScreen() {
  Shutdown();
  if (g_pGameScreen == this) g_pGameScreen = nullptr;
}

void CGameScreen::Reset() {
  // Clears view, handle, timer, lock and drag state, but leaves the page, the selection manager
  // and m_bInitialised alone; Shutdown destroys those after calling it.
  m_viewMode = m_previousViewMode = VIEW_NONE;
  m_application = nullptr;
  m_currentTown = CStadtHandle();
  m_currentBattle = CBattleHandle();
  m_pickedTown = CStadtHandle();
  m_waveCount = m_waypointCount = 0;
  m_bWaypointMode = m_bKeyBlock = m_bDragScrolling = m_bMouseMoved = false;
  m_edgeZone = 0;
  m_nextWaveTime = m_nextWhaleTime = 0;
  m_locks.clear();
  m_lastMouse = NPlexa::CPoint{};
  m_drag.clear();
}

void CGameScreen::Init(void* application) {
  m_application = application;
  // The selection manager survives repeated Init calls; the ship icon set is created only while
  // CShipIconSet::Get() returns null.
  if (!m_selection) m_selection = std::make_unique<CSelectionManager>();
  if (!CShipIconSet::Get()) m_shipIcons = std::make_unique<CShipIconSet>();
  CreateSeaChartPage();
  m_lastMouse = m_dragStart = NPlexa::CPoint{};
  m_bDragScrolling = false;
  m_bInitialised = m_bEnabled = true;
  m_bKeyBlock = false;
}

void CGameScreen::Shutdown() {
  Reset();
  if (IGameScreenTown* town = GetGameScreenPeers().town) town->DestroyPage();
  DestroySeaChartPage();
  if (IGameScreenBattle* battle = GetGameScreenPeers().battle) {
    battle->DestroySeaBattlePage();
    battle->DestroyDuelPage();
  }
  m_selection.reset();
  m_shipIcons.reset();
  m_bInitialised = m_bEnabled = false;
}

void CGameScreen::Update() {
  // Nothing updates before Init, or while ShowCurrentPage has hidden the screen.
  if (!m_bInitialised || !m_bEnabled) return;
  if (m_selection) m_selection->Update();
  if (m_viewMode == VIEW_CHART && m_seaChart) m_seaChart->Update();
  // A finished duel returns to the view it was entered from.
  if (m_viewMode == VIEW_DUEL)
    if (IGameScreenBattle* battle = GetGameScreenPeers().battle; battle && battle->IsDuelFinished())
      SetViewMode(m_previousViewMode);
}

void CGameScreen::CreateSeaChartPage() {
  if (m_seaChart) return;
  m_seaChart = std::make_unique<CSeaChartScreen>();
  // The chart page starts behind everything else and hidden; ShowSeaChart shows it.
  m_seaChart->Setup(nullptr);
  m_pickedTown = CStadtHandle();
  m_seaChart->SendChartToBack();
  m_seaChart->Show(false);
}

void CGameScreen::ShowSeaChart(bool show) {
  if (show && !m_seaChart) CreateSeaChartPage();
  if (!m_seaChart) return;
  // Clearing the whale timer first means that hiding the chart stops it, while showing the chart
  // schedules it again.
  m_nextWhaleTime = 0;
  CSeekarte* chart = m_seaChart->GetChart();
  if (show) {
    // The next whale is due 5 to 25 seconds from now (Next() % 20000 gives 0 to 19999 ms, plus
    // 5000); it is rescheduled even when the chart is already visible.
    m_nextWhaleTime = win::timeGetTime() + uint32_t(InterfaceRandom().Next() % 20000) + 5000;
    if (chart && chart->IsVisible()) return;
    m_seaChart->Show(true);
  } else {
    if (!chart || !chart->IsVisible()) return;
    m_seaChart->Show(false);
  }
  // The menu event fires only when visibility actually changed; the early returns above skip it.
  RaiseGameMenuEvent(MENU_SEACHART, SUBMENU_ANY, show);
}

void CGameScreen::DestroySeaChartPage() {
  if (m_seaChart) {
    // The page is closed before it is destroyed.
    m_seaChart->Close();
    m_seaChart.reset();
  }
  // Timers and the wave count are cleared even when there was no chart page.
  m_nextWaveTime = m_nextWhaleTime = 0;
  m_waveCount = 0;
}

void CGameScreen::ShowCurrentPage(bool show) {
  SGameScreenPeers& peers = GetGameScreenPeers();
  switch (m_viewMode) {
    case VIEW_TOWN:
    case VIEW_HARBOUR_BATTLE:
    case VIEW_LAND_BATTLE:
      // The town, harbour-battle and land-battle views share the town page.
      if (peers.town) peers.town->ShowPage(show, m_currentTown, m_selection.get());
      break;
    case VIEW_CHART:
      if (m_seaChart) m_seaChart->Show(show);
      break;
    case VIEW_SEA_BATTLE:
      if (peers.battle) peers.battle->ShowSeaBattlePage(show, m_currentBattle, m_selection.get());
      break;
    case VIEW_DUEL:
      if (peers.battle) peers.battle->ShowDuelPage(show, m_currentBattle);
      break;
    default: break;
  }
  // m_bEnabled follows visibility, so Update pauses while the page is hidden; hiding also ends any
  // drag scroll.
  m_bEnabled = show;
  if (!show && m_bDragScrolling) EndDragScroll();
}

void CGameScreen::MoveChartView(int16_t x, int16_t y) {
  if (m_seaChart) m_seaChart->SetViewOrigin(x, y);
}

void CGameScreen::ClearTownUnlessKept(int32_t newMode) {
  if (!KeepsTown(newMode)) m_currentTown = CStadtHandle();
}

void CGameScreen::AddMenuButton() {
  if (IGameScreenTopBar* bar = GetGameScreenPeers().topBar)
    bar->AddFunctionButton(kMenuButton, ShortcutTooltip("IDT_SPIELMENU", kMenuHotkey), kMenuIcon, 0, [] {
      if (IGameScreenMenu* menu = GetGameScreenPeers().menu) menu->Lock();
    });
}

// Undoes what Enter did for oldMode. newMode matters only for keeping music playing into a duel
// and for whether the current town survives.
void CGameScreen::Leave(int32_t oldMode, int32_t newMode) {
  SGameScreenPeers& p = GetGameScreenPeers();
  // The first selected convoy is read before anything is torn down, so the control panel can be
  // pointed back at it.
  const CConvoyHandle first = m_selection ? m_selection->GetFirstConvoy() : CConvoyHandle();
  switch (oldMode) {
    case VIEW_CHART:
      if (p.sound) p.sound->StopMusic(3, 13, true);
      if (p.topBar) p.topBar->RemoveFunctionButtons();
      if (p.menu) {
        p.menu->ShowChartOutline(false);
        p.menu->CloseAll(false);
      }
      ShowSeaChart(false);
      if (m_seaChart) m_seaChart->SetKeyboardEnabled(false);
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
      if (p.sound) p.sound->StopMusic(4, 14, true);
      if (p.menu) {
        // When the control head is of kind 2, it moves to the first selected convoy, or to no
        // harbour town when there is no selected convoy.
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
      break;
    case VIEW_SEA_BATTLE:
      // Music keeps playing when a sea battle gives way to a duel.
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
        // The town is repopulated before its page is hidden.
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

void CGameScreen::Enter(int32_t newMode) {
  SGameScreenPeers& p = GetGameScreenPeers();
  const CConvoyHandle first = m_selection ? m_selection->GetFirstConvoy() : CConvoyHandle();
  // Battle music starts only when the music mode is not already 2, so moving between battle views
  // does not restart it.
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
      // Showing the chart also schedules its next whale.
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
      // A town with non-zero storm days plays music (3, 14), unless that music is already playing.
      if (const CStadt* town = m_currentTown.Get(); town && p.sound && town->GetStormDays() != 0 && !p.sound->IsMusicPlaying(3, 14))
        p.sound->PlayMusic(3, 14);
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
      // The player's ship in the battle, when there is one, becomes the selected ship.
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
        // The town panel is shown only for a town that still resolves.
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
      // The land-battle interface opens only when a land battle is found at the current town.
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

void CGameScreen::SetViewMode(int32_t mode) {
  const int32_t old = m_viewMode;
  // Leaving any view turns fast-forward off while the synchronisation runs; the first switch, from
  // VIEW_NONE, does not.
  if (old != VIEW_NONE && GetSynchronisation().IsRunning()) GetSynchronisation().SetFastForward(false);
  Leave(old, mode);
  // The previous mode is recorded between Leave and Enter, so a duel can return to the view it
  // came from.
  m_previousViewMode = old;
  m_viewMode = mode;
  Enter(mode);
}

bool CGameScreen::CanEnterTown(CStadtHandle town) const {
  const CStadt* t = town.Get();
  if (!t) return false;
  const CHaendlerHandle player = GetPlayerHandle();
  // The player's own town (one the player founded or took).
  if (player != CHaendlerHandle() && t->GetOwner() == player) return true;
  // Failing ownership, a player convoy in the town or the player's kontor there allows entry.
  for (CConvoyHandle convoy : t->GetConvoys())
    if (const CKonvoi* k = convoy.Get(); k && k->GetOwner() == player) return true;
  return FindKontor(player, town) != nullptr;
}

void CGameScreen::EnterTown(CStadtHandle town) {
  if (!CanEnterTown(town)) return;
  IGameScreenTown* pages = GetGameScreenPeers().town;
  // Re-entering the town whose page is already shown does nothing.
  if (pages && pages->HasPage() && town == m_currentTown) return;
  m_currentTown = town;
  // The town learns that the player entered before the view switches.
  if (CStadt* t = town.Get()) t->OnTraderEnters(GetPlayerHandle());
  SetViewMode(VIEW_TOWN);
}

void CGameScreen::LeaveTown() {
  // This acts only from the town view.
  if (m_viewMode != VIEW_TOWN) return;
  // Leaving the town clears the current town: its place is taken first.
  const CStadt* town = m_currentTown.Get();
  const int x = town ? town->GetPos().x : 0, y = town ? town->GetPos().y : 0;
  const bool known = town != nullptr;
  SetViewMode(VIEW_CHART);
  // After the switch, the chart centres on the town it left; if that town no longer resolves, the
  // chart stays where it is.
  if (known && m_seaChart) m_seaChart->CenterOn(x, y);
}

void CGameScreen::EnterSeaBattle(CBattleHandle battle) {
  if (m_selection) {
    m_selection->ClearShips(true);
    m_selection->ClearConvoys(true);
  }
  m_currentBattle = battle;
  SetViewMode(VIEW_SEA_BATTLE);
  // The start-of-battle message appears after the view is set up.
  if (IGameScreenMenu* menu = GetGameScreenPeers().menu) menu->ShowScreenMessage("IDCV_SMGS_START_BATTLE");
}

void CGameScreen::EnterHarbourBattle(CStadtHandle town, CBattleHandle battle) {
  if (m_selection) {
    // The convoy history is pushed before the selection is cleared, so ReturnToChart can pop it
    // back.
    m_selection->PushConvoyHistory();
    m_selection->ClearShips(true);
    m_selection->ClearConvoys(true);
  }
  m_currentTown = town;
  m_currentBattle = battle;
  SetViewMode(VIEW_HARBOUR_BATTLE);
  if (IGameScreenBattle* b = GetGameScreenPeers().battle; b && m_selection)
    if (const CSchiffHandle ship = b->GetPlayerShip(battle); ship != CSchiffHandle()) m_selection->SelectShip(ship);
  if (IGameScreenMenu* menu = GetGameScreenPeers().menu) menu->ShowScreenMessage("IDCV_SMGS_START_BATTLE");
}

void CGameScreen::ReturnToChart() {
  SetViewMode(VIEW_CHART);
  if (!m_selection) return;
  m_selection->ClearShips(true);
  m_selection->ClearConvoys(true);
  // Restores the history pushed by EnterHarbourBattle, after the selection has been cleared.
  m_selection->PopConvoyHistory();
}

void CGameScreen::ReturnFromSeaBattle(CBattleHandle battle) {
  SetViewMode(VIEW_CHART);
  if (m_selection) {
    m_selection->ClearShips(true);
    m_selection->ClearConvoys(true);
  }
  const CBaseElement* element = battle.Get();
  if (!element) return;
  const CConvoyHandle first = element->GetConvoy(0), second = element->GetConvoy(1);
  // Centres on the battle's first convoy, or on the second when the first no longer resolves.
  CenterOnConvoy(first.Get() ? first : second);
  // The player's side keeps its convoy selected.
  const CHaendlerHandle player = GetPlayerHandle();
  // Side 0 means the player attacked and 1 means the player defended; -1 covers no player or a
  // player on neither side. The side indexes GetConvoy.
  const int side = player == CHaendlerHandle()         ? -1
                   : element->GetAttacker() == player ? 0
                   : element->GetDefender() == player ? 1
                                                      : -1;
  if (side < 0 || !m_selection) return;
  const CConvoyHandle own = element->GetConvoy(side);
  if (own.Get()) m_selection->SelectConvoy(own);
}

void CGameScreen::EnterDuel(CBattleHandle battle) {
  m_currentBattle = battle;
  SetViewMode(VIEW_DUEL);
}

// Outside a duel this does nothing.
void CGameScreen::EndDuel() {
  if (m_viewMode == VIEW_DUEL) SetViewMode(m_previousViewMode);
}

void CGameScreen::CenterOnConvoy(CConvoyHandle convoy) {
  if (m_viewMode != VIEW_CHART || !m_seaChart) return;
  const CKonvoi* k = convoy.Get();
  if (!k) return;
  // Uses the convoy's draw position at the current tick fraction, so the chart centres on what is
  // actually drawn.
  const CMapPos pos = k->GetDrawPos(int32_t(GetTickFraction()));
  const NPlexa::CRect display = GetDisplayRect();
  int x = pos.x, y = pos.y;
  const int halfW = display.AbsWidth() / 2, halfH = display.AbsHeight() / 2;
  // Only the far edges are clamped. For example, a chart width of 2000 with a 1024-wide display
  // gives halfW 512, so x is at most 1487.
  if (x >= m_seaChart->GetSizeX() - halfW) x = m_seaChart->GetSizeX() - halfW - 1;
  if (y >= m_seaChart->GetSizeY() - halfH) y = m_seaChart->GetSizeY() - halfH - 1;
  m_seaChart->CenterOn(x, y);
}

void CGameScreen::CenterOnSelectedConvoy() {
  if (m_selection) CenterOnConvoy(m_selection->GetFirstConvoy());
}

void CGameScreen::PushInputLock(const std::string& name) {
  m_locks.push_back(name);
  // Only the first lock disables the chart's keyboard and input; later locks just stack on it.
  if (m_locks.size() == 1 && m_seaChart) {
    m_seaChart->SetKeyboardEnabled(false);
    m_seaChart->SetInputEnabled(false);
  }
}

void CGameScreen::PopInputLock(const std::string& name) {
  // Removes one occurrence of the name and ignores unknown names; input returns only when the last
  // lock is gone.
  auto found = std::find(m_locks.begin(), m_locks.end(), name);
  if (found == m_locks.end()) return;
  m_locks.erase(found);
  if (m_locks.empty() && m_seaChart) {
    m_seaChart->SetKeyboardEnabled(true);
    m_seaChart->SetInputEnabled(true);
  }
}

void CGameScreen::EndDragScroll() {
  if (!m_bDragScrolling) return;
  m_bDragScrolling = false;
  m_drag.clear();
  // After a drag scroll, the chart follows the convoy again.
  if (m_seaChart) m_seaChart->SetFollowKonvoi(true);
}
