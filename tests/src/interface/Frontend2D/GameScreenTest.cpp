// The main game screen's view switches against one recording fake of every peer it drives,
// the selection manager, and the events and input locks around them.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/Seekarte.h"
#include "Frontend2D/Ingame/GameMenuEvent.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "InterfaceFixture.h"
#include "support/ConvoyWorld.h"

namespace {
// One object stands in for all five peer interfaces, and each call a test cares about appends a
// short string to calls. Tests can then compare the whole sequence or just ask whether an entry
// exists. Overrides with empty bodies leave no trace, so expected sequences never contain them.
class CRecordingPeers : public IGameScreenSound,
                        public IGameScreenMenu,
                        public IGameScreenTopBar,
                        public IGameScreenTown,
                        public IGameScreenBattle {
 public:
  // Switch empties this before every view change, so it holds only the calls made by that one
  // switch.
  std::vector<std::string> calls;
  // StartMusicMode stores the mode and GetMusicMode returns it, so the screen reads back whatever
  // mode it last started.
  int musicMode = 0;
  void Add(std::string s) { calls.push_back(std::move(s)); }
  // A linear search that checks presence only; neither the order nor the number of matches counts.
  bool Has(const std::string& s) const { return std::find(calls.begin(), calls.end(), s) != calls.end(); }

  // Records both ints as "g,s" and ignores the bool; leaving the chart is expected to log
  // "StopMusic 3,13" first.
  void StopMusic(int g, int s, bool) override { Add("StopMusic " + std::to_string(g) + "," + std::to_string(s)); }
  void StopAllMusic(bool) override { Add("StopAllMusic"); }
  int GetMusicMode() override { return musicMode; }
  void StartMusicMode(int mode) override {
    musicMode = mode;
    Add("Music " + std::to_string(mode));
  }
  // Always reports that no music is playing.
  bool IsMusicPlaying(int, int) override { return false; }
  void PlayMusic(int, int) override { Add("PlayMusic"); }
  void SetEffectScene(int scene) override { Add("Scene " + std::to_string(scene)); }

  void CloseAll(bool) override { Add("CloseAll"); }
  void CreateShipInfo(CBattleHandle) override { Add("CreateShipInfo"); }
  void DestroyShipInfo() override { Add("DestroyShipInfo"); }
  void ActivateShipInfo(bool on) override { Add(on ? "ShipInfo on" : "ShipInfo off"); }
  void ShowTopMenuBar(bool on) override { Add(on ? "TopBar on" : "TopBar off"); }
  void ShowInterfaceBar(bool on) override { Add(on ? "Bar on" : "Bar off"); }
  void SetMinimapMode(int mode) override { Add("Minimap " + std::to_string(mode)); }
  void EnableMinimapSwitch(bool) override {}
  void ShowChartOutline(bool) override {}
  void SetMessageBoxMode(int mode) override { Add("Box " + std::to_string(mode)); }
  int GetControlHeadKind() override { return 0; }
  void SetControlConvoy(CConvoyHandle) override {}
  void SetControlHarbourTown(CStadtHandle) override {}
  void OpenSeaBattlePage(bool) override { Add("OpenSeaBattlePage"); }
  void CloseSeaBattlePage() override { Add("CloseSeaBattlePage"); }
  void ShowFencerPanels(CBattleHandle) override { Add("FencerPanels"); }
  void HideFencerPanels() override {}
  void ShowLandBattleInterface(CBattleHandle) override {}
  void CloseLandBattleInterface() override {}
  // Logs the message key itself, so a test can look it up with Has by that key.
  void ShowScreenMessage(const char* key) override { Add(key); }
  void Lock() override { Add("Lock"); }
  void OpenPoliticalMap() override { Add("PoliticalMap"); }

  void RemoveFunctionButtons() override { Add("RemoveButtons"); }
  // The callback is stored by id so a test can press the button later, for example buttons[999]().
  // A second button with the same id replaces the earlier callback. The label and the two ints are
  // not recorded.
  void AddFunctionButton(int id, const std::u16string&, int, int, std::function<void()> onClick) override {
    Add("Button " + std::to_string(id));
    buttons[id] = std::move(onClick);
  }
  // Switch never clears this, so buttons added in an earlier view can still be pressed.
  std::map<int, std::function<void()>> buttons;
  void ShowTownPanel(bool, CStadtHandle) override {}
  void EnableButtons(bool) override {}

  // HasPage reports townPage. ShowPage sets it to true even when show is false, and only
  // DestroyPage clears it.
  bool HasPage() override { return townPage; }
  void ShowPage(bool show, CStadtHandle, CSelectionManager*) override {
    townPage = true;
    Add(show ? "TownPage on" : "TownPage off");
  }
  void DestroyPage() override { townPage = false; }
  void Activate(CStadtHandle) override { Add("Activate"); }
  void ClearTransparency() override {}
  void Repopulate() override {}
  bool townPage = false;

  void ShowSeaBattlePage(bool show, CBattleHandle, CSelectionManager*) override { Add(show ? "Battle on" : "Battle off"); }
  void DestroySeaBattlePage() override {}
  void ShowDuelPage(bool show, CBattleHandle) override { Add(show ? "Duel on" : "Duel off"); }
  // Returns duelOver, which a test sets to true so that the next Update ends the duel.
  bool IsDuelFinished() override { return duelOver; }
  void DestroyDuelPage() override {}
  // Always returns the unset ship, and FindLandBattleAtTown always returns false, so no land
  // battle is ever found.
  CSchiffHandle GetPlayerShip(CBattleHandle) override { return CSchiffHandle(); }
  bool FindLandBattleAtTown(CStadtHandle, CBattleHandle&) override { return false; }
  bool duelOver = false;
};

// The log of game-menu events, filled by the hook that SetUp installs. It keeps only the menu, the
// value and the open flag. The hook lambda captures nothing, so the log lives at namespace scope;
// SetUp clears it for each test.
std::vector<std::tuple<int32_t, int32_t, bool>> g_events;

class GameScreenTest : public InterfaceTest {
 protected:
  // The peers and the event hook are installed before the screen exists. The world then gets a
  // town at (400, 400) and a player. The screen is registered globally before Init runs, and
  // TearDown undoes these steps in reverse order.
  void SetUp() override {
    InterfaceTest::SetUp();
    LoadResolutionLayout(0);
    // All five peer slots point at the same recording object, so one log shows the order of calls
    // across every peer.
    GetGameScreenPeers() = SGameScreenPeers{&peers, &peers, &peers, &peers, &peers};
    g_events.clear();
    SetGameMenuEventHook([](int32_t menu, int32_t value, bool open, int32_t, int32_t) {
      g_events.emplace_back(menu, value, open);
    });
    world = std::make_unique<CConvoyWorld>();
    town = world->AddTownAt(0, CMapPos(400, 400)).GetHandle();
    player = world->AddPlayer().GetHandle();
    screen = std::make_unique<CGameScreen>();
    SetGameScreen(screen.get());
    screen->Init(nullptr);
  }
  // The screen is destroyed before it is unregistered and before the world it refers to.
  void TearDown() override {
    screen.reset();
    SetGameScreen(nullptr);
    world.reset();
    SetGameMenuEventHook(nullptr);
    GetGameScreenPeers() = SGameScreenPeers{};
    UnloadLayoutTemplates();
    InterfaceTest::TearDown();
  }
  // Clears the log and then switches, so peers.calls holds only this switch's calls.
  void Switch(int32_t mode) {
    peers.calls.clear();
    screen->SetViewMode(mode);
  }

