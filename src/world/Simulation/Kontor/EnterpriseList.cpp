/*
 * Keeps the per-goods enterprise records of one trading office as a singly linked chain owned
 * through m_pFirst, and keeps the office's free-job and worker totals alongside it. Rebuild
 * reshapes the chain whenever the office's houses change, and workers who lose their jobs become
 * settlers of the town. DistributeWorkers takes settlers into free jobs and ReleaseWorkers sends
 * workers back. DailyStep runs production and, for computer traders, steers each record's
 * workforce percentage by the town's stock. The cached totals are refreshed by Recount after every
 * pass that moves workers, so readers never walk the chain.
 */
#include "Simulation/Kontor/EnterpriseList.h"

#include <algorithm>
#include <new>

#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/TraderSeams.h"
#include "Simulation/Towns/ProductionTables.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"

namespace {
// The totals are 16 bits wide, so a sum above 0xFFFF saturates at 0xFFFF instead of wrapping.
uint16_t ToU16(uint64_t v) { return static_cast<uint16_t>(std::min<uint64_t>(v, 0xFFFF)); }
// Workers at 90 % of the jobs or more.
bool NearlyFull(const CEnterprise& e) { return uint32_t{e.GetWorkers()} * 10 >= uint32_t{e.GetCapacity()} * 9; }
}  // namespace

void CEnterpriseList::Reset(CStadtHandle town, bool isPlayer) {
  Delete();
  m_Town = town;
  m_uIsPlayer = isPlayer ? 1 : 0;
}

void CEnterpriseList::Delete() {
  m_pFirst.reset();
  m_uFreeJobs = 0;
  m_uWorkers = 0;
}

void CEnterpriseList::Recount() {
  uint64_t freeJobs = 0, workers = 0;
  for (const CEnterprise* e = m_pFirst.get(); e; e = e->GetNext()) {
    freeJobs += e->GetRoom();
    workers += e->GetWorkers();
  }
  m_uFreeJobs = ToU16(freeJobs);
  m_uWorkers = ToU16(workers);
}

// Settlers are town goods, so returning workers raises the town's SIEDLER stock; with no town or
// no settlers nothing happens.
void CEnterpriseList::AddSettlers(uint32_t settlers) const {
  CStadt* town = m_Town.Get();
  if (!town || settlers == 0) return;
  town->AlterGoods(NGoods::SIEDLER, static_cast<int32_t>(std::min<uint32_t>(settlers, INT32_MAX)));
  town->UpdateSettlerFlags();
}

// Works in three passes: update records of kinds still built, unlink records left with no jobs and
// no pending building, then create records for kinds that are new. Example: kind 3 drops from 40
// workers to 25 jobs, so the surplus is 15; a new kind-5 record with room for 10 takes 10, and the
// last 5 become settlers.
void CEnterpriseList::Rebuild(SEnterpriseCounts counts) {
  uint32_t surplus = 0;
  for (CEnterprise* e = m_pFirst.get(); e; e = e->GetNext()) {
    const uint8_t kind = e->GetKind();
    if (kind >= NGoods::kProducible) continue;
    const uint16_t before = e->GetWorkers();
    e->SetCapacity(counts.built[kind], counts.pending[kind]);
    // Zeroing the consumed counts keeps the third pass from making a second record of a kind that
    // already has one.
    counts.built[kind] = counts.pending[kind] = 0;
    surplus += before - e->GetWorkers();
  }
  // Walks through the link pointers rather than the records, so that unlinking a record only
  // redirects the link that pointed to it.
  for (std::unique_ptr<CEnterprise>* link = &m_pFirst; *link;) {
    const CEnterprise& e = **link;
    if (e.GetKind() >= NGoods::kProducible || (e.GetCapacity() == 0 && e.GetPending() == 0))
      *link = std::move((*link)->NextLink());
    else
      link = &(*link)->NextLink();
  }
  for (uint8_t kind = 0; kind < NGoods::kProducible; ++kind) {
    if (counts.built[kind] == 0 && counts.pending[kind] == 0) continue;
    auto e = std::make_unique<CEnterprise>(m_Town, kind);
    e->SetCapacity(counts.built[kind], counts.pending[kind]);
    // New records are pushed at the head of the chain and filled in kind order, so lower kinds get
    // the surplus first.
    if (surplus > 0) surplus -= e->AddWorkers(surplus);
    e->NextLink() = std::move(m_pFirst);
    m_pFirst = std::move(e);
  }
  Recount();
  AddSettlers(surplus);
}

