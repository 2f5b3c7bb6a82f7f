/*
 * Holds a convoy's ship places and the totals drawn from its ships, and shares crew, cutlasses and
 * cannons out among those ships. Adding or removing a ship drops the cached live-ship list and
 * recomputes the totals, which are held at their limits in narrow fields. The Distribute methods
 * store each ship's amount in m_nPending through Hand just before that ship's Set…FromConvoy call,
 * then set it back to -1. Battle-ship choices go through SetBattleShip. Damage and repair change
 * the hulls and the condition percentage, and Save and Load write and read the fields in one fixed
 * order.
 */
#include "Simulation/Ships/ConvoyShips.h"

#include <algorithm>
#include <limits>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Ships/Schiff.h"

namespace {
// Sums kept in narrow fields hold at their largest value instead of wrapping.
template <class T>
T Saturated(int64_t value) {
  // Negative values become 0 as well.
  return static_cast<T>(std::clamp<int64_t>(value, 0, std::numeric_limits<T>::max()));
}

// A divisor of 0 or less gives 0 instead of dividing. CeilDiv(7, 3) is 3.
int64_t CeilDiv(int64_t a, int64_t b) { return b > 0 ? (a + b - 1) / b : 0; }

// The condition after the wear: the hulls' sum in hundredths of the maximum, saturated. A tick's
// wear moves it by a point only every few thousand ticks, so the last value is tried first with
// two products; the 64-bit division, slow beside the rest of the wear, is taken only when the
// last value no longer holds. Both give the same quotient.
uint8_t WornCondition(int64_t hullSum, int64_t maxSum, uint8_t last) {
  // Below 100 the unit would be 0, so the condition is 0.
  if (maxSum < 100) return 0;
  const int64_t unit = maxSum / 100;
  const int64_t q = last;
  // With maxSum 10000 the unit is 100; last 73 and hullSum 7350 lie in [7300, 7400), so 73 is
  // kept. At 255 only the lower bound is checked.
  if (hullSum >= q * unit && (q == std::numeric_limits<uint8_t>::max() || hullSum < (q + 1) * unit)) return last;
  return Saturated<uint8_t>(hullSum / unit);
}

bool Selected(const CSchiff& ship, int32_t mode) {
  // Any mode other than kAllShips and kBattleShips picks the ships that are not battle ships.
  return mode == CConvoyShips::kAllShips || (mode == CConvoyShips::kBattleShips) == ship.IsBattleShip();
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Ships

bool CConvoyShips::HasShip(CSchiffHandle ship) const {
  return std::find(std::begin(m_ahShips), std::end(m_ahShips), ship) != std::end(m_ahShips);
}

bool CConvoyShips::IsFull() const {
  // A place whose handle no longer finds a ship counts as free.
  return std::all_of(std::begin(m_ahShips), std::end(m_ahShips), [](CSchiffHandle h) { return h.Get() != nullptr; });
}

CSchiff* CConvoyShips::GetShip(uint32_t i) const { return i < kMaxShips ? m_ahShips[i].Get() : nullptr; }

std::span<CSchiff* const> CConvoyShips::LiveShips() const {
  const auto* pool = CSchiffHandle::GetTable();
  if (!pool) return {};
  // Stamps are unique over all tables, so a pool put in another's place never matches.
  if (m_uLiveStamp != pool->GetStamp()) {
    m_nLiveCount = 0;
    ForEachShip([this](CSchiff& ship) { m_apLive[m_nLiveCount++] = &ship; });
    m_uLiveStamp = pool->GetStamp();
  }
  return {m_apLive, m_nLiveCount};
}

void CConvoyShips::GetShipHandles(CSchiffHandle (&out)[kMaxShips]) const { std::copy(std::begin(m_ahShips), std::end(m_ahShips), out); }

bool CConvoyShips::AddShip(CSchiffHandle ship) {
  CSchiff* record = ship.Get();
  // A ship has one place: it is never held twice.
  if (!record || HasShip(ship)) return false;
  // The first place without a live ship is taken, even when it still holds the handle of a ship
  // that is gone.
  uint32_t place = 0;
  while (place < kMaxShips && m_ahShips[place].Get()) ++place;
  if (place == kMaxShips) return false;
  m_ahShips[place] = ship;
  ForgetLiveShips();
  record->JoinConvoy(GetConvoyHandle());
  // SetState runs after JoinConvoy, so the new ship also takes the convoy's state.
  if (m_nConvoyState == SHIPSTATE_TOWNREP) SetState(SHIPSTATE_TOWN);
  RecomputeTotals();
  return true;
}

bool CConvoyShips::RemoveShip(CSchiffHandle ship) {
  auto* const end = std::end(m_ahShips);
  auto* const found = std::find(std::begin(m_ahShips), end, ship);
  if (found == end) return false;
  // Later places move down one so the handles stay packed at the front, and the last place is
  // emptied.
  std::copy(found + 1, end, found);
  *(end - 1) = CSchiffHandle();
  ForgetLiveShips();
  // The handle leaves its place even when its ship no longer exists. Detach is called only on a
  // ship that does.
  if (CSchiff* record = ship.Get()) record->Detach();
  RecomputeTotals();
  return true;
}

void CConvoyShips::RecomputeTotals() {
  int64_t cargo = 0, cannonCapacity = 0, maxCrew = 0, battleCrew = 0, gspt = 0, hull = 0, maxHull = 0;
  int64_t battleCannons = 0, battleCannonCapacity = 0;
  // The slowest ship sets the speed, and an empty convoy keeps the largest uint32 value.
  uint32_t speed = 0xFFFFFFFF;
  int32_t largestSize = -1;
  uint8_t largestType = 0, count = 0;
  ForEachShip([&](const CSchiff& ship) {
    ++count;
    cargo += ship.GetHold();
    speed = std::min(speed, static_cast<uint32_t>(ship.GetSpeed()));
    cannonCapacity += ship.GetGuns();
    maxCrew += ship.GetCrew();
    gspt += ship.GetGSpT();
    hull += ship.GetHull();
    maxHull += ship.GetMaxHull();
    // The test is strictly greater, so among equal sizes the first ship's type is kept. An empty
    // convoy has type 0.
    if (ship.GetSize() > largestSize) {
      largestSize = ship.GetSize();
      largestType = ship.GetType();
    }
    if (ship.IsBattleShip()) {
      battleCrew += ship.GetCrew();
      battleCannons += ship.GetCannons();
      battleCannonCapacity += ship.GetGuns();
    }
  });
  m_nCargoCapacity = Saturated<uint16_t>(cargo);
  m_nSpeed = speed;
  m_nCannonCapacity = Saturated<uint16_t>(cannonCapacity);
  m_nMaxCrew = Saturated<uint16_t>(maxCrew);
  m_nBattleCrewCapacity = Saturated<uint16_t>(battleCrew);
  m_nGSpTSum = Saturated<uint16_t>(gspt);
  m_nLargestType = largestType;
  m_nShipCount = count;
  // Hull 6000 of 10000 gives 6000 / 100 = 60. A total maximum of 100 or less gives 0.
  m_nCondition = maxHull > 100 ? Saturated<uint8_t>(hull / (maxHull / 100)) : 0;
  m_nBattleCannons = Saturated<uint8_t>(battleCannons);
  m_nBattleCannonCapacity = Saturated<uint8_t>(battleCannonCapacity);
  m_nPending = -1;
}

void CConvoyShips::RecomputeSpeed() { m_nSpeed = ComputeSpeed(); }

uint32_t CConvoyShips::ComputeSpeed() const {
  uint32_t speed = 0xFFFFFFFF;
  for (const CSchiff* ship : LiveShips()) speed = std::min(speed, static_cast<uint32_t>(ship->GetSpeed()));
  return speed;
}

CSchiff* CConvoyShips::FindSunkShip() const {
  for (uint32_t i = 0; i < kMaxShips; ++i)
    if (CSchiff* ship = GetShip(i); ship && ship->GetHull() == 0) return ship;
  return nullptr;
}

void CConvoyShips::SetState(int32_t state) {
  m_nConvoyState = state;
  ForEachShip([](CSchiff& ship) { ship.TakeConvoyState(); });
}

// ---------------------------------------------------------------------------------------
// Crew and arms

template <class FTake>
void CConvoyShips::Hand(CSchiff& ship, int64_t amount, FTake&& take) {
  // The amount is clamped into the int16 range before the ship's callback runs.
  m_nPending = static_cast<int16_t>(std::clamp<int64_t>(amount, 0, std::numeric_limits<int16_t>::max()));
  take(ship);
}

void CConvoyShips::RecountSailors() {
  int64_t crew = 0;
  ForEachShip([&](const CSchiff& ship) { crew += ship.GetSailors(); });
  m_nCrew = Saturated<uint16_t>(crew);
}

void CConvoyShips::AddSailors(int32_t n) {
  // The clamp uses m_nMaxCrew as it stands before DistributeSailors recomputes it.
  m_nCrew = static_cast<uint16_t>(std::clamp<int64_t>(int64_t{m_nCrew} + n, 0, m_nMaxCrew));
  DistributeSailors();
}

void CConvoyShips::RemoveSailors(int32_t n) {
  m_nCrew = static_cast<uint16_t>(std::max<int64_t>(int64_t{m_nCrew} - n, 0));
  DistributeSailors();
}

// With c the battle ships' crew capacity and b the others', crew a fills every ship when a ≥ b +
// c. When a ≥ c, the battle ships are filled and the others share a − c by capacity. Below c, only
// the battle ships share a.
void CConvoyShips::DistributeSailors() {
  const int64_t c = SumCrewCapacity(kBattleShips);
  const int64_t b = SumCrewCapacity(kOtherShips);
  m_nMaxCrew = Saturated<uint16_t>(b + c);
  m_nBattleCrewCapacity = Saturated<uint16_t>(c);
  const int64_t a = m_nCrew;
  int64_t othersLeft = a - c;  // the sailors left for the other ships
  int64_t battleLeft = a;      // the sailors left for the battle ships when they are short
  const auto take = [](CSchiff& ship) { ship.SetSailorsFromConvoy(); };
  ForEachShip([&](CSchiff& ship) {
    const int64_t crew = ship.GetCrew();
    int64_t amount = 0;
    if (a >= b + c) {
      amount = crew;
    } else if (a >= c) {
      if (ship.IsBattleShip()) {
        amount = crew;
      } else {
        // Shares round up and are capped by what is left, so the last ships absorb the rounding: b
        // = 30 over crews of 10, 10 and 10 with 10 sailors gives 4, 4 and then 2.
        const int64_t h = CeilDiv(crew * (a - c), b);
        amount = std::min(h, othersLeft);
        othersLeft -= amount;
      }
    } else if (a > 0 && ship.IsBattleShip()) {
      // With c = 40, a = 30 and a battle ship of crew 10, it gets CeilDiv(300, 40) = 8, capped by
      // the sailors still left.
      amount = std::min(CeilDiv(a * crew, c), battleLeft);
      battleLeft -= amount;
    }
    Hand(ship, amount, take);
  });
  // After every ship has taken its amount, the pending value is cleared to -1.
  m_nPending = -1;
}

void CConvoyShips::DistributeCutlasses(int32_t cutlasses) {
  const int64_t sB = SumSailors(kBattleShips);
  const int64_t sN = SumSailors(kOtherShips);
  // With no sailors anywhere, no ship's cutlasses are touched.
  if (sB + sN == 0) return;
  const int64_t a = std::max(0, cutlasses);
  // Short of cutlasses, the battle ships are armed first and share what there is; the others
  // share what the battle ships leave.
  const bool battleShipsShort = a < sB;
  // When the battle ships are short they share all of a. Otherwise the others share a − sB.
  int64_t left = battleShipsShort ? a : a - sB;
  const auto take = [](CSchiff& ship) { ship.SetCutlassesFromConvoy(); };
  ForEachShip([&](CSchiff& ship) {
    const int64_t sailors = ship.GetSailors();
    int64_t amount = 0;
    if (a >= sB + sN) {
      amount = sailors;
    } else if (ship.IsBattleShip()) {
      amount = battleShipsShort ? std::min(CeilDiv(a * sailors, sB), left) : sailors;
      if (battleShipsShort) left -= amount;
    } else if (!battleShipsShort) {
      // With a = 50, sB = 30 and sN = 40, a ship with 10 sailors gets CeilDiv(20 × 10, 40) = 5.
      amount = std::min(CeilDiv((a - sB) * sailors, sN), left);
      left -= amount;
    }
    Hand(ship, amount, take);
  });
  m_nPending = -1;
}

void CConvoyShips::DistributeCannons(int32_t cannons) {
  const int64_t sN = SumCannonCapacity(kOtherShips);
  const int64_t sB = SumCannonCapacity(kBattleShips);
  m_nCannonCapacity = Saturated<uint16_t>(sN + sB);
  const int64_t a = std::max(0, cannons);
  // When a ≥ sB the battle ships are filled and the others share the rest. Otherwise the battle
  // ships share all of a and the others get none.
  int64_t left = a >= sB ? a - sB : a;  // the cannons left for the ships still to serve
  int64_t sum = a >= sB ? sN : sB;      // the capacity of those ships
  const auto take = [](CSchiff& ship) { ship.SetCannonsFromConvoy(); };
  ForEachShip([&](CSchiff& ship) {
    const int64_t guns = ship.GetGuns();
    int64_t amount = 0;
    const bool everyShipFull = a >= sN + sB;
    const bool battleShipsFull = !everyShipFull && a >= sB && sN > 0;
    if (everyShipFull) {
      amount = guns;
    } else if (ship.IsBattleShip() == battleShipsFull) {
      amount = battleShipsFull ? guns : 0;
    } else if (battleShipsFull || sB > 0) {
      // A ship whose share runs down to a capacity of 0 gets nothing.
      const int64_t share = sum > 0 ? std::min(CeilDiv(left * guns, sum), guns) : 0;
      sum -= guns;
      amount = std::min(share, left);
      left -= amount;
    }
    Hand(ship, amount, take);
  });
  m_nPending = -1;
  // The battle totals depend on the cannons just handed out, so they are counted after the loop.
  RecountBattleTotals();
}

void CConvoyShips::RecountBattleTotals() {
  m_nBattleCannons = Saturated<uint8_t>(SumCannons(kBattleShips));
  m_nBattleCannonCapacity = Saturated<uint8_t>(SumCannonCapacity(kBattleShips));
  m_nBattleCrewCapacity = Saturated<uint16_t>(SumCrewCapacity(kBattleShips));
}

namespace {
template <class FValue>
int32_t Sum(const CConvoyShips& convoy, int32_t mode, FValue&& value) {
  // An unknown mode sums to 0.
  if (mode != CConvoyShips::kOtherShips && mode != CConvoyShips::kBattleShips && mode != CConvoyShips::kAllShips) return 0;
  int32_t sum = 0;
  for (uint32_t i = 0; i < CConvoyShips::kMaxShips; ++i) {
    const CSchiff* ship = convoy.GetShip(i);
    // Counting stops at the first empty place, so ships behind a gap are not summed.
    if (!ship) break;
    if (Selected(*ship, mode)) sum += value(*ship);
  }
  return sum;
}
}  // namespace

int32_t CConvoyShips::SumCannonCapacity(int32_t mode) const {
  return Sum(*this, mode, [](const CSchiff& s) { return s.GetGuns(); });
}
int32_t CConvoyShips::SumCrewCapacity(int32_t mode) const {
  return Sum(*this, mode, [](const CSchiff& s) { return s.GetCrew(); });
}
int32_t CConvoyShips::SumCannons(int32_t mode) const {
  return Sum(*this, mode, [](const CSchiff& s) { return s.GetCannons(); });
}
int32_t CConvoyShips::SumSailors(int32_t mode) const {
  return Sum(*this, mode, [](const CSchiff& s) { return s.GetSailors(); });
}

// ---------------------------------------------------------------------------------------
// Battle ships

bool CConvoyShips::HasBattleShip() const { return CountBattleShips() > 0; }

int32_t CConvoyShips::CountBattleShips() const {
  int32_t count = 0;
  ForEachShip([&](const CSchiff& ship) { count += ship.IsBattleShip() ? 1 : 0; });
  return count;
}

namespace {
// Guns × hull / maximum hull: the cannons a ship's hull can still carry into a fight.
int64_t GunsByHull(const CSchiff& ship) {
  return ship.GetMaxHull() > 0 ? int64_t{ship.GetGuns()} * ship.GetHull() / ship.GetMaxHull() : 0;
}
}  // namespace

void CConvoyShips::PickBattleShipsByStrength(int32_t most, int32_t cannons) {
  // Every mark is cleared first, so ships outside the chosen list end up unmarked.
  ForEachShip([](CSchiff& ship) { ship.SetBattleShip(false); });
  // The six strongest, strongest first; a new ship goes behind the equally strong.
  struct SEntry {
    CSchiffHandle ship;
    int64_t strength;
  };
  SEntry list[6];
  uint32_t count = 0;
  ForEachShip([&](const CSchiff& ship) {
    // Strength is GunsByHull × crew × agility.
    const SEntry entry{ship.GetHandle(), GunsByHull(ship) * ship.GetCrew() * ship.GetAgil()};
    uint32_t at = count;
    while (at > 0 && list[at - 1].strength < entry.strength) --at;
    // A ship weaker than all six kept entries is dropped. Otherwise entries shift back and the
    // sixth falls out when the list is full.
    if (at >= 6) return;
    for (uint32_t i = std::min<uint32_t>(count, 5); i > at; --i) list[i] = list[i - 1];
    list[at] = entry;
    count = std::min<uint32_t>(count + 1, 6);
  });
  int32_t marked = 0;
  int64_t guns = 0;
  // Marking stops once the guns marked reach `cannons`: with 30, ships of 20 and 15 guns are both
  // marked. With 0 or less, none are.
  for (uint32_t i = 0; i < count && marked < most && guns < cannons; ++i) {
    CSchiff* ship = list[i].ship.Get();
    if (!ship) continue;
    ship->SetBattleShip(true);
    // A ship that does not take the mark is neither counted nor given guns.
    if (!ship->IsBattleShip()) continue;
    ++marked;
    guns += ship->GetGuns();
  }
}

void CConvoyShips::ChooseTraderBattleShips() {
  if (m_nConvoyState == SHIPSTATE_TOWN || m_nConvoyState == SHIPSTATE_TOWNREP) {
    CSchiff* ships[kMaxShips];
    uint32_t count = 0;
    ForEachShip([&](CSchiff& ship) { ships[count++] = &ship; });
    std::stable_sort(ships, ships + count, [](const CSchiff* a, const CSchiff* b) { return a->GetGuns() > b->GetGuns(); });
    for (uint32_t i = 0; i < count; ++i) ships[i]->SetBattleShip(false);
    // In town the third of the ships with the most guns are marked, rounded up: 7 ships give 3.
    // The stable sort keeps place order among equals.
    for (uint32_t i = 0; i < (count + 2) / 3; ++i) ships[i]->SetBattleShip(true);
    return;
  }
  CSchiff* fastest = nullptr;
  for (uint32_t i = 0; i < kMaxShips; ++i) {
    CSchiff* ship = GetShip(i);
    if (!ship) break;
    if (ship->IsBattleShip()) {
      // An armed or manned fighting ship keeps the choice as it is.
      if (ship->GetCannons() > 0 || ship->GetSailors() > 0) return;
      ship->SetBattleShip(false);
    }
    // The fastest ship wins, the first of equal speed. The loop stops at the first empty place.
    if (!fastest || ship->GetSpeed() > fastest->GetSpeed()) fastest = ship;
  }
  if (fastest) fastest->SetBattleShip(true);
}

void CConvoyShips::MarkBattleShipsByCannons(int32_t cannons, int32_t keep) {
  CSchiff* ships[kMaxShips];
  uint32_t remaining = 0;
  ForEachShip([&](CSchiff& ship) {
    ship.SetBattleShip(false);
    ships[remaining++] = &ship;
  });
  int64_t left = cannons;
  // Each round marks the ship with the most GunsByHull among those left and takes its guns off
  // `left`. With 6 ships and keep 2, at most 4 are marked, and never more than 5.
  for (int round = 0; round < 5 && left > 0 && remaining > static_cast<uint32_t>(std::max(0, keep)); ++round) {
    // One bubble pass carries the strongest (the last of equals) to the end of the remaining ships.
    for (uint32_t i = 0; i + 1 < remaining; ++i)
      if (GunsByHull(*ships[i]) > GunsByHull(*ships[i + 1])) std::swap(ships[i], ships[i + 1]);
    CSchiff* chosen = ships[--remaining];
    chosen->SetBattleShip(true);
    left -= chosen->GetGuns();
  }
}

void CConvoyShips::LimitBattleShips() {
  int32_t seen = 0;
  ForEachShip([&](CSchiff& ship) {
    if (!ship.IsBattleShip()) return;
    // Only the first kMaxBattleShips in place order keep the mark.
    if (++seen > kMaxBattleShips) ship.SetBattleShip(false);
  });
}

void CConvoyShips::EnsureBattleShip() {
  if (HasBattleShip()) return;
  CSchiff* best = nullptr;
  ForEachShip([&](CSchiff& ship) {
    // The ship with the most guns is chosen, the first among equals. With no ships nothing is
    // marked.
    if (!best || ship.GetGuns() > best->GetGuns()) best = &ship;
  });
  if (best) best->SetBattleShip(true);
}

// ---------------------------------------------------------------------------------------
// Damage and repair

int32_t CConvoyShips::DamageShips(uint32_t damage) {
  int32_t sunk = 0;
  int64_t hullSum = 0, maxSum = 0;
  // The damage is unsigned and the product is taken in 64 bits, so that no damage wraps round
  // into a negative loss that would mend the hull. The wear of every tick at sea is a damage
  // of 1, whose loss is the two truncating divisions in one: maximum / 2^18.
  const auto lossOf = [damage](int32_t maxHull) -> int64_t {
    // With damage 512 and maximum 102400, the loss is 512 × 100 / 256 = 200.
    return damage == 1 ? maxHull / (1024 * 256) : int64_t{damage} * (maxHull / 1024) / 256;
  };
  for (CSchiff* ship : LiveShips()) {
    const int32_t maxHull = ship->GetMaxHull();
    const int64_t loss = lossOf(maxHull);
    const int64_t hull = int64_t{ship->GetHull()} - loss;
    // A ship whose hull reaches 0 is counted as sunk and left out of the condition sums.
    if (hull <= 0) {
      ship->SetHull(0);
      ++sunk;
      continue;
    }
    const auto left = static_cast<int32_t>(std::min<int64_t>(hull, std::numeric_limits<int32_t>::max()));
    ship->SetHull(left);
    hullSum += left;
    maxSum += maxHull;
  }
  // The condition is taken over the ships still afloat only.
  m_nCondition = WornCondition(hullSum, maxSum, m_nCondition);
  return sunk;
}

void CConvoyShips::RepairStep(int32_t n) {
  if (n <= 0) return;
  int64_t hullSum = 0, maxSum = 0;
  for (CSchiff* ship : LiveShips()) {
    const int64_t missing = std::max<int64_t>(0, int64_t{ship->GetMaxHull()} - ship->GetHull());
    // Each step mends the missing hull divided by n, rounded up: 10 missing with n = 4 mends 3.
    ship->SetHull(static_cast<int32_t>(ship->GetHull() + CeilDiv(missing, n)));
    hullSum += ship->GetHull();
    maxSum += ship->GetMaxHull();
  }
  // Here the percentage is 100 × sum / maximum, taken directly rather than through WornCondition.
  m_nCondition = maxSum > 0 ? Saturated<uint8_t>(100 * hullSum / maxSum) : 0;
}

// ---------------------------------------------------------------------------------------
// Save record

void CConvoyShips::Save(MemStream& stream) const {
  for (const CSchiffHandle& ship : m_ahShips) ship.MemoryWrite(stream);
  stream.WriteU16(m_nCargoCapacity);
  stream.WriteU32(m_nSpeed);
  stream.WriteU16(m_nCannonCapacity);
  // Pending is written as its 16 bits, so -1 is read back by the cast in Load.
  stream.WriteU16(static_cast<uint16_t>(m_nPending));
  stream.WriteU16(m_nCrew);
  stream.WriteU16(m_nMaxCrew);
  stream.WriteU16(m_nGSpTSum);
  stream.WriteU32(static_cast<uint32_t>(m_nConvoyState));
  stream.WriteU8(m_nLargestType);
  stream.WriteU8(m_nShipCount);
  stream.WriteU8(m_nCondition);
  stream.WriteU32(m_nConvoyFlags);
  stream.WriteU8(m_nBattleCannons);
  stream.WriteU8(m_nBattleCannonCapacity);
  stream.WriteU16(m_nBattleCrewCapacity);
}

void CConvoyShips::Load(MemStream& stream, uint32_t) {
  for (CSchiffHandle& ship : m_ahShips) ship.MemoryRead(stream);
  // The handles just read replace the old ones, so the cached live list is dropped.
  ForgetLiveShips();
  m_nCargoCapacity = stream.ReadU16();
  m_nSpeed = stream.ReadU32();
  m_nCannonCapacity = stream.ReadU16();
  m_nPending = static_cast<int16_t>(stream.ReadU16());
  m_nCrew = stream.ReadU16();
  m_nMaxCrew = stream.ReadU16();
  m_nGSpTSum = stream.ReadU16();
  m_nConvoyState = static_cast<int32_t>(stream.ReadU32());
  m_nLargestType = stream.ReadU8();
  m_nShipCount = stream.ReadU8();
  m_nCondition = stream.ReadU8();
  m_nConvoyFlags = stream.ReadU32();
  m_nBattleCannons = stream.ReadU8();
  m_nBattleCannonCapacity = stream.ReadU8();
  m_nBattleCrewCapacity = stream.ReadU16();
  // The checks come after every field has been read, so a bad record throws with the fields
  // already overwritten.
  if (m_nShipCount > kMaxShips) throw CLoadExeption(kSource, kLineBadCount);
  if (m_nLargestType >= CARDKLASSEN) throw CLoadExeption(kSource, kLineBadType);
  if (m_nConvoyState < SHIPSTATE_ONSEA || m_nConvoyState > SHIPSTATE_UNPLACED) throw CLoadExeption(kSource, kLineBadState);
}
