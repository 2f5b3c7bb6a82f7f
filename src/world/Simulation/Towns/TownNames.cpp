#include "Simulation/Towns/TownNames.h"

#include <array>
#include <string>

namespace NTownNames {
namespace {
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

// The file names, made once.
const std::array<std::string, kPlotCount>& PlotFiles() {
  static const std::array<std::string, kPlotCount> files = [] {
    std::array<std::string, kPlotCount> out;
    for (uint32_t i = 0; i < kPlotCount; ++i) out[i] = std::string("towns\\") + kNames[i] + "_Stadtplatz.tow";
    return out;
  }();
  return files;
}
}  // namespace

const char* GetName(uint32_t n) { return n < kPlotCount ? kNames[n] : nullptr; }

bool IsEndMarker(const char* name) { return name && name[0] && name[1] == '_'; }

uint8_t CountTowns() {
  uint8_t n = 0;
  while (n < kPlotCount && !IsEndMarker(kNames[n])) ++n;
  return n;
}

const char* GetPlotFile(uint32_t n) { return n < kPlotCount ? PlotFiles()[n].c_str() : ""; }
}  // namespace NTownNames
