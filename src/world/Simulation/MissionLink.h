#pragma once
// The world's way to the missions above it: the mission events it raises (the automatic
// battle's sea battles, a sea marker's removal and trigger, a trader entering a town, the build
// menu, the missions' timers running out) and what it asks of the mission handler (the offers
// of a trader's visit, the reset of a new game). The missions connect it when their code is
// part of the program, at static initialisation, so that it stands from the start; without the
// missions nothing is raised, offered or reset, and a mission's timer finds no mission.

#include <cstdint>
#include <string>

#include "Simulation/Templates/Handles.h"

class CConvoyBattleReport;
class CEventSource;

class IMissionLink {
 public:
  virtual ~IMissionLink() = default;
  // On the world's event source.
  virtual void TriggerSeaBattleStart(CBattleHandle battle) = 0;
  virtual void TriggerSeaBattleEnd(CConvoyHandle winner, CConvoyHandle loser, const CConvoyBattleReport& winnerReport,
                                   const CConvoyBattleReport& loserReport, const CConvoyBattleReport& raided) = 0;
  virtual void TriggerTraderEnterTown(CHaendlerHandle trader, CStadtHandle town) = 0;
  virtual void TriggerGameMenu(int32_t menu, int32_t submenu, bool open, int32_t first, int32_t second) = 0;
  // OnTownBattleEnd: a battle for a town ended.
  virtual void TriggerTownBattleEnd(CConvoyHandle attacker, CStadtHandle town, bool landAttack, bool attackerWins,
                                    bool annexation) {
    (void)attacker, (void)town, (void)landAttack, (void)attackerWins, (void)annexation;
  }
  // OnIslandBattleStart and OnIslandBattleEnd (with the flag: no tower of the island stands).
  virtual void TriggerIslandBattleStart(CBattleHandle battle) { (void)battle; }
  virtual void TriggerIslandBattleEnd(CBattleHandle battle, bool flag) { (void)battle, (void)flag; }
  // On the sea marker's own event source.
  virtual void TriggerSeaMarkerDelete(CEventSource& source, CSeaMarkerHandle marker) = 0;
  virtual void TriggerSeaMarkerTrigger(CEventSource& source, CSeaMarkerHandle marker, CConvoyHandle convoy) = 0;
  // OnTimer with the timer's handle to the mission whose game-time timer (or, with playTime,
  // play-time timer) ran out; false when that mission is gone.
  virtual bool FireMissionTimer(CMissionHandle mission, CEventHandle timer, bool playTime) = 0;
  // A script's cool-down timer ran out: its T_COUNT falls by one.
  virtual void EndScriptTimer(const std::string& script) = 0;
  // The missions a trader's visit to a town offers.
  virtual void OfferMissions(CStadtHandle town, CHaendlerHandle trader) = 0;
  // Every mission gone, with its script environment (the game is reset).
  virtual void ResetMissions() = 0;
};

// Null while no missions are connected.
IMissionLink*& GetMissionLink();
