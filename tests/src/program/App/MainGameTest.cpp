#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "App/Application.h"
#include "App/CrashSave.h"
#include "App/MainGame.h"
#include "App/SkarnelManager.h"
#include "Base/EngineHost.h"
#include "Base/TextFormat.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Ingame/MainGameServices.h"
#include "kestrand/Core.h"
#include "plexa/Font.h"
#include "plexa/FontManager.h"
#include "skarnel/FrameDrawing.h"
#include "skarnel/Skarnel.h"
#include "support/SyncFixture.h"
#include "support/TempTree.h"

namespace {
// The interface and the sound managers, noting their calls in the fake world's log.
class CFakeScreens : public IMainGameScreens, public IMainGameSound {
 public:
  explicit CFakeScreens(CFakeWorld& world) : m_World(world) {
    GetMainGameServices() = {this, this};
  }
  ~CFakeScreens() override { GetMainGameServices() = {}; }
  void Init() override { Note("init"); }
  void Exit() override { Note("exit"); }
  void InstallTooltips() override { Note("tooltips"); }
  void Open(ISkarnelServer*, int displaySize) override { Note("open " + std::to_string(displaySize)); }
  void ShowTown(CStadtHandle town) override { Note("town " + std::to_string(town.GetIndex())); }
  void ShowSeaChart(uint16_t x, uint16_t y) override { Note("chart " + std::to_string(x) + "," + std::to_string(y)); }
  void SelectConvoy(CConvoyHandle convoy) override { Note("select " + std::to_string(convoy.GetIndex())); }
  void Close() override { Note("close"); }
  void ResetHotkeys() override { Note("hotkeys"); }
  void ReleaseFrontEndFeature() override { Note("feature"); }
  void UpdateScreenFrame() override { Note("screen frame"); }
  void RefreshMenuScreens() override { Note("refresh"); }
  void UpdateMenuFrame() override { Note("menu frame"); }
  void UpdateMusic() override { Note("music"); }
  void StopAllMusic() override { Note("music stopped"); }
  void UpdateEffects(uint32_t elapsed) override { Note("effects " + std::to_string(elapsed)); }

 private:
  void Note(std::string what) { m_World.Note(std::move(what)); }
  CFakeWorld& m_World;
};

class CNoteElement : public CRTEventElement {
 public:
  explicit CNoteElement(CFakeWorld& world) : m_World(world) {}
  void Fire() override { m_World.Note("real-time event"); }

 private:
  CFakeWorld& m_World;
};

class MainGameTest : public SyncFixture {
 protected:
  std::vector<std::string> Take() { return fake.Take(); }
  CFakeScreens screens{fake};
  CMainGame game;
};

using Log = std::vector<std::string>;
}  // namespace

// What the process's first game does (the tooltips set up, the effects' clock started) needs a
// process of its own: after any other main game in the process both have happened, as they
// should. `make test-whole` leaves this test out (tests/CMakeLists.txt).
TEST_F(MainGameTest, LogicStepsTheGameThenRealTimeEventsThenTheSound) {
  game.Logic();  // not entered: nothing of the game runs
  EXPECT_TRUE(Take().empty());
  game.Enter();
  game.Enter();  // the tooltips are set up once per process
  EXPECT_EQ(Take(), (Log{"tooltips", "open 0", "chart 0,0", "OnPauseGame 0", "open 0", "chart 0,0", "OnPauseGame 0"}));
  EXPECT_TRUE(game.IsGameRunning());

  fake.AddConvoy();
  GetRTEventSystem().Add(new CNoteElement(fake), 0);
  now += 800;
  game.Logic();
  // The first step of the process gives the sound effects 0 ms, the next the time between.
  EXPECT_EQ(Take(), (Log{"visibility", "convoy 0", "real-time event", "music", "effects 0"}));
  now += 300;
  game.Logic();
  EXPECT_EQ(Take(), (Log{"music", "effects 300"}));
}

