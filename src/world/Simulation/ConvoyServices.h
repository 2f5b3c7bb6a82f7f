#pragma once
// What the convoys offer the rest of the game: the world's convoy services (the per-tick
// step, the visibility pass, the player's orders, speeds and the navigation queries, the
// town-number list), the sea chart's viewers (the player's convoys on the chart), the ships'
// and harbours' one convoy lookup, the towns' convoy calls and the names' convoy figures. The
// component "Convoys" makes the world's convoy table (grown 32 slots at a time) and connects
// all of it when the program's components start; Connect and Disconnect do the same for a
// world a test or benchmark sets up itself.

#include "Simulation/Map/MapObject.h"
#include "Simulation/NameSeams.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/TownSeams.h"
#include "Simulation/WorldServices.h"

class CConvoyServices : public IWorldConvoys,
                        public IMapViewers,
                        public IShipConvoys,
                        public ITownConvoys,
                        public INameConvoys {
 public:
  void Connect();
  void Disconnect();

  // IWorldConvoys
  void TimeStep(CConvoyHandle convoy) override;
  void TimeStep(CUnwetterHandle storm) override;
  void UpdateVisibility() override;
  int32_t GetSpeed(CConvoyHandle convoy) override;
  uint32_t GetTownNumberCount() override;
  void GetTownNumberPosition(uint8_t number, int16_t& x, int16_t& y) override;
  uint8_t GetTownNumberCode(uint8_t number) override;
  uint8_t GetTownNumberUse(uint8_t number) override;
  int32_t GetState(CConvoyHandle convoy) override;
  bool CheckReadyToSail(CConvoyHandle convoy) override;
  void SwitchOffAutoTrade(CConvoyHandle convoy) override;
  bool LiesInTown(CConvoyHandle convoy) override;
  bool StarteFahrtZu(CConvoyHandle convoy, CStadtHandle town) override;
  bool SailTo(CConvoyHandle convoy, int16_t x, int16_t y) override;
  void SailRoute(CConvoyHandle convoy, CHaendlerHandle listOwner) override;
  void MarkVisible(CConvoyHandle convoy) override;
  void SetAttackTarget(CConvoyHandle attacker, CConvoyHandle target) override;
  CHaendlerHandle GetOwner(CConvoyHandle convoy) override;
  bool IsSea(int16_t x, int16_t y) override;
  void UpdateTreasureFleetFlag(CStadtHandle town) override;

  // IMapViewers
  void ForEachPlayerConvoyOnChart(const std::function<void(CMapObject&)>& visit) override;

  // IShipConvoys
  CConvoyGoods* Find(CConvoyHandle convoy) override;

  // ITownConvoys
  bool IsConvoyValid(CConvoyHandle convoy) const override;
  CHaendlerHandle GetOwner(CConvoyHandle convoy) const override;
  bool HasActiveAutoTradeRoute(CConvoyHandle convoy) const override;
  int32_t GetCaptainBarterLevel(CConvoyHandle convoy) const override;
  bool ReadIncomingConvoy(CConvoyHandle convoy, SIncomingConvoy& out) override;
  int32_t GetFreeRoom(CConvoyHandle convoy) const override;
  void AddCargo(CConvoyHandle convoy, uint8_t goods, int32_t barrels) override;
  bool HasPlayerConvoyOutside(CStadtHandle town) const override;
  bool IsBattleAtTown(CStadtHandle town) const override;
  void HarbourMilitaryStep(CStadtHandle town) override;
  void SendHomelandSupply(CStadtHandle town) override;

  // INameConvoys
  bool GetConvoy(CConvoyHandle convoy, SConvoyNames& out) const override;
};

CConvoyServices& GetConvoyServices();

// Sets bit 1 of the town's flags word while a treasure fleet (not flying the pirate flag) lies
// there, and clears it otherwise; a town that is gone is left alone.
void UpdateTownTreasureFleetFlag(CStadtHandle town);
