/*
 * Reads the battle tuning values from an ini file into the records of one shared constants object.
 * A small reader wraps one section: integers come through the ini's own lookup with a default, and
 * reals are read as text and parsed with "%f". Load walks the sections in a fixed order and ends
 * with the per-type ship tables. The constructor runs that ship step alone on an empty file, so
 * the ship tables hold their built-in defaults before any Load while every other record stays
 * zero.
 */
#include "Simulation/Battles/BattleConst.h"

#include <cstdio>
#include <string>

#include "plexa/ResManager.h"

// Section names in ship-type order; ReadShipTypes indexes this and every default table below by
// the same type number.
const char* const CBattleConst::kShipSections[kShipTypes] = {
    "PINASSE", "SCHALUP", "BRIGG",   "BARKE",   "PIBARKE", "FLEUTE",  "HFLEUTE", "KORVETT", "FREGATT",
    "MILKORV", "MILFREG", "GALEONE", "KARACKE", "KARAVEL", "KRIEGSG", "LINIENS", "BONUSSF", "KANONEN"};

namespace {
constexpr uint8_t T = CBattleConst::kShipTypes;

// The built-in ship-type values, by type.
constexpr int kAgil[T] = {100, 100, 95, 90, 90, 85, 80, 85, 80, 85, 85, 75, 75, 75, 70, 70, 85, 1};
constexpr int kCrew[T] = {30, 40, 50, 60, 80, 80, 100, 80, 100, 120, 120, 120, 140, 120, 160, 200, 120, 1};
constexpr int kHeal[T] = {25, 25, 40, 40, 40, 60, 90, 70, 75, 75, 75, 90, 100, 110, 120, 130, 120, 50};
constexpr int kFass[T] = {25, 25, 40, 40, 40, 60, 100, 70, 90, 80, 60, 100, 90, 110, 120, 130, 100, 1};
constexpr int kTief[T] = {0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1, 2, 2, 2, 2, 2, 1, 255};
constexpr int kVmin[T] = {6, 6, 5, 5, 5, 4, 4, 4, 5, 5, 5, 4, 5, 4, 4, 3, 6, 1};
constexpr int kVmax[T] = {10, 11, 11, 12, 12, 10, 10, 12, 11, 11, 12, 10, 12, 11, 13, 14, 13, 1};
constexpr int kGSpT[T] = {20, 30, 30, 40, 40, 40, 30, 40, 50, 50, 50, 50, 50, 50, 60, 70, 70, 0};
constexpr int kGuns[T] = {8, 14, 16, 20, 24, 16, 8, 22, 26, 32, 40, 36, 40, 40, 46, 50, 40, 0};
constexpr int kWert[T] = {10, 19, 27, 36, 36, 40, 50, 60, 70, 100, 120, 120, 140, 160, 180, 200, 200, 0};

constexpr float kMunitionV[SMunitionTable::kIndexes] = {1.0f, 14.6355f, 14.2153f, 13.7822f, 13.3351f};
constexpr int kMunitionP[4] = {65535, 3932, 131, 262};
constexpr float kSpeedFactor[5] = {0.5f, 0.6f, 0.8f, 0.9f, 1.0f};
constexpr float kHullFactor[6] = {0.5f, 0.7f, 0.8f, 0.9f, 1.0f, 1.0f};

// One section's reader: integers with their default, reals as text converted with "%f".
class CReader {
 public:
  CReader(const NPlexa::CIniFile& ini, const char* section) : m_Ini(ini), m_pSection(section) {}

  int Int(const char* key, int def) const { return m_Ini.GetPrivateProfileIntA(m_pSection, key, def); }
  // A missing key stores the default; a present key whose text is no number leaves `value`.
  void Real(const char* key, float def, float& value) const {
    // Only a missing key takes the default. A present key with unparsable text leaves `value`
    // untouched, which is why callers pass the field itself.
    if (!m_Ini.HasKey(m_pSection, key)) {
      value = def;
      return;
    }
    char text[65];
    m_Ini.GetPrivateProfileStringA(m_pSection, key, "", text, sizeof text);
    float read = 0;
    if (std::sscanf(text, "%f", &read) == 1) value = read;
  }

