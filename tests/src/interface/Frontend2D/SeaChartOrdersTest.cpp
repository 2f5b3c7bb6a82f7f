// Orders from the sea chart against the real action queue: clicks on the sea, on convoys and
// on towns with the player's and foreign convoys selected, and the way-points laid with Ctrl.

#include "SeaChartWorld.h"

using SeaChartOrdersTest = SeaChartWorldTest<InterfaceTest>;

TEST_F(SeaChartOrdersTest, ClicksOnTheSea) {
  const uint32_t none = 0xFFFF;
  // Two own and one foreign convoy: one move order per own convoy, in selection order.
  Select({own1, foreign, own2});
  screen->OnSeaClicked(sea.x, sea.y, 2, false);
  EXPECT_EQ(New(), (std::vector<SOrder>{{0, own1.GetValue(), none, sea.x, sea.y}, {0, own2.GetValue(), none, sea.x, sea.y}}));
  // Land: nothing, and the selection stays.
  start = Queue().size();
  screen->OnSeaClicked(land.x, land.y, 2, false);
  EXPECT_TRUE(New().empty());
  EXPECT_EQ(selection->GetConvoys().size(), 3u);
  // A convoy in battle orders nothing.
  Select({own1});
  own1.Get()->SetState(IWorldConvoys::kStateInBattle);
  screen->OnSeaClicked(sea.x, sea.y, 2, false);
  EXPECT_TRUE(New().empty());
  own1.Get()->SetState(0);
  // A left click from the minimap keeps the selection and leaves the town view.
  screen->SetCurrentTown(home);
  screen->SetViewMode(CGameScreen::VIEW_TOWN);
  screen->OnSeaClicked(sea.x, sea.y, 1, true);
  EXPECT_EQ(screen->GetViewMode(), CGameScreen::VIEW_CHART);
  EXPECT_EQ(selection->GetConvoys().size(), 1u);
  // The same click on the chart clears it.
  screen->OnSeaClicked(sea.x, sea.y, 1, false);
  EXPECT_TRUE(selection->GetConvoys().empty());
}

TEST_F(SeaChartOrdersTest, ClicksOnConvoysSelectOrAttack) {
  screen->OnConvoyClicked(own1, 1);
  EXPECT_EQ(selection->GetConvoys(), (std::vector<CConvoyHandle>{own1}));
  screen->OnConvoyClicked(own2, 1 | 8);
  EXPECT_EQ(selection->GetConvoys(), (std::vector<CConvoyHandle>{own1, own2}));
  // A right click on a foreign convoy: the first selected one attacks it.
  screen->OnConvoyClicked(foreign, 2);
  EXPECT_EQ(New(), (std::vector<SOrder>{{1, own1.GetValue(), foreign.GetValue(), 0, 0}}));
  // On one of the player's own: nothing; with a foreign convoy first: nothing.
  start = Queue().size();
  screen->OnConvoyClicked(own2, 2);
  Select({foreign2, own1});
  screen->OnConvoyClicked(foreign, 2);
  EXPECT_TRUE(New().empty());
  // A row of the overview selection: 0 is a left click, 1 a right click, others nothing.
  screen->OnConvoyMarkerClicked(0, own2);
  EXPECT_EQ(selection->GetConvoys(), (std::vector<CConvoyHandle>{own2}));
  screen->OnConvoyMarkerClicked(7, own1);
  EXPECT_EQ(selection->GetConvoys(), (std::vector<CConvoyHandle>{own2}));
}

