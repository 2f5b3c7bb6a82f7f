#pragma once
// What the two mission figures (the market's, type 10, and the tavern's, type 11) share: the
// mission that made them and hears of everything they do, their deadline timer, the mission's
// script name, and leaving (deadline, the script's order, removal). A mission that a script
// ended before its figure is logged, never thrown: the figure then ends quietly.

#include <cstdint>
#include <string>

#include "missions/npc/NPC.h"

class CMission;
class CMissionEvent;
struct SNPCCreateRecord;

class CMissionNPC : public CNPC {
 public:
  static constexpr size_t kMaxScriptName = 255;
  static constexpr const char* kLoadSource = "missions/npc/MissionNPC";
  enum : int32_t { kLineLongScriptName = 40 };

  void MemoryWrite(MemStream& stream) const override;
  void MemoryRead(MemStream& stream, uint32_t version) override;
  // The deadline passes now: its timer is unset, and the figure goes unless someone talks to it.
  void ForceToLeave() override;
  // Tells the mission (when it still exists) that the figure goes, then the base removal.
  void Destroy() override;

  CMissionHandle GetMission() const { return m_Mission; }
  CEventHandle GetTimer() const { return m_Timer; }
  const std::string& GetScriptName() const { return m_sScript; }

 protected:
  CMissionNPC(CNPCHandle handle, int32_t type) : CNPC(handle, type) {}
  // The creation steps of {type, mission, town, end time}: the mission must exist and the end
  // time lie ahead; the timer is made last.
  bool CreateFrom(const SNPCCreateRecord& record, int32_t place, uint8_t portrait);
  CMission* Mission() const;
  // Runs the event in the mission when it exists; false when it is gone or the call failed.
  bool Send(CMissionEvent& event) const;
  // The class name in log lines.
  virtual const char* ClassName() const = 0;
  // A mission gone while its figure lives: logged once per occasion.
  void LogMissionGone(const char* where) const;

  CMissionHandle m_Mission;
  CEventHandle m_Timer;
  std::string m_sScript = "???";

 private:
  // Set while the mission hears of the removal: its handler may ask for it again.
  bool m_bDestroying = false;
};
