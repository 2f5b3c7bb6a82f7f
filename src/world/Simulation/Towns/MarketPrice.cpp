/*
 * Prices goods and weapons in a town's market from its stock. A factor curve runs linearly between
 * stock 0 and the four thresholds of a goods and is flat beyond the fourth. It is integrated over
 * the stock a trade moves through (a sale raises it, a purchase lowers it) and scaled by the base
 * price. The unit price, the amount reachable under a price limit and the amount a sum of money
 * pays are all read from the same curve. Weapons use a separate curve around a threshold of one
 * sixtieth of the population, and CTradeSource caches one source town's figures while a trader
 * estimates trips to other towns.
 */
#include "Simulation/Towns/MarketPrice.h"

#include <algorithm>
#include <climits>

#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownSeams.h"
#include "plexa/ResManager.h"

using NGoods::CARDWAREN;
using NGoods::GetBarrelSize;

namespace NMarket {
namespace {
// Values are 32.32 fixed point (raw ÷ 2^32), as the shifts by 32 in Ratio and the statistic's
// 1/4294967296 unit show; this one is a half.
constexpr CFixed64 kHalf = CFixed64::FromRaw(0x80000000);
constexpr CFixed64 kOne = CFixed64::FromInt(1);
constexpr CFixed64 kTwo = CFixed64::FromInt(2);
constexpr CFixed64 kSixTenths = CFixed64::FromRaw(0x99999999);

// a ×n and a /n of the price rules: the raw value times or divided by a whole number.
CFixed64 Mul(CFixed64 a, int64_t n) {
  // The product is formed in unsigned 64 bits so that an overflow wraps instead of being
  // undefined; n is a whole number, so no shift back is needed.
  return CFixed64::FromRaw(static_cast<int64_t>(static_cast<uint64_t>(a.GetRaw()) * static_cast<uint64_t>(n)));
}
// A zero divisor (a band of no width) gives a flat line.
CFixed64 Div(CFixed64 a, int64_t n) { return n ? CFixed64::FromRaw(a.GetRaw() / n) : CFixed64(); }
// (n × 2^32) raw div d, in 128 bits so that large stocks cannot wrap.
CFixed64 Ratio(int64_t n, int64_t d) {
  return d ? CFixed64::FromRaw(static_cast<int64_t>((static_cast<__int128>(n) << 32) / d)) : CFixed64();
}
// (a × W(n)) raw div b: the whole number where the line of slope b/n reaches a.
int64_t Scale(CFixed64 a, int64_t n, CFixed64 b) {
  return b.GetRaw() ? static_cast<int64_t>(static_cast<__int128>(a.GetRaw()) * n / b.GetRaw()) : 0;
}
// R: one internal unit in barrels.
CFixed64 BarrelRatio() { return CFixed64::FromRaw(CFixed64::kOne / GetBarrelSize()); }

// Saturate a 64-bit result to the range of the returned type instead of cutting off its high bits.
int32_t ToGold(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
int16_t ToBarrels(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// The stock level i: 0 for i = 0, else threshold t(i).
int64_t Level(const SQuote& q, int i) { return i == 0 ? 0 : q.thresholds[i - 1]; }
// The band of stock s is the largest h in 0..4 with Level(h) ≤ s, taking the thresholds as
// ascending. With thresholds {100, 200, 300, 400}, s = 250 gives 2 and s = 400 gives 4.
int Band(const SQuote& q, int64_t s) {
  int h = 0;
  while (h < 4 && s >= Level(q, h + 1)) ++h;
  return h;
}

struct SLine {
  CFixed64 slope;
  CFixed64 intercept;
};
// The factor of band h as slope × stock + intercept, on the line through (Level(h), F[h]) and
// (Level(h+1), F[h+1]); band 4 is flat at F[4].
SLine LineOf(const CFixed64* F, const SQuote& q, int h) {
  if (h >= 4) return {CFixed64(), F[4]};
  const CFixed64 slope = Div(F[h + 1] - F[h], Level(q, h + 1) - Level(q, h));
  return {slope, F[h] - Mul(slope, Level(q, h))};
}

// The integral of the factor curve from `from` up to `to` (to ≥ from), band by band.
CFixed64 Integrate(const CFixed64* F, const SQuote& q, int64_t from, int64_t to) {
  CFixed64 sum;
  for (int h = Band(q, from);; ++h) {
    const bool last = !(h <= 3 && to > Level(q, h + 1));
    const int64_t end = last ? to : Level(q, h + 1);
    const SLine line = LineOf(F, q, h);
    // Each piece is the exact integral of a line: (end − from) times its value at the midpoint,
    // intercept + slope × (from + end) / 2. With thresholds {100, 200, 300, 400}, integrating from
    // 150 to 350 sums the pieces 150–200, 200–300 and 300–350, and the loop stops in the band that
    // holds `to`.
    sum += Mul(line.intercept + Mul(kHalf * line.slope, from + end), end - from);
    if (last) return sum;
    from = end;
  }
}
}  // namespace

// The stock is in internal units; a barrel is GetBarrelSize() of them, which is how SellPrice and
// GetGoodsPrice convert barrels.
SQuote QuoteOf(const CStadtLager& town, uint8_t goods) {
  SQuote q;
  q.stock = town.GetGoods().GetAmount(goods);
  for (int i = 0; i < 4; ++i) q.thresholds[i] = town.GetThreshold(goods, static_cast<uint8_t>(i));
  q.base = GetGoodsBasePrice(goods);
  return q;
}

int32_t SellPrice(const SQuote& q, int32_t barrels) {
  const CFixed64* F = kSellFactors;
  // Selling moves the stock up from s to e, and the gold is the curve's integral over that span in
  // barrels (× R) times the base price. A negative stock is taken as 0.
  const int64_t s = std::max<int64_t>(q.stock, 0);
  const int64_t e = s + int64_t{barrels} * GetBarrelSize();
  const CFixed64 R = BarrelRatio();
  // From the fourth threshold on, the factor is the flat F[4], so the integral is simply F[4] ×
  // amount.
  if (s >= Level(q, 4)) return ToGold(Round(Mul(Mul(F[4] * R, q.base), e - s)));
  return ToGold(Round(Mul(Integrate(F, q, s, e) * R, q.base)));
}

int32_t BuyPrice(const SQuote& q, int32_t barrels, CFixed16 factor) {
  const CFixed64* F = kBuyFactors;
  const int64_t s = std::max<int64_t>(q.stock, 0);
  // Buying takes the stock down from s to lower. Any part the stock cannot cover (below 0) is
  // charged at the empty-market factor F[0].
  int64_t lower = s - int64_t{barrels} * GetBarrelSize();
  CFixed64 missing;
  if (lower < 0) {
    missing = Mul(F[0], -lower);
    lower = 0;
  }
  const CFixed64 total = missing + Integrate(F, q, lower, s);
  // The trader's factor scales the whole sum before rounding.
  return ToGold(Round(Mul(total * BarrelRatio(), q.base) * CFixed64::FromFixed16(factor)));
}

// Gives the factor at stock s, interpolated within its band as in LineOf, times the base price;
// only a purchase applies the trader's factor. At a threshold the two neighbouring bands meet in
// the same value, so the choice of < or ≤ only picks which formula gives it.
CFixed64 UnitPrice(const SQuote& q, bool buying, int64_t s, CFixed16 factor) {
  const CFixed64* F = buying ? kBuyFactors : kSellFactors;
  CFixed64 f;
  if (s <= 0)
    f = F[0];
  else if (s <= Level(q, 1))
    f = F[0] - (F[0] - F[1]) * Ratio(s, Level(q, 1));
  else if (s < Level(q, 2))
    f = F[1] - (F[1] - F[2]) * Ratio(s - Level(q, 1), Level(q, 2) - Level(q, 1));
  else if (s < Level(q, 3))
    f = F[2] - (F[2] - F[3]) * Ratio(s - Level(q, 2), Level(q, 3) - Level(q, 2));
  else if (s < Level(q, 4))
    f = F[3] - (F[3] - F[4]) * Ratio(s - Level(q, 3), Level(q, 4) - Level(q, 3));
  else
    f = F[4];
  const CFixed64 price = Mul(f, q.base);
  return buying ? price * CFixed64::FromFixed16(factor) : price;
}

int16_t SellableUnits(const SQuote& q, int16_t limit) {
  // A base price of 0 never falls below a limit of 0 or less and is below any other.
  if (q.base == 0) return limit <= 0 ? INT16_MAX : 0;
  const CFixed64* F = kSellFactors;
  // target is the factor at which the unit price equals the limit. The branches take F as falling
  // with stock, so x is the stock where the factor has sunk to target, and the town buys while its
  // price stays at or above the limit.
  const CFixed64 target = Ratio(limit, q.base);
  // When even the lowest factor F[4] is not below target, no amount brings the price under the
  // limit.
  if (target <= F[4]) return INT16_MAX;
  int64_t x;
  if (target < F[3]) {
    x = Level(q, 3) + Scale(F[3] - target, Level(q, 4) - Level(q, 3), F[3] - F[4]);
  } else if (target < F[2]) {
    x = Level(q, 2) + Scale(F[2] - target, Level(q, 3) - Level(q, 2), F[2] - F[3]);
  } else if (target < F[1]) {
    x = Level(q, 1) + Scale(F[1] - target, Level(q, 2) - Level(q, 1), F[1] - F[2]);
    if (target == F[2]) x += Level(q, 3) - Level(q, 2);
  } else if (target < F[0]) {
    x = Scale(F[0] - target, Level(q, 1), F[0] - F[1]);
  } else {
    // A target at or above F[0] means the limit exceeds even the empty-market price, so nothing
    // sells.
    return 0;
  }
  // A stock already past x yields 0; otherwise the difference in internal units becomes whole
  // barrels, rounded down.
  return x > q.stock ? ToBarrels((x - q.stock) / GetBarrelSize()) : 0;
}

int16_t BuyableUnits(const SQuote& q, int16_t limit, CFixed16 factor) {
  const CFixed64* F = kBuyFactors;
  const int64_t s = q.stock;
  int64_t x = 0;
  // A price factor or base price of 0 makes every barrel free: the whole stock is in reach
  // of any limit that is not below the 0.9 margin.
  int64_t limit16 = int64_t{limit} * 65536 + 0xE666;
  const bool free = factor.GetRaw() <= 0 || q.base == 0;
  if (!free) {
    // Dividing by the 16.16 trader factor, then shifting to 32 fraction bits and dividing by the
    // base, gives target: the curve factor whose price, with the trader's factor, equals the limit
    // plus its margin.
    limit16 = (limit16 * 65536) / factor.GetRaw();
    const CFixed64 target = CFixed64::FromRaw(static_cast<int64_t>((static_cast<__int128>(limit16) << 16) / q.base));
    // Buying lowers the stock and raises the factor, so x is the stock where the factor climbs to
    // target. If even the full-market factor F[4] is not below target, no barrel is in reach.
    if (target <= F[4]) return 0;
    if (target < F[3]) {
      // A stock at or below the start of the band means the current price already passes the
      // limit.
      if (s <= Level(q, 3)) return 0;
      x = Level(q, 3) + Scale(F[3] - target, Level(q, 4) - Level(q, 3), F[3] - F[4]);
    } else if (target < F[2]) {
      if (s <= Level(q, 2)) return 0;
      x = Level(q, 2) + Scale(F[2] - target, Level(q, 3) - Level(q, 2), F[2] - F[3]);
    } else if (target < F[1]) {
      if (s <= Level(q, 1)) return 0;
      x = Level(q, 1) + Scale(F[1] - target, Level(q, 2) - Level(q, 1), F[1] - F[2]);
    } else if (target < F[0]) {
      x = Scale(F[0] - target, Level(q, 1), F[0] - F[1]);
    }
  } else if (limit16 <= 0) {
    return 0;
  }
  // Counts the barrels from the stock down to x, rounded down. An x left at 0 (a target at or
  // above F[0], or a free market) gives the whole stock.
  return s > x ? ToBarrels((s - x) / GetBarrelSize()) : 0;
}

int32_t WeaponBuyPrice(const SWeaponQuote& q, int32_t count) {
  // Shot counts in tens, so d = 10 and count, stock and the threshold are all in those units.
  // Above the threshold, weapons cost their base price each. On the curve, the factor runs from 2
  // at an empty store to f at stock w, with f about 2 − w / threshold (1 at the threshold).
  const int32_t d = NGoods::IsShot(q.kind) ? 10 : 1;
  const int64_t c = count / d;
  const int64_t w = q.stock / d;
  const int64_t threshold = q.population / 60;
  int64_t surplus = 0;
  int64_t onCurve = c;
  CFixed64 f;
  if (w > threshold) {
    const int64_t g = w - threshold;
    // Take population 600 (threshold 10), a stock of 15 of a kind that is not shot, and base 40:
    // buying 3 stays within the surplus of 5 and costs 120.
    if (c <= g) return ToGold(int64_t{q.base} * c);
    surplus = int64_t{q.base} * g;
    onCurve = c - g;
    f = kOne;
  } else {
    f = q.population != 0 ? kTwo - Ratio(int64_t{q.stock} * 60 / d, q.population) : kTwo;
  }
  // slope is (f − 2) per unit of w, since q.stock / d is about w, so the factor at stock x is 2 +
  // slope × x.
  const CFixed64 slope = w > 0 ? Div(Mul(f - kTwo, d), q.stock) : CFixed64();
  int64_t t = w - onCurve;
  CFixed64 beyond;
  // Units taken beyond an empty store cost factor 2 each.
  if (t < 0) {
    beyond = Mul(kTwo, -t * q.base);
    t = 0;
  }
  // mean is the factor at the midpoint of t..w, so mean × (w − t) × base is the integral over the
  // units bought on the curve. The surplus is then added as a whole number.
  const CFixed64 mean = kTwo + Mul(kHalf * slope, t + w);
  return ToGold(Round(Mul(Mul(mean, w - t), q.base) + beyond + CFixed64::FromRaw(surplus << 32)));
}

// Selling pays six tenths of the weapon curve over the span the stock rises through.
int32_t WeaponSellPrice(const SWeaponQuote& q, int32_t count) {
  if (count == 0) return 0;
  const int32_t d = NGoods::IsShot(q.kind) ? 10 : 1;
  const int64_t c = count / d;
  if (c == 0) return 0;
  const int64_t w = q.stock / d;
  const int64_t threshold = q.population / 60;
  // At or over the threshold every unit sells at 0.6 × base, with a half added per unit before the
  // fraction is cut.
  if (w >= threshold) return ToGold(Mul(Mul(kSixTenths, q.base) + kHalf, c).GetRaw() >> 32);
  const int64_t g = w + c;
  int64_t above = 0;
  int64_t top;
  CFixed64 f;
  // The part of the rise beyond the threshold counts at the base price, and the curve part ends at
  // the threshold, where f is 1.
  if (g > threshold) {
    above = int64_t{q.base} * (g - threshold);
    top = threshold;
    f = kOne;
  } else {
    top = g;
    f = q.population != 0 ? kTwo - Ratio(g * 60, q.population) : kTwo;
  }
  // The slope spans top units, from 2 at 0 to f at top.
  const CFixed64 slope = Div(f - kTwo, top);
  const CFixed64 mean = kTwo + Mul(kHalf * slope, top + w);
  const CFixed64 total = Mul(Mul(mean, top - w), q.base) + kHalf + CFixed64::FromRaw(above << 32);
  // The part above the threshold is inside total, so it is scaled by 0.6 as well.
  return ToGold((total * kSixTenths).GetRaw() >> 32);
}

}  // namespace NMarket

// ---------------------------------------------------------------------------------------
// Base prices and the priced functions by town handle

namespace {
// Every goods starts at 10 until LoadGoodsBasePrices or SetGoodsBasePrice replaces it.
uint16_t s_auBasePrice[CARDWAREN] = {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10};
constexpr uint16_t kWeaponBasePrice[NGoods::CARDWEAPAMMO] = {40, 200, 4, 5, 6, 800};

const CStadt* TownOf(CStadtHandle town) { return town.Get(); }

// Reduces a purchase to what the money pays: an estimate in proportion to the first price,
// lowered until it is paid, then raised step by step while the next step stays below the money.
template <class FPrice>
void ReduceToMoney(FPrice priceOf, int32_t wanted, int32_t money, int32_t step, int32_t& price, int32_t& count) {
  price = 0;
  if (money <= 0) {
    count = 0;
    return;
  }
  const int64_t first = priceOf(wanted);
  // The callers only come here when the wish costs more than the money; a wish that is
  // paid in full (or costs nothing) is taken whole rather than divided by a zero price.
  if (first <= money) {
    price = static_cast<int32_t>(first);
    count = wanted;
    return;
  }
  // Each estimate scales n by money / first and rounds down to a multiple of step. The ratio stays
  // that of the first price, so repeated estimates shrink n further. With wanted 10, first 200,
  // money 100 and step 1, the estimate is 5; if 5 cost 110, the next try is 2.
  const auto estimate = [&](int64_t n) { return n * money / first / step * step; };
  int64_t n = estimate(wanted);
  while (n > 0 && priceOf(static_cast<int32_t>(n)) > money) n = estimate(n);
  if (n <= 0) {
    count = 0;
    return;
  }
  while (n + step <= wanted && priceOf(static_cast<int32_t>(n + step)) < money) n += step;
  price = priceOf(static_cast<int32_t>(n));
  count = static_cast<int32_t>(n);
}

// barrels carries the wish in and the amount that is paid out.
void AffordableUnits(const NMarket::SQuote& quote, CFixed16 factor, int32_t money, int32_t& price, int16_t& barrels) {
  int32_t count = 0;
  ReduceToMoney([&](int32_t n) { return NMarket::BuyPrice(quote, n, factor); }, barrels, money, 1, price, count);
  barrels = static_cast<int16_t>(count);
}

}  // namespace

uint16_t GetGoodsBasePrice(uint8_t goods) { return goods < CARDWAREN ? s_auBasePrice[goods] : 0; }

void SetGoodsBasePrice(uint8_t goods, uint16_t price) {
  if (goods < CARDWAREN) s_auBasePrice[goods] = price;
}

void LoadGoodsBasePrices() {
  // Reads section "SWP" of the goods data file, one key per goods, with 10 where a key is missing.
  NPlexa::CIniRef ini(NGoods::kDataFile);
  for (uint8_t g = 0; g < CARDWAREN; ++g)
    s_auBasePrice[g] = static_cast<uint16_t>(ini->GetPrivateProfileIntA("SWP", NGoods::GetKey(g), 10));
}

uint16_t GetWeaponBasePrice(uint8_t kind) { return kind < NGoods::CARDWEAPAMMO ? kWeaponBasePrice[kind] : 0; }

// A missing town, or goods beyond the market goods, prices at 0.
int32_t GetSellPrice(uint8_t goods, CStadtHandle town, int16_t barrels) {
  const CStadt* t = TownOf(town);
  if (!t || goods >= NGoods::kMarketGoods) return 0;
  return NMarket::SellPrice(NMarket::QuoteOf(*t, goods), barrels);
}

int32_t GetBuyPrice(uint8_t goods, CStadtHandle town, int16_t barrels, CHaendlerHandle trader, CConvoyHandle convoy) {
  const CStadt* t = TownOf(town);
  if (!t || goods >= NGoods::kMarketGoods) return 0;
  return NMarket::BuyPrice(NMarket::QuoteOf(*t, goods), barrels, t->GetTraderPriceFactor(trader, convoy));
}

// A non-zero mode asks for the buying price, and a negative stockBarrels means the town's current
// units. UnitPrice ignores the factor 1 used for selling.
CFixed64 GetGoodsPrice(CStadtHandle town, uint8_t goods, int32_t mode, CHaendlerHandle trader, CConvoyHandle convoy,
                       int16_t stockBarrels) {
  const CStadt* t = TownOf(town);
  if (!t || goods >= NGoods::kMarketGoods) return CFixed64();
  const int64_t barrels = stockBarrels < 0 ? t->GetGoods().GetUnits(goods) : stockBarrels;
  const bool buying = mode != 0;
  const CFixed16 factor = buying ? t->GetTraderPriceFactor(trader, convoy) : CFixed16::FromInt(1);
  return NMarket::UnitPrice(NMarket::QuoteOf(*t, goods), buying, barrels * GetBarrelSize(), factor);
}

// Unlike the price functions, these two bound goods by CARDWAREN. NGoods::SIEDLER has no limit
// when selling, and all its units can be bought.
int16_t GetSellableUnits(int16_t limit, uint8_t goods, CStadtHandle town, CHaendlerHandle, CConvoyHandle) {
  const CStadt* t = TownOf(town);
  if (!t || goods >= CARDWAREN) return 0;
  if (goods == NGoods::SIEDLER) return INT16_MAX;
  return NMarket::SellableUnits(NMarket::QuoteOf(*t, goods), limit);
}

int16_t GetBuyableUnits(int16_t limit, uint8_t goods, CStadtHandle town, CHaendlerHandle trader, CConvoyHandle convoy) {
  const CStadt* t = TownOf(town);
  if (!t || goods >= CARDWAREN) return 0;
  if (goods == NGoods::SIEDLER) return t->GetGoods().GetUnits(goods);
  return NMarket::BuyableUnits(NMarket::QuoteOf(*t, goods), limit, t->GetTraderPriceFactor(trader, convoy));
}

void GetAffordableUnits(uint8_t goods, CStadtHandle town, int32_t money, int32_t& price, int16_t& barrels,
                        CHaendlerHandle trader, CConvoyHandle convoy) {
  const CStadt* t = TownOf(town);
  if (!t || goods >= NGoods::kMarketGoods) {
    price = 0;
    barrels = 0;
    return;
  }
  AffordableUnits(NMarket::QuoteOf(*t, goods), t->GetTraderPriceFactor(trader, convoy), money, price, barrels);
}

namespace {
// Fills a weapon quote and returns false for a missing town or a kind beyond the table; the
// callers below turn that into -1 or an empty sale.
bool WeaponQuote(CStadtHandle town, uint8_t kind, NMarket::SWeaponQuote& quote) {
  const CStadt* t = TownOf(town);
  if (!t || kind >= NGoods::CARDWEAPAMMO) return false;
  quote.stock = t->GetGoods().GetWeaponCount(kind);
  quote.population = t->GetPopulation();
  quote.base = GetWeaponBasePrice(kind);
  quote.kind = kind;
  return true;
}
}  // namespace

int32_t GetWeaponBuyPrice(CStadtHandle town, uint8_t kind, int32_t count) {
  NMarket::SWeaponQuote quote;
  return WeaponQuote(town, kind, quote) ? NMarket::WeaponBuyPrice(quote, count) : -1;
}

int32_t GetWeaponSellPrice(CStadtHandle town, uint8_t kind, int32_t count) {
  NMarket::SWeaponQuote quote;
  return WeaponQuote(town, kind, quote) ? NMarket::WeaponSellPrice(quote, count) : -1;
}

// count is what GetFreeWeapons gives for the offer, and a count below 1 yields the empty sale.
SWeaponSale QuoteWeaponSale(CStadtHandle town, uint8_t kind, int32_t offered) {
  const CStadt* t = TownOf(town);
  if (!t || kind >= NGoods::CARDWEAPAMMO || offered < 1) return {};
  const int32_t count = t->GetGoods().GetFreeWeapons(kind, offered);
  if (count < 1) return {};
  return {count, GetWeaponSellPrice(town, kind, count)};
}

// count is both the wish and the result. When the quote fails, count is left as it was with price
// 0, and shot is reduced in steps of ten.
void GetAffordableWeapons(CStadtHandle town, uint8_t kind, int32_t money, int32_t& count, int32_t& price) {
  price = 0;
  NMarket::SWeaponQuote quote;
  if (!WeaponQuote(town, kind, quote)) return;
  ReduceToMoney([&](int32_t n) { return NMarket::WeaponBuyPrice(quote, n); }, count, money,
                NGoods::IsShot(kind) ? 10 : 1, price, count);
}

// m_iMoney is read only when the town exists and the trader is present; otherwise it keeps its
// member default.
CTradeSource::CTradeSource(CStadtHandle town, CHaendlerHandle trader, CConvoyHandle convoy)
    : m_pTown(TownOf(town)), m_Trader(trader), m_Convoy(convoy) {
  if (!m_pTown) return;
  ITownWorld& world = TownWorld();
  if (!world.IsTraderPresent(trader)) return;
  m_iMoney = world.GetMoney(trader);
}

// Returns the least of three amounts: the source's surplus over its stock level 1, the room below
// the destination's stock level 1 after `days` of net production plus the goods under way, and the
// barrels asked for. expected receives the destination's projected stock in barrels.
int16_t CTradeSource::Demand(const CStadt* b, uint8_t goods, int32_t days, int16_t barrels, int64_t& expected) {
  if (!b || m_iMoney <= 0 || goods >= NGoods::kMarketGoods || barrels <= 0) return 0;
  SGoods& here = m_Goods[goods];
  // The source surplus is read once per goods for the life of the object.
  if (!here.read) {
    here.surplus = m_pTown->GetGoods().GetUnits(goods) - m_pTown->GetStockLevel(goods, 1);
    here.read = true;
  }
  if (here.surplus < 1) return 0;
  const CWarenLager& store = b->GetGoods();
  const int64_t net = int64_t{store.GetDailyProduction(goods)} - b->GetDailyConsumption(goods) -
                      int64_t{store.GetDailyRawMaterials(goods)};
  // net × days is in internal units, so dividing by the barrel size gives barrels; a negative
  // forecast counts as 0.
  expected = std::max<int64_t>(0, net * days / GetBarrelSize() + b->GetUnderWay(goods) + store.GetUnits(goods));
  const int64_t room = b->GetStockLevel(goods, 1) - expected;
  if (room < 1) return 0;
  return static_cast<int16_t>(std::min<int64_t>({here.surplus, room, barrels}));
}

// Only the last destination's factor is cached, so switching between towns reads it again.
CFixed16 CTradeSource::FactorAt(const CStadt* b) {
  if (b != m_pFactorTown) {
    m_FactorThere = b->GetTraderPriceFactor(m_Trader, m_Convoy);
    m_pFactorTown = b;
  }
  return m_FactorThere;
}

int16_t CTradeSource::Price(const CStadt* b, uint8_t goods, int16_t n, int64_t expected, CFixed64& result) {
  SGoods& here = m_Goods[goods];
  if (!m_bFactor) {
    m_Factor = m_pTown->GetTraderPriceFactor(m_Trader, m_Convoy);
    m_bFactor = true;
  }
  if (!here.quoted) {
    here.quote = NMarket::QuoteOf(*m_pTown, goods);
    here.quoted = true;
  }
  // Most destinations take as much as the town can spare: the price of that is kept.
  if (n != here.pricedBarrels) {
    here.price = NMarket::BuyPrice(here.quote, n, m_Factor);
    here.pricedBarrels = n;
  }
  // When the source price exceeds the money, n is cut to what the money pays, because
  // AffordableUnits writes the amount back into n.
  if (here.price > m_iMoney) {
    int32_t price = 0;
    AffordableUnits(here.quote, m_Factor, m_iMoney, price, n);
  }
  const int16_t at = static_cast<int16_t>(std::min<int64_t>(expected, INT16_MAX));
  const int16_t after = static_cast<int16_t>(std::min<int64_t>(expected + n, INT16_MAX));
  const NMarket::SQuote quote = NMarket::QuoteOf(*b, goods);
  const CFixed16 factor = FactorAt(b);
  const int64_t barrelSize = GetBarrelSize();
  // The destination's buying price is averaged over the stock before and after delivery, each
  // capped at INT16_MAX barrels. Dividing by the base gives a mean factor, and result is that
  // factor minus kBuyFactors[2]. The returned n may have been lowered.
  const CFixed64 sum =
      NMarket::UnitPrice(quote, true, at * barrelSize, factor) + NMarket::UnitPrice(quote, true, after * barrelSize, factor);
  const uint16_t base = GetGoodsBasePrice(goods);
  const CFixed64 mean = base ? CFixed64::FromRaw(sum.GetRaw() / 2 / base) : CFixed64();
  result = mean - NMarket::kBuyFactors[2];
  return n;
}

int16_t CTradeSource::Estimate(const CStadt* b, uint8_t goods, CFixed64& result, int32_t days, int16_t barrels) {
  // result is zeroed first so that goods without demand report 0.
  result = CFixed64();
  int64_t expected = 0;
  const int16_t n = Demand(b, goods, days, barrels, expected);
  return n > 0 ? Price(b, goods, n, expected, result) : 0;
}

bool CTradeSource::EstimateTrip(CStadtHandle townB, uint8_t count, int32_t days, int16_t barrels, int16_t* amounts,
                                CFixed64* results, const CFixed64* floor, CFixed64 tripFactor) {
  const CStadt* b = TownOf(townB);
  // count is capped at the market goods, and amounts and results need that many entries.
  count = std::min(count, NGoods::kMarketGoods);
  int64_t expected[NGoods::kMarketGoods] = {};
  for (uint8_t g = 0; g < count; ++g) {
    results[g] = CFixed64();
    amounts[g] = Demand(b, g, days, barrels, expected[g]);
  }
  if (floor) {
    // A unit price never exceeds the empty market's: no goods' value can pass the floor when
    // its amount at that price cannot (with a margin for the rounding of the values).
    const CFixed64 most =
        NMarket::kBuyFactors[0] * CFixed64::FromFixed16(b ? FactorAt(b) : CFixed16()) - NMarket::kBuyFactors[2];
    bool reaches = false;
    for (uint8_t g = 0; g < count && !reaches; ++g)
      reaches = amounts[g] > 0 && *floor < most * CFixed64::FromInt(amounts[g]) * tripFactor + CFixed64::FromInt(1);
    // When no goods can reach the floor, only the amounts are filled and every result stays zero.
    if (!reaches) return false;
  }
  for (uint8_t g = 0; g < count; ++g)
    if (amounts[g] > 0) amounts[g] = Price(b, g, amounts[g], expected[g], results[g]);
  return true;
}

// Builds a one-shot source, so nothing is cached between calls.
int16_t EstimateTradeProfit(CStadtHandle townA, CStadtHandle townB, uint8_t goods, CFixed64& result, int32_t days,
                            int16_t barrels, CHaendlerHandle trader, CConvoyHandle convoy) {
  return CTradeSource(townA, trader, convoy).Estimate(TownOf(townB), goods, result, days, barrels);
}

// Sums the stocks and thresholds of all towns for each nation 0..3 and skips the others. out[n] is
// the sell factor at the summed stock times the base price, in gold.
void CollectNationGoodsStatistic(uint8_t goods, int16_t out[4]) {
  int64_t stock[4] = {};
  int64_t levels[4][5] = {};
  const auto* table = CStadtHandle::GetTable();
  if (table && goods < NGoods::kMarketGoods) {
    for (const CStadt* t = table->First(); t; t = table->Next(t->GetHandle())) {
      const uint8_t n = t->GetNation();
      if (n > 3) continue;
      stock[n] += t->GetGoods().GetAmount(goods);
      for (uint8_t i = 0; i < 4; ++i) levels[n][i + 1] += t->GetThreshold(goods, i);
    }
  }
  const CFixed64* F = NMarket::kSellFactors;
  const double unit = 1.0 / 4294967296.0;
  for (int n = 0; n < 4; ++n) {
    if (goods >= NGoods::kMarketGoods) {
      out[n] = 0;
      continue;
    }
    // When the summed thresholds do not fall, adding i makes each level exceed the one before, so
    // no band has zero width in the division below.
    for (int i = 1; i <= 4; ++i) levels[n][i] += i;
    const int64_t s = stock[n];
    // A stock at or past the fourth level keeps the flat F[4].
    double factor = static_cast<double>(F[4].GetRaw()) * unit;
    for (int h = 0; h < 4; ++h) {
      if (s < levels[n][h + 1]) {
        const double along = static_cast<double>(s - levels[n][h]) / static_cast<double>(levels[n][h + 1] - levels[n][h]);
        factor = along * static_cast<double>((F[h + 1] - F[h]).GetRaw()) * unit + static_cast<double>(F[h].GetRaw()) * unit;
        break;
      }
    }
    // The gold value is truncated toward zero.
    out[n] = static_cast<int16_t>(static_cast<int32_t>(factor * GetGoodsBasePrice(goods)));
  }
}
