// The running route: choosing stations, trading at them and the trip figures.

#include <set>

#include "AutoTradeFixture.h"
#include "Simulation/Battles/AutoBattle.h"
#include "Simulation/Battles/BaseElement.h"
#include "support/RealNews.h"
#include "Simulation/Ships/ConvoyShipIterator.h"
#include "Simulation/Towns/MarketPrice.h"

namespace {
class AutoTradeRun : public AutoTradeFixture {
 protected:
  // Every goods off the route: only orders make a station worth a visit.
  CAutoTradeLogic& OrdersOnlyRoute(std::initializer_list<int> stations) {
    CAutoTradeLogic& route = MakeRoute(stations);
    for (uint8_t g = 0; g < NGoods::CARDWAREN; ++g) route.SetGoodEnabled(g, false);
    return route;
  }
  void FillHold() {
    Convoy().AddGoods(NGoods::HOLZ, Convoy().GetFreeCapacity());
    ASSERT_EQ(Convoy().GetFreeCapacity(), 0);
  }
  // The convoy on its switched-on route out at sea, and pirates beside it, armed and manned, or
  // with two cannons and nobody to serve them.
  CKonvoi& AttackAtSea(bool manned, std::initializer_list<uint8_t> ships = {TYP_KORVETTE}) {
    CAutoTradeLogic& route = MakeRoute({0, 1});
    route.SetActive(true, 0);
    EXPECT_TRUE(route.IsActive());
    const CMapPos sea(1700, 450);
    EXPECT_TRUE(Convoy().SailTo(sea));
    CKonvoi& pirates = world->AddSeaConvoy(CONVOY_PIRATE, 4, sea, ships);
    if (manned)
      pirates.FullyEquip();
    else
      pirates.AddArms(NGoods::KANONEN, 2);
    pirates.ChooseEscortShips();
    return pirates;
  }
  // An escort of the type joins the convoy, the convoy is fully armed and manned.
  void AddEscort(uint8_t type) {
    const CSchiffHandle escort = CreateSchiff(towns[0], player, type);
    Convoy().TakeShip(escort);
    Convoy().FullyEquip();
    escort.Get()->SetBattleShip(true);
  }
  // The automatic battle of the pirates against the convoy, stepped as the world steps it to its
  // end (no question holds it), and the one letter it leaves the player: the route's.
  void FightItOut(CKonvoi& pirates, const CLetterBase*& letter) {
    const CBattleHandle battle = NewAutoBattle(pirates.GetHandle(), convoy, CBattleHandle());
    ASSERT_NE(GetAutoBattle(battle), nullptr);
    for (int i = 0; i < 500 && GetAutoBattle(battle); ++i) GetAutoBattle(battle)->Step();
    ASSERT_EQ(GetAutoBattle(battle), nullptr) << "no question holds the battle";
    const std::vector<const CLetterBase*> mailbox = CRealNews::Mailbox(player);
    ASSERT_EQ(CRealNews::Types(mailbox), std::vector<int32_t>{NLetterType::kAutoTradeAttacked});
    letter = mailbox[0];
  }
};

TEST_F(AutoTradeRun, AFullHoldWithOnlyALoadOrderStopsTheRoute) {
  CAutoTradeLogic& route = OrdersOnlyRoute({0, 1});
  route.GetStation(1)->SetLoadOrder(NGoods::RUM, 10, 100);
  FillHold();
  route.SetActive(true, 0);
  EXPECT_FALSE(route.IsActive());
  // Never running, it posts nothing; a running route that meets the same stops with reason 1.
  EXPECT_EQ(CountMessages(CAutoTradeLogic::kStopMessage), 0);
  SetRunning(0, AUTOTRADE_STATE_DONE, 0);
  EXPECT_EQ(route.Step(), 0);
  EXPECT_FALSE(route.IsActive());
  ASSERT_EQ(CountMessages(CAutoTradeLogic::kStopMessage), 1);
  EXPECT_EQ(world->messages.back().b, CAutoTradeLogic::kStopHoldFull);
}

TEST_F(AutoTradeRun, AutomaticGoodsKeepARouteRunning) {
  CAutoTradeLogic& route = MakeRoute({0, 1});
  FillHold();
  route.SetActive(true, 0);
  EXPECT_TRUE(route.IsActive());
  SetRunning(0, AUTOTRADE_STATE_DONE, 0);
  EXPECT_EQ(route.Step(), 0);
  EXPECT_TRUE(route.IsActive());
  EXPECT_EQ(route.GetCurrentStation(), 1);
  EXPECT_EQ(Convoy().GetState(), SHIPSTATE_ONSEA);
}

TEST_F(AutoTradeRun, SkippedStationsAndTownsOfLowReputationAreNeverChosen) {
  // Town 2 is French; the player's reputation there is 25.
  player.Get()->SetStartReputation(1, CFixed16::FromInt(25), CFixed16::FromInt(1));
  CAutoTradeLogic& route = MakeRoute({0, 1, 2, 3});
  route.GetStation(1)->SetSkip(true);
  SetRunning(0, AUTOTRADE_STATE_DONE, 0, false);
  EXPECT_FALSE(route.IsStationUsable(1));
  EXPECT_FALSE(route.IsStationUsable(2));
  EXPECT_TRUE(route.IsStationUsable(3));
  EXPECT_EQ(route.ChooseNextStation(), 3);
  route.GetStation(3)->SetSkip(true);
  EXPECT_EQ(route.ChooseNextStation(), CAutoTradeLogic::kNone);
}

TEST_F(AutoTradeRun, ArrivingBackAtTheStartClosesTheTrip) {
  CAutoTradeLogic& route = MakeRoute({0, 1, 2});
  // At station 0 after trading last at station 2: the trip closes.
  SetRunning(0, AUTOTRADE_STATE_SAILING, 2);
  EXPECT_EQ(route.Step(), CAutoTradeLogic::kWaitShort);
  EXPECT_TRUE(route.IsStatisticsValid());
  EXPECT_EQ(route.GetState(), AUTOTRADE_STATE_UNLOADING);
  // At station 2 after trading at station 0: it goes on.
  Route().ClearRoute();
  MakeRoute({1, 2, 0});
  SetRunning(2, AUTOTRADE_STATE_SAILING, 0);
  EXPECT_EQ(route.Step(), CAutoTradeLogic::kWaitShort);
  EXPECT_FALSE(route.IsStatisticsValid());
  EXPECT_EQ(route.GetVisits(CAutoTradeLogic::kCurrent), 1);
}

TEST_F(AutoTradeRun, AnUnloadOrderOfMinusOneSellsAllThePriceAllows) {
  CAutoTradeLogic& route = OrdersOnlyRoute({0, 1});
  route.GetStation(0)->SetUnloadOrder(NGoods::RUM, -1, 1);
  Convoy().AddGoodsAtPrice(NGoods::RUM, 150, 150 * 30);
  const int32_t carried = Convoy().GetGoods(NGoods::RUM);
  SetRunning(0, AUTOTRADE_STATE_UNLOADING, CAutoTradeLogic::kNone);
  const int32_t money = player.Get()->GetAccount().GetMoney();
  const int32_t takes = GetSellableUnits(1, NGoods::RUM, towns[0], player, convoy);
  ASSERT_GT(takes, 0);
  EXPECT_EQ(route.Step(), CAutoTradeLogic::kWaitTrade);
  const int32_t sold = std::min(carried, takes);
  EXPECT_EQ(Convoy().GetGoods(NGoods::RUM), carried - sold);
  EXPECT_EQ(route.GetFigure(CAutoTradeLogic::kUnloaded, CAutoTradeLogic::kCurrent), sold);
  EXPECT_EQ(route.GetFigure(CAutoTradeLogic::kSales, CAutoTradeLogic::kCurrent),
            player.Get()->GetAccount().GetMoney() - money);
  EXPECT_GT(route.GetFigure(CAutoTradeLogic::kSales, CAutoTradeLogic::kCurrent), 0);
  EXPECT_EQ(route.GetState(), AUTOTRADE_STATE_LOADING);
}

TEST_F(AutoTradeRun, LowMoraleAtLoadingWaits) {
  CAutoTradeLogic& route = MakeRoute({0, 1});
  SetRunning(0, AUTOTRADE_STATE_LOADING, CAutoTradeLogic::kNone);
  Convoy().GetMorale().Set(CFixed16::FromRaw(58982));  // 0.9
  for (int i = 0; i < 3; ++i) EXPECT_EQ(route.Step(), CAutoTradeLogic::kWaitTrade);
  EXPECT_TRUE(route.IsActive());
  EXPECT_EQ(route.GetState(), AUTOTRADE_STATE_LOADING);
  Convoy().GetMorale().Set(CFixed16::FromInt(1));
  EXPECT_EQ(route.Step(), CAutoTradeLogic::kWaitTrade);
  EXPECT_EQ(route.GetState(), AUTOTRADE_STATE_DONE);
  EXPECT_EQ(route.GetLastTradedStation(), 0);
}

TEST_F(AutoTradeRun, ProfitPerDayIsSmoothedOverTheTrips) {
  CAutoTradeLogic& route = MakeRoute({0, 1});
  SetTripFigure(CAutoTradeLogic::kSales, 1000);
  SetTripFigure(CAutoTradeLogic::kTicks, 512);
  route.CloseTrip();
  const int32_t first = (1000 - route.GetRunningCosts()) * 256 / 512;
  EXPECT_EQ(route.GetProfitPerDay(), first);
  EXPECT_EQ(route.GetClosedTicks(), 512);
  EXPECT_EQ(route.GetLastProfit(), 1000 - route.GetRunningCosts());
  SetTripFigure(CAutoTradeLogic::kSales, 600);
  SetTripFigure(CAutoTradeLogic::kTicks, 256);
  route.CloseTrip();
  EXPECT_EQ(route.GetProfitPerDay(), (600 - route.GetRunningCosts()) * 128 / 256 + (first >> 1));
  // A trip of no time leaves the figure.
  const int32_t kept = route.GetProfitPerDay();
  route.CloseTrip();
  EXPECT_EQ(route.GetProfitPerDay(), kept);
  EXPECT_EQ(route.GetClosedTicks(), 768);
}

TEST_F(AutoTradeRun, TheCargoShareWarningStartsAbove80Percent) {
  CAutoTradeLogic& route = MakeRoute({0, 1});
  SetTripFigure(CAutoTradeLogic::kLoaded, 1000);
  for (const auto& [cargo, high] : {std::pair{800, false}, std::pair{801, true}}) {
    SetTripFigure(CAutoTradeLogic::kCargo, cargo);
    SetTripFigure(CAutoTradeLogic::kTicks, 0);
    Bytes b = SaveBlock();
    b[RouteBytes() + 85] = 1;  // one visit
    LoadBlock(b);
    route.CloseTrip();
    EXPECT_EQ(route.IsCargoShareHigh(), high) << cargo;
    SetTripFigure(CAutoTradeLogic::kLoaded, 1000);
  }
}

// Automatic buying fills a next town up to where its sell factor meets 1.2 m: with m = 1.0
// exactly four fifths of the way from threshold 0 to threshold 1, with no rounding loss.
TEST(AutoTradeTarget, AtAPriceFactorOfOneItIsFourFifthsFromT0ToT1) {
  const CFixed16 one = CFixed16::FromInt(1);
  struct SCase {
    int64_t t0, t1;
  };
  for (const SCase& c : {SCase{0, 10}, SCase{0, 5}, SCase{30, 130}, SCase{7, 12}, SCase{100, 1100}, SCase{0, 32767}})
    EXPECT_EQ(CAutoTradeLogic::TargetStock(c.t0, c.t1, one), c.t0 + (c.t1 - c.t0) * 8 / 10) << c.t0 << " " << c.t1;
  // A better price factor (smaller m) fills further; at m = 1.25 the factor has met 1.5, a
  // fifth of the way; at m = 4/3 it is threshold 0 itself.
  EXPECT_GT(CAutoTradeLogic::TargetStock(0, 100, CFixed16::FromRaw(65536 * 95 / 100)), 80);
  EXPECT_EQ(CAutoTradeLogic::TargetStock(0, 100, CFixed16::FromRaw(65536 * 5 / 4)), 20);
  EXPECT_EQ(CAutoTradeLogic::TargetStock(40, 140, CFixed16::FromRaw(65536 * 4 / 3 + 1)), 40);
}

TEST_F(AutoTradeRun, AStationInATownThatIsGoneIsPassedOver) {
  CAutoTradeLogic& route = MakeRoute({0, 1, 2});
  SetRunning(1, AUTOTRADE_STATE_SAILING, 0);
  Bytes b = SaveBlock();
  PutU32(b, 7 + 426 + 420, CStadtHandle::Make(40, 3).GetValue());
  LoadBlock(b);
  EXPECT_NO_THROW(route.Step());
  EXPECT_TRUE(route.IsActive());
  EXPECT_EQ(route.GetCurrentStation(), 2);
  EXPECT_FALSE(route.IsStationUsable(1));
}
}  // namespace

