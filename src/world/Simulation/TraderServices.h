#pragma once
// What the traders and their trading offices offer the world, the towns, the ships, the
// missions and the name tables: the world's trader services (daily step, player, rank, cash,
// way-points), the towns' seams to the world (clock, generators, nations, traders) and to the
// trading offices, the ships' owners and their offices, the player's mission counts, and the
// traders' names and ranks. The component
// "Traders" makes the trader and office tables and connects all of it when the program's
// components start; Connect and Disconnect do the same for a world that a test or benchmark
// sets up itself.

#include "Simulation/MissionSeams.h"
#include "Simulation/NameSeams.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/TownSeams.h"
#include "Simulation/WorldServices.h"

class CTraderServices : public IWorldTraders,
                        public ITownWorld,
                        public ITownOffices,
                        public IShipTraders,
                        public IMissionPlayer,
                        public INameTraders {
 public:
  // Makes the world's trader table and office table (offices grow 32 at a time), registers
  // the world's trader services and connects the towns' world and office seams (keeping the
  // towns' other seams), the ships' traders, the missions' player and the name tables'
  // traders.
  void Connect();
  // Undoes Connect.
  void Disconnect();

  // IWorldTraders
  void DailyUpdate(CHaendlerHandle trader, uint8_t weekday) override;
  CHaendlerHandle GetPlayerHandle() override;
  int32_t GetRank(CHaendlerHandle trader) override;
  int32_t GetMoney(CHaendlerHandle trader) override;
  CConvoyHandle GetWaypointConvoy(CHaendlerHandle trader) override;
  void SetWaypointConvoy(CHaendlerHandle trader, CConvoyHandle convoy) override;
  void ClearWaypoints(CHaendlerHandle trader) override;
  void AppendWaypoint(CHaendlerHandle trader, int16_t x, int16_t y) override;
  bool HasWaypoints(CHaendlerHandle trader) override;

  // ITownWorld
  uint32_t GetGameTime() const override;
  uint16_t GetDayOfYear() const override;
  uint8_t GetDayOfMonth() const override;
  CRandom& GetWorldRandom() override;
  CRandom& GetSyncRandom() override;
  bool HasNation(uint8_t nation) const override;
  void AddTownToNation(uint8_t nation, CStadtHandle town) override;
  void RemoveTownFromNation(uint8_t nation, CStadtHandle town) override;
  uint32_t GetNationDemand(uint8_t nation, uint8_t goods) const override;
  uint32_t GetNationPopulation(uint8_t nation) const override;
  uint8_t CountMarkedTowns() const override;
  void UpdateTreasureFleetFlag(CStadtHandle town) override;
  bool GetTownPosition(uint16_t number, int16_t& x, int16_t& y) const override;
  CHaendlerHandle GetPlayerHandle() const override;
  bool IsTraderPresent(CHaendlerHandle trader) const override;
  uint8_t GetTraderKind(CHaendlerHandle trader) const override;
  CFixed16 GetPriceSurcharge(CHaendlerHandle trader, uint8_t nation) const override;
  uint8_t GetPlayerAttribute(CHaendlerHandle trader) const override;
  uint8_t GetRank(CHaendlerHandle trader) const override;
  int32_t GetMoney(CHaendlerHandle trader) const override;
  uint16_t GetHireableSailors(CHaendlerHandle trader, CStadtHandle town, uint16_t sailors) const override;
  void TakeSailors(CHaendlerHandle trader, CStadtHandle town, uint16_t n, uint16_t sailors) override;
  void AddTownSailors(CHaendlerHandle trader, CStadtHandle town, uint16_t n) override;
  bool HasVisitedToday(CHaendlerHandle trader, CStadtHandle town) const override;
  void MarkVisitedToday(CHaendlerHandle trader, CStadtHandle town) override;
  bool OwnsConvoy(CHaendlerHandle trader) const override;
  void AcquireConvoy(CHaendlerHandle trader) override;
  void CreateTavernCaptain(CStadtHandle town, uint8_t skillPoints, uint8_t nation) override;
  CNPCHandle GetWanderingNpc(uint8_t type, CStadtHandle town) override;
  uint8_t GetRepLevel(CHaendlerHandle trader, uint8_t nation) const override;
  bool FindLoanInTown(CHaendlerHandle trader, CStadtHandle town) const override;

  // ITownOffices
  ITownOffice* Resolve(CKontorHandle office) override;
  void OpenKontor(CHaendlerHandle trader, CStadtHandle town) override;

  // IShipTraders (the player, money and reputation level are ITownWorld's answers)
  bool IsPresent(CHaendlerHandle trader) const override;
  uint8_t GetNation(CHaendlerHandle trader) const override;
  bool MayTradeInNation(CHaendlerHandle trader, uint8_t nation) const override;
  void AddShip(CHaendlerHandle trader, CSchiffHandle ship) override;
  void RemoveShip(CHaendlerHandle trader, CSchiffHandle ship) override;
  void AddConvoy(CHaendlerHandle trader, CConvoyHandle convoy) override;
  void RemoveConvoy(CHaendlerHandle trader, CConvoyHandle convoy) override;
  void BookPurchase(CHaendlerHandle trader, CStadtHandle town, uint8_t goods, int32_t price, int32_t units) override;
  void BookSale(CHaendlerHandle trader, CStadtHandle town, uint8_t goods, int32_t price, int32_t units) override;
  void BookSettlers(CHaendlerHandle trader, CStadtHandle town, int32_t settlers) override;
  void Book(CHaendlerHandle trader, int32_t amount, uint8_t category) override;
  IShipOffice* FindOffice(CHaendlerHandle trader, CStadtHandle town) override;

  // IMissionPlayer
  bool HasPlayer() const override;
  bool GetMissionCounts(uint16_t& accepted, uint16_t& achieved) const override;
  void SetMissionCounts(uint16_t accepted, uint16_t achieved) override;

  // INameTraders
  bool GetTrader(CHaendlerHandle trader, uint8_t& first, uint8_t& surname, uint8_t& rank) const override;
};

// The services of the running program (connected by the component "Traders").
CTraderServices& GetTraderServices();
