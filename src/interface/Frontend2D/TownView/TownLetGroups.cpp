// The ".let" templates the town view loads, in six groups in loading order.

#include <cstdio>

#include "Frontend2D/TownView/TownLoading.h"

namespace {
using Names = std::vector<std::string>;

// "let/<prefix><n><suffix>.let" for n from first to last, the number written by `format`.
void Range(Names& out, const char* prefix, int first, int last, const char* format = "%02d", const char* suffix = "") {
  // Both ends are inclusive. Range(n, "baum_s", 1, 4) adds four names, let/baum_s01.let to
  // let/baum_s04.let, because the default format pads to two digits. A last below first adds none.
  for (int n = first; n <= last; ++n) {
    char number[16];
    // The format receives the number only. snprintf cuts the result to the 16-byte buffer.
    std::snprintf(number, sizeof number, format, n);
    out.push_back(std::string("let/") + prefix + number + suffix + ".let");
  }
}
// "let/<prefix><letter><suffix>.let" for the letters from 'a' to last.
void Letters(Names& out, const char* prefix, char last, const char* suffix = "") {
  // The last letter is inclusive. Letters(n, "wohnhaus_zelt_", 'h') adds eight names,
  // let/wohnhaus_zelt_a.let to let/wohnhaus_zelt_h.let.
  for (char c = 'a'; c <= last; ++c) out.push_back(std::string("let/") + prefix + c + suffix + ".let");
}
void One(Names& out, const char* name) { out.push_back(std::string("let/") + name + ".let"); }

Names Decorations() {
  Names n;
  Range(n, "baum_s", 1, 4);
  Range(n, "baum_n", 1, 3);
  Range(n, "baum_t", 1, 3);
  Range(n, "baum_f", 1, 3);
  Range(n, "Bananenpalme_Busch", 1, 2);
  Range(n, "Busch", 1, 18);
  Range(n, "Kaktus", 1, 4);
  One(n, "abseilerei");
  One(n, "anker01");
  Range(n, "ballen", 1, 2);
  Range(n, "baustelle", 1, 2);
  Range(n, "boller", 1, 4);
  Range(n, "faesser", 1, 4);
  Range(n, "fels", 1, 8);
  Range(n, "holzstapel", 1, 2);
  Range(n, "kisten", 1, 3);
  Range(n, "laterne", 1, 2);
  Range(n, "pfuetze", 1, 4);
  Range(n, "planken", 1, 2);
  Range(n, "ruderboot", 1, 2);
  One(n, "saecke01");
  Range(n, "strandsteine", 1, 4);
  One(n, "truhe01");
  Range(n, "wagen", 1, 2);
  Range(n, "wegweiser", 1, 2);
  return n;
}

Names PublicBuildings() {
  Names n;
  One(n, "scheiterhaufen");
  // Eleven squares with two stages each make 22 names, from let/platz1_stufe01.let to
  // let/platz11_stufe02.let. The square number is unpadded and the stage is padded by Range.
  for (int square = 1; square <= 11; ++square) {
    const std::string prefix = "platz" + std::to_string(square) + "_stufe";
    Range(n, prefix.c_str(), 1, 2);
  }
  Range(n, "mosaik", 1, 8);
  One(n, "geschuetzturm");
  for (const char* size : {"grosse", "kleine"})
    for (const char* side : {"no", "nw", "so", "sw"}) n.push_back(std::string("let/") + size + "_werft_" + side + ".let");
  One(n, "lagerhaus");
  One(n, "lagerhaus_spieler");
  One(n, "landungszone");
  // The "%d" format drops the padding, giving let/marktstand_0.let to let/marktstand_3.let. The
  // next line keeps the default and gives let/markt05.let to let/markt09.let.
  Range(n, "marktstand_", 0, 3, "%d");
  Range(n, "markt", 5, 9);
  One(n, "spital");
  One(n, "schule");
  One(n, "kneipe");
  One(n, "leuchtturm");
  // This adds twenty-five names, let/ministrasse_0.let to let/ministrasse_24.let.
  Range(n, "ministrasse_", 0, 24, "%d");
  return n;
}

Names Farms() {
  Names n;
  // Each staged farm adds four names, for example let/Baumwolle_Stufe01.let to
  // let/Baumwolle_Stufe04.let. The lambda captures n by reference, so it appends to this group's
  // list.
  auto stages = [&](const char* farm) { Range(n, (std::string(farm) + "_Stufe").c_str(), 1, 4); };
  stages("Baumwolle");
  stages("Farbstoffe");
  One(n, "Fleisch");
  stages("fruechte");
  stages("getreidefarm");
  stages("hanffarm");
  One(n, "holzfaeller");
  stages("kaffeefarm");
  stages("kakaofarm");
  One(n, "kleidung");
  One(n, "lehmziegel");
  stages("maisfarm");
  One(n, "rumbrennerei");
  One(n, "seilerei");
  stages("tabakfarm");
  stages("zuckerrohr");
  // The field variants come after all farm buildings. Each call runs from 'a' to the given letter,
  // so 'f' adds six fields and 'b' adds two.
  Letters(n, "Baumwolle_feld_", 'f');
  Letters(n, "Farbstoffe_feld_", 'd');
  for (const char* tree : {"apfelbaum", "bananenpalme", "orangenbaum"})
    Letters(n, (std::string("fruechte_") + tree + "_").c_str(), 'b');
  Letters(n, "getreidefarm_feld_", 'e');
  Letters(n, "hanffarm_feld_", 'd');
  Letters(n, "kaffeefarm_feld_", 'f');
  Letters(n, "kakaofarm_feld_", 'e');
  Letters(n, "maisfarm_feld_", 'f');
  Letters(n, "tabakfarm_feld_", 'd');
  Letters(n, "zuckerrohr_feld_", 'e');
  return n;
}

Names TentsAndDocks() {
  Names n;
  Letters(n, "wohnhaus_zelt_", 'h');
  for (const char* side : {"no", "nw", "so", "sw"}) n.push_back(std::string("let/hafendock_") + side + "_spanien.let");
  return n;
}

Names WallsAndGates() {
  Names n;
  // Here the suffix follows the unpadded number: let/kleine_stadtmauer_0_england.let to
  // let/kleine_stadtmauer_17_england.let, 18 names. The plain walls on the next line are padded,
  // let/stadtmauer_00.let to let/stadtmauer_17.let.
  Range(n, "kleine_stadtmauer_", 0, 17, "%d", "_england");
  Range(n, "stadtmauer_", 0, 17);
  Range(n, "kleines_stadttor_ns_", 1, 3, "%d", "_england");
  Range(n, "kleines_stadttor_ow_", 1, 3, "%d", "_england");
  One(n, "kleines_stadttor_ns_england_geschlossen");
  One(n, "kleines_stadttor_ow_england_geschlossen");
  for (const char* side : {"ns", "ow"})
    for (const char* gate : {"01", "02", "02_zu", "03"}) n.push_back(std::string("let/stadttor_") + side + "_" + gate + ".let");
  return n;
}

Names Administration() {
  Names n;
  for (const char* name : {"gouverneur", "kirche", "baumeister", "stadtverwaltung", "vizekoenig"})
    n.push_back(std::string("let/") + name + "_spanien.let");
  // Levels 1 to 3 get variants a and b, and levels 4 and 5 get a to d. That makes 2+2+2+4+4 = 14
  // names, such as let/wohnhaus_stufe01_spanien_a.let.
  for (int level = 1; level <= 5; ++level) {
    const std::string prefix = "wohnhaus_stufe0" + std::to_string(level) + "_spanien_";
    Letters(n, prefix.c_str(), level <= 3 ? 'b' : 'd');
  }
  return n;
}
}  // namespace

// The six lists are built once, on the first call, as function-local statics. Group numbers 1 to 6
// map to indices 0 to 5. Any other number returns the shared empty list, so a caller can loop over
// the result without a range check.
const std::vector<std::string>& CTownViewLoading::LetGroup(int group) {
  static const std::vector<Names> groups = {Decorations(),   PublicBuildings(), Farms(),
                                            TentsAndDocks(), WallsAndGates(),   Administration()};
  static const Names none;
  return group >= 1 && group <= 6 ? groups[size_t(group - 1)] : none;
}
