#pragma once
// What the nations offer the rest of the game: the world's nation services (making and
// deleting the four nations, their daily step, wars, the trader and town lists, demand and
// population, which the towns reach through the world), the convoys' nation calls (the
// military, transport and treasure-fleet lists, towns, wars, strength, transport counts) and
// the nations' records in the world section of a save game. The component "Nations" connects
// all of it when the program's components start; Connect and Disconnect do the same for a
// world a test or benchmark sets up itself.

#include "Simulation/SaveParts.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/WorldServices.h"

class CNation;

class CNationServices : public IWorldNations, public IShipNations, public ISavePart {
 public:
  void Connect();
  void Disconnect();

  // IWorldNations
  CNation* CreateNation(uint8_t index) override;
  void DeleteNation(CNation* nation) override;
  void DailyUpdate(CNation& nation) override;
  bool IsAtWar(uint8_t nation, uint8_t other) override;
  void AddTrader(uint8_t nation, CHaendlerHandle trader) override;
  void RemoveTrader(uint8_t nation, CHaendlerHandle trader) override;
  void AddTown(uint8_t nation, CStadtHandle town) override;
  void RemoveTown(uint8_t nation, CStadtHandle town) override;
  uint32_t GetDemand(uint8_t nation, uint8_t goods) override;
  uint32_t GetPopulation(uint8_t nation) override;

  // IShipNations
  bool Exists(uint8_t nation) const override;
  void AddConvoy(uint8_t nation, EList list, CConvoyHandle convoy) override;
  void RemoveConvoy(uint8_t nation, EList list, CConvoyHandle convoy) override;
  void GetConvoys(uint8_t nation, EList list, std::vector<CConvoyHandle>& out) const override;
  void GetTowns(uint8_t nation, std::vector<CStadtHandle>& out) const override;
  bool IsAtWar(uint8_t nation, uint8_t other) const override;
  uint8_t GetStrength(uint8_t nation) const override;
  void AddTransportCounts(uint8_t nation, const uint16_t (&counts)[5]) override;
  void SetLastBuccaneerAction(uint8_t nation, uint8_t hunted, uint32_t tick) override;
  SGoodsTotals GetGoodsTotals(uint8_t nation, uint8_t goods) const override;
  uint32_t GetSeatPopulation(uint8_t nation) const override;

  // ISavePart: the four nation records in index order (a nation that is not there writes the
  // record of a new one).
  void Save(MemStream& stream) override;
  void Load(MemStream& stream, uint32_t version) override;
};

CNationServices& GetNationServices();