namespace {
// A route of three towns sails for real: it trades, closes its trips, repairs at its repair
// station and keeps the model's rules every day.
TEST_F(AutoTradeRun, AThreeTownRouteRunsForWeeks) {
  for (CStadtHandle town : towns) town.Get()->SetStateBits(NTownState::kShipyardOpen);
  CAutoTradeLogic& route = MakeRoute({0, 1, 3});
  route.GetStation(1)->SetRepair(true);
  route.GetStation(2)->SetUnloadOrder(NGoods::HOLZ, -1, 1);
  Convoy().AddGoodsAtPrice(NGoods::HOLZ, 40, 40 * 10);
  Convoy().HireSailors(30);
  // A damaged hull: it is repaired at the repair station.
  CConvoyShipIterator ships(convoy);
  CSchiff* ship = ships.Next();
  ASSERT_NE(ship, nullptr);
  ship->SetHull(ship->GetMaxHull() / 2);
  route.SetActive(true, 0);
  ASSERT_TRUE(route.IsActive());
  std::set<uint8_t> visited;
  for (int day = 1; day <= 40 && route.IsActive(); ++day) {
    for (uint32_t t = 0; t < CWelt::kTicksPerDay; ++t) {
      GetWelt().Tick();
      if (Convoy().GetState() == SHIPSTATE_TOWN) visited.insert(route.GetCurrentStation());
    }
    SCOPED_TRACE(day);
    ASSERT_LE(route.GetStationCount(), route.GetCapacity());
    ASSERT_TRUE(route.GetCurrentStation() < route.GetStationCount() || route.GetCurrentStation() == CAutoTradeLogic::kNone);
    ASSERT_LE(route.GetState(), AUTOTRADE_STATE_WAIT_REPAIR);
  }
  EXPECT_TRUE(route.IsActive()) << "stopped with reasons " << (world->messages.empty() ? -1 : world->messages.back().b);
  EXPECT_EQ(visited, (std::set<uint8_t>{0, 1, 2}));
  EXPECT_TRUE(route.IsStatisticsValid());
  EXPECT_GT(route.GetClosedTicks(), 0);
  EXPECT_GT(route.GetLastRepairAmount(), 0);
  EXPECT_GE(route.GetLastRepairTime(), 0);
  EXPECT_GT(ship->GetHull(), ship->GetMaxHull() / 10 * 9);
  EXPECT_LT(Convoy().GetGoods(NGoods::HOLZ), 40);
  // The route and its figures survive a save.
  const Bytes saved = SaveBlock();
  LoadBlock(saved);
  EXPECT_EQ(SaveBlock(), saved);
}
}  // namespace

