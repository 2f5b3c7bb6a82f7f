#pragma once
// OnIslandBattleStart and OnIslandBattleEnd: a battle at a pirates' island began or ended; the
// handlers get the battle's first convoy, its island and (at the end) a flag. The battle and
// its island must exist.

#include "Simulation/Templates/Handles.h"
#include "missions/events/MissionEvent.h"

class CEventIslandBattleStart : public CMissionEvent {
 public:
  static constexpr uint32_t kMask = 0x1000000;
  explicit CEventIslandBattleStart(CBattleHandle battle) : CMissionEvent(kMask), m_Battle(battle) {}
  bool Work() override;
  CBattleHandle GetBattle() const { return m_Battle; }

 protected:
  int PushArguments(NKestrand::CLuaState& state) override;
  CBattleHandle m_Battle;
};

class CEventIslandBattleEnd : public CEventIslandBattleStart {
 public:
  static constexpr uint32_t kMask = 0x20000000;
  CEventIslandBattleEnd(CBattleHandle battle, bool flag) : CEventIslandBattleStart(battle), m_bFlag(flag) {
    SetMask(kMask);
  }
  bool Work() override;

 protected:
  int PushArguments(NKestrand::CLuaState& state) override;

 private:
  bool m_bFlag;
};