void CEnterpriseList::StepComputerRecord(CEnterprise& e, CKontor& office, CStadt& town) const {
  const uint8_t kind = e.GetKind();
  // The town holds more than its third stock threshold, so the market counts as oversupplied and
  // nothing is produced today.
  if (town.GetStockLevel(kind, 3) < static_cast<uint32_t>(std::max<int16_t>(town.GetGoods().GetUnits(kind), 0))) {
    // The market has plenty: the trader plans another building when it has the jobs to fill,
    // or lets its workforce shrink.
    if (!GetPlayerHandle().Get()) {
      // With no human player in the world, the workforce stays at full.
      e.SetPercentOnly(100);
    } else if (e.GetPercent() < 100 && e.GetCapacity() >= NProduction::GetWorkersPerEnterprise(kind) + e.GetWorkers()) {
      // Back to full when at least one more building's worth of jobs would stay free; a building
      // for this kind is scheduled kind + 9 time units ahead.
      e.SetPercentOnly(100);
      if (ITraderNews* news = GetTraderSeams().news)
        news->ScheduleKontorBuilding(office.GetHandle(), kind, 1, GetWelt().GetGameTime() + kind + 9);
    } else if (e.GetPercent() > 5) {
      // Otherwise the workforce shrinks by one percent a day, down to a floor of 5.
      e.SetPercentOnly(static_cast<uint8_t>(e.GetPercent() - 1));
    }
    return;
  }
  e.Produce(office);
  // Wood and bricks: 60 barrels stay for building.
  const int32_t keep = kind == NGoods::HOLZ || kind == NGoods::LEHMZIEGEL ? 60 : 0;
  // Whatever exceeds the reserve is sold to the town the same day.
  const int32_t sold = std::max(0, office.GetUnits(kind) - keep);
  office.SellGoodsToTown(kind, sold);
  // While the town stays below its second threshold by more than was just sold, the workforce
  // grows again by one percent a day.
  if (e.GetPercent() < 100 && town.GetStockLevel(kind, 2) > static_cast<uint32_t>(sold))
    e.SetPercentOnly(static_cast<uint8_t>(e.GetPercent() + 1));
}

uint32_t CEnterpriseList::DailyStep(CKontor& office) {
  CStadt* town = m_Town.Get();
  if (!town) {
    Recount();
    return 0;
  }
  // A strike stops production but still counts the buildings with workers.
  const bool strike = town->HasState(NTownState::kStrike);
  uint32_t working = 0;
  uint64_t freeJobs = 0, workers = 0;
  for (CEnterprise* e = m_pFirst.get(); e; e = e->GetNext()) {
    if (e->GetWorkers() > 0) {
      const uint32_t perBuilding = NProduction::GetWorkersPerEnterprise(e->GetKind());
      // Buildings are rounded up: 25 workers at 10 per building count as 3.
      if (perBuilding) working += (e->GetWorkers() + perBuilding - 1) / perBuilding;
      if (!strike) {
        if (IsPlayer())
          e->Produce(office);
        else
          StepComputerRecord(*e, office, *town);
      }
    }
    workers += e->GetWorkers();
    freeJobs += e->GetRoom();
  }
  m_uFreeJobs = ToU16(freeJobs);
  m_uWorkers = ToU16(workers);
  // The town learns how many settlers the office could still employ.
  town->AddSettlersNeeded(m_uFreeJobs);
  return working;
}

void CEnterpriseList::DistributeWorkers(uint32_t& pool, uint32_t numerator, uint32_t denominator) {
  if (m_uFreeJobs == 0 || denominator == 0) return;
  const uint64_t free = m_uFreeJobs;
  // c is the number of jobs to fill, rounded up and at most all free jobs; share is c / free in
  // 16.16. Example: 40 free, 1/2 gives c = 20 and share 0x8000, so a record with room 30 wants 16
  // and the next with room 10 wants min(6, 4) = 4.
  uint64_t c = std::min<uint64_t>(free, (free * numerator + denominator - 1) / denominator);
  const uint64_t share = (c << 16) / free;
  for (CEnterprise* e = m_pFirst.get(); e && pool > 0 && c > 0; e = e->GetNext()) {
    // The + 1 guarantees progress on records whose share rounds to zero, and capping at c keeps
    // the total at c.
    const uint64_t wanted = std::min<uint64_t>({pool, (e->GetRoom() * share >> 16) + 1, c});
    const uint16_t taken = e->AddWorkers(static_cast<uint32_t>(wanted));
    pool -= taken;
    c -= taken;
  }
  Recount();
}

