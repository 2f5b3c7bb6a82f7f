/*
 * Keeps a route's stations as owned slots whose first m_nCount are set, switches the route on only
 * for a skilled enough captain and a usable station, and keeps each trip figure as a
 * current/previous pair. StartTrip zeroes the current halves. CloseTrip copies them into the
 * previous halves, derives running costs and a smoothed profit per day, and starts the next trip.
 * ResetStatistics(true), run at construction and whenever the route goes off, also clears the
 * previous halves.
 */
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"

#include <algorithm>
#include <limits>

#include "Simulation/Captain.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"

namespace {
uint32_t Now() { return GetWelt().GetGameTime(); }

// Saturates a 64-bit figure into the int32 range instead of letting it wrap.
int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
}  // namespace

CAutoTradeLogic::CAutoTradeLogic(CConvoyHandle convoy) : m_hConvoy(convoy) { ResetStatistics(true); }

// Switching off here would read the world, which may already be going at exit; a route that
// goes with its convoy has nobody left to tell.
CAutoTradeLogic::~CAutoTradeLogic() = default;

// Dereferences the fetched convoy without a check, so the handle must name a live convoy whenever
// this is called.
CKonvoi& CAutoTradeLogic::Convoy() const { return *m_hConvoy.Fetch(); }

CHaendlerHandle CAutoTradeLogic::Owner() const { return Convoy().GetOwner(); }

// ---------------------------------------------------------------------------------------
// Stations

uint8_t CAutoTradeLogic::AddStation(CStadtHandle town) {
  if (!town.Get() || m_nCount >= kMaxStations) return kInvalidTown;
  // A full array grows by kGrowBy up to 255 slots; count 8 in 8 slots grows the array to 12.
  if (m_nCount == GetCapacity())
    m_Stations.resize(std::min<size_t>(m_Stations.size() + kGrowBy, kMaxStations));
  auto station = std::make_unique<CAutoTradeStation>();
  station->SetTown(town);
  m_Stations[m_nCount] = std::move(station);
  return m_nCount++;
}

void CAutoTradeLogic::RemoveStation(uint8_t index) {
  if (index >= m_nCount) return;
  // Erasing and then appending a null keeps the capacity. A current station behind the removed one
  // follows its shift: current 3 becomes 2 when station 1 is removed.
  m_Stations.erase(m_Stations.begin() + index);
  m_Stations.push_back(nullptr);
  --m_nCount;
  if (m_nCurrent == index)
    m_nCurrent = kNone;
  else if (m_nCurrent != kNone && index < m_nCurrent)
    --m_nCurrent;
}

void CAutoTradeLogic::DeleteStations() {
  m_Stations.clear();
  m_nCount = 0;
}

void CAutoTradeLogic::ClearRoute() {
  DeleteStations();
  m_bActive = false;
  SetActive(false, 0);
  m_nCurrent = kNone;
  m_nState = AUTOTRADE_STATE_OFF;
  m_bReequip = false;
}

void CAutoTradeLogic::SetGoodEnabled(uint8_t goods, bool enabled) {
  if (goods >= CAutoTradeStation::kGoods) return;
  if (enabled)
    m_nGoodsMask |= 1u << goods;
  else
    m_nGoodsMask &= ~(1u << goods);
  // Stations where this goods is ordered keep their order; every other station follows the new
  // mask.
  for (uint8_t i = 0; i < m_nCount; ++i) {
    CAutoTradeStation& station = *m_Stations[i];
    if (station.GetGoodState(goods) != AUTOTRADE_GOOD_ORDERED)
      station.SetGoodState(goods, enabled ? AUTOTRADE_GOOD_AUTOMATIC : AUTOTRADE_GOOD_EXCLUDED, m_nGoodsMask);
  }
}

// ---------------------------------------------------------------------------------------
// Switching on and off

