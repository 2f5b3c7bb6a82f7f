#pragma once
// OnCountdown: a countdown of the mission has run out; the handler gets the countdown's id.

#include "kestrand/LuaState.h"
#include "missions/events/MissionEvent.h"

class CEventCountdown : public CMissionEvent {
 public:
  static constexpr uint32_t kMask = 0x40000000;
  explicit CEventCountdown(int32_t id) : CMissionEvent(kMask), m_iId(id) {}
  bool Work() override { return CallHandler("OnCountdown", EMissing::kCallFails); }
  int32_t GetId() const { return m_iId; }

 protected:
  int PushArguments(NKestrand::CLuaState& state) override {
    state.PushNumber(m_iId);
    return 1;
  }

 private:
  int32_t m_iId;
};
