#pragma once
// The states of a sea-battle ship, stored in saves and compared by the model, the view, the
// screen and the mission event OnBattleShipStatus, and the groups of states the battle tests
// by bit masks. A loaded state may be any number: the masks answer false outside 0..31, and
// the ship's next tick removes a ship in an unknown state.

#include <cstdint>

enum ESeaShipState : int32_t {
  SEASHIP_GONE = 0,
  SEASHIP_SINKING_DEEP = 1,
  SEASHIP_WAITING = 2,
  SEASHIP_ESCAPED = 3,
  SEASHIP_TOWER_DESTROYED = 4,
  SEASHIP_SINKING = 5,
  SEASHIP_CAPTURED = 6,
  SEASHIP_FLEEING_OUT = 7,
  SEASHIP_RETREATING = 8,
  SEASHIP_ESCORTING = 9,
  SEASHIP_BOARDING = 10,
  SEASHIP_BOARDING_ALT = 11,
  SEASHIP_TOWER = 12,
  SEASHIP_LEAVING = 13,
  SEASHIP_SEEKING = 14,
  SEASHIP_CLOSING = 15,
  SEASHIP_EVADING = 16,
  SEASHIP_TURNING_AWAY = 17,
  SEASHIP_PICKING_PREY = 18,
  SEASHIP_ATTACKING = 19,
  SEASHIP_TURN_PORT = 20,
  SEASHIP_TURN_STARBOARD = 21,
  SEASHIP_BROADSIDE_PORT = 22,
  SEASHIP_BROADSIDE_STARBOARD = 23,
  SEASHIP_CHASING = 24,
  SEASHIP_BOARD_APPROACH = 25,
  SEASHIP_SHADOWING = 26,
  SEASHIP_PLAYER = 27,
};

namespace NSeaShipStates {
inline constexpr int32_t kCount = 28;

constexpr uint32_t Bit(int32_t state) { return uint32_t{1} << state; }
constexpr uint32_t Range(int32_t first, int32_t last) {
  uint32_t mask = 0;
  for (int32_t s = first; s <= last; ++s) mask |= Bit(s);
  return mask;
}

inline constexpr uint32_t kTowers = Bit(SEASHIP_TOWER_DESTROYED) | Bit(SEASHIP_TOWER);
inline constexpr uint32_t kCombat = Range(SEASHIP_SEEKING, SEASHIP_SHADOWING);
// May be boarded and may block: 8, 9, 13..27.
inline constexpr uint32_t kCanFight = Bit(SEASHIP_RETREATING) | Bit(SEASHIP_ESCORTING) | Range(SEASHIP_LEAVING, SEASHIP_PLAYER);
// Counted by the player's aiming: 8, 10..26.
inline constexpr uint32_t kAimedAt = Bit(SEASHIP_RETREATING) | Range(SEASHIP_BOARDING, SEASHIP_SHADOWING);
// Turn to avoid collisions: 7, 8, 9, 14..26.
inline constexpr uint32_t kAvoiding = Range(SEASHIP_FLEEING_OUT, SEASHIP_ESCORTING) | kCombat;
// Pushed apart in collisions: every state but 0..4 and 12.
inline constexpr uint32_t kPushed = Range(SEASHIP_SINKING, SEASHIP_BOARDING_ALT) | Range(SEASHIP_LEAVING, SEASHIP_PLAYER);

// Whether the state lies in the group; false for a number outside 0..31.
constexpr bool In(int32_t state, uint32_t mask) { return state >= 0 && state < 32 && (mask & Bit(state)) != 0; }
// A ship above 9 still fights (counted for the winner).
constexpr bool StillFights(int32_t state) { return state > SEASHIP_ESCORTING; }
}  // namespace NSeaShipStates
