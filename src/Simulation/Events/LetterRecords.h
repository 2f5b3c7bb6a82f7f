#pragma once
// The create records of the letters and chronicle entries that the towns, traders, offices and
// convoys send: each starts with the type id and carries what the class takes at its creation.
// The letter handler hands a record to the class registered for its type; a type whose class
// has not come yet creates nothing.

#include <cstdint>

#include "Simulation/Templates/Handles.h"

namespace NLetterType {
enum : int32_t {
  kLoanLent = 3,
  kLoanRepaid = 4,
  kConvoyShipLost = 5,
  kChronicleEpidemic = 16,
  kChronicleGoldrush = 17,
  kChronicleTreasureFleetTown = 18,
  kChronicleNewPlayer = 19,
  kChronicleNationRelations = 20,
  kChroniclePiratesIslandGrows = 29,
  kChroniclePiratesIslandDiscovered = 30,
  kChronicleNewPiratesIsland = 31,
  kChronicleStarvation = 24,
  kChronicleAnnexation = 25,
  kChronicleRats = 36,
  kChronicleIndiansAttackTown = 39,
  kChronicleStorm = 40,
  kBuildingLost = 43,
  kRats = 44,
  kChronicleLowPrice = 45,
  kChronicleNewGovernor = 46,
  kAnnexationOrder = 47,
  kChronicleBuccaneerAttackTown = 48,
  kChronicleNewTown = 52,
  kRep = 55,
  kChroniclePlayerLevelup = 58,
  kHostile = 59,
  kTownFull = 60,
};
}  // namespace NLetterType

// A ship of a convoy sank: the convoy, the ship's type and what went down with it.
struct SConvoyShipLostRecord : SCreateRecord {
  CConvoyHandle convoy;
  uint8_t shipType = 0;
  int16_t barrels = 0;
  int16_t cannons = 0;
  int16_t sailors = 0;
};

// News of one pirates' island (chronicle: it grows, it was discovered, a new one).
struct SIslandLetterRecord : SCreateRecord {
  CIslandHandle island;
};

// News of one town (town-full letter; epidemic, gold rush, starvation and rats entries).
struct STownLetterRecord : SCreateRecord {
  CStadtHandle town;
};

// The player's buildings in a town were taken.
struct SBuildingLostRecord : SCreateRecord {
  CStadtHandle town;
  int16_t count = 0;
};

// Rats ate the player's wheat, fruit, corn and meat in a town.
struct SRatsRecord : SCreateRecord {
  CStadtHandle town;
  int16_t lost[4] = {};
};

// Natives raided a town and killed some of its people.
struct SIndiansAttackRecord : SCreateRecord {
  CStadtHandle town;
  uint32_t inhabitants = 0;
};

// A town was founded for a nation.
struct SNewTownRecord : SCreateRecord {
  CStadtHandle town;
  uint8_t nation = 0;
};

// A new merchant starts in a town.
struct SNewPlayerRecord : SCreateRecord {
  CStadtHandle town;
  CHaendlerHandle trader;
};

// A buccaneer struck a town (or tried to): the town, the convoy, the deed, by land or not,
// its success and the settlers it took.
struct SBuccaneerAttackTownRecord : SCreateRecord {
  CStadtHandle town;
  CConvoyHandle convoy;
  uint8_t kind = 0;
  uint8_t land = 0;
  uint8_t success = 0;
  uint32_t number = 0;
};

// A nation turned hostile to the player.
struct SHostileRecord : SCreateRecord {
  uint8_t nation = 0;
};

// War began or ended between two nations (the entry reads their relation when it is made).
struct SNationRelationsRecord : SCreateRecord {
  uint8_t first = 0;
  uint8_t second = 0;
};

// A town changed hands. When it was the old nation's viceroy's seat, the seat moved to the
// town given; the governor named is the annexed town's, or the new seat's when the seat moved.
struct SAnnexationRecord : SCreateRecord {
  CStadtHandle town;
  uint8_t oldNation = 0;
  uint8_t newNation = 0;
  CStadtHandle newSeat;
  uint8_t governorFirst = 255;
  uint8_t governorLast = 255;
};

// A storm crosses the chart; towards the north or east edge when set.
struct SStormRecord : SCreateRecord {
  uint8_t towardsNorthEast = 0;
};

// A computer trader's factory was razed in a town: its goods, and the street bookkeeping's
// answer after the demolition.
struct SLowPriceRecord : SCreateRecord {
  CStadtHandle town;
  uint8_t goods = 0;
  uint8_t add = 0;
};
