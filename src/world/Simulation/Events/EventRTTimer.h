#pragma once
// The play-time timer of a mission (event class 29, Global_CreateRTTimer): it looks every
// check delay ticks whether the play time has reached its due second; at the first look at or
// after it, it sends OnTimer (the play-time form) with its own handle to the mission and ends.
// A timer whose mission is gone by then logs that and ends.

#include <cstdint>
#include <string>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Templates/Handles.h"

class CEventRTTimer : public CEventBase {
 public:
  static constexpr uint8_t kClass = 29;
  static constexpr const char* kSource = "Simulation\\Events\\EventRTTimer";
  enum : int32_t { kLineScriptName = 60 };

  // A check delay of 0 or 1 is 1: the timer looks every tick. Scheduled at now + delay.
  static CEventHandle Create(CMissionHandle mission, const std::string& script, uint32_t dueSeconds,
                             uint32_t checkDelay);

  uint8_t GetType() const override { return kClass; }
  void Save(MemStream& stream) const override;
  void Load(MemStream& stream, uint32_t version) override;
  uint32_t Work() override;

  CEventHandle GetSelf() const { return m_Self; }
  CMissionHandle GetMission() const { return m_Mission; }
  uint32_t GetDueSeconds() const { return m_uDue; }
  uint32_t GetCheckDelay() const { return m_uCheckDelay; }

  // The play time in seconds the timers compare with; the synchronisation object's unless a
  // test sets its own (null restores it).
  using PlayClock = uint32_t (*)();
  static void SetPlayClock(PlayClock clock);

 private:
  CEventHandle m_Self;
  uint32_t m_uDue = 0;
  uint32_t m_uCheckDelay = 1;
  std::string m_sScript;
  CMissionHandle m_Mission;
};
