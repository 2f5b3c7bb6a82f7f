#pragma once
// What the world, the synchronisation object and the player's action queue call in the
// subsystems built on top of them. Each of those subsystems implements its interface below and
// registers it in GetWorldServices() when it starts (and clears the pointer when it ends). An
// interface that is not registered is absent: the world then holds none of those objects (their
// table does not exist or is empty), so the calls simply do not happen.
//
// Objects are passed by handle; the implementation resolves them. docs/world.md lists which
// subsystem fills which interface.

#include <cstdint>
#include <string>
#include <vector>

#include "Simulation/Fixed.h"
#include "Simulation/Templates/Handles.h"

class CNation;

// Convoys, ships, storms, the sea chart and the sea navigation.
class IWorldConvoys {
 public:
  virtual ~IWorldConvoys() = default;

  // The per-tick steps; each may remove the object it steps.
  virtual void TimeStep(CConvoyHandle convoy) = 0;
  virtual void TimeStep(CUnwetterHandle storm) = 0;
  // The sea chart's visibility pass, run on the last tick of a frame.
  virtual void UpdateVisibility() = 0;

  // The convoy's speed value (the travel times multiply it by 39).
  virtual int32_t GetSpeed(CConvoyHandle convoy) = 0;
  // The town-number list (the sea chart's town positions): its length and entry `number`
  // with its code (the nation whose founding offers it, 1..4; 0 none) and its use count (not 0
  // once a town stands there).
  virtual uint32_t GetTownNumberCount() = 0;
  virtual void GetTownNumberPosition(uint8_t number, int16_t& x, int16_t& y) = 0;
  virtual uint8_t GetTownNumberCode(uint8_t number) = 0;
  virtual uint8_t GetTownNumberUse(uint8_t number) = 0;

  // What the player's orders use.
  enum : int32_t { kStateRepairing = 3, kStateInBattle = 9 };
  virtual int32_t GetState(CConvoyHandle convoy) = 0;
  // The departure check; it may itself put a question to the player. True: the convoy may sail.
  virtual bool CheckReadyToSail(CConvoyHandle convoy) = 0;
  // A manual order switches the convoy's automatic trade route off.
  virtual void SwitchOffAutoTrade(CConvoyHandle convoy) = 0;
  virtual bool LiesInTown(CConvoyHandle convoy) = 0;
  // Sail orders; true when accepted.
  virtual bool StarteFahrtZu(CConvoyHandle convoy, CStadtHandle town) = 0;
  virtual bool SailTo(CConvoyHandle convoy, int16_t x, int16_t y) = 0;
  // Sets a course along the trader's way-point list.
  virtual void SailRoute(CConvoyHandle convoy, CHaendlerHandle listOwner) = 0;
  virtual void MarkVisible(CConvoyHandle convoy) = 0;
  virtual void SetAttackTarget(CConvoyHandle attacker, CConvoyHandle target) = 0;
  virtual CHaendlerHandle GetOwner(CConvoyHandle convoy) = 0;
  // True for a position on a water cell of the navigation grid.
  virtual bool IsSea(int16_t x, int16_t y) = 0;
  // Sets or clears the town's treasure-fleet mark by the treasure fleets lying there.
  virtual void UpdateTreasureFleetFlag(CStadtHandle town) = 0;
};

// Towns.
class IWorldTowns {
 public:
  virtual ~IWorldTowns() = default;
  virtual void GetMapPosition(CStadtHandle town, int16_t& x, int16_t& y) = 0;
  // The raw handle values of the town's npcs list, in list order.
  virtual void GetNpcs(CStadtHandle town, std::vector<uint32_t>& npcs) = 0;
  // The town's trade counter and its limit under a difficulty level.
  virtual CFixed16 GetTradeCounter(CStadtHandle town) = 0;
  virtual CFixed16 GetTradeCounterLimit(CStadtHandle town, uint8_t level) = 0;
  virtual void AlterTradeCounter(CStadtHandle town, CFixed16 delta) = 0;
  // The town's flags word (bit 0x1: governor's seat) and its population.
  enum : uint32_t { kGovernorsSeat = 0x1 };
  virtual uint32_t GetFlags(CStadtHandle town) = 0;
  virtual uint32_t GetPopulation(CStadtHandle town) = 0;
};

