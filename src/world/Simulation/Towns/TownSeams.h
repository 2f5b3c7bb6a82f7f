#pragma once
// What the towns need of the world and of the subsystems around them, as small interfaces
// that the world connects when it starts (SetTownSeams). The towns reach nothing else outside
// the economy: the world's clock, generators, nations and traders; the news (messages,
// chronicle, letters, town-state events, mission events); the NPCs; the convoys and battles;
// the trading offices; the building part of a town (house map, buildings, counters); and the
// ships of its harbour. A town that needs a seam that is not connected throws CException.

#include <cstdint>
#include <vector>

#include "Simulation/Fixed.h"
#include "Simulation/Random.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"

class CEnterprise;
class CStadt;
struct LoanOffer;

// The world object and its traders (clock, calendar, generators, nations, traders, captains).
class ITownWorld {
 public:
  virtual ~ITownWorld() = default;
  virtual uint32_t GetGameTime() const = 0;
  virtual uint16_t GetDayOfYear() const = 0;
  virtual uint8_t GetDayOfMonth() const = 0;
  virtual CRandom& GetWorldRandom() = 0;
  // The synchronisation object's generator.
  virtual CRandom& GetSyncRandom() = 0;

  // Nations 0..3.
  virtual bool HasNation(uint8_t nation) const = 0;
  virtual void AddTownToNation(uint8_t nation, CStadtHandle town) = 0;
  virtual void RemoveTownFromNation(uint8_t nation, CStadtHandle town) = 0;
  // The nation's summed daily demand of a goods and its total population.
  virtual uint32_t GetNationDemand(uint8_t nation, uint8_t goods) const = 0;
  virtual uint32_t GetNationPopulation(uint8_t nation) const = 0;
  // The number of governor's seats among the towns.
  virtual uint8_t CountMarkedTowns() const = 0;
  virtual void UpdateTreasureFleetFlag(CStadtHandle town) = 0;
  // The sea-chart position of a town number; false when the number has none.
  virtual bool GetTownPosition(uint16_t number, int16_t& x, int16_t& y) const = 0;

  // Traders. A trader that is not valid or not present answers false, 0 or unset.
  virtual CHaendlerHandle GetPlayerHandle() const = 0;
  virtual bool IsTraderPresent(CHaendlerHandle trader) const = 0;
  virtual uint8_t GetTraderKind(CHaendlerHandle trader) const = 0;
  virtual CFixed16 GetPriceSurcharge(CHaendlerHandle trader, uint8_t nation) const = 0;
  virtual uint8_t GetPlayerAttribute(CHaendlerHandle trader) const = 0;
  virtual uint8_t GetRank(CHaendlerHandle trader) const = 0;
  virtual int32_t GetMoney(CHaendlerHandle trader) const = 0;
  // The trader's share of a town's sailors and its changes.
  virtual uint16_t GetHireableSailors(CHaendlerHandle trader, CStadtHandle town, uint16_t sailors) const = 0;
  virtual void TakeSailors(CHaendlerHandle trader, CStadtHandle town, uint16_t n, uint16_t sailors) = 0;
  virtual void AddTownSailors(CHaendlerHandle trader, CStadtHandle town, uint16_t n) = 0;
  // The trader's mask of the towns visited today.
  virtual bool HasVisitedToday(CHaendlerHandle trader, CStadtHandle town) const = 0;
  virtual void MarkVisitedToday(CHaendlerHandle trader, CStadtHandle town) = 0;
  // A computer trader's fleet: whether it owns a convoy, and the grant of a new ship and convoy.
  virtual bool OwnsConvoy(CHaendlerHandle trader) const = 0;
  virtual void AcquireConvoy(CHaendlerHandle trader) = 0;
  // A captain for hire in the town's tavern, with names drawn for the nation.
  virtual void CreateTavernCaptain(CStadtHandle town, uint8_t skillPoints, uint8_t nation) = 0;
  // The world's single NPC of an element type (3..8), moved to the town.
  virtual CNPCHandle GetWanderingNpc(uint8_t type, CStadtHandle town) = 0;
  // The trader's reputation level 0..3 with a nation, and whether it has a loan in the town.
  virtual uint8_t GetRepLevel(CHaendlerHandle trader, uint8_t nation) const = 0;
  virtual bool FindLoanInTown(CHaendlerHandle trader, CStadtHandle town) const = 0;
};