void CAutoTradeLogic::SetActive(bool on, uint8_t reasons) {
  const bool was = m_bActive;
  if (on) {
    const CCaptain* captain = Convoy().GetCaptainHandle().Get();
    int32_t skills = 0;
    // Sums the captain's skills from CSKILL_BARTER to CSKILL_NAVIGATION; without a captain the sum
    // is 0 and the route stays off.
    if (captain)
      for (uint8_t s = CCaptain::CSKILL_BARTER; s <= CCaptain::CSKILL_NAVIGATION; ++s) skills += captain->GetSkill(s);
    if (skills >= kRequiredSkills) {
      if (!was) m_nState = AUTOTRADE_STATE_SAILING;
      // A current station that is still usable is kept; otherwise one is chosen, and if none is
      // found the route stays off.
      if (m_nCurrent == kNone || !IsStationUsable(m_nCurrent)) m_nCurrent = ChooseNextStation();
      m_bActive = m_nCurrent != kNone;
    } else {
      m_bActive = false;
    }
  } else {
    m_bActive = false;
  }
  // Going off resets every figure. The stop message is posted only if the route was running, and
  // it carries the reasons gathered so far, which are then cleared.
  if (!m_bActive) {
    ResetStatistics(true);
    m_nState = AUTOTRADE_STATE_OFF;
    if (was) {
      m_nStopReasons |= reasons;
      if (IShipNews* news = GetShipSeams().news)
        news->AddMessage(kStopMessage, static_cast<int32_t>(m_hConvoy.GetValue()), m_nStopReasons, -1);
    }
    m_nStopReasons = 0;
    return;
  }
  // -1 marks a route with no repair station; it becomes 0 if any station repairs.
  m_aiRepairCost[kCurrent] = m_aiRepairCost[kPrevious] = -1;
  for (uint8_t i = 0; i < m_nCount; ++i)
    if (m_Stations[i]->GetRepair()) m_aiRepairCost[kCurrent] = m_aiRepairCost[kPrevious] = 0;
  // A route that has just been switched on takes its first step at once.
  Step();
  m_nStopReasons = 0;
}

void CAutoTradeLogic::Stop() { SetActive(false, 0); }

// ---------------------------------------------------------------------------------------
// Trip statistics

void CAutoTradeLogic::StartTrip() {
  for (auto& figure : m_aiTrip) figure[kCurrent] = 0;
  m_anVisits[kCurrent] = 0;
  m_anBestFill[kCurrent] = 0;
  m_ahBestFillTown[kCurrent] = CStadtHandle();
  m_nTripClock = Now();
  m_nLastTraded = kNone;
  m_aiReequipCost[kCurrent] = 0;
  // Keeps the -1 marker of a route without a repair station.
  if (m_aiRepairCost[kCurrent] != -1) m_aiRepairCost[kCurrent] = 0;
}

void CAutoTradeLogic::CloseTrip() {
  for (auto& figure : m_aiTrip) figure[kPrevious] = figure[kCurrent];
  const uint8_t visits = m_anVisits[kCurrent];
  // The previous cargo half becomes the average per arrival: 600 over 3 visits gives 200, and no
  // visits gives 0.
  m_aiTrip[kCargo][kPrevious] = visits ? m_aiTrip[kCargo][kCurrent] / visits : 0;
  m_anVisits[kPrevious] = visits;
  m_anBestFill[kPrevious] = m_anBestFill[kCurrent];
  m_ahBestFillTown[kPrevious] = m_ahBestFillTown[kCurrent];

  const CKonvoi& convoy = Convoy();
  const CCaptain* captain = convoy.GetCaptainHandle().Get();
  // The daily cost is the captain's wages plus 5 per crew member plus the GSpT sum, charged per
  // whole 256 ticks: a daily cost of 100 over 700 ticks gives 200.
  const int64_t daily = int64_t{captain ? captain->GetWages() : 0} + 5 * int64_t{convoy.GetCrew()} + convoy.GetGSpTSum();
  const int64_t ticks = m_aiTrip[kTicks][kCurrent];
  m_iRunningCosts = Clamp32(daily * (ticks / 256));
  m_aiRepairCost[kPrevious] = m_aiRepairCost[kCurrent];
  m_aiReequipCost[kPrevious] = m_aiReequipCost[kCurrent];
  m_bStatisticsValid = true;

  const int64_t profit = int64_t{m_aiTrip[kSales][kCurrent]} + m_aiTrip[kStoredValue][kCurrent] -
                         m_aiTrip[kPurchases][kCurrent] - m_aiReequipCost[kCurrent] -
                         std::max(m_aiRepairCost[kCurrent], 0) - m_aiTrip[kTakenValue][kCurrent] - m_iRunningCosts;
  // A trip of no time says nothing about a day's profit.
  if (ticks > 0) {
    // The first closed trip gives profit*256/ticks. After that, the new trip's rate is averaged
    // with the old one: an old rate of 500 and 1000 profit over 512 ticks give 250+250=500.
    const int64_t perDay = m_iClosedTicks != 0 ? profit * 128 / ticks + (m_iProfitPerDay >> 1) : profit * 256 / ticks;
    m_iProfitPerDay = Clamp32(perDay);
  }
  m_iClosedTicks = Clamp32(int64_t{m_iClosedTicks} + ticks);
  StartTrip();
}

