/*
 * Keeps an office's place in two chains (its town's offices and its trader's offices) and counts
 * the houses in the town that belong to it. Link puts a new office at the head of its trader's
 * chain and at the end of its town's chain. Unlink takes it out of both and clears its links. The
 * house counts, the residents and the transfer, sale and marking of houses all rest on
 * ForEachHouse. It filters the town's houses, as the trader-buildings seam lists them, down to
 * those of this office.
 */
#include "Simulation/Kontor/KontorGewerbe.h"

#include <algorithm>
#include <vector>

#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/TraderSeams.h"
#include "Simulation/Towns/Stadt.h"

namespace {
bool IsFarmType(uint8_t type) { return type <= 1 || (type >= 4 && type <= 7) || (type >= 12 && type <= 15); }

// The office of the town's chain whose next-in-town link is `office`, or null.
CKontor* TownPredecessor(const CStadt& town, CKontorHandle office) {
  CKontor* found = nullptr;
  // The callback returns true only while nothing is found, so the walk can end at the first match.
  CKontor::ForEachInTown(town, [&](CKontor& k) {
    if (k.GetBuilding().GetNextInTown() == office) found = &k;
    return !found;
  });
  return found;
}

CKontor* TraderPredecessor(const CHaendler& trader, CKontorHandle office) {
  CKontor* found = nullptr;
  trader.ForEachKontor([&](CKontor& k) {
    if (k.GetBuilding().GetNextOfTrader() == office) found = &k;
    return !found;
  });
  return found;
}
}  // namespace

void CKontorGewerbe::Init(CKontorHandle office) {
  *this = CKontorGewerbe();
  m_Office = office;
}

void CKontorGewerbe::Reset(bool noWarehouseStore) {
  m_uEnterprises = m_uEnterprisesPending = m_uResidential = m_uResidents = m_uWarehouses = 0;
  m_uWarehousesPending = 0;
  m_uNoWarehouseStore = noWarehouseStore ? 1 : 0;
}

int32_t CKontorGewerbe::GetCapacity() const {
  return m_uNoWarehouseStore ? kBarrelsWithoutWarehouse : kBarrelsPerWarehouse * m_uWarehouses;
}

void CKontorGewerbe::Link(CHaendlerHandle trader, CStadtHandle town) {
  m_Trader = trader;
  m_Town = town;
  m_NextInTown = CKontorHandle();
  // The owner's first-office link is moved only after m_NextOfTrader points at the old first
  // office: FollowLink takes this office when its next-of-trader link is the stored handle.
  const CKontor* self = m_Office.Get();
  if (CHaendler* owner = trader.Get()) {
    m_NextOfTrader = owner->GetFirstKontor();
    if (self) CKontor::FollowLink(owner->FirstKontorLink(), *self);
  }
  CStadt* place = town.Get();
  if (!place) return;
  // At the end of the town's chain, or its first office.
  CKontor* last = nullptr;
  // Walks the whole chain and skips this office itself, so a repeated Link does not make the
  // office its own successor.
  CKontor::ForEachInTown(*place, [&](CKontor& k) {
    if (k.GetHandle() != m_Office) last = &k;
  });
  if (last)
    last->GetBuilding().m_NextInTown = m_Office;
  else
    place->UpdateFirstKontor(m_Office);
}

void CKontorGewerbe::Unlink() {
  if (CStadt* town = m_Town.Get()) {
    if (town->GetFirstKontorHandle() == m_Office) {
      // The town moves its first office on once this one no longer lies in it.
      const CStadtHandle place = m_Town;
      // m_Town is restored afterwards, and the trader step below runs with the town link still
      // set; all four links are cleared at the end anyway.
      m_Town = CStadtHandle();
      town->UpdateFirstKontor(m_Office);
      m_Town = place;
    } else if (CKontor* previous = TownPredecessor(*town, m_Office)) {
      previous->GetBuilding().m_NextInTown = m_NextInTown;
    }
  }
  if (CHaendler* owner = m_Trader.Get()) {
    if (owner->GetFirstKontor() == m_Office) {
      // With the owner cleared, FollowUnlink moves the owner's first-office link on to
      // m_NextOfTrader.
      m_Trader = CHaendlerHandle();
      if (const CKontor* self = m_Office.Get()) CKontor::FollowUnlink(owner->FirstKontorLink(), *self);
    } else if (CKontor* previous = TraderPredecessor(*owner, m_Office)) {
      previous->GetBuilding().m_NextOfTrader = m_NextOfTrader;
    }
  }
  // Cleared links make a second Unlink do nothing.
  m_Town = CStadtHandle();
  m_Trader = CHaendlerHandle();
  m_NextInTown = CKontorHandle();
  m_NextOfTrader = CKontorHandle();
}

