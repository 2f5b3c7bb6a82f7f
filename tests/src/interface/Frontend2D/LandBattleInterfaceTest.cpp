// The land battle's panel on the bar over a battle fought on a shipped town plot: the unit panels
// follow the player's soldiers (the figure, the men, the grave), the mouse selects and activates
// them and the tabs select by arm and order the retreat; the selection is what the battle's
// ground clicks order; the strength panel follows the armies except while the troops are chosen;
// and at the battle's end the panels let go of the soldiers before the town view frees them.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "InterfaceFixture.h"
#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/InterfaceCreature.h"
#include "Frontend2D/Ingame/LandBattleInterface.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Frontend2D/TownView/Walkers/SoldierWalker.h"
#include "plexa/StringManager.h"
#include "support/LandBattleStage.h"
#include "plexa/TextBox.h"
#include "win/Keys.h"
#include "win/Window.h"

namespace {

class LandBattleInterfaceTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    InitTextFormats();
    ASSERT_TRUE(stage.Build());
  }
  void TearDown() override {
    CSeaChartScreen::SetKeySource(nullptr, nullptr);
    stage.Tear();
    InterfaceTest::TearDown();
  }
  CLandBattleInterface& Panel() { return *stage.Panel(); }
  NPlexa::CPoint CentreOf(int panel) {
    const NPlexa::CRect r = Panel().Panel(panel).screen->AbsRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void ClickPanel(int panel) {
    const NPlexa::CPoint p = CentreOf(panel);
    Click(p.x, p.y);
  }
  void DoubleClickPanel(int panel) {
    const NPlexa::CPoint p = CentreOf(panel);
    Click(p.x, p.y);
    client->MsgLButtonDblClk(p.x, p.y, win::MK_LBUTTON);
    client->MsgLButtonUp(p.x, p.y, 0);
  }
  void ClickTab(int key) {
    const NPlexa::CRect r = Panel().GetTabButton(key)->AbsRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  std::vector<int> Selected() {
    std::vector<int> selected;
    for (int i = 0; i < CLandBattleInterface::kPanels; ++i)
      if (const CSoldierWalker* w = Panel().Panel(i).walker; w && w->IsSelected()) selected.push_back(i);
    return selected;
  }
  void HoldCtrl(bool held) {
    ctrl = held;
    CSeaChartScreen::SetKeySource([this](int vk) { return ctrl && vk == win::VK_CONTROL; }, nullptr);
  }

  landstage::SLandBattleStage stage;
  bool ctrl = false;
};

}  // namespace

TEST_F(LandBattleInterfaceTest, TenPanelsInTwoRowsOfFiveFollowThePlayersSoldiers) {
  ASSERT_TRUE(stage.ToFight(450));
  CLandBattleInterface& panel = Panel();
  const NPlexa::CDrawable* place = CBaseControl::FindDrawable("IS_Posider");
  ASSERT_NE(place, nullptr);
  for (int i = 0; i < CLandBattleInterface::kPanels; ++i) {
    const CLandBattleInterface::SUnitPanel& p = panel.Panel(i);
    ASSERT_NE(p.walker, nullptr) << i;
    EXPECT_EQ(static_cast<ILandSoldier*>(p.walker), stage.Battle()->GetSoldiers()[size_t(i)]);
    EXPECT_TRUE(p.screen->IsVisible());
    EXPECT_EQ(p.screen->Pos().x, place->Pos().x + (i % 5) * (place->Width() - 5)) << i;
    EXPECT_EQ(p.screen->Pos().y, place->Pos().y + (i / 5) * (place->Height() - 6)) << i;
    EXPECT_EQ(p.figure->Walker(), static_cast<IInterfaceWalker*>(p.walker));
    // Before the view's first frame the soldier's men are not known yet.
    EXPECT_EQ(p.health->Text(), NPlexa::g_pStringMgr->GetText("IDCV_LEER"));
  }
  // The sabre bearers first (type 36), then the musketeers (37), with their tooltips.
  EXPECT_EQ(panel.Panel(0).walker->GetType(), 36);
  EXPECT_EQ(panel.Panel(9).walker->GetType(), 37);
  EXPECT_EQ(panel.Panel(9).figure->TooltipText(), NPlexa::g_pStringMgr->GetText("IDT_POP_MUSKETENSCHUETZEN"));
  stage.ViewFrame();
  panel.Update();
  const CLandArmy& army = *stage.Battle()->GetArmy(0);
  EXPECT_EQ(panel.Panel(3).health->Text(), FormatNumber(army.units[3].hp, true));
  // The strength panel: both armies' units and men.
  int32_t knives = 0, guns = 0, knifeMen = 0, gunMen = 0;
  ASSERT_TRUE(stage.Battle()->GetArmyCounts(1, knives, guns, knifeMen, gunMen));
  EXPECT_EQ(panel.StrengthBox(CLandBattleInterface::kDefenderMusketUnits)->Text(), FormatNumber(guns, true));
  EXPECT_EQ(panel.StrengthBox(CLandBattleInterface::kDefenderSabreHealth)->Text(), FormatNumber(knifeMen, true));
  EXPECT_EQ(panel.StrengthBox(CLandBattleInterface::kAttackerSabreUnits)->Text(), FormatNumber(5, true));
  EXPECT_EQ(panel.StrengthBox(CLandBattleInterface::kAttackerMusketHealth)->Text(), FormatNumber(450, true));
}

