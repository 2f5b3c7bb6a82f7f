#pragma once
// A world of towns for the economy tests: a town table, the town seams answered from plain
// records (traders, nations, convoys, NPCs, trading offices), and everything the towns post
// (messages, chronicle entries, letters, town-state events, buildings) recorded for checking.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/SimuArrayFixed.h"
#include "Simulation/Towns/Enterprise.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownSeams.h"

// Its own namespace: the world tests in the same program have fakes of the same names.
namespace townfake {

struct SFakeTrader {
  bool present = true;
  uint8_t kind = 2;  // a local computer trader unless said otherwise
  CFixed16 surcharge[4] = {};
  uint8_t attribute = 1;
  uint8_t rank = 1;
  uint8_t repLevel = 1;
  int32_t money = 0;
  bool ownsConvoy = true;
  int32_t convoysAcquired = 0;
};

struct SFakeConvoy {
  CHaendlerHandle owner;
  bool autoRoute = false;
  int32_t barter = -1;
  SIncomingConvoy incoming;
  int32_t freeRoom = 0;
  int32_t cargo[20] = {};
};

struct SFakeNpc {
  uint8_t type = 0;
  uint8_t kind = 0;
  bool important = false;
  CHaendlerHandle client;
};

struct SMessage {
  int32_t kind, a, b, c;
  friend bool operator==(const SMessage&, const SMessage&) = default;
};

struct SStateEvent {
  CStadtHandle town;
  uint32_t delay;
  uint8_t kind;
  friend bool operator==(const SStateEvent&, const SStateEvent&) = default;
};

// A trading office with one enterprise kind: its workers, houses and residents follow the
// office rules closely enough for the town's arithmetic; its day adds its output to the town.
class CFakeOffice : public ITownOffice {
 public:
  CKontorHandle next;
  CStadtHandle town;
  CHaendlerHandle owner;
  uint8_t kind = 0;
  uint16_t capacity = 0;  // jobs in worker units
  uint16_t workers = 0;
  uint16_t houses = 0;
  uint16_t residents = 0;
  int32_t outputPerUnit = 0;  // internal units per worker unit and day
  bool shortOfRaw = false;
  CWarenLager store;
  std::unique_ptr<CEnterprise> enterprises;
  int32_t dailyUpdates = 0;
  int32_t refreshes = 0;

