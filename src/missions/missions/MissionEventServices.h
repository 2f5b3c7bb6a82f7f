#pragma once
// Where the game raises the mission events: one function per occasion, and the seams of the
// world and the convoys (OnPauseGame, OnPlayerLevelUp, the convoys' town visits and end), which
// the plug-in "MissionEvents" connects once the question store stands; the interface connects
// its OnGameMenu hook and the question store's mission popups to them at the same time (the
// connect listener). The world's link (Simulation/MissionLink.h: the automatic battle, the sea
// markers, a trader's visit, the build menu, the handler's offers and reset) stands whenever the
// missions are part of the program.

#include <cstdint>
#include <string>

#include "Simulation/MissionLink.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/WorldServices.h"
#include "missions/MissionPopups.h"

class CMissionEvent;

class CMissionEventServices : public IWorldMissions, public IShipMissions, public IMissionLink {
 public:
  void TriggerPauseGame(bool paused) override { RaisePauseGame(paused); }
  void TriggerPlayerLevelUp(uint8_t rank) override { RaisePlayerLevelUp(rank); }
  void TriggerBattleShipStatus(CSchiffHandle ship, int32_t status) override { RaiseBattleShipStatus(ship, status); }
  void TriggerConvoyLeaveTown(CConvoyHandle convoy, CStadtHandle town) override { RaiseConvoyLeaveTown(convoy, town); }
  void TriggerConvoyDestroy(CConvoyHandle convoy) override { RaiseConvoyDestroy(convoy); }
  void TriggerConvoyEnterTown(CConvoyHandle convoy, CStadtHandle town) override { RaiseConvoyEnterTown(convoy, town); }
  void TriggerConvoyMerge(CConvoyHandle convoy, CConvoyHandle target) override { RaiseConvoyMerge(convoy, target); }

  void TriggerSeaBattleStart(CBattleHandle battle) override;
  void TriggerSeaBattleEnd(CConvoyHandle winner, CConvoyHandle loser, const CConvoyBattleReport& winnerReport,
                           const CConvoyBattleReport& loserReport, const CConvoyBattleReport& raided) override;
  void TriggerTraderEnterTown(CHaendlerHandle trader, CStadtHandle town) override {
    RaiseTraderEnterTown(trader, town);
  }
  void TriggerGameMenu(int32_t menu, int32_t submenu, bool open, int32_t first, int32_t second) override {
    RaiseGameMenu(menu, submenu, open, first, second);
  }
  void TriggerTownBattleEnd(CConvoyHandle attacker, CStadtHandle town, bool landAttack, bool attackerWins,
                            bool annexation) override {
    RaiseTownBattleEnd(attacker, town, landAttack, attackerWins, annexation);
  }
  void TriggerIslandBattleStart(CBattleHandle battle) override { RaiseIslandBattleStart(battle); }
  void TriggerIslandBattleEnd(CBattleHandle battle, bool flag) override { RaiseIslandBattleEnd(battle, flag); }
  void TriggerSeaMarkerDelete(CEventSource& source, CSeaMarkerHandle marker) override;
  void TriggerSeaMarkerTrigger(CEventSource& source, CSeaMarkerHandle marker, CConvoyHandle convoy) override;
  bool FireMissionTimer(CMissionHandle mission, CEventHandle timer, bool playTime) override;
  void EndScriptTimer(const std::string& script) override;
  void OfferMissions(CStadtHandle town, CHaendlerHandle trader) override;
  void ResetMissions() override;

  void Connect();
  void Disconnect();
  // Called with true at the end of Connect and with false at the end of Disconnect: the
  // interface's hooks answered by the missions come and go with them. Null: none.
  using ConnectListener = void (*)(bool connected);
  static void SetConnectListener(ConnectListener listener);

  // On the world's event source.
  static void RaiseWorld(CMissionEvent& event);
  static void RaisePauseGame(bool paused);
  static void RaisePlayerLevelUp(uint8_t rank);
  static void RaiseTraderEnterTown(CHaendlerHandle trader, CStadtHandle town);
  static void RaiseGameMenu(int32_t menu, int32_t submenu, bool open, int32_t first = -1, int32_t second = -1);
  static void RaiseBattleShipStatus(CSchiffHandle ship, int32_t status);
  static void RaiseTownBattleEnd(CConvoyHandle attacker, CStadtHandle town, bool landAttack, bool attackerWins,
                                 bool annexation);
  static void RaiseIslandBattleStart(CBattleHandle battle);
  static void RaiseIslandBattleEnd(CBattleHandle battle, bool flag);
  // On the convoy's own source (and, for a town entry, then on the world's).
  static void RaiseConvoyLeaveTown(CConvoyHandle convoy, CStadtHandle town);
  static void RaiseConvoyDestroy(CConvoyHandle convoy);
  static void RaiseConvoyEnterTown(CConvoyHandle convoy, CStadtHandle town);
  static void RaiseConvoyMerge(CConvoyHandle convoy, CConvoyHandle target);
  // Directly to a mission, for the question store's mission questions (types 21 and 23): the
  // texts of the question (false when the mission is gone) and the player's answer.
  static bool AskPopupTexts(CMissionHandle mission, int32_t number, SPopupText& texts);
  static void ReportPopupAnswer(CMissionHandle mission, int32_t question, int32_t answer);
};