// Messages, chronicle, letters, game-time events and mission events.
class ITownNews {
 public:
  virtual ~ITownNews() = default;
  virtual void AddMessage(int32_t kind, int32_t a, int32_t b, int32_t c) = 0;
  // A chronicle entry about the town (types 16, 17, 24, 36, 39 with a number).
  virtual void AddChronicle(uint8_t type, CStadtHandle town, int32_t number) = 0;
  // The letter to the player about food eaten by rats: wheat, fruit, corn, meat.
  virtual void SendRatsLetter(CStadtHandle town, const int32_t lost[4]) = 0;
  // The town-state event that ends condition `kind` after `delay` ticks.
  virtual void CreateTownStateEvent(CStadtHandle town, uint32_t delay, uint8_t kind) = 0;
  virtual void TriggerTraderEntersTown(CHaendlerHandle trader, CStadtHandle town) = 0;
  virtual void OfferMissions(CHaendlerHandle trader, CStadtHandle town) = 0;
  // The treasurer's loans: offers[index] filled as an offer of the town to the player (gives
  // its amount), or offers[0] as a request of the town (1 when its amount is above 0).
  virtual int32_t InitLoanOffer(LoanOffer* offers, int32_t index, CStadtHandle town, int32_t previousAmount) = 0;
  virtual int32_t InitLoanRequest(LoanOffer* offers, CStadtHandle town, bool large) = 0;
};

// The non-player characters. A handle that names no NPC answers 0, false or unset.
class ITownNpcs {
 public:
  virtual ~ITownNpcs() = default;
  virtual uint8_t GetType(CNPCHandle npc) const = 0;
  // The kind the NPC answers (3 counts for the tavern places).
  virtual uint8_t GetKind(CNPCHandle npc) const = 0;
  virtual bool IsImportant(CNPCHandle npc) const = 0;
  // The trader the NPC serves.
  virtual CHaendlerHandle GetClient(CNPCHandle npc) const = 0;
};

// A convoy heading for a town, as the town's goods-under-way count reads it.
struct SIncomingConvoy {
  uint8_t kind = 0;
  CStadtHandle destination;
  int16_t cargo[20] = {};
  bool hasOrder = false;
  CStadtHandle orderTown;
  int16_t order[20] = {};
  uint16_t index = 0;
  uint8_t state = 0;
  uint8_t townState = 0;
};

// A ship on sale in a town's harbour.
struct SShipForSale {
  CSchiffHandle ship;
  uint8_t type = 0;
  bool fullHull = false;
};

// What the shipyard prices read of a ship.
struct SShipFigures {
  uint8_t type = 0;
  uint8_t priceThousands = 0;  // the type's price in thousands of gold
  uint8_t hullFigure = 0;      // the type's hull figure H (a new ship has 2 × H hull points)
  int32_t hull = 0;            // the ship's hull points, 16.16
};

// Convoys and battles.
class ITownConvoys {
 public:
  virtual ~ITownConvoys() = default;
  virtual bool IsConvoyValid(CConvoyHandle convoy) const = 0;
  virtual CHaendlerHandle GetOwner(CConvoyHandle convoy) const = 0;
  virtual bool HasActiveAutoTradeRoute(CConvoyHandle convoy) const = 0;
  // The barter level 0..5 of the convoy's captain, −1 without captain.
  virtual int32_t GetCaptainBarterLevel(CConvoyHandle convoy) const = 0;
  // Caps the convoy's delivery order at its cargo and reads what the town needs; false when
  // the handle names no convoy.
  virtual bool ReadIncomingConvoy(CConvoyHandle convoy, SIncomingConvoy& out) = 0;
  virtual int32_t GetFreeRoom(CConvoyHandle convoy) const = 0;
  virtual void AddCargo(CConvoyHandle convoy, uint8_t goods, int32_t barrels) = 0;
  // Whether the human player has a convoy lying at the town waiting outside (state 4).
  virtual bool HasPlayerConvoyOutside(CStadtHandle town) const = 0;

  virtual bool IsBattleAtTown(CStadtHandle town) const = 0;
  // The military step of a seat, and the homeland's supply convoy.
  virtual void HarbourMilitaryStep(CStadtHandle town) = 0;
  virtual void SendHomelandSupply(CStadtHandle town) = 0;
};

// The town's harbour: the ships offered and lying there, and its part of the town's save record.
class ITownHarbour {
 public:
  virtual ~ITownHarbour() = default;
  // A new ship of a type offered for sale (unless an intact one of that type is), the ships
  // on sale, a ship taken out of the game, and the day's upkeep of the ships on sale.
  virtual void OfferShip(CStadtHandle town, uint8_t type) = 0;
  virtual std::vector<SShipForSale> GetShipsForSale(CStadtHandle town) const = 0;
  virtual void RemoveShip(CSchiffHandle ship) = 0;
  virtual void ForSaleUpkeep(CStadt& town) = 0;
  virtual bool GetShipFigures(CSchiffHandle ship, SShipFigures& out) const = 0;
  // The first ship of the type on sale in the town in full condition, unset when none; and
  // whether a ship of the human player lies there that is not being repaired.
  virtual CSchiffHandle FindIntactShipOfType(CStadtHandle town, uint8_t type) const = 0;
  virtual bool HasPlayerShipInHarbour(CStadtHandle town) const = 0;

