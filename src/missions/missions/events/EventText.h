#pragma once
// OnText: a character's dialog asks the mission for its page; the handler gets the character
// and the trader and answers the dialog type, a list of text keys (formatted and joined into
// the page's text) and a list of answer keys (each formatted into one answer).

#include "Simulation/Templates/Handles.h"
#include "missions/NPCDialogData.h"
#include "missions/events/MissionEvent.h"

class CEventText : public CMissionEvent {
 public:
  static constexpr uint32_t kMask = 0x8;
  CEventText(CNPCHandle npc, CHaendlerHandle trader, CNPCDialogData& page)
      : CMissionEvent(kMask), m_Npc(npc), m_Trader(trader), m_rPage(page) {}
  bool Work() override {
    m_rPage.Clear();
    return CallHandler("OnText", EMissing::kScriptError, 3);
  }

 protected:
  int PushArguments(NKestrand::CLuaState& state) override;
  void ReadResults(NKestrand::CLuaState& state, int first) override;

 private:
  CNPCHandle m_Npc;
  CHaendlerHandle m_Trader;
  CNPCDialogData& m_rPage;
};
