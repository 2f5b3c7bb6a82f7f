#pragma once
// OnNPCDlgEnd: the dialog of a mission character ended; the handler gets the character.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "missions/events/MissionEvent.h"

class CEventNPCDlgEnd : public TArgumentEvent<CNPCHandle> {
 public:
  static constexpr uint32_t kMask = 0x20000;
  explicit CEventNPCDlgEnd(CNPCHandle npc) : TArgumentEvent(kMask, npc) {}
  bool Work() override { return CallHandler("OnNPCDlgEnd", EMissing::kCallFails); }
  CNPCHandle GetNpc() const { return Get<0>(); }
};
