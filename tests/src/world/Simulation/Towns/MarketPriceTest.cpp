#include <gtest/gtest.h>

#include "Simulation/Towns/MarketPrice.h"
#include "TownFixture.h"

namespace {
using NMarket::kBuyFactors;
using NMarket::kSellFactors;

// The worked examples' market: barrels of 1000 units, thresholds 1000..4000, base price 100.
NMarket::SQuote Quote(int64_t stock) {
  NMarket::SQuote q;
  q.stock = stock;
  q.thresholds[0] = 1000;
  q.thresholds[1] = 2000;
  q.thresholds[2] = 3000;
  q.thresholds[3] = 4000;
  q.base = 100;
  return q;
}

class MarketPrice : public CTownFixture {
 protected:
  void SetUp() override {
    CTownFixture::SetUp();
    UseBarrelSize(1000);
  }
  // A town whose goods 0 stands at the given stock, with the default thresholds.
  CStadt& TownWithStock(int32_t stock) {
    CStadt& town = NewTown();
    town.GetGoods().AlterAmount(0, stock);
    return town;
  }
};

TEST_F(MarketPrice, WorkedExamplesAndEdges) {
  const CFixed16 one = CFixed16::FromInt(1);
  const CFixed16 player = CFixed16::FromRaw(65536 - 3276);  // surcharge 0, attribute 0, no convoy
  struct Case {
    const char* what;
    int64_t stock;
    bool buying;
    int32_t barrels;
    CFixed16 factor;
    int32_t gold;
  } cases[] = {
      {"sell 2 through three bands", 2500, false, 2, one, 190},
      {"buy 2 through three bands", 2500, true, 2, one, 310},
      {"the human player buys 2", 2500, true, 2, player, 295},
      {"buy 2 of 500 held", 500, true, 2, one, 510},
      {"sell 1 to an empty town", 0, false, 1, one, 200},
      {"sell 3 above t4", 5000, false, 3, one, 240},
      {"sell 0", 2500, false, 0, one, 0},
      {"buy 0", 2500, true, 0, one, 0},
      {"far above t4 each barrel sold brings 0.8", 100000, false, 10, one, 800},
      {"far above t4 each barrel bought costs 0.9", 100000, true, 10, one, 900},
      {"missing barrels cost 2.6 each", 0, true, 10, one, 2600},
  };
  for (const Case& c : cases) {
    const NMarket::SQuote q = Quote(c.stock);
    const int32_t gold = c.buying ? NMarket::BuyPrice(q, c.barrels, c.factor) : NMarket::SellPrice(q, c.barrels);
    EXPECT_EQ(gold, c.gold) << c.what;
  }
}

TEST_F(MarketPrice, UnitPriceFollowsTheCurve) {
  const CFixed16 one = CFixed16::FromInt(1);
  const auto price = [&](bool buying, int64_t stock) { return NMarket::UnitPrice(Quote(0), buying, stock, one); };
  for (bool buying : {false, true}) {
    const CFixed64* F = buying ? kBuyFactors : kSellFactors;
    EXPECT_EQ(price(buying, 0), F[0].MulInt(100));
    // t1 is the end of the first band and the start of the second: both give F1.
    EXPECT_EQ(price(buying, 1000).GetHigh(), F[1].MulInt(100).GetHigh());
    EXPECT_EQ(price(buying, 2000), price(buying, 2999));  // flat between t2 and t3
    EXPECT_EQ(price(buying, 2500), F[2].MulInt(100));
    EXPECT_EQ(price(buying, 9999), F[4].MulInt(100));
    EXPECT_GT(price(buying, 500), price(buying, 1500));
  }
  const CFixed16 dearer = CFixed16::FromRaw(65536 * 3 / 2);
  EXPECT_EQ(NMarket::UnitPrice(Quote(0), true, 9999, dearer), kBuyFactors[4].MulInt(100) * CFixed64::FromFixed16(dearer));
}

TEST_F(MarketPrice, SellableUnitsStopAtTheLimit) {
  struct Case {
    int64_t stock;
    int16_t limit;
    int16_t barrels;
  } cases[] = {
      {0, 0, INT16_MAX},    // the price never falls below nothing
      {0, 80, INT16_MAX},   // nor below the price above t4
      {0, 240, 0},          // the empty-stock price itself
      {0, 200, 0},          // 2.0 is reached half way to t1
      {0, 160, 1},          // 1.6 at t1
      {0, 110, 3},          // 1.1 holds up to t3
      {5000, 100, 0},       // already below the limit
      {0, 95, 3},           // 0.95 lies inside the fourth band
  };
  for (const Case& c : cases) EXPECT_EQ(NMarket::SellableUnits(Quote(c.stock), c.limit), c.barrels) << c.limit;
  // Selling what it answers never pays a barrel below the limit.
  const int16_t n = NMarket::SellableUnits(Quote(500), 130);
  EXPECT_GE(NMarket::UnitPrice(Quote(0), false, 500 + n * 1000, CFixed16()).GetHigh(), 130);
  NMarket::SQuote free = Quote(0);
  free.base = 0;
  EXPECT_EQ(NMarket::SellableUnits(free, 1), 0);
  EXPECT_EQ(NMarket::SellableUnits(free, 0), INT16_MAX);
}

TEST_F(MarketPrice, BuyableUnitsStopAtTheLimit) {
  const CFixed16 one = CFixed16::FromInt(1);
  struct Case {
    int64_t stock;
    int16_t limit;
    CFixed16 factor;
    int16_t barrels;
  } cases[] = {
      {100000, 89, one, 0},    // 89 + 0.9 is still below the price above t4
      {100000, 90, one, 96},   // 90 reaches it: everything above t4 can be bought
      {2500, 119, one, 0},     // the flat price 1.2 is above 119.9
      {2500, 120, one, 0},     // 1.209 is reached just below t2
      {2500, 150, one, 1},     // 1.509 half way between t1 and t2
      {2500, 260, one, 2},     // every barrel held
      {2500, 100, CFixed16::FromRaw(32768), 1},  // half the factor doubles the reach
  };
  for (const Case& c : cases)
    EXPECT_EQ(NMarket::BuyableUnits(Quote(c.stock), c.limit, c.factor), c.barrels) << c.stock << " " << c.limit;
}

TEST_F(MarketPrice, TraderPriceFactor) {
  CStadt& town = NewTown();
  town.AddToNation(1, false);
  SFakeTrader human;
  human.kind = 0;
  human.attribute = 0;
  human.surcharge[1] = CFixed16::FromRaw(6553);
  player = AddTrader(human);
  SFakeTrader plain = human;
  plain.attribute = 1;
  const CHaendlerHandle other = AddTrader(plain);
  const CHaendlerHandle computer = AddTrader(SFakeTrader{});
  const auto convoy = [&](CHaendlerHandle owner, bool route, int32_t barter) {
    SFakeConvoy c;
    c.owner = owner;
    c.autoRoute = route;
    c.barter = barter;
    return AddConvoy(c);
  };
  const CConvoyHandle ownConvoy = convoy(player, false, 5), routeConvoy = convoy(player, true, 3);
  const CConvoyHandle captainless = convoy(player, true, -1), foreignConvoy = convoy(computer, false, -1);

  struct Case {
    const char* what;
    CHaendlerHandle trader;
    CConvoyHandle convoy;
    int32_t raw;
  } cases[] = {
      {"computer trader", computer, CConvoyHandle(), 65536},
      {"no trader", CHaendlerHandle(), CConvoyHandle(), 65536},
      {"attribute 1", other, CConvoyHandle(), 65536 + 6553},
      {"attribute 0 without convoy", player, CConvoyHandle(), 65536 + 6553 - 3276},
      {"attribute 0 with own convoy", player, ownConvoy, 65536 + 6553 - 3276},
      {"convoy of another owner", player, foreignConvoy, 65536},
      {"route with a barterer of level 3", player, routeConvoy, 65536 + 6553 - 1966},
      {"route without a captain", player, captainless, 65536 + 6553},
  };
  for (const Case& c : cases) EXPECT_EQ(town.GetTraderPriceFactor(c.trader, c.convoy).GetRaw(), c.raw) << c.what;

  // The personal factor reaches the prices by handle.
  town.GetGoods().AlterAmount(0, 2500);
  EXPECT_EQ(GetBuyPrice(0, town.GetHandle(), 2, computer, CConvoyHandle()), 310);
  EXPECT_GT(GetBuyPrice(0, town.GetHandle(), 2, player, CConvoyHandle()), 310);
}

TEST_F(MarketPrice, PricesByHandle) {
  CStadt& town = TownWithStock(2500);
  const CStadtHandle h = town.GetHandle();
  const CHaendlerHandle computer = AddTrader(SFakeTrader{});
  EXPECT_EQ(GetSellPrice(0, h, 2), 190);
  EXPECT_EQ(GetGoodsPrice(h, 0, 0, computer, CConvoyHandle(), -1), kSellFactors[2].MulInt(100));  // current 2 barrels
  // Settlers are never priced, and a town that is gone prices nothing.
  town.AlterGoods(NGoods::SIEDLER, 7);
  EXPECT_EQ(GetSellPrice(NGoods::SIEDLER, h, 2), 0);
  EXPECT_EQ(GetBuyPrice(NGoods::SIEDLER, h, 2, computer, CConvoyHandle()), 0);
  EXPECT_EQ(GetSellableUnits(10, NGoods::SIEDLER, h, computer, CConvoyHandle()), INT16_MAX);
  EXPECT_EQ(GetBuyableUnits(10, NGoods::SIEDLER, h, computer, CConvoyHandle()), 7);
  EXPECT_EQ(GetSellPrice(0, CStadtHandle(), 2), 0);
  EXPECT_EQ(GetWeaponBuyPrice(CStadtHandle(), 0, 1), -1);
  EXPECT_EQ(GetWeaponSellPrice(h, 6, 1), -1);
}

TEST_F(MarketPrice, AffordableUnitsFitTheMoney) {
  CStadt& town = TownWithStock(10000);
  const CStadtHandle h = town.GetHandle();
  const CHaendlerHandle computer = AddTrader(SFakeTrader{});
  // Five barrels above t4 cost 450; the money buys the most whole barrels it pays.
  for (auto [money, expected] : {std::pair{1, 0}, {95, 1}, {300, 3}, {449, 4}}) {
    int32_t price = -1;
    int16_t barrels = 5;
    GetAffordableUnits(0, h, money, price, barrels, computer, CConvoyHandle());
    EXPECT_EQ(barrels, expected) << money;
    EXPECT_EQ(price, 90 * expected);
  }
  int32_t price = -1;
  int16_t barrels = 10;
  GetAffordableUnits(0, h, 0, price, barrels, computer, CConvoyHandle());
  EXPECT_EQ(price, 0);
  EXPECT_EQ(barrels, 0);
  // A purchase the money pays in full is not divided by its price.
  barrels = 2;
  GetAffordableUnits(0, h, 100000, price, barrels, computer, CConvoyHandle());
  EXPECT_EQ(barrels, 2);
  EXPECT_EQ(price, GetBuyPrice(0, h, 2, computer, CConvoyHandle()));
}

TEST_F(MarketPrice, WeaponPrices) {
  CStadt& town = NewTown();
  const CStadtHandle h = town.GetHandle();
  // No inhabitants: the threshold is 0, so every stock is above it.
  town.GetGoods().SetWeaponCount(NGoods::KANONEN, 4);
  EXPECT_EQ(GetWeaponBuyPrice(h, NGoods::KANONEN, 1), 800);
  EXPECT_EQ(GetWeaponSellPrice(h, NGoods::ENTERMESSER, 10), 244);
  EXPECT_EQ(GetWeaponSellPrice(h, NGoods::MASSIVKUGELN, 9), 0);  // fewer than ten shot
  EXPECT_EQ(GetWeaponSellPrice(h, NGoods::MUSKETEN, 0), 0);
  // With no stock and no threshold every piece costs twice its base.
  EXPECT_EQ(GetWeaponBuyPrice(h, NGoods::MUSKETEN, 3), 1200);

  // Below the threshold the curve runs from 2.0 at an empty stock down to the current stock.
  NMarket::SWeaponQuote q{.stock = 30, .population = 6000, .base = 40, .kind = NGoods::ENTERMESSER};
  const int32_t ten = NMarket::WeaponBuyPrice(q, 10);
  EXPECT_GT(ten, 10 * 40);
  EXPECT_LT(ten, 10 * 80);
  EXPECT_GT(NMarket::WeaponBuyPrice(q, 20), 2 * ten);  // dearer as the stock falls
  const int32_t sold = NMarket::WeaponSellPrice(q, 10);
  EXPECT_GT(sold, 0);
  EXPECT_LT(sold, ten);

  int32_t count = 40;
  int32_t price = -1;
  GetAffordableWeapons(h, NGoods::STREUKUGELN, 37, count, price);
  EXPECT_EQ(count % 10, 0);
  EXPECT_LE(price, 37);
  count = 5;
  GetAffordableWeapons(CStadtHandle(), 0, 100, count, price);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(price, 0);
}

TEST_F(MarketPrice, TradeEstimatesFromOneTownAndNationStatistic) {
  CStadt& a = TownWithStock(8000);  // 5 barrels above its second threshold
  CStadt& b = TownWithStock(0);
  a.AddToNation(0, false);
  SFakeTrader rich;
  rich.money = 100000;
  const CHaendlerHandle trader = AddTrader(rich);
  CFixed64 result;
  EXPECT_EQ(EstimateTradeProfit(a.GetHandle(), b.GetHandle(), 0, result, 3, 100, trader, CConvoyHandle()), 2);
  // The mean buying factor at B between 0 and 2 barrels, minus 1.2.
  EXPECT_GT(result, CFixed64());
  EXPECT_EQ(EstimateTradeProfit(b.GetHandle(), a.GetHandle(), 0, result, 3, 100, trader, CConvoyHandle()), 0);
  EXPECT_EQ(result, CFixed64());

  // Many trips from one town give the single estimates; a floor that no value can pass (the
  // highest price times the amount, plus a margin) leaves the trip unpriced, any lower one
  // prices it in full.
  CTradeSource source(a.GetHandle(), trader, CConvoyHandle());
  int16_t amounts[NGoods::kMarketGoods];
  CFixed64 results[NGoods::kMarketGoods];
  ASSERT_TRUE(source.EstimateTrip(b.GetHandle(), NGoods::kMarketGoods, 3, 100, amounts, results));
  EXPECT_EQ(amounts[0], 2);
  CFixed64 single;
  EXPECT_EQ(EstimateTradeProfit(a.GetHandle(), b.GetHandle(), 0, single, 3, 100, trader, CConvoyHandle()), 2);
  EXPECT_EQ(results[0], single);
  const CFixed64 value = results[0] * CFixed64::FromInt(2);
  const CFixed64 bound = (kBuyFactors[0] - kBuyFactors[2]) * CFixed64::FromInt(2) + CFixed64::FromInt(1);
  for (const CFixed64 floor : {CFixed64(), value - CFixed64::FromRaw(1), value, bound - CFixed64::FromRaw(1)}) {
    int16_t floored[NGoods::kMarketGoods] = {};
    CFixed64 priced[NGoods::kMarketGoods];
    ASSERT_TRUE(source.EstimateTrip(b.GetHandle(), NGoods::kMarketGoods, 3, 100, floored, priced, &floor,
                                    CFixed64::FromInt(1)));
    EXPECT_EQ(floored[0], 2);
    EXPECT_EQ(priced[0], results[0]);
  }
  EXPECT_FALSE(source.EstimateTrip(b.GetHandle(), NGoods::kMarketGoods, 3, 100, amounts, results, &bound,
                                   CFixed64::FromInt(1)));

  int16_t out[4] = {};
  CollectNationGoodsStatistic(0, out);
  EXPECT_EQ(out[0], 79);   // 8000 units lie above the sums of the thresholds: 0.8 (a little less)
  EXPECT_EQ(out[1], 239);  // a nation without towns stands at the empty-stock price
}

}  // namespace
