/*
 * Builds the sea-chart test world around a base test chosen as a template parameter, so the same
 * world runs with or without the offscreen driver. The real chart is loaded once for the whole
 * suite. Each test then gets a fresh world, game screen and selection, built in SetUp and torn
 * down in reverse order in TearDown. Orders are read back by flattening the synchronisation's
 * action queue, and the field start marks where a test's new orders begin. Ctrl, the trade menu
 * and script menu events are all routed through fields the tests can read or set.
 */
#pragma once
// A running game screen over a world of real convoys on the real chart, for the chart's order
// and marker tests: two towns, the player with two convoys in the first, two foreign convoys at
// sea, a sea point and a land point, Ctrl under the test's control, the action queue read back.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "Base/TextCache.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/SeekarteKreuz.h"
#include "Frontend2D/Ingame/GameMenuEvent.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "InterfaceFixture.h"
#include "Simulation/Map/NavData.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/EngineLink.h"
#include "plexa/Event.h"
#include "skarnel/Files.h"
#include "support/ConvoyWorld.h"
#include "win/Keys.h"

// A menu peer whose overrides all do nothing except OpenTrade, which records each town so a test
// can check that a trade screen was opened.
class CTradeMenu : public IGameScreenMenu {
 public:
  void CloseAll(bool) override {}
  void CreateShipInfo(CBattleHandle) override {}
  void DestroyShipInfo() override {}
  void ActivateShipInfo(bool) override {}
  void ShowTopMenuBar(bool) override {}
  void ShowInterfaceBar(bool) override {}
  void SetMinimapMode(int) override {}
  void EnableMinimapSwitch(bool) override {}
  void ShowChartOutline(bool) override {}
  void SetMessageBoxMode(int) override {}
  int GetControlHeadKind() override { return 0; }
  void SetControlConvoy(CConvoyHandle) override {}
  void SetControlHarbourTown(CStadtHandle) override {}
  void OpenSeaBattlePage(bool) override {}
  void CloseSeaBattlePage() override {}
  void ShowFencerPanels(CBattleHandle) override {}
  void HideFencerPanels() override {}
  void ShowLandBattleInterface(CBattleHandle) override {}
  void CloseLandBattleInterface() override {}
  void ShowScreenMessage(const char*) override {}
  void Lock() override {}
  void OpenPoliticalMap() override {}
  void OpenTrade(CStadtHandle town) override { trades.push_back(town); }
  std::vector<CStadtHandle> trades;
};

// Filled by the hook that SetUp installs, one (menu, h1, h2) tuple per event, and cleared at the
// start of every test.
inline std::vector<std::tuple<int32_t, int32_t, int32_t>> g_menuEvents;

// The queued actions as (type, first, second, x, y).
using SOrder = std::tuple<int32_t, uint32_t, uint32_t, int16_t, int16_t>;
// Walks the chain of action blocks from the queue's head and flattens every record in order, so
// this returns the whole queue and not just the newest orders.
inline std::vector<SOrder> Queue() {
  std::vector<SOrder> out;
  for (const CActionBlock* b = &GetSynchronisation().GetActionQueue(); b; b = b->GetNext())
    for (uint16_t i = 0; i < b->GetCount(); ++i) {
      const CAction& a = b->GetRecord(i);
      out.emplace_back(a.m_iType, a.m_uFirst, a.m_uSecond, a.m_sX, a.m_sY);
    }
  return out;
}

