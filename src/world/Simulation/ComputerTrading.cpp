/*
 * Plans the computer traders' voyages and is reached through three convoy hooks that Connect sets:
 * planTrade, sellAll and needsFleetRenewal. Planning first renews the fleet when a shipyard trip
 * was chosen. It then either buys for the main destination after a detour stop, or picks a
 * destination (home, or the town whose best goods rate highest) and may add a detour town held in
 * the convoy's trade order. Each choice rests on an exchange table from AI_CalcSingleExVec, sorted
 * best first and bought down in order. The trade order, trade state and trade bits carry the plan
 * from one hook to the next.
 */
#include "Simulation/ComputerTrading.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "Simulation/ConvoyHooks.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/RandomTown.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Core.h"
#include "kestrand/Exception.h"

namespace {

const bool g_registered = NKestrand::RegisterDelayedInitialization([](std::ostream&) { CComputerTrading::Connect(); },
                                                                    [] { CComputerTrading::Disconnect(); },
                                                                    "ComputerTrading: Convoys");

// A founded town with fewer workers than this is left out of the choices.
constexpr uint32_t kFoundedTownWorkers = 1000;

// Only whether a handle was set at all, not whether its town is live.
bool IsSet(CStadtHandle town) { return town.GetIndex() != NHandle::kNoIndex; }

int32_t WholeDays(CStadtHandle from, CStadtHandle to, CConvoyHandle convoy) {
  return CalcTravelTime(from, to, convoy).ToInt();
}

// A ship's hold, twice its GetFass value; every small or large comparison in this file uses it.
int32_t Hold(const CSchiff& ship) { return 2 * ship.GetFass(); }

void RecountUnderWay(CStadtHandle town) {
  if (CStadt* place = town.Get()) place->UpdateTransAmounts();
}

// The convoy leaves the town's trade convoys (when it is listed there) and the town counts its
// goods under way again.
void Delist(CKonvoi& convoy, CStadtHandle town) {
  // A town that is not live is skipped entirely, recount included.
  CStadt* place = town.Get();
  if (!place) return;
  if (place->GetIncomingConvoys().Contains(convoy.GetHandle())) convoy.RemoveFromTradeConvoys(town);
  place->UpdateTransAmounts();
}

// Whether a town may be a trade or detour town at all: a founded colony only once it has
// grown to a thousand workers.
bool IsTradeCandidate(const CStadt& town) {
  // Unfounded towns always pass; a founded one needs at least 1000 population.
  return !town.HasState(NTownState::kFounded) || town.GetPopulation() >= kFoundedTownWorkers;
}

// The detour test of the towns for one convoy's trip. The convoy's speed is read once and the
// direct time taken when a town first needs it: neither changes while the towns are weighed,
// and a plan weighs every town, each with three travel times.
class CDetourTest {
 public:
  CDetourTest(CConvoyHandle convoy, CStadtHandle here, CStadtHandle destination)
      : m_nSpeedTerm(TravelSpeedTerm(convoy)), m_Here(here), m_Destination(destination) {}

  // The convoy's own town, the destination, towns that are not live and small colonies are
  // refused. The added time must stay under a tenth of the direct time, but at least one day.
  // Direct 20 days: 12 + 9 − 20 = 1 < 2 admits; direct 5 days gives a limit of 1 day.
  bool Admits(CStadtHandle town) {
    const CStadt* place = town.Get();
    if (town == m_Here || town == m_Destination || !place || !IsTradeCandidate(*place)) return false;
    if (!m_bDirect) {
      m_Direct = Time(m_Here, m_Destination);
      m_bDirect = true;
    }
    const CFixed16 direct = m_Direct;
    const CFixed16 limit = std::max(CFixed16::FromRaw(direct.GetRaw() / 10), CFixed16::FromInt(1));
    // The sum is taken in 64 bits so that two raw fixed-point times cannot overflow.
    const int64_t added = int64_t{Time(m_Here, town).GetRaw()} + Time(town, m_Destination).GetRaw() - direct.GetRaw();
    return added < limit.GetRaw();
  }

