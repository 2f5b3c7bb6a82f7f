#pragma once
// A world of towns with their real building parts: the trader world (real towns, traders,
// offices, ship pool and harbours) with the towns' building services connected in place of its
// fakes, the game's data files (goods, building costs, the town plots) read from the source
// tree, and a town view and the buildings' events played by recorders. A new-game town is
// built here as the new-game sequence builds one, so the tests and benchmarks see the plots
// take whole towns.

#include <map>
#include <vector>

#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Towns/BuildingSeams.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownBuildings.h"
#include "Simulation/Towns/TownNames.h"
#include "support/GameDataFiles.h"
#include "support/TraderWorld.h"

class CBuildingWorld : public CTraderWorld, public ITownView, public IBuildingEvents {
 public:
  struct SObject {
    uint8_t row, column, object;
    uint16_t variant;
    int32_t extra;
  };

  CBuildingWorld() {
    // The same towns whichever tests ran before.
    GetWelt().GetRandom().Seed(2024);
    NBuildings::LoadBuildingCosts();
    GetTownBuildingServices().Connect();
    SetBuildingSeams({this, this, nullptr});
  }
  ~CBuildingWorld() override {
    SetBuildingSeams({});
    GetTownBuildingServices().Disconnect();
  }

  // A town of the nation on the plot of a town number, without buildings.
  CStadt& AddPlotTown(uint8_t number, uint8_t nation = 0, bool withPlan = false) {
    CStadt& town = AddTown(nation);
    // Its public buildings come from its building part here.
    town.ClearStateBits(NTownState::kStandardBuildings);
    town.SetupHouseMap(number, withPlan);
    return town;
  }

  struct SNewTown {
    CStadtHandle town;
    CHaendlerHandle merchant;
    size_t enterprises = 0;
    size_t houses = 0;
  };
  // A new-game town: the public buildings (a stall, the tavern, shipyard and church, two or
  // five towers), the town's merchant with `perGoods` enterprises of each of the goods given
  // and the houses their workers need, all finished, and the public buildings open.
  SNewTown AddNewGameTown(uint8_t number, std::vector<uint8_t> goods, uint32_t perGoods, bool governorSeat = false) {
    CStadt& town = AddPlotTown(number, static_cast<uint8_t>(number % 4));
    SNewTown result;
    result.town = town.GetHandle();
    uint16_t mask = 0;
    for (uint8_t g : goods) mask = static_cast<uint16_t>(mask | (1u << g));
    town.InitRegion(0, 0, mask);
    for (uint8_t type : {NBuildings::kMarketStall, NBuildings::kTavern, NBuildings::kShipyard, NBuildings::kChurch})
      town.CreateBuilding(CHaendlerHandle(), type, true);
    for (int t = 0; t < (governorSeat ? 5 : 2); ++t) town.CreateBuilding(CHaendlerHandle(), NBuildings::kCannonTower, true);
    CHaendler& merchant = AddTrader(town.GetNation());
    merchant.SetHomeTown(result.town);
    result.merchant = merchant.GetHandle();
    CreateKontor(result.merchant, result.town);
    uint32_t workers = 0;
    for (uint8_t g : goods)
      for (uint32_t k = 0; k < perGoods; ++k) {
        result.enterprises += result.town.Get()->CreateBuilding(result.merchant, g, true);
        workers += 4u * NProduction::GetWorkersPerEnterprise(g);
      }
    workers += workers / 4;
    for (int64_t left = workers; left > 0; left -= 120)
      result.houses += result.town.Get()->CreateBuilding(result.merchant, NBuildings::kFirstResidential, true);
    CStadt& built = *result.town.Get();
    built.CompleteAllHouses();
    built.SetStateBits(NTownState::kStandardBuildings);
    return result;
  }

  // Life in a new-game town: `stock` barrels of every market goods and `settlers` settlers at
  // the market, the merchant's enterprises staffed, the housing counted.
  void BringToLife(const SNewTown& built, int32_t stock, int32_t settlers = 0) {
    CStadt& town = *built.town.Get();
    for (uint8_t g = 0; g < NGoods::kMarketGoods; ++g) town.AlterGoods(g, stock);
    if (settlers) town.AlterGoods(NGoods::SIEDLER, settlers);
    uint32_t pool = 10000;
    FindKontor(built.merchant, built.town)->DistributeWorkers(pool, 1, 1);
    town.RecountHousing();
  }

  // ITownView: a view that shows `shown`.
  CStadtHandle GetShownTown() const override { return shown; }
  void AddTownObject(uint8_t row, uint8_t column, uint8_t object, uint16_t variant, int32_t extra) override {
    objects.push_back({row, column, object, variant, extra});
  }
  void RemoveObjects(uint8_t, uint8_t, uint8_t, uint8_t, bool) override { ++removals; }
  void ShowProgress(uint8_t, uint8_t, uint32_t, uint32_t) override { ++progress; }
  void ShowMark(uint8_t, uint8_t, uint8_t percent) override { viewMarks.push_back(percent); }
  void DrawMarker(uint8_t row, uint8_t column, uint8_t kind) override { markers.push_back({row, column, kind, 0, 0}); }
  void ShowFarmSpot(uint8_t, uint8_t) override { ++farmSpots; }
  uint16_t GetCursorVariant() const override { return cursorVariant; }
  void AddStreetSegment(uint8_t, uint8_t, uint8_t, uint8_t) override { ++streetSegments; }
  void ClearHighlights() override { ++highlightClears; }
  void HighlightObjectAt(uint8_t row, uint8_t column) override { highlights.push_back({row, column, 0, 0, 0}); }

  // ITownNews: the chronicle entries are kept too.
  void AddChronicle(uint8_t type, CStadtHandle town, int32_t) override { chronicle.push_back({town, type}); }

  // A town's people: `n` inhabitants housed in its merchant's houses (made as needed).
  void SetPeople(CStadt& town, uint32_t n) {
    CHaendlerHandle merchant = town.GetLocalTrader();
    if (merchant.GetIndex() == NHandle::kNoIndex) {
      merchant = AddTrader(town.GetNation()).GetHandle();
      merchant.Get()->SetHomeTown(town.GetHandle());
    }
    CKontor& office = *CreateKontor(merchant, town.GetHandle());
    for (uint32_t k = 0; office.GetResidentialHouses() * 120u < n && k < 200; ++k)
      town.CreateBuilding(merchant, NBuildings::kFirstResidential, false);
    town.CompleteAllHouses();
    town.RecountHousing();
    town.RebalanceWorkers(n);
  }

  // IBuildingEvents
  void CreateCannonTowerEvent(CStadtHandle town, CHouseHandle house) override { towerEvents.push_back({town, house}); }
  void CreateHouseUpdateEvent(CStadtHandle town) override { houseUpdates.push_back(town); }
  void TriggerBuildEvent(CStadtHandle town, uint8_t type) override { buildEvents.push_back({town, type}); }

  CStadtHandle shown;
  uint16_t cursorVariant = 0;
  std::vector<SObject> objects;
  std::vector<SObject> markers;
  std::vector<SObject> highlights;
  std::vector<uint8_t> viewMarks;
  int removals = 0, progress = 0, farmSpots = 0, streetSegments = 0, highlightClears = 0;
  std::vector<std::pair<CStadtHandle, CHouseHandle>> towerEvents;
  std::vector<CStadtHandle> houseUpdates;
  std::vector<std::pair<CStadtHandle, uint8_t>> buildEvents;
  std::vector<std::pair<CStadtHandle, uint8_t>> chronicle;

 private:
  SGameDataFiles m_Data;
};
