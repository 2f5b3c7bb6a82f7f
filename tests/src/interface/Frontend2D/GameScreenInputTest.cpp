// The game screen's raw input: named input locks, the screen-edge zones, drag scrolling, the
// keyboard convoy groups and the cycling through the player's convoys.

#include <gtest/gtest.h>

#include <set>

#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "InterfaceFixture.h"
#include "Synchronisation/Synchronisation.h"
#include "support/GameMenuWorld.h"
#include "win/Keys.h"

namespace {
class GameScreenInputTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    w.Build();
    CSeaChartScreen::SetKeySource([this](int key) { return held.count(key) != 0; }, {});
    CGameScreen::SetCursorSource([this] { return inside; });
  }
  void TearDown() override {
    CSeaChartScreen::SetKeySource({}, {});
    CGameScreen::SetCursorSource({});
    w.Tear();
    InterfaceTest::TearDown();
  }
  CGameScreen& Screen() { return *w.screen; }
  bool ChartInput() { return Screen().GetSeaChartPage()->IsInputEnabled() && Screen().GetSeaChartPage()->IsKeyboardEnabled(); }

  gamemenu::SGameMenuWorld w;
  std::set<int> held;
  bool inside = true;
};
}  // namespace

TEST_F(GameScreenInputTest, LocksSwitchThePagesInputUntilTheLastNameIsPopped) {
  Screen().PushInputLock("NpcDialog");
  Screen().PushInputLock("Warehouse");
  EXPECT_FALSE(ChartInput());
  EXPECT_FALSE(w.peers.townInput);
  Screen().PopInputLock("Warehouse");
  EXPECT_FALSE(ChartInput());
  Screen().PopInputLock("NpcDialog");
  EXPECT_TRUE(ChartInput());
  EXPECT_TRUE(w.peers.townInput);
  // A name held twice goes with one pop; popping a name not held switches input on too.
  Screen().PushInputLock("DockYard");
  Screen().PushInputLock("DockYard");
  Screen().PopInputLock("DockYard");
  EXPECT_FALSE(Screen().IsInputLocked());
  EXPECT_TRUE(ChartInput());
  Screen().GetSeaChartPage()->SetKeyboardEnabled(false);
  Screen().PopInputLock("lock");
  EXPECT_TRUE(ChartInput());
}

TEST_F(GameScreenInputTest, AnEdgeZoneAnswersFromItsSecondCallAndCornersComeFirst) {
  struct SCase {
    NPlexa::CPoint point;
    int32_t zone;
  };
  // The first point only arms the mouse.
  EXPECT_EQ(Screen().GetEdgeScrollZone({500, 400}), 0);
  for (const SCase c : {SCase{{2, 2}, 5}, SCase{{1020, 3}, 6}, SCase{{3, 765}, 7}, SCase{{1020, 765}, 8},
                        SCase{{30, 2}, 5}, SCase{{2, 300}, 1}, SCase{{500, 2}, 2}, SCase{{1020, 300}, 3},
                        SCase{{500, 766}, 4}, SCase{{500, 400}, 0}}) {
    EXPECT_EQ(Screen().GetEdgeScrollZone({500, 400}), 0);
    EXPECT_EQ(Screen().GetEdgeScrollZone(c.point), 0) << c.point.x << "," << c.point.y;
    EXPECT_EQ(Screen().GetEdgeScrollZone(c.point), c.zone) << c.point.x << "," << c.point.y;
  }
  // Outside the window, or with edge scrolling switched off, nothing scrolls.
  inside = false;
  EXPECT_EQ(Screen().GetEdgeScrollZone({2, 2}), 0);
  EXPECT_EQ(Screen().GetEdgeScrollZone({2, 2}), 0);
}

TEST_F(GameScreenInputTest, GroupDigitsSelectOrGoToTheirConvoy) {
  CKonvoi& near = w.world->AddTraderConvoy(w.player, w.town, {2});
  CKonvoi& far = w.world->AddTraderConvoy(w.player, w.town, {2});
  CSelectionManager& selection = *Screen().GetSelectionManager();
  Screen().SetCurrentTown(w.town);
  Screen().SetViewMode(CGameScreen::VIEW_TOWN);
  // Ctrl and a digit keep the first selected convoy in the group.
  selection.SelectConvoy(near.GetHandle());
  held.insert(win::VK_CONTROL);
  EXPECT_FALSE(Screen().OnDigitKey(0x33));
  held.clear();
  EXPECT_EQ(selection.GetGroupConvoy(2), near.GetHandle());
  for (int32_t key : {0x30, 0x60, 0x41}) EXPECT_FALSE(Screen().OnDigitKey(key)) << key;  // 0 is no group
  selection.SelectConvoy(far.GetHandle());
  Screen().OnDigitKey(0x63);  // keypad 3: the group's convoy is selected
  EXPECT_EQ(selection.GetFirstConvoy(), near.GetHandle());
  EXPECT_EQ(Screen().GetViewMode(), CGameScreen::VIEW_TOWN);
  Screen().OnDigitKey(0x33);  // again: already selected, so to the chart
  EXPECT_EQ(Screen().GetViewMode(), CGameScreen::VIEW_CHART);
  // Under a lock no digit is a group key.
  Screen().PushInputLock("lock");
  selection.SelectConvoy(far.GetHandle());
  Screen().OnDigitKey(0x33);
  EXPECT_EQ(selection.GetFirstConvoy(), far.GetHandle());
}