 private:
  CFixed16 Time(CStadtHandle from, CStadtHandle to) const { return CalcTravelTimeAtSpeed(from, to, m_nSpeedTerm); }

  const int64_t m_nSpeedTerm;
  const CStadtHandle m_Here, m_Destination;
  CFixed16 m_Direct;
  bool m_bDirect = false;
};

// The ships of the convoy in place order up to the first empty place.
template <class F>
void ForEachShipOf(const CKonvoi& convoy, F&& f) {
  // Stops at the first empty place, so ships in later places are not visited.
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i) {
    CSchiff* ship = convoy.GetShip(i);
    if (!ship) return;
    f(*ship);
  }
}

// A ship counts as small only when its hold is strictly below kSmallHold.
bool HasSmallShip(const CKonvoi& convoy) {
  bool small = false;
  ForEachShipOf(convoy, [&](const CSchiff& ship) { small = small || Hold(ship) < CComputerTrading::kSmallHold; });
  return small;
}

// A ship for sale joins the convoy and becomes its owner's; one that finds no room stays
// where it was.
void JoinConvoy(CKonvoi& convoy, CSchiffHandle ship) {
  // An offer that is not live, or that AddShip refuses, changes nothing; ownership moves only
  // after it has joined.
  CSchiff* record = ship.Get();
  if (!record || !convoy.AddShip(ship)) return;
  if (!(record->GetOwner() == convoy.GetOwner())) record->SetOwner(convoy.GetOwner());
  convoy.UpdateComposition();
}

