#pragma once
// OnTownBattleEnd: a battle for a town ended; the handler gets a table {attacker, town,
// land_attack, attacker_wins, annexation}.

#include "Simulation/Templates/Handles.h"
#include "missions/events/MissionEvent.h"

class CEventTownBattleEnd : public CMissionEvent {
 public:
  static constexpr uint32_t kMask = 0x8000000;
  CEventTownBattleEnd(CConvoyHandle attacker, CStadtHandle town, bool landAttack, bool attackerWins, bool annexation)
      : CMissionEvent(kMask),
        m_Attacker(attacker),
        m_Town(town),
        m_bLandAttack(landAttack),
        m_bAttackerWins(attackerWins),
        m_bAnnexation(annexation) {}
  bool Work() override { return CallHandler("OnTownBattleEnd", EMissing::kScriptError); }

 protected:
  int PushArguments(NKestrand::CLuaState& state) override;

 private:
  CConvoyHandle m_Attacker;
  CStadtHandle m_Town;
  bool m_bLandAttack;
  bool m_bAttackerWins;
  bool m_bAnnexation;
};
