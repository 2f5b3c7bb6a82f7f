// The scenario page: the game's scenarios listed with their done marks, the information panel
// beside the list, the set-up plank enabled only with a choice, and the chosen scenario applied
// to the game information on the way to its set-up.

#include <gtest/gtest.h>

#include "Frontend2D/MainMenu/ScenarioChoice.h"
#include "Frontend2D/MainMenu/ScenarioInfoPanel.h"
#include "MenuFixture.h"
#include "missions/ScenarioManager.h"
#include "plexa/IniFile.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"

namespace {
class ScenarioChoiceTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    GetScenarioManager().Init();
    ASSERT_EQ(GetScenarioManager().GetCount(), 3u);
  }
  void TearDown() override {
    menu.Close();
    GetScenarioManager().Init(NPlexa::CIniFile(""));
    MenuTest::TearDown();
  }
  CScenarioChoice& OpenScenarios() {
    menu.Open(false, true, true);
    Settle();
    Press(CMainMenu::BUTTON_SCENARIO);
    Settle();
    return *menu.ScenarioChoice();
  }
  std::u16string State(int entry) {
    return static_cast<NPlexa::CTextBox*>(menu.ScenarioChoice()->FindEntryControl(entry, "SZE_TxtState"))->Text();
  }
  // Frames until the information panel has come to rest.
  void SlideEnds() {
    for (int i = 0; i < 500 && menu.Screen()->InfoMover().IsRunning(); ++i) Step();
    EXPECT_FALSE(menu.Screen()->InfoMover().IsRunning());
  }
  std::u16string Title(uint32_t index) {
    std::u16string title;
    GetScenarioManager().GetTitle(index, title);
    return title;
  }
};

TEST_F(ScenarioChoiceTest, TheChoiceFillsThePanelAndEnablesTheSetUp) {
  CScenarioChoice& choice = OpenScenarios();
  CScenarioInfoPanel* info = menu.ScenarioInfo();
  ASSERT_NE(info, nullptr);
  ASSERT_EQ(choice.Entries().size(), 3u);
  EXPECT_EQ(static_cast<NPlexa::CTextBox*>(choice.FindEntryControl(1, "SZE_TxtName"))->Text(), Title(1));
  // Without a choice: no set-up, two empty texts, no panel.
  EXPECT_FALSE(PlankEnabled(CMainMenu::BUTTON_START));
  EXPECT_TRUE(info->Caption()->Text().empty());
  EXPECT_TRUE(info->Description()->Text().empty());
  EXPECT_EQ(menu.Screen()->InfoPanel(), nullptr);

  const NPlexa::CRect row = choice.FindEntry(0)->drawable->AbsRect();
  Click((row.left + row.right) / 2, (row.top + row.bottom) / 2);
  EXPECT_TRUE(PlankEnabled(CMainMenu::BUTTON_START));
  EXPECT_EQ(menu.Screen()->InfoPanel(), info);
  EXPECT_EQ(info->Caption()->Text(), Title(0));
  std::u16string description;
  GetScenarioManager().GetDescription(0, description);
  EXPECT_EQ(info->Description()->Text(), description);
  SlideEnds();
  const NPlexa::CPoint placed = info->GetScreen()->Pos();

  // Another entry: the panel stays where it is, with the other scenario's texts.
  choice.Select(choice.FindEntry(2));
  SlideEnds();
  EXPECT_EQ(menu.Screen()->InfoPanel(), info);
  EXPECT_TRUE(info->GetScreen()->IsVisible());
  EXPECT_EQ(info->GetScreen()->Pos(), placed);
  EXPECT_EQ(info->Caption()->Text(), Title(2));

  // No entry: the panel empties and slides away.
  choice.Select(nullptr);
  EXPECT_FALSE(PlankEnabled(CMainMenu::BUTTON_START));
  EXPECT_TRUE(info->Caption()->Text().empty());
  EXPECT_EQ(menu.Screen()->InfoPanel(), nullptr);
}

