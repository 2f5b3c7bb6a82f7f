/*
 * Tests the state server that switches between named client states, along with small pieces of
 * program start-up. RecordingState logs each call the server makes into the shared g_calls. The
 * ServerTest fixture opens a real window on the null device and drives the engine's clock through
 * its own `now`, so the tests decide when logic steps fall due. The other tests cover the engine
 * use count, command-line and display choices, the crash-save report, runtime-check faults and the
 * component registry's order, texts and town table.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "App/Application.h"
#include "App/CrashSave.h"
#include "App/Intro.h"
#include "App/RuntimeCheck.h"
#include "App/SkarnelManager.h"
#include "App/WinMain.h"
#include "Base/EngineHost.h"
#include "Simulation/Map/TownSites.h"
#include "Simulation/Welt.h"
#include "kestrand/Core.h"
#include "skarnel/EngineException.h"
#include "skarnel/Skarnel.h"
#include "win/Window.h"

namespace {
// Shared by all recording states so a test sees one sequence across clients; SetUp and Take clear
// it.
std::vector<std::string> g_calls;

// A state that records what the server calls, optionally throwing the engine's exception
// from Setup (as a failing activation does).
class RecordingState : public NPlexa::CW32SkarnelClient {
 public:
  explicit RecordingState(std::string name) : m_name(std::move(name)) {}
  void Init() override { Note("Init"); }
  void Exit() override { Note("Exit"); }
  void Enter() override { Note("Enter"); }
  void Leave() override { Note("Leave"); }
  void Logic() override {
    Note("Logic");
    if (onLogic) onLogic();
  }
  void Render() override { Note("Render"); }
  // Records the call before it can throw, so a failed activation still shows as "X.Setup".
  void Setup(NSkarnel::PresentationParameters&) override {
    Note("Setup");
    if (failSetup > 0) {
      --failSetup;
      throw g_pSkarnelExceptions->CreateGeneric(1, "RecordingState", 1);
    }
  }
  void OnExitResources() override { Note("OnExitResources"); }
  void OnInitResources() override { Note("OnInitResources"); }
  // Number of Setup calls left that throw; each throw uses one.
  int failSetup = 0;
  // Runs inside Logic, so a test can act from within a state's own frame.
  std::function<void()> onLogic;

 private:
  void Note(const char* what) { g_calls.push_back(m_name + "." + what); }
  std::string m_name;
};

win::LRESULT TestWndProc(win::HWND h, win::UINT m, win::WPARAM w, win::LPARAM l) {
  return win::DefWindowProcA(h, m, w, l);
}

// A hidden-free test window on the null device, with a clock the test moves by hand.
class ServerTest : public ::testing::Test {
 protected:
  // The window class is registered once per process through the static flag, because later SetUps
  // would fail to register it again.
  void SetUp() override {
    g_calls.clear();
    ASSERT_TRUE(win::InitVideo());
    static bool registered = false;
    if (!registered) {
      win::WNDCLASSEXA cls;
      cls.lpfnWndProc = TestWndProc;
      cls.lpszClassName = "ServerTest";
      registered = win::RegisterClassExA(&cls) != 0;
    }
    window = win::CreateWindowExA(0, "ServerTest", "test", win::WS_POPUP, 0, 0, 320, 240, nullptr, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(window, nullptr);
    win::ShowWindow(window, win::SW_SHOW);
    NSkarnel::UseNullDevice(true);
    // The engine reads time from `now`, and its own waits advance `now`, so no real time passes.
    NSkarnel::SetClockSource([this] { return now; }, [this](uint32_t ms) { now += ms; });
    server.AddClient("A", &a);
    server.AddClient("B", &b);
    ASSERT_TRUE(server.Start(window));
    // Drops the calls made while starting, so each test sees only the calls it causes.
    g_calls.clear();
  }
  void TearDown() override {
    server.Shutdown();
    NSkarnel::SetClockSource({});
    NSkarnel::UseNullDevice(false);
    win::DestroyWindow(window);
  }
  std::vector<std::string> Take() {
    auto out = g_calls;
    g_calls.clear();
    return out;
  }
  // Removes every entry that contains the substring; the tests strip Logic because the number of
  // logic steps depends on the clock.
  std::vector<std::string> Without(std::vector<std::string> calls, const std::string& what) {
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [&](const std::string& c) { return c.find(what) != std::string::npos; }),
                calls.end());
    return calls;
  }

  uint32_t now = 1000;
  win::HWND window = nullptr;
  CSkarnelManager server;
  RecordingState a{"A"}, b{"B"};
};
}  // namespace

// SelectClient only records the request, so no client exists until Update runs Setup,
// OnExitResources, OnInitResources and Enter in that order.
TEST_F(ServerTest, SwitchesOnlyAtTheEndOfTheNextUpdate) {
  server.SelectClient("A");
  EXPECT_EQ(server.CurrentClient(), nullptr);
  EXPECT_EQ(server.CurrentName(), "no client");
  server.Update();
  EXPECT_EQ(Without(Take(), "Logic"),
            (std::vector<std::string>{"A.Setup", "A.OnExitResources", "A.OnInitResources", "A.Enter"}));
  EXPECT_EQ(server.CurrentClient(), &a);
  EXPECT_EQ(server.CurrentName(), "A");

  // A state that asks for a switch in its own Logic still renders that frame and leaves after.
  a.onLogic = [this] { server.SelectClient("B"); };
  now += 17;
  server.Update();
  a.onLogic = nullptr;
  // The state that asked to switch still renders this frame, then leaves before B is set up.
  EXPECT_EQ(Without(Take(), "Logic"), (std::vector<std::string>{"A.Render", "A.Leave", "B.Setup", "B.OnExitResources",
                                                                 "B.OnInitResources", "B.Enter"}));

  // Requesting the current state does nothing.
  server.SelectClient("B");
  EXPECT_FALSE(server.IsSwitchPending());
}

// Only the last request counts, so A is never entered.
TEST_F(ServerTest, TheLastRequestBeforeAnUpdateWins) {
  server.SelectClient("A");
  server.SelectClient("B");
  server.Update();
  EXPECT_EQ(server.CurrentClient(), &b);
  EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "A.Enter"), 0);
}

// An unknown name makes A render and leave, and then no client is active; a further Update makes
// no calls.
TEST_F(ServerTest, AnUnknownNameLeavesNoClient) {
  server.SelectClient("A");
  server.Update();
  Take();
  server.SelectClient("Nowhere");
  server.Update();
  EXPECT_EQ(Without(Take(), "Logic"), (std::vector<std::string>{"A.Render", "A.Leave"}));
  EXPECT_EQ(server.CurrentClient(), nullptr);
  EXPECT_EQ(server.CurrentName(), "no client");
  server.Update();
  EXPECT_TRUE(Take().empty());
}

// The throw from Setup stops the activation at once. The request stays pending, so the next Update
// retries and, with failSetup at 0, completes.
TEST_F(ServerTest, AnEngineExceptionDuringActivationKeepsTheSwitchPending) {
  a.failSetup = 1;
  server.SelectClient("A");
  server.Update();
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.Setup"}));
  EXPECT_TRUE(server.IsSwitchPending());
  EXPECT_EQ(server.CurrentClient(), nullptr);
  // The state that failed to activate gets no Logic and no Leave before it is entered.
  now += 100;
  server.Update();
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.Setup", "A.OnExitResources", "A.OnInitResources", "A.Enter"}));
  EXPECT_FALSE(server.IsSwitchPending());
  EXPECT_EQ(server.CurrentName(), "A");
}

// Every logic step due by the clock runs before the single Render at the end; with painting off
// the steps still run but Render is skipped.
TEST_F(ServerTest, RunsTheDueLogicStepsBeforePaintingAndPaintsWithoutThem) {
  server.SelectClient("A");
  server.Update();
  Take();
  now += 50;  // about three steps of the engine's clock are due
  server.Update();
  auto calls = Take();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls.back(), "A.Render");
  calls.pop_back();
  EXPECT_GE(calls.size(), 2u);
  for (const auto& c : calls) EXPECT_EQ(c, "A.Logic");
  server.SetPaintEnabled(false);
  server.Update();
  calls = Take();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "A.Render"), 0);
}

TEST_F(ServerTest, AddClientKeepsTheFirstAndShutdownExitsEveryState) {
  RecordingState other{"Other"};
  // A second client under an existing name is ignored, so FindClient still returns the first one.
  server.AddClient("A", &other);
  EXPECT_EQ(server.FindClient("A"), &a);
  server.SelectClient("A");
  server.Update();
  Take();
  server.Shutdown();
  // Shutdown makes the active state leave, then calls Exit on every client in the order they were
  // added, and empties the table.
  EXPECT_EQ(Take(), (std::vector<std::string>{"A.Leave", "A.Exit", "B.Exit"}));
  EXPECT_EQ(server.FindClient("A"), nullptr);
  server.Start(window);  // so that TearDown's Shutdown has something to end
}

// Each successful StartEngine returns 1 and adds one use. The engine stays loaded until the last
// StopEngine. A StopEngine with nothing loaded leaves the count at 0.
TEST(EngineHost, CountsUsesAndUnloadsWithTheLast) {
  NSkarnel::UseNullDevice(true);
  ASSERT_EQ(EngineUseCount(), 0);
  EXPECT_EQ(StartEngine(), 1);
  EXPECT_EQ(StartEngine(), 1);
  EXPECT_EQ(EngineUseCount(), 2);
  StopEngine();
  EXPECT_TRUE(IsEngineLoaded());
  EXPECT_NE(g_pRenderer, nullptr);
  StopEngine();
  EXPECT_FALSE(IsEngineLoaded());
  EXPECT_EQ(g_pRenderer, nullptr);
  StopEngine();  // nothing loaded: the count goes back to 0
  EXPECT_EQ(EngineUseCount(), 0);

  // An entry that fails or throws leaves the engine unloaded.
  SetEngineEntry([](auto...) { return 0; }, [] {});
  EXPECT_EQ(StartEngine(), 0);
  EXPECT_FALSE(IsEngineLoaded());
  EXPECT_EQ(EngineUseCount(), 0);
  SetEngineEntry([](auto...) -> int { throw static_cast<NSkarnel::IBaseException*>(new NSkarnel::CEngineException(3, "entry", 1, "entry failed")); }, [] {});
  EXPECT_EQ(StartEngine(), 0);
  EXPECT_FALSE(IsEngineLoaded());
  SetEngineEntry(nullptr, nullptr);
  NSkarnel::UseNullDevice(false);
}

// "/novideo" anywhere in the line, even inside another token, chooses the start menu; the match is
// case-sensitive, and a shortened token does not match.
TEST(EntryPoint, NovideoAnywhereStartsInTheStartMenu) {
  struct Case {
    const char* line;
    const char* state;
  } cases[] = {{"", "Intro"}, {"/novideo", "StartMenu"}, {"-x /novideo -y", "StartMenu"},
               {"--foo/novideo/bar", "StartMenu"}, {"/NOVIDEO", "Intro"}, {"/novide", "Intro"}};
  for (const auto& c : cases) EXPECT_STREQ(FirstGameState(c.line), c.state) << c.line;
}

// Not fullscreen gives window mode 2 and fullscreen gives 0. The default cursor is off only when
// the colour cursor is on and the software cursor is not 2. With the default cursor on, every
// cursor id, unknown ones included, maps to a plain resource.
TEST(EntryPoint, CursorAndWindowModeFollowTheExtensionOptions) {
  struct Case {
    bool colorCursor;
    int softwareCursor;
    bool fullscreen;
    bool defaultCursor;
    int windowMode;
  } cases[] = {
      {true, 0, false, false, 2}, {true, 2, false, true, 2}, {false, 0, false, true, 2},
      {false, 2, true, true, 0},  {true, 1, true, false, 0},
  };
  for (const auto& c : cases) {
    DisplaySettings s = ChooseDisplaySettings(c.colorCursor, c.softwareCursor, c.fullscreen);
    EXPECT_EQ(s.defaultCursor, c.defaultCursor);
    EXPECT_EQ(s.windowMode, c.windowMode);
  }
  g_bDefaultCursor = true;
  EXPECT_EQ(CApplication::CursorResourceFor(IDC_SPECIAL), IDC_PLAIN_SPECIAL);
  EXPECT_EQ(CApplication::CursorResourceFor(IDC_NORMAL), IDC_PLAIN_NORMAL);
  EXPECT_EQ(CApplication::CursorResourceFor(999), IDC_PLAIN_NORMAL);
  g_bDefaultCursor = false;
  EXPECT_EQ(CApplication::CursorResourceFor(IDC_SPECIAL), IDC_SPECIAL);
}

// A game time of 0 means there is nothing to save, giving "no". Otherwise the game is saved as
// "_crash_" and reported "available", or reported "failed" if the save throws. With no hooks the
// report is "no".
TEST(EntryPoint, CrashPathReportsWhetherTheGameWasSaved) {
  struct Case {
    uint32_t gameTime;
    bool saveThrows;
    const char* expected;
  } cases[] = {{0, false, "no"}, {1234, false, "available"}, {1234, true, "failed"}};
  for (const auto& c : cases) {
    std::string saved;
    SetCrashSaveHooks([&] { return c.gameTime; },
                      [&](const char* name) {
                        if (c.saveThrows) throw CException(0, "disk full");
                        saved = name;
                      });
    CException e(0, "could not initialize 3D engine");
    AddCrashSaveInfo(e);
    EXPECT_EQ(*e.FindInfo("savegame"), c.expected);
    EXPECT_EQ(saved, c.gameTime && !c.saveThrows ? "_crash_" : "");
  }
  SetCrashSaveHooks(nullptr, nullptr);
  CException e(0, "x");
  AddCrashSaveInfo(e);
  EXPECT_EQ(*e.FindInfo("savegame"), "no");
}

// A failed check becomes a CException with code 0, whose text adds the line number, "Unknown" for
// the null file, and the module; a false CV2_CHECK throws the same type.
TEST(EntryPoint, FailedChecksBecomeProgramFaults) {
  try {
    RuntimeCheckFailed("Stack around x was corrupted", 42, nullptr, "Corvala2");
    FAIL();
  } catch (const CException& e) {
    EXPECT_EQ(e.Code(), 0);
    EXPECT_EQ(e.Text(), "Stack around x was corrupted\nLine #42\nFile:Unknown\nModule:Corvala2");
  }
  EXPECT_THROW(CV2_CHECK(1 + 1 == 3), CException);
}

// Checks only the relative order that the registry's dependency resolution has to produce, not
// full positions.
TEST(Components, StartInTheOrderTheirRegistrationsFix) {
  std::vector<std::string> names;
  for (const auto* r : NKestrand::InitRegistry().Order()) names.push_back(r->name);
  auto pos = [&](const char* n) {
    auto it = std::find(names.begin(), names.end(), n);
    EXPECT_NE(it, names.end()) << n;
    return it - names.begin();
  };
  EXPECT_LT(pos("Application"), pos("SkarnelManager"));
  EXPECT_LT(pos("SkarnelManager"), pos("Intro"));
  EXPECT_LT(pos("SkarnelManager"), pos("CV2ExtLoader"));
  EXPECT_LT(pos("SkarnelExtension"), pos("StartMenu"));
  EXPECT_LT(pos("Application"), pos("UserFiles"));
}

// The registrations of the program's long-lived components, texts exactly as the components
// give them, in the order the program makes them. The components of later subsystems join
// when they land, with these texts.
TEST(Components, RegisterUnderTheirOwnTexts) {
  // Built rows must be registered exactly once with exactly this text; rows not built may be
  // missing, but never registered twice.
  struct Row {
    const char* text;
    bool built;
  } rows[] = {
      {"Intro: Plexa, SkarnelManager, Application", true},
      {"MainGame: SkarnelManager, Application", true},
      {"Application", true},
      {"CV2ExtLoader: SkarnelManager", true},
      {"StartMenu: Plexa, SkarnelExtension, Mission, WebInterface, SkarnelManager, Application", true},
      {"UserFiles:Application", true},
      {"SkarnelManager: Application", true},
      {"MissionHandler:Application", true},
      {"NPCHandler:Application", false},
      {"ScenarioManager: StartMenu", false},
      {"BuergerVerwaltung:Application", false},
      {"QuestionStore:Application", false},
      {"GameInfo:Application", true},
      {"Globals:Application", true},
      {"MessageSystem:Application", false},
      {"RTEventSystem:Application", true},
      {"LetterHandler:Application", false},
      {"SkarnelExtension: SkarnelManager", true},
  };
  const auto& all = NKestrand::InitRegistry().Registrations();
  for (const Row& row : rows) {
    std::string name;
    std::vector<std::string> deps;
    NKestrand::ParseRegistrationText(row.text, name, deps);
    int found = 0;
    for (const auto& r : all) {
      if (r.name != name) continue;
      ++found;
      EXPECT_EQ(r.text, row.text);
    }
    EXPECT_LE(found, 1) << row.text;
    if (row.built) {
      EXPECT_EQ(found, 1) << row.text;
    }
  }
  // The names that only appear as dependencies are nobody's registration.
  for (const auto& r : all)
    for (const char* dependencyOnly : {"Plexa", "Mission", "WebInterface"}) EXPECT_NE(r.name, dependencyOnly);
}

// Running the TownTable registration's init installs an empty town table and town-site source in
// the world, and its exit removes both.
TEST(Components, TheWorldGetsItsTownTableWhenTheComponentsStart) {
  bool found = false;
  for (const auto& r : NKestrand::InitRegistry().Registrations()) {
    if (r.name != "TownTable") continue;
    found = true;
    std::ostringstream out;
    r.init(out);
    EXPECT_TRUE(GetWelt().Towns().IsInstalled());
    EXPECT_TRUE(GetWelt().Towns().IsEmpty());
    ASSERT_NE(GetTownSites(), nullptr);
    std::vector<STownSite> sites;
    GetTownSites()->GetTownSites(sites);
    EXPECT_TRUE(sites.empty());
    r.exit();
    EXPECT_FALSE(GetWelt().Towns().IsInstalled());
    EXPECT_EQ(GetTownSites(), nullptr);
  }
  EXPECT_TRUE(found);
}