 private:
  const NPlexa::CIniFile& m_Ini;
  const char* m_pSection;
};

// Builds numbered keys, e.g. Key("MV", 3) gives "MV3".
std::string Key(const char* letters, int i) { return letters + std::to_string(i); }

// Every bit below the highest set bit is set as well.
int32_t SmearMask(int32_t mask) {
  auto value = static_cast<uint32_t>(mask);
  // Ors in every right shift of the value, e.g. 5 (binary 101) becomes 7 and 144 (10010000)
  // becomes 255; a negative mask becomes -1.
  for (uint32_t shifted = value >> 1; shifted != 0; shifted >>= 1) value |= shifted;
  return static_cast<int32_t>(value);
}

void ReadShipTypes(const NPlexa::CIniFile& ini, SShipTypeTable& ships) {
  for (uint8_t t = 0; t < T; ++t) {
    const CReader r(ini, CBattleConst::kShipSections[t]);
    // Values beyond the tables' widths keep their low byte (low 16 bits for the running cost).
    ships.agil[t] = static_cast<uint8_t>(r.Int("Agil", kAgil[t]));
    ships.crew[t] = static_cast<uint8_t>(r.Int("Crew", kCrew[t]));
    ships.heal[t] = static_cast<uint8_t>(r.Int("Heal", kHeal[t]));
    ships.fass[t] = static_cast<uint8_t>(r.Int("Fass", kFass[t]));
    ships.tief[t] = static_cast<uint8_t>(r.Int("Tief", kTief[t]));
    ships.vmin[t] = static_cast<uint8_t>(r.Int("Vmin", kVmin[t]));
    ships.vmax[t] = static_cast<uint8_t>(r.Int("Vmax", kVmax[t]));
    ships.gspt[t] = static_cast<uint16_t>(r.Int("GSpT", kGSpT[t]));
    ships.guns[t] = static_cast<uint8_t>(r.Int("Guns", kGuns[t]));
    ships.wert[t] = static_cast<uint8_t>(r.Int("Wert", kWert[t]));
  }
}
}  // namespace

CBattleConst::CBattleConst() {
  // What a reading of an empty file gives, except the real numbers, which start at 0.0.
  const NPlexa::CIniFile empty;
  ReadShipTypes(empty, ships);
}

void CBattleConst::Load() {
  NPlexa::CIniRef ini(kFile);
  Load(*ini);
}

