/*
 * Schedules and runs the end of a town condition. The two create functions check their arguments
 * and pass a new event to Make, which schedules it at its due tick. When that tick comes, Work
 * applies the set mask, then the clear mask, then ends the condition of the stored kind, and
 * returns 0. Save and Load handle the town handle and the three words in the same order.
 */
#include "Simulation/Events/EventTownState.h"

#include <algorithm>
#include <memory>

#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"

namespace {
// Maps class id 8 to a factory that builds an empty event for the event system.
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventTownState::kClassId, []() -> CEventBase* { return new CEventTownState; });

CEventHandle Make(CStadtHandle town, uint32_t due, uint32_t set, uint32_t clear, uint32_t kind) {
  auto event = std::make_unique<CEventTownState>(town, set, clear, kind);
  // The pointer is released only after Schedule returns, so the event is still deleted if Schedule
  // throws.
  const CEventHandle handle = event->Schedule(due);
  event.release();
  return handle;
}
}  // namespace

CEventHandle CEventTownState::CreateTownStateEvent(CStadtHandle town, uint32_t delay, uint32_t kind) {
  // A kind of 9 (kNoKind) or above gives the empty handle; flags alone go through
  // CreateTownFlagsEvent.
  if (!town.Get() || kind >= kNoKind) return CEventHandle();
  // With now = 100 and a delay of 0xFFFFFFFF, the min gives 0xFFFFFFFE - 100, so due = 100 + 1 +
  // that = 0xFFFFFFFF; a delay of 5 gives due 106.
  const uint32_t now = GetWelt().GetGameTime();
  // A delay of 0xFFFFFFFF keeps the condition for good: its end is due at the last tick.
  return Make(town, now + 1 + std::min(delay, 0xFFFFFFFEu - now), 0, 0, kind);
}

CEventHandle CEventTownState::CreateTownFlagsEvent(CStadtHandle town, uint32_t delay, uint32_t set, uint32_t clear) {
  if (!town.Get() || (set == 0 && clear == 0)) return CEventHandle();
  return Make(town, GetWelt().GetGameTime() + delay + 1, set, clear, kNoKind);
}

void CEventTownState::Save(MemStream& stream) const {
  m_Town.MemoryWrite(stream);
  stream.WriteU32(m_uSetMask);
  stream.WriteU32(m_uClearMask);
  stream.WriteU32(m_uKind);
}

void CEventTownState::Load(MemStream& stream, uint32_t) {
  m_Town.MemoryRead(stream);
  m_uSetMask = stream.ReadU32();
  m_uClearMask = stream.ReadU32();
  m_uKind = stream.ReadU32();
}

uint32_t CEventTownState::Work() {
  CStadt* town = m_Town.Get();
  if (!town) return 0;
  // Set comes before clear, so a bit named in both masks ends up cleared.
  if (m_uSetMask) town->SetStateFlags(m_uSetMask);
  if (m_uClearMask) town->ClearStateFlags(m_uClearMask);
  if (m_uKind < kNoKind) town->EndCondition(static_cast<uint8_t>(m_uKind));
  return 0;
}
