/*
 * Holds one player's trading and progress data: price limits per goods, sailor counts per town,
 * weekly gains, mission and conquest counters, a statistics snapshot and various saved values.
 * Init sets the price limits from the goods' base prices and clears the per-town and convoy
 * tables. TakeStatistics replaces the snapshot with totals summed over the owner's offices and
 * ships. Save and Load write and read every field in one fixed order, so a change to either must
 * be mirrored in the other.
 */
#include "Simulation/PlayerData.h"

#include <algorithm>
#include <climits>

#include "Simulation/Haendler.h"
#include "Simulation/TraderSeams.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Welt.h"

namespace {
// These helpers saturate instead of wrapping. For example, ToU16(70000) gives 65535 and ToU8(300)
// gives 255.
uint16_t ToU16(uint64_t v) { return static_cast<uint16_t>(std::min<uint64_t>(v, 0xFFFF)); }
uint8_t ToU8(uint64_t v) { return static_cast<uint8_t>(std::min<uint64_t>(v, 0xFF)); }
int32_t ToI32(uint64_t v) { return static_cast<int32_t>(std::min<uint64_t>(v, INT32_MAX)); }
}  // namespace

void CPlayerData::Init() {
  for (uint8_t g = 0; g < NGoods::kMarketGoods; ++g) {
    const uint32_t base = GetGoodsBasePrice(g);
    // The buy limit is 120% and the sell limit 110% of the base price, using integer division. A
    // base of 95 gives buy 1140/10 = 114 and sell 1045/10 = 104.
    m_aPriceLimits[g].buy = ToU16(base * 12 / 10);
    m_aPriceLimits[g].sell = ToU16(base * 11 / 10);
    m_aSecondLimits[g] = SLimits();
  }
  // Every town's sailor entry becomes kNoCount, and every convoy slot becomes a default handle.
  m_auTownSailors.fill(kNoCount);
  m_aConvoySlots.fill(CConvoyHandle());
}

// Kind 0 reads the sell limit and any other kind reads the buy limit. A goods index that fails
// IsGoods reads 0.
uint16_t CPlayerData::GetPriceLimit(uint8_t goods, uint8_t kind) const {
  if (!NGoods::IsGoods(goods)) return 0;
  return kind == 0 ? m_aPriceLimits[goods].sell : m_aPriceLimits[goods].buy;
}

void CPlayerData::SetPriceLimit(uint8_t goods, uint8_t kind, uint16_t value) {
  // A goods index that fails IsGoods is ignored.
  if (!NGoods::IsGoods(goods)) return;
  // A value with the top bit set is no price.
  if (value & 0x8000) value = 0;
  (kind == 0 ? m_aPriceLimits[goods].sell : m_aPriceLimits[goods].buy) = value;
}

// A town for which HasTownSailors is false reads 0, and setting its count does nothing.
uint16_t CPlayerData::GetTownSailors(CStadtHandle town) const {
  return HasTownSailors(town) ? m_auTownSailors[town.GetIndex()] : 0;
}

void CPlayerData::SetTownSailors(CStadtHandle town, uint16_t value) {
  if (HasTownSailors(town)) m_auTownSailors[town.GetIndex()] = value;
}

void CPlayerData::ClearWeekly() {
  // Both weekly arrays are reset to default CFixed16 values.
  m_aWeeklyGain.fill(CFixed16());
  m_aSecondWeekly.fill(CFixed16());
}

// This is a saturating increment, so at 65535 the count stays at 65535.
void CPlayerData::IncAcceptedMissions() { m_uMissionsAccepted = ToU16(uint32_t{m_uMissionsAccepted} + 1); }

void CPlayerData::IncCompletedMissions() {
  // The completed count never passes the accepted count. With 3 accepted and 3 completed, another
  // call changes nothing.
  if (m_uMissionsCompleted < m_uMissionsAccepted) ++m_uMissionsCompleted;
}

void CPlayerData::SetMissionCounts(uint16_t accepted, uint16_t completed) {
  m_uMissionsAccepted = accepted;
  // The completed count is clamped to the accepted count, so (2, 5) stores 2 accepted and 2
  // completed.
  m_uMissionsCompleted = std::min(completed, accepted);
}

void CPlayerData::IncTownsConquered() { m_uTownsConquered = ToU16(uint32_t{m_uTownsConquered} + 1); }

