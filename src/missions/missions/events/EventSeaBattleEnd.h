#pragma once
// OnSeaBattleEnd: a battle at sea is over; the handler gets the winner's and the loser's
// convoy and a table {raided, winner, loser}, each {goods (0..19), sailors, cannons, ships}:
// the loot and the two sides' losses, from the battle's reports.

#include "Simulation/Templates/Handles.h"
#include "missions/events/MissionEvent.h"

class CConvoyBattleReport;

class CEventSeaBattleEnd : public CMissionEvent {
 public:
  static constexpr uint32_t kMask = 0x80000;
  CEventSeaBattleEnd(CConvoyHandle winner, CConvoyHandle loser, const CConvoyBattleReport& winnerReport,
                     const CConvoyBattleReport& loserReport, const CConvoyBattleReport& raided)
      : CMissionEvent(kMask), m_Winner(winner), m_Loser(loser), m_rWinner(winnerReport), m_rLoser(loserReport), m_rRaided(raided) {}
  bool Work() override { return CallHandler("OnSeaBattleEnd", EMissing::kScriptError); }
  CConvoyHandle GetWinner() const { return m_Winner; }
  CConvoyHandle GetLoser() const { return m_Loser; }

 protected:
  int PushArguments(NKestrand::CLuaState& state) override;

 private:
  CConvoyHandle m_Winner;
  CConvoyHandle m_Loser;
  const CConvoyBattleReport& m_rWinner;
  const CConvoyBattleReport& m_rLoser;
  const CConvoyBattleReport& m_rRaided;
};
