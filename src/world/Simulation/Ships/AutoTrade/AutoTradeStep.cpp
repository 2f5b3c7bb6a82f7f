// The running route: the choice of the next station, the step at a station and the trading
// rules (orders and automatic trade).

#include <algorithm>

#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "Simulation/Ships/ConvoyShipIterator.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"

namespace {
uint32_t Now() { return GetWelt().GetGameTime(); }

// The owner's reputation with the town's nation must be strictly above this value for a station to
// be usable.
constexpr int32_t kMinReputation = 25;
// A station whose repair flag is set is worth a visit below this condition (percent).
constexpr uint8_t kRepairCondition = 85;
// The settings flag of a trading office that limits deliveries to its buying amounts.
constexpr uint8_t kOfficeBuyLimits = 0x1;
// This is the divisor that turns a town's stock amount plus its expected daily change into the
// scale that BuyForCandidate compares with TargetStock.
constexpr uint32_t kUnitAmount = 19200;

// Without a trader service, every money reading is 0, so the money figures recorded around a trade
// come out as 0.
int32_t Money(CHaendlerHandle owner) {
  IShipTraders* traders = ShipTraders();
  return traders ? traders->GetMoney(owner) : 0;
}

bool LowMorale(const CKonvoi& convoy) { return convoy.GetMorale().Get() < CFixed16::FromInt(1); }

// What a visit to an ordered goods leads to.
enum class EWalk { kNext, kDropped, kStop };

// Visits the ordered goods of a station in their processing order; a goods whose order was
// dropped leaves the front, so the same position is visited again.
template <class F>
void WalkOrders(const CAutoTradeStation& station, uint8_t half, F&& visit) {
  // The position advances only on kNext. On kDropped, SetGoodState has moved the goods to the end
  // of the front and out of it, so the next ordered goods now sits at this position. Each drop
  // shrinks the front, so the walk ends at the first unordered slot.
  for (uint8_t position = 0; position < CAutoTradeStation::kGoods;) {
    if (station.GetGoodState(station.GetGoodAt(position)) != AUTOTRADE_GOOD_ORDERED) return;
    uint8_t goods = CAutoTradeStation::kNoGoods;
    int16_t amount = 0;
    int32_t price = 0;
    const uint8_t kind = station.GetOrderAt(position, half, goods, amount, price);
    // An amount below 0 reaches the visitor as 32767.
    const EWalk next = visit(kind, goods, CAutoTradeOrder::Amount(amount), price);
    if (next == EWalk::kStop) return;
    if (next == EWalk::kNext) ++position;
  }
}

// This fits the price into the int16 limit range: 40000 becomes 32767 and -1 becomes 0.
int16_t PriceLimit(int32_t price) { return static_cast<int16_t>(std::clamp<int32_t>(price, 0, INT16_MAX)); }

}  // namespace

// In 32.32 fixed point, with 1.6 rounded up so that m = 1.0 gives exactly t0 + 0.8 (t1 - t0).
int64_t CAutoTradeLogic::TargetStock(int64_t t0, int64_t t1, CFixed16 m) {
  constexpr int64_t k16 = 6871947674;  // 1.6
  constexpr int64_t k12 = 5153960755;  // 1.2
  // m is 16.16, so k12·raw >> 16 is 1.2·m in 32.32, and factor = 1.6 − 1.2·m. Example: t0 = 100
  // and t1 = 200 give 180 for m = 1.0 (factor 0.4, doubled to 0.8), and 300 for m = 0.5 (factor
  // 1.0, doubled to 2.0).
  const int64_t factor = k16 - ((k12 * m.GetRaw()) >> 16);
  return t0 + factor * (t1 - t0) * 2 / (int64_t{1} << 32);
}