// Traders (the trader records and their daily step).
class IWorldTraders {
 public:
  virtual ~IWorldTraders() = default;
  virtual void DailyUpdate(CHaendlerHandle trader, uint8_t weekday) = 0;
  // The human player's trader, a trader's rank (0-16) and its cash.
  virtual CHaendlerHandle GetPlayerHandle() = 0;
  virtual int32_t GetRank(CHaendlerHandle trader) = 0;
  virtual int32_t GetMoney(CHaendlerHandle trader) = 0;
  // The trader's way-point list and the convoy it is being laid for.
  virtual CConvoyHandle GetWaypointConvoy(CHaendlerHandle trader) = 0;
  virtual void SetWaypointConvoy(CHaendlerHandle trader, CConvoyHandle convoy) = 0;
  virtual void ClearWaypoints(CHaendlerHandle trader) = 0;
  virtual void AppendWaypoint(CHaendlerHandle trader, int16_t x, int16_t y) = 0;
  virtual bool HasWaypoints(CHaendlerHandle trader) = 0;
};

// The four colonial nations; the world owns the objects, this makes and deletes them.
class IWorldNations {
 public:
  virtual ~IWorldNations() = default;
  virtual CNation* CreateNation(uint8_t index) = 0;
  virtual void DeleteNation(CNation* nation) = 0;
  virtual void DailyUpdate(CNation& nation) = 0;
  // What the towns and the traders ask of a nation that exists (index 0..3).
  virtual bool IsAtWar(uint8_t nation, uint8_t other) = 0;
  // The nation's list of traders: appended when not listed yet, and removed.
  virtual void AddTrader(uint8_t nation, CHaendlerHandle trader) = 0;
  virtual void RemoveTrader(uint8_t nation, CHaendlerHandle trader) = 0;
  // The nation's list of towns.
  virtual void AddTown(uint8_t nation, CStadtHandle town) = 0;
  virtual void RemoveTown(uint8_t nation, CStadtHandle town) = 0;
  // The nation's summed daily demand of a goods and its total population.
  virtual uint32_t GetDemand(uint8_t nation, uint8_t goods) = 0;
  virtual uint32_t GetPopulation(uint8_t nation) = 0;
};

// The NPC handler.
class IWorldNpcs {
 public:
  virtual ~IWorldNpcs() = default;
  enum : int32_t { kCaptainForHire = 12, kPirate = 13 };
  // A new NPC of an element type in a town.
  virtual CNPCHandle Create(int32_t type, CStadtHandle town) = 0;
  // A captain for hire (type 12) in a town, offering the captain; the unset handle when none
  // was made.
  virtual CNPCHandle CreateCaptain(CStadtHandle town, CCaptainHandle captain) = 0;
  // The family of a governor (element type 9, given the governor's NPC): the new game makes
  // one in every governor's seat. None while the characters do not make one.
  virtual CNPCHandle CreateGovernorFamily(CNPCHandle) { return CNPCHandle(); }
  virtual bool Exists(CNPCHandle npc) = 0;
  virtual int32_t GetType(CNPCHandle npc) = 0;
  virtual CStadtHandle GetTown(CNPCHandle npc) = 0;
  // The captain a captain for hire offers (unset for other NPCs).
  virtual CCaptainHandle GetCaptain(CNPCHandle npc) = 0;
  // The NPC's trader (unset when none).
  virtual CHaendlerHandle GetTrader(CNPCHandle npc) = 0;
  // A pirate whose deal with the player is concluded (the first handle of its dialog is set).
  virtual bool IsEngaged(CNPCHandle npc) = 0;
  virtual void SetTown(CNPCHandle npc, CStadtHandle town) = 0;
  // Removes the NPC; refused (an exception) while the player talks to it.
  virtual void Destroy(CNPCHandle npc) = 0;
  // Removes the NPC whatever the player is doing (the town's new masters replace its governor):
  // a conversation with it ends first, as if the player had left it.
  virtual void Dismiss(CNPCHandle npc) { Destroy(npc); }
  // Destroys every NPC (world reset).
  virtual void Clear() = 0;
  // The world's single NPC of an element type (3..8: general, treasurer, building master and
  // the three church characters), moved to the town; the unset handle when there is none.
  virtual CNPCHandle GetWandering(uint8_t type, CStadtHandle town) = 0;
  // The NPC's own test whether the player may take it as his wife.
  virtual bool AcceptsMarriage(CNPCHandle npc) = 0;
};