template <class Base>
class SeaChartWorldTest : public Base {
 protected:
  // Created once for the suite and shared by every test; SetUp asserts that it loaded before
  // building anything on it.
  static void SetUpTestSuite() { chart = new CRealChart(); }
  static void TearDownTestSuite() {
    delete chart;
    chart = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(chart->loaded);
    Base::SetUp();
    // Runs after the base set-up but before the layout and screen exist, so the drawing subclass's
    // engine is already in place when the screen's Init runs.
    BeforeScreen();
    LoadResolutionLayout(0);
    InitTextFormats();
    GetGameScreenPeers() = SGameScreenPeers{};
    // The peers are reset first, so no menu from an earlier test survives; OpenTrade calls then
    // land in menu.trades.
    GetGameScreenPeers().menu = &menu;
    g_menuEvents.clear();
    SetGameMenuEventHook([](int32_t m, int32_t, bool, int32_t h1, int32_t h2) { g_menuEvents.emplace_back(m, h1, h2); });
    // Reports only Ctrl, and only while the test's ctrl flag is set; Caps Lock always reads as
    // off.
    CSeaChartScreen::SetKeySource([this](int vk) { return vk == win::VK_CONTROL && ctrl; }, [] { return false; });
    world = std::make_unique<CConvoyWorld>();
    home = world->AddTownAt(0, chart->positions[0]).GetHandle();
    other = world->AddTownAt(1, chart->positions[5]).GetHandle();
    player = world->AddPlayer().GetHandle();
    screen = std::make_unique<CGameScreen>();
    SetGameScreen(screen.get());
    screen->Init(nullptr);
    selection = screen->GetSelectionManager();
    own1 = world->AddTraderConvoy(player, home, {2}).GetHandle();
    own2 = world->AddTraderConvoy(player, home, {3}).GetHandle();
    foreign = world->AddSeaConvoy(4, 1, chart->positions[9], {2}).GetHandle();
    foreign2 = world->AddSeaConvoy(4, 2, chart->positions[9], {2}).GetHandle();
    // The visibility pass has seen the foreign convoys.
    foreign.Get()->MarkVisible();
    foreign2.Get()->MarkVisible();
    sea = chart->positions[12];
    const CNavData& nav = *GetNavData();
    // Scans the row y = 1300 in steps of 16 for the first cell that is not sea. If land.x is still
    // 0 afterwards, nothing was found, and the assert below stops the test.
    for (int x = 2000; x < 4000 && land.x == 0; x += 16)
      if (!nav.IsSea(CMapPos(int16_t(x), 1300))) land = CMapPos(int16_t(x), 1300);
    ASSERT_TRUE(nav.IsSea(sea));
    ASSERT_NE(land.x, 0);
    // Marks the queue's length after set-up, so that New() reports only orders queued by the test
    // itself.
    start = Queue().size();
  }
  void TearDown() override {
    screen.reset();
    SetGameScreen(nullptr);
    world.reset();
    // Queue() reads everything still in the queue, so it must be empty before the next test
    // starts.
    GetSynchronisation().ClearActionQueue();
    CSeaChartScreen::SetKeySource({}, {});
    SetGameMenuEventHook(nullptr);
    GetGameScreenPeers() = SGameScreenPeers{};
    UnloadLayoutTemplates();
    AfterScreen();
    Base::TearDown();
  }
  // The drawing tests bring the engine's interfaces in around the screen.
  virtual void BeforeScreen() {}
  virtual void AfterScreen() {}
  // Slices off the first start records, which assumes start is no larger than the current queue
  // length.
  std::vector<SOrder> New() const {
    const std::vector<SOrder> all = Queue();
    return std::vector<SOrder>(all.begin() + std::ptrdiff_t(start), all.end());
  }
  // Adds the convoys in the order given; tests that expect one order per convoy rely on this
  // selection order.
  void Select(std::initializer_list<CConvoyHandle> convoys) {
    selection->ClearConvoys(false);
    for (CConvoyHandle c : convoys) selection->AddConvoy(c);
  }
  int Crosses() const { return int(screen->GetSeaChartPage()->WaypointLayer.Count()); }

  static inline CRealChart* chart = nullptr;
  CTradeMenu menu;
  std::unique_ptr<CConvoyWorld> world;
  CStadtHandle home, other;
  CHaendlerHandle player;
  std::unique_ptr<CGameScreen> screen;
  CSelectionManager* selection = nullptr;
  CConvoyHandle own1, own2, foreign, foreign2;
  CMapPos sea, land;
  size_t start = 0;
  bool ctrl = false;
};

// The same world drawn under the offscreen driver: the engine's interfaces brought in around the
// screen, frames drawn through the screen's update.
class SeaChartDrawTest : public SeaChartWorldTest<InterfaceDrawTest> {
 protected:
  void BeforeScreen() override {
    NSkarnel::EnterSkarnel(1, 2, 1, 0, &g_pSkarnelExceptions, &g_pRenderer, &g_pRenderer2D, &g_pRenderer3D,
                           &g_pTextureMgr, &g_pScene, nullptr, 1);
    // The extension loader is dropped here so it is created again on the engine just entered, and
    // it is dropped once more in AfterScreen.
    DestroyExtLoader();
  }
  void AfterScreen() override {
    DestroyExtLoader();
    ClearEngineInterfaces();
  }
  std::unique_ptr<NYor::CImage> Draw(const std::string& save = "") {
    return DrawFrames([this] { screen->Update(); }, 3, save);
  }
};
