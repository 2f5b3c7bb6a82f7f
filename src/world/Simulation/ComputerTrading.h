#pragma once
// The decisions of a computer trader's convoy in harbour: what it sells on arrival, which town
// it trades with next and what it buys for it, whether it takes a detour town on the way,
// whether it carries settlers, and when it renews its fleet. Every choice compares, per goods,
// the expected gain of carrying it from the town it lies in to a candidate town, weighted by a
// trip factor that punishes long, plague-ridden, warlike or shunned destinations. The convoy's
// harbour work reaches these through the convoy hooks, which Connect sets.

#include <array>
#include <cstdint>

#include "Simulation/Fixed.h"
#include "Simulation/Templates/Handles.h"

class CKonvoi;
class CTradeSource;

// What carrying one goods to a town is expected to bring.
struct SExchangeEntry {
  uint8_t goods = 0;
  CFixed64 value;  // expected gain of the whole amount, weighted by the trip factor
  int16_t amount = 0;
};

class CComputerTrading {
 public:
  // Goods 0..18 are traded; settlers (19) travel by their own rule.
  static constexpr uint8_t kTradedGoods = 19;
  using CExchangeTable = std::array<SExchangeEntry, kTradedGoods>;
  // The answer of an exchange vector that found nothing worth carrying.
  static constexpr uint8_t kNothing = 20;
  // Trade states beside a goods id: sailing home after the start, a fallback town bought
  // nothing for, nothing chosen.
  static constexpr uint8_t kStateHome = 253;
  static constexpr uint8_t kStateFallback = 254;
  static constexpr uint8_t kStateNone = 255;
  // A ship whose hold (twice its type's cargo value) is below this is small.
  static constexpr int32_t kSmallHold = 100;
  static constexpr uint8_t kFleetSize = 10;

  // The trip factor of carrying goods to a town in `days` whole days (32.32; 0 shuns it).
  static CFixed64 TripFactor(const CKonvoi& convoy, CStadtHandle to, int32_t days);
  // Fills the table for a trip from one town to another; the best goods id, or kNothing when
  // there is no room, the towns are one, the trip is shunned or the best amount is below the
  // minimum. Throws CException for a handle that names no convoy.
  // `source`, when given, holds what the estimates from `from` share over several calls; with
  // a floor too, a trip none of whose values can pass it gives kNothing unrated.
  static uint8_t AI_CalcSingleExVec(CConvoyHandle convoy, CStadtHandle from, CStadtHandle to, CExchangeTable& table,
                                    int16_t minimum, bool wholeCapacity, CTradeSource* source = nullptr,
                                    const CFixed64* floor = nullptr);
  // Highest value first; equal values keep the lower goods first.
  static void SortTable(CExchangeTable& table);

  // Harbour phase 2: the plan of the next trip; true once the convoy has somewhere to go.
  static bool AI_PlanTrade(CKonvoi& convoy);
  static bool AI_BuyForDestination(CKonvoi& convoy);
  static bool AI_ChooseTradeTown(CKonvoi& convoy);
  static bool AI_PlanDetourTrade(CKonvoi& convoy);
  // Whether a town on the way from `here` to `destination` adds less than a tenth of the
  // direct travel time (at least a day) and may be traded with.
  static bool IsDetour(CConvoyHandle convoy, CStadtHandle here, CStadtHandle destination, CStadtHandle town);
  static void AI_BuyByVector(CKonvoi& convoy, const CExchangeTable& table, bool record);
  static void AI_TradeSettlers(CKonvoi& convoy, CStadtHandle from, CStadtHandle to, bool record);
  // Harbour phases 1 and 3. Throws CException in a town that is neither the trade order's
  // nor the destination.
  static void AI_SellAll(CKonvoi& convoy);
  // After a purchase: notes a full hold and asks for a renewal after two among the last five.
  static void AI_CheckFleet(CKonvoi& convoy);
  // Harbour phase 2: true when the convoy is to sail to a shipyard town for new ships.
  static bool AI_NeedsFleetRenewal(CKonvoi& convoy);
  static void AI_RenewFleet(CKonvoi& convoy);

  // Sets and clears the convoy hooks of computer trading.
  static void Connect();
  static void Disconnect();
};
