#pragma once
// The goods of the economy: 20 goods and 6 weapon and ammunition kinds, their keys in the
// goods data file, and the barrel size that turns internal units into traded barrels.

#include <cstdint>

namespace NGoods {

// Goods ids; the names are the script constants.
enum EGoods : uint8_t {
  WEIZEN, FRUCHT, HOLZ, LEHMZIEGEL, MAIS, ZUCKER, BAUMWOLLE, HANF, FLEISCH, KLEIDUNG,
  SEILE, RUM, KAFFEE, KAKAO, FARBEN, TABAK, GEWUERZE, WEIN, WERKZEUG, SIEDLER,
};
// Weapon and ammunition kinds.
enum EWeapon : uint8_t { ENTERMESSER, MUSKETEN, MASSIVKUGELN, STREUKUGELN, KETTENKUGELN, KANONEN };

inline constexpr uint8_t CARDWAREN = 20;
inline constexpr uint8_t CARDWEAPAMMO = 6;
// Goods 0..15 have enterprises; 0..18 are traded at the market (settlers never are).
inline constexpr uint8_t kProducible = 16;
inline constexpr uint8_t kMarketGoods = 19;
inline constexpr uint8_t kNone = 255;

// The goods data file and the barrel size before it is first read.
inline constexpr const char* kDataFile = "./Data/waren.ini";
inline constexpr int32_t kInitialBarrelSize = 19200;
// The largest amount of one goods in one store, fixed from the initial barrel size so that
// the barrel count of a full store still fits 16 bits.
inline constexpr int32_t kMaxAmount = kInitialBarrelSize * 32750;
// Barrel sizes outside this range are refused when the data file is read: the size divides
// and multiplies every amount of the economy.
inline constexpr int32_t kMaxBarrelSize = 100000;

// The key of a goods in the data files (UTF-8); empty for an invalid id.
const char* GetKey(uint8_t goods);
// Leading blanks skipped, then the first key in id order that the text begins with; ASCII
// letters compare without case, every other byte exactly. 255 when none matches.
uint8_t ParseGoodsName(const char* text);

// A goods id the stores hold (0..19). Every operation that takes a goods id from a caller
// (scripts, saves, the interface) asks this first: another id reads 0 and changes nothing.
constexpr bool IsGoods(uint8_t id) { return id < CARDWAREN; }

// Shot is counted and traded in tens.
constexpr bool IsShot(uint8_t kind) { return kind >= MASSIVKUGELN && kind <= KETTENKUGELN; }

// BARREL_KG: internal units per barrel, program-wide.
int32_t GetBarrelSize();
// Sets the barrel size; a value outside 1..kMaxBarrelSize is refused (false, unchanged).
bool SetBarrelSize(int32_t units);

}  // namespace NGoods
