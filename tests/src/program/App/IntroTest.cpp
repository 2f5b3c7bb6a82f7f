/*
 * Tests drive the intro by hand: each calls Enter, steps Logic itself and ends with Leave. A
 * server double registered under "SkarnelManager" records the client the intro selects, so nothing
 * switches. The fixture empties the archives, so every logo is missing unless a test points disc
 * search at a folder of clips. A test that moves time sets the source to the fixture's counter.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "App/Intro.h"
#include "App/SkarnelManager.h"
#include "kestrand/Core.h"
#include "plexa/ArchiveManager.h"
#include "support/BuildTree.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"
#include "win/Time.h"

namespace {
// A server double that only notes the state selected.
class NoteServer : public CSkarnelManager {
 public:
  // Records the name only; paint state stays with the base class, which the first test reads.
  void SelectClient(const std::string& name) override { selected.push_back(name); }
  std::vector<std::string> selected;
};

class IntroTest : public ::testing::Test {
 protected:
  // No archives: every logo is missing unless a test gives a folder of clips.
  void SetUp() override {
    // Reset first, so a disc folder set by an earlier test cannot make logos found here.
    NPlexa::g_pArchiveMgr->Reset();
    NKestrand::PluginManager().Register<ISkarnelServer>("SkarnelManager", &server);
  }
  void TearDown() override {
    NKestrand::PluginManager().Remove("SkarnelManager");
    NPlexa::g_pArchiveMgr->Reset();
    // The time source lambda captures this fixture, so it is cleared before the fixture goes away.
    win::SetTimeSource({});
  }
  NoteServer server;
  CIntro intro;
  // Start value for the time source; tests move it forward by hand to carry a clip towards its
  // end.
  uint32_t now = 5000;
};
}  // namespace

TEST_F(IntroTest, SkipsMissingVideosAndSelectsTheStartMenuAfterThreeStepsPlusOne) {
  intro.Enter();
  EXPECT_EQ(intro.Playlist().size(), 3u);
  EXPECT_FALSE(server.IsPaintEnabled());
  // With no archives, each step drops one missing logo. Three steps select nothing, and the fourth
  // picks the start menu.
  for (int step = 0; step < 3; ++step) {
    intro.Logic();
    EXPECT_TRUE(server.selected.empty()) << step;
  }
  intro.Logic();
  EXPECT_EQ(server.selected, std::vector<std::string>{"StartMenu"});
  intro.Leave();
  EXPECT_TRUE(server.IsPaintEnabled());
}

TEST_F(IntroTest, AClickOrAKeySkipsEverything) {
  intro.Enter();
  // A button-up empties the playlist at once, but the switch waits for the next Logic call.
  intro.MsgLButtonUp(10, 10, 0);
  EXPECT_TRUE(intro.Playlist().empty());
  intro.Logic();
  EXPECT_EQ(server.selected, std::vector<std::string>{"StartMenu"});
  intro.MsgKeyUp(0x20);  // changes nothing once the switch is pending
  EXPECT_TRUE(intro.Playlist().empty());
  intro.Leave();
}

TEST_F(IntroTest, SwallowsOnlyMouseUpEventsOfTheLibrary) {
  NPlexa::CObject window("window");
  window.InstallEventFilter(&intro);
  // Types 2 to 8 are sent. Only the mouse-up event is reported as handled, so the others still
  // reach the window.
  for (int type = 2; type <= 8; ++type) {
    NPlexa::CEvent e(type);
    EXPECT_EQ(window.SendEvent(&e), type == NPlexa::EVENT_MOUSE_UP) << type;
  }
}

TEST_F(IntroTest, ADamagedOrMissingLogoIsSkippedWithALineInTheLogAndTheNextOnePlays) {
  // The maker's clip cut short, the publisher's missing, the last one whole.
  TempTree data("intro_clips");
  std::filesystem::create_directories(data.Root() / "videos");
  auto shipped = [](const char* name) {
    std::ifstream in(SourcePath(std::string("data/videos/") + name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string maker = shipped("kestrand.wmv");
  ASSERT_GT(maker.size(), 1000u);
  // 100 bytes cut from its end mark the maker's clip as damaged. The publisher's file is never
  // written, so it counts as missing.
  std::ofstream(data.Root() / "videos/kestrand.wmv", std::ios::binary) << maker.substr(0, maker.size() - 100);
  std::ofstream(data.Root() / "videos/nvidia.wmv", std::ios::binary) << shipped("nvidia.wmv");
  NPlexa::g_pArchiveMgr->SetDiscFolder(data.Root().string());
  NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
  win::SetTimeSource([this] { return now; });
  CLogCapture log;

  intro.Enter();
  // Each Logic call tries one file. The damaged one and the missing one each log a single line and
  // play nothing; the third plays.
  intro.Logic();
  EXPECT_EQ(intro.PlayingFile(), "");
  EXPECT_EQ(log.Count("'videos/kestrand.wmv' is damaged"), 1u) << log.Text();
  intro.Logic();
  EXPECT_EQ(intro.PlayingFile(), "");
  EXPECT_EQ(log.Count("'videos/publisher.wmv' is missing"), 1u) << log.Text();
  intro.Logic();
  EXPECT_EQ(intro.PlayingFile(), "videos/nvidia.wmv");
  // It plays to its end, then the start menu follows.
  now += 1000;
  intro.Logic();
  EXPECT_EQ(intro.PlayingFile(), "videos/nvidia.wmv");
  EXPECT_TRUE(server.selected.empty());
  now += 10000;
  intro.Logic();
  EXPECT_EQ(server.selected, std::vector<std::string>{"StartMenu"});
  intro.Leave();
}