  CRecordingPeers peers;
  std::unique_ptr<CConvoyWorld> world;
  CStadtHandle town;
  CHaendlerHandle player;
  std::unique_ptr<CGameScreen> screen;
};
}  // namespace

// Each case starts in the town with it current. Switching to 4, 5 or 6 keeps the town, while 3 and
// 1 clear it. The previous view is the town every time.
TEST_F(GameScreenTest, LeavingTheTownKeepsItOnlyForItsBattlesAndTheDuel) {
  struct SCase {
    int32_t to;
    bool keeps;
  };
  for (const SCase c : {SCase{3, false}, SCase{4, true}, SCase{5, true}, SCase{6, true}, SCase{1, false}}) {
    screen->SetCurrentTown(town);
    screen->SetViewMode(CGameScreen::VIEW_TOWN);
    Switch(c.to);
    EXPECT_EQ(screen->GetCurrentTown() == town, c.keeps) << c.to;
    EXPECT_EQ(screen->GetPreviousViewMode(), CGameScreen::VIEW_TOWN);
  }
}

// A duel entered from a sea battle keeps the music running. Once IsDuelFinished turns true, Update
// returns to the sea battle. Leaving a sea battle for the chart, or a harbour battle for the town,
// stops all music.
TEST_F(GameScreenTest, TheDuelKeepsTheBattleMusicAndEndsIntoThePreviousMode) {
  screen->SetViewMode(CGameScreen::VIEW_SEA_BATTLE);
  Switch(CGameScreen::VIEW_DUEL);
  EXPECT_FALSE(peers.Has("StopAllMusic"));
  EXPECT_TRUE(peers.Has("Duel on"));
  EXPECT_TRUE(peers.Has("TopBar off"));
  peers.duelOver = true;
  screen->Update();
  EXPECT_EQ(screen->GetViewMode(), CGameScreen::VIEW_SEA_BATTLE);
  Switch(CGameScreen::VIEW_CHART);
  EXPECT_TRUE(peers.Has("StopAllMusic"));
  screen->SetViewMode(CGameScreen::VIEW_HARBOUR_BATTLE);
  Switch(CGameScreen::VIEW_TOWN);
  EXPECT_TRUE(peers.Has("StopAllMusic"));
}