void CAutoTradeLogic::AddFigure(EFigure figure, int64_t amount) {
  // The sum is formed in 64 bits and saturates at the int32 limits instead of wrapping.
  const int64_t total = int64_t{m_aiTrip[figure][kCurrent]} + amount;
  m_aiTrip[figure][kCurrent] = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

void CAutoTradeLogic::AddMoneyFigure(EFigure figure, int32_t moneyBefore, bool gain) {
  // The change in the owner's money is taken across the trade. For a purchase (gain false) it is
  // negated, so spending 300 (1000 before, 700 after) adds +300.
  const int64_t change = int64_t{Money(Owner())} - moneyBefore;
  AddFigure(figure, gain ? change : -change);
}

// ---------------------------------------------------------------------------------------
// Choosing and sailing

bool CAutoTradeLogic::IsStationUsable(uint8_t index) const {
  const CAutoTradeStation* station = GetStation(index);
  if (!station || station->GetSkip()) return false;
  // A station whose town is gone is never sailed for.
  const CStadt* town = station->GetTown().Get();
  const CHaendler* owner = Owner().Get();
  return town && owner && owner->GetReputation(town->GetNation()) > kMinReputation;
}

bool CAutoTradeLogic::QualifiesStation(const CAutoTradeStation& station, const CKonvoi& convoy, int32_t freeSpace) {
  // A repair station counts only while the convoy's condition is below 85. Any automatic goods
  // qualifies a station with no further check.
  if (station.GetRepair() && convoy.GetCondition() < kRepairCondition) return true;
  if (station.HasAutomaticGoods()) return true;
  const bool office = FindKontor(convoy.GetOwner(), station.GetTown()) != nullptr;
  for (uint8_t g = 0; g < CAutoTradeStation::kGoods; ++g) {
    if (station.GetGoodState(g) != AUTOTRADE_GOOD_ORDERED) continue;
    int16_t amount = 0;
    int32_t price = 0;
    uint8_t kind = station.GetOrder(g, CAutoTradeStation::kUnload, amount, price);
    // Without an office, only a sell half counts; with an office, either kind of half does. A
    // negative amount means as many as possible and counts as nonzero. An unmet half records why
    // in m_nStopReasons; those bits survive only if no candidate qualifies.
    if (amount != 0 && (kind == CAutoTradeStation::ORDER_SELL || office)) {
      if (convoy.GetGoods(g) > 0) return true;
      m_nStopReasons |= kStopNoCargo;
    }
    kind = station.GetOrder(g, CAutoTradeStation::kLoad, amount, price);
    if (amount != 0 && (kind == CAutoTradeStation::ORDER_BUY || office)) {
      if (freeSpace > 0) return true;
      m_nStopReasons |= kStopHoldFull;
    }
  }
  return false;
}

uint8_t CAutoTradeLogic::ChooseNextStation() {
  m_nStopReasons = 0;
  if (m_nCount == 0) return kNone;
  const CKonvoi& convoy = Convoy();
  const int32_t freeSpace = convoy.GetFreeCapacity();
  // From a valid current station, it tries the m_nCount − 1 stations that follow it through
  // NextStationIndex, skipping the current one. Without a valid current station, it tries m_nCount
  // stations starting at index 0. The first usable, qualifying candidate wins.
  const bool fromCurrent = m_nCurrent < m_nCount;
  uint8_t candidate = fromCurrent ? NextStationIndex(m_nCurrent) : 0;
  for (uint32_t n = fromCurrent ? m_nCount - 1u : m_nCount; n > 0; --n, candidate = NextStationIndex(candidate)) {
    if (IsStationUsable(candidate) && QualifiesStation(*m_Stations[candidate], convoy, freeSpace)) {
      m_nStopReasons = 0;
      return candidate;
    }
  }
  return kNone;
}

uint8_t CAutoTradeLogic::FindRepairStationIn(CStadtHandle town) const {
  const auto repairsHere = [&](uint8_t i) { return m_Stations[i]->GetRepair() && m_Stations[i]->GetTown() == town; };
  // The current station is preferred when it repairs in this town; otherwise the lowest index that
  // does.
  if (m_nCurrent < m_nCount && repairsHere(m_nCurrent)) return m_nCurrent;
  for (uint8_t i = 0; i < m_nCount; ++i)
    if (repairsHere(i)) return i;
  return kNone;
}

bool CAutoTradeLogic::SailToStation(CStadtHandle town) {
  m_nStopReasons = 0;
  CKonvoi& convoy = Convoy();
  // A town that does not exist skips the voyage and goes straight to the reason checks.
  if (town.Get() && convoy.StarteFahrtZu(town)) return true;
  if (convoy.NeedsRepair()) {
    // It waits for its repair at the station that repairs in this town, which becomes current
    // so that the step there repairs it and the route goes on.
    const uint8_t repair = FindRepairStationIn(convoy.GetTownHandle());
    if (repair != kNone) {
      m_nCurrent = repair;
      m_nState = AUTOTRADE_STATE_WAIT_REPAIR;
      return true;
    }
    m_nStopReasons |= kStopRepair;
    return false;
  }
  // Overload (too many cannons, crew or cargo) takes precedence; low morale is recorded only when
  // nothing is overloaded.
  if (convoy.GetArmsAmount(NGoods::KANONEN) > convoy.GetCannonCapacity() || convoy.GetCrew() > convoy.GetMaxCrew() ||
      convoy.GetLoad() > convoy.GetCargoCapacity())
    m_nStopReasons |= kStopOverloaded;
  else if (LowMorale(convoy))
    m_nStopReasons |= kStopMorale;
  return false;
}

// ---------------------------------------------------------------------------------------
// The step

int32_t CAutoTradeLogic::Step() {
  CKonvoi& convoy = Convoy();
  m_nStopReasons = 0;
  if (m_nState == AUTOTRADE_STATE_DONE || m_nCurrent == kNone) {
    const uint8_t previous = m_nCurrent;
    // With fewer than two stations there is nowhere to go. Choosing the same station again also
    // stops, because no other station qualifies.
    bool stop = m_nCount < 2;
    if (!stop) {
      m_nCurrent = ChooseNextStation();
      stop = m_nCurrent == previous || m_nCurrent == kNone;
    }
    m_nState = AUTOTRADE_STATE_SAILING;
    if (stop) {
      Stop();
      return 0;
    }
  }

  const CAutoTradeStation* station = GetStation(m_nCurrent);
  const CStadtHandle town = station ? station->GetTown() : CStadtHandle();
  if (!town.Get()) {
    // The station's town is gone: choose again, or stop when nothing else is left.
    const uint8_t previous = m_nCurrent;
    m_nCurrent = ChooseNextStation();
    m_nState = AUTOTRADE_STATE_SAILING;
    if (m_nCurrent == kNone || m_nCurrent == previous) Stop();
    return 0;
  }

  // Away from the station's town, each tick only tries to sail there.
  if (!(convoy.GetTownHandle() == town)) {
    const bool sailing = SailToStation(town);
    // The wait-for-repair state set by SailToStation is kept only when it reported success.
    if (m_nState != AUTOTRADE_STATE_WAIT_REPAIR || !sailing) m_nState = AUTOTRADE_STATE_SAILING;
    // Low morale alone keeps the route: it tries again next tick.
    if (!sailing && m_nStopReasons != kStopMorale) Stop();
    return 0;
  }

  switch (convoy.GetState()) {
    // In SHIPSTATE_LANDUNG nothing is traded here. It chooses the next station and sails there,
    // and stops when there are fewer than two stations, no other station qualifies or the voyage
    // can't start. The state becomes sailing only while m_bActive is still set.
    case SHIPSTATE_LANDUNG: {
      bool sailing = false;
      if (m_nCount >= 2) {
        const uint8_t previous = m_nCurrent;
        const uint8_t next = ChooseNextStation();
        m_nCurrent = next;
        if (next != previous && next != kNone) sailing = SailToStation(m_Stations[next]->GetTown());
      }
      if (!sailing) Stop();
      if (m_bActive) m_nState = AUTOTRADE_STATE_SAILING;
      return 0;
    }
    case SHIPSTATE_ONSEA:
      // At sea on a route to another town, the voyage to the station's town is started again.
      if (!(convoy.GetRouteTownB() == town)) {
        convoy.StarteFahrtZu(town);
        m_nState = AUTOTRADE_STATE_SAILING;
      }
      return 0;
    case SHIPSTATE_TOWN:
      break;
    default:
      return 0;
  }

  switch (m_nState) {
    case AUTOTRADE_STATE_SAILING: {
      m_nState = AUTOTRADE_STATE_UNLOADING;
      const uint32_t now = Now();
      // The leg's ticks are counted from m_nTripClock, which then restarts at this arrival.
      AddFigure(kTicks, now - m_nTripClock);
      m_nTripClock = now;
      // A trip opens at the first trade. Arriving at an index below the last traded one means the
      // route wrapped: the old trip closes and a new one starts. Example: last traded 3, now 0.
      if (m_nLastTraded == kNone) {
        StartTrip();
      } else if (m_nLastTraded > m_nCurrent) {
        CloseTrip();
        StartTrip();
      }
      ++m_anVisits[kCurrent];
      return kWaitShort;
    }
    case AUTOTRADE_STATE_UNLOADING:
      // Automatic goods are sold before the orders are unloaded.
      SellAutomaticGoods();
      UnloadByOrders();
      // A repair station goes through the repair state before loading. Elsewhere, a convoy that
      // needs repair stops the route with kStopRepair.
      if (station->GetRepair()) {
        m_nState = AUTOTRADE_STATE_REPAIR;
        return kWaitTrade;
      }
      if (convoy.NeedsRepair()) {
        m_nStopReasons |= kStopRepair;
        Stop();
        return 0;
      }
      m_nState = AUTOTRADE_STATE_LOADING;
      return kWaitTrade;
    case AUTOTRADE_STATE_WAIT_REPAIR:
      // The repair it waited for could not be had: it would wait for good.
      if (convoy.NeedsRepair()) {
        m_nStopReasons |= kStopRepair;
        Stop();
        return 0;
      }
      [[fallthrough]];
    case AUTOTRADE_STATE_REPAIR:
      m_nState = AUTOTRADE_STATE_LOADING;
      return kWaitShort;
    case AUTOTRADE_STATE_LOADING: {
      // Low morale postpones loading, and the state stays in loading.
      if (LowMorale(convoy)) return kWaitTrade;
      // Reequipping comes first, then orders, then automatic buying, so ordered goods get free
      // space before automatic goods.
      if (m_bReequip) Reequip();
      LoadByOrders();
      BuyAutomaticGoods();
      m_nState = AUTOTRADE_STATE_DONE;
      m_nLastTraded = m_nCurrent;
      // The cargo figure is the load minus three times the cannon amount.
      AddFigure(kCargo, convoy.GetLoad() - 3 * convoy.GetArmsAmount(NGoods::KANONEN));
      const int32_t fill = convoy.GetLoadRatio();
      if (fill > m_anBestFill[kCurrent]) {
        m_anBestFill[kCurrent] = static_cast<int16_t>(fill);
        m_ahBestFillTown[kCurrent] = town;
      }
      return kWaitTrade;
    }
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------------------
// Trading at a station

void CAutoTradeLogic::SellAutomaticGoods() {
  CKonvoi& convoy = Convoy();
  const CAutoTradeStation* station = GetStation(m_nCurrent);
  CStadt* town = station ? station->GetTown().Get() : nullptr;
  if (!town) return;
  const CHaendlerHandle owner = convoy.GetOwner();
  for (uint8_t g = 0; g < NGoods::kMarketGoods; ++g) {
    if (station->GetGoodState(g) != AUTOTRADE_GOOD_AUTOMATIC || convoy.GetGoods(g) <= 0) continue;
    const int64_t t0 = town->GetStockLevel(g, 0), t1 = town->GetStockLevel(g, 1);
    // The cargo's average price is the price limit. The amount sold is capped at the point 80% of
    // the way from stock level 0 to level 1, and by the units on board. Example: t0 = 100 and t1 =
    // 200 allow at most 180.
    int64_t n = GetSellableUnits(PriceLimit(convoy.GetAveragePrice(g)), g, town->GetHandle(), owner, m_hConvoy);
    n = std::min({n, t0 + (t1 - t0) * 8 / 10, int64_t{convoy.GetGoods(g)}});
    if (n <= 0) continue;
    const int32_t before = Money(owner);
    AddFigure(kUnloaded, convoy.SellGoods(g, static_cast<int32_t>(n)));
    AddMoneyFigure(kSales, before, true);
  }
  // Settlers are sold up to the town's need, without checking how many are on board.
  if (station->GetGoodState(NGoods::SIEDLER) == AUTOTRADE_GOOD_AUTOMATIC && town->GetSettlersNeeded() > 0)
    convoy.SellGoods(NGoods::SIEDLER, town->GetSettlersNeeded());
}

void CAutoTradeLogic::UnloadByOrders() {
  CKonvoi& convoy = Convoy();
  CAutoTradeStation* station = GetStation(m_nCurrent);
  if (!station || !station->GetTown().Get()) return;
  const CStadtHandle town = station->GetTown();
  const CHaendlerHandle owner = convoy.GetOwner();
  WalkOrders(*station, CAutoTradeStation::kUnload, [&](uint8_t kind, uint8_t g, int32_t amount, int32_t price) {
    if (kind == CAutoTradeStation::ORDER_TO_OFFICE && g < NGoods::kMarketGoods) {
      CKontor* office = FindKontor(owner, town);
      // Without an office, the order is dropped: the goods turns automatic, or excluded where
      // m_nGoodsMask clears its bit, and the walk revisits this position.
      if (!office) {
        station->SetGoodState(g, AUTOTRADE_GOOD_AUTOMATIC, m_nGoodsMask);
        return EWalk::kDropped;
      }
      // When the office has flag 0x1 set and buys this goods, LimitToBuyAmount is applied to the
      // amount first.
      if ((office->GetSettingsFlags() & kOfficeBuyLimits) && office->IsTradeEnabled(CKontor::kBuy, g))
        office->LimitToBuyAmount(amount, g);
      if (amount > 0) {
        // The average is read before storing, so the stored value uses the cargo's price from
        // before the unload.
        const int32_t average = convoy.GetAveragePrice(g);
        const int32_t stored = convoy.StoreGoods(g, amount);
        AddFigure(kUnloaded, stored);
        AddFigure(kStoredValue, int64_t{stored} * average);
      }
    } else if (kind == CAutoTradeStation::ORDER_SELL && amount > 0) {
      // The sell amount is capped by what the market takes at the price limit.
      const int32_t n = std::min<int32_t>(amount, GetSellableUnits(PriceLimit(price), g, town, owner, m_hConvoy));
      if (n > 0) {
        const int32_t before = Money(owner);
        AddFigure(kUnloaded, convoy.SellGoods(g, n));
        AddMoneyFigure(kSales, before, true);
      }
    }
    return EWalk::kNext;
  });
}

void CAutoTradeLogic::LoadByOrders() {
  CKonvoi& convoy = Convoy();
  CAutoTradeStation* station = GetStation(m_nCurrent);
  if (!station || !station->GetTown().Get()) return;
  const CStadtHandle town = station->GetTown();
  const CHaendlerHandle owner = convoy.GetOwner();
  int32_t freeSpace = convoy.GetFreeCapacity();
  WalkOrders(*station, CAutoTradeStation::kLoad, [&](uint8_t kind, uint8_t g, int32_t amount, int32_t price) {
    // Once the hold is full, the walk ends, and the remaining orders wait for a later visit.
    if (freeSpace <= 0) return EWalk::kStop;
    if (kind == CAutoTradeStation::ORDER_FROM_OFFICE && g < NGoods::kMarketGoods) {
      const CKontor* office = FindKontor(owner, town);
      if (!office) {
        station->SetGoodState(g, AUTOTRADE_GOOD_AUTOMATIC, m_nGoodsMask);
        return EWalk::kDropped;
      }
      // The amount is capped at the office's available units. The office's average price values
      // what is taken.
      amount = std::min<int32_t>(amount, office->GetAvailableUnits(g));
      if (amount > 0) {
        const int32_t average = office->GetAveragePrice(g);
        const int32_t taken = convoy.TakeFromKontor(g, amount);
        AddFigure(kLoaded, taken);
        AddFigure(kTakenValue, int64_t{taken} * average);
        freeSpace -= taken;
      }
    } else if (kind == CAutoTradeStation::ORDER_BUY && amount > 0) {
      // The buy amount is capped by what the market sells at the price limit; only the units
      // actually bought reduce free space.
      const int32_t n = std::min<int32_t>(amount, GetBuyableUnits(PriceLimit(price), g, town, owner, m_hConvoy));
      if (n > 0) {
        const int32_t before = Money(owner);
        const int32_t bought = convoy.BuyGoods(g, n);
        freeSpace -= bought;
        AddFigure(kLoaded, bought);
        AddMoneyFigure(kPurchases, before, false);
      }
    }
    return EWalk::kNext;
  });
}

void CAutoTradeLogic::Reequip() {
  CKonvoi& convoy = Convoy();
  const CHaendlerHandle owner = convoy.GetOwner();
  const int32_t before = Money(owner);
  int32_t cannons = 0, sailors = 0, shot = 0;
  CConvoyShipIterator ships(m_hConvoy);
  // For each battle ship, the shortfall of cannons against guns, sailors at two per gun, and 20
  // shot per gun are summed.
  while (const CSchiff* ship = ships.Next()) {
    if (!ship->IsBattleShip()) continue;
    cannons += ship->GetGuns() - ship->GetCannons();
    sailors += 2 * ship->GetGuns() - ship->GetSailors();
    shot += 20 * ship->GetGuns();
  }
  if (sailors > 0) convoy.HireSailors(sailors);
  if (cannons > 0) convoy.BuyArms(NGoods::KANONEN, cannons);
  if (convoy.GetArmsAmount(NGoods::ENTERMESSER) < convoy.GetCrew())
    convoy.BuyArms(NGoods::ENTERMESSER, convoy.GetCrew() - convoy.GetArmsAmount(NGoods::ENTERMESSER));
  // Each shot kind from MASSIVKUGELN to KETTENKUGELN is filled up to the same summed count.
  for (uint8_t kind = NGoods::MASSIVKUGELN; kind <= NGoods::KETTENKUGELN; ++kind)
    if (convoy.GetArmsAmount(kind) < shot) convoy.BuyArms(kind, shot - convoy.GetArmsAmount(kind));
  const int32_t spent = before - Money(owner);
  m_aiReequipCost[kCurrent] += spent;
  // Only a positive spend updates the last reequip time and amount.
  if (spent > 0) {
    m_iLastReequipTime = static_cast<int32_t>(Now());
    m_iLastReequipAmount = spent;
  }
}

void CAutoTradeLogic::BuyForCandidate(const CAutoTradeStation& candidate, CStadtHandle previous, int32_t& freeSpace,
                                      int32_t (&onboard)[NGoods::CARDWAREN]) {
  CKonvoi& convoy = Convoy();
  const CAutoTradeStation& current = *m_Stations[m_nCurrent];
  CStadt* here = current.GetTown().Get();
  const CStadt* there = candidate.GetTown().Get();
  if (!here || !there) return;
  const CHaendlerHandle owner = convoy.GetOwner();
  // The travel days run from the previous candidate's town, so successive candidates add up their
  // legs. This town's trader price factor is the m passed to TargetStock.
  const int64_t days = CalcTravelTime(previous, candidate.GetTown(), m_hConvoy).ToInt();
  const CFixed16 factor = here->GetTraderPriceFactor(owner, m_hConvoy);

  int64_t plan[NGoods::CARDWAREN] = {}, target[NGoods::CARDWAREN] = {}, expected[NGoods::CARDWAREN] = {};
  bool marked[NGoods::CARDWAREN] = {};
  for (uint8_t g = 0; g < NGoods::kMarketGoods; ++g) {
    if (candidate.GetGoodState(g) != AUTOTRADE_GOOD_AUTOMATIC || current.GetGoodState(g) != AUTOTRADE_GOOD_AUTOMATIC)
      continue;
    target[g] = TargetStock(there->GetStockLevel(g, 0), there->GetStockLevel(g, 1), factor);
    const CWarenLager& store = there->GetGoods();
    // The town record keeps no correction value of its own, so none is added.
    const int64_t daily = int64_t{store.GetDailyProduction(g)} - there->GetDailyConsumption(g) - store.GetDailyRawMaterials(g);
    // The expected stock on arrival is today's amount plus the daily balance times days, scaled by
    // kUnitAmount and clamped to 0..32767. A goods is marked when that falls short of the target
    // and this town holds more than its own level-1 stock.
    expected[g] = std::clamp<int64_t>((daily * days + store.GetAmount(g)) / kUnitAmount, 0, INT16_MAX);
    marked[g] = expected[g] < target[g] && here->GetGoods().GetUnits(g) > int64_t{here->GetStockLevel(g, 1)};
  }
  // Up to 10 rounds raise each marked goods' plan toward min(max(1, level1·k/10), target) −
  // expected, capped by this town's surplus. Example: level1 200, target 180 and expected 50 plan
  // 10 in round 3 and 130 by round 9. freeSpace is shared with later candidates.
  for (int64_t k = 1; k <= 10 && freeSpace > 0; ++k) {
    for (uint8_t g = 0; g < NGoods::kMarketGoods; ++g) {
      if (!marked[g]) continue;
      const int64_t a = std::min(std::max<int64_t>(1, int64_t{there->GetStockLevel(g, 1)} * k / 10), target[g]);
      int64_t want = a - expected[g];
      const int64_t available = here->GetGoods().GetUnits(g) - int64_t{here->GetStockLevel(g, 1)};
      if (want > available) {
        want = available;
        marked[g] = false;
      }
      if (want - plan[g] > 0) {
        freeSpace -= static_cast<int32_t>(want - plan[g]);
        plan[g] = want;
      }
    }
  }
  for (uint8_t g = 0; g < NGoods::kMarketGoods; ++g) {
    // Goods already on board count against the plan first, so cargo kept for an earlier candidate
    // is not bought twice. Example: 40 on board and a plan of 130 buy 90.
    if (onboard[g] > plan[g]) {
      onboard[g] -= static_cast<int32_t>(plan[g]);
      plan[g] = 0;
    } else {
      plan[g] -= onboard[g];
      onboard[g] = 0;
    }
    if (plan[g] <= 0) continue;
    const int32_t before = Money(owner);
    AddFigure(kLoaded, convoy.BuyGoods(g, static_cast<int32_t>(plan[g])));
    AddMoneyFigure(kPurchases, before, false);
  }
  const uint8_t settlers = NGoods::SIEDLER;
  // Settlers are bought only when the candidate needs some, holds none, and this town has more
  // than it needs itself.
  if (candidate.GetGoodState(settlers) == AUTOTRADE_GOOD_AUTOMATIC &&
      current.GetGoodState(settlers) == AUTOTRADE_GOOD_AUTOMATIC && freeSpace >= 1 && there->GetSettlersNeeded() > 0 &&
      there->GetGoods().GetUnits(settlers) == 0 && here->GetGoods().GetUnits(settlers) > here->GetSettlersNeeded()) {
    const int32_t need = there->GetSettlersNeeded();
    if (onboard[settlers] > need) {
      onboard[settlers] -= need;
    } else {
      if (need - onboard[settlers] > 0)
        AddFigure(kLoaded, convoy.BuyGoods(settlers, need - onboard[settlers]));
      onboard[settlers] = 0;
    }
  }
}

void CAutoTradeLogic::BuyAutomaticGoods() {
  CKonvoi& convoy = Convoy();
  const CAutoTradeStation* current = GetStation(m_nCurrent);
  if (!current) return;
  int32_t freeSpace = convoy.GetFreeCapacity();
  int32_t onboard[NGoods::CARDWAREN];
  for (uint8_t g = 0; g < NGoods::CARDWAREN; ++g) onboard[g] = convoy.GetGoods(g);
  CStadtHandle previous = current->GetTown();
  // The walk ends when it reaches a station in this town, at the latest the current one.
  for (uint8_t candidate = NextStationIndex(m_nCurrent);
       freeSpace > 0 && !(m_Stations[candidate]->GetTown() == current->GetTown());
       candidate = NextStationIndex(candidate)) {
    // Unusable stations are skipped and do not become the start of the next leg.
    if (!IsStationUsable(candidate)) continue;
    BuyForCandidate(*m_Stations[candidate], previous, freeSpace, onboard);
    previous = m_Stations[candidate]->GetTown();
  }
}
