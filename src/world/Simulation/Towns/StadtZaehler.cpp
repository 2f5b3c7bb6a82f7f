/*
 * Keeps a town's five counters (growth fund, donations, treasure, tower fund and last tower time)
 * and turns them into settlers, deserting soldiers, treasure and cannon towers. DailyStep drives
 * them each day: it feeds the growth fund when soldiers are short against population, calls
 * Settle, decays donations, grows the treasure and, below a tower cap, feeds the tower fund and
 * tries a build. A limit taken from the player's reward factor bounds donations. Save and Load use
 * one fixed field order.
 */
#include "Simulation/Towns/StadtZaehler.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Simulation/Haendler.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/StadtGebaeude.h"
#include "Simulation/Towns/TownSeams.h"

namespace {
constexpr uint64_t kMax32 = 0xFFFFFFFFu;
// Clamps a 64-bit sum to the 32-bit maximum, so the counters stick at their cap instead of
// wrapping.
uint32_t Saturated(uint64_t v) { return static_cast<uint32_t>(std::min(v, kMax32)); }

// Floor square root; the double result is corrected in both directions, so 99 gives 9.
uint32_t IntegerSqrt(uint32_t v) {
  uint32_t r = static_cast<uint32_t>(std::sqrt(static_cast<double>(v)));
  while (uint64_t{r} * r > v) --r;
  while (uint64_t{r + 1} * (r + 1) <= v) ++r;
  return r;
}
}  // namespace

void CStadtZaehler::AddGrowthFund(uint32_t amount) { m_uGrowthFund = Saturated(uint64_t{m_uGrowthFund} + amount); }

void CStadtZaehler::DailyStep(uint32_t& population, CStadtGebaeude& town, uint8_t wealthLevel) {
  const uint64_t p = population;
  const uint32_t soldiers = town.GetSoldiers();
  // With population 1000 and 100 soldiers (fewer than 200): v = 90000/100 − 300 = 600, and the
  // fund gains 6000 × 600 / 5000 = 720.
  if (soldiers < population / 5) {
    // Below 0 the figure wraps round as an unsigned number and so takes its cap, as the growth
    // rule has it.
    const int64_t v = static_cast<int64_t>(p * 90 / std::max<uint32_t>(soldiers, 10)) - 300;
    const uint64_t c = v < 0 || v > 65536 ? 65536 : static_cast<uint64_t>(v);
    // In 64 bits: (P + 5000) × c passes 32 bits from P = 60,536 on.
    AddGrowthFund(Saturated((p + 5000) * c / 5000));
  }
  Settle(population, town);

  // The cap b uses the population from before Settle, while the increments use the one after it,
  // and a treasure already above b is cut down to b. For example, population 1000 with 20000
  // donations left gives b = 30000.
  m_uDonations = m_uDonations < 100 ? 0 : m_uDonations - 100;
  uint64_t b = p * 50;
  if (m_uDonations > 0) b = b > m_uDonations ? b - m_uDonations : 0;
  if (wealthLevel != 3) m_uTreasure = Saturated(std::min<uint64_t>(uint64_t{m_uTreasure} + population / 2, b));

  const uint32_t towers = town.GetHouseList().GetTowers();
  // A population of 3000 stops tower saving once the town has 5 towers.
  if (towers >= 10 || towers >= population / 1000 + 2) return;
  m_uTowerFund = Saturated(uint64_t{m_uTowerFund} + population / 2 + 500);
  const uint32_t now = TownWorld().GetGameTime();
  // The unsigned difference keeps working across a wrap of the game time. The time is stamped
  // after every attempt, even a failed one, which empties the fund.
  if (m_uTowerFund > kTowerPrice && now - m_uLastTowerTime > kTowerInterval) {
    TryBuildTower(town);
    m_uLastTowerTime = now;
  }
}

void CStadtZaehler::Settle(uint32_t& population, CStadtGebaeude& town) {
  // Runs only on odd days of the year.
  if ((TownWorld().GetDayOfYear() & 1) == 0) return;
  const uint32_t soldiers = town.GetSoldiers();
  // Without fund for one settler, a town with fewer than five inhabitants per soldier loses
  // soldiers/200 + 1 of them. That number is lowered to the positive excess of soldiers over a
  // quarter of the civilians and never exceeds the soldiers; for example, 400 soldiers give 3.
  if (m_uGrowthFund < 1000) {
    if (uint64_t{population} >= uint64_t{soldiers} * 5) return;
    int64_t e = soldiers / 200 + 1;
    const int64_t other = int64_t{soldiers} - (int64_t{town.GetPopulation()} - soldiers) / 4;
    if (other > 0 && other < e) e = other;
    e = std::min<int64_t>(e, soldiers);
    town.LoseSoldiers(static_cast<uint32_t>(e));
    population = population > e ? population - static_cast<uint32_t>(e) : 0;
    return;
  }
  // A fund of 50000 gives min(50, 70) = 50, and a fund of 1,000,000 gives min(1000, 316) = 316;
  // free housing caps both.
  uint32_t n = std::min({m_uGrowthFund / 1000, IntegerSqrt(m_uGrowthFund / 10), uint32_t{town.GetFreeHousing()}});
  // Founded towns stop at 500 inhabitants, 2000 with a tavern, and 65000 with a tavern and a
  // church.
  if (town.HasState(NTownState::kFounded)) {
    uint32_t limit = 500;
    if (town.HasState(NTownState::kTavernOpen)) limit = town.HasState(NTownState::kChurchOpen) ? 65000 : 2000;
    if (population >= limit) return;
    n = std::min(n, limit - population);
  }
  if (n == 0) return;
  m_uGrowthFund -= 1000 * n;
  population += n;
  // Every new settler also adds a soldier, held to 16 bits.
  town.SetSoldiers(static_cast<uint16_t>(std::min<uint32_t>(uint32_t{town.GetSoldiers()} + n, 0xFFFF)));
}

