#pragma once
// OnDestroy: sent to an ending mission before it is removed.

#include "missions/events/MissionEvent.h"

class CEventDestroy : public CMissionEvent {
 public:
  static constexpr uint32_t kMask = 0x800;
  CEventDestroy() : CMissionEvent(kMask) {}
  bool Work() override { return CallHandler("OnDestroy", EMissing::kCallFails); }
};