// An empty list gives an unset handle, which makes the callers build a new ship.
CSchiffHandle PickOffer(const std::vector<CSchiffHandle>& offers) {
  if (offers.empty()) return CSchiffHandle();
  return offers[GetSynchronisation().GetRandom().Next() % offers.size()];
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Exchange vectors

CFixed64 CComputerTrading::TripFactor(const CKonvoi& convoy, CStadtHandle to, int32_t days) {
  // A stay-away town gives 0, which AI_CalcSingleExVec treats as nothing to trade. Each day past 5
  // takes 0.1 and war takes 0.5, never below 0.3. 7 days at peace give 0.8; at war, 0.3. A plague
  // town starts at 0.3. War is checked only when both nations are at most SPANIEN.
  const CStadt* town = to.Get();
  if (!town) return CFixed64();
  if (town->HasState(NTownState::kStayAway)) return CFixed64();
  const CFixed64 floor = CFixed64::FromQuotient(3, 10);
  CFixed64 factor = town->HasState(NTownState::kPlague) ? floor : CFixed64::FromInt(1);
  if (days > 5) factor -= CFixed64::FromQuotient(1, 10) * CFixed64::FromInt(days - 5);
  const uint8_t nation = town->GetNation(), own = convoy.GetNation();
  const IShipNations* nations = GetShipSeams().nations;
  if (nation <= SPANIEN && own <= SPANIEN && nations && nations->IsAtWar(nation, own)) factor -= CFixed64::FromQuotient(1, 2);
  return factor < floor ? floor : factor;
}

// At least one day is charged, and the cargo passed on is capped at INT16_MAX. With a shared
// source, EstimateTrip also gets the caller's floor and the factor and can refuse the trip. Each
// entry's value is gain × amount × factor. Ties keep the lower goods id as best. The best goods is
// returned only if its amount reaches minimum.
uint8_t CComputerTrading::AI_CalcSingleExVec(CConvoyHandle convoy, CStadtHandle from, CStadtHandle to,
                                             CExchangeTable& table, int16_t minimum, bool wholeCapacity,
                                             CTradeSource* source, const CFixed64* floor) {
  const CKonvoi* c = convoy.Get();
  if (!c) throw CException(0, "CKonvoi::AI_CalcSingleExVec - bad convoy handle");
  const int32_t capacity = wholeCapacity ? c->GetCargoCapacity() : c->GetFreeCapacity();
  if (capacity <= 0 || from == to) return kNothing;
  const int32_t days = std::max(1, WholeDays(from, to, convoy));
  const CFixed64 factor = TripFactor(*c, to, days);
  if (factor.GetRaw() == 0) return kNothing;
  const auto barrels = static_cast<int16_t>(std::min<int32_t>(capacity, INT16_MAX));
  int16_t amounts[kTradedGoods];
  CFixed64 gains[kTradedGoods];
  if (source) {
    if (!source->EstimateTrip(to, kTradedGoods, days, barrels, amounts, gains, floor, factor)) return kNothing;
  } else {
    CTradeSource(from, c->GetOwner(), convoy).EstimateTrip(to, kTradedGoods, days, barrels, amounts, gains);
  }
  uint8_t best = 0;
  for (uint8_t g = 0; g < kTradedGoods; ++g) {
    SExchangeEntry& entry = table[g];
    entry.goods = g;
    entry.amount = amounts[g];
    entry.value = gains[g] * CFixed64::FromInt(entry.amount) * factor;
    if (table[best].value < entry.value) best = g;
  }
  return table[best].amount < minimum ? kNothing : best;
}

// Highest value first; equal values go by ascending goods id, so the order does not depend on the
// sort.
void CComputerTrading::SortTable(CExchangeTable& table) {
  std::sort(table.begin(), table.end(), [](const SExchangeEntry& a, const SExchangeEntry& b) {
    return b.value < a.value || (a.value == b.value && a.goods < b.goods);
  });
}

// ---------------------------------------------------------------------------------------
// Planning

bool CComputerTrading::AI_PlanTrade(CKonvoi& convoy) {
  // Without a live present owner nothing is planned. The order is created before anything reads
  // it; the fleet is renewed and armed before buying. A trip to the destination after a detour
  // skips choosing a town.
  if (!convoy.GetPresentOwner().Get()) return false;
  convoy.AccessTradeOrder();
  AI_RenewFleet(convoy);
  convoy.AI_ArmFightingShips();
  if (!AI_BuyForDestination(convoy)) {
    if (!AI_ChooseTradeTown(convoy)) return false;
    AI_PlanDetourTrade(convoy);
  }
  AI_CheckFleet(convoy);
  return true;
}

// Runs only when the trade order's town is the convoy's town, which AI_SellAll arranges after
// selling at a detour stop. It buys for the main destination with minimum 1, then resets the
// order.
bool CComputerTrading::AI_BuyForDestination(CKonvoi& convoy) {
  CConvoyTradeOrder* order = convoy.GetTradeOrder();
  const CStadtHandle here = convoy.GetTownHandle();
  if (!order || !IsSet(order->GetTown()) || !(order->GetTown() == here)) return false;
  const CStadtHandle destination = convoy.GetTradeDestTown();
  CExchangeTable table{};
  AI_CalcSingleExVec(convoy.GetHandle(), here, destination, table, 1, false);
  SortTable(table);
  AI_BuyByVector(convoy, table, false);
  AI_TradeSettlers(convoy, here, destination, false);
  order->Reset();
  RecountUnderWay(destination);
  return true;
}

// A pending detour or a set destination only starts the voyage, with no buying. Otherwise a trader
// whose start byte is set and who is away from home heads home (state kStateHome, minimum 5). If
// home is not live, it searches instead and keeps kStateFallback, which buys nothing.
bool CComputerTrading::AI_ChooseTradeTown(CKonvoi& convoy) {
  if (const CConvoyTradeOrder* order = convoy.GetTradeOrder(); order && IsSet(order->GetTown())) {
    convoy.StarteFahrtZu(order->GetTown());
    return true;
  }
  if (convoy.GetTradeDestTown().Get()) {
    convoy.StarteFahrtZu(convoy.GetTradeDestTown());
    return true;
  }
  const CStadtHandle here = convoy.GetTownHandle();
  if (!here.Get()) return false;

  convoy.SetTradeState(kStateNone);
  CExchangeTable table{};
  uint8_t best = kNothing;
  CStadtHandle candidate;
  bool search = true;
  const CHaendler* owner = convoy.GetPresentOwner().Get();
  const CStadtHandle home = owner ? owner->GetHomeTown() : CStadtHandle();
  if (convoy.GetTraderStartByte() != 0 && !(here == home)) {
    if (home.Get()) {
      candidate = home;
      best = AI_CalcSingleExVec(convoy.GetHandle(), here, home, table, 5, false);
      convoy.SetTradeState(kStateHome);
      search = false;
    }
  }
  const bool fallback = search && convoy.GetTraderStartByte() != 0 && !(here == home);
  if (search) {
    // Starts at 1, so a town is taken only if its best value exceeds 1. The floor passed to each
    // estimate rises with every better town, and the table is copied only on an improvement.
    CFixed64 bestValue = CFixed64::FromInt(1);
    CExchangeTable rated{};
    CTradeSource source(here, convoy.GetOwner(), convoy.GetHandle());
    GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
      const CStadt* town = handle.Get();
      if (handle == here || !town || !IsTradeCandidate(*town)) return;
      const uint8_t goods = AI_CalcSingleExVec(convoy.GetHandle(), here, handle, rated, 5, false, &source, &bestValue);
      if (goods == kNothing || !(bestValue < rated[goods].value)) return;
      bestValue = rated[goods].value;
      best = goods;
      candidate = handle;
      table = rated;
    });
    if (!candidate.Get()) {
      convoy.SetTradeState(kStateNone);
      return false;
    }
    if (fallback) convoy.SetTradeState(kStateFallback);
  }

  convoy.SetTradeDestTown(candidate);
  // A fallback trip leaves with an empty hold. A home trip keeps kStateHome; any other trip stores
  // its best goods id as the trade state.
  if (convoy.GetTradeState() != kStateFallback) {
    if (convoy.GetTradeState() != kStateHome) convoy.SetTradeState(best);
    SortTable(table);
    AI_BuyByVector(convoy, table, false);
    AI_TradeSettlers(convoy, here, candidate, false);
  }
  return true;
}

