/*
 * Ties a town character to the mission that made it. CreateFrom checks the mission and the
 * deadline, places the figure and registers its deadline event. Mission and Send look the mission
 * up by handle on every call, so a mission that is gone gives null or false. Destroy tells the
 * mission before the base removal.
 */
#include "missions/npc/MissionNPC.h"

#include "Simulation/Events/EventNPC.h"
#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Templates/MemStream.h"
#include "kestrand/Logging.h"
#include "missions/Mission.h"
#include "missions/MissionHandler.h"
#include "missions/events/EventNPCDestroy.h"
#include "missions/npc/NPCHandler.h"
#include "missions/npc/NPCKindSupport.h"

using namespace NNpcKind;

// Values 0, 1 and 2 are the mission, the town and the end time. An end time equal to Now() already
// fails, and both checks run before CreateIn, so a refused record puts nothing into a town.
bool CMissionNPC::CreateFrom(const SNPCCreateRecord& record, int32_t place, uint8_t portrait) {
  const CMissionHandle mission(record.m_auValues[0]);
  const uint32_t end = record.m_auValues[2];
  CMission* owner = GetMissionHandler()->GetElement(mission);
  if (!owner || end <= Now()) return false;
  if (!CreateIn(CStadtHandle(record.m_auValues[1]), place, 0, portrait)) return false;
  m_Mission = mission;
  std::string script;
  // Cut to 255 characters so that MemoryRead accepts what MemoryWrite saved.
  if (owner->TryGetScriptName(script)) m_sScript = script.substr(0, kMaxScriptName);
  CEventNPC::Create(m_Timer, 0, GetHandle(), end);
  return true;
}

CMission* CMissionNPC::Mission() const { return GetMissionHandler()->GetElement(m_Mission); }

bool CMissionNPC::Send(CMissionEvent& event) const {
  CMission* mission = Mission();
  return mission && mission->CallReported(event);
}

void CMissionNPC::LogMissionGone(const char* where) const {
  NKestrand::Log().Printf(1, "%s::%s - mission '%s' ended before its character\n", ClassName(), where, m_sScript.c_str());
}

void CMissionNPC::MemoryWrite(MemStream& stream) const {
  CNPC::MemoryWrite(stream);
  m_Mission.MemoryWrite(stream);
  m_Timer.MemoryWrite(stream);
  stream.WriteString(m_sScript);
}

void CMissionNPC::MemoryRead(MemStream& stream, uint32_t version) {
  CNPC::MemoryRead(stream, version);
  m_Mission.MemoryRead(stream);
  m_Timer.MemoryRead(stream);
  m_sScript = stream.ReadString();
  // Only looked up among the loaded scripts, never used as a path; still, no script has a name
  // this long.
  if (m_sScript.size() > kMaxScriptName) throw CLoadExeption(kLoadSource, kLineLongScriptName);
}

void CMissionNPC::ForceToLeave() {
  RemoveTimer(m_Timer);
  if (!Partner(*this)) Destroy();
}

void CMissionNPC::Destroy() {
  // A refused removal tells the mission nothing.
  if (Partner(*this)) return CNPC::Destroy();
  // A nested call made while the mission hears of the removal returns here, so the mission gets
  // one destroy event.
  if (m_bDestroying) return;
  m_bDestroying = true;
  // Copied before Send because the handler may delete this object; the last check then compares
  // its address only.
  const CNPCHandle self = GetHandle();
  if (Mission()) {
    CEventNPCDestroy destroyed(self);
    Send(destroyed);
  } else {
    LogMissionGone("Destroy");
  }
  // The mission's handler may have removed the figure already.
  if (GetNPCHandler()->GetElement(self) == this) CNPC::Destroy();
}
