#pragma once
// The building part of a town, between its store part and the town object: the house map, the
// house list with its counters, the districts, the player's trade counter and licence, the
// street network, the expansion plan of a town founded during play, the town counters, the
// town number and the number of street expansions made. It finishes houses, recounts them and
// gives residential houses their levels every day, keeps the market stalls in step with the
// population, places new buildings for their owners and for the player, tears buildings down,
// prices buildings for trade and answers the town view. docs/buildings.md describes it.

#include <cstdint>
#include <memory>

#include <sigc++/sigc++.h>

#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Templates/THandleList.h"
#include "Simulation/Towns/ExpansionPlan.h"
#include "Simulation/Towns/HouseList.h"
#include "Simulation/Towns/HouseMap.h"
#include "Simulation/Towns/StadtGebiete.h"
#include "Simulation/Towns/StadtLager.h"
#include "Simulation/Towns/StadtZaehler.h"
#include "Simulation/Towns/StreetSystem.h"
#include "Simulation/Towns/TradeCounter.h"

class IWalkGrid;

class CStadtGebaeude : public CStadtLager {
 public:
  static constexpr const char* kSource = "Simulation/Towns/StadtGebaeude";
  // An expansion plan that cannot be made, and a plan byte other than 0 and 1.
  enum : int32_t { kLineNoPlan = 120, kLineBadPlanByte = 130 };
  static constexpr uint8_t kMaxStreetExpansions = 16;
  static constexpr uint8_t kNoTownNumber = 255;
  // FillBuildMask's answer for a type that cannot be built at all.
  static constexpr uint32_t kMaskRefused = 257;
  // GetBuildState's bit for a cell the type cannot take.
  static constexpr uint32_t kCellRefused = 0x100;

  CStadtGebaeude();
  ~CStadtGebaeude() override;

  // What the town object does for its people: settlers and inhabitants.
  virtual void UpdateSettlerFlags() = 0;
  virtual void RemoveInhabitants(uint32_t n) = 0;
  // The convoys lying at the town (its harbour).
  virtual THandleList<CConvoyHandle>& GetLyingConvoys() = 0;

  CHouseMap& GetHouseMap() { return m_HouseMap; }
  const CHouseMap& GetHouseMap() const { return m_HouseMap; }
  CHouseList& GetHouseList() { return m_Houses; }
  const CHouseList& GetHouseList() const { return m_Houses; }
  CStadtGebiete& GetDistricts() { return m_Districts; }
  const CStadtGebiete& GetDistricts() const { return m_Districts; }
  CTradeCounter& GetTradeCounter() { return m_TradeCounter; }
  const CTradeCounter& GetTradeCounter() const { return m_TradeCounter; }
  CStreetSystem& GetStreets() { return m_Streets; }
  const CStreetSystem& GetStreets() const { return m_Streets; }
  CStadtZaehler& GetCounters() { return m_Counters; }
  const CStadtZaehler& GetCounters() const { return m_Counters; }
  const CExpansionPlan* GetPlan() const { return m_pPlan.get(); }
  uint8_t GetTownNumber() const { return m_uTownNumber; }
  uint8_t GetStreetExpansions() const { return m_uStreetExpansions; }
  // The building part changed in a way the build menu shows.
  sigc::signal<void()>& GetChangedSignal() { return m_Changed; }

  // Town creation: the plot of the town number, its districts and, for a town founded during
  // play, a new expansion plan.
  void SetupHouseMap(uint8_t number, bool withPlan);
  // Every house counts as built; the offices in the town recount.
  void CompleteAllHouses();
  // The plan's stages as the viceroy grants new land; 255 without plan.
  void AdvancePlanStage();
  uint8_t GetPlanStage() const { return m_pPlan ? m_pPlan->GetStage() : 255; }

  // The daily steps: houses whose time has come, then (later in the town's day) the recount,
  // the market stalls and the streets.
  void CompleteDueHouses();
  void DailyBuildings();
  void Recount(uint8_t wealthClass, bool shown);
  bool ExpandStreets();

