#pragma once
// The market price model. A goods' base price and a town's stock of it, measured against the
// town's four stock thresholds, give the price through a piecewise linear factor curve; a
// purchase or sale of several barrels is priced as the integral of that curve over the stock
// the trade moves through. Buying uses a dearer curve than selling and carries the trader's
// personal price factor. Weapons have a simpler curve of their own. All curve arithmetic is
// 32.32 fixed point with truncation, so that every machine quotes the same prices.

#include <cstdint>

#include "Simulation/Fixed.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/Towns/Goods.h"

class CStadt;
class CStadtLager;

namespace NMarket {

// The factors at the stock levels 0, t1, t2, t3 and t4 (and above).
inline constexpr CFixed64 kBuyFactors[5] = {
    CFixed64::FromWords(0x99999999, 2), CFixed64::FromWords(0xCCCCCCCC, 1), CFixed64::FromWords(0x33333333, 1),
    CFixed64::FromWords(0x33333333, 1), CFixed64::FromWords(0xE6666666, 0)};
inline constexpr CFixed64 kSellFactors[5] = {
    CFixed64::FromWords(0x66666666, 2), CFixed64::FromWords(0x99999999, 1), CFixed64::FromWords(0x19999999, 1),
    CFixed64::FromWords(0x19999999, 1), CFixed64::FromWords(0xCCCCCCCC, 0)};

// One goods in one town: the stock in internal units, the thresholds t1..t4 and the base price.
struct SQuote {
  int64_t stock = 0;
  uint32_t thresholds[4] = {};
  uint16_t base = 0;
};
// The quote of a goods in a town store (goods 0..19).
SQuote QuoteOf(const CStadtLager& town, uint8_t goods);

// Gold the town pays for that many barrels; its stock rises.
int32_t SellPrice(const SQuote& quote, int32_t barrels);
// Gold that many barrels cost at the price factor; the town's stock falls, and barrels it
// does not hold are priced at the empty-stock factor.
int32_t BuyPrice(const SQuote& quote, int32_t barrels, CFixed16 factor);
// The unit price at a stock in internal units, from the buy curve times the factor, or from
// the sell curve.
CFixed64 UnitPrice(const SQuote& quote, bool buying, int64_t stock, CFixed16 factor);
// Barrels the town takes before its unit price falls below the limit.
int16_t SellableUnits(const SQuote& quote, int16_t limit);
// Barrels that can be bought before the unit price rises above the limit.
int16_t BuyableUnits(const SQuote& quote, int16_t limit, CFixed16 factor);

// One weapon kind in one town.
struct SWeaponQuote {
  int32_t stock = 0;        // the town's count, undivided
  int32_t population = 0;
  uint16_t base = 0;
  uint8_t kind = 0;
};
int32_t WeaponBuyPrice(const SWeaponQuote& quote, int32_t count);
int32_t WeaponSellPrice(const SWeaponQuote& quote, int32_t count);

// round(): the integer part, plus 1 when the fraction is one half or more.
constexpr int64_t Round(CFixed64 v) { return (v.GetRaw() >> 32) + (v.GetLow() >= 0x80000000u ? 1 : 0); }

}  // namespace NMarket

// The base prices of the 20 goods, in gold per barrel.
uint16_t GetGoodsBasePrice(uint8_t goods);
void SetGoodsBasePrice(uint8_t goods, uint16_t price);
// Reads the base prices from the goods data file (section "SWP", default 10).
void LoadGoodsBasePrices();
// The base price of a weapon kind, 0 for an invalid kind.
uint16_t GetWeaponBasePrice(uint8_t kind);

// The functions by which every trade is priced. A town handle that names no town prices
// nothing (0; −1 for the weapon prices); settlers (goods 19) are never priced.
int32_t GetSellPrice(uint8_t goods, CStadtHandle town, int16_t barrels);
int32_t GetBuyPrice(uint8_t goods, CStadtHandle town, int16_t barrels, CHaendlerHandle trader, CConvoyHandle convoy);
// Unit price at a stock of whole barrels (a negative stock: the town's current barrels);
// mode 0 prices a sale, any other mode a purchase.
CFixed64 GetGoodsPrice(CStadtHandle town, uint8_t goods, int32_t mode, CHaendlerHandle trader, CConvoyHandle convoy,
                       int16_t stockBarrels);
