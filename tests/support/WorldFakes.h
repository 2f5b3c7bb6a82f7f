/*
 * The constructor resets the world, installs a fake table in the town, convoy, trader, battle and
 * storm tables, sets the scheduler's clock to the world's game time, clears all events and
 * registers itself as every world service. The interface methods then answer from public maps
 * keyed by handle value, which tests fill directly, and record side effects as strings in log,
 * which Take hands back and empties. The hooks onConvoyStep and onSail let a test act in the
 * middle of a call. The destructor resets and uninstalls everything and frees the nations it made.
 */
#pragma once
// A world for tests: every world table made of small test objects, and every service the
// world, the synchronisation and the action queue call played by one recording fake. The
// fake registers itself on construction and leaves an empty world behind on destruction.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Simulation/Events/EventSystem.h"
#include "Simulation/Nation.h"
#include "Simulation/Templates/SimuArrayFixed.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"

// A table entry that holds nothing but its handle; Save and Load write and read only that handle,
// so a save round trip restores each entry's identity.
template <class H>
class TFakeObject {
 public:
  explicit TFakeObject(H handle) : m_Handle(handle) {}
  H GetHandle() const { return m_Handle; }
  void Save(MemStream& stream) const { m_Handle.MemoryWrite(stream); }
  // The second argument is ignored.
  void Load(MemStream& stream, uint32_t) { m_Handle.MemoryRead(stream); }

 private:
  H m_Handle;
};
template <class H>
using TFakeTable = SimuArrayFixed<TFakeObject<H>, H>;

// By default a convoy is ready, accepts every sailing order and has speed 10.
struct SFakeConvoy {
  int32_t state = 0;
  bool ready = true;
  bool inTown = false;
  CHaendlerHandle owner{};
  int32_t speed = 10;
  bool accepts = true;
};
// Per town data: the position, the NPC values GetNpcs reports, the counter AlterTradeCounter
// changes, and the rank used by GetTradeCounterLimit.
struct SFakeTown {
  int16_t x = 0, y = 0;
  std::vector<uint32_t> npcs;
  CFixed16 counter;
  int32_t rank = 0;
  uint32_t flags = 0;
  uint32_t population = 0;
};
// AddNpc fills the first four members in this order; captain stays unset except for CreateCaptain.
struct SFakeNpc {
  int32_t type = 0;
  CHaendlerHandle trader{};
  bool engaged = false;
  CStadtHandle town{};
  CCaptainHandle captain{};
};
struct SFakeBattle {
  // What Step returns for this battle.
  bool holds = false;
  bool allowsSave = true;
};
struct SFakeWaypoints {
  CConvoyHandle convoy{};
  std::vector<std::pair<int16_t, int16_t>> points;
};
// A question as AddQuestion receives it; the defaulted equality lets a test compare with expected
// questions.
struct SFakeQuestion {
  int32_t type;
  uint32_t subject, first, second;
  friend bool operator==(const SFakeQuestion&, const SFakeQuestion&) = default;
};