TEST_F(MainGameTest, EnterOpensTheStoredTownOrTheSeaChartAndSelectsTheStoredConvoy) {
  const CStadtHandle town = fake.AddTown(0, 0);
  const CConvoyHandle convoy = fake.AddConvoy();
  fake.selectedConvoy = convoy;
  fake.viewX = 300;
  fake.viewY = 400;
  struct Case {
    int32_t shownTown;
    bool playerExists;
    Log log;
  } cases[] = {
      {static_cast<int32_t>(town.GetValue()), false, {"open 0", "town 0"}},
      {-1, true, {"open 0", "chart 300,400", "select 0"}},
      {static_cast<int32_t>(CConvoyHandle::Make(0, 1).GetValue()), false, {"open 0", "chart 300,400"}},
  };
  for (const auto& c : cases) {
    fake.shownTown = c.shownTown;
    fake.player = c.playerExists ? fake.AddTrader() : CHaendlerHandle();
    fake.Take();
    game.OpenGameScreen();
    Log log = Take();
    log.pop_back();  // the resume
    EXPECT_EQ(log, c.log) << c.shownTown;
  }
}

TEST_F(MainGameTest, LeavingPausesStopsTheMusicAndDiscardsTheGame) {
  game.Enter();
  GetSynchronisation().SetFastForward(true);
  Take();
  game.Leave();
  EXPECT_FALSE(game.IsEntered());
  EXPECT_FALSE(game.IsGameRunning());
  EXPECT_FALSE(GetSynchronisation().IsFastForward());
  EXPECT_EQ(GetSynchronisation().GetTickLength(), 800u);
  EXPECT_EQ(world.GetGameTime(), 0u);
  EXPECT_EQ(Take(), (Log{"OnPauseGame 1", "music stopped", "close", "OnPauseGame 1",
                         "hotkeys", "feature"}));
  // A question that is still open keeps the game paused when it is entered again.
  fake.questionPending = true;
  game.Enter();
  EXPECT_FALSE(game.IsGameRunning());
}

TEST_F(MainGameTest, OpenMenuScreensRefreshEvery500MsOrWhenTheGameTimeMoves) {
  game.Render();
  EXPECT_EQ(Take(), (Log{"screen frame", "refresh", "menu frame"}));
  now += 500;
  game.Render();
  EXPECT_EQ(Take(), (Log{"screen frame", "menu frame"}));
  world.Tick();
  game.Render();
  EXPECT_EQ(Take(), (Log{"screen frame", "refresh", "menu frame"}));
  now += 501;
  game.Render();
  EXPECT_EQ(Take(), (Log{"screen frame", "refresh", "menu frame"}));

  NSkarnel::PresentationParameters params;
  game.Setup(params);
  EXPECT_EQ(params.width, 1024u);
  EXPECT_EQ(params.height, 768u);
  EXPECT_EQ(params.deviceFlags & 1, 1u);
}

TEST_F(MainGameTest, ACrashSaveThatIsNotWrittenIsReportedAsFailed) {
  // The save folder cannot be made: the documents folder is a file.
  TempTree tree("crashsave");
  tree.Write("docs", "a file");
  ::setenv("XDG_DOCUMENTS_DIR", (tree / "docs").c_str(), 1);
  DestroyUserFiles();
  SetCrashSaveHooks([] { return 1234u; }, &SaveCrashGame);
  CException fault(0, "fault");
  AddCrashSaveInfo(fault);
  EXPECT_EQ(*fault.FindInfo("savegame"), "failed");
  SetCrashSaveHooks(nullptr, nullptr);
  DestroyUserFiles();
  ::unsetenv("XDG_DOCUMENTS_DIR");
}

