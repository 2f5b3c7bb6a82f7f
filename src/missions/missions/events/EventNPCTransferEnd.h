#pragma once
// OnNPCTransferEnd: the mission's market character ended a transfer; the handler gets the
// character.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "missions/events/MissionEvent.h"

class CEventNPCTransferEnd : public TArgumentEvent<CNPCHandle> {
 public:
  static constexpr uint32_t kMask = 0x10000;
  explicit CEventNPCTransferEnd(CNPCHandle npc) : TArgumentEvent(kMask, npc) {}
  bool Work() override { return CallHandler("OnNPCTransferEnd", EMissing::kCallFails); }
  CNPCHandle GetNpc() const { return Get<0>(); }
};
