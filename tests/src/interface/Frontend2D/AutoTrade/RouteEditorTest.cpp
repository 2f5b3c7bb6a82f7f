// The route editing controller without its screens: towns clicked become stations of the
// convoy's route at once, which the convoy then sails; moves and removals of stations; the
// route goods; the draft read from a route and written back; the amounts the route takes; the
// game paused for the editor.

#include <set>

#include "Frontend2D/AutoTrade/AutoHandelConsole.h"
#include "Frontend2D/AutoTrade/AutoHandelKarte.h"
#include "RouteEditorFixture.h"
#include "Simulation/Ships/Schiff.h"
#include "kestrand/Exception.h"

// Each town clicked joins the live route at once with the next id, so two clicks give stations 100
// and 101.
TEST_F(RouteEditorTest, TwoTownsClickedMakeARouteTheConvoySailsAndThatSurvivesASave) {
  CAutoTradeCenter& c = Centre();
  c.OnMapTownClicked(towns[0]);
  c.OnMapTownClicked(towns[1]);
  ASSERT_EQ(RouteTowns(), (std::vector<CStadtHandle>{towns[0], towns[1]}));
  // The first town of an empty route repairs, the second does not.
  EXPECT_TRUE(Route().GetStation(0)->GetRepair());
  EXPECT_FALSE(Route().GetStation(1)->GetRepair());
  EXPECT_EQ(DraftIds(), (std::vector<int32_t>{100, 101}));
  // Every one of the twenty goods of the new station starts automatic.
  for (uint8_t g = 0; g < 20; ++g) EXPECT_EQ(Route().GetStation(1)->GetGoodState(g), AUTOTRADE_GOOD_AUTOMATIC);

  c.ActivateCurrentRoute(true);
  ASSERT_TRUE(Route().IsActive());
  std::set<uint8_t> visited;
  // Ticks whole days, at most twenty, until both station indices have been seen while the convoy
  // lies in a town.
  for (int day = 0; day < 20 && visited.size() < 2; ++day)
    for (uint32_t t = 0; t < CWelt::kTicksPerDay; ++t) {
      GetWelt().Tick();
      if (Convoy().GetState() == SHIPSTATE_TOWN) visited.insert(Route().GetCurrentStation());
    }
  EXPECT_EQ(visited, (std::set<uint8_t>{0, 1}));
  EXPECT_TRUE(Route().IsActive());

  const Bytes saved = SaveBlock();
  // The load reads from a copy, so saved stays intact for comparing with the block written after
  // the load.
  Bytes copy = saved;
  MemStream in(copy.data(), copy.size());
  Route().Load(in, 2000);
  EXPECT_EQ(SaveBlock(), saved);
}

TEST_F(RouteEditorTest, MovingAStationStopsTheRouteOnlyWhenTheOrderChanges) {
  struct SCase {
    const char* what;
    int32_t after, moved;
    std::vector<int> order;  // town indices afterwards
    bool stopped;
  };
  // Only the last two cases change the order, and only those stop the route and post one
  // edited-stop message; a station moved behind its own predecessor, behind itself, to the front
  // when already first, or with an unknown id, changes nothing.
  const SCase cases[] = {
      {"the third behind the second", 101, 102, {0, 1, 2}, false},
      {"the second behind itself", 101, 101, {0, 1, 2}, false},
      {"an unknown station", 100, 555, {0, 1, 2}, false},
      {"the first to the front", -1, 100, {0, 1, 2}, false},
      {"the second behind the third", 102, 101, {0, 2, 1}, true},
      {"the second to the front", -1, 101, {1, 0, 2}, true},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.what);
    // The centre is dropped and the route rebuilt for each case, so the draft is read afresh from
    // an active route of three stations.
    centre.reset();
    Route().ClearRoute();
    for (int i : {0, 1, 2}) Route().AddStation(towns[i]);
    Route().SetActive(true, 0);
    ASSERT_TRUE(Route().IsActive());
    // Cleared so the stop messages counted come from this move alone.
    world->messages.clear();
    Centre().OnStationMoved(k.after, k.moved);
    std::vector<CStadtHandle> expected;
    for (int i : k.order) expected.push_back(towns[i]);
    EXPECT_EQ(RouteTowns(), expected);
    EXPECT_EQ(Route().IsActive(), !k.stopped);
    EXPECT_EQ(StopMessages(CAutoTradeLogic::kStopEdited), k.stopped ? 1 : 0);
  }
}

