#include <gtest/gtest.h>

#include "App/Intro.h"
#include "App/SkarnelManager.h"
#include "kestrand/Core.h"

namespace {
// A server double that only notes the state selected.
class NoteServer : public CSkarnelManager {
 public:
  void SelectClient(const std::string& name) override { selected.push_back(name); }
  std::vector<std::string> selected;
};

class IntroTest : public ::testing::Test {
 protected:
  void SetUp() override { NKestrand::PluginManager().Register<ISkarnelServer>("SkarnelManager", &server); }
  void TearDown() override { NKestrand::PluginManager().Remove("SkarnelManager"); }
  NoteServer server;
  CIntro intro;
};
}  // namespace

TEST_F(IntroTest, SkipsMissingVideosAndSelectsTheStartMenuAfterThreeStepsPlusOne) {
  intro.Enter();
  EXPECT_EQ(intro.Playlist().size(), 3u);
  EXPECT_FALSE(server.IsPaintEnabled());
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
  for (int type = 2; type <= 8; ++type) {
    NPlexa::CEvent e(type);
    EXPECT_EQ(window.SendEvent(&e), type == NPlexa::EVENT_MOUSE_UP) << type;
  }
}
