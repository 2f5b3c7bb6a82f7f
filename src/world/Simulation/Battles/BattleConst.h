#pragma once
// The tuning values of the sea battle, the automatic battle, the ship types and the pirates'
// islands, read from "./Data/BattleConst.ini" at every new game and every load. A key that is
// missing takes its built-in default. A real number whose text is not a number keeps what the
// setting held before (0.0 before the first reading); the integer tables start at their
// defaults, so that ships made before any reading have sane values. Readers use the records
// directly; nothing writes them back.

#include <cstdint>

namespace NPlexa {
class CIniFile;
}

// The per-type values of the 18 ship types, indexed by type.
struct SShipTypeTable {
  static constexpr uint8_t kTypes = 18;
  uint8_t agil[kTypes];  // agility
  uint8_t crew[kTypes];  // sailor capacity
  uint8_t heal[kTypes];  // hull: a ship's maximum hull is Heal × 131072
  uint8_t fass[kTypes];  // cargo: a ship carries 2 × Fass units
  uint8_t tief[kTypes];  // depth class 0..2 of the played sea battle
  uint8_t vmin[kTypes];
  uint8_t vmax[kTypes];  // top speed
  uint16_t gspt[kTypes];  // running cost in gold per day
  uint8_t guns[kTypes];  // cannon capacity
  uint8_t wert[kTypes];  // value in thousands of gold
  friend bool operator==(const SShipTypeTable&, const SShipTypeTable&) = default;
};

// Munition index 0 is no munition, 1..4 the four kinds.
struct SMunitionTable {
  static constexpr uint8_t kIndexes = 5;
  float v[kIndexes];
  float grav[kIndexes];
  int32_t s[kIndexes][2];
  int32_t h[kIndexes][2];
  int32_t c[kIndexes][2];
  uint16_t p[kIndexes];
  uint8_t kiLarge, kiMedium, kiSmall;  // computer side
  uint8_t plLarge, plMedium, plSmall;  // player side
  friend bool operator==(const SMunitionTable&, const SMunitionTable&) = default;
};

struct SAutoBattleConstants {
  float fleeCond, fleeProp, entCond, entProp;
  int32_t hull, crew, sail;  // 16.16
  uint16_t time;
  friend bool operator==(const SAutoBattleConstants&, const SAutoBattleConstants&) = default;
};

struct SBattleData {
  int32_t selSteps;
  int32_t logMask;
  int32_t msecTS;  // milliseconds per battle time step
  float enterStr;
  int32_t finSteps, finStepsSpec, finEnterSteps;
  int32_t pSpecial;
  int32_t defRelHits;  // 16.16
  uint8_t defShips;
  float s1, s2;  // radians
  float speedFactor[5];
  float sailsS0;  // the "Sails" section's S0 × 0.001
  float hullFactor[6];
  float rotation[5];  // R0..R4
  uint16_t deckLoad, deckTower;
  int32_t deckEnter;
  friend bool operator==(const SBattleData&, const SBattleData&) = default;
};

struct SWaterConstants {
  float init, delta, red, green, blue;
  friend bool operator==(const SWaterConstants&, const SWaterConstants&) = default;
};

struct SPiratesIslandConstants {
  uint16_t bootyValue;
  uint16_t playerPirateProtection;
  friend bool operator==(const SPiratesIslandConstants&, const SPiratesIslandConstants&) = default;
};

class CBattleConst {
 public:
  static constexpr const char* kFile = "./Data/BattleConst.ini";
  static constexpr uint8_t kShipTypes = SShipTypeTable::kTypes;
  // The constants sections of the ship types, in type order.
  static const char* const kShipSections[kShipTypes];

  CBattleConst();

  // Reads the file through the resource manager (a missing file gives every default).
  void Load();
  // Reads from ini text already parsed, in the file's order of tables.
  void Load(const NPlexa::CIniFile& ini);

  SMunitionTable munition{};
  SAutoBattleConstants autoBattle{};
  SBattleData battle{};
  SWaterConstants water{};
  SPiratesIslandConstants piratesIsland{};
  SShipTypeTable ships{};

  friend bool operator==(const CBattleConst&, const CBattleConst&) = default;
};

// The one battle-constants object; the new-game and load sequences call its Load.
CBattleConst& GetBattleConstants();
void BattleConst_Load();
// The ship-type values of the battle constants.
inline const SShipTypeTable& ShipTypes() { return GetBattleConstants().ships; }