namespace {
// A convoy too damaged to leave waits at its route's repair station in the town it lies in,
// is repaired there and sails on; without such a station the route stops with reason 4.
TEST_F(AutoTradeRun, AConvoyThatCannotLeaveForDamageIsRepairedAtItsStation) {
  towns[0].Get()->SetStateBits(NTownState::kShipyardOpen);
  CAutoTradeLogic& route = MakeRoute({0, 1});
  route.GetStation(0)->SetRepair(true);
  CConvoyShipIterator ships(convoy);
  CSchiff* ship = ships.Next();
  ASSERT_NE(ship, nullptr);
  ship->SetHull(ship->GetMaxHull() / 20);
  Convoy().UpdateComposition();
  SetRunning(1, AUTOTRADE_STATE_SAILING, 0);
  // The harbour step: the route's step cannot sail and waits for the repair, which the same
  // harbour step starts, booking its cost on the route.
  Convoy().SetHarbourWait(0);
  Convoy().TimeStepHarbourTasks();
  EXPECT_TRUE(route.IsActive());
  EXPECT_EQ(route.GetState(), AUTOTRADE_STATE_WAIT_REPAIR);
  EXPECT_EQ(route.GetCurrentStation(), 0);
  EXPECT_EQ(Convoy().GetState(), SHIPSTATE_TOWNREP);
  EXPECT_GT(route.GetLastRepairAmount(), 0);
  EXPECT_EQ(route.GetRepairCost(CAutoTradeLogic::kCurrent), route.GetLastRepairAmount());
  EXPECT_GT(Convoy().GetHarbourWait(), 0u);

  // A repair that cannot be had ends the wait: the route stops.
  towns[0].Get()->ClearStateBits(NTownState::kShipyardOpen);
  Convoy().SetState(SHIPSTATE_TOWN);
  ship->SetHull(ship->GetMaxHull() / 20);
  Convoy().UpdateComposition();
  SetRunning(0, AUTOTRADE_STATE_WAIT_REPAIR, 0);
  EXPECT_EQ(route.Step(), 0);
  EXPECT_FALSE(route.IsActive());
  EXPECT_EQ(world->messages.back().b, CAutoTradeLogic::kStopRepair);

  // The same convoy on a route without a repair station stops.
  Convoy().ClearCargo();
  ship->SetHull(ship->GetMaxHull() / 20);
  Convoy().UpdateComposition();
  CAutoTradeLogic& plain = MakeRoute({0, 1});
  SetRunning(1, AUTOTRADE_STATE_SAILING, 0);
  EXPECT_EQ(plain.Step(), 0);
  EXPECT_FALSE(Convoy().FindAutoTradeRoute()->IsActive());
  ASSERT_FALSE(world->messages.empty());
  EXPECT_EQ(world->messages.back().b, CAutoTradeLogic::kStopRepair);
}
}  // namespace