class CFakeWorld : public IWorldConvoys,
                   public IWorldTowns,
                   public IWorldTraders,
                   public IWorldNations,
                   public IWorldNpcs,
                   public IWorldBattles,
                   public IWorldLetters,
                   public IWorldMissions,
                   public IWorldQuestions,
                   public IWorldGame {
 public:
  CFakeWorld() {
    CWelt& world = GetWelt();
    // Reset first, so no objects from an earlier world remain in the tables being replaced.
    world.Reset();
    towns = &world.Towns().Install<TFakeTable<CStadtHandle>>();
    convoyTable = &world.Convoys().Install<TFakeTable<CConvoyHandle>>();
    traderTable = &world.Traders().Install<TFakeTable<CHaendlerHandle>>();
    battleTable = &world.Battles().Install<TFakeTable<CBattleHandle>>();
    stormTable = &world.Storms().Install<TFakeTable<CUnwetterHandle>>();
    GetEventSystem().SetWorldClock([] { return GetWelt().GetGameTime(); });
    GetEventSystem().Clear();
    SWorldServices& s = GetWorldServices();
    // The ten pointers fill the members of SWorldServices in declaration order, all with this
    // fake.
    s = {this, this, this, this, this, this, this, this, this, this};
  }
  ~CFakeWorld() override {
    CWelt& world = GetWelt();
    // The world is reset while the services still point at this fake; the services are then
    // cleared before the tables are uninstalled.
    world.Reset();
    GetWorldServices() = {};
    world.Towns().Uninstall();
    world.Convoys().Uninstall();
    world.Traders().Uninstall();
    world.Battles().Uninstall();
    world.Storms().Uninstall();
    // Frees the nations CreateNation made that DeleteNation has not already freed.
    for (auto& [nation, _] : liveNations) delete nation;
    GetEventSystem().Clear();
  }

  // Objects in the world's tables.
  CStadtHandle AddTown(int16_t x, int16_t y) {
    // Only the table entry and its position are made; the rest of the town data keeps its
    // defaults.
    const CStadtHandle town = towns->Insert();
    townData[town.GetValue()].x = x;
    townData[town.GetValue()].y = y;
    return town;
  }
  CConvoyHandle AddConvoy(SFakeConvoy data = {}) {
    const CConvoyHandle convoy = convoyTable->Insert();
    convoyData[convoy.GetValue()] = data;
    return convoy;
  }
  CHaendlerHandle AddTrader() { return traderTable->Insert(); }
  CBattleHandle AddBattle(SFakeBattle data = {}) {
    const CBattleHandle battle = battleTable->Insert();
    battleData[battle.GetValue()] = data;
    return battle;
  }
  CUnwetterHandle AddStorm() { return stormTable->Insert(); }
  // NPCs live only in npcData, not in any world table; each gets the next counter value and is
  // added to its town's NPC list. The counter is 16 bits, so it wraps after 65,536 NPCs.
  CNPCHandle AddNpc(CStadtHandle town, int32_t type, CHaendlerHandle trader, bool engaged = false) {
    const CNPCHandle npc = CNPCHandle::Make(nextNpc++, 1);
    npcData[npc.GetValue()] = {type, trader, engaged, town};
    townData[town.GetValue()].npcs.push_back(npc.GetValue());
    return npc;
  }
  void Note(std::string what) { log.push_back(std::move(what)); }
  // Hands back everything noted since the previous Take and leaves the log empty.
  std::vector<std::string> Take() { return std::exchange(log, {}); }

  // IWorldConvoys
  void TimeStep(CConvoyHandle convoy) override {
    // Notes use the handle's index while the data maps are keyed by its value.
    Note("convoy " + std::to_string(convoy.GetIndex()));
    if (onConvoyStep) onConvoyStep(convoy);
  }
  void TimeStep(CUnwetterHandle storm) override { Note("storm " + std::to_string(storm.GetIndex())); }
  void UpdateVisibility() override { Note("visibility"); }
  // The maps are read with operator[], so an unknown convoy gets a default entry and reads as
  // speed 10, ready and accepting.
  int32_t GetSpeed(CConvoyHandle convoy) override { return convoyData[convoy.GetValue()].speed; }
  uint32_t GetTownNumberCount() override { return static_cast<uint32_t>(townNumbers.size()); }
  void GetTownNumberPosition(uint8_t number, int16_t& x, int16_t& y) override {
    x = townNumbers[number].first;
    y = townNumbers[number].second;
  }
  // Numbers beyond the end of the vector read as 0.
  uint8_t GetTownNumberCode(uint8_t number) override { return number < townCodes.size() ? townCodes[number] : 0; }
  uint8_t GetTownNumberUse(uint8_t number) override { return number < townUses.size() ? townUses[number] : 0; }
  int32_t GetState(CConvoyHandle convoy) override { return convoyData[convoy.GetValue()].state; }
  bool CheckReadyToSail(CConvoyHandle convoy) override { return convoyData[convoy.GetValue()].ready; }
  void SwitchOffAutoTrade(CConvoyHandle convoy) override { Note("autotrade off " + Id(convoy)); }
  bool LiesInTown(CConvoyHandle convoy) override { return convoyData[convoy.GetValue()].inTown; }
  bool StarteFahrtZu(CConvoyHandle convoy, CStadtHandle town) override {
    Note("sail " + Id(convoy) + " to town " + std::to_string(town.GetIndex()));
    return convoyData[convoy.GetValue()].accepts;
  }
  bool SailTo(CConvoyHandle convoy, int16_t x, int16_t y) override {
    Note("sail " + Id(convoy) + " to " + std::to_string(x) + "," + std::to_string(y));
    // The hook runs after the note and before the answer is returned.
    if (onSail) onSail();
    return convoyData[convoy.GetValue()].accepts;
  }
  void SailRoute(CConvoyHandle convoy, CHaendlerHandle trader) override {
    // The note gives how many waypoints are stored for the trader.
    Note("route " + Id(convoy) + " of " + std::to_string(waypoints[trader.GetValue()].points.size()));
  }
  void MarkVisible(CConvoyHandle convoy) override { Note("visible " + Id(convoy)); }
  void SetAttackTarget(CConvoyHandle attacker, CConvoyHandle target) override {
    Note("attack " + Id(attacker) + " " + Id(target));
  }
  CHaendlerHandle GetOwner(CConvoyHandle convoy) override { return convoyData[convoy.GetValue()].owner; }
  // Sea is every x of 100 or more; y is ignored, so x 99 is land everywhere.
  bool IsSea(int16_t x, int16_t) override { return x >= 100; }
  void UpdateTreasureFleetFlag(CStadtHandle town) override {
    Note("treasure fleet " + std::to_string(town.GetIndex()));
  }

  // IWorldTowns
  void GetMapPosition(CStadtHandle town, int16_t& x, int16_t& y) override {
    x = townData[town.GetValue()].x;
    y = townData[town.GetValue()].y;
  }
  void GetNpcs(CStadtHandle town, std::vector<uint32_t>& npcs) override { npcs = townData[town.GetValue()].npcs; }
  CFixed16 GetTradeCounter(CStadtHandle town) override { return townData[town.GetValue()].counter; }
  CFixed16 GetTradeCounterLimit(CStadtHandle town, uint8_t level) override {
    // Limit = (level + 1) × (2 × rank + 3); for rank 1 and level 2 that is 3 × 5 = 15.
    return CFixed16::FromInt((level + 1) * (2 * townData[town.GetValue()].rank + 3));
  }
  void AlterTradeCounter(CStadtHandle town, CFixed16 delta) override { townData[town.GetValue()].counter += delta; }
  uint32_t GetFlags(CStadtHandle town) override { return townData[town.GetValue()].flags; }
  uint32_t GetPopulation(CStadtHandle town) override { return townData[town.GetValue()].population; }

  // IWorldTraders
  void DailyUpdate(CHaendlerHandle trader, uint8_t weekday) override {
    Note("trader " + std::to_string(trader.GetIndex()) + " weekday " + std::to_string(weekday));
  }
  CHaendlerHandle GetPlayerHandle() override { return player; }
  // An unknown trader reads as rank 0 and money 0, as the maps are read with operator[].
  int32_t GetRank(CHaendlerHandle trader) override { return ranks[trader.GetValue()]; }
  int32_t GetMoney(CHaendlerHandle trader) override { return money[trader.GetValue()]; }
  CConvoyHandle GetWaypointConvoy(CHaendlerHandle trader) override { return waypoints[trader.GetValue()].convoy; }
  void SetWaypointConvoy(CHaendlerHandle trader, CConvoyHandle convoy) override {
    waypoints[trader.GetValue()].convoy = convoy;
  }
  void ClearWaypoints(CHaendlerHandle trader) override { waypoints[trader.GetValue()].points.clear(); }
  void AppendWaypoint(CHaendlerHandle trader, int16_t x, int16_t y) override {
    waypoints[trader.GetValue()].points.emplace_back(x, y);
  }
  bool HasWaypoints(CHaendlerHandle trader) override { return !waypoints[trader.GetValue()].points.empty(); }

  // IWorldNations
  CNation* CreateNation(uint8_t index) override {
    auto* nation = new CNation(index);
    // Kept until DeleteNation or the destructor frees it.
    liveNations[nation] = index;
    return nation;
  }
  void DeleteNation(CNation* nation) override {
    // The note is made before deleting, and at() throws std::out_of_range for a nation not made
    // here.
    Note("nation deleted " + std::to_string(liveNations.at(nation)));
    delete nation;
    liveNations.erase(nation);
  }
  void DailyUpdate(CNation& nation) override {
    const SDate& date = GetWelt().GetDate();
    Note("nation " + std::to_string(liveNations.at(&nation)) + " on " + std::to_string(date.day) + "." +
         std::to_string(date.month));
  }
  bool IsAtWar(uint8_t nation, uint8_t other) override {
    // A war is held once as either pair and is reported in both directions.
    return wars.count({nation, other}) || wars.count({other, nation});
  }
  void AddTrader(uint8_t nation, CHaendlerHandle trader) override {
    Note("nation " + std::to_string(nation) + " trader " + std::to_string(trader.GetIndex()));
  }
  void RemoveTrader(uint8_t nation, CHaendlerHandle trader) override {
    Note("nation " + std::to_string(nation) + " loses trader " + std::to_string(trader.GetIndex()));
  }
  // Nation towns, demand and population are not tracked: adding and removing do nothing and both
  // queries give 0.
  void AddTown(uint8_t, CStadtHandle) override {}
  void RemoveTown(uint8_t, CStadtHandle) override {}
  uint32_t GetDemand(uint8_t, uint8_t) override { return 0; }
  uint32_t GetPopulation(uint8_t) override { return 0; }

  // IWorldNpcs
  CNPCHandle Create(int32_t type, CStadtHandle town) override {
    // A created NPC has no trader and is not engaged; it is noted after AddNpc has listed it in
    // its town.
    const CNPCHandle npc = AddNpc(town, type, CHaendlerHandle());
    Note("npc " + std::to_string(npc.GetIndex()) + " made in " + std::to_string(town.GetIndex()));
    return npc;
  }
  CNPCHandle CreateCaptain(CStadtHandle town, CCaptainHandle captain) override {
    const CNPCHandle npc = Create(kCaptainForHire, town);
    npcData.at(npc.GetValue()).captain = captain;
    return npc;
  }
  // Unlike the convoy and town lookups, the NPC lookups use at() and throw for an NPC that does
  // not exist.
  CStadtHandle GetTown(CNPCHandle npc) override { return npcData.at(npc.GetValue()).town; }
  CCaptainHandle GetCaptain(CNPCHandle npc) override { return npcData.at(npc.GetValue()).captain; }
  bool IsEngaged(CNPCHandle npc) override { return npcData.at(npc.GetValue()).engaged; }
  void SetTown(CNPCHandle npc, CStadtHandle town) override {
    Note("npc " + std::to_string(npc.GetIndex()) + " to " + std::to_string(town.GetIndex()));
    npcData.at(npc.GetValue()).town = town;
  }
  bool Exists(CNPCHandle npc) override { return npcData.count(npc.GetValue()) != 0; }
  int32_t GetType(CNPCHandle npc) override { return npcData.at(npc.GetValue()).type; }
  CHaendlerHandle GetTrader(CNPCHandle npc) override { return npcData.at(npc.GetValue()).trader; }
  void Destroy(CNPCHandle npc) override {
    Note("npc destroyed " + std::to_string(npc.GetIndex()));
    npcData.erase(npc.GetValue());
  }
  void Clear() override { npcData.clear(); }
  // No NPC is ever wandering.
  CNPCHandle GetWandering(uint8_t, CStadtHandle) override { return CNPCHandle(); }
  bool AcceptsMarriage(CNPCHandle npc) override { return Exists(npc) && !npcData.at(npc.GetValue()).engaged; }

  // IWorldBattles
  bool Step(CBattleHandle battle) override {
    Note("battle " + std::to_string(battle.GetIndex()));
    // Noted first, then whether the battle holds the world.
    return battleData[battle.GetValue()].holds;
  }
  void OnWorldHeld(CBattleHandle battle) override { Note("held by " + std::to_string(battle.GetIndex())); }
  bool AllowsSave(CBattleHandle battle) override { return battleData[battle.GetValue()].allowsSave; }

  // IWorldLetters
  void DailyStep() override { Note("letters"); }

  // IWorldMissions
  void TriggerPauseGame(bool paused) override { Note(paused ? "OnPauseGame 1" : "OnPauseGame 0"); }
  void TriggerPlayerLevelUp(uint8_t rank) override { Note("OnPlayerLevelUp " + std::to_string(rank)); }
  void TriggerBattleShipStatus(CSchiffHandle ship, int32_t status) override {
    Note("OnBattleShipStatus " + std::to_string(ship.GetIndex()) + " " + std::to_string(status));
  }

  // IWorldQuestions
  bool HasPendingQuestion() override { return questionPending; }
  int32_t AddQuestion(int32_t type, uint32_t subject, uint32_t first, uint32_t second) override {
    questions.push_back({type, subject, first, second});
    // Returns the question's position in questions, 0 for the first.
    return static_cast<int32_t>(questions.size()) - 1;
  }

  // IWorldGame
  uint32_t GetStartTime() override { return startTime; }
  uint8_t GetLevel() override { return level; }
  void SetLevel(uint8_t value) override { level = value; }
  int32_t GetTown() override { return shownTown; }
  void GetViewPosition(uint16_t& x, uint16_t& y) override {
    x = viewX;
    y = viewY;
  }
  CConvoyHandle GetSelectedConvoy() override { return selectedConvoy; }
  bool SaveGame(const std::string& name) override {
    // Every save is recorded by name and always succeeds.
    saves.push_back(name);
    return true;
  }

  static std::string Id(CConvoyHandle convoy) { return std::to_string(convoy.GetIndex()); }

  // Tables installed by the constructor; the pointers stay valid until the destructor uninstalls
  // them.
  TFakeTable<CStadtHandle>* towns;
  TFakeTable<CConvoyHandle>* convoyTable;
  TFakeTable<CHaendlerHandle>* traderTable;
  TFakeTable<CBattleHandle>* battleTable;
  TFakeTable<CUnwetterHandle>* stormTable;

  // Side effects as strings, in call order, emptied by Take.
  std::vector<std::string> log;
  std::map<uint32_t, SFakeConvoy> convoyData;
  std::map<uint32_t, SFakeTown> townData;
  std::map<uint32_t, SFakeNpc> npcData;
  std::map<uint32_t, SFakeBattle> battleData;
  std::map<uint32_t, SFakeWaypoints> waypoints;
  std::map<CNation*, uint8_t> liveNations;
  std::set<std::pair<uint8_t, uint8_t>> wars;
  std::map<uint32_t, int32_t> ranks;
  std::map<uint32_t, int32_t> money;
  std::vector<std::pair<int16_t, int16_t>> townNumbers;
  std::vector<uint8_t> townCodes, townUses;
  std::vector<SFakeQuestion> questions;
  std::vector<std::string> saves;
  // Run by TimeStep for each convoy, after its note.
  std::function<void(CConvoyHandle)> onConvoyStep;
  std::function<void()> onSail;
  uint16_t nextNpc = 0;
  bool questionPending = false;
  uint32_t startTime = 149504000;
  uint8_t level = 0;
  // -1 when no town is shown.
  int32_t shownTown = -1;
  uint16_t viewX = 0, viewY = 0;
  CConvoyHandle selectedConvoy;
  // Empty handle unless a test sets it.
  CHaendlerHandle player;
};
