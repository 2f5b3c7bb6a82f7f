/*
 * Keeps, per goods kind of a trading office, the jobs (capacity), workers, buildings under way and
 * a workforce percentage, in a chain where each record owns the next. Open jobs are capacity ×
 * percent / 100, and SetCapacity, SetPercent and the worker calls keep the workers within them.
 * Produce is the daily step: it takes raw material from the office store and books the output with
 * its unit cost.
 */
#include "Simulation/Towns/Enterprise.h"

#include <algorithm>
#include <climits>
#include <new>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/ProductionTables.h"
#include "Simulation/Towns/Stadt.h"

namespace {
// Farms: the kinds whose fields suffer from storms and stop with the production stop.
bool IsFarmKind(uint8_t kind) { return kind <= 1 || (kind >= 4 && kind <= 7) || (kind >= 12 && kind <= 15); }
}  // namespace

// Each pass moves the successor's own link into ours, so the dropped node has an empty link and
// frees no chain of its own.
CEnterprise::~CEnterprise() {
  while (m_pNext) m_pNext = std::move(m_pNext->m_pNext);
}

void CEnterprise::SetFigures(uint16_t capacity, uint16_t workers, uint8_t pending, uint8_t percent) {
  m_uCapacity = capacity;
  m_uWorkers = workers;
  m_uPending = pending;
  m_uPercent = percent;
}

void CEnterprise::InsertNext(std::unique_ptr<CEnterprise> next) {
  // next must not be null; it takes over the rest of the chain.
  next->m_pNext = std::move(m_pNext);
  m_pNext = std::move(next);
}

// With 10 workers per enterprise, capacity 40, pending 2 and percent 50 give (40 + 20) × 50 / 100
// = 30 jobs when planned with pending. The same figures give 40 × 50 / 100 = 20 jobs when the
// output is neither planned nor full.
CEnterprise::SOutput CEnterprise::CalcDailyOutput(bool, bool planned, bool full, bool withPending) const {
  const int64_t perWorker = NProduction::GetOutputPerWorker(m_uKind);
  int64_t jobs;
  if (planned) {
    jobs = m_uCapacity + (withPending ? int64_t{m_uPending} * NProduction::GetWorkersPerEnterprise(m_uKind) : 0);
    if (!full) jobs = jobs * m_uPercent / 100;
  } else {
    jobs = full ? m_uWorkers : int64_t{m_uCapacity} * m_uPercent / 100;
  }
  SOutput out;
  out.output = perWorker * jobs;
  GetRawMaterialNeed(out.output, out.rawGoods, out.rawAmount);
  return out;
}

void CEnterprise::SaveList(MemStream& stream) const {
  for (const CEnterprise* e = this; e; e = e->m_pNext.get()) {
    e->m_Town.MemoryWrite(stream);
    stream.WriteU16(e->m_uWorkers);
    stream.WriteU16(e->m_uCapacity);
    stream.WriteU8(e->m_uPending);
    stream.WriteU8(e->m_uKind);
    stream.WriteU8(e->m_uPercent);
    stream.WriteU8(e->m_uStalled);
    stream.WriteU8(e->m_pNext ? 1 : 0);
  }
}

void CEnterprise::ReadRecord(MemStream& stream) {
  CStadtHandle town;
  town.MemoryRead(stream);
  if (!(town == m_Town)) throw CLoadExeption(kSource, kLineWrongTown);
  m_uWorkers = stream.ReadU16();
  m_uCapacity = stream.ReadU16();
  m_uPending = stream.ReadU8();
  m_uKind = stream.ReadU8();
  m_uPercent = stream.ReadU8();
  m_uStalled = stream.ReadU8();
  // The kind indexes the production tables.
  if (m_uKind >= NGoods::kProducible) throw CLoadExeption(kSource, kLineBadKind);
}