TEST_F(RouteEditorTest, StationsAreRemovedByIdAndTheirIdsUsedAgain) {
  CAutoTradeCenter& c = Centre();
  for (int i : {0, 1, 2}) c.OnMapTownClicked(towns[i]);
  // Deleting 101 leaves ids 100 and 102; the next town gets the freed 101 and is appended at the
  // end.
  c.DeleteStation(101);
  EXPECT_EQ(DraftIds(), (std::vector<int32_t>{100, 102}));
  EXPECT_EQ(RouteTowns(), (std::vector<CStadtHandle>{towns[0], towns[2]}));
  c.OnMapTownClicked(towns[3]);
  EXPECT_EQ(DraftIds(), (std::vector<int32_t>{100, 102, 101}));
  // The last station, 101 in town 3, goes; the unknown id 777 changes nothing.
  c.OnDeleteLastStation();
  c.DeleteStation(777);
  EXPECT_EQ(RouteTowns(), (std::vector<CStadtHandle>{towns[0], towns[2]}));
  // Sixteen stations at most; a town that is no town is never a station.
  c.OnMapTownClicked(CStadtHandle());
  for (int i = 0; i < 20; ++i) c.OnMapTownClicked(towns[i % 5]);
  EXPECT_EQ(c.GetDraft().StationCount(), 16u);
  EXPECT_EQ(Route().GetStationCount(), 16);
}

TEST_F(RouteEditorTest, AGoodSwitchedOffForTheRouteLeavesItsOrdersAndTheRouteRunning) {
  Route().AddStation(towns[0]);
  Route().AddStation(towns[1]);
  Route().GetStation(0)->SetLoadOrder(NGoods::HOLZ, 30, 40);
  Route().SetActive(true, 0);
  CAutoTradeCenter& c = Centre();
  CAutoTradeDraftGood& wood = c.GetDraft().RouteGoods()[NGoods::HOLZ];
  // Wood is excluded for the route: station 0 keeps its ordered wood, station 1 moves wood to its
  // excluded list, the route's goods-mask bit is cleared, and the route keeps running.
  wood.excluded = 1;
  c.OnRouteGoodsChanged(&wood);
  const auto& stations = c.GetDraft().Stations();
  EXPECT_EQ(stations[0]->orderedList.size(), 1u);
  EXPECT_EQ(stations[1]->excludedList.size(), 1u);
  EXPECT_EQ(stations[1]->FindGood(NGoods::HOLZ)->excluded, 1);
  EXPECT_TRUE(Route().IsActive());
  EXPECT_EQ(Route().GetGoodsMask() >> NGoods::HOLZ & 1u, 0u);
  EXPECT_EQ(Route().GetStation(0)->GetGoodState(NGoods::HOLZ), AUTOTRADE_GOOD_ORDERED);
  EXPECT_EQ(Route().GetStation(1)->GetGoodState(NGoods::HOLZ), AUTOTRADE_GOOD_EXCLUDED);
  // Allowing wood again returns it to automatic at station 1, whose automatic list holds all
  // twenty goods again.
  wood.excluded = 0;
  c.OnRouteGoodsChanged(&wood);
  EXPECT_EQ(Route().GetStation(1)->GetGoodState(NGoods::HOLZ), AUTOTRADE_GOOD_AUTOMATIC);
  EXPECT_EQ(stations[1]->automaticList.size(), 20u);
}

TEST_F(RouteEditorTest, ARouteReadIntoTheDraftAndWrittenBackKeepsItsBytes) {
  CAutoTradeLogic& route = Route();
  for (int i : {0, 1, 3}) route.AddStation(towns[i]);
  route.GetStation(0)->SetRepair(true);
  route.GetStation(2)->SetSkip(true);
  route.GetStation(1)->SetUnloadOrder(NGoods::ZUCKER, -1, 120);
  route.GetStation(1)->SetLoadFromOffice(NGoods::ZUCKER, 50);
  route.GetStation(1)->SetUnloadToOffice(NGoods::TABAK, 7);
  route.GetStation(1)->SetLoadOrder(NGoods::TABAK, 200, 90);
  route.GetStation(2)->SetGoodState(NGoods::RUM, AUTOTRADE_GOOD_EXCLUDED, 0);
  route.SetGoodEnabled(NGoods::SIEDLER, false);
  route.SetReequip(true);
  // The route's bytes before the draft is read; applying the draft with 0 and with 1 must
  // reproduce them exactly.
  const Bytes before = RouteBytes();
  CAutoTradeCenter& c = Centre();
  const CAutoTradeDraftStation& s1 = *c.GetDraft().Stations()[1];
  ASSERT_EQ(s1.orderedList.size(), 2u);
  EXPECT_EQ(s1.orderedList[0]->good, NGoods::ZUCKER);
  // An unload order of -1 into the market reads as unloadAmount -1 with unloadAtMarket set and
  // loadAtMarket clear.
  EXPECT_EQ(s1.orderedList[0]->unloadAmount, -1);
  EXPECT_EQ(s1.orderedList[0]->unloadAtMarket, 1);
  EXPECT_EQ(s1.orderedList[0]->loadAtMarket, 0);
  EXPECT_EQ(c.GetDraft().Stations()[2]->mode, CAutoTradeDraftStation::kModeSkip);
  c.ApplyChanges(0);
  EXPECT_EQ(RouteBytes(), before);
  c.ApplyChanges(1);
  EXPECT_EQ(RouteBytes(), before);
  EXPECT_TRUE(route.GetReequip());
}