void CPlayerData::TakeStatistics(const CHaendler& owner) {
  SStatistics s;
  s.time = GetWelt().GetGameTime();
  // The sums are 64-bit, so the totals cannot wrap before the To* helpers clamp them.
  uint64_t residents = 0, workers = 0, warehouses = 0, residential = 0, enterprises = 0, offices = 0;
  owner.ForEachKontor([&](const CKontor& office) {
    const CKontorGewerbe& b = office.GetBuilding();
    residents += b.GetResidents();
    workers += office.GetWorkerUnits();
    // Warehouses still pending are counted together with the finished ones.
    warehouses += uint32_t{b.GetWarehouses()} + b.GetWarehousesPending();
    residential += b.GetResidential();
    enterprises += b.GetEnterprises();
    ++offices;
  });
  uint64_t sailors = 0, cannons = 0, cargo = 0, ships = 0;
  uint8_t smallest = 15, largest = 0;
  // Without the trader ships seam, no ship is counted and the ship figures stay 0.
  if (ITraderShips* seam = GetTraderSeams().ships) {
    STraderShip ship;
    for (CSchiffHandle handle : owner.GetShips()) {
      if (!seam->GetShip(handle, ship)) continue;
      sailors += ship.sailors;
      cannons += ship.cannons;
      // Each ship's cargo value is counted twice over.
      cargo += 2u * ship.cargo;
      smallest = std::min(smallest, ship.type);
      largest = std::max(largest, ship.type);
      ++ships;
    }
  }
  s.residents = ToI32(residents);
  s.officeWorkers = ToI32(workers);
  s.sailors = ToI32(sailors);
  s.cannons = ToI32(cannons);
  s.warehouses = ToU16(warehouses);
  s.cargo = ToU16(cargo);
  s.residentialHouses = ToU16(residential);
  s.enterprises = ToU16(enterprises);
  s.ships = ToU16(ships);
  // The convoy count is clamped to 255.
  s.convoys = ToU8(owner.GetConvoys().GetCount());
  s.offices = ToU8(offices);
  // With no ships, both type fields become 255, so the starting values 15 and 0 never appear in
  // the snapshot. Ships of types 3 and 7 give smallest 3 and largest 7.
  s.smallestShipType = ships ? smallest : 255;
  s.largestShipType = ships ? largest : 255;
  m_Statistics = s;
}

void CPlayerData::Save(MemStream& stream) const {
  for (CFixed16 v : m_aWeeklyGain) stream.WriteI32(v.GetRaw());
  for (CFixed16 v : m_aSecondWeekly) stream.WriteI32(v.GetRaw());
  for (uint16_t v : m_auTownSailors) stream.WriteU16(v);
  for (const auto* limits : {&m_aPriceLimits, &m_aSecondLimits})
    for (const SLimits& l : *limits) {
      stream.WriteU16(l.buy);
      stream.WriteU16(l.sell);
    }
  stream.WriteI32(m_iReserved);
  stream.WriteI32(m_iCompanyValue);
  const SStatistics& s = m_Statistics;
  stream.WriteU32(s.time);
  stream.WriteU16(s.warehouses);
  stream.WriteI32(s.sailors);
  stream.WriteI32(s.cannons);
  stream.WriteU16(s.cargo);
  stream.WriteU16(s.residentialHouses);
  stream.WriteI32(s.residents);
  stream.WriteU16(s.enterprises);
  stream.WriteI32(s.officeWorkers);
  stream.WriteU16(s.ships);
  for (uint8_t v : {s.convoys, s.offices, s.smallestShipType, s.largestShipType}) stream.WriteU8(v);
  // The flag is written as 127 or 0, and Load treats any nonzero byte as true.
  stream.WriteU8(m_bReservedFlag ? 127 : 0);
  // The four counters are written in the order reserved half, towns conquered, missions completed,
  // missions accepted. Load reads them back in the same order.
  for (uint16_t v : {m_uReservedHalf, m_uTownsConquered, m_uMissionsCompleted, m_uMissionsAccepted}) stream.WriteU16(v);
  m_Wife.MemoryWrite(stream);
  stream.WriteU32(m_uArtifacts);
  for (uint16_t v : m_auAnnexCounters) stream.WriteU16(v);
  m_Captains.Save(stream);
  stream.WriteI32(m_iStartValue);
  for (const CConvoyHandle& convoy : m_aConvoySlots) convoy.MemoryWrite(stream);
}

// The version is unused, so every save is read with this one layout.
void CPlayerData::Load(MemStream& stream, uint32_t) {
  for (CFixed16& v : m_aWeeklyGain) v = CFixed16::FromRaw(stream.ReadI32());
  for (CFixed16& v : m_aSecondWeekly) v = CFixed16::FromRaw(stream.ReadI32());
  for (uint16_t& v : m_auTownSailors) v = stream.ReadU16();
  for (auto* limits : {&m_aPriceLimits, &m_aSecondLimits})
    for (SLimits& l : *limits) {
      l.buy = stream.ReadU16();
      l.sell = stream.ReadU16();
    }
  m_iReserved = stream.ReadI32();
  m_iCompanyValue = stream.ReadI32();
  SStatistics& s = m_Statistics;
  s.time = stream.ReadU32();
  s.warehouses = stream.ReadU16();
  s.sailors = stream.ReadI32();
  s.cannons = stream.ReadI32();
  s.cargo = stream.ReadU16();
  s.residentialHouses = stream.ReadU16();
  s.residents = stream.ReadI32();
  s.enterprises = stream.ReadU16();
  s.officeWorkers = stream.ReadI32();
  s.ships = stream.ReadU16();
  for (uint8_t* v : {&s.convoys, &s.offices, &s.smallestShipType, &s.largestShipType}) *v = stream.ReadU8();
  m_bReservedFlag = stream.ReadU8() != 0;
  for (uint16_t* v : {&m_uReservedHalf, &m_uTownsConquered, &m_uMissionsCompleted, &m_uMissionsAccepted})
    *v = stream.ReadU16();
  m_Wife.MemoryRead(stream);
  m_uArtifacts = stream.ReadU32();
  for (uint16_t& v : m_auAnnexCounters) v = stream.ReadU16();
  m_Captains.Load(stream);
  m_iStartValue = stream.ReadI32();
  // The convoy slots come last, matching the end of Save.
  for (CConvoyHandle& convoy : m_aConvoySlots) convoy.MemoryRead(stream);
}
