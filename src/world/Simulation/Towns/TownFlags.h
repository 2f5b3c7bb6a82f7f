#pragma once
// The two 32-bit words of every town, named once: the state word holds the conditions, the
// public buildings placed and opened, visibility and founding; the flags word holds standing
// attributes. They are separate words: a bit of one says nothing about the same bit of the
// other. The flags word changes only through CStadtZustand::SetStateFlags and ClearStateFlags.

#include <cstdint>

namespace NTownState {
inline constexpr uint32_t kCondition3 = 0x1;  // doubles wood and bricks consumption
inline constexpr uint32_t kGoldRush = 0x2;
inline constexpr uint32_t kRats = 0x4;
inline constexpr uint32_t kPlague = 0x8;
inline constexpr uint32_t kFamine = 0x10;
inline constexpr uint32_t kDisasterHold = 0x40;  // quality of life held at 41 by a disaster
inline constexpr uint32_t kBlockade = 0x80;
inline constexpr uint32_t kHospitalPlaced = 0x100;
inline constexpr uint32_t kHospitalOpen = 0x200;
inline constexpr uint32_t kChurchPlaced = 0x400;
inline constexpr uint32_t kChurchOpen = 0x800;
inline constexpr uint32_t kSchoolPlaced = 0x1000;
inline constexpr uint32_t kSchoolOpen = 0x2000;
inline constexpr uint32_t kShipyardPlaced = 0x4000;
inline constexpr uint32_t kShipyardOpen = 0x8000;
inline constexpr uint32_t kTavernPlaced = 0x10000;
inline constexpr uint32_t kTavernOpen = 0x20000;
inline constexpr uint32_t kLargeTown = 0x40000;  // more than 6000 inhabitants
inline constexpr uint32_t kHarbourBattle = 0x80000;
inline constexpr uint32_t kLandBattle = 0x100000;
inline constexpr uint32_t kKnown = 0x200000;  // known to the player
inline constexpr uint32_t kFounded = 0x400000;  // founded during play
inline constexpr uint32_t kLuxuryShortage = 0x800000;
inline constexpr uint32_t kStayAway = 0x1000000;
inline constexpr uint32_t kStrike = 0x2000000;
inline constexpr uint32_t kProductionStop = 0x4000000;
inline constexpr uint32_t kPlagueHold = 0x8000000;  // quality of life held by the plague
inline constexpr uint32_t kPlagueProtection = 0x20000000;
inline constexpr uint32_t kAwaitsTowerMaterials = 0x40000000;

// Church, shipyard and tavern, placed and open: given to every town of the original 60 on load.
inline constexpr uint32_t kStandardBuildings =
    kChurchPlaced | kChurchOpen | kShipyardPlaced | kShipyardOpen | kTavernPlaced | kTavernOpen;
}  // namespace NTownState

namespace NTownFlags {
inline constexpr uint32_t kGovernorSeat = 0x1;
inline constexpr uint32_t kTreasureFleet = 0x2;
inline constexpr uint32_t kSettlerSurplus = 0x4;
inline constexpr uint32_t kSettlerDemand = 0x8;
inline constexpr uint32_t kViceroySeat = 0x2000;  // always with the governor's seat
inline constexpr uint32_t kLowReputation = 0x8000;  // the player's reputation with the town's nation is at level 0
inline constexpr uint32_t kSeat = kGovernorSeat | kViceroySeat;
}  // namespace NTownFlags
