/*
 * The enterprises form a singly linked list in which each one owns the next through m_pNext, and
 * the head stands for the list. SaveList writes every record followed by a continuation byte, 1
 * when another record follows and 0 at the end. LoadList reads this back into the head, makes new
 * nodes as needed and checks that each record names the head's town. CalcDailyOutput turns workers
 * or capacity into daily output and the raw goods it needs.
 */
#include "Simulation/Towns/Enterprise.h"

#include <new>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/ProductionTables.h"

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
  // Splices next in directly after this node; next must not be null.
  next->m_pNext = std::move(m_pNext);
  m_pNext = std::move(next);
}

// Planned case: capacity 40, 2 pending, 20 workers per enterprise and 50 percent give (40 + 40) ×
// 50 / 100 = 40 jobs. The unplanned, not-full case gives 40 × 50 / 100 = 20 jobs.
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
  out.rawGoods = NProduction::GetRawGoods(m_uKind);
  out.rawAmount = out.output * NProduction::GetRawPerOutput(m_uKind) / NGoods::GetBarrelSize();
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
  // Every record in a list must name the same town as the head.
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
    // A new node takes the head's town, so the next ReadRecord checks against it; with nothrow, a
    // failed allocation becomes a load error.
    current->m_pNext.reset(new (std::nothrow) CEnterprise(m_Town, 0));
    if (!current->m_pNext) throw CLoadExeption(kSource, kLineNoMemory);
    current = current->m_pNext.get();
  }
}