// A route convoy attacked at sea tells the player by letter what happened instead of asking him:
// whether it was beaten or drove them off, and a table of the ships of the attackers, of the
// convoy's own and of its escort. A lone merchant is plundered without a fight.
TEST_F(AutoTradeRun, ARouteConvoyAttackedAtSeaReportsByLetter) {
  CKonvoi& pirates = AttackAtSea(true);
  CRealNews news;
  const CLetterBase* letter = nullptr;
  ASSERT_NO_FATAL_FAILURE(FightItOut(pirates, letter));
  EXPECT_EQ(letter->GetSourceKind(), CLetterBase::kFromCaptain) << "the convoy's captain signs";
  EXPECT_EQ(CRealNews::Header(letter), "ID_LETTER_AUTOTRADE_ATTACKED_PHDR{}");
  const std::string text = CRealNews::Text(letter);
  EXPECT_TRUE(text.starts_with("ID_LETTER_AUTOTRADE_ATTACKED_PIRATE{")) << text;
  // Beaten: one pirate against the convoy's one merchant, which they plundered.
  for (const char* part : {"ID_LETTER_AUTOTRADE_ATTACKED_LOSE{}", "ID_LETTER_AUTOTRADE_ATTACKED_ROW_PIR{}",
                           "ID_LETTER_AUTOTRADE_ATTACKED_ROW_SHIPS{1|1|-}", "ID_LETTER_AUTOTRADE_ATTACKED_ROW_RAIDED{-|1|-}"})
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  for (const char* part : {"_WIN{", "_ROW_SUNK{", "_ROW_FLEW{", "_ROW_BOARDED{"})
    EXPECT_EQ(text.find(part), std::string::npos) << part << " in " << text;
}

