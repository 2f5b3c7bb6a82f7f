/*
 * Implements the mission timer. Create stores the mission and script name, schedules the event and
 * then records the handle it got, so the mission is told which of its timers fired. Save and Load
 * write the own handle, the mission handle and the name in that order. On load a name longer than
 * kMaxScriptName throws a CLoadExeption.
 */
#include "Simulation/Events/EventMission.h"

#include <memory>

#include "Base/Refusals.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/MissionLink.h"
#include "kestrand/Logging.h"

namespace {
const uint8_t g_registered =
    CEventBase::RegisterClass(CEventMission::kClass, []() -> CEventBase* { return new CEventMission; });
}

CEventHandle CEventMission::Create(CMissionHandle mission, const std::string& script, uint32_t dueTime) {
  auto event = std::make_unique<CEventMission>();
  event->m_Mission = mission;
  event->m_sScript = script;
  CEventMission* timer = event.get();
  const CEventHandle handle = event->Schedule(dueTime);
  event.release();
  // The handle exists only after scheduling. It is stored through a pointer kept before release,
  // because the unique_ptr no longer owns the event after it.
  timer->m_Self = handle;
  return handle;
}

void CEventMission::Save(MemStream& stream) const {
  m_Self.MemoryWrite(stream);
  m_Mission.MemoryWrite(stream);
  stream.WriteString(m_sScript);
}

void CEventMission::Load(MemStream& stream, uint32_t) {
  m_Self.MemoryRead(stream);
  m_Mission.MemoryRead(stream);
  m_sScript = ReadScriptName(stream, kSource, kLineScriptName);
}

std::string CEventMission::ReadScriptName(MemStream& stream, const char* source, int32_t line) {
  std::string name = stream.ReadString();
  if (name.size() > kMaxScriptName) throw CLoadExeption(source, line);
  return name;
}

uint32_t CEventMission::Work() {
  IMissionLink* missions = GetMissionLink();
  // A missing mission link, or a mission that reports the timer as unknown, leads to the log and
  // refusal note below.
  if (!missions || !missions->FireMissionTimer(m_Mission, m_Self, false)) {
    // The mission ended without deleting its timer: the timer ends with a note.
    NKestrand::Log().Printf(1, "CEventMission::Work - mission not found! ('%s')\n", m_sScript.c_str());
    static CRefusal s_Refusal("CEventMission", "its mission is gone");
    s_Refusal.Note([&] { return std::string(m_sScript); });
  }
  // 0 ends the timer whether or not the mission took the call.
  return 0;
}