TEST_F(LandBattleInterfaceTest, ClicksSelectCtrlClicksAddOrTakeOneAndTheSelectionIsWhatTheGroundClickOrders) {
  ASSERT_TRUE(stage.ToFight(450));
  // The battle starts with every soldier of the player selected.
  EXPECT_EQ(Selected().size(), 10u);
  // Before the view's first frame no soldier's men are known: none can be chosen yet.
  ClickPanel(2);
  EXPECT_TRUE(Selected().empty());
  stage.ViewFrame();
  ClickPanel(2);
  EXPECT_EQ(Selected(), (std::vector<int>{2}));
  EXPECT_TRUE(Panel().Panel(2).mark->IsVisible());
  EXPECT_FALSE(Panel().Panel(1).mark->IsVisible());
  HoldCtrl(true);
  ClickPanel(7);
  ClickPanel(8);
  EXPECT_EQ(Selected(), (std::vector<int>{2, 7, 8}));
  ClickPanel(7);  // a selected panel: only it goes
  EXPECT_EQ(Selected(), (std::vector<int>{2, 8}));
  // The tabs: the musketeers in addition while Ctrl is held, the sabre bearers alone without.
  ClickTab(CLandBattleInterface::kTabMuskets);
  EXPECT_EQ(Selected(), (std::vector<int>{2, 5, 6, 7, 8, 9}));
  HoldCtrl(false);
  ClickTab(CLandBattleInterface::kTabSabres);
  EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2, 3, 4}));
  ClickPanel(6);
  EXPECT_EQ(Selected(), (std::vector<int>{6}));

  // A click on open ground moves the selected unit alone.
  const SPathPos goal = stage.Battle()->GetGrid()->GetEntry();
  ASSERT_TRUE(stage.ClickGround(goal));
  const CLandArmy& army = *stage.Battle()->GetArmy(0);
  for (int i = 0; i < CLandArmy::kUnits; ++i)
    EXPECT_EQ(army.units[i].command.c == CLandUnit::MOVE, i == 6) << i;
}

TEST_F(LandBattleInterfaceTest, AFallenUnitShowsItsGraveCannotBeSelectedButADoubleClickStillCentresOnIt) {
  ASSERT_TRUE(stage.ToFight(450));
  std::vector<CSoldierWalker*> activated;
  Panel().SignalUnitActivated.connect([&](CSoldierWalker* w) { activated.push_back(w); });
  stage.Kill(4);
  stage.ViewFrame();
  Panel().Update();
  const CLandBattleInterface::SUnitPanel& dead = Panel().Panel(4);
  EXPECT_TRUE(dead.screen->IsVisible());
  EXPECT_TRUE(dead.grave->IsVisible());
  EXPECT_FALSE(dead.figure->IsVisible());
  EXPECT_FALSE(dead.health->IsVisible());
  EXPECT_FALSE(dead.textBg->IsVisible());
  EXPECT_FALSE(dead.mark->IsVisible());
  EXPECT_FALSE(Panel().Panel(3).grave->IsVisible());

  ClickPanel(4);
  EXPECT_TRUE(Selected().empty()) << "the others let go, the fallen one not taken";
  DoubleClickPanel(4);
  EXPECT_TRUE(Selected().empty());
  ASSERT_EQ(activated.size(), 1u);
  EXPECT_EQ(activated[0], dead.walker);
  // The bar centres the town view on the soldier.
  ASSERT_EQ(stage.w.peers.centres.size(), 1u);
  EXPECT_EQ(stage.w.peers.centres[0].first, float(dead.walker->PixelX()));
  EXPECT_EQ(stage.w.peers.centres[0].second, float(dead.walker->PixelY()));
  // A living one is selected by its double click and centred on too.
  DoubleClickPanel(1);
  EXPECT_EQ(Selected(), (std::vector<int>{1}));
  EXPECT_EQ(activated.size(), 2u);
}

