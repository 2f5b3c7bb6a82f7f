/*
 * Answers questions about a place by its index in the built-in name list: its name, its plot file,
 * its entry in the view tables, and its harbour-battle origin cell. The origin cell is turned into
 * a pixel shift on the town map and into a direction code. Each lookup checks its index against
 * its table and answers null, an empty string, false, 255 or the table size beyond it.
 */
#include "Simulation/Towns/TownNames.h"

#include <array>
#include <string>

namespace NTownNames {
namespace {
// The hideout entries stand in four groups of four, one group per kind; ViewTableEntry relies on
// this grouping to give a group a single entry.
constexpr const char* kNames[kPlotCount] = {
    "CorpusChristi", "NewOrleans",   "Biloxi",        "Pensacola",    "PortStJoe",      "Tampa",
    "FloridaKeys",   "Tampico",      "VeraCruz",      "VillaHermosa", "Campeche",       "Sisal",
    "Cancun",        "Belize",       "Roatan",        "CharlesFort",  "FortCaroline",   "StAugustine",
    "GrandBahama",   "Eleuthera",    "Nassau",        "CatIsland",    "CharlesTowne",   "NombreDeDios",
    "Evangelista",   "Havana",       "Trinidad",      "Andross",      "Gibara",         "Santiago",
    "Tortuga",       "PortauPrince", "TurkIslands",   "Isabella",     "SantoDomingo",   "SanJuan",
    "StThome",       "StMartin",     "StKitts",       "Antigua",      "Guadeloupe",     "Grenada",
    "StLucia",       "Martinique",   "Barbados",      "Providence",   "Cayman",         "Corvala",
    "Cartagena",     "SantaMarta",   "Maracaibo",     "Gibraltar",    "Coro",           "Curacao",
    "PuertoCabello", "Caracas",      "Margarita",     "PuertoSanto",  "PortofSpain",    "Georgetown",
    "RioGrande",     "Magdelaine",   "Carlos",        "VillaRica",    "Valladolid",     "SanThoma",
    "Otchaqua",      "Savannah",     "SantaClara",    "Manzanillo",   "PetitTrou",      "LosMorillas",
    "PuertoCabezas", "PuertoBello",  "Riohacha",      "Barcelona",
    "N_Piratenhorst", "N_Piratenhorst", "N_Piratenhorst", "N_Piratenhorst",
    "O_Piratenhorst", "O_Piratenhorst", "O_Piratenhorst", "O_Piratenhorst",
    "S_Piratenhorst", "S_Piratenhorst", "S_Piratenhorst", "S_Piratenhorst",
    "W_Piratenhorst", "W_Piratenhorst", "W_Piratenhorst", "W_Piratenhorst",
};

// The town's origin cell in a harbour battle, by view table entry.
constexpr int8_t kHarbourOrigins[kViewTableEntries][2] = {
    {42, 90},   {62, 0},    {0, 100},   {0, 94},    {-60, 0},   {-60, 0},   {52, -74},  {62, 0},    {50, -92},
    {0, -102},  {-50, -92}, {0, -112},  {62, 0},    {62, 0},    {0, 100},   {44, 82},   {62, 0},    {62, 0},
    {0, 110},   {-62, 0},   {0, -112},  {-48, -84}, {-56, -94}, {-50, -84}, {52, -74},  {0, -100},  {0, 106},
    {50, -84},  {0, -110},  {0, 90},    {8, -106},  {-62, 0},   {0, 92},    {0, -100},  {0, 96},    {0, -112},
    {0, -100},  {0, -100},  {-48, 100}, {52, 88},   {-52, 90},  {-56, -90}, {-48, -84}, {-48, -84}, {-60, 0},
    {-62, 0},   {54, 0},    {52, 84},   {-62, 0},   {-62, 0},   {62, 0},    {-46, -94}, {0, -112},  {0, 100},
    {0, -112},  {0, -94},   {62, 0},    {0, -110},  {0, -108},  {0, -100},  {62, 0},    {0, 100},   {-60, 0},
    {62, 0},    {0, 100},   {0, -108},  {62, 0},    {62, 0},    {0, -108},  {-60, 0},   {0, 100},   {0, 100},
    {62, 0},    {0, -108},  {-60, 0},   {0, -108},  {0, -102},  {0, -102},  {0, -102},  {0, -102},
};

// The file names, made once.
const std::array<std::string, kPlotCount>& PlotFiles() {
  // Built by the lambda on the first call only; the static array lives until exit, so the pointers
  // GetPlotFile returns stay valid.
  static const std::array<std::string, kPlotCount> files = [] {
    std::array<std::string, kPlotCount> out;
    for (uint32_t i = 0; i < kPlotCount; ++i) out[i] = std::string("towns\\") + kNames[i] + "_Stadtplatz.tow";
    return out;
  }();
  return files;
}
}  // namespace

const char* GetName(uint32_t n) { return n < kPlotCount ? kNames[n] : nullptr; }

// A null or empty name is never a marker; name[0] is checked first so that name[1] is never read
// past an empty string.
bool IsEndMarker(const char* name) { return name && name[0] && name[1] == '_'; }

uint8_t CountTowns() {
  uint8_t n = 0;
  while (n < kPlotCount && !IsEndMarker(kNames[n])) ++n;
  return n;
}

// Beyond the list this gives an empty string, where GetName gives null.
const char* GetPlotFile(uint32_t n) { return n < kPlotCount ? PlotFiles()[n].c_str() : ""; }

uint32_t ViewTableEntry(uint32_t n) {
  if (n < kTownCount) return n;
  // Hideouts map by kind: n = 76 gives 76 + 0 / 4 = 76, n = 81 gives 76 + 5 / 4 = 77, n = 91 gives
  // 79, and any n of 92 or more gives 80.
  return n < kPlotCount ? kTownCount + (n - kTownCount) / kHideoutKinds : kViewTableEntries;
}

bool GetHarbourBattleOrigin(uint32_t entry, int32_t& column, int32_t& row) {
  if (entry >= kViewTableEntries) return false;
  column = kHarbourOrigins[entry][0];
  row = kHarbourOrigins[entry][1];
  return true;
}

bool GetHarbourBattleShift(uint32_t n, int32_t& dx, int32_t& dy) {
  int32_t column = 0, row = 0;
  // n is checked against kPlotCount first, so ViewTableEntry cannot give its beyond-the-table
  // value here.
  if (n >= kPlotCount || !GetHarbourBattleOrigin(ViewTableEntry(n), column, row)) return false;
  GetHarbourBattleShiftOfOrigin(column, row, dx, dy);
  return true;
}

void GetHarbourBattleShiftOfOrigin(int32_t column, int32_t row, int32_t& dx, int32_t& dy) {
  // A cell's point on the town map: odd rows stand half a cell right and half a row down.
  const bool odd = (row & 1) != 0;
  // For origin (42, 90): the row is even, so dx = 17 − (1428 + 17) = −1428 and dy = 11 − (945 +
  // 11) = −945. Cell (0, 0) gives (0, 0); cell (0, 1), an odd row, gives (−17, −11).
  dx = 17 - (34 * column + (odd ? 34 : 17));
  dy = 11 - (21 * (row / 2) + (odd ? 22 : 11));
}

uint8_t GetHarbourDirection(uint32_t n) {
  int32_t column = 0, row = 0;
  if (n >= kPlotCount || !GetHarbourBattleOrigin(ViewTableEntry(n), column, row)) return 255;
  return GetHarbourDirectionOfOrigin(column, row);
}

uint8_t GetHarbourDirectionOfOrigin(int32_t column, int32_t row) {
  // A positive column moves the town left (sea on the right), a positive row moves it up (sea
  // at the bottom, which is low arena y).
  constexpr uint8_t kBySign[3][3] = {
      // row < 0, row 0, row > 0
      {7, 6, 5},  // column < 0
      {0, 255, 4},  // column 0
      {1, 2, 3},  // column > 0
  };
  // The signs of column and row become indices 0..2: (62, 0) reads [2][1] = 2, (0, −112) reads
  // [1][0] = 0, and (−60, 0) reads [0][1] = 6.
  return kBySign[(column > 0) - (column < 0) + 1][(row > 0) - (row < 0) + 1];
}
}  // namespace NTownNames
