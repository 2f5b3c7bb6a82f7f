#pragma once
// The steerings of the ships' states: each gives a wanted heading and the state the ship takes,
// from its order (target and point kind), the other ships and the arena. Besides them the
// walls at the arena's edges, the turn decisions of the attacking states, calling friends out
// of a broadside run's way, a captured ship keeping station, and the bumps that make a ship
// give way to another's path. Where the fighting decides (whether a ship wants to board) the
// sea battle's rule hooks answer; while they are empty no ship wants to.

#include <cstdint>

#include "SeaBattle/SeaBattleRules.h"

class CShipLocal;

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