void CBattleConst::Load(const NPlexa::CIniFile& ini) {
  {
    const CReader r(ini, "Munition");
    // v is preset to the defaults so that an unparsable MV key falls back to the default, not to
    // an earlier reading, unlike grav and the other reals.
    for (uint8_t i = 0; i < SMunitionTable::kIndexes; ++i) munition.v[i] = kMunitionV[i];
    for (uint8_t i = 0; i < SMunitionTable::kIndexes; ++i) {
      r.Real(Key("MV", i).c_str(), kMunitionV[i], munition.v[i]);
      r.Real(Key("MGrav", i).c_str(), 0.18f, munition.grav[i]);
    }
    // Two values per munition index 1..4; index 0 holds none. A 0 is stored as 1.
    const auto pair = [&r](const char* letters, int32_t (&out)[SMunitionTable::kIndexes][2]) {
      // Keys MS0..MS7 fill indexes 1..4 in pairs: i=0 goes to [1][0], i=1 to [1][1] and i=7 to
      // [4][1]; row 0 is zeroed.
      out[0][0] = out[0][1] = 0;
      for (int i = 0; i < 8; ++i) {
        const int value = r.Int(Key(letters, i).c_str(), 1);
        out[i / 2 + 1][i % 2] = value == 0 ? 1 : value;
      }
    };
    pair("MS", munition.s);
    pair("MH", munition.h);
    pair("MC", munition.c);
    // p[0] is zero for no munition. Keys P0..P3 fill p[1]..p[4], and values past 65535 keep their
    // low 16 bits.
    munition.p[0] = 0;
    for (int i = 0; i < 4; ++i) munition.p[i + 1] = static_cast<uint16_t>(r.Int(Key("P", i).c_str(), kMunitionP[i]));
    munition.kiLarge = static_cast<uint8_t>(r.Int("KI_l", 80));
    munition.kiMedium = static_cast<uint8_t>(r.Int("KI_m", 90));
    munition.kiSmall = static_cast<uint8_t>(r.Int("KI_s", 100));
    munition.plLarge = static_cast<uint8_t>(r.Int("PL_l", 120));
    munition.plMedium = static_cast<uint8_t>(r.Int("PL_m", 110));
    munition.plSmall = static_cast<uint8_t>(r.Int("PL_s", 100));
  }
  {
    const CReader r(ini, "AutoBattle");
    r.Real("AFleeCond", 1.5f, autoBattle.fleeCond);
    r.Real("AFleeProp", 0.5f, autoBattle.fleeProp);
    r.Real("AEntCond", 1.1f, autoBattle.entCond);
    r.Real("AEntProp", 0.5f, autoBattle.entProp);
    autoBattle.hull = r.Int("AHull", 65536);
    autoBattle.crew = r.Int("ACrew", 65536);
    autoBattle.sail = r.Int("ASail", 65536);
    autoBattle.time = static_cast<uint16_t>(r.Int("ATime", 32));
  }
  {
    const CReader r(ini, "BattleData");
    battle.selSteps = r.Int("SelSteps", 400);
    // The mask is smeared, so a configured 16 acts as 31.
    battle.logMask = SmearMask(r.Int("LogMask", 255));
    battle.msecTS = r.Int("msecTS", 25);
    r.Real("EnterStr", 1.2f, battle.enterStr);
    battle.finSteps = r.Int("FinSteps", 280);
    battle.finStepsSpec = r.Int("FinStepsSpec", 380);
    battle.finEnterSteps = r.Int("FinEnterSteps", 25);
    battle.pSpecial = r.Int("PSpecial", 100000);
    battle.defRelHits = r.Int("DefRelHits", 65536);
    battle.defShips = static_cast<uint8_t>(r.Int("DefShips", 2));
    r.Real("S1", 0.20943952f, battle.s1);
    r.Real("S2", 0.07853982f, battle.s2);
  }
  // The integer is scaled in double and stored as float; the default 5 gives 0.005.
  battle.sailsS0 = static_cast<float>(CReader(ini, "Sails").Int("S0", 5) * 0.001);
  {
    // The speed factors also come from the BattleData section, read here through a second reader
    // after Sails.
    const CReader speed(ini, "BattleData");
    for (int i = 0; i < 5; ++i) speed.Real(Key("SpeedFaktor", i).c_str(), kSpeedFactor[i], battle.speedFactor[i]);
    const CReader hull(ini, "Hull");
    for (int i = 0; i < 6; ++i) hull.Real(Key("HullFaktor", i).c_str(), kHullFactor[i], battle.hullFactor[i]);
  }
  {
    const CReader r(ini, "Rotation");
    // R0's default is derived from msecTS, so BattleData must be read first; with msecTS 25 it is
    // 25 × 0.001 × 0.0017453292 ≈ 0.0000436.
    r.Real("R0", static_cast<float>(battle.msecTS * 0.001 * 0.0017453292), battle.rotation[0]);
    r.Real("R1", 0.17453294f, battle.rotation[1]);
    r.Real("R2", 0.001745f, battle.rotation[2]);
    r.Real("R3", 0.3f, battle.rotation[3]);
    r.Real("R4", 0.0001745f, battle.rotation[4]);
  }
  {
    const CReader r(ini, "Deck");
    battle.deckLoad = static_cast<uint16_t>(r.Int("Dload", 5000));
    battle.deckTower = static_cast<uint16_t>(r.Int("Dtower", 125));
    // Denter is kept as a signed int, so its negative default survives.
    battle.deckEnter = r.Int("Denter", -150);
  }
  {
    const CReader r(ini, "WaterWrapper");
    r.Real("WWInit", 1.0f, water.init);
    r.Real("WWDelta", 0.52f, water.delta);
    r.Real("WWRed", 1.0f, water.red);
    r.Real("WWGreen", 1.0f, water.green);
    r.Real("WWBlue", 1.0f, water.blue);
  }
  {
    const CReader r(ini, "PiratesIsland");
    piratesIsland.bootyValue = static_cast<uint16_t>(r.Int("BootyValue", 1000));
    piratesIsland.playerPirateProtection = static_cast<uint16_t>(r.Int("PlPiProtec", 3840));
  }
  // Ship types come last and are read with their own defaults, so a file without ship sections
  // restores the built-in tables rather than keeping earlier values.
  ReadShipTypes(ini, ships);
}

CBattleConst& GetBattleConstants() {
  // Made on first call, so the constructor has filled the ship tables before any caller reads
  // ShipTypes.
  static CBattleConst constants;
  return constants;
}

void BattleConst_Load() { GetBattleConstants().Load(); }
