#pragma once
// OnNPCTransferComplete: the mission's market character completed a transfer; the handler gets
// the character and a number.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "missions/events/MissionEvent.h"

class CEventNPCTransferComplete : public TArgumentEvent<CNPCHandle, int32_t> {
 public:
  static constexpr uint32_t kMask = 0x8000;
  CEventNPCTransferComplete(CNPCHandle npc, int32_t value) : TArgumentEvent(kMask, npc, value) {}
  bool Work() override { return CallHandler("OnNPCTransferComplete", EMissing::kCallFails); }
  CNPCHandle GetNpc() const { return Get<0>(); }
  int32_t GetValue() const { return Get<1>(); }
};