  CKontorHandle GetNextInTown() const override { return next; }
  CStadtHandle GetTown() const override { return town; }
  CHaendlerHandle GetOwner() const override { return owner; }
  const CEnterprise* GetFirstEnterprise() const override { return enterprises.get(); }
  void DailyUpdate() override;
  void Refresh() override { ++refreshes; }
  uint16_t GetWorkerUnits() const override { return workers; }
  uint16_t GetFreeJobs() const override { return static_cast<uint16_t>(capacity - workers); }
  uint16_t GetResidentialHouses() const override { return houses; }
  uint16_t GetResidents() const override { return residents; }
  bool IsShortOfRawMaterials() const override { return shortOfRaw; }
  bool ReleaseWorkers(CFixed16 share, uint32_t& pool) override;
  void DistributeWorkers(uint32_t& pool, uint32_t numerator, uint32_t denominator) override;
  uint16_t AddResidents(uint32_t& pool, uint32_t numerator, uint32_t denominator) override;
  void RemoveResidents(uint32_t& pool, uint32_t numerator, uint32_t denominator) override;
  int16_t GetUnits(uint8_t goods) const override { return store.GetUnits(goods); }
  int32_t RemoveGoodsUnits(uint8_t goods, int32_t barrels) override {
    store.AlterUnits(goods, -barrels);
    return store.GetUnits(goods);
  }
};

class CTownFixture : public ::testing::Test,
                     public ITownWorld,
                     public ITownNews,
                     public ITownNpcs,
                     public ITownConvoys,
                     public ITownOffices,
                     public ITownBuildings,
                     public ITownHarbour {
 protected:
  void SetUp() override;
  void TearDown() override;

  CStadt& NewTown();
  CHaendlerHandle AddTrader(const SFakeTrader& trader);
  CConvoyHandle AddConvoy(const SFakeConvoy& convoy);
  CNPCHandle AddNpc(CStadt& town, const SFakeNpc& npc);
  // A new office at the end of the town's chain.
  CFakeOffice& AddOffice(CStadt& town, CHaendlerHandle owner);
  // Messages of one kind posted so far.
  size_t CountMessages(int32_t kind) const;
  // Sets the barrel size and a base price of 100 for every goods; both are restored at the
  // end of the test, as are the demand factors and the production tables.
  void UseBarrelSize(int32_t barrel);
  // Barrels of 1000 units, base prices of 100 and a daily demand of one unit per inhabitant.
  void UseSimpleEconomy();
  // A town of `units` × 4 people who work and live in one office: the human player's when
  // asked, else a computer trader's with 50,000 gold. The player (kind 0, rank 2) is made
  // either way. Without a house count there are houses for all.
  CStadt& PeopledTown(uint16_t units, bool playerOffice = false, uint16_t houses = 0);
  static CFakeOffice& FirstOffice(CStadt& town) { return static_cast<CFakeOffice&>(*town.GetFirstKontor()); }

 public:
  // ITownWorld
  uint32_t GetGameTime() const override { return time; }
  uint16_t GetDayOfYear() const override { return static_cast<uint16_t>(time / 256 % 365); }
  uint8_t GetDayOfMonth() const override { return dayOfMonth; }
  CRandom& GetWorldRandom() override { return worldRandom; }
  CRandom& GetSyncRandom() override { return syncRandom; }
  bool HasNation(uint8_t nation) const override { return nation < 4 && nations[nation].exists; }
  void AddTownToNation(uint8_t nation, CStadtHandle town) override { nations[nation].towns.push_back(town); }
  void RemoveTownFromNation(uint8_t nation, CStadtHandle town) override;
  uint32_t GetNationDemand(uint8_t nation, uint8_t goods) const override { return nations[nation].demand[goods]; }
  uint32_t GetNationPopulation(uint8_t nation) const override { return nations[nation].population; }
  uint8_t CountMarkedTowns() const override { return governorSeats; }
  void UpdateTreasureFleetFlag(CStadtHandle) override { ++treasureFleetUpdates; }
  bool GetTownPosition(uint16_t number, int16_t& x, int16_t& y) const override;
  CHaendlerHandle GetPlayerHandle() const override { return player; }
  bool IsTraderPresent(CHaendlerHandle trader) const override { return Trader(trader) && Trader(trader)->present; }
  uint8_t GetTraderKind(CHaendlerHandle trader) const override { return Trader(trader) ? Trader(trader)->kind : 0; }
  CFixed16 GetPriceSurcharge(CHaendlerHandle trader, uint8_t nation) const override;
  uint8_t GetPlayerAttribute(CHaendlerHandle trader) const override { return Trader(trader)->attribute; }
  uint8_t GetRank(CHaendlerHandle trader) const override { return Trader(trader) ? Trader(trader)->rank : 0; }
  int32_t GetMoney(CHaendlerHandle trader) const override { return Trader(trader) ? Trader(trader)->money : 0; }
  uint16_t GetHireableSailors(CHaendlerHandle, CStadtHandle, uint16_t sailors) const override { return sailors / 2; }
  void TakeSailors(CHaendlerHandle, CStadtHandle, uint16_t, uint16_t) override {}
  void AddTownSailors(CHaendlerHandle, CStadtHandle, uint16_t) override {}
  bool HasVisitedToday(CHaendlerHandle, CStadtHandle) const override { return visitedToday; }
  void MarkVisitedToday(CHaendlerHandle, CStadtHandle) override { visitedToday = true; }
  bool OwnsConvoy(CHaendlerHandle trader) const override { return Trader(trader)->ownsConvoy; }
  void AcquireConvoy(CHaendlerHandle trader) override { ++Trader(trader)->convoysAcquired; }
  void CreateTavernCaptain(CStadtHandle, uint8_t skill, uint8_t nation) override { captains.push_back({skill, nation}); }
  CNPCHandle GetWanderingNpc(uint8_t type, CStadtHandle) override { return CNPCHandle::Make(type, 1); }
  uint8_t GetRepLevel(CHaendlerHandle trader, uint8_t) const override { return Trader(trader)->repLevel; }
  bool FindLoanInTown(CHaendlerHandle, CStadtHandle) const override { return false; }

  // ITownNews
  void AddMessage(int32_t kind, int32_t a, int32_t b, int32_t c) override { messages.push_back({kind, a, b, c}); }
  void AddChronicle(uint8_t type, CStadtHandle, int32_t number) override { chronicles.push_back({type, number}); }
  void SendRatsLetter(CStadtHandle, const int32_t lost[4]) override { ratsLetters.push_back({lost[0], lost[1], lost[2], lost[3]}); }
  void CreateTownStateEvent(CStadtHandle town, uint32_t delay, uint8_t kind) override { stateEvents.push_back({town, delay, kind}); }
  void TriggerTraderEntersTown(CHaendlerHandle, CStadtHandle) override { calls.push_back("enters"); }
  void OfferMissions(CHaendlerHandle, CStadtHandle) override { calls.push_back("missions"); }
  int32_t InitLoanOffer(LoanOffer*, int32_t, CStadtHandle, int32_t previous) override { return previous + 1000; }
  int32_t InitLoanRequest(LoanOffer*, CStadtHandle, bool) override { return 1; }

  // ITownNpcs
  uint8_t GetType(CNPCHandle npc) const override { return Npc(npc) ? Npc(npc)->type : 0; }
  uint8_t GetKind(CNPCHandle npc) const override { return Npc(npc) ? Npc(npc)->kind : 0; }
  bool IsImportant(CNPCHandle npc) const override { return Npc(npc) && Npc(npc)->important; }
  CHaendlerHandle GetClient(CNPCHandle npc) const override { return Npc(npc) ? Npc(npc)->client : CHaendlerHandle(); }

  // ITownConvoys
  bool IsConvoyValid(CConvoyHandle convoy) const override { return Convoy(convoy) != nullptr; }
  CHaendlerHandle GetOwner(CConvoyHandle convoy) const override { return Convoy(convoy)->owner; }
  bool HasActiveAutoTradeRoute(CConvoyHandle convoy) const override { return Convoy(convoy)->autoRoute; }
  int32_t GetCaptainBarterLevel(CConvoyHandle convoy) const override { return Convoy(convoy)->barter; }
  bool ReadIncomingConvoy(CConvoyHandle convoy, SIncomingConvoy& out) override;
  int32_t GetFreeRoom(CConvoyHandle convoy) const override { return Convoy(convoy)->freeRoom; }
  void AddCargo(CConvoyHandle convoy, uint8_t goods, int32_t barrels) override;
  bool HasPlayerConvoyOutside(CStadtHandle) const override { return false; }
  bool IsBattleAtTown(CStadtHandle) const override { return battle; }
  void HarbourMilitaryStep(CStadtHandle) override { calls.push_back("military"); }
  void SendHomelandSupply(CStadtHandle) override { ++supplyConvoys; }

  // ITownHarbour
  void OfferShip(CStadtHandle, uint8_t type) override { offeredShips.push_back(type); }
  std::vector<SShipForSale> GetShipsForSale(CStadtHandle) const override { return shipsForSale; }
  void RemoveShip(CSchiffHandle ship) override { removedShips.push_back(ship); }
  void ForSaleUpkeep(CStadt&) override { calls.push_back("ships for sale"); }
  bool GetShipFigures(CSchiffHandle, SShipFigures& out) const override;
  CSchiffHandle FindIntactShipOfType(CStadtHandle, uint8_t type) const override;
  bool HasPlayerShipInHarbour(CStadtHandle) const override { return false; }
  void SaveHarbour(const CStadt&, MemStream&) override {}
  void LoadHarbour(CStadt&, MemStream&, uint32_t) override {}

  // ITownOffices
  ITownOffice* Resolve(CKontorHandle office) override;
  void OpenKontor(CHaendlerHandle, CStadtHandle) override { calls.push_back("open office"); }

  // ITownBuildings
  void CompleteDueHouses(CStadt&) override { calls.push_back("complete houses"); }
  void DailyBuildings(CStadt&) override { calls.push_back("daily buildings"); }
  void CounterDailyStep(CStadt&, uint32_t&, uint8_t) override { calls.push_back("counter step"); }
  void CounterSettle(CStadt&, uint32_t&) override { calls.push_back("counter settle"); }
  uint32_t GetGrowthFund(const CStadt&) const override { return growthFund; }
  void AddGrowthFund(CStadt&, uint32_t amount) override { growthFund += amount; }
  void CreateBuilding(CStadt&, CHaendlerHandle owner, uint8_t type, bool) override;
  void GetBuildingMaterials(uint8_t, uint32_t& wood, uint32_t& bricks) const override {
    wood = 10;
    bricks = 20;
  }
  void SaveBuildings(const CStadt&, MemStream&) override {}
  void LoadBuildings(CStadt&, MemStream&, uint32_t) override {}
  void SaveCounters(const CStadt&, MemStream& stream) override { stream.WriteU32(growthFund); }
  void LoadCounters(CStadt&, MemStream& stream, uint32_t) override { growthFund = stream.ReadU32(); }

  SFakeTrader* Trader(CHaendlerHandle h) const;
  SFakeConvoy* Convoy(CConvoyHandle h) const;
  SFakeNpc* Npc(CNPCHandle h) const;

  struct SNation {
    bool exists = true;
    uint32_t demand[20] = {};
    uint32_t population = 0;
    std::vector<CStadtHandle> towns;
  };

  SimuArrayFixed<CStadt, CStadtHandle> towns{4};
  uint32_t time = 1000 * 256;
  uint8_t dayOfMonth = 15;
  CRandom worldRandom;
  CRandom syncRandom;
  SNation nations[4];
  uint8_t governorSeats = 3;
  CHaendlerHandle player;
  bool visitedToday = false;
  bool battle = false;
  uint32_t growthFund = 0;
  int32_t treasureFleetUpdates = 0;
  int32_t supplyConvoys = 0;
  std::vector<SMessage> messages;
  std::vector<std::pair<uint8_t, int32_t>> chronicles;
  std::vector<std::vector<int32_t>> ratsLetters;
  std::vector<SStateEvent> stateEvents;
  std::vector<std::pair<uint8_t, uint8_t>> captains;
  std::vector<std::pair<CHaendlerHandle, uint8_t>> buildings;
  std::vector<std::string> calls;
  std::vector<uint8_t> offeredShips;
  std::vector<SShipForSale> shipsForSale;
  // The hull of every ship the figures describe (its type is its handle's index).
  int32_t shipHull = 100 << 16;
  std::vector<CSchiffHandle> removedShips;

 private:
  mutable std::map<uint16_t, SFakeTrader> m_Traders;
  mutable std::map<uint16_t, SFakeConvoy> m_Convoys;
  mutable std::map<uint16_t, SFakeNpc> m_Npcs;
  std::map<uint16_t, std::unique_ptr<CFakeOffice>> m_Offices;
  int32_t m_iSavedBarrel = 0;
  uint16_t m_auSavedPrices[20] = {};
  CFixed16 m_aSavedDemand[19] = {};
  struct SRow {
    uint8_t workers, raw;
    uint16_t perWorker, rawPerOutput;
  } m_aSavedRows[16] = {};
};

// A town store record of an old save version (1010 to 1028): nation 6, 100 + 25 soldiers,
// 900 inhabitants, 4 settlers asked for, goods mask 3, thresholds 1000..4000.
std::vector<uint8_t> LegacyStoreRecord(uint32_t version);

// Writes a record with `save` and reads it back into `load`, through the two-pass stream.
template <class FSave, class FLoad>
void RoundTrip(FSave&& save, FLoad&& load) {
  std::vector<uint8_t> bytes = MemStream::SaveTwoPass(save);
  MemStream in(bytes.data(), bytes.size());
  load(in);
  EXPECT_EQ(in.GetRemaining(), 0u);
}

}  // namespace townfake

using namespace townfake;