TEST_F(GameScreenInputTest, TabCyclesThePlayersConvoysInTownWithTheGuardLast) {
  CKonvoi& a = w.world->AddTraderConvoy(w.player, w.town, {2});
  CKonvoi& b = w.world->AddTraderConvoy(w.player, w.town, {2});
  CSelectionManager& selection = *Screen().GetSelectionManager();
  Screen().SetCurrentTown(w.town);
  Screen().SetViewMode(CGameScreen::VIEW_TOWN);
  // Later convoys of the town's list go to the front.
  EXPECT_EQ(Screen().NextConvoyInTown(w.town, CConvoyHandle(), false, false), b.GetHandle());
  selection.SelectConvoy(b.GetHandle());
  Screen().OnCycleKey();
  EXPECT_EQ(selection.GetFirstConvoy(), a.GetHandle());
  Screen().OnCycleKey();
  EXPECT_EQ(selection.GetFirstConvoy(), b.GetHandle());
  held.insert(win::VK_SHIFT);
  Screen().OnCycleKey();
  EXPECT_EQ(selection.GetFirstConvoy(), a.GetHandle());
  EXPECT_EQ(Screen().NextConvoyInTown(CStadtHandle(), a.GetHandle(), false, false), CConvoyHandle());
  // A picked town selects its next convoy, every state counted.
  selection.ClearConvoys(false);
  Screen().OnTownPicked(w.town);
  EXPECT_EQ(selection.GetFirstConvoy(), b.GetHandle());
}

TEST_F(GameScreenInputTest, DraggingWithTheRightButtonScrollsTheChart) {
  Screen().SetViewMode(CGameScreen::VIEW_CHART);
  CSeaChartScreen& chart = *Screen().GetSeaChartPage();
  chart.SetViewOrigin(1000, 1000);
  NPlexa::CMouseEvent down(NPlexa::EVENT_MOUSE_DOWN, {400, 300}, NPlexa::MOUSE_RIGHT);
  NPlexa::CMouseEvent move(NPlexa::EVENT_MOUSE_MOVE, {380, 290}, NPlexa::MOUSE_RIGHT);
  NPlexa::CMouseEvent up(NPlexa::EVENT_MOUSE_UP, {380, 290}, NPlexa::MOUSE_RIGHT);
  EXPECT_FALSE(Screen().EventFilter(nullptr, &down));
  EXPECT_TRUE(Screen().IsDragScrolling());
  EXPECT_FALSE(chart.IsFollowing());
  EXPECT_EQ(Screen().GetEdgeScrollZone({2, 2}), 0);  // no edge scrolling while dragging
  Screen().EventFilter(nullptr, &move);
  EXPECT_EQ(chart.GetViewOrigin(), (NPlexa::CPoint{1060, 1030}));  // the chart scrolls three times the drag
  Screen().EventFilter(nullptr, &up);
  EXPECT_FALSE(Screen().IsDragScrolling());
  EXPECT_TRUE(chart.IsFollowing());
  // With a game-menu window open the right button does not drag.
  w.menu->ChangeOpenCount(true);
  Screen().EventFilter(nullptr, &down);
  EXPECT_FALSE(Screen().IsDragScrolling());
}

TEST_F(GameScreenInputTest, TheMinimapsClicksAreTheChartsOrders) {
  CKonvoi& convoy = w.world->AddTraderConvoy(w.player, w.town, {2});
  const CStadtHandle other = w.world->AddTownAt(1, CMapPos(900, 900)).GetHandle();
  CSelectionManager& selection = *Screen().GetSelectionManager();
  Screen().SetCurrentTown(w.town);
  Screen().SetViewMode(CGameScreen::VIEW_TOWN);
  ASSERT_NE(w.map, nullptr);
  selection.SelectConvoy(convoy.GetHandle());
  // A left click on the minimap's sea leaves the town for the chart and keeps the selection.
  w.map->SignalSeaClicked.emit(NPlexa::CPoint{1500, 1300}, 1);
  EXPECT_EQ(Screen().GetViewMode(), CGameScreen::VIEW_CHART);
  EXPECT_EQ(selection.GetFirstConvoy(), convoy.GetHandle());
  // A right click on another town sends the selected convoy there.
  const auto queued = [] {
    std::vector<CAction> out;
    for (const CActionBlock* b = &GetSynchronisation().GetActionQueue(); b; b = b->GetNext())
      for (uint16_t i = 0; i < b->GetCount(); ++i) out.push_back(b->GetRecord(i));
    return out;
  };
  const size_t before = queued().size();
  w.map->SignalTownOrder.emit(other);
  const std::vector<CAction> after = queued();
  ASSERT_EQ(after.size(), before + 1);
  EXPECT_EQ(after.back().m_iType, CAction::kMoveTo);
  EXPECT_EQ(after.back().m_uFirst, convoy.GetHandle().GetValue());
  EXPECT_EQ(after.back().m_uSecond, other.GetValue());
  GetSynchronisation().ClearActionQueue();
}

TEST_F(GameScreenInputTest, TheHotkeysRunOnlyInTheirViews) {
  struct SCase {
    int32_t action, view;
    bool enabled;
  };
  for (const SCase c : {SCase{0, 1, true}, SCase{0, 6, false}, SCase{13, 2, true}, SCase{13, 1, false},
                        SCase{14, 3, true}, SCase{14, 2, false}, SCase{16, 1, true}, SCase{18, 2, true},
                        SCase{19, 3, false}, SCase{22, 6, true}}) {
    Screen().SetViewMode(c.view);
    EXPECT_EQ(Screen().IsHotkeyEnabled(c.action), c.enabled) << c.action << " in " << c.view;
  }
}
