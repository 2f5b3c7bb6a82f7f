#pragma once
// OnNPCFeedback: a mission character asks for the mission's feedback in its dialog; the handler
// gets the character.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "missions/events/MissionEvent.h"

class CEventNPCFeedback : public TArgumentEvent<CNPCHandle> {
 public:
  static constexpr uint32_t kMask = 0x400000;
  explicit CEventNPCFeedback(CNPCHandle npc) : TArgumentEvent(kMask, npc) {}
  bool Work() override { return CallHandler("OnNPCFeedback", EMissing::kScriptError); }
  CNPCHandle GetNpc() const { return Get<0>(); }
};
