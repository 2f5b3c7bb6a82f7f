/*
 * Runs a patrol order. Each Work either waits, hands over to a convoy timer, picks or reaches one
 * of three sea marker positions, or searches for prey. Its return values set the next check: 16
 * while fighting or holding a target, 32 while sailing, 64 on arrival or when no marker is free.
 */
#include "Simulation/Events/EventConvoyPatrol.h"

#include "Simulation/Events/EventConvoyTimer.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Welt.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventConvoyPatrol::kClassId, []() -> CEventBase* { return new CEventConvoyPatrol; });
}

void CEventConvoyPatrol::Save(MemStream& stream) const {
  m_Convoy.MemoryWrite(stream);
  m_Town.MemoryWrite(stream);
  stream.WriteU32(m_uEndTime);
  // The nation bit and patrol index pair is written twice, keeping the record layout that Load
  // expects.
  for (int i = 0; i < 2; ++i) {
    stream.WriteU8(m_uNationBit);
    stream.WriteU8(m_uPatrolIndex);
  }
}

void CEventConvoyPatrol::Load(MemStream& stream, uint32_t) {
  m_Convoy.MemoryRead(stream);
  m_Town.MemoryRead(stream);
  m_uEndTime = stream.ReadU32();
  m_uNationBit = stream.ReadU8();
  m_uPatrolIndex = stream.ReadU8();
  // The record holds the pair twice; the first is kept.
  stream.ReadU8();
  stream.ReadU8();
  // Marker indexes are not in the record, so each slot is refilled on its first use after loading.
  for (uint16_t& position : m_auPositions) position = kNoPosition;
}

uint32_t CEventConvoyPatrol::Work() {
  CKonvoi* convoy = m_Convoy.Get();
  if (!convoy) return 0;
  // Both a convoy in state 9 and one holding an attack target only recheck in 16 ticks.
  if (convoy->GetState() == 9 || convoy->GetAttackTarget().Get()) return 16;
  const uint32_t now = GetWelt().GetGameTime();
  if (m_uEndTime < now || convoy->GetFreeCapacity() < 1) {
    // End time 1 is already past, and the convoy's own owner, nation and type let the timer's
    // identity check pass.
    CEventConvoyTimer::Create(m_Convoy, 1, CConvoyHandle(), convoy->GetOwner(), convoy->GetNationByte(),
                              static_cast<uint8_t>(convoy->GetType()));
    return 0;
  }
  // An index above 2 is reset to 0, keeping it inside the three slots.
  if (m_uPatrolIndex > 2) m_uPatrolIndex = 0;
  const CSeaMarkerPosTable& table = GetSeaMarkerPosTable(0);
  CMapPos target;
  // An empty or unreadable slot gets a random free marker index; with none free, the patrol
  // retries in 64 ticks.
  if (!table.GetEntry(m_auPositions[m_uPatrolIndex], target)) {
    const int32_t index = table.PickFreeIndex(GetWelt().GetRandom().Next());
    if (index < 0 || !table.GetEntry(static_cast<uint16_t>(index), target)) return 64;
    m_auPositions[m_uPatrolIndex] = static_cast<uint16_t>(index);
  }
  const CMapPos pos = convoy->GetPos();
  const int32_t dx = pos.x - target.x, dy = pos.y - target.y;
  // Arrival means a squared distance below 2500, that is closer than 50 on each axis combined.
  if (dx * dx + dy * dy < 2500) {
    // From index 0, an even day gives (0+1+0)%3 = 1 and an odd day (0+1+1)%3 = 2, so the patrol
    // steps one or two markers on.
    m_uPatrolIndex = static_cast<uint8_t>((m_uPatrolIndex + 1 + (GetWelt().GetDayOfYear() & 1)) % 3);
    convoy->SetTargetMask(0);
    CMapPos next;
    if (table.GetEntry(m_auPositions[m_uPatrolIndex], next)) convoy->SailTo(next);
    return 64;
  }
  // Only nation bits 0 to 3 are added to the mask; larger values leave it as it is.
  if (m_uNationBit < 4) convoy->SetTargetMask(static_cast<uint16_t>(convoy->GetTargetMask() | (1u << m_uNationBit)));
  convoy->PatrolSearch(1);
  if (convoy->GetAttackTarget().Get()) return 16;
  // SailTo is reissued only when the destination differs from the marker.
  if (!(convoy->GetDestination() == target)) convoy->SailTo(target);
  return 32;
}
