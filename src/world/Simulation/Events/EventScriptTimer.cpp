#include "missions/EventScriptTimer.h"

#include <memory>

#include "missions/EventMission.h"
#include "missions/Mission.h"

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
  CMission::OnScriptTimer(m_sScript.c_str());
  return 0;
}