void CEnterprise::LoadList(MemStream& stream) {
  CEnterprise* current = this;
  for (;;) {
    current->ReadRecord(stream);
    const uint8_t more = stream.ReadU8();
    // The records that followed are replaced by what the list holds, also at its end.
    current->m_pNext.reset();
    if (more == 0) return;
    if (more != 1) throw CLoadExeption(kSource, kLineBadContinuation);
    // Each further record starts with this record's town and kind 0, which ReadRecord then
    // overwrites. The nothrow form turns a failed allocation into a CLoadExeption.
    current->m_pNext.reset(new (std::nothrow) CEnterprise(m_Town, 0));
    if (!current->m_pNext) throw CLoadExeption(kSource, kLineNoMemory);
    current = current->m_pNext.get();
  }
}

void CEnterprise::SetCapacity(uint32_t built, uint32_t pending) {
  // Example: 3 buildings with 10 workers each give 30 jobs; at 80 percent 24 are open, so 28
  // workers drop to 24. Jobs cap at 65,535 and pending at 255.
  m_uCapacity = static_cast<uint16_t>(std::min<uint32_t>(built * NProduction::GetWorkersPerEnterprise(m_uKind), 0xFFFF));
  m_uPending = static_cast<uint8_t>(std::min<uint32_t>(pending, 0xFF));
  m_uWorkers = std::min<uint16_t>(m_uWorkers, static_cast<uint16_t>(uint32_t{m_uCapacity} * m_uPercent / 100));
}

uint16_t CEnterprise::GetRoom() const {
  const int32_t jobs = static_cast<int32_t>(uint32_t{m_uCapacity} * m_uPercent / 100);
  // Workers can exceed the jobs after SetPercentOnly lowers the percentage, so the difference is
  // floored at 0. Example: 30 jobs at 80 percent with 20 workers leave 4.
  return static_cast<uint16_t>(std::max(0, jobs - int32_t{m_uWorkers}));
}

uint16_t CEnterprise::GetBuiltBuildings() const {
  const uint8_t perBuilding = NProduction::GetWorkersPerEnterprise(m_uKind);
  return perBuilding ? static_cast<uint16_t>(m_uCapacity / perBuilding) : 0;
}

uint16_t CEnterprise::AddWorkers(uint32_t n) {
  const uint16_t added = static_cast<uint16_t>(std::min<uint32_t>(n, GetRoom()));
  m_uWorkers = static_cast<uint16_t>(m_uWorkers + added);
  return added;
}

uint16_t CEnterprise::RemoveWorkers(uint32_t n) {
  const uint16_t removed = static_cast<uint16_t>(std::min<uint32_t>(n, m_uWorkers));
  m_uWorkers = static_cast<uint16_t>(m_uWorkers - removed);
  return removed;
}

void CEnterprise::SetPercent(uint32_t percent) {
  // The comparison comes before clamping: 150 against a stored 100 passes here and is then clamped
  // to the same 100.
  if (percent == m_uPercent) return;
  m_uPercent = static_cast<uint8_t>(std::min<uint32_t>(percent, 100));
  const uint16_t jobs = static_cast<uint16_t>(uint32_t{m_uCapacity} * m_uPercent / 100);
  if (jobs >= m_uWorkers) return;
  const uint16_t surplus = static_cast<uint16_t>(m_uWorkers - jobs);
  m_uWorkers = jobs;
  // When the town handle no longer resolves, the surplus only leaves this record.
  if (CStadt* town = m_Town.Get()) {
    town->AlterGoods(NGoods::SIEDLER, surplus);
    town->UpdateSettlerFlags();
  }
}

void CEnterprise::GetRawMaterialNeed(int64_t production, uint8_t& goods, int64_t& amount) const {
  goods = NProduction::GetRawGoods(m_uKind);
  amount = production * NProduction::GetRawPerOutput(m_uKind) / NGoods::GetBarrelSize();
}

