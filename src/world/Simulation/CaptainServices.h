#pragma once
// What the captains offer the rest of the game: the world's captain services (wages, a captain
// for hire in a tavern), the convoys' captain calls (a captain for a new convoy, moving,
// releasing, training and capturing one) and the names' captain figures. The component
// "Captains" makes the world's captain table (grown 32 records at a time) and connects all of
// it when the program's components start; Connect and Disconnect do the same for a world a
// test or benchmark sets up itself.

#include "Simulation/NameSeams.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/WorldServices.h"

class CCaptainServices : public IWorldCaptains, public IShipCaptains, public INameCaptains {
 public:
  void Connect();
  void Disconnect();

  // IWorldCaptains
  int32_t GetWages(CCaptainHandle captain) override;
  void CreateTavernCaptain(CStadtHandle town, uint8_t skillPoints, uint8_t nation) override;

  // IShipCaptains
  bool Exists(CCaptainHandle captain) const override;
  CConvoyHandle GetConvoy(CCaptainHandle captain) const override;
  uint8_t GetFirstSkillByte(CCaptainHandle captain) const override;
  void Destroy(CCaptainHandle captain) override;
  CCaptainHandle CreateForConvoy(CConvoyHandle convoy) override;
  void SetConvoy(CCaptainHandle captain, CConvoyHandle convoy) override;
  // Into the town's tavern when a character can offer him there; otherwise he is gone.
  void Release(CCaptainHandle captain, CStadtHandle town) override;
  void TrainDeparture(CCaptainHandle captain) override;
  void TrainAtSea(CCaptainHandle captain) override;
  void TrainInBattle(CCaptainHandle captain) override;
  void TakeCaptive(CCaptainHandle captain) override;
  uint8_t GetBarterLevel(CCaptainHandle captain) const override;
  void TakeBuccaneerName(CCaptainHandle captain, uint8_t nation) override;

  // INameCaptains
  bool GetCaptain(CCaptainHandle captain, SCaptainNames& out) const override;
};

CCaptainServices& GetCaptainServices();
