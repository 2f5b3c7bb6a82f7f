#pragma once
// OnSeaBattleStart: a battle at sea began; the handler gets the battle's two convoys and 1 when
// it is the automatic battle. A battle at a town is no sea battle: its Work throws.

#include "Simulation/Templates/Handles.h"
#include "missions/events/MissionEvent.h"

class CEventSeaBattleStart : public CMissionEvent {
 public:
  static constexpr uint32_t kMask = 0x800000;
  explicit CEventSeaBattleStart(CBattleHandle battle) : CMissionEvent(kMask), m_Battle(battle) {}
  bool Work() override;
  CBattleHandle GetBattle() const { return m_Battle; }

 protected:
  int PushArguments(NKestrand::CLuaState& state) override;

 private:
  CBattleHandle m_Battle;
};
