#pragma once
// The cool-down timer of a mission script (event class 26, Script_SetTimer): when it runs out
// the script's T_COUNT falls by one, so that the script may be offered again.

#include <cstdint>
#include <string>

#include "Simulation/Events/EventBase.h"
#include "Simulation/MissionSeams.h"

class CEventScriptTimer : public CEventBase, public IMissionScriptTimers {
 public:
  static constexpr uint8_t kClass = 26;
  static constexpr const char* kSource = "Simulation\\Events\\EventScriptTimer";
  enum : int32_t { kLineScriptName = 30 };

  static CEventHandle Create(const std::string& script, uint32_t dueTime);
  // The missions' script-timer seam.
  void ScheduleScriptTimer(const std::string& script, uint32_t dueTime) override { Create(script, dueTime); }

  uint8_t GetType() const override { return kClass; }
  void Save(MemStream& stream) const override { stream.WriteString(m_sScript); }
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

  const std::string& GetScriptName() const { return m_sScript; }

 private:
  std::string m_sScript;
};
