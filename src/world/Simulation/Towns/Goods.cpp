/*
 * Holds the goods keys and the single program-wide barrel size behind NGoods. ParseGoodsName tests
 * the keys in id order with a case-folding prefix match, so a text that begins with two keys gets
 * the lower id. SetBarrelSize guards the one mutable value that GetBarrelSize returns.
 */
#include "Simulation/Towns/Goods.h"

#include <cstring>

namespace NGoods {
namespace {
constexpr const char* kKeys[CARDWAREN] = {
    "Weizen", "Früchte", "Holz",  "Lehmziegel", "Mais",       "Zucker", "Baumwolle", "Hanf",  "Fleisch",  "Kleidung",
    "Seile",  "Rum",     "Kaffee", "Kakao",     "Farbstoffe", "Tabak",  "Gewürze",   "Wein",  "Werkzeug", "Siedler",
};

int32_t s_iBarrelSize = kInitialBarrelSize;

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Compares only as far as the name runs, so text after a key still matches; a shorter text fails
// at its terminator, which never equals a name byte.
bool StartsWith(const char* text, const char* name) {
  for (; *name; ++name, ++text)
    if (FoldAscii(*text) != FoldAscii(*name)) return false;
  return true;
}
}  // namespace

const char* GetKey(uint8_t goods) { return IsGoods(goods) ? kKeys[goods] : ""; }

uint8_t ParseGoodsName(const char* text) {
  if (!text) return kNone;
  while (*text == ' ' || *text == '\t') ++text;
  for (uint8_t g = 0; g < CARDWAREN; ++g)
    if (StartsWith(text, kKeys[g])) return g;
  return kNone;
}

int32_t GetBarrelSize() { return s_iBarrelSize; }

bool SetBarrelSize(int32_t units) {
  if (units < 1 || units > kMaxBarrelSize) return false;
  s_iBarrelSize = units;
  return true;
}

}  // namespace NGoods