// No detour while one is pending or on a fallback trip, or when less than a tenth of the hold is
// free: capacity 400 with 39 free is refused. Admitted towns are tried at random; one without a
// trade is dropped and another drawn.
bool CComputerTrading::AI_PlanDetourTrade(CKonvoi& convoy) {
  CConvoyTradeOrder& order = convoy.AccessTradeOrder();
  if (IsSet(order.GetTown()) || convoy.GetTradeState() == kStateFallback) return false;
  if (convoy.GetFreeCapacity() < convoy.GetCargoCapacity() / 10) return false;
  const CStadtHandle here = convoy.GetTownHandle(), destination = convoy.GetTradeDestTown();
  if (!here.Get() || !destination.Get()) return false;

  const CConvoyHandle self = convoy.GetHandle();
  std::vector<CStadtHandle> candidates;
  CDetourTest detour(self, here, destination);
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
    if (detour.Admits(handle)) candidates.push_back(handle);
  });
  while (!candidates.empty()) {
    const CStadtHandle town = PickRandomTown(candidates);
    CExchangeTable table{};
    if (AI_CalcSingleExVec(self, here, town, table, 5, false) != kNothing) {
      SortTable(table);
      order.SetTown(town);
      AI_BuyByVector(convoy, table, true);
      AI_TradeSettlers(convoy, here, town, true);
      return true;
    }
    candidates.erase(std::find(candidates.begin(), candidates.end(), town));
  }
  return false;
}

bool CComputerTrading::IsDetour(CConvoyHandle convoy, CStadtHandle here, CStadtHandle destination, CStadtHandle town) {
  return CDetourTest(convoy, here, destination).Admits(town);
}

