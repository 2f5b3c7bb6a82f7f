/*
 * Schedules a cool-down for a mission script by name; when the event system runs it, it asks the
 * mission link to end that script's timer. Only the name is saved.
 */
#include "Simulation/Events/EventScriptTimer.h"

#include <memory>

#include "Simulation/Events/EventMission.h"
#include "Simulation/MissionLink.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventScriptTimer::kClass, []() -> CEventBase* { return new CEventScriptTimer; });
}

CEventHandle CEventScriptTimer::Create(const std::string& script, uint32_t dueTime) {
  auto event = std::make_unique<CEventScriptTimer>();
  event->m_sScript = script;
  const CEventHandle handle = event->Schedule(dueTime);
  event.release();
  return handle;
}

void CEventScriptTimer::Load(MemStream& stream, uint32_t) {
  m_sScript = CEventMission::ReadScriptName(stream, kSource, kLineScriptName);
}

uint32_t CEventScriptTimer::Work() {
  // Without a mission link, the timer ends without any effect.
  if (IMissionLink* missions = GetMissionLink()) missions->EndScriptTimer(m_sScript);
  return 0;
}