  virtual void SaveHarbour(const CStadt& town, MemStream& stream) = 0;
  virtual void LoadHarbour(CStadt& town, MemStream& stream, uint32_t version) = 0;
};

// One trading office as its town uses it.
class ITownOffice {
 public:
  virtual ~ITownOffice() = default;
  virtual CKontorHandle GetNextInTown() const = 0;
  virtual CStadtHandle GetTown() const = 0;
  virtual CHaendlerHandle GetOwner() const = 0;
  // The office's enterprise records, null when none.
  virtual const CEnterprise* GetFirstEnterprise() const = 0;
  // The office's daily step; it adds its production and raw-material use to the town's store.
  virtual void DailyUpdate() = 0;
  // Recounts houses and enterprises.
  virtual void Refresh() = 0;
  // Worker units of the enterprises (4 people each), free jobs, residential houses (120
  // places each) and the people living in them.
  virtual uint16_t GetWorkerUnits() const = 0;
  virtual uint16_t GetFreeJobs() const = 0;
  virtual uint16_t GetResidentialHouses() const = 0;
  virtual uint16_t GetResidents() const = 0;
  // Whether an enterprise needs more raw material per day than the office holds.
  virtual bool IsShortOfRawMaterials() const = 0;
  // Workers released at a 16.16 share from a pool (they become settlers of the town); true
  // when an enterprise fell below 90 % of its workforce.
  virtual bool ReleaseWorkers(CFixed16 share, uint32_t& pool) = 0;
  virtual void DistributeWorkers(uint32_t& pool, uint32_t numerator, uint32_t denominator) = 0;
  // Residents taken from or given back to a pool; AddResidents gives the free places left.
  virtual uint16_t AddResidents(uint32_t& pool, uint32_t numerator, uint32_t denominator) = 0;
  virtual void RemoveResidents(uint32_t& pool, uint32_t numerator, uint32_t denominator) = 0;
  virtual int16_t GetUnits(uint8_t goods) const = 0;
  // Gives the barrels left.
  virtual int32_t RemoveGoodsUnits(uint8_t goods, int32_t barrels) = 0;
};

class ITownOffices {
 public:
  virtual ~ITownOffices() = default;
  // The office of a handle, null when it names none.
  virtual ITownOffice* Resolve(CKontorHandle office) = 0;
  // Opens an office of the trader in the town.
  virtual void OpenKontor(CHaendlerHandle trader, CStadtHandle town) = 0;
};

// The building part of a town: houses, the daily building step, the counter record, and
// their parts of the town's save record.
class ITownBuildings {
 public:
  virtual ~ITownBuildings() = default;
  virtual void CompleteDueHouses(CStadt& town) = 0;
  virtual void DailyBuildings(CStadt& town) = 0;
  // The counter record's steps; they may change the population figure.
  virtual void CounterDailyStep(CStadt& town, uint32_t& population, uint8_t wealthLevel) = 0;
  virtual void CounterSettle(CStadt& town, uint32_t& population) = 0;
  // The counter record's growth fund (recruits and inhabitants lost).
  virtual uint32_t GetGrowthFund(const CStadt& town) const = 0;
  virtual void AddGrowthFund(CStadt& town, uint32_t amount) = 0;
  virtual void CreateBuilding(CStadt& town, CHaendlerHandle owner, uint8_t type, bool takeMaterials) = 0;
  // Barrels of wood and bricks a building type needs.
  virtual void GetBuildingMaterials(uint8_t type, uint32_t& wood, uint32_t& bricks) const = 0;
  // The house map and buildings set after the town store, and the counter record.
  virtual void SaveBuildings(const CStadt& town, MemStream& stream) = 0;
  virtual void LoadBuildings(CStadt& town, MemStream& stream, uint32_t version) = 0;
  virtual void SaveCounters(const CStadt& town, MemStream& stream) = 0;
  virtual void LoadCounters(CStadt& town, MemStream& stream, uint32_t version) = 0;
};

struct STownSeams {
  ITownWorld* world = nullptr;
  ITownNews* news = nullptr;
  ITownNpcs* npcs = nullptr;
  ITownConvoys* convoys = nullptr;
  ITownOffices* offices = nullptr;
  ITownBuildings* buildings = nullptr;
  ITownHarbour* harbour = nullptr;
};

// Connects the seams (the world at start-up; tests with their own); all null disconnects.
void SetTownSeams(const STownSeams& seams);
const STownSeams& GetTownSeams();
ITownWorld& TownWorld();
ITownNews& TownNews();
ITownNpcs& TownNpcs();
ITownConvoys& TownConvoys();
ITownOffices& TownOffices();
ITownBuildings& TownBuildings();
ITownHarbour& TownHarbour();
