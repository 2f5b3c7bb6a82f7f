#pragma once
// Where a damaged sea battle in a save is refused: the source names and lines its
// CLoadExeption carries (docs/sea-battle.md lists them).

#include <cstdint>

namespace NSeaBattleLoad {
inline constexpr const char* kSource = ".\\SeaBattle\\SeaBattle";
// A ship record that could not be made, and a presence byte other than 0 and 1.
inline constexpr int32_t kLineShip = 278;
inline constexpr int32_t kLinePresence = 284;
// Values that would index the battle's tables: a ship type above 17, an ammunition kind
// above 4 (255 where it means none), a ball's kind above 4 or side above 2, a ship record
// whose slot is not the one it stands in, more than 8 shoals, side counts that are not the
// deck's cannons.
inline constexpr int32_t kLineShipType = 286;
inline constexpr int32_t kLineAmmunition = 287;
inline constexpr int32_t kLineBall = 288;
inline constexpr int32_t kLineSlot = 289;
inline constexpr int32_t kLineShoals = 290;
inline constexpr int32_t kLineSideCounts = 291;

inline constexpr const char* kBulletSource = ".\\SeaBattle\\BulletArray";
inline constexpr int32_t kLineBallArray = 114;

inline constexpr const char* kDeckSource = ".\\SeaBattle\\CannonDeck";
inline constexpr int32_t kLineCannonArray = 155;

inline constexpr const char* kCoastSource = ".\\SeaBattle\\Coast\\CoastLine";
// A coast line that cannot be made, and a presence byte other than 0 and 1.
inline constexpr int32_t kLineCoast = 99;
inline constexpr int32_t kLineCoastPresence = 103;
}  // namespace NSeaBattleLoad
