#pragma once
// The creation of traders: the start conditions of the human player by difficulty and start
// kind, the local computer trader every town of a new game receives with its warehouse and its
// first convoy, the ship types computer traders sail, and a new convoy for a computer trader
// that has lost its own (the towns' monthly check and the local traders' supply event ask
// through ITraderCreation). The player's own creation is CAction::DoCreatePlayer.

#include <cstdint>

#include "Simulation/TraderSeams.h"
#include "Simulation/Templates/Handles.h"

namespace NTraderCreation {

// A local computer trader's kind and its account.
inline constexpr uint16_t kLocalTraderKind = 3;
inline constexpr int32_t kLocalTraderMoney = 1000000;
// A convoy of a local trader holds at most this many ships.
inline constexpr uint8_t kLocalTraderShips = 4;

struct SStartConditions {
  int32_t gold;
  uint8_t shipType;
};
// The player's start by difficulty level and start kind (each taken as 2 when above it).
SStartConditions GetStartConditions(uint8_t level, uint8_t startKind);

// A candidate ship type of the nation (0-3) by a random number (mod 8); with `builtOnly` a
// type the nation does not build steps down to the next lower one it builds, or to type 0.
uint8_t PickShipType(uint8_t nation, uint32_t random, bool builtOnly);
// Whether a nation builds a ship type.
bool NationBuilds(uint8_t nation, uint8_t type);

// The town's local computer trader; the unset handle when the town does not exist or no
// trader record could be had. `seed` seeds the generator its names are drawn with.
CHaendlerHandle CreateLocalTrader(CStadtHandle town, uint32_t seed);

}  // namespace NTraderCreation

// A computer trader without convoy buys the best cargo ship for sale in the nearest town
// that has one, free of charge, or gets a new ship of its nation's kind in its home town.
class CTraderCreation : public ITraderCreation {
 public:
  void AcquireConvoy(CHaendlerHandle trader) override;
};

CTraderCreation& GetTraderCreation();