  // Placing and removing buildings. CreateBuilding places a building of an owner (the unset
  // trader: the town itself) where the town finds room; 1 when it placed one.
  uint8_t CreateBuilding(CHaendlerHandle owner, uint8_t type, bool takeMaterials);
  void PlayerBuild(uint8_t code, uint8_t row, uint8_t column);
  bool CanBuildAt(uint8_t type, uint8_t row, uint8_t column);
  uint32_t GetBuildState(uint8_t row, uint8_t column, uint8_t code);
  uint32_t FillBuildMask(uint8_t* mask, uint8_t code, uint8_t force);
  void TakeBuildMaterials(CKontorHandle office, uint8_t type);
  static uint8_t ResidentialVariant(uint8_t row, uint8_t column);
  void TearDownHouse(CHouseHandle house);
  void DestroyRandomTower();

  // Licences and building trade.
  void GrantLicence(int32_t price);
  int32_t GetBuildingValue(uint8_t type) const;
  int32_t GetBuildingPrice(uint8_t type) const;
  int32_t GetHouseValue(CHouseHandle house) const;
  int32_t GetHousePrice(CHouseHandle house) const;
  bool BuyHouse(CHouseHandle house, int32_t price);
  bool SellHouse(CHouseHandle house, int32_t price);

  // The town view and the interface.
  void SetupTownView();
  void DrawTownViewMarkers(bool first, bool second, bool third) const;
  bool OnTownViewClick(uint8_t row, uint8_t column, uint8_t code);
  bool FindFarmOfField(uint8_t& row, uint8_t& column) const;
  CHouseHandle GetPlayerWarehouse() const;
  // The decoration markers of a plague town (a set of the bits 1, 2, 4, 8).
  uint8_t GetDecorationMarkers() const;
  void BuildWalkGrid(IWalkGrid& grid, bool forBattle) { m_HouseMap.BuildWalkGrid(grid, forBattle); }

  // The part after the store in the town's record: house map, house list, districts, trade
  // counter, streets, town number, street expansions, the plan. And the counter record.
  void SaveBuildings(MemStream& stream) const;
  void LoadBuildings(MemStream& stream, uint32_t version);
  void SaveCounters(MemStream& stream) const { m_Counters.Save(stream); }
  void LoadCounters(MemStream& stream) { m_Counters.Load(stream); }

 private:
  bool IsShown() const;
  // Sets the state bits of a finished public building.
  void FinishPublicBuilding(uint8_t type);
  // A finished house: its tower counts as built.
  void OnHouseFinished(CHouse& house);
  // The cells round a house that has gone.
  void RemarkSurroundings(uint8_t row, uint8_t column);
  void FreeAndRemove(CHouseHandle house);
  // No plot: the player hears that the town is full.
  void NoPlot();
  // The cell of a fixed building (unset when the plot lacks it).
  SMapPos GetTavernPos() const;
  SMapPos GetShipyardPos() const { return m_HouseMap.GetSiteRecord(2).GetPos(); }
  SMapPos GetChurchPos() const { return m_HouseMap.GetSiteRecord(1).GetPos(); }
  uint8_t GetTowerStyle() const;
  // A cannon tower at one of the ten slots, from the start slot on; the unset handle when none.
  CHouseHandle PlaceTower(uint8_t startSlot, bool withStyle);
  void ExtendStreetsTo(uint8_t row, uint8_t column);
  bool TakeFromConvoys(uint8_t goods, int32_t barrels);

  CHouseMap m_HouseMap;
  CHouseList m_Houses;
  CStadtGebiete m_Districts;
  CTradeCounter m_TradeCounter;
  CStreetSystem m_Streets;
  std::unique_ptr<CExpansionPlan> m_pPlan;
  uint8_t m_uTownNumber = kNoTownNumber;
  uint8_t m_uStreetExpansions = 0;
  sigc::signal<void()> m_Changed;
  CStadtZaehler m_Counters;
};