// An escort that holds against an unmanned pirate: the letter says they were driven off, counts
// the escort in its own column and the pirate, sunk or gone, in the pirates' column.
TEST_F(AutoTradeRun, ARouteConvoyWhoseEscortHoldsReportsTheAttackersShipsInTheirColumn) {
  AddEscort(TYP_FREGATTE);
  CKonvoi& pirates = AttackAtSea(false);
  CRealNews news;
  const CLetterBase* letter = nullptr;
  ASSERT_NO_FATAL_FAILURE(FightItOut(pirates, letter));
  const std::string text = CRealNews::Text(letter);
  EXPECT_NE(text.find("ID_LETTER_AUTOTRADE_ATTACKED_WIN{}"), std::string::npos) << text;
  EXPECT_EQ(text.find("ID_LETTER_AUTOTRADE_ATTACKED_LOSE{}"), std::string::npos) << text;
  EXPECT_NE(text.find("ID_LETTER_AUTOTRADE_ATTACKED_ROW_SHIPS{1|1|1}"), std::string::npos) << text;
  const bool sunk = text.find("ID_LETTER_AUTOTRADE_ATTACKED_ROW_SUNK{1|-|-}") != std::string::npos;
  const bool gone = text.find("ID_LETTER_AUTOTRADE_ATTACKED_ROW_FLEW{1|-|-}") != std::string::npos;
  EXPECT_NE(sunk, gone) << text;
}