// Buying stops when the hold is full or at a goods id above 19. An entry below 1 is skipped unless
// it is the trade state's goods. With record set, each amount actually bought goes into the trade
// order for the detour sale.
void CComputerTrading::AI_BuyByVector(CKonvoi& convoy, const CExchangeTable& table, bool record) {
  int32_t free = convoy.GetFreeCapacity();
  CConvoyTradeOrder* order = record ? &convoy.AccessTradeOrder() : nullptr;
  for (const SExchangeEntry& entry : table) {
    if (free <= 0 || entry.goods > 19) break;
    if (entry.goods != convoy.GetTradeState() && entry.amount < 1) continue;
    const int32_t bought = convoy.BuyGoods(entry.goods, std::min<int32_t>(entry.amount, free));
    free -= bought;
    if (order) order->SetAmount(entry.goods, static_cast<int16_t>(bought));
  }
}

// The usual branch buys 1 to (missing + 1) / 2 settlers at random, capped by the source's spare
// ones: 7 missing gives 1 to 4. When only the target is a governor seat, it buys (stored −
// missing) / 10 + 15, so 200 stored and 50 missing give 30. It skips if missing ≥ stored or the
// target's spare settlers reach 1% of its population.
void CComputerTrading::AI_TradeSettlers(CKonvoi& convoy, CStadtHandle from, CStadtHandle to, bool record) {
  if (convoy.GetFreeCapacity() <= 0) return;
  const CStadt* h = from.Get();
  const CStadt* z = to.Get();
  if (!h || !z) return;
  int32_t amount = 0;
  if (!z->HasFlags(NTownFlags::kGovernorSeat) || h->HasFlags(NTownFlags::kGovernorSeat)) {
    const int32_t missing = z->GetMissingSettlers(), spare = h->GetSpareSettlers();
    if (missing <= 0 || spare <= 0) return;
    const auto range = static_cast<uint32_t>((missing + 1) / 2);
    amount = std::min<int32_t>(1 + static_cast<int32_t>(GetWelt().GetRandom().Next() % range), spare);
  } else {
    const int32_t stored = h->GetGoods().GetUnits(NGoods::SIEDLER);
    const int32_t missing = h->GetMissingSettlers();
    if (missing >= stored || z->GetSpareSettlers() >= z->GetPopulation() / 100) return;
    amount = (stored - missing) / 10 + 15;
  }
  if (amount < 1) return;
  const int32_t bought = convoy.BuyGoods(NGoods::SIEDLER, amount);
  if (record) convoy.AccessTradeOrder().SetAmount(NGoods::SIEDLER, static_cast<int16_t>(bought));
}

// ---------------------------------------------------------------------------------------
// Selling

void CComputerTrading::AI_SellAll(CKonvoi& convoy) {
  // At a detour town only the recorded amounts are sold, and the order keeps this town with no
  // amounts, so the next plan buys for the destination. At the destination everything is sold. The
  // destination is kept when a shipyard was chosen, for AI_RenewFleet to clear. Elsewhere, with a
  // destination set, the call throws; with none, nothing happens.
  const CStadtHandle here = convoy.GetTownHandle();
  CConvoyTradeOrder* order = convoy.GetTradeOrder();
  if (order && IsSet(order->GetTown()) && order->GetTown() == here) {
    for (uint8_t g = 0; g < kTradedGoods; ++g)
      if (order->GetAmount(g) > 0) convoy.SellGoods(g, order->GetAmount(g));
    Delist(convoy, here);
    order->Reset();
    order->SetTown(here);
    return;
  }
  const CStadtHandle destination = convoy.GetTradeDestTown();
  if (IsSet(destination) && destination == here) {
    convoy.SellAll();
    Delist(convoy, here);
    convoy.ClearConvoyFlags(CKonvoi::kFlagRegistered);
    if (!(convoy.GetConvoyFlags() & CKonvoi::kFlagShipyardChosen)) convoy.ClearTradeDestTown();
    return;
  }
  if (IsSet(destination)) throw CException(0, "CKonvoi::AI_SellAll - Convoy is in invalid town for this operation!");
}

