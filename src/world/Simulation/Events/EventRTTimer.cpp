/*
 * Runs a mission's play-time timer as a scheduled event. Create schedules it and then stores the
 * handle it got back as its own. Work checks the play clock every check delay and, once the due
 * second has come, passes that handle to the mission link. Save and Load keep the due second,
 * delay, script name and mission, so a loaded timer can still fire.
 */
#include "Simulation/Events/EventRTTimer.h"

#include <memory>

#include "Base/Refusals.h"
#include "Simulation/Events/EventMission.h"
#include "Simulation/MissionLink.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Logging.h"

namespace {
// Registers the factory under class 29 during static initialisation, so that loading can rebuild
// timers from their type.
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventRTTimer::kClass, []() -> CEventBase* { return new CEventRTTimer; });

CEventRTTimer::PlayClock g_pfnClock = nullptr;

uint32_t PlaySeconds() { return g_pfnClock ? g_pfnClock() : GetSynchronisation().GetPlayTimeSeconds(); }
}  // namespace

void CEventRTTimer::SetPlayClock(PlayClock clock) { g_pfnClock = clock; }

CEventHandle CEventRTTimer::Create(CMissionHandle mission, const std::string& script, uint32_t dueSeconds,
                                   uint32_t checkDelay) {
  auto event = std::make_unique<CEventRTTimer>();
  event->m_Mission = mission;
  event->m_sScript = script;
  event->m_uDue = dueSeconds;
  event->m_uCheckDelay = checkDelay < 2 ? 1 : checkDelay;
  CEventRTTimer* timer = event.get();
  // The handle exists only after Schedule, and the event passes to the event system only after
  // that, so a Schedule that throws still frees the event.
  const CEventHandle handle = event->Schedule(GetWelt().GetGameTime() + event->m_uCheckDelay);
  event.release();
  timer->m_Self = handle;
  return handle;
}

void CEventRTTimer::Save(MemStream& stream) const {
  m_Self.MemoryWrite(stream);
  stream.WriteU32(m_uDue);
  stream.WriteU32(m_uCheckDelay);
  stream.WriteString(m_sScript);
  m_Mission.MemoryWrite(stream);
}

void CEventRTTimer::Load(MemStream& stream, uint32_t) {
  m_Self.MemoryRead(stream);
  m_uDue = stream.ReadU32();
  m_uCheckDelay = stream.ReadU32();
  m_sScript = CEventMission::ReadScriptName(stream, kSource, kLineScriptName);
  m_Mission.MemoryRead(stream);
}

uint32_t CEventRTTimer::Work() {
  if (PlaySeconds() < m_uDue) return m_uCheckDelay;
  m_uCheckDelay = 0;
  IMissionLink* missions = GetMissionLink();
  if (!missions || !missions->FireMissionTimer(m_Mission, m_Self, true)) {
    NKestrand::Log().Printf(1, "CEventRTTimer::Work - mission not found! ('%s')\n", m_sScript.c_str());
    static CRefusal s_Refusal("CEventRTTimer", "its mission is gone");
    s_Refusal.Note([&] { return std::string(m_sScript); });
  }
  return 0;
}