TEST_F(SeaChartOrdersTest, WaypointsWithCtrl) {
  // Without one of the player's convoys: no cross.
  Select({foreign});
  ctrl = true;
  screen->OnSeaClicked(sea.x, sea.y, 2, false);
  EXPECT_EQ(Crosses(), 0);
  EXPECT_TRUE(New().empty());
  EXPECT_TRUE(screen->FinishWaypointMode());
  // Eleven clicks lay ten way-points, numbered 1 to 10, for the last own convoy.
  Select({own1, own2, foreign});
  start = Queue().size();
  for (int i = 0; i < 11; ++i) screen->OnSeaClicked(sea.x, sea.y, 2, false);
  const std::vector<SOrder> laid = New();
  ASSERT_EQ(laid.size(), 10u);
  EXPECT_EQ(laid.front(), (SOrder{2, own2.GetValue(), player.GetValue(), sea.x, sea.y}));
  ASSERT_EQ(Crosses(), 10);
  CSeaChartScreen& page = *screen->GetSeaChartPage();
  EXPECT_EQ(static_cast<CSeekarteKreuz*>(page.WaypointLayer.Find(0))->GetText(), u"1");
  EXPECT_EQ(static_cast<CSeekarteKreuz*>(page.WaypointLayer.Find(9))->GetText(), u"10");
  // Releasing Ctrl, as the game screen's input filter hears it: the first two take the list,
  // the third gets the end marker. Another key's release passes on.
  start = Queue().size();
  NPlexa::CKeyEvent shiftUp(NPlexa::EVENT_KEY_UP, win::VK_SHIFT), ctrlUp(NPlexa::EVENT_KEY_UP, win::VK_CONTROL);
  EXPECT_FALSE(screen->EventFilter(nullptr, &shiftUp));
  EXPECT_TRUE(screen->EventFilter(nullptr, &ctrlUp));
  EXPECT_EQ(New(), (std::vector<SOrder>{{3, player.GetValue(), own1.GetValue(), 0, 0},
                                         {3, player.GetValue(), own2.GetValue(), 0, 0},
                                         {2, foreign.GetValue(), player.GetValue(), -1, -1}}));
  EXPECT_EQ(Crosses(), 0);
  EXPECT_FALSE(screen->IsWaypointMode());
  EXPECT_FALSE(screen->OnCtrlReleased(win::VK_CONTROL));
}

TEST_F(SeaChartOrdersTest, ClicksOnTowns) {
  // The first selected convoy lies in the town: its trade screen opens.
  Select({own1});
  screen->OnTownClicked(home, 2);
  EXPECT_EQ(menu.trades, std::vector<CStadtHandle>{home});
  // Another town: the convoy sails there; the crosses go and the scripts hear of it.
  screen->GetSeaChartPage()->AddWaypointCross(0, sea.x, sea.y, u"1", false);
  screen->OnTownClicked(other, 2);
  EXPECT_EQ(New(), (std::vector<SOrder>{{0, own1.GetValue(), other.GetValue(), 4000, 0}}));
  EXPECT_EQ(Crosses(), 0);
  ASSERT_FALSE(g_menuEvents.empty());
  EXPECT_EQ(g_menuEvents.back(), std::make_tuple(MENU_ACTION_TOWN_RCLICK, int32_t(other.GetValue()), -1));
  // In battle: nothing at all, not even the trade screen.
  start = Queue().size();
  own1.Get()->SetState(IWorldConvoys::kStateInBattle);
  screen->OnTownClicked(other, 2);
  EXPECT_TRUE(New().empty());
  EXPECT_EQ(menu.trades.size(), 1u);
  own1.Get()->SetState(0);
  // A left click enters a town the player may enter.
  screen->OnTownClicked(home, 1);
  EXPECT_EQ(screen->GetViewMode(), CGameScreen::VIEW_TOWN);
}

TEST_F(SeaChartOrdersTest, TheEndMarkerDoesNotStartAConvoyInBattle) {
  world->AddTraderConvoy(player, home, {2});
  CAction point;
  point.m_iType = CAction::kWaypoint;
  point.m_uFirst = own1.GetValue();
  point.m_uSecond = player.GetValue();
  point.m_sX = sea.x;
  point.m_sY = sea.y;
  point.Execute();
  own1.Get()->SetState(IWorldConvoys::kStateInBattle);
  CAction end = point;
  end.m_sX = end.m_sY = -1;
  end.Execute();
  EXPECT_EQ(own1.Get()->GetState(), IWorldConvoys::kStateInBattle);
  EXPECT_EQ(own1.Get()->GetCourse(), nullptr);
}
