#pragma once
// OnNPCDlgStart: a mission character prepares its dialog; the handler gets the character.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "missions/events/MissionEvent.h"

class CEventNPCDlgStart : public TArgumentEvent<CNPCHandle> {
 public:
  static constexpr uint32_t kMask = 0x2000000;
  explicit CEventNPCDlgStart(CNPCHandle npc) : TArgumentEvent(kMask, npc) {}
  bool Work() override { return CallHandler("OnNPCDlgStart", EMissing::kCallFails); }
  CNPCHandle GetNpc() const { return Get<0>(); }
};
