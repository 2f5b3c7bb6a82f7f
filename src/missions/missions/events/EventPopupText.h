#pragma once
// OnPopupText: the question store opens a mission's question and asks for its texts; the
// handler gets a number (the store passes 0) and answers a text key (the title), a list of
// text keys (joined into the body) and a list of answer keys, made the box's texts.

#include "missions/MissionPopups.h"
#include "missions/events/MissionEvent.h"

class CEventPopupText : public CMissionEvent {
 public:
  static constexpr uint32_t kMask = 0x40;
  CEventPopupText(int32_t number, SPopupText& texts) : CMissionEvent(kMask), m_iNumber(number), m_rTexts(texts) {}
  bool Work() override { return CallHandler("OnPopupText", EMissing::kCallFails, 3); }

 protected:
  int PushArguments(NKestrand::CLuaState& state) override;
  void ReadResults(NKestrand::CLuaState& state, int first) override;

 private:
  int32_t m_iNumber;
  SPopupText& m_rTexts;
};
