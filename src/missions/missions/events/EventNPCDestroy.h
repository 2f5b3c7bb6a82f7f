#pragma once
// OnNPCDestroy: a character of the mission is destroyed; the handler gets the character.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "missions/events/MissionEvent.h"

class CEventNPCDestroy : public TArgumentEvent<CNPCHandle> {
 public:
  static constexpr uint32_t kMask = 0x4000;
  explicit CEventNPCDestroy(CNPCHandle npc) : TArgumentEvent(kMask, npc) {}
  bool Work() override { return CallHandler("OnNPCDestroy", EMissing::kCallFails); }
  CNPCHandle GetNpc() const { return Get<0>(); }
};
