#pragma once
// OnPauseGame: the game was paused (1) or runs again (0, also when the last open question
// closes).

#include <cstdint>

#include "missions/events/MissionEvent.h"

class CEventPauseGame : public TArgumentEvent<bool> {
 public:
  static constexpr uint32_t kMask = 0x80000000;
  explicit CEventPauseGame(bool paused) : TArgumentEvent(kMask, paused) {}
  bool Work() override { return CallHandler("OnPauseGame", EMissing::kCallFails); }
  bool IsPaused() const { return Get<0>(); }
};