TEST_F(ScenarioChoiceTest, TheDoneMarksAreTheOptionsBitsForTheFirstThirtyTwo) {
  GetOptions().Settings().scenarioGoals = 1u << 1;
  OpenScenarios();
  const std::u16string done = NPlexa::g_pStringMgr->GetText("IDCV_MM_SCENARIO_DONE");
  const std::u16string open = NPlexa::g_pStringMgr->GetText("IDCV_MM_SCENARIO_UNDONE");
  EXPECT_EQ(State(0), open);
  EXPECT_EQ(State(1), done);
  EXPECT_EQ(State(2), open);
  // A list longer than the mask: the later scenarios are not done, whatever the bits say.
  GetOptions().Settings().scenarioGoals = 0xFFFFFFFFu;
  for (const auto& [index, marked] : std::vector<std::pair<uint32_t, bool>>{{0, true}, {31, true}, {32, false}, {40, false}})
    EXPECT_EQ(CScenarioChoice::IsDone(index), marked) << index;
}

TEST_F(ScenarioChoiceTest, TheThirdScenarioIsSetUpAsGameTypeFour) {
  CScenarioChoice& choice = OpenScenarios();
  choice.Select(choice.FindEntry(2));
  Press(CMainMenu::BUTTON_START);
  Settle();
  EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_NEW_GAME));
  const CGameInfo& info = GetGameInfo();
  EXPECT_EQ(info.m_uGameKind, 4);
  EXPECT_TRUE(info.m_bScenario);
  EXPECT_EQ(info.m_iStartTown, GetScenarioManager().GetInfo(2)->start_town);
  EXPECT_FALSE(info.m_abChoices[CGameInfo::kChoiceStartTown]);
  // The scenario's panel stays beside its set-up; the list has gone.
  EXPECT_EQ(menu.ScenarioChoice(), nullptr);
  ASSERT_NE(menu.ScenarioInfo(), nullptr);
  EXPECT_EQ(menu.ScenarioInfo()->Caption()->Text(), Title(2));
  EXPECT_TRUE(menu.ScenarioInfo()->GetScreen()->IsVisible());
  // Back on the scenario page the choice starts afresh.
  Press(CMainMenu::BUTTON_BACK);
  Settle();
  EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_SCENARIO));
  EXPECT_EQ(menu.ScenarioChoice()->Selected(), nullptr);
  EXPECT_EQ(menu.Screen()->InfoPanel(), nullptr);
}

TEST_F(ScenarioChoiceTest, ADoubleClickOnAnEntryLeadsToItsSetUp) {
  CScenarioChoice& choice = OpenScenarios();
  const NPlexa::CRect row = choice.FindEntry(1)->drawable->AbsRect();
  const int x = (row.left + row.right) / 2, y = (row.top + row.bottom) / 2;
  Click(x, y);
  client->MsgLButtonDblClk(x, y, win::MK_LBUTTON);
  Settle();
  EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_NEW_GAME));
  EXPECT_EQ(GetGameInfo().m_uGameKind, 3);
}
}  // namespace

namespace {
// A script that ends the game asking for the scenarios (Global_EndGame (1)) has the start menu
// open once on the scenario page, with its list.
TEST_F(ScenarioChoiceTest, TheStartMenuOpensOnceOnTheScenariosWhenAScriptAsked) {
  CMainMenu::SetStartPage(CMainMenu::PAGE_SCENARIO);
  menu.Open(false, true, true);
  Settle();
  EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_SCENARIO));
  ASSERT_NE(menu.ScenarioChoice(), nullptr);
  EXPECT_EQ(menu.ScenarioChoice()->Entries().size(), 3u);
  menu.Close();
  menu.Open(false, true, true);
  Settle();
  EXPECT_EQ(menu.Page(), uint32_t(CMainMenu::PAGE_MAIN));
}
}  // namespace
