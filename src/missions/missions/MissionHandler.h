#pragma once
// The single handler of the running missions (a THandler of CMission elements, handle kind 5):
// it creates missions, offers tavern and governor missions to a trader who enters a town,
// answers the event sources (IMissionCalls) and resets the missions with the game.

#include <string>
#include <vector>

#include "Simulation/EventSource.h"
#include "Simulation/Random.h"
#include "Simulation/SaveParts.h"
#include "Simulation/Templates/Handles.h"
#include "missions/Mission.h"

class CMissionCreateInfo;
class MemStream;

class CMissionHandler : public THandler<CMission, CMissionHandle>, public IMissionCalls {
 public:
  CMissionHandler();
  ~CMissionHandler() override;

  // Creates and initialises a mission; the invalid mission handle when its script refuses or
  // ends it in OnCreate. A mission whose OnInit or OnCreate fails is removed before the
  // failure goes on.
  CMissionHandle CreateMission(const CMissionCreateInfo& info);
  // A trader entered a town for the first time: at most one tavern and one governor mission,
  // each the first script in a shuffled order whose OnInit accepts the town and trader.
  void OfferMissions(CStadtHandle town, CHaendlerHandle trader);
  // Before a new game or a load: the "Missions" environment set up afresh, every mission gone.
  void Reset();
  // The mission section of a save: the script configuration path, GLOBALS as table text and
  // the handler with its missions. Reading sets the missions up afresh, loads the saved
  // configuration, takes the texts as data and recounts the scripts' T_COUNT from the pending
  // script timers; a section it cannot take throws CLoadExeption.
  void MemoryWrite(MemStream& stream);
  void MemoryRead(MemStream& stream, uint32_t version);
  // The start scripts of the configuration (new games only).
  void RunStartScripts() { CMission::RunStartScripts(); }

  // Whether the NPC owns a mission that is offering or running.
  bool OwnsOpenMission(CNPCHandle npc);

  // The event sources' view.
  bool IsLive(CMissionHandle mission) const override { return GetElement(mission) != nullptr; }
  std::string GetScriptName(CMissionHandle mission) const override;
  void Call(CMissionHandle mission, CMissionEventBase& event) override;

  // The order in which a visit tries the eligible scripts of a list: position by position, a
  // draw of the generator modulo the names left picks the next, the last left fills its place.
  static void ShuffleScriptNames(std::vector<std::string>& names, CRandom& random);

 private:
  // Collects the eligible tavern (type 2) and governor (type 3) scripts in key order.
  void CollectOffers(bool tavern, bool governor, std::vector<std::string>& tavernList,
                     std::vector<std::string>& governorList);
  // Creates the first script of the list whose OnInit, asked on the scratch mission, accepts.
  void OfferFrom(const std::vector<std::string>& names, CStadtHandle town, CHaendlerHandle trader, CMission& scratch);
};

// The handler, made on first use.
CMissionHandler* GetMissionHandler();
// The save part of the missions (the missions slot of the save parts).
ISavePart& GetMissionSavePart();
// Deletes the handler (the plug-in's exit); the next GetMissionHandler makes a new one.
void DestroyMissionHandler();
