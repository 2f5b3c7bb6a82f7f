/*
 * Keeps a daily history of the player's wealth, workers, tenants, cargo capacity and licences in a
 * single event. Slot 0 holds the first snapshot, a separate current slot the latest, and the slots
 * between cover equal numbers of days, each field at its highest over them. Each Work folds the
 * current snapshot into the open slot, closes it when its days are full, halves the history by
 * merging neighbours when full, and takes the next snapshot.
 */
#include "Simulation/Events/EventPlayerStatistic.h"

#include <algorithm>
#include <new>

#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Welt.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventPlayerStatistic::kClassId, &CEventPlayerStatistic::LoadFactory);

// Returned by GetRecord while no records exist.
const CEventPlayerStatistic::SRecord kEmpty{};

// Between 1 and kTicksPerDay; exactly at a day's start it is a whole day.
uint32_t DelayToNextDay() { return CWelt::kTicksPerDay - GetWelt().GetGameTime() % CWelt::kTicksPerDay; }

void WriteRecord(MemStream& stream, const CEventPlayerStatistic::SRecord& r) {
  // Wealth goes as two 32-bit words, low first, keeping the bits of negative values; 19 bytes per
  // record.
  stream.WriteU32(static_cast<uint32_t>(static_cast<uint64_t>(r.wealth)));
  stream.WriteU32(static_cast<uint32_t>(static_cast<uint64_t>(r.wealth) >> 32));
  stream.WriteU32(r.workers);
  stream.WriteU32(r.tenants);
  stream.WriteU16(r.cargo);
  stream.WriteU8(r.licences);
}

void ReadRecord(MemStream& stream, CEventPlayerStatistic::SRecord& r) {
  const uint64_t low = stream.ReadU32();
  const uint64_t high = stream.ReadU32();
  r.wealth = static_cast<int64_t>(low | (high << 32));
  r.workers = stream.ReadU32();
  r.tenants = stream.ReadU32();
  r.cargo = stream.ReadU16();
  r.licences = stream.ReadU8();
}
}  // namespace

// Each field keeps its larger value, so a merged record may combine highs of different days.
void CEventPlayerStatistic::SRecord::Merge(const SRecord& other) {
  wealth = std::max(wealth, other.wealth);
  workers = std::max(workers, other.workers);
  tenants = std::max(tenants, other.tenants);
  cargo = std::max(cargo, other.cargo);
  licences = std::max(licences, other.licences);
}

CEventPlayerStatistic::SRecord CEventPlayerStatistic::TakeRecord() {
  SRecord record;
  const CHaendler* player = GetPlayerHandle().Get();
  if (!player) return record;
  record.wealth = player->GetWealth();
  player->ForEachKontor([&](const CKontor& office) {
    record.workers += office.GetWorkerUnits();
    record.tenants += office.GetResidents();
  });
  uint32_t cargo = 0;
  for (CSchiffHandle handle : player->GetShips())
    if (const CSchiff* ship = handle.Get(); ship && ship->GetType() < SShipTypeTable::kTypes)
      cargo += 2u * ShipTypes().fass[ship->GetType()] / 5u;
  record.cargo = static_cast<uint16_t>(std::min<uint32_t>(cargo, 0xFFFF));
  record.licences = player->GetNumLicences();
  return record;
}

CEventPlayerStatistic* CEventPlayerStatistic::CreateStatistic() {
  if (CEventPlayerStatistic* instance = GetInstance()) return instance;
  // The new instance is not scheduled; Start schedules it.
  return new CEventPlayerStatistic;
}

void CEventPlayerStatistic::CreateStatisticData() {
  m_pRecords = std::make_unique<std::array<SRecord, kHistory + 1>>();
  (*m_pRecords)[0] = TakeRecord();
  (*m_pRecords)[kCurrent] = (*m_pRecords)[0];
  m_uCount = 1;
  m_uDaysPerRecord = 1;
  m_uDaysInRecord = 0;
}

