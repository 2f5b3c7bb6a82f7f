#pragma once
// Where the game raises the mission events: one function per occasion, and the seams of the
// world and the convoys (OnPauseGame, OnPlayerLevelUp, the convoys' town visits and end) and
// the interface's OnGameMenu hook and the question store's mission popups answered by them.
// The plug-in "MissionEvents" connects them once the question store stands.

#include <cstdint>

#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/WorldServices.h"
#include "missions/events/EventPopupText.h"

class CMissionEvent;
struct SQuestionHooks;

class CMissionEventServices : public IWorldMissions, public IShipMissions {
 public:
  void TriggerPauseGame(bool paused) override { RaisePauseGame(paused); }
  void TriggerPlayerLevelUp(uint8_t rank) override { RaisePlayerLevelUp(rank); }
  void TriggerBattleShipStatus(CSchiffHandle ship, int32_t status) override { RaiseBattleShipStatus(ship, status); }
  void TriggerConvoyLeaveTown(CConvoyHandle convoy, CStadtHandle town) override { RaiseConvoyLeaveTown(convoy, town); }
  void TriggerConvoyDestroy(CConvoyHandle convoy) override { RaiseConvoyDestroy(convoy); }
  void TriggerConvoyEnterTown(CConvoyHandle convoy, CStadtHandle town) override { RaiseConvoyEnterTown(convoy, town); }

  void Connect();
  void Disconnect();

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
  // Directly to a mission, for the question store's mission questions (types 21 and 23): the
  // texts of the question (false when the mission is gone) and the player's answer.
  static bool AskPopupTexts(CMissionHandle mission, int32_t number, SPopupText& texts);
  static void ReportPopupAnswer(CMissionHandle mission, int32_t question, int32_t answer);
  // Points a question store's popup hooks at the two above (null hooks with `connect` false).
  static void ConnectPopups(SQuestionHooks& hooks, bool connect);
};
