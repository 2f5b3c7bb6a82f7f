/*
 * Keeps a trader's money and, for the active account only, the one balance sheet held in this
 * file. A booking either goes straight into the money (Book) or waits in the deferred sum until
 * ClosePeriod moves the ring of eleven periods on and settles it. Every booking, deferred booking
 * and period close is reported to the world's booking observer, whether the account is active or
 * not. The balance page reads the ring through GetLastDays and GetForecast. Save and Load write
 * and read the money, the active byte and, for an active account, the whole sheet in one fixed
 * order.
 */
#include "Simulation/Account.h"

#include <algorithm>
#include <climits>

#include "Simulation/TraderSeams.h"
#include "Simulation/WorldObservers.h"

namespace {
// The player's balance sheet: only the player's account is active and books into it. It is made
// afresh with his account (Init) and read with it from a save.
SBalanceSheet s_Sheet;

// Sheet cells, the deferred sum and the columns are 32-bit figures that long games and
// large bookings could overflow: they are added in 64 bits and held at the ends of the range.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
void Add(int32_t& cell, int64_t amount) { cell = Clamp32(cell + amount); }
// Counters stop at 65535: 65530 plus 10 gives 65535.
void Add(uint16_t& counter, uint32_t n) { counter = static_cast<uint16_t>(std::min<uint32_t>(counter + n, 0xFFFF)); }

// A booking that would carry the money past the limit leaves it at the limit.
int32_t Saturate(int32_t money, int64_t amount) {
  const int64_t sum = int64_t{money} + amount;
  // Example: money 1,999,999,000 and amount 5,000 make 2,000,004,000, which is past the limit, so
  // the money becomes 2,000,000,000; a sum within ±limit passes through Clamp32 unchanged.
  if (amount > 0 && sum > CAccount::kMoneyLimit) return CAccount::kMoneyLimit;
  if (amount < 0 && sum < -CAccount::kMoneyLimit) return -CAccount::kMoneyLimit;
  return Clamp32(sum);
}

bool IsCategory(uint8_t category) { return category < SBalanceSheet::kCategories; }

// The observer gets the account, kind, category, amount, the money before and the money after; it
// is called for inactive accounts too, whose money does not move, so before equals after.
void Observe(const CAccount& account, SAccountBooking::EKind kind, uint8_t category, int32_t amount, int32_t before) {
  if (const auto& observer = GetWorldObservers().booking)
    observer({&account, kind, category, amount, before, account.GetMoney()});
}
}  // namespace

SBalanceSheet& CAccount::GetSheet() { return s_Sheet; }

void CAccount::Init(int32_t money, bool active) {
  m_iMoney = money;
  m_uActive = active ? 1 : 0;
  // Only an active account resets the shared sheet; an inactive one leaves the player's sheet as
  // it is.
  if (active) s_Sheet = SBalanceSheet();
}

void CAccount::Book(int32_t amount, uint8_t category) {
  const int32_t before = m_iMoney;
  if (IsActive()) {
    // A category outside 0..12 still moves the money but lands in no cell.
    if (IsCategory(category)) Add(s_Sheet.cells[category][s_Sheet.currentPeriod], amount);
    m_iMoney = Saturate(m_iMoney, amount);
  }
  Observe(*this, SAccountBooking::kBook, category, amount, before);
}

void CAccount::BookDeferred(int32_t amount, uint8_t category) {
  if (IsActive()) {
    if (IsCategory(category)) Add(s_Sheet.cells[category][s_Sheet.currentPeriod], amount);
    Add(s_Sheet.deferred, amount);
  }
  // The money has not moved yet, so the observer's before is the current money.
  Observe(*this, SAccountBooking::kDeferred, category, amount, m_iMoney);
}

void CAccount::ClosePeriod() {
  if (!IsActive()) return;
  // After period 10 comes 0; the new period's cells are cleared before any booking lands in them,
  // which drops the figures from eleven periods ago.
  s_Sheet.currentPeriod = static_cast<uint8_t>((s_Sheet.currentPeriod + 1) % SBalanceSheet::kPeriods);
  for (auto& category : s_Sheet.cells) category[s_Sheet.currentPeriod] = 0;
  const int32_t before = m_iMoney, deferred = s_Sheet.deferred;
  // The deferred amounts stay in the closed period's cells, while the money takes their sum only
  // now.
  m_iMoney = Saturate(m_iMoney, deferred);
  s_Sheet.deferred = 0;
  Observe(*this, SAccountBooking::kClose, 0, deferred, before);
}

int32_t CAccount::GetLastDays(uint8_t category) const {
  if (!IsCategory(category)) return 0;
  const auto& cells = s_Sheet.cells[category];
  int64_t sum = 0;
  for (int32_t cell : cells) sum += cell;
  const uint8_t current = s_Sheet.currentPeriod;
  // Deferred categories leave out the still-open current period; sailors, captains and upkeep
  // leave out the oldest period, the next one ClosePeriod clears. Either way ten of eleven periods
  // count; for example, with current 3 the sailors drop cells[4].
  switch (category) {
    case kOfficeCosts: case kWages: case kShipsAndBuildings: case kRent:
      sum -= cells[current];
      break;
    case kSailors: case kCaptains: case kShipUpkeep:
      sum -= cells[(current + 1) % SBalanceSheet::kPeriods];
      break;
    default:
      break;
  }
  return Clamp32(sum);
}