// ---------------------------------------------------------------------------------------
// The fleet

void CComputerTrading::AI_CheckFleet(CKonvoi& convoy) {
  // Bits 0-3 move up one place and bits 5-7 stay; bit 0 marks a full hold now. Old 0x05 becomes
  // 0x0A, or 0x0B when full, which counts 3 full trips. Two full trips among the last five ask for
  // renewal if the fleet is short or has a small ship.
  if (convoy.GetConvoyFlags() & (CKonvoi::kFlagShipyardChosen | CKonvoi::kFlagWantsRenewal)) return;
  const uint8_t old = convoy.GetTradeBits();
  uint8_t bits = static_cast<uint8_t>(((old & 0x0F) << 1) | (old & 0xE0));
  if (convoy.GetFreeCapacity() == 0) bits |= 1;
  convoy.SetTradeBits(bits);
  int full = 0;
  for (int i = 0; i < 5; ++i) full += (bits >> i) & 1;
  if (full < 2) return;
  if (convoy.GetShipCount() < kFleetSize || HasSmallShip(convoy)) convoy.SetConvoyFlags(CKonvoi::kFlagWantsRenewal);
}

// Only an AI trader in harbour phase 2 without a destination, and only once per request, since the
// flag is cleared. Ships are counted up to the first empty place. A true result means it sails to
// the chosen shipyard; false means nothing to do, or renewal done here at once.
bool CComputerTrading::AI_NeedsFleetRenewal(CKonvoi& convoy) {
  const uint32_t flags = convoy.GetConvoyFlags();
  if (!(flags & CKonvoi::kFlagWantsRenewal) || (flags & CKonvoi::kFlagShipyardChosen) ||
      convoy.CConvoyEnlisted::GetType() != CONVOY_AI_TRADER || convoy.GetHarbourPhase() != 2 ||
      IsSet(convoy.GetTradeDestTown()))
    return false;
  convoy.ClearConvoyFlags(CKonvoi::kFlagWantsRenewal);
  int ships = 0;
  ForEachShipOf(convoy, [&](const CSchiff&) { ++ships; });
  const bool hasSmall = HasSmallShip(convoy);
  if (ships == kFleetSize && !hasSmall) return false;

  const CStadtHandle here = convoy.GetTownHandle();
  CStadtHandle smallTown, largeTown;
  // 255 is the starting best, so a town 255 or more days away is never chosen; equal times keep
  // the town walked first.
  int32_t smallDays = 255, largeDays = 255;
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
    CStadt* town = handle.Get();
    if (!town || !town->HasFlags(NTownFlags::kGovernorSeat)) return;
    bool small = false, large = false;
    for (CSchiffHandle offer : town->GetForSale()) {
      // An offer counts as small when its hold is at most kSmallHold.
      if (const CSchiff* ship = offer.Get()) (Hold(*ship) <= kSmallHold ? small : large) = true;
      if (small && large) break;
    }
    if (!small && !large) return;
    const int32_t days = WholeDays(here, handle, convoy.GetHandle());
    if (large && days < largeDays) {
      largeDays = days;
      largeTown = handle;
    }
    if (small && days < smallDays) {
      smallDays = days;
      smallTown = handle;
    }
  });
  convoy.SetConvoyFlags(CKonvoi::kFlagShipyardChosen);
  // A convoy without small ships goes to the nearest town selling small ones. Otherwise it goes to
  // the nearest with large ones, or else stays in its own town.
  const CStadtHandle destination = !hasSmall && smallTown.Get() ? smallTown : largeTown.Get() ? largeTown : here;
  convoy.SetTradeDestTown(destination);
  if (destination == here) {
    AI_RenewFleet(convoy);
    return false;
  }
  return true;
}

