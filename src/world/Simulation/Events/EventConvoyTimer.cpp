/*
 * Runs a pursuit order for one convoy. Create schedules the first check for the next tick. Each
 * Work first confirms that the convoy still has the nation, owner and type given at creation,
 * ending silently otherwise. Before the end time it chases the target while the target is at sea
 * with an owner. Once the chase is over or the time has passed, Leave steers the convoy to the
 * exit corner and deletes it at the map edge.
 */
#include "Simulation/Events/EventConvoyTimer.h"

#include <memory>

#include "Simulation/ConvoyCreate.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Welt.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventConvoyTimer::kClassId, []() -> CEventBase* { return new CEventConvoyTimer; });
}

CEventHandle CEventConvoyTimer::Create(CConvoyHandle convoy, uint32_t endTime, CConvoyHandle target, CHaendlerHandle owner,
                                       uint8_t nation, uint8_t convoyType) {
  auto event = std::make_unique<CEventConvoyTimer>();
  event->m_uEndTime = endTime;
  event->m_Convoy = convoy;
  event->m_Target = target;
  event->m_Owner = owner;
  event->m_uNation = nation;
  event->m_uConvoyType = convoyType;
  const CEventHandle handle = event->Schedule(GetWelt().GetGameTime() + 1);
  event.release();
  return handle;
}

void CEventConvoyTimer::Save(MemStream& stream) const {
  stream.WriteU32(m_uEndTime);
  m_Convoy.MemoryWrite(stream);
  m_Target.MemoryWrite(stream);
  m_Owner.MemoryWrite(stream);
  stream.WriteU8(m_uNation);
  stream.WriteU8(m_uConvoyType);
}

void CEventConvoyTimer::Load(MemStream& stream, uint32_t) {
  m_uEndTime = stream.ReadU32();
  m_Convoy.MemoryRead(stream);
  m_Target.MemoryRead(stream);
  m_Owner.MemoryRead(stream);
  m_uNation = stream.ReadU8();
  m_uConvoyType = stream.ReadU8();
}

// The leave flag is set on every run; a convoy still in a town is only sent off and checked again
// in 256 ticks.
uint32_t CEventConvoyTimer::Leave(CKonvoi& convoy) {
  const CMapPos exit(kExitX, kExitY);
  convoy.SetConvoyFlags(CONVOY_FLAG_LEAVE_MAP);
  if (convoy.GetTownHandle().Get()) {
    convoy.SailTo(exit);
    return 256;
  }
  // At sea the convoy heads for the corner, and goes once it has reached the edge.
  if (!(convoy.GetDestination() == exit)) convoy.SailTo(exit);
  if (convoy.IsAtMapEdge()) {
    CConvoyCreate::DeleteKonvoi(m_Convoy);
    return 0;
  }
  const CMapPos pos = convoy.GetPos();
  // In the region x above 4464 and y below 400 the edge is checked every 32 ticks instead of 256.
  if (pos.x > 4464 && pos.y < 400) return 32;
  return 256;
}

uint32_t CEventConvoyTimer::Work() {
  CKonvoi* convoy = m_Convoy.Get();
  if (!convoy || convoy->GetNationByte() != m_uNation || !(convoy->GetOwner() == m_Owner) ||
      convoy->GetType() != m_uConvoyType)
    return 0;
  const uint32_t now = GetWelt().GetGameTime();
  if (m_uEndTime < now) return Leave(*convoy);
  CKonvoi* target = m_Target.Get();
  // The chase needs the target at sea with a resolvable owner, and the not-before time of either
  // convoy no more than 256 ticks ahead.
  if (target && !target->GetTownHandle().Get() && target->GetOwner().Get() &&
      (now + 256 >= convoy->GetNotBefore() || now + 256 >= target->GetNotBefore())) {
    // Already attacking this target: recheck in 16 ticks without new orders.
    if (convoy->GetAttackTarget() == m_Target) return 16;
    convoy->AI_SetAttackTarget(m_Target);
    // A target with a course is met at its current waypoint; otherwise at its position, with the
    // attack target set again after SailTo and the end time pushed 8 ticks on.
    if (target->GetCourse()) {
      convoy->SailTo(target->GetCurrentWaypoint());
    } else {
      convoy->SailTo(target->GetPos());
      convoy->AI_SetAttackTarget(m_Target);
      m_uEndTime += 8;
    }
    return 32;
  }
  // The chase is over: the leaving branch runs at the next tick.
  m_uEndTime = 0;
  return 1;
}