// The program's states brought up as the entry point does, on the offscreen driver, with one
// clock for the engine and the game that the engine's waits move on.
TEST(MainGameProgram, RunsAnEmptyWorldAtEverySpeed) {
  // Its own documents folder: the keys it names come from the defaults, never from an options
  // file another program test running beside it has just written.
  TempTree documents("main_game_program");
  ::setenv("XDG_DOCUMENTS_DIR", documents.Root().c_str(), 1);
  DestroyUserFiles();
  uint32_t now = 1000;
  NSkarnel::SetClockSource([&] { return now; }, [&](uint32_t ms) { now += ms; });
  CSynchronisation& sync = GetSynchronisation();
  sync.SetClockSource([&] { return now; });
  ASSERT_TRUE(StartEngine());
  std::ostringstream progress;
  NKestrand::ExecuteInitialization(progress);
  EXPECT_NE(progress.str().find("CMainGame init..."), std::string::npos);
  auto* app = NKestrand::PluginManager().Find<IApplication>("Corvala2");
  auto* server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager");
  ASSERT_TRUE(app && server);
  ASSERT_TRUE(app->Create(nullptr));
  StopEngine();
  app->Show();

  server->SelectClient("StartMenu");
  for (int i = 0; i < 5; ++i) server->Update();
  // The running interface measures names in its fonts and names the keys of the actions.
  const NPlexa::CFont* font = NPlexa::g_pFontMgr->GetFont(NPlexa::CFontManager::kDefaultFont);
  ASSERT_NE(font, nullptr);
  const int32_t shortWidth = font->LineWidth(u"B. Harlow");
  EXPECT_EQ(FitName(u"Bartholomew", u"Harlow", font->LineWidth(u"Bartholomew Harlow"), nullptr),
            u"Bartholomew Harlow");
  EXPECT_EQ(FitName(u"Bartholomew", u"Harlow", shortWidth, nullptr), u"B. Harlow");
  EXPECT_EQ(FitName(u"Bartholomew", u"Harlow", shortWidth - 1, nullptr), u"Harlow");
  EXPECT_EQ(ShortcutTooltip("IDT_SCHLIESSEN", 1), u"Close (R)");  // action 1's default key
  // A new game as the loading sequence leaves it: the world with its four nations at its start
  // time, and the captains' table.
  CWelt& world = GetWelt();
  world.NewWorld();
  world.SetTime(CSynchronisation::kDefaultStartTime);
  for (uint8_t n = 0; n < 4; ++n) EXPECT_NE(world.GetNation(n), nullptr) << "nation " << int(n);
  EXPECT_TRUE(world.Captains().IsInstalled());
  server->SelectClient("MainGame");
  server->Update();
  ASSERT_EQ(server->CurrentClient(), GetMainGame());
  EXPECT_TRUE(GetMainGame()->IsGameRunning());

  // The speeds are counted in ticks, and no picture is looked at: the frames write no pixel.
  NSkarnel::SetFramesDrawn(false);
  for (uint32_t speed = 0; speed <= 4; ++speed) {
    if (speed < 4)
      sync.SetSpeed(speed);
    else
      sync.SetFastForward(true);
    const uint32_t startTime = world.GetGameTime(), startClock = now;
    for (int frame = 0; frame < 400; ++frame) server->Update();
    const uint32_t ticks = world.GetGameTime() - startTime;
    const uint32_t expected = (now - startClock) / sync.GetTickLength();
    EXPECT_NEAR(ticks, expected, 2) << "speed " << speed;
    EXPECT_GT(ticks, 0u) << "speed " << speed;
  }
  NSkarnel::SetFramesDrawn(true);
  EXPECT_GT(world.GetGameTime(), CSynchronisation::kDefaultStartTime + 256);  // days have passed

  server->SelectClient("StartMenu");
  server->Update();
  EXPECT_FALSE(GetMainGame()->IsEntered());
  EXPECT_EQ(world.GetGameTime(), 0u);  // leaving discards the game
  EXPECT_EQ(world.GetNation(0), nullptr);

  app->Shutdown();
  NKestrand::ExecuteFinalization(progress);
  sync.SetClockSource(nullptr);
  NSkarnel::SetClockSource({});
  DestroyUserFiles();
  ::unsetenv("XDG_DOCUMENTS_DIR");
}