int16_t GetSellableUnits(int16_t limit, uint8_t goods, CStadtHandle town, CHaendlerHandle trader, CConvoyHandle convoy);
int16_t GetBuyableUnits(int16_t limit, uint8_t goods, CStadtHandle town, CHaendlerHandle trader, CConvoyHandle convoy);
// Lowers a purchase of `barrels` to what `money` pays; price gets the price of the barrels left.
void GetAffordableUnits(uint8_t goods, CStadtHandle town, int32_t money, int32_t& price, int16_t& barrels,
                        CHaendlerHandle trader, CConvoyHandle convoy);
int32_t GetWeaponBuyPrice(CStadtHandle town, uint8_t kind, int32_t count);
int32_t GetWeaponSellPrice(CStadtHandle town, uint8_t kind, int32_t count);
// A sale of arms to the town's market: of the pieces offered, those its store has room for and
// what it pays for them. Every seller of arms to a town (a convoy, a trading office, a ship
// sold with its guns aboard) sells through this quote.
struct SWeaponSale {
  int32_t count = 0;
  int32_t price = 0;
};
SWeaponSale QuoteWeaponSale(CStadtHandle town, uint8_t kind, int32_t offered);
void GetAffordableWeapons(CStadtHandle town, uint8_t kind, int32_t money, int32_t& count, int32_t& price);
// A computer trader's plan for carrying goods from town A to town B: the barrels to carry,
// and in `result` the expected unit price at B over the base price, minus 1.2.
int16_t EstimateTradeProfit(CStadtHandle townA, CStadtHandle townB, uint8_t goods, CFixed64& result, int32_t days,
                            int16_t barrels, CHaendlerHandle trader, CConvoyHandle convoy);
// The same estimates for many trips from one town, with what they share read once: the
// trader's money and price factor there, each goods' surplus and market quote, and the price
// of the last purchase priced. Valid while the world stands still (one planning decision).
class CTradeSource {
 public:
  CTradeSource(CStadtHandle town, CHaendlerHandle trader, CConvoyHandle convoy);
  // EstimateTradeProfit of the goods 0 to count - 1 (at most the market's goods) to town B,
  // into amounts[g] and results[g]. Given a floor, false when no goods' value (result x amount
  // x tripFactor, tripFactor at most 1) can pass it: the figures are then not priced.
  bool EstimateTrip(CStadtHandle townB, uint8_t count, int32_t days, int16_t barrels, int16_t* amounts,
                    CFixed64* results, const CFixed64* floor = nullptr, CFixed64 tripFactor = CFixed64());
  int16_t Estimate(const CStadt* townB, uint8_t goods, CFixed64& result, int32_t days, int16_t barrels);

 private:
  // The barrels B has room for and the source can spare (0: none), and the stock B expects.
  int16_t Demand(const CStadt* b, uint8_t goods, int32_t days, int16_t barrels, int64_t& expected);
  // The barrels the money pays for and in `result` the expected unit price over base minus 1.2.
  int16_t Price(const CStadt* b, uint8_t goods, int16_t n, int64_t expected, CFixed64& result);
  CFixed16 FactorAt(const CStadt* b);

  struct SGoods {
    bool read = false, quoted = false;
    int64_t surplus = 0;
    NMarket::SQuote quote;
    int16_t pricedBarrels = -1;
    int32_t price = 0;
  };
  const CStadt* m_pTown;
  CHaendlerHandle m_Trader;
  CConvoyHandle m_Convoy;
  int32_t m_iMoney = 0;
  bool m_bFactor = false;
  CFixed16 m_Factor;
  // The factor in the destination last priced.
  const CStadt* m_pFactorTown = nullptr;
  CFixed16 m_FactorThere;
  SGoods m_Goods[NGoods::kMarketGoods];
};
// The average sell price of a goods per nation 0..3.
void CollectNationGoodsStatistic(uint8_t goods, int16_t out[4]);
