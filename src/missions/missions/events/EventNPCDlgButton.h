#pragma once
// OnNPCDlgButton: an answer of a mission character's dialog was chosen; the handler gets the
// character and two numbers.

#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "missions/events/MissionEvent.h"

class CEventNPCDlgButton : public TArgumentEvent<CNPCHandle, int32_t, int32_t> {
 public:
  static constexpr uint32_t kMask = 0x100;
  CEventNPCDlgButton(CNPCHandle npc, int32_t first, int32_t second) : TArgumentEvent(kMask, npc, first, second) {}
  bool Work() override { return CallHandler("OnNPCDlgButton", EMissing::kScriptError); }
  CNPCHandle GetNpc() const { return Get<0>(); }
  int32_t GetFirst() const { return Get<1>(); }
  int32_t GetSecond() const { return Get<2>(); }
};