void CAutoTradeLogic::ResetStatistics(bool full) {
  StartTrip();
  if (!full) return;
  for (auto& figure : m_aiTrip) figure[kPrevious] = 0;
  m_anVisits[kPrevious] = 0;
  m_anBestFill[kPrevious] = 0;
  m_ahBestFillTown[kPrevious] = CStadtHandle();
  m_aiReequipCost[kPrevious] = 0;
  m_bStatisticsValid = false;
  // Copies the current repair half, so the -1 marker carries into the previous trip.
  m_aiRepairCost[kPrevious] = m_aiRepairCost[kCurrent];
  m_iLastBattle = m_iLastRepairTime = m_iLastReequipTime = -1;
  m_iLastRepairAmount = m_iLastReequipAmount = 0;
  m_iRunningCosts = m_iClosedTicks = m_iProfitPerDay = 0;
}

void CAutoTradeLogic::NoteBattle() { m_iLastBattle = static_cast<int32_t>(Now()); }

void CAutoTradeLogic::AddRepairCost(int32_t gold) {
  // -1 marks a route without a repair station; a repair booked all the same counts from 0.
  m_aiRepairCost[kCurrent] = Clamp32(int64_t{std::max(m_aiRepairCost[kCurrent], 0)} + gold);
  // Only a positive amount stamps the time and amount of the last repair.
  if (gold <= 0) return;
  m_iLastRepairTime = static_cast<int32_t>(Now());
  m_iLastRepairAmount = gold;
}

int32_t CAutoTradeLogic::GetLastTradeBalance() const {
  return Clamp32(int64_t{m_aiTrip[kSales][kPrevious]} - m_aiTrip[kPurchases][kPrevious]);
}

int32_t CAutoTradeLogic::GetLastOfficeBalance() const {
  return Clamp32(int64_t{m_aiTrip[kStoredValue][kPrevious]} - m_aiTrip[kTakenValue][kPrevious]);
}

int32_t CAutoTradeLogic::GetLastCosts() const {
  return Clamp32(int64_t{m_aiReequipCost[kPrevious]} + m_iRunningCosts + std::max(m_aiRepairCost[kPrevious], 0));
}

int32_t CAutoTradeLogic::GetLastProfit() const {
  return Clamp32(int64_t{GetLastTradeBalance()} + GetLastOfficeBalance() - GetLastCosts());
}

bool CAutoTradeLogic::IsCargoShareHigh() const {
  // True when the last trip's average cargo per arrival was above 80% of what it loaded; 801
  // against 1000 loaded qualifies.
  return m_bStatisticsValid && m_aiTrip[kCargo][kPrevious] > int64_t{m_aiTrip[kLoaded][kPrevious]} * 8 / 10;
}