// The whole sequence of calls on entering the chart is compared exactly, so a reordered or added
// call fails the test. Pressing buttons 999 and 500 must lead to Lock and PoliticalMap. Leaving
// for the town stops the chart music first, turns off the chart's keyboard, adds button 888 and
// activates the town.
TEST_F(GameScreenTest, TheChartViewRunsItsStepsInOrder) {
  Switch(CGameScreen::VIEW_CHART);
  const std::vector<std::string> enter = {"Scene 5", "Music 3", "TopBar on", "Bar on", "Minimap 2", "Box 0", "Button 999",
                                          "Button 500"};
  EXPECT_EQ(peers.calls, enter);
  peers.buttons[999]();
  peers.buttons[500]();
  EXPECT_TRUE(peers.Has("Lock"));
  EXPECT_TRUE(peers.Has("PoliticalMap"));
  EXPECT_TRUE(screen->GetSeaChartPage()->IsKeyboardEnabled());
  Switch(CGameScreen::VIEW_TOWN);
  EXPECT_EQ(peers.calls.front(), "StopMusic 3,13");
  EXPECT_FALSE(screen->GetSeaChartPage()->IsKeyboardEnabled());
  EXPECT_TRUE(peers.Has("Button 888"));
  EXPECT_TRUE(peers.Has("Activate"));
}

// A repeated ShowSeaChart with the same flag raises nothing, so four calls give exactly two
// events: one open and one close.
TEST_F(GameScreenTest, OnGameMenu22IsRaisedOnlyOnARealChange) {
  screen->ShowSeaChart(true);
  screen->ShowSeaChart(true);
  screen->ShowSeaChart(false);
  screen->ShowSeaChart(false);
  ASSERT_EQ(g_events.size(), 2u);
  EXPECT_EQ(g_events[0], std::make_tuple(MENU_SEACHART, SUBMENU_ANY, true));
  EXPECT_EQ(g_events[1], std::make_tuple(MENU_SEACHART, SUBMENU_ANY, false));
}