bool CEnterpriseList::ReleaseWorkers(CFixed16 share, uint32_t& pool) {
  // Starting just under one whole worker rounds each release up, and the fractions left over carry
  // on to the next record.
  int64_t accumulator = 0xFFFF;
  bool fell = false;
  uint32_t released = 0;
  for (CEnterprise* e = m_pFirst.get(); e; e = e->GetNext()) {
    accumulator += int64_t{share.GetRaw()} * e->GetWorkers();
    if (accumulator <= 0xFFFF) continue;
    const bool wasNearlyFull = NearlyFull(*e);
    // Example: share 0x4000 and 10 workers gives 0xFFFF + 0x28000 = 0x37FFF, so 3 are released and
    // 0x7FFF carries over.
    const uint16_t removed = e->RemoveWorkers(static_cast<uint32_t>(std::min<int64_t>(pool, accumulator >> 16)));
    pool -= removed;
    accumulator -= int64_t{removed} << 16;
    released += removed;
    if (wasNearlyFull && !NearlyFull(*e)) fell = true;
  }
  Recount();
  AddSettlers(released);
  return fell;
}

void CEnterpriseList::MergeInto(CEnterpriseList& other) {
  for (CEnterprise* e = m_pFirst.get(); e; e = e->GetNext()) {
    CEnterprise* target = other.m_pFirst.get();
    while (target && target->GetKind() != e->GetKind()) target = target->GetNext();
    if (target) {
      const uint16_t taken = target->AddWorkers(e->GetWorkers());
      // Adjusts the other list's totals in place by what was taken instead of recounting the whole
      // chain.
      other.m_uFreeJobs = static_cast<uint16_t>(other.m_uFreeJobs > taken ? other.m_uFreeJobs - taken : 0);
      other.m_uWorkers = ToU16(uint32_t{other.m_uWorkers} + taken);
    }
    e->RemoveWorkers(e->GetWorkers());
  }
  Delete();
}

bool CEnterpriseList::GetUtilisations(std::array<uint8_t, NGoods::kProducible>& out) const {
  out.fill(100);
  bool belowFull = false;
  for (const CEnterprise* e = m_pFirst.get(); e; e = e->GetNext())
    if (e->GetKind() < NGoods::kProducible && e->GetUtilisation(out[e->GetKind()])) belowFull = true;
  return belowFull;
}

uint16_t CEnterpriseList::GetAverageWorkers(uint8_t kind) const {
  for (const CEnterprise* e = m_pFirst.get(); e; e = e->GetNext()) {
    if (e->GetKind() != kind) continue;
    // Integer division over built plus pending buildings, so fractions are cut.
    const uint32_t buildings = uint32_t{e->GetBuiltBuildings()} + e->GetPending();
    return buildings ? static_cast<uint16_t>(e->GetWorkers() / buildings) : 0;
  }
  return 0;
}

uint32_t CEnterpriseList::GetPendingBuildings() const {
  uint32_t pending = 0;
  for (const CEnterprise* e = m_pFirst.get(); e; e = e->GetNext()) pending += e->GetPending();
  return pending;
}

void CEnterpriseList::Save(MemStream& stream) const {
  m_Town.MemoryWrite(stream);
  stream.WriteU8(m_pFirst ? 1 : 0);
  if (m_pFirst) m_pFirst->SaveList(stream);
  stream.WriteU16(m_uFreeJobs);
  stream.WriteU16(m_uWorkers);
  stream.WriteU8(m_uIsPlayer);
}

void CEnterpriseList::Load(MemStream& stream, uint32_t) {
  Delete();
  m_Town.MemoryRead(stream);
  const uint8_t records = stream.ReadU8();
  // The presence byte must be 0 or 1; any other value means the stream is out of step.
  if (records > 1) throw CLoadExeption(kSource, kLineBadPresence);
  if (records == 1) {
    // The first record is created as a placeholder of kind 0; LoadList then reads the whole chain
    // into it.
    m_pFirst.reset(new (std::nothrow) CEnterprise(m_Town, 0));
    if (!m_pFirst) throw CLoadExeption(kSource, kLineNoMemory);
    m_pFirst->LoadList(stream);
  }
  m_uFreeJobs = stream.ReadU16();
  m_uWorkers = stream.ReadU16();
  m_uIsPlayer = stream.ReadU8();
}
