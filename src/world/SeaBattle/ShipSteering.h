#pragma once
// The steerings of the ships' states: each gives a wanted heading and the state the ship takes,
// from its order (target and point kind), the other ships and the arena. Besides them the
// walls at the arena's edges, the turn decisions of the attacking states, calling friends out
// of a broadside run's way, a captured ship keeping station, and the bumps that make a ship
// give way to another's path. Where the fighting decides (whether a ship wants to board) its
// damage rules answer.

#include <cstdint>

class CShipLocal;

// The steerings of the ships' states, and the small steering steps around them.
enum class ESteering : uint8_t {
  kEscape,            // state 3: away from the arena centre
  kFlee,              // states 7, 8
  kEscort,            // state 9, and a commanded ship outside the arena
  kPlayer,            // state 27: the player's order
  kSeek,              // 14
  kClosing,           // 15
  kEvade,             // 16
  kTurnAway,          // 17
  kPickPrey,          // 18
  kAttack,            // 19..21
  kBroadsideRun,      // 22, 23
  kChase,             // 24
  kBoardingApproach,  // 25
  kShadow,            // 26
  kKeepStation,       // 6: a captured ship alongside its captor
  kEdgeAvoidance,     // walls at the arena's edges (may end the command)
  kTurnDecision,      // 19, 24: may turn away to port or starboard (20, 21)
  kCallFriends,       // 22, 23: friends in the way turn away
};

namespace NShipSteering {
// The steering's result state (the ship's own when it gives none) and the wanted heading.
int32_t Steer(CShipLocal& ship, ESteering steering, float& wanted);
// The sector bump of a ship that must keep out of the other's path (d² the pair's squared
// distance, m its contact distance²).
void AvoidShip(CShipLocal& ship, const CShipLocal& other, float d2, float m);
// The coast's bump (strength as its half width), and with the nudge the heading turned a
// little towards the freer neighbour.
void AddAvoidance(CShipLocal& ship, uint8_t direction, uint8_t strength, bool nudge);
// The wanted heading turned aside when it points within 18/256 of a turn into the wind.
float WindLimit(float wanted, uint8_t wind, uint8_t current);
}  // namespace NShipSteering