uint32_t CStadtZaehler::TakeTreasure() {
  // Donations and treasure are paid out together and both are cleared.
  const uint32_t taken = Saturated(uint64_t{m_uDonations} + m_uTreasure);
  m_uDonations = m_uTreasure = 0;
  return taken;
}

int32_t CStadtZaehler::GetRankLimit() {
  const CHaendler* player = GetPlayerHandle().Get();
  // Without a player the limit is 0, so no donations are kept.
  return player ? 10000 * player->GetRewardFactor(0) : 0;
}

void CStadtZaehler::AddDonation(int32_t amount) {
  const int64_t limit = GetRankLimit();
  // Negative amounts withdraw. The result stays between 0 and the limit; for example, a limit of
  // 30000 turns 29000 plus 5000 into 30000.
  m_uDonations = static_cast<uint32_t>(std::clamp<int64_t>(int64_t{m_uDonations} + amount, 0, std::max<int64_t>(limit, 0)));
}

uint32_t CStadtZaehler::GetDonationLevel() const {
  // A limit of 40000 gives a quarter of 10000, so 25000 is level 2 and the full limit is level 4;
  // a limit below 3 gives 0.
  const int64_t quarter = (int64_t{GetRankLimit()} + 1) / 4;
  return quarter > 0 ? static_cast<uint32_t>(m_uDonations / quarter) : 0;
}

void CStadtZaehler::AddTowerFund(CStadtGebaeude& town, int32_t amount) {
  if (amount < 1) return;
  m_uTowerFund = Saturated(uint64_t{m_uTowerFund} + static_cast<uint32_t>(amount));
  // Builds as many towers as the fund pays for and stops at the first build that fails.
  while (TryBuildTower(town)) {
  }
}

bool CStadtZaehler::TryBuildTower(CStadtGebaeude& town) {
  if (m_uTowerFund < kTowerPrice) return false;
  const uint8_t before = town.GetHouseList().GetTowers();
  town.CreateBuilding(CHaendlerHandle(), NBuildings::kCannonTower, true);
  // Success is judged by the tower count growing, and a failed build empties the whole fund.
  if (town.GetHouseList().GetTowers() > before) {
    m_uTowerFund -= kTowerPrice;
    return true;
  }
  m_uTowerFund = 0;
  return false;
}

CFixed64 CStadtZaehler::GetRatio() const {
  // Both counters are read as signed 32-bit values, and a zero growth fund gives 1.
  const int32_t first = static_cast<int32_t>(m_uGrowthFund), second = static_cast<int32_t>(m_uDonations);
  if (first == 0) return CFixed64::FromInt(1);
  // Wider than 64 bits for the one quotient that does not fit: -2^31 / -1.
  const __int128 raw = (static_cast<__int128>(second) << 32) / first;
  // The raw value is the donations shifted left 32 bits and divided by the fund; for example, 1000
  // and 4000 give 2^30.
  return CFixed64::FromRaw(static_cast<int64_t>(std::clamp<__int128>(raw, INT64_MIN, INT64_MAX)));
}

int32_t CompareStadtZaehlerRatio(const CStadtZaehler& p, const CStadtZaehler& q) {
  const CFixed64 a = p.GetRatio(), b = q.GetRatio();
  if (a < b) return -1;
  if (a > b) return 1;
  // On equal ratios, a p with donations counts as equal; otherwise the sign of q's donations, read
  // as signed, decides.
  if (p.m_uDonations != 0) return 0;
  const int32_t second = static_cast<int32_t>(q.m_uDonations);
  return second > 0 ? -1 : second < 0 ? 1 : 0;
}

void CStadtZaehler::Save(MemStream& stream) const {
  // Load must read the same five fields in this order.
  for (uint32_t v : {m_uGrowthFund, m_uDonations, m_uTreasure, m_uTowerFund, m_uLastTowerTime}) stream.WriteU32(v);
}

void CStadtZaehler::Load(MemStream& stream) {
  for (uint32_t* v : {&m_uGrowthFund, &m_uDonations, &m_uTreasure, &m_uTowerFund, &m_uLastTowerTime})
    *v = stream.ReadU32();
}