CEventHandle CEventPlayerStatistic::Start() {
  Destroy();
  auto event = std::unique_ptr<CEventPlayerStatistic>(CreateStatistic());
  event->CreateStatisticData();
  // The next multiple of 256 above now: 1000 gives 1024, and 1024 gives 1280.
  const CEventHandle handle = event->Schedule((GetWelt().GetGameTime() | 0xFF) + 1);
  event.release();
  return handle;
}

const CEventPlayerStatistic::SRecord& CEventPlayerStatistic::GetRecord(uint32_t index) const {
  if (!m_pRecords) return kEmpty;
  // An index at or beyond the count gives the current snapshot.
  return index < m_uCount ? (*m_pRecords)[index] : (*m_pRecords)[kCurrent];
}

void CEventPlayerStatistic::Refresh() {
  if (m_pRecords) (*m_pRecords)[kCurrent] = TakeRecord();
}

uint32_t CEventPlayerStatistic::Work() {
  if (!m_pRecords) CreateStatisticData();
  auto& records = *m_pRecords;
  // Slot 0 stays; slots 1..40 pair up into 1..20, so 40 one-day slots become 20 of two days, the
  // count is 21 and slot 21 is the open one.
  if (m_uCount >= kHistory) {
    // Each two neighbours after the first become one record of twice the days.
    for (uint16_t k = 1; k <= 20; ++k) {
      records[k] = records[2 * k - 1];
      records[k].Merge(records[2 * k]);
    }
    m_uCount = 21;
    m_uDaysPerRecord = static_cast<uint16_t>(std::min<uint32_t>(m_uDaysPerRecord * 2u, 0x8000));
    m_uDaysInRecord = 0;
  }
  // The open slot at m_uCount takes the snapshot on its first day and merges later days, so with
  // two days per record it closes on the second run.
  if (m_uDaysInRecord > 0)
    records[m_uCount].Merge(records[kCurrent]);
  else
    records[m_uCount] = records[kCurrent];
  if (++m_uDaysInRecord >= m_uDaysPerRecord) {
    ++m_uCount;
    m_uDaysInRecord = 0;
  }
  Refresh();
  return DelayToNextDay();
}

void CEventPlayerStatistic::Save(MemStream& stream) const {
  stream.WriteU16(std::min(m_uCount, kHistory));
  stream.WriteU16(m_uDaysPerRecord);
  stream.WriteU16(m_uDaysInRecord);
  stream.WriteU8(m_pRecords ? 1 : 0);
  if (!m_pRecords) return;
  for (uint16_t i = 0; i < std::min(m_uCount, kHistory); ++i) WriteRecord(stream, (*m_pRecords)[i]);
  WriteRecord(stream, (*m_pRecords)[kCurrent]);
}

void CEventPlayerStatistic::Load(MemStream& stream, uint32_t) {
  m_uCount = stream.ReadU16();
  m_uDaysPerRecord = stream.ReadU16();
  m_uDaysInRecord = stream.ReadU16();
  // The history holds 41 records, each of one day or more.
  if (m_uCount > kHistory || m_uDaysPerRecord == 0) throw CLoadExeption(kSource, kLineBadCount);
  if (!m_pRecords) {
    m_pRecords.reset(new (std::nothrow) std::array<SRecord, kHistory + 1>());
    // An allocation failure becomes a load exception instead of an escaping bad_alloc.
    if (!m_pRecords) throw CLoadExeption(kSource, kLineNoMemory);
  }
  // The array exists after every successful Load, so with no saved records Work keeps the zeroed
  // or earlier records instead of starting afresh.
  if (stream.ReadU8() != 1) return;
  for (uint16_t i = 0; i < m_uCount; ++i) ReadRecord(stream, (*m_pRecords)[i]);
  ReadRecord(stream, (*m_pRecords)[kCurrent]);
}