TEST_F(LandBattleInterfaceTest, TheRetreatDisablesTheSelectionTabsChecksFleeAndTheClicksOnPanelsAreIgnored) {
  ASSERT_TRUE(stage.ToFight(450));
  ClickPanel(0);
  ClickTab(CLandBattleInterface::kTabFlee);
  EXPECT_EQ(stage.Battle()->GetState(), uint32_t(CLandBattle::kRetreat));
  EXPECT_TRUE(stage.Battle()->GetEngine()->IsRetreating());
  EXPECT_TRUE(Selected().empty());
  EXPECT_TRUE(Panel().GetTabButton(CLandBattleInterface::kTabFlee)->IsChecked());
  EXPECT_FALSE(Panel().GetTabButton(CLandBattleInterface::kTabSabres)->IsEnabled());
  EXPECT_FALSE(Panel().GetTabButton(CLandBattleInterface::kTabMuskets)->IsEnabled());
  ClickPanel(3);
  EXPECT_TRUE(Selected().empty());
  Panel().Update();
  EXPECT_FALSE(Panel().GetTabButton(CLandBattleInterface::kTabSabres)->IsEnabled());
}

TEST_F(LandBattleInterfaceTest, WhileTheTroopsAreChosenTheStrengthPanelKeepsTheDialogsFigures) {
  ASSERT_TRUE(stage.ToTroops());
  Panel().SetStrengthPanel(0, 3, 4, 120, 170);
  Panel().SetStrengthPanel(1, 1, 2, 30, 60);
  Panel().Update();
  EXPECT_EQ(Panel().StrengthBox(CLandBattleInterface::kAttackerMusketHealth)->Text(), FormatNumber(170, true));
  EXPECT_EQ(Panel().StrengthBox(CLandBattleInterface::kDefenderSabreUnits)->Text(), FormatNumber(1, true));
  for (int i = 0; i < CLandBattleInterface::kPanels; ++i) EXPECT_FALSE(Panel().Panel(i).screen->IsVisible());
  ASSERT_TRUE(stage.Answer(450));
  Panel().Update();
  EXPECT_EQ(Panel().StrengthBox(CLandBattleInterface::kAttackerMusketHealth)->Text(), FormatNumber(450, true));
}

TEST_F(LandBattleInterfaceTest, AtTheBattlesEndThePanelsLetGoOfTheSoldiersBeforeTheViewFreesThem) {
  ASSERT_TRUE(stage.ToFight(450));
  stage.ViewFrame();
  Frame(Panel().GetScreen());
  EXPECT_GT(stage.view.draws, 0);
  ClickTab(CLandBattleInterface::kTabFlee);
  // The retreat runs out and the battle ends: the view frees every soldier it made.
  ASSERT_TRUE(stage.StepToEnd());
  EXPECT_EQ(stage.view.Live(), 0u);
  for (int i = 0; i < CLandBattleInterface::kPanels; ++i) {
    EXPECT_EQ(Panel().Panel(i).walker, nullptr);
    EXPECT_EQ(Panel().Panel(i).figure->Walker(), nullptr);
  }
  // Drawn again (under the address sanitizer a freed soldier would be reported).
  const int draws = stage.view.draws;
  Frame(Panel().GetScreen());
  Panel().Update();
  Frame(Panel().GetScreen());
  EXPECT_EQ(stage.view.draws, draws);
}

TEST_F(LandBattleInterfaceTest, ABattleThatGoesWhileItsSoldiersStandLetsThePanelsGoFirst) {
  ASSERT_TRUE(stage.ToFight(450));
  stage.RemoveBattle();
  EXPECT_EQ(stage.view.Live(), 0u);
  for (int i = 0; i < CLandBattleInterface::kPanels; ++i) EXPECT_EQ(Panel().Panel(i).figure->Walker(), nullptr);
  Frame(Panel().GetScreen());
  Panel().Update();
}

TEST_F(LandBattleInterfaceTest, SoldiersTheViewLetGoOfAreNotLookedIntoThoughTheBattleStillListsThem) {
  ASSERT_TRUE(stage.ToFight(450));
  // Closed and shown again (the view leaves for a duel and comes back), its walkers freed.
  stage.w.menu->CloseLandBattleInterface();
  stage.view.DropAll();
  stage.w.menu->ShowLandBattleInterface(stage.battle);
  ASSERT_NE(stage.Panel(), nullptr);
  stage.Panel()->Update();
  EXPECT_EQ(stage.Battle()->GetSoldiers().size(), 20u);
  for (int i = 0; i < CLandBattleInterface::kPanels; ++i) {
    EXPECT_EQ(Panel().Panel(i).walker, nullptr);
    EXPECT_FALSE(Panel().Panel(i).screen->IsVisible());
  }
  Frame(Panel().GetScreen());
}
