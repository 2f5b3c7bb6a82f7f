#pragma once
// OnPopupClose: the player answered a mission question; the handler gets the question's number
// and the answer (0 first button, 1 second, 2 third).

#include <cstdint>

#include "missions/events/MissionEvent.h"

class CEventPopupClose : public TArgumentEvent<int32_t, int32_t> {
 public:
  static constexpr uint32_t kMask = 0x80;
  CEventPopupClose(int32_t question, int32_t answer) : TArgumentEvent(kMask, question, answer) {}
  bool Work() override { return CallHandler("OnPopupClose", EMissing::kCallFails); }
  int32_t GetQuestion() const { return Get<0>(); }
  int32_t GetAnswer() const { return Get<1>(); }
};