// A town can be entered only once the player has a convoy there. A refused EnterTown leaves the
// view at VIEW_NONE. Entering the town already shown makes no peer calls, and LeaveTown goes to
// the chart and clears the current town.
TEST_F(GameScreenTest, OnlyATownOfThePlayersCanBeEntered) {
  EXPECT_FALSE(screen->CanEnterTown(town));
  EXPECT_FALSE(screen->CanEnterTown(CStadtHandle()));
  screen->EnterTown(town);
  EXPECT_EQ(screen->GetViewMode(), CGameScreen::VIEW_NONE);
  world->AddTraderConvoy(player, town, {2});
  EXPECT_TRUE(screen->CanEnterTown(town));
  screen->EnterTown(town);
  EXPECT_EQ(screen->GetViewMode(), CGameScreen::VIEW_TOWN);
  EXPECT_EQ(screen->GetCurrentTown(), town);
  peers.calls.clear();
  screen->EnterTown(town);  // already shown
  EXPECT_TRUE(peers.calls.empty());
  screen->LeaveTown();
  EXPECT_EQ(screen->GetViewMode(), CGameScreen::VIEW_CHART);
  EXPECT_EQ(screen->GetCurrentTown(), CStadtHandle());
}

TEST_F(GameScreenTest, WithoutATownViewTheChartStandsInForTheTown) {
  // With no town peer, entering a town sets VIEW_TOWN and adds the town's buttons, but the chart
  // stays visible and keeps the keyboard. No sea-chart event is raised.
  GetGameScreenPeers().town = nullptr;
  world->AddTraderConvoy(player, town, {2});
  screen->SetViewMode(CGameScreen::VIEW_CHART);
  const CSeaChartScreen* chart = screen->GetSeaChartPage();
  const auto chartShown = [chart] { return chart->GetChart()->IsVisible(); };
  // Entered: the town is current and its buttons come, while the chart stays in view.
  g_events.clear();
  peers.calls.clear();
  screen->EnterTown(town);
  EXPECT_EQ(screen->GetViewMode(), CGameScreen::VIEW_TOWN);
  EXPECT_EQ(screen->GetCurrentTown(), town);
  EXPECT_TRUE(chartShown());
  EXPECT_TRUE(chart->IsKeyboardEnabled());
  EXPECT_TRUE(peers.Has("Button 888"));
  EXPECT_TRUE(g_events.empty()) << "the chart never went";
  peers.calls.clear();
  screen->EnterTown(town);  // shown already
  EXPECT_TRUE(peers.calls.empty());
  // The in-game menu hides and shows it as the town's page.
  screen->ShowCurrentPage(false);
  EXPECT_FALSE(chartShown());
  screen->ShowCurrentPage(true);
  EXPECT_TRUE(chartShown());
  // Leaving the town (Backspace, the top bar's button) gives the chart its own mode again.
  peers.buttons[888]();
  EXPECT_EQ(screen->GetViewMode(), CGameScreen::VIEW_CHART);
  EXPECT_TRUE(chartShown());
  // A battle takes the chart away; a game that starts in the town brings it back.
  screen->SetCurrentTown(town);
  screen->SetViewMode(CGameScreen::VIEW_TOWN);
  screen->SetViewMode(CGameScreen::VIEW_SEA_BATTLE);
  EXPECT_FALSE(chartShown());
  screen->SetCurrentTown(town);
  screen->SetViewMode(CGameScreen::VIEW_TOWN);
  EXPECT_TRUE(chartShown());
}

