#pragma once
// OnVoice: a mission character's dialog asks which voice file to play; the handler gets the
// character and answers a string. A script without the handler gives no voice.

#include <string>

#include "Simulation/Templates/Handles.h"
#include "kestrand/LuaCast.h"
#include "missions/events/MissionEvent.h"

class CEventVoice : public CMissionEvent {
 public:
  static constexpr uint32_t kMask = 0x2;
  explicit CEventVoice(CNPCHandle npc) : CMissionEvent(kMask), m_Npc(npc) {}
  bool Work() override {
    m_sVoice.clear();
    return CallHandler("OnVoice", EMissing::kNoEffect, 1);
  }
  CNPCHandle GetNpc() const { return m_Npc; }
  const std::string& GetVoice() const { return m_sVoice; }

 protected:
  int PushArguments(NKestrand::CLuaState& state) override {
    state.PushNumber(static_cast<int32_t>(m_Npc.GetValue()));
    return 1;
  }
  void ReadResults(NKestrand::CLuaState& state, int first) override {
    m_sVoice = NKestrand::lua_cast<const char*>(state, first);
  }

 private:
  CNPCHandle m_Npc;
  std::string m_sVoice;
};