uint16_t CKontorGewerbe::AddResidents(uint32_t& pool, uint32_t numerator, uint32_t denominator) {
  const uint32_t places = m_uResidential * kResidentsPerHouse;
  const uint32_t free = places > m_uResidents ? places - m_uResidents : 0;
  if (denominator != 0) {
    // Rounds up. For example, with 40 places, 10 residents, a share of 1/4 and a pool of 5: free
    // is 30, wanted is 8 and taken is 5. The pool drops to 0, residents become 15, and 25 is
    // returned. With a zero denominator nothing moves, but the free places are still returned.
    const uint64_t wanted = (uint64_t{numerator} * free + denominator - 1) / denominator;
    const uint32_t taken = static_cast<uint32_t>(std::min<uint64_t>({wanted, pool, free}));
    m_uResidents = static_cast<uint16_t>(std::min<uint32_t>(m_uResidents + taken, 0xFFFF));
    pool -= taken;
  }
  return static_cast<uint16_t>(std::min<uint32_t>(places > m_uResidents ? places - m_uResidents : 0, 0xFFFF));
}

void CKontorGewerbe::RemoveResidents(uint32_t& pool, uint32_t numerator, uint32_t denominator) {
  if (denominator == 0) return;
  // Rounds up too: 10 residents and a share of 1/3 give 4, bounded by the pool and by the
  // residents there.
  const uint64_t wanted = (uint64_t{numerator} * m_uResidents + denominator - 1) / denominator;
  const uint16_t removed = static_cast<uint16_t>(std::min<uint64_t>({wanted, pool, m_uResidents}));
  m_uResidents = static_cast<uint16_t>(m_uResidents - removed);
  pool -= removed;
}

template <class F>
void CKontorGewerbe::ForEachHouse(F&& f) const {
  // Without the seam, no callback runs.
  ITraderBuildings* buildings = GetTraderSeams().buildings;
  if (!buildings) return;
  // The houses are copied out before any callback runs, so callbacks that transfer houses do not
  // change the list being walked.
  std::vector<STownHouse> houses;
  buildings->GetHouses(m_Town, houses);
  for (const STownHouse& house : houses)
    if (house.office == m_Office) f(house);
}

void CKontorGewerbe::RecountHouses(SEnterpriseCounts& counts) {
  counts = SEnterpriseCounts();
  uint32_t enterprises = 0, pending = 0, residential = 0, warehouses = 0, warehousesPending = 0;
  ForEachHouse([&](const STownHouse& house) {
    // Kinds below kProducible count as enterprises whether built or not; the pending ones are also
    // counted apart and per kind. Every count saturates rather than wraps.
    if (house.type < NGoods::kProducible) {
      ++enterprises;
      uint16_t& count = house.built ? counts.built[house.type] : counts.pending[house.type];
      count = static_cast<uint16_t>(std::min<uint32_t>(count + 1u, 0xFFFF));
      if (!house.built) ++pending;
    } else if (house.type >= kFirstResidential && house.type <= kLastResidential) {
      ++residential;
    } else if (house.type == kWarehouse) {
      ++(house.built ? warehouses : warehousesPending);
    }
  });
  const auto u16 = [](uint32_t v) { return static_cast<uint16_t>(std::min<uint32_t>(v, 0xFFFF)); };
  m_uEnterprises = u16(enterprises);
  m_uEnterprisesPending = u16(pending);
  m_uResidential = u16(residential);
  m_uWarehouses = u16(warehouses);
  m_uWarehousesPending = static_cast<uint8_t>(std::min<uint32_t>(warehousesPending, 0xFF));
  // Residents above the new residential capacity are dropped.
  m_uResidents = static_cast<uint16_t>(std::min<uint32_t>(m_uResidents, m_uResidential * kResidentsPerHouse));
}

