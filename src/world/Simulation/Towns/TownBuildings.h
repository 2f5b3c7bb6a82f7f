#pragma once
// The towns' building parts as their neighbours reach them: the town's own daily steps and
// save record (ITownBuildings), the houses, building values, counters and licences the traders
// read (ITraderBuildings), the world's town questions with the trade counters
// (IWorldTowns), and the licences the missions ask about (IMissionLicences). The component
// "TownBuildings" connects them when the program's components start; Connect and Disconnect
// do the same for a world that a test or benchmark sets up itself.

#include "Simulation/TraderSeams.h"
#include "Simulation/Towns/TownSeams.h"
#include "Simulation/WorldServices.h"
#include "Simulation/MissionSeams.h"

class CTownBuildingServices : public ITownBuildings,
                              public ITraderBuildings,
                              public IWorldTowns,
                              public IMissionLicences {
 public:
  // Connects the four seams, keeping the others.
  void Connect();
  void Disconnect();

  // ITownBuildings
  void CompleteDueHouses(CStadt& town) override;
  void DailyBuildings(CStadt& town) override;
  void CounterDailyStep(CStadt& town, uint32_t& population, uint8_t wealthLevel) override;
  void CounterSettle(CStadt& town, uint32_t& population) override;
  uint32_t GetGrowthFund(const CStadt& town) const override;
  void AddGrowthFund(CStadt& town, uint32_t amount) override;
  void CreateBuilding(CStadt& town, CHaendlerHandle owner, uint8_t type, bool takeMaterials) override;
  void GetBuildingMaterials(uint8_t type, uint32_t& wood, uint32_t& bricks) const override;
  void SaveBuildings(const CStadt& town, MemStream& stream) override;
  void LoadBuildings(CStadt& town, MemStream& stream, uint32_t version) override;
  void SaveCounters(const CStadt& town, MemStream& stream) override;
  void LoadCounters(CStadt& town, MemStream& stream, uint32_t version) override;

  // ITraderBuildings
  void GetHouses(CStadtHandle town, std::vector<STownHouse>& out) const override;
  bool TransferHouse(CStadtHandle town, CHouseHandle house, CKontorHandle office, bool moveWorkers) override;
  void ShowMark(CStadtHandle town, CHouseHandle house, uint8_t percent) override;
  int32_t GetBuildingBaseValue(uint8_t type) const override;
  int32_t GetBuildingGold(uint8_t type) const override;
  int32_t GetRankLimit(CStadtHandle town) const override;
  void AddTowerFund(CStadtHandle town, int32_t amount) override;
  void AddDonation(CStadtHandle town, int32_t amount) override;
  uint8_t CountLicences() const override;

  // IWorldTowns
  void GetMapPosition(CStadtHandle town, int16_t& x, int16_t& y) override;
  void GetNpcs(CStadtHandle town, std::vector<uint32_t>& npcs) override;
  CFixed16 GetTradeCounter(CStadtHandle town) override;
  CFixed16 GetTradeCounterLimit(CStadtHandle town, uint8_t level) override;
  void AlterTradeCounter(CStadtHandle town, CFixed16 delta) override;
  uint32_t GetFlags(CStadtHandle town) override;
  uint32_t GetPopulation(CStadtHandle town) override;

  // IMissionLicences
  bool PlayerHoldsLicence(CStadtHandle town) const override;
};

// The services of the running program (connected by the component "TownBuildings").
CTownBuildingServices& GetTownBuildingServices();
