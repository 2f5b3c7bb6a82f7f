/*
 * Maps each building type to its town-view object, farm field object and material-file section
 * through fixed tables. It also holds a per-type cost row that LoadBuildingCosts rebuilds from the
 * ini file. Until that load runs, every cost getter and GetBuildingBaseValue give 0.
 */
#include "Simulation/Towns/BuildingTypes.h"

#include <algorithm>
#include <array>

#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/MarketPrice.h"
#include "plexa/ResManager.h"

namespace NBuildings {
namespace {
// Indexed by type; no object appears twice, so the reverse search below finds at most one type.
constexpr uint8_t kObjects[kTypeCount] = {71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86,
                                          63, 64, 65, 66, 67, 68, 60, 59, 61, 41, 39, 33, 34, 30, 26, 5};
// Field objects and their variants, by goods id (0 for the workshops).
constexpr uint8_t kFieldObjects[16] = {90, 91, 0, 0, 92, 93, 94, 95, 0, 0, 0, 0, 96, 97, 98, 99};
constexpr uint8_t kFieldVariants[16] = {5, 2, 0, 0, 6, 5, 6, 4, 0, 0, 0, 0, 6, 5, 4, 4};
// Covers types 16-31, indexed by type minus 16; the six residential stages share one section and
// so read the same costs.
constexpr const char* kSections[kTypeCount - 16] = {"Wohnhaus", "Wohnhaus",  "Wohnhaus", "Wohnhaus",
                                                     "Wohnhaus", "Wohnhaus",  "Lagerhaus", "Schule",
                                                     "Spital",   "Markt",     "Hafenturm", "Kneipe",
                                                     "Werft",    "Kirche",    "Stadtplatz", "Baum"};

struct SCosts {
  uint8_t wood = 0;
  uint8_t bricks = 0;
  uint8_t days = 0;
  uint16_t gold = 0;
};
std::array<SCosts, kTypeCount> s_Costs{};

// An ini value cut to the field's width.
template <class T>
T Cut(int32_t value) {
  // Clamps into the range 0 to the largest T: as uint8_t, 300 becomes 255 and -5 becomes 0.
  return static_cast<T>(std::clamp<int64_t>(value, 0, static_cast<T>(~T{0})));
}
}  // namespace

uint8_t GetObjectOfType(uint8_t type) { return type < kTypeCount ? kObjects[type] : kNoType; }

uint8_t GetBuildingTypeOfObject(uint8_t object) {
  for (uint8_t t = 0; t < kTypeCount; ++t)
    if (kObjects[t] == object) return t;
  return kNoType;
}

uint8_t GetFieldObject(uint8_t type) { return type < 16 ? kFieldObjects[type] : 0; }
uint8_t GetFieldVariants(uint8_t type) { return type < 16 ? kFieldVariants[type] : 0; }

const char* GetSection(uint8_t type) {
  // Enterprise types use the key of the goods with the same id.
  if (type < 16) return NGoods::GetKey(type);
  return type < kTypeCount ? kSections[type - 16] : "";
}

void LoadBuildingCosts() {
  // Every row restarts at zero, so nothing of an earlier load survives this one.
  s_Costs.fill(SCosts());
  NPlexa::CIniRef ini(kDataFile);
  for (uint8_t t = 0; t < kTypeCount; ++t) {
    const char* section = GetSection(t);
    SCosts& costs = s_Costs[t];
    // A key missing from the section reads as 0.
    costs.wood = Cut<uint8_t>(ini->GetPrivateProfileIntA(section, "HOLZ", 0));
    costs.bricks = Cut<uint8_t>(ini->GetPrivateProfileIntA(section, "ZIEGEL", 0));
    costs.days = Cut<uint8_t>(ini->GetPrivateProfileIntA(section, "BAUTAGE", 0));
    costs.gold = Cut<uint16_t>(ini->GetPrivateProfileIntA(section, "BAUKOSTEN", 0));
  }
}

uint8_t GetWood(uint8_t type) { return type < kTypeCount ? s_Costs[type].wood : 0; }
uint8_t GetBricks(uint8_t type) { return type < kTypeCount ? s_Costs[type].bricks : 0; }
uint8_t GetBuildDays(uint8_t type) { return type < kTypeCount ? s_Costs[type].days : 0; }
uint16_t GetGold(uint8_t type) { return type < kTypeCount ? s_Costs[type].gold : 0; }

// With assumed base prices of 40 for wood and 60 for bricks, 10 wood, 5 bricks and 300 gold give
// 400 + 300 + 300 = 1000.
int32_t GetBuildingBaseValue(uint8_t type) {
  return GetWood(type) * GetGoodsBasePrice(NGoods::HOLZ) + GetBricks(type) * GetGoodsBasePrice(NGoods::LEHMZIEGEL) +
         GetGold(type);
}

void SetBuildingCosts(uint8_t type, uint8_t wood, uint8_t bricks, uint8_t days, uint16_t gold) {
  // A type beyond the table is ignored.
  if (type < kTypeCount) s_Costs[type] = {wood, bricks, days, gold};
}
}  // namespace NBuildings