// Captains.
class IWorldCaptains {
 public:
  virtual ~IWorldCaptains() = default;
  // A captain's daily wages in gold; 0 for a handle that names no captain.
  virtual int32_t GetWages(CCaptainHandle captain) = 0;
  // A captain for hire in the town's tavern, with names drawn for the nation.
  virtual void CreateTavernCaptain(CStadtHandle town, uint8_t skillPoints, uint8_t nation) = 0;
};

// Running battles.
class IWorldBattles {
 public:
  virtual ~IWorldBattles() = default;
  // One step of the battle; true when it holds the world in this tick.
  virtual bool Step(CBattleHandle battle) = 0;
  // Runs when the battle's step held the world: a battle with a played sea battle lets the
  // sea-battle feature of the engine extension know.
  virtual void OnWorldHeld(CBattleHandle battle) = 0;
  // False while the battle forbids saving.
  virtual bool AllowsSave(CBattleHandle battle) = 0;
};

// Letters and chronicle entries.
class IWorldLetters {
 public:
  virtual ~IWorldLetters() = default;
  virtual void DailyStep() = 0;
};

// Missions: what they raise on the world's mission-event source.
class IWorldMissions {
 public:
  virtual ~IWorldMissions() = default;
  // The mission event OnPauseGame (1 paused, 0 running).
  virtual void TriggerPauseGame(bool paused) = 0;
  // The mission event OnPlayerLevelUp with the player's new rank.
  virtual void TriggerPlayerLevelUp(uint8_t rank) = 0;
  // The mission event OnBattleShipStatus: a ship of the played sea battle was lost (0), left the
  // battle (3), was captured (6) or fled past the arena's edge (7).
  virtual void TriggerBattleShipStatus(CSchiffHandle ship, int32_t status) = 0;
};

// The queue of questions to the player.
class IWorldQuestions {
 public:
  virtual ~IWorldQuestions() = default;
  enum : int32_t { kStopRepair = 35 };
  virtual bool HasPendingQuestion() = 0;
  // Puts a question to the player; gives its running id (0, 1, 2, ... in the order asked), the
  // id an element that asked keeps until its answer comes, or -1 when nothing was asked.
  virtual int32_t AddQuestion(int32_t type, uint32_t subject, uint32_t first, uint32_t second) = 0;
  // Every question gone (the game is reset).
  virtual void Clear() {}
};

// The game information record and the save games.
class IWorldGame {
 public:
  virtual ~IWorldGame() = default;
  virtual uint32_t GetStartTime() = 0;
  virtual uint8_t GetLevel() = 0;
  virtual void SetLevel(uint8_t level) = 0;
  // The town shown when the game was saved or set up (-1 none), the sea chart's view origin
  // and the selected convoy.
  virtual int32_t GetTown() = 0;
  virtual void GetViewPosition(uint16_t& x, uint16_t& y) = 0;
  virtual CConvoyHandle GetSelectedConvoy() = 0;
  // Saves the running game under the name; false when it could not.
  virtual bool SaveGame(const std::string& name) = 0;
};

struct SWorldServices {
  IWorldConvoys* convoys = nullptr;
  IWorldTowns* towns = nullptr;
  IWorldTraders* traders = nullptr;
  IWorldNations* nations = nullptr;
  IWorldNpcs* npcs = nullptr;
  IWorldBattles* battles = nullptr;
  IWorldLetters* letters = nullptr;
  IWorldMissions* missions = nullptr;
  IWorldQuestions* questions = nullptr;
  IWorldGame* game = nullptr;
  IWorldCaptains* captains = nullptr;
};

SWorldServices& GetWorldServices();
