#pragma once
// What the synchronisation step and the save check ask of the running battles (the world's
// IWorldBattles): each element's step, the held world's sea-battle feature, and whether a
// battle lets the game be saved. The component "Battles" makes the world's battle array and
// connects this when the program's components start; Connect and Disconnect do the same for
// a world a test or benchmark sets up itself.

#include "Simulation/WorldServices.h"

class CBattleServices : public IWorldBattles {
 public:
  // Makes the battle array (grown 32 slots at a time) and registers the services.
  void Connect();
  void Disconnect();

  bool Step(CBattleHandle battle) override;
  void OnWorldHeld(CBattleHandle battle) override;
  bool AllowsSave(CBattleHandle battle) override;
};

CBattleServices& GetBattleServices();
