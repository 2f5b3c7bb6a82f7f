#pragma once
// The 32 building types of towns and pirates' islands (also script constants), the town-view
// objects that show them, and their material table: wood, bricks, building days and gold per
// type, read from "./Data/bauwaren.ini" at every new game and every load.

#include <cstdint>

namespace NBuildings {
// 0-15: the enterprise making the goods of the same id.
inline constexpr uint8_t kFirstResidential = 16;  // WOHNHAUS_STUFE0 .. STUFE5 are 16..21
inline constexpr uint8_t kLastResidential = 21;
inline constexpr uint8_t kWarehouse = 22;  // LAGERHAUS
inline constexpr uint8_t kSchool = 23;      // SCHULE
inline constexpr uint8_t kHospital = 24;    // SPITAL
inline constexpr uint8_t kMarketStall = 25;  // MARKTSTAND
inline constexpr uint8_t kCannonTower = 26;  // KANONENTURM
inline constexpr uint8_t kTavern = 27;       // KNEIPE
inline constexpr uint8_t kShipyard = 28;     // WERFT
inline constexpr uint8_t kChurch = 29;       // KIRCHE
inline constexpr uint8_t kPlaza = 30;        // PLATZ
inline constexpr uint8_t kTree = 31;         // BAUM
inline constexpr uint8_t kTypeCount = 32;    // CARDGEBAEUDE
inline constexpr uint8_t kNoType = 255;

inline constexpr const char* kDataFile = "./Data/bauwaren.ini";

constexpr bool IsEnterprise(uint8_t type) { return type < 16; }
constexpr bool IsResidential(uint8_t type) { return type >= kFirstResidential && type <= kLastResidential; }
// Farms grow their goods on fields (types 0, 1, 4-7, 12-15); the other enterprises are
// workshops (2, 3, 8-11).
constexpr bool IsFarmType(uint8_t type) {
  return type < 16 && ((0xF0F3u >> type) & 1u) != 0;
}
constexpr bool IsWorkshopType(uint8_t type) { return type < 16 && !IsFarmType(type); }

// The town-view object of a type (255 for a type beyond the table), and the type an object
// shows (255 for none).
uint8_t GetObjectOfType(uint8_t type);
uint8_t GetBuildingTypeOfObject(uint8_t object);
// The field object of a farm type and its number of variants (0, 0 for other types).
uint8_t GetFieldObject(uint8_t type);
uint8_t GetFieldVariants(uint8_t type);
// The section of a type in the material file.
const char* GetSection(uint8_t type);

// The material table; every value is 0 until it is read, and for a type beyond the table.
void LoadBuildingCosts();
uint8_t GetWood(uint8_t type);
uint8_t GetBricks(uint8_t type);
uint8_t GetBuildDays(uint8_t type);
uint16_t GetGold(uint8_t type);
// Wood and bricks at their goods' base prices, plus the gold.
int32_t GetBuildingBaseValue(uint8_t type);
// Sets one row of the table (tests and tools).
void SetBuildingCosts(uint8_t type, uint8_t wood, uint8_t bricks, uint8_t days, uint16_t gold);
}  // namespace NBuildings
