#pragma once
// The create records of the letters and chronicle entries that the towns, traders, offices and
// convoys send: each starts with the type id and carries what the class takes at its creation.
// The letter handler hands a record to the class registered for its type; a type whose class
// has not come yet creates nothing.

#include <cstdint>
#include <string>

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

// A storm crosses the chart: 1 when it heads for the north or east edge, 0 when it comes
// from there (the entry keeps the low byte).
struct SStormRecord : SCreateRecord {
  uint32_t direction = 0;
};

// A computer trader's factory was razed in a town: its goods, and the street bookkeeping's
// answer after the demolition.
struct SLowPriceRecord : SCreateRecord {
  CStadtHandle town;
  uint8_t goods = 0;
  uint8_t add = 0;
};

// ---------------------------------------------------------------------------------------
// The records of the other classes, each after its type id in the order the class takes them.

namespace NLetterType {
enum : int32_t {
  kUpgradeCaptain = 1,
  kFreeLoan = 2,
  kTreasureMap = 6,
  kScriptLetter = 7,
  kDeleteLoM = 8,
  kTreasureFound = 9,
  kBuccCapture = 10,
  kBuccFlee = 11,
  kCelebDone = 12,
  kWelcome = 13,
  kTreasureRaid = 14,
  kMission = 15,
  kChroniclePirateKilled = 22,
  kChroniclePirateWins = 23,
  kPirateInfo = 27,
  kAutoTradeReport = 28,
  kChroniclePirateIslandGrowth = 29,
  kChroniclePirateIslandKnown = 30,
  kChroniclePirateIslandNew = 31,
  kChroniclePirateIslandDestroyed = 32,
  kChroniclePirateAttackTrader = 33,
  kChronicleMilitaryAttackTrader = 34,
  kChronicleMilitaryDestroyed = 35,
  kChronicleMilitaryAttackTown = 37,
  kChroniclePirateAttackTown = 38,
  kAutoTradeAttacked = 42,
  kChronicleBuccaneerDestroyed = 49,
  kPirateHunt = 50,
  kChronicleNewLicence = 51,
  kWifeLeave = 53,
  kChroniclePlayerAttackTown = 54,
  kChronicleTreasureFleetDefeated = 56,
  kWedding = 57,
};
}  // namespace NLetterType

// A captain (promotion, a buccaneer captain taken).
struct SCaptainLetterRecord : SCreateRecord {
  CCaptainHandle captain;
};

// A town offers the trader a loan free of interest (variant set: the plain offer).
struct SFreeLoanRecord : SCreateRecord {
  CHaendlerHandle recipient;
  CStadtHandle town;
  uint8_t variant = 0;
};

// A letter of marque withdrawn (read from saves only).
struct SDeleteLoMRecord : SCreateRecord {
  uint8_t variant = 0;
  uint8_t nation = 0;
  CStadtHandle town;
  CHaendlerHandle trader;
};

// A convoy found or raided a treasure worth an amount.
struct SConvoyAmountRecord : SCreateRecord {
  CConvoyHandle convoy;
  int32_t amount = 0;
};

// A buccaneer escaped the player's convoy into a town.
struct SBuccFleeRecord : SCreateRecord {
  CCaptainHandle captain;
  CConvoyHandle convoy;
};

// A town's celebration for the trader ended (level 1 to 3).
struct SCelebDoneRecord : SCreateRecord {
  CHaendlerHandle recipient;
  CStadtHandle town;
  uint8_t level = 0;
};

// A character welcomes the trader to his town.
struct SWelcomeRecord : SCreateRecord {
  CHaendlerHandle recipient;
  CNPCHandle npc;
};

// A route convoy met pirates: gold taken (−111111: none), ships, still sailing or sunk.
struct SPirateInfoRecord : SCreateRecord {
  int32_t amount = 0;
  uint8_t count = 0;
  uint8_t active = 0;
  CConvoyHandle convoy;
};

// An automatic trade convoy was attacked: who (pirate flag, pirate name or nation), the
// battle's fifteen counters in their numbered order (SAutoBattleTable), the losses and the
// money.
struct SAutoTradeAttackedRecord : SCreateRecord {
  CConvoyHandle convoy;
  uint8_t report[17] = {};
  int16_t losses[3] = {};
  uint8_t lost = 0;
  int32_t moneyLost = 0;
};

// The player's wife leaves him (variant set: for good).
struct SWifeLeaveRecord : SCreateRecord {
  uint8_t variant = 0;
};

// The mission scripts' letter: texts, sender (a live handle or a nation 0..3) and category.
struct SMissionLetterRecord : SCreateRecord {
  std::u16string text;
  std::u16string header;
  uint32_t sender = 0;
  int32_t category = 0;
};

// A treasure map of a position; a script letter of a position with its subject's key.
struct SMapLetterRecord : SCreateRecord {
  int16_t x = 0;
  int16_t y = 0;
  std::string key;
};

// A viceroy's order to take a town of the target nation by the deadline.
struct SAnnexationOrderRecord : SCreateRecord {
  CNPCHandle npc;
  uint8_t target = 0;
  uint32_t deadline = 0;
  uint8_t variant = 0;
};

// A nation's order to hunt the pirates of an island.
struct SPirateHuntRecord : SCreateRecord {
  uint8_t nation = 0;
  CIslandHandle island;
};

// A governor's daughter to be wed: her town, the dowry and the day.
struct SWeddingRecord : SCreateRecord {
  CStadtHandle town;
  uint8_t amount = 0;
  uint32_t date = 0;
};

// A pirate beaten by a trader (unset: by a nation's navy).
struct SPirateKilledRecord : SCreateRecord {
  CHaendlerHandle trader;
  uint8_t pirate = 0;
  uint8_t nation = 0;
};

// A pirate beat a nation.
struct SPirateWinsRecord : SCreateRecord {
  uint8_t pirate = 0;
  uint8_t nation = 0;
};

// News of a pirates' island (growth, known, new; destroyed with the at-sea flag).
struct SIslandRecord : SCreateRecord {
  CIslandHandle island;
  uint8_t atSea = 0;
};

// One convoy attacked or destroyed another (the add flag: the navy's own sentence).
struct SConvoyAttackRecord : SCreateRecord {
  CConvoyHandle attacker;
  CConvoyHandle attacked;
  uint8_t add = 0;
};

// A convoy or the player attacked a town, by raid or not, by land or not.
struct STownAttackRecord : SCreateRecord {
  CConvoyHandle convoy;
  CStadtHandle town;
  uint8_t raid = 0;
  uint8_t land = 0;
};

// A buccaneer convoy was destroyed, by a nation (0..3) or the player (4 and above).
struct SBuccaneerDestroyedRecord : SCreateRecord {
  CConvoyHandle convoy;
  uint8_t winner = 0;
};
