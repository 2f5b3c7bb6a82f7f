/*
 * Tests how a town keeps its goods and figures, working through CStadt as the town fixture builds
 * it with a simple economy. Most tests first give the town people through SetPopulation. They then
 * call ConsumeDaily before UpdateStockLevels, because the thresholds and the demand are derived
 * from what a day's consumption recorded. At a factor of 1.0, 1000 people use 1000 units of each
 * goods a day. Amounts count 1000 units to a barrel, as SetUnits(g, 4) reading back 4000 shows.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Simulation/Events/EventLocalTraders.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Towns/ProductionTables.h"
#include "TownFixture.h"
#include "kestrand/Exception.h"

namespace {
using namespace NGoods;

class TownStore : public CTownFixture {
 protected:
  // The base fixture's SetUp runs first, so the simple economy is applied to the town world it has
  // just built.
  void SetUp() override {
    CTownFixture::SetUp();
    UseSimpleEconomy();
  }
  // Houses the people in an office of a computer trader, through the town's own housing count.
  void SetPopulation(CStadt& town, uint16_t people) {
    CFakeOffice& office = AddOffice(town, AddTrader(SFakeTrader{}));
    // For 1000 people this gives 1000 / 120 + 2 = 10 houses and 250 jobs, all of them filled.
    office.houses = static_cast<uint16_t>(people / 120 + 2);
    office.capacity = office.workers = static_cast<uint16_t>(people / 4);
    town.RecountHousing();
    town.RebalanceWorkers(people);
    // An ASSERT inside a void helper ends only the helper, not the calling test, so a wrong count
    // is reported here while the test goes on.
    ASSERT_EQ(town.GetPopulation(), people);
  }
};

TEST_F(TownStore, SupplyIndexMeasuresTheStockAgainstTheThresholds) {
  CStadt& town = NewTown();
  // A fresh town's wood stock levels are 1, 2, 3 and 4 for levels 0 to 3.
  for (uint8_t i = 0; i < 4; ++i) EXPECT_EQ(town.GetStockLevel(HOLZ, i), i + 1u);
  struct Case {
    int32_t stock;
    int32_t index;
  } cases[] = {{0, 0}, {500, 128}, {1000, 256}, {2500, 640}, {3999, 1023}, {4000, 1024}, {8000, 1280}};
  for (const Case& c : cases) {
    // The change is the difference from the current amount, so the stock lands exactly on c.stock,
    // in units rather than the barrels SetUnits takes.
    town.GetGoods().AlterAmount(HOLZ, c.stock - town.GetGoods().GetAmount(HOLZ));
    EXPECT_EQ(town.GetSupplyIndex(HOLZ), c.index) << c.stock;
  }
  // Id 20 is not a goods kind and reads as a supply index of 1000000.
  EXPECT_EQ(town.GetSupplyIndex(20), 1000000);
}

TEST_F(TownStore, ConsumptionDoublesUnderConditions) {
  CStadt& town = NewTown();
  // Population 1000 gives a base of 1000 units a day for each goods.
  SetPopulation(town, 1000);  // 1000 units of each goods a day at a factor of 1.0
  struct Case {
    uint32_t state;
    uint8_t goods;
    int32_t daily;
  } cases[] = {
      {0, WEIZEN, 1000},
      {NTownState::kRats | NTownState::kPlague, WEIZEN, 2000},
      {NTownState::kRats | NTownState::kPlague, HOLZ, 2000},
      {NTownState::kRats | NTownState::kPlague, KLEIDUNG, 2000},
      {NTownState::kRats | NTownState::kPlague, RUM, 1000},
      {NTownState::kPlague | NTownState::kCondition3, HOLZ, 4000},
      {NTownState::kCondition3, LEHMZIEGEL, 2000},
      {NTownState::kGoldRush, WERKZEUG, 2000},
      {NTownState::kGoldRush, KAFFEE, 1000},
      {0, SIEDLER, 0},
  };
  for (const Case& c : cases) {
    // Clearing every bit first means each case sees only its own conditions, not the ones left by
    // the case before.
    town.ClearStateBits(~0u);
    town.SetStateBits(c.state);
    EXPECT_EQ(town.GetDailyConsumption(c.goods), c.daily) << int{c.goods} << " " << c.state;
  }
  // A demand factor of zero takes the daily figure to zero, whatever the population.
  NProduction::SetDemandFactor(RUM, CFixed16());
  EXPECT_EQ(town.GetDailyConsumption(RUM), 0);

  town.ClearStateBits(~0u);
  // Stock of 1500 less one day's 1000 leaves 500, and the day records 1000 as the wheat
  // consumption.
  town.GetGoods().AlterAmount(WEIZEN, 1500);
  town.ConsumeDaily();
  EXPECT_EQ(town.GetGoods().GetAmount(WEIZEN), 500);
  EXPECT_EQ(town.GetConsumption(WEIZEN), 1000u);
  // A town counts as large only above 6000 people, and ConsumeDaily is what sets the flag.
  for (auto [people, large] : {std::pair{6000, false}, {6001, true}}) {
    town.ClearStateBits(~0u);
    SetPopulation(town, static_cast<uint16_t>(people));
    town.ConsumeDaily();
    EXPECT_EQ(town.HasState(NTownState::kLargeTown), large) << people;
  }
}

TEST_F(TownStore, ThresholdsFollowDemandProductionAndConditions) {
  CStadt& town = NewTown();
  SetPopulation(town, 1000);
  NProduction::SetRow(HOLZ, 10, 150, 0, kNone);
  CFakeOffice& office = AddOffice(town, AddTrader(SFakeTrader{}));
  office.enterprises = std::make_unique<CEnterprise>(town.GetHandle(), HOLZ);
  // Ten days of 1000 units consumed is a = 10000, and ten days of 3000 planned is p = 30000. The
  // base stock is 5000.
  office.enterprises->SetFigures(20, 0, 0, 100);  // 20 jobs: 3000 units a day planned
  town.ConsumeDaily();
  town.UpdateStockLevels();
  // Wood: a = 10 days of 1000, p = 10 days of 3000 made; t2 loses min(a, p).
  EXPECT_EQ(town.GetThreshold(HOLZ, 0), 10000u + 5000u);
  // 30000 + 5000 − min(10000, 30000) = 25000.
  EXPECT_EQ(town.GetThreshold(HOLZ, 1), 30000u + 5000u - 10000u);
  // The upper thresholds rise in steps of 40000 and 50000 above production plus the base stock,
  // giving 75000 and 85000.
  EXPECT_EQ(town.GetThreshold(HOLZ, 2), 30000u + 40000u + 5000u);
  EXPECT_EQ(town.GetThreshold(HOLZ, 3), 30000u + 50000u + 5000u);
  EXPECT_EQ(town.GetDemand(HOLZ), 10000u);
  // A goods nobody wants still gets a barrel of demand.
  EXPECT_EQ(town.GetThreshold(SIEDLER, 0), 1000u);

  // Famine doubles food demand. The tower flag adds its materials once, because UpdateStockLevels
  // clears it, as the last check shows.
  town.SetStateBits(NTownState::kFamine | NTownState::kAwaitsTowerMaterials);
  town.UpdateStockLevels();
  EXPECT_EQ(town.GetThreshold(WEIZEN, 0), 20000u + 5000u);  // food demand doubled
  EXPECT_EQ(town.GetThreshold(HOLZ, 0), 10000u + 5000u + 10000u);  // the tower's 10 barrels of wood
  EXPECT_EQ(town.GetThreshold(LEHMZIEGEL, 0), 10000u + 5000u + 20000u);
  EXPECT_FALSE(town.HasState(NTownState::kAwaitsTowerMaterials));
}

TEST_F(TownStore, MostWantedIsTheShortestGoods) {
  CStadt& town = NewTown();
  SetPopulation(town, 1000);
  // Every market goods starts with 20 days of stock, so only the two cut below stand out.
  for (uint8_t g = 0; g < kMarketGoods; ++g) town.GetGoods().AlterAmount(g, 20000);
  town.GetGoods().AlterAmount(RUM, -17000);  // 3 days left
  town.GetGoods().AlterAmount(SEILE, -18000);  // 2 days left
  town.ConsumeDaily();
  town.UpdateStockLevels();
  // Of rum at 3 days and ropes at 2 days, the fewer days of stock wins.
  EXPECT_EQ(town.GetMostWanted(), SEILE);
  // Filled up, it is no longer wanted; the shortest below 0.35 days takes its place.
  town.GetGoods().AlterAmount(RUM, -1900);  // 100 units: 0.1 days
  // Filling the wanted goods picks a new one at once, without waiting for UpdateStockLevels.
  town.AlterGoods(SEILE, 10);
  EXPECT_EQ(town.GetMostWanted(), RUM);
  town.AlterGoods(RUM, 10);
  // 255 marks that no goods fell below the 0.35-day limit.
  EXPECT_EQ(town.GetMostWanted(), 255);
  town.UpdateStockLevels();
  // A full selection with no goods under four days gives 20.
  EXPECT_EQ(town.GetMostWanted(), CARDWAREN);  // nothing under four days
}

// Every operation of the goods store and the town store that takes a goods id from a caller,
// given a valid id, the settlers (19) and the invalid 20 and 255. The town's most wanted goods
// is 20 or 255 when the id is, as after a calm day or a re-selection that found none.
TEST_F(TownStore, EveryGoodsIdIsCheckedBeforeUse) {
  // 7 (hemp), 19 (settlers), 20 and 255. Hemp's figures are set below to g + 2 = 9 barrels, 8 raw
  // materials and 15 production, which explains the valid column.
  constexpr uint8_t kIds[4] = {HANF, SIEDLER, CARDWAREN, kNone};
  struct Case {
    const char* name;
    std::function<int64_t(CStadt&, uint8_t)> call;
    int64_t valid, settlers, invalid;
  };
  // Widens the amount to int64_t so that every case can share one function type.
  const auto amount = [](CStadt& t, uint8_t g) { return int64_t{t.GetGoods().GetAmount(g)}; };
  const Case cases[] = {
      {"GetAmount", amount, 9000, 21000, 0},
      {"GetUnits", [](CStadt& t, uint8_t g) { return t.GetGoods().GetUnits(g); }, 9, 21, 0},
      {"GetDailyRawMaterials", [](CStadt& t, uint8_t g) { return t.GetGoods().GetDailyRawMaterials(g); }, 8, 20, 0},
      {"GetDailyProduction", [](CStadt& t, uint8_t g) { return t.GetGoods().GetDailyProduction(g); }, 15, 39, 0},
      {"GetFreeUnits", [](CStadt& t, uint8_t g) { return t.GetGoods().GetFreeUnits(g, 5); }, 5, 5, 0},
      {"AlterAmount", [](CStadt& t, uint8_t g) { return t.GetGoods().AlterAmount(g, 500); }, 500, 500, 0},
      {"AlterUnits", [](CStadt& t, uint8_t g) { return t.GetGoods().AlterUnits(g, -3); }, -3, -3, 0},
      {"SetUnits",
       [&](CStadt& t, uint8_t g) {
         t.GetGoods().SetUnits(g, 4);
         return amount(t, g);
       },
       4000, 4000, 0},
      {"AddDailyRawMaterials", [](CStadt& t, uint8_t g) { return t.GetGoods().AddDailyRawMaterials(g, 5); }, 13, 25, 0},
      {"AddDailyProduction", [](CStadt& t, uint8_t g) { return t.GetGoods().AddDailyProduction(g, 5); }, 20, 44, 0},
      {"SetDailyRawMaterials",
       [](CStadt& t, uint8_t g) {
         t.GetGoods().SetDailyRawMaterials(g, 77);
         return t.GetGoods().GetDailyRawMaterials(g);
       },
       77, 77, 0},
      {"SetDailyProduction",
       [](CStadt& t, uint8_t g) {
         // The value reads back as 5 for both valid ids, as the expected column shows.
         t.GetGoods().SetDailyProduction(g, 0x80000005);
         return t.GetGoods().GetDailyProduction(g);
       },
       5, 5, 0},
      {"GetThreshold", [](CStadt& t, uint8_t g) { return t.GetThreshold(g, 2); }, 45000, 3000, 0},
      {"GetStockLevel", [](CStadt& t, uint8_t g) { return t.GetStockLevel(g, 3); }, 55, 4, 0},
      {"GetSupplyIndex", [](CStadt& t, uint8_t g) { return t.GetSupplyIndex(g); }, 153, 2112, 1000000},
      {"GetUnderWay", [](CStadt& t, uint8_t g) { return t.GetUnderWay(g); }, 0, 0, 0},
      {"GetConsumption", [](CStadt& t, uint8_t g) { return t.GetConsumption(g); }, 1000, 0, 0},
      {"GetDemand", [](CStadt& t, uint8_t g) { return t.GetDemand(g); }, 10000, 0, 0},
      {"GetDailyConsumption", [](CStadt& t, uint8_t g) { return t.GetDailyConsumption(g); }, 1000, 0, 0},
      {"GetBaseStock", [](CStadt&, uint8_t g) { return CStadtLager::GetBaseStock(g); }, 5000, 0, 0},
      {"GetNationTradeQuota", [](CStadt& t, uint8_t g) { return t.GetNationTradeQuota(g); }, 0, 0, 0},
      {"AlterGoods", [](CStadt& t, uint8_t g) { return t.AlterGoods(g, 2); }, 2, 2, 0},
      {"IsGoodsScarce", [](CStadt& t, uint8_t g) { return int64_t{t.IsGoodsScarce(g)}; }, 1, 0, 0},
  };
  // Each goods kind's own figures, which an operation on another id must leave alone.
  const auto figures = [](const CStadt& t, uint8_t g) {
    const CWarenLager& s = t.GetGoods();
    return std::vector<int64_t>{s.GetAmount(g),       s.GetDailyRawMaterials(g), s.GetDailyProduction(g),
                                t.GetThreshold(g, 0), t.GetThreshold(g, 1),      t.GetThreshold(g, 2),
                                t.GetThreshold(g, 3), t.GetUnderWay(g),          t.GetConsumption(g),
                                t.GetDemand(g)};
  };
  const auto record = [](const CStadt& t) {
    // The whole store record in bytes, so an invalid id can be checked to change nothing at all,
    // including fields that no getter shows.
    return MemStream::SaveTwoPass([&](MemStream& s) { static_cast<const CStadtLager&>(t).Save(s); });
  };
  for (const Case& c : cases)
    for (uint8_t id : kIds) {
      SCOPED_TRACE(testing::Message() << c.name << "(" << int{id} << ")");
      // 1000 people, a day consumed and the thresholds set; then every goods g holds g + 2
      // barrels, and uses g + 1 and makes 2g + 1 units a day.
      towns.Clear();
      CStadt& town = NewTown();
      SetPopulation(town, 1000);
      town.ConsumeDaily();
      town.UpdateStockLevels();
      // Stops before 20, so settlers (19) are set up like the market goods.
      for (uint8_t g = 0; g < CARDWAREN; ++g) {
        town.GetGoods().SetUnits(g, static_cast<int16_t>(g + 2));
        town.GetGoods().SetDailyRawMaterials(g, g + 1u);
        town.GetGoods().SetDailyProduction(g, 2u * g + 1);
      }
      // Three cannons add 3 × 3 × 1000 = 9000 units to the total load checked at the end.
      town.GetGoods().SetWeaponCount(KANONEN, 3);
      // A valid id leaves the mark at 20, as after a calm day. An invalid id is stored as the mark
      // itself, so a call that reads the mark meets the bad value.
      town.SetMostWanted(IsGoods(id) ? CARDWAREN : id);
      const std::vector<uint8_t> before = record(town);
      std::vector<std::vector<int64_t>> others;
      for (uint8_t g = 0; g < CARDWAREN; ++g) others.push_back(figures(town, g));

      // Hemp takes the valid column, settlers the settlers column, and 20 and 255 the invalid
      // column.
      EXPECT_EQ(c.call(town, id), id == HANF ? c.valid : id == SIEDLER ? c.settlers : c.invalid);
      // For 20 and 255 the store must stay byte for byte as it was, and the figure checks below
      // are skipped.
      if (!IsGoods(id)) {
        EXPECT_EQ(record(town), before);
        continue;
      }
      // Only the named goods' own figures may change. Every other kind must match its record from
      // before the call.
      for (uint8_t g = 0; g < CARDWAREN; ++g) {
        if (g == id) continue;
        EXPECT_EQ(figures(town, g), others[g]) << "goods " << int{g};
      }
      EXPECT_EQ(town.GetMostWanted(), CARDWAREN);
      EXPECT_EQ(town.GetGoods().GetWeaponCount(KANONEN), 3);
      int64_t load = 3 * 3 * 1000;
      for (uint8_t g = 0; g < CARDWAREN; ++g) load += town.GetGoods().GetAmount(g);
      // The total load must stay equal to the cannons' 9000 plus every goods amount, so each
      // operation that changes an amount keeps it in step.
      EXPECT_EQ(town.GetGoods().GetTotalLoad(), load);
    }
}

TEST_F(TownStore, ExportIntervalFromTheLuxuryQuota) {
  CStadt& town = NewTown();
  SetPopulation(town, 1000);
  town.AddToNation(0, false);
  town.SetStateFlags(NTownFlags::kGovernorSeat);
  // The nation's population equals the town's, so the town takes the whole national share.
  nations[0].population = 1000;
  struct Case {
    uint32_t demand;  // the nation's daily demand of each of goods 12..15
    uint32_t interval;
  } cases[] = {
      {0, 2560},       // no quota keeps the interval
      {20, 2560},      // a quota of 800 units, below one barrel: the longest interval
      {200000, 768},   // a large quota: the shortest
  };
  for (const Case& c : cases) {
    for (uint8_t g = KAFFEE; g <= TABAK; ++g) nations[0].demand[g] = c.demand;
    // The interval is recomputed from the luxury demand each time stock levels are updated.
    town.UpdateStockLevels();
    EXPECT_EQ(town.GetExportInterval(), c.interval) << c.demand;
  }
  // The town's share of the nation's demand over one interval.
  EXPECT_EQ(town.GetNationTradeQuota(KAFFEE), 600000);
  EXPECT_EQ(town.GetNationTradeQuota(WEIN), 0);
  nations[0].demand[WEIN] = 1000;
  EXPECT_EQ(town.GetNationTradeQuota(WEIN), 2699);  // 3000 × 0.9, truncated
}

TEST_F(TownStore, JoiningNations) {
  CStadt& town = NewTown();
  // A town that has no nation yet throws for id 7.
  EXPECT_THROW(town.AddToNation(7, false), CException);  // no nation yet
  town.AddToNation(6, true);
  // Joining with the second argument true leaves the town pending rather than in nation 6.
  EXPECT_EQ(town.GetNation(), CStadtLager::kPendingNation);
  EXPECT_EQ(town.GetHomeNation(), 2);
  town.AddToNation(2, false);
  EXPECT_EQ(nations[2].towns.size(), 1u);
  town.AddToNation(7, false);  // an invalid nation leaves a town that has one alone
  EXPECT_EQ(town.GetNation(), 2);
  town.AddToNation(3, false);
  // Moving to another nation takes the town off the old nation's list.
  EXPECT_EQ(nations[2].towns.size(), 0u);
  EXPECT_EQ(nations[3].towns.size(), 1u);
  EXPECT_EQ(town.GetHomeNation(), 3);
  nations[1].exists = false;
  // A nation whose exists flag is false is ignored, like the invalid 7.
  town.AddToNation(1, false);
  EXPECT_EQ(town.GetNation(), 3);
  town.InitRegion(2, 5, 0x11);
  // The second InitRegion call, with these arguments, throws.
  EXPECT_THROW(town.InitRegion(1, 1, 0), CException);
}

TEST_F(TownStore, GoodsUnderWay) {
  CStadt& town = NewTown();
  CStadt& other = NewTown();
  const auto convoy = [&](uint8_t kind, CStadtHandle dest, bool order, CStadtHandle orderTown) {
    SFakeConvoy c;
    c.incoming.kind = kind;
    c.incoming.destination = dest;
    c.incoming.cargo[RUM] = 30;
    c.incoming.hasOrder = order;
    c.incoming.orderTown = orderTown;
    c.incoming.order[RUM] = 10;
    c.incoming.index = 42;
    return AddConvoy(c);
  };
  // It is bound here and carries an order for the other town: its 30 rum less that town's 10.
  town.GetIncomingConvoys().Append(convoy(2, town.GetHandle(), true, other.GetHandle()));  // 30 − 10
  town.GetIncomingConvoys().Append(convoy(5, other.GetHandle(), true, town.GetHandle()));  // its order: 10
  // A handle whose slot holds no convoy is skipped, not counted and not thrown on.
  town.GetIncomingConvoys().Append(CConvoyHandle::Make(500, 1));  // gone: passed over
  town.UpdateTransAmounts();
  // 20 from the first convoy plus 10 from the second, bound elsewhere but carrying this town's
  // order.
  EXPECT_EQ(town.GetUnderWay(RUM), 30);
  // The local traders count a town's gap to stock level 1 less what is under way to it.
  ASSERT_EQ(town.GetGoods().GetUnits(RUM), 0);
  const int64_t level = town.GetStockLevel(RUM, 1);
  ASSERT_GT(level, 0);
  // Only this town has rum under way, so its shortage is 30 less than the other town's.
  EXPECT_EQ(CEventLocalTraders::ShortageOf(town, RUM), level - 30);
  EXPECT_EQ(CEventLocalTraders::ShortageOf(other, RUM), level);

  // A convoy that is bound elsewhere and carries no order for this town cannot count for it.
  town.GetIncomingConvoys().Append(convoy(2, other.GetHandle(), false, CStadtHandle()));
  try {
    town.UpdateTransAmounts();
    FAIL();
  } catch (const CException& e) {
    EXPECT_EQ(e.Text(),
              "CStadtLager::UpdateTransAmounts - Town 0 is not destination of this convoy ( ID: 42, Type: 2, CState: 0, "
              "TState: 0 )!");
  }
  // The bad convoy is cleared, so the next throw comes from the new convoy alone.
  town.GetIncomingConvoys().Clear();
  town.GetIncomingConvoys().Append(convoy(3, town.GetHandle(), false, CStadtHandle()));
  // A convoy of kind 3 throws even when this town is its destination.
  EXPECT_THROW(town.UpdateTransAmounts(), CException);
}

TEST_F(TownStore, SoldiersAndTheirKinds) {
  CStadt& town = NewTown();
  SetPopulation(town, 1000);
  town.SetSoldiers(300);
  // 300 × 637 / 1275 = 149.88, truncated to 149, leaving 151 of the second kind.
  EXPECT_EQ(town.GetSoldiersFirstKind(), 300u * (127 + 510) / 1275);
  EXPECT_EQ(town.GetSoldiersFirstKind() + town.GetSoldiersSecondKind(), 300u);
  struct Case {
    uint32_t a, b, low, high;
  } cases[] = {{10, 2, 128, 255}, {2, 10, 0, 127}, {2, 2, 64, 191}, {10, 10, 64, 191}, {12, 8, 128, 255}};
  for (const Case& c : cases) {
    town.SetSoldierMix(c.a, c.b);
    EXPECT_GE(town.GetSoldierMix(), c.low) << c.a << ":" << c.b;
    EXPECT_LE(town.GetSoldierMix(), c.high) << c.a << ":" << c.b;
  }
  // Losing more than the garrison takes only the 300 soldiers there are: 1000 people become 700.
  town.LoseSoldiers(500);
  EXPECT_EQ(town.GetSoldiers(), 0);
  EXPECT_EQ(town.GetPopulation(), 700);
}

TEST_F(TownStore, SaveRecordAndOldVersions) {
  CStadt& town = NewTown();
  SetPopulation(town, 2345);
  town.SetSoldiers(77);
  town.GetGoods().AlterAmount(KAKAO, 4321);
  town.AddToNation(1, false);
  town.AddSettlersNeeded(9);
  town.GetIncomingConvoys().Append(CConvoyHandle::Make(3, 4));
  town.UpdateStockLevels();
  CStadt& copy = NewTown();
  RoundTrip([&](MemStream& s) { static_cast<CStadtLager&>(town).Save(s); },
            [&](MemStream& s) { static_cast<CStadtLager&>(copy).Load(s, 2000); });
  EXPECT_EQ(copy.GetPopulation(), 2345);
  EXPECT_EQ(copy.GetSoldiers(), 77);
  EXPECT_EQ(copy.GetNation(), 1);
  EXPECT_EQ(copy.GetGoods().GetAmount(KAKAO), 4321);
  EXPECT_EQ(copy.GetSettlersAskedFor(), 9);
  EXPECT_EQ(copy.GetIncomingConvoys().GetCount(), 1u);
  for (uint8_t i = 0; i < 4; ++i) EXPECT_EQ(copy.GetThreshold(HOLZ, i), town.GetThreshold(HOLZ, i));

  // Thresholds that no longer rise would divide the price bands by zero.
  std::vector<uint8_t> bytes = MemStream::SaveTwoPass([&](MemStream& s) { static_cast<CStadtLager&>(town).Save(s); });
  // Byte offset of the first threshold word, found by adding up the sizes of the fields saved
  // before it.
  const size_t thresholds = 260 + 33 + 4 + 2 + 1 + 1 + 4 + 4 + 2 + 1 + 2 + 2 + 2 + 2;
  // Copies threshold 0 over threshold 1, so the two are equal and no longer rising.
  bytes[thresholds + 4] = bytes[thresholds];
  bytes[thresholds + 5] = bytes[thresholds + 1];
  bytes[thresholds + 6] = bytes[thresholds + 2];
  bytes[thresholds + 7] = bytes[thresholds + 3];
  MemStream in(bytes.data(), bytes.size());
  try {
    static_cast<CStadtLager&>(copy).Load(in, 2000);
    FAIL();
  } catch (const CLoadExeption& e) {
    EXPECT_EQ(e.GetLine(), CStadtLager::kLineBadThresholds);
  }
}

TEST_F(TownStore, OldRecordLayout) {
  // Version 1010: no home nation, soldiers in two words, spare words, no settler growth, and a
  // town-state part without its dates.
  std::vector<uint8_t> bytes = LegacyStoreRecord(1010);
  CStadt& town = NewTown();
  MemStream in(bytes.data(), bytes.size());
  static_cast<CStadtLager&>(town).Load(in, 1010);
  // The old layout must use up every byte, so the spare words are read and passed over, not left
  // in the stream.
  EXPECT_EQ(in.GetRemaining(), 0u);
  EXPECT_EQ(town.GetHomeNation(), 2);
  EXPECT_EQ(town.GetSoldiers(), 125);
  EXPECT_EQ(town.GetSoldierMix(), 127);
  EXPECT_EQ(town.GetPopulation(), 900);
  EXPECT_EQ(town.GetSettlersAskedFor(), 4);
  EXPECT_EQ(town.GetGoodsMask(), 3);
}

}  // namespace