void CKontorGewerbe::TransferAllHouses(CKontorGewerbe& other) {
  // The residents move to the other office at once. Its house counts are not recounted here.
  other.m_uResidents = static_cast<uint16_t>(std::min<uint32_t>(other.m_uResidents + m_uResidents, 0xFFFF));
  const CStadt* town = m_Town.Get();
  // Only this office's counts are reset. The no-warehouse-store flag is set when the town has the
  // founded state.
  Reset(town && town->HasState(NTownState::kFounded));
  ITraderBuildings* buildings = GetTraderSeams().buildings;
  ForEachHouse([&](const STownHouse& house) { buildings->TransferHouse(m_Town, house.house, other.m_Office, false); });
}

void CKontorGewerbe::SellHouses(CKontorHandle other, uint32_t enterprises, uint32_t residential, uint32_t warehouses) {
  ITraderBuildings* buildings = GetTraderSeams().buildings;
  ForEachHouse([&](const STownHouse& house) {
    uint32_t* group = nullptr;
    if (house.type < NGoods::kProducible)
      group = &enterprises;
    else if (house.type >= kFirstResidential && house.type <= kLastResidential)
      group = &residential;
    else if (house.type == kWarehouse)
      group = &warehouses;
    // Houses of other kinds, and groups whose quota is used up, are skipped. Houses go in the
    // seam's order until each quota reaches zero.
    if (!group || *group == 0) return;
    buildings->TransferHouse(m_Town, house.house, other, true);
    --*group;
  });
}

void CKontorGewerbe::ShowUtilisation(const std::array<uint8_t, NGoods::kProducible>& percent) const {
  ITraderBuildings* buildings = GetTraderSeams().buildings;
  ForEachHouse([&](const STownHouse& house) {
    // Only enterprises under full use get a mark.
    if (house.type < NGoods::kProducible && percent[house.type] < 100)
      buildings->ShowMark(m_Town, house.house, percent[house.type]);
  });
}

// Gives the first house of the kind and clears `last` once a second one exists. When the first
// ranks 0 it stops there. Otherwise a later house with number 1 is taken at once, and any other
// house replaces it only with a lower rank. For a farm kind with numbers 3, 0, 1, the ranks are 2,
// then 1 (taken), then the number-1 house (taken, stop).
void CKontorGewerbe::FindHouseToGive(CHouseHandle& house, bool& last, uint8_t kind) const {
  house = CHouseHandle();
  last = true;
  const bool farm = IsFarmType(kind);
  // A lone house or a farm without fields first, then a field, then a farm with fields.
  const auto rank = [farm](const STownHouse& h) { return !farm || h.number == 1 ? 0 : h.number == 0 ? 1 : 2; };
  bool found = false, done = false;
  int taken = 0;
  ForEachHouse([&](const STownHouse& h) {
    if (done || h.type != kind) return;
    if (!found) {
      found = true;
      house = h.house;
      taken = rank(h);
      return;
    }
    last = false;
    if (taken == 0) {
      done = true;
    } else if (h.number == 1) {
      house = h.house;
      done = true;
    } else if (rank(h) < taken) {
      house = h.house;
      taken = rank(h);
    }
  });
}

void CKontorGewerbe::Save(MemStream& stream) const {
  // The field order here must match Load exactly.
  for (const CKontorHandle& h : {m_Office, m_NextOfTrader}) h.MemoryWrite(stream);
  m_Trader.MemoryWrite(stream);
  m_NextInTown.MemoryWrite(stream);
  m_Town.MemoryWrite(stream);
  for (uint16_t count : {m_uEnterprises, m_uEnterprisesPending, m_uResidential, m_uResidents, m_uWarehouses})
    stream.WriteU16(count);
  stream.WriteU8(m_uWarehousesPending);
  stream.WriteU8(m_uNoWarehouseStore);
}

void CKontorGewerbe::Load(MemStream& stream, uint32_t) {
  m_Office.MemoryRead(stream);
  m_NextOfTrader.MemoryRead(stream);
  m_Trader.MemoryRead(stream);
  m_NextInTown.MemoryRead(stream);
  m_Town.MemoryRead(stream);
  for (uint16_t* count : {&m_uEnterprises, &m_uEnterprisesPending, &m_uResidential, &m_uResidents, &m_uWarehouses})
    *count = stream.ReadU16();
  m_uWarehousesPending = stream.ReadU8();
  // The stored byte is kept: an office without warehouses stores nothing after a load, as
  // before the save.
  m_uNoWarehouseStore = stream.ReadU8();
}