// An escort beaten by two pirates: the letter counts it once among the lost ships, in the
// escort's column, whatever became of it.
TEST_F(AutoTradeRun, ARouteConvoyWhoseEscortIsBeatenCountsItInTheEscortsColumn) {
  AddEscort(TYP_KORVETTE);
  CKonvoi& pirates = AttackAtSea(true, {TYP_FREGATTE, TYP_FREGATTE});
  CRealNews news;
  const CLetterBase* letter = nullptr;
  ASSERT_NO_FATAL_FAILURE(FightItOut(pirates, letter));
  const std::string text = CRealNews::Text(letter);
  EXPECT_NE(text.find("ID_LETTER_AUTOTRADE_ATTACKED_LOSE{}"), std::string::npos) << text;
  EXPECT_NE(text.find("ID_LETTER_AUTOTRADE_ATTACKED_ROW_SHIPS{2|1|1}"), std::string::npos) << text;
  // The escort's cell of the sunk, fled and boarded rows, summed.
  int escort = 0;
  for (const char* row : {"_ROW_SUNK{", "_ROW_FLEW{", "_ROW_BOARDED{"}) {
    const size_t at = text.find(row);
    if (at == std::string::npos) continue;
    const size_t end = text.find('}', at);
    const std::string cell = text.substr(text.rfind('|', end) + 1, end - text.rfind('|', end) - 1);
    escort += cell == "-" ? 0 : std::stoi(cell);
  }
  EXPECT_EQ(escort, 1) << text;
}