int32_t CAccount::GetForecast(uint8_t category) const {
  if (!IsCategory(category)) return 0;
  const auto& cells = s_Sheet.cells[category];
  const uint8_t current = s_Sheet.currentPeriod;
  switch (category) {
    case kOfficeCosts: case kWages: case kSailors: case kCaptains: case kShipUpkeep: case kRent:
      // The last closed period times ten; adding kPeriods keeps the index from going negative, so
      // current 0 reads cells[10].
      return Clamp32(int64_t{cells[(current + SBalanceSheet::kPeriods - 1) % SBalanceSheet::kPeriods]} * 10);
    case kPurchases: case kSales:
      // All eleven periods minus the current one, which leaves the ten closed periods.
      return Clamp32(int64_t{GetLastDays(category)} - cells[current]);
    default:
      return 0;
  }
}

void CAccount::AddShipsCaptured(uint8_t n) {
  if (IsActive()) Add(s_Sheet.shipsCaptured, n);
}
void CAccount::AddShipsPlundered(uint8_t n) {
  if (IsActive()) Add(s_Sheet.shipsPlundered, n);
}
void CAccount::AddShipsSunk(uint8_t n) {
  if (IsActive()) Add(s_Sheet.shipsSunk, n);
}
void CAccount::AddPirateDefeated() {
  if (IsActive()) Add(s_Sheet.piratesDefeated, 1);
}
void CAccount::AddWarshipDefeated() {
  if (IsActive()) Add(s_Sheet.warshipsDefeated, 1);
}
void CAccount::AddIslandTaken() {
  if (IsActive()) Add(s_Sheet.islandsTaken, 1);
}
void CAccount::AddDuel(bool won) {
  if (IsActive()) Add(won ? s_Sheet.duelsWon : s_Sheet.duelsLost, 1);
}
int32_t CAccount::GetDuelsWon() const { return IsActive() ? s_Sheet.duelsWon : 0; }
int32_t CAccount::GetDuelsLost() const { return IsActive() ? s_Sheet.duelsLost : 0; }
uint16_t CAccount::GetIslandsTaken() const { return IsActive() ? s_Sheet.islandsTaken : 0; }
uint16_t CAccount::GetShipsCaptured() const { return IsActive() ? s_Sheet.shipsCaptured : 0; }
uint16_t CAccount::GetShipsPlundered() const { return IsActive() ? s_Sheet.shipsPlundered : 0; }
uint16_t CAccount::GetShipsSunk() const { return IsActive() ? s_Sheet.shipsSunk : 0; }

void CAccount::AddBounty(CIslandHandle island, int32_t amount) {
  ITraderIslands* islands = GetTraderSeams().islands;
  uint8_t number = 0;
  // Nothing is added for a non-positive amount, without the islands interface, or when the island
  // has no number below 30.
  if (!IsActive() || amount <= 0 || !islands || !islands->GetIslandNumber(island, number) ||
      number >= SBalanceSheet::kIslands)
    return;
  Add(s_Sheet.bounties[number], amount);
}

void CAccount::PayBounty(uint32_t number) {
  if (!IsActive() || number >= SBalanceSheet::kIslands) return;
  // Goes through Book, so the bounty reaches both the money and the bounties cell; a zero bounty
  // still books 0 and notifies the observer.
  Book(s_Sheet.bounties[number], kBounties);
  s_Sheet.bounties[number] = 0;
}

int32_t CAccount::GetBounty(uint32_t number) const {
  return IsActive() && number < SBalanceSheet::kIslands ? s_Sheet.bounties[number] : 0;
}

void CAccount::Save(MemStream& stream) const {
  stream.WriteI32(m_iMoney);
  stream.WriteU8(m_uActive);
  // An inactive account writes only its money and active byte; Load stops at the same point, and
  // the rest must keep Load's field order.
  if (!IsActive()) return;
  for (const auto& category : s_Sheet.cells)
    for (int32_t cell : category) stream.WriteI32(cell);
  stream.WriteI32(s_Sheet.deferred);
  stream.WriteU8(s_Sheet.currentPeriod);
  for (uint16_t counter : {s_Sheet.piratesDefeated, s_Sheet.islandsTaken, s_Sheet.shipsCaptured,
                           s_Sheet.shipsPlundered, s_Sheet.shipsSunk, s_Sheet.warshipsDefeated})
    stream.WriteU16(counter);
  for (int32_t bounty : s_Sheet.bounties) stream.WriteI32(bounty);
  stream.WriteI32(s_Sheet.duelsWon);
  stream.WriteI32(s_Sheet.duelsLost);
}

void CAccount::Load(MemStream& stream, uint32_t) {
  // Money beyond the limits is held at them, so that it stays within them.
  m_iMoney = std::clamp(stream.ReadI32(), -kMoneyLimit, kMoneyLimit);
  m_uActive = stream.ReadU8();
  // Only 0 and 1 are accepted; any other byte throws before the sheet is read.
  if (m_uActive > 1) throw CLoadExeption(kSource, kLineBadActive);
  // An inactive account reads nothing more and keeps the current sheet.
  if (!IsActive()) return;
  // Read whole before it replaces the game's sheet.
  SBalanceSheet sheet;
  for (auto& category : sheet.cells)
    for (int32_t& cell : category) cell = stream.ReadI32();
  sheet.deferred = stream.ReadI32();
  sheet.currentPeriod = stream.ReadU8();
  // A period outside the ring would index past the cells; the throw leaves the game's sheet as it
  // was.
  if (sheet.currentPeriod >= SBalanceSheet::kPeriods) throw CLoadExeption(kSource, kLineBadPeriod);
  for (uint16_t* counter : {&sheet.piratesDefeated, &sheet.islandsTaken, &sheet.shipsCaptured, &sheet.shipsPlundered,
                            &sheet.shipsSunk, &sheet.warshipsDefeated})
    *counter = stream.ReadU16();
  for (int32_t& bounty : sheet.bounties) bounty = stream.ReadI32();
  sheet.duelsWon = stream.ReadI32();
  sheet.duelsLost = stream.ReadI32();
  s_Sheet = sheet;
}