TEST_F(RouteEditorTest, OrderAmountsReachTheRouteWithinSixteenBits) {
  Route().AddStation(towns[0]);
  CAutoTradeCenter& c = Centre();
  CAutoTradeDraftStation& station = *c.GetDraft().Stations()[0];
  struct SCase {
    int32_t amount;
    int16_t stored;
  };
  // Traced values: 40000 is stored as 32767, -2 as 0, -1 and 250 unchanged, -7 as -1; the price of
  // 70000 is stored as 32767 for every case.
  const SCase cases[] = {{40000, 32767}, {-2, 0}, {-1, -1}, {250, 250}, {-7, -1}};
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.amount);
    // The ordered list is emptied at the start of each case, so only the one new wood order is
    // applied.
    station.ClearGoods();
    auto* wood = new CAutoTradeDraftGood();
    wood->good = NGoods::HOLZ;
    wood->ordered = 1;
    wood->loadAmount = k.amount;
    wood->loadAtMarket = 1;
    wood->loadPrice = 70000;
    wood->unloadAmount = k.amount;
    station.orderedList.push_back(wood);
    c.ApplyChanges(0);
    int16_t amount = 0;
    int32_t price = 0;
    EXPECT_EQ(Route().GetStation(0)->GetOrder(NGoods::HOLZ, CAutoTradeStation::kLoad, amount, price),
              CAutoTradeStation::ORDER_BUY);
    EXPECT_EQ(amount, k.stored);
    EXPECT_EQ(price, 32767);
    EXPECT_EQ(Route().GetStation(0)->GetOrder(NGoods::HOLZ, CAutoTradeStation::kUnload, amount, price),
              CAutoTradeStation::ORDER_TO_OFFICE);
    EXPECT_EQ(amount, k.stored);
  }
}

TEST_F(RouteEditorTest, AConvoyWithoutARouteIsRefusedAndAGoneOneIgnored) {
  const CConvoyHandle foreign =
      world->AddTraderConvoy(world->AddTrader(0).GetHandle(), towns[1], {TYP_FLEUTE}).GetHandle();
  CAutoTradeCenter c;
  try {
    // A convoy without route logic is refused with this exact text; a null handle is refused too.
    c.SetConvoy(foreign);
    FAIL() << "no exception";
  } catch (const CException& e) {
    EXPECT_EQ(e.Text(), "CAutoTradeCenter::SetConvoy - convoy has no autotrade logic");
  }
  CAutoTradeCenter gone;
  EXPECT_THROW(gone.SetConvoy(CConvoyHandle()), CException);
  // A centre without a convoy takes these calls without throwing.
  gone.ApplyRoute();
  gone.ActivateCurrentRoute(true);
  gone.Undo();
  gone.OnTownAction(2);
}

TEST_F(RouteEditorTest, TheEditorPausesOnlyARunningGameAndResumesOnlyWhatItPaused) {
  struct SCase {
    const char* what;
    uint8_t option;
    bool running;
    int pauses, resumes;
    bool runningAfter;
  };
  // Only a game running with the option on is paused, and only what the editor paused is resumed;
  // a game the player paused stays paused with no calls.
  const SCase cases[] = {
      {"option off", 0, true, 0, 0, true},
      {"option on, running", 1, true, 1, 1, true},
      {"option on, paused by the player", 1, false, 0, 0, false},
  };
  for (const SCase& k : cases) {
    SCOPED_TRACE(k.what);
    GetOptions().Settings().pauseGame = k.option;
    game.Reset(k.running);
    CAutoTradeCenter& c = Centre();
    // The map alone: closing it resumes.
    c.OpenRouteMap(true);
    ASSERT_TRUE(c.IsRouteMapOpen());
    // Opening the map again while it is open adds no pause; closing it resumes once.
    c.OpenRouteMap(true);
    c.CloseRouteMap();
    EXPECT_EQ(game.pauses, k.pauses);
    EXPECT_EQ(game.resumes, k.resumes);
    EXPECT_EQ(game.running, k.runningAfter);
    // The console and the map: the game stays paused until both are gone.
    c.OpenEditor();
    // With the console open, closing the map resumes nothing; Reset closes the rest and resumes,
    // so the totals double those of the first part.
    c.OpenRouteMap(true);
    c.CloseRouteMap();
    EXPECT_EQ(game.resumes, k.resumes);
    c.Reset();
    EXPECT_EQ(game.pauses, 2 * k.pauses);
    EXPECT_EQ(game.resumes, 2 * k.resumes);
    EXPECT_EQ(game.running, k.runningAfter);
    centre.reset();
  }
}
