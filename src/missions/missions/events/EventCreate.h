#pragma once
// OnCreate: sent to a new mission once its script accepted it; a script without the handler
// fails the call.

#include "missions/events/MissionEvent.h"

class CEventCreate : public CMissionEvent {
 public:
  static constexpr uint32_t kMask = 0x1;
  CEventCreate() : CMissionEvent(kMask) {}
  bool Work() override { return CallHandler("OnCreate", EMissing::kCallFails); }
};
