#pragma once
// OnTimer: a game-time timer of the mission ran out; the handler gets the timer's event handle.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "missions/events/MissionEvent.h"

class CEventTimer : public TArgumentEvent<CEventHandle> {
 public:
  static constexpr uint32_t kMask = 0x400;
  explicit CEventTimer(CEventHandle timer) : TArgumentEvent(kMask, timer) {}
  bool Work() override { return CallHandler("OnTimer", EMissing::kCallFails); }
  CEventHandle GetTimer() const { return Get<0>(); }
};