// Runs only after a shipyard was chosen, and it clears that choice and the destination. With a
// full fleet and no small weakest ship, nothing is bought. A small weakest ship is replaced by a
// large offer or a new large ship; it is sold only if the town has no intact ship of its type.
// Otherwise a small offer, a large one or a new small ship joins.
void CComputerTrading::AI_RenewFleet(CKonvoi& convoy) {
  if (!(convoy.GetConvoyFlags() & CKonvoi::kFlagShipyardChosen) ||
      convoy.CConvoyEnlisted::GetType() != CONVOY_AI_TRADER || convoy.GetHarbourPhase() != 2)
    return;
  convoy.ClearTradeDestTown();
  CSchiff* weakest = nullptr;
  ForEachShipOf(convoy, [&](CSchiff& ship) {
    if (!weakest || Hold(ship) < Hold(*weakest)) weakest = &ship;
  });
  convoy.ClearConvoyFlags(CKonvoi::kFlagShipyardChosen);
  const bool weakestSmall = weakest && Hold(*weakest) < kSmallHold;
  if (convoy.GetShipCount() >= kFleetSize && !weakestSmall) return;
  CStadt* town = convoy.GetTown();
  if (!town) return;

  // A single-ship convoy accepts a large offer only if its hold exceeds three times its guns.
  const bool single = convoy.GetShipCount() == 1;
  std::vector<CSchiffHandle> smallOffers, largeOffers;
  for (CSchiffHandle offer : town->GetForSale()) {
    const CSchiff* ship = offer.Get();
    if (!ship) continue;
    if (Hold(*ship) <= kSmallHold)
      smallOffers.push_back(offer);
    else if (!single || Hold(*ship) > 3 * ship->GetGuns())
      largeOffers.push_back(offer);
  }
  const CStadtHandle here = convoy.GetTownHandle();
  const CHaendlerHandle owner = convoy.GetOwner();
  const uint8_t nation = convoy.GetNationByte();
  auto newShip = [&](bool small) { return CreateSchiff(here, owner, RandomShipTypeForNation(nation, small)); };
  if (weakestSmall) {
    // The last ship stays until its successor has joined, so that the convoy is never empty.
    const CSchiffHandle old = weakest->GetHandle();
    const bool sell = !town->FindIntactShipOfType(weakest->GetType()).Get();
    if (sell && !single) weakest->PutUpForSale(here);
    CSchiffHandle joining = PickOffer(largeOffers);
    if (!joining.Get()) joining = newShip(false);
    JoinConvoy(convoy, joining);
    if (sell && single) {
      if (CSchiff* ship = old.Get(); ship && convoy.GetShipCount() > 1) ship->PutUpForSale(here);
    }
    convoy.UpdateComposition();
  } else {
    CSchiffHandle joining = PickOffer(smallOffers);
    if (!joining.Get()) joining = PickOffer(largeOffers);
    if (!joining.Get()) joining = newShip(true);
    JoinConvoy(convoy, joining);
  }
  // The fullness history starts again for the renewed fleet.
  convoy.SetTradeBits(0);
}

// ---------------------------------------------------------------------------------------

void CComputerTrading::Connect() {
  // Each hook calls the matching AI_ function; Disconnect sets all three to null.
  SConvoyHooks& hooks = GetConvoyHooks();
  hooks.sellAll = [](CKonvoi& convoy) { AI_SellAll(convoy); };
  hooks.planTrade = [](CKonvoi& convoy) { return AI_PlanTrade(convoy); };
  hooks.needsFleetRenewal = [](CKonvoi& convoy) { return AI_NeedsFleetRenewal(convoy); };
}

void CComputerTrading::Disconnect() {
  SConvoyHooks& hooks = GetConvoyHooks();
  hooks.sellAll = nullptr;
  hooks.planTrade = nullptr;
  hooks.needsFleetRenewal = nullptr;
}
