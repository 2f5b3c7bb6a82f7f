/*
 * Builds, stores and runs the annexation timer. Create schedules it at an absolute due tick, Save
 * and Load move the nation and target bytes in the same order, and Work notifies the nation if it
 * still exists, then ends.
 */
#include "Simulation/Events/EventAnnexation.h"

#include <memory>

#include "Simulation/Nation.h"
#include "Simulation/Welt.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventAnnexation::kClassId, []() -> CEventBase* { return new CEventAnnexation; });
}

CEventHandle CEventAnnexation::Create(uint8_t nation, uint8_t target, uint32_t due) {
  auto event = std::make_unique<CEventAnnexation>();
  event->m_uNation = nation;
  event->m_uTarget = target;
  const CEventHandle handle = event->Schedule(due);
  // Released only after Schedule has returned, so a throwing Schedule still frees the event.
  event.release();
  return handle;
}

void CEventAnnexation::Save(MemStream& stream) const {
  stream.WriteU8(m_uNation);
  stream.WriteU8(m_uTarget);
}

void CEventAnnexation::Load(MemStream& stream, uint32_t) {
  m_uNation = stream.ReadU8();
  m_uTarget = stream.ReadU8();
}

uint32_t CEventAnnexation::Work() {
  if (CNation* nation = GetWelt().GetNation(m_uNation)) nation->OnAnnexationTimerExpired();
  return 0;
}