TEST_F(GameScreenTest, InputLocksSwitchTheChartsInput) {
  CSeaChartScreen* chart = screen->GetSeaChartPage();
  screen->SetViewMode(CGameScreen::VIEW_CHART);
  // The same name pushed twice needs only one pop, and that pop switches both the keyboard and the
  // input back on.
  screen->PushInputLock("lock");
  screen->PushInputLock("lock");
  EXPECT_FALSE(chart->IsKeyboardEnabled());
  EXPECT_FALSE(chart->IsInputEnabled());
  screen->PopInputLock("lock");  // takes both
  EXPECT_FALSE(screen->IsInputLocked());
  EXPECT_TRUE(chart->IsKeyboardEnabled());
  // After Shutdown the chart page is gone, and Update is called once more to show that it still
  // runs without it.
  screen->Shutdown();
  EXPECT_EQ(screen->GetSeaChartPage(), nullptr);
  screen->Update();  // nothing after the shutdown
}

TEST_F(GameScreenTest, SelectionCases) {
  CSelectionManager& s = *screen->GetSelectionManager();
  std::vector<std::string> log;
  // Entries use only the low 16 bits of the handle value, for example "+5" for a convoy whose low
  // bits are 5.
  s.SignalConvoySelected.connect([&](CConvoyHandle h) { log.push_back("+" + std::to_string(h.GetValue() & 0xFFFF)); });
  s.SignalConvoyDeselected.connect([&](CConvoyHandle h) { log.push_back("-" + std::to_string(h.GetValue() & 0xFFFF)); });
  const CConvoyHandle a = world->AddTraderConvoy(player, town, {2}).GetHandle();
  const CConvoyHandle b = world->AddTraderConvoy(player, town, {3}).GetHandle();
  const std::string na = std::to_string(a.GetValue() & 0xFFFF), nb = std::to_string(b.GetValue() & 0xFFFF);
  s.SelectConvoy(a);
  // Selecting the convoy already selected fires a deselect and then a select, and raises exactly
  // one close event for the convoy menu.
  s.SelectConvoy(a);  // closes the convoy menu, leaves and enters again
  EXPECT_EQ(log, (std::vector<std::string>{"+" + na, "-" + na, "+" + na}));
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0], std::make_tuple(MENU_CONVOY, SUBMENU_ANY, false));
  log.clear();
  // Adding a convoy already selected fires no signal. Neither form of ClearConvoys fires a
  // deselect or raises a menu event.
  s.AddConvoy(a);
  EXPECT_TRUE(log.empty());
  s.ClearConvoys(false);
  s.ClearConvoys(true);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(g_events.size(), 1u);
  // Another kind of handle is stored as the unset convoy.
  s.SelectConvoy(CConvoyHandle(CStadtHandle::Make(1, 1).GetValue()));
  EXPECT_EQ(s.GetFirstConvoy(), CConvoyHandle());
  EXPECT_EQ(s.GetConvoys().size(), 1u);
  s.ClearConvoys(false);
  // History: the saved selection less the convoys lost since, in its saved order.
  s.PopConvoyHistory();
  EXPECT_TRUE(s.GetConvoys().empty());
  // A handle the world does not contain, so the popped selection leaves it out and restores only
  // a, with a select signal for a.
  const CConvoyHandle lost = CConvoyHandle::Make(900, 3);  // gone since
  s.AddConvoy(lost);
  s.AddConvoy(a);
  s.PushConvoyHistory();
  s.ClearConvoys(false);
  log.clear();
  s.PopConvoyHistory();
  EXPECT_EQ(s.GetConvoys(), (std::vector<CConvoyHandle>{a}));
  EXPECT_EQ(log, (std::vector<std::string>{"+" + na}));
  // Groups live in the player's data and survive Reset; slot 10 is ignored.
  s.SetGroupConvoy(3, a);
  s.SetGroupConvoy(10, b);
  s.Reset();
  EXPECT_EQ(s.GetGroupConvoy(3), a);
  EXPECT_EQ(s.GetGroupConvoy(10), CConvoyHandle());
  s.ClearGroups();
  EXPECT_EQ(s.GetGroupConvoy(3), CConvoyHandle());
}