bool CEnterprise::GetUtilisation(uint8_t& percent) const {
  // A stalled record reports 0 even with workers. Capacity 0 with no workers skips the division
  // and reports 100; 15 workers of 20 give 75.
  if (m_uStalled) {
    percent = 0;
    return true;
  }
  if (m_uWorkers < m_uCapacity) {
    percent = static_cast<uint8_t>(uint32_t{m_uWorkers} * 100 / m_uCapacity);
    return true;
  }
  percent = 100;
  return false;
}

void CEnterprise::Produce(CKontor& office) {
  CStadt* town = m_Town.Get();
  if (!town) return;
  using namespace NTownState;
  const int64_t barrel = NGoods::GetBarrelSize();
  // The record counts as stalled when nobody works; a raw material shortage below sets it as well.
  m_uStalled = m_uWorkers == 0;
  int64_t made = int64_t{m_uWorkers} * NProduction::GetOutputPerWorker(m_uKind);
  const int64_t wages = int64_t{CKontor::GetWorkRate(*town)} * m_uWorkers / 256;
  // A strike stops every kind. A production stop stops only farms, and storm days halve farm
  // output.
  if (town->HasState(kStrike))
    made = 0;
  else if (IsFarmKind(m_uKind))
    made = town->HasState(kProductionStop) ? 0 : town->GetStormDays() > 0 ? made / 2 : made;

  int64_t rawCost = 0;
  const uint8_t raw = NProduction::GetRawGoods(m_uKind);
  if (NGoods::IsGoods(raw)) {
    const int64_t perBarrel = NProduction::GetRawPerOutput(m_uKind);
    int64_t need = perBarrel * made / barrel;
    const int32_t needed = static_cast<int32_t>(std::min<int64_t>(need, INT32_MAX));
    // The full need is booked as demand before the stock is checked.
    office.GetStore().AddDailyRawMaterials(raw, needed);
    town->GetGoods().AddDailyRawMaterials(raw, needed);
    const int64_t held = office.GetStore().GetAmount(raw);
    if (held < need) {
      // Output shrinks to what the stock supports. Example with a barrel of 1000 and 500 raw per
      // barrel: 4000 made need 2000, so with 1000 held only 2000 are made.
      made = barrel * held / perBarrel;
      office.SetShortage();
      m_uStalled = 1;
      need = held;
    }
    // The price is that of the barrels taken, read before the last of them could clear it.
    rawCost = office.GetAveragePrice(raw) * need / barrel;
    office.RemoveGoods(raw, static_cast<int32_t>(need));
  }
  const uint8_t perBuilding = NProduction::GetWorkersPerEnterprise(m_uKind);
  // Upkeep is 50 per built building in 32.32 fixed point, keeping the fraction: capacity 25 with
  // 10 per building gives 125.0.
  const int64_t upkeep = perBuilding ? (int64_t{m_uCapacity} * 50 << 32) / perBuilding : 0;
  // Raw cost plus wages are capped before the shift so that the 32.32 sum fits int64_t; AddGoods
  // gets its integer part.
  const CFixed64 total = CFixed64::FromRaw((std::min<int64_t>(rawCost + wages, 0x3FFFFFFF) << 32) + upkeep);
  const int32_t output = static_cast<int32_t>(std::min<int64_t>(made, INT32_MAX));
  office.AddGoods(m_uKind, output, total.GetHigh());
  if (output > 0) {
    // The cost per barrel is the 32.32 total times the barrel size over the output, multiplied in
    // 128 bits. With no output the previous production cost stays.
    const int64_t cost = static_cast<int64_t>(static_cast<__int128>(total.GetRaw()) * barrel / output) >> 32;
    office.SetProductionCost(m_uKind, static_cast<uint16_t>(std::clamp<int64_t>(cost, 0, 0xFFFF)));
  }
  office.GetStore().SetDailyProduction(m_uKind, static_cast<uint32_t>(output));
  town->GetGoods().AddDailyProduction(m_uKind, output);
}
