#pragma once
// OnPopupText: the question store opens a mission's question and asks for its texts; the
// handler gets a number (the store passes 0) and answers a text key (the title), a list of
// text keys (joined into the body) and a list of answer keys.

#include <string>
#include <vector>

#include "missions/events/MissionEvent.h"

class CEventPopupText : public CMissionEvent {
 public:
  static constexpr uint32_t kMask = 0x40;
  struct STexts {
    std::u16string title;
    std::u16string body;
    std::vector<std::u16string> answers;
  };
  CEventPopupText(int32_t number, STexts& texts) : CMissionEvent(kMask), m_iNumber(number), m_rTexts(texts) {}
  bool Work() override { return CallHandler("OnPopupText", EMissing::kCallFails, 3); }

 protected:
  int PushArguments(NKestrand::CLuaState& state) override;
  void ReadResults(NKestrand::CLuaState& state, int first) override;

 private:
  int32_t m_iNumber;
  STexts& m_rTexts;
};
