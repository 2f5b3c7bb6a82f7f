#pragma once
// OnCountdown: a countdown of the mission has run out; the handler gets the countdown's id.

#include <cstdint>

#include "missions/events/MissionEvent.h"

class CEventCountdown : public TArgumentEvent<int32_t> {
 public:
  static constexpr uint32_t kMask = 0x40000000;
  explicit CEventCountdown(int32_t id) : TArgumentEvent(kMask, id) {}
  bool Work() override { return CallHandler("OnCountdown", EMissing::kCallFails); }
  int32_t GetId() const { return Get<0>(); }
};
