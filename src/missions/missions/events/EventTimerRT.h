#pragma once
// OnTimer: a play-time timer of the mission ran out; the handler (OnTimer, like the game-time
// timer) gets the timer's event handle. Without a calling mission the call fails.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "missions/events/MissionEvent.h"

class CEventTimerRT : public TArgumentEvent<CEventHandle> {
 public:
  static constexpr uint32_t kMask = 0x100000;
  explicit CEventTimerRT(CEventHandle timer) : TArgumentEvent(kMask, timer) {}
  bool Work() override { return CallHandler("OnTimer", EMissing::kCallFails); }
  CEventHandle GetTimer() const { return Get<0>(); }
};
