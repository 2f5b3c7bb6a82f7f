#pragma once
// What makes a sea-battle ship or tower fire: the computer ships' broadsides at enemies in
// their firing arcs, the player's escorts' automatic fire, the target marking of the player's
// commanded ship and its broadside on the player's command, the towers' aimed shots, and the
// player's ammunition and hold-fire choices.

#include <cstdint>

class CShipLocal;

namespace NGunnery {
// A computer ship: each ready side fires at the nearest enemy in its arc unless a friend is
// nearer on that side.
void BroadsideFire(CShipLocal& ship);
// A player's ship under automatic control (state 9).
void EscortFire(CShipLocal& ship);
// The commanded ship marks the best enemy on each ready side.
void PlayerAiming(CShipLocal& ship);
// The player's fire command: the commanded ship fires at its marked targets; every computer
// ship's hit countdown starts.
void FirePlayerBroadside(CShipLocal& ship);
// A tower aims at the nearest enemy in range, leading it, and its gun steps.
void TowerFire(CShipLocal& ship);
// A player's ship keeps its kind while the convoy has it, else chain, round, grape in stock.
void AmmunitionFromStock(CShipLocal& ship);
void HoldFire(CShipLocal& ship, bool on);
}  // namespace NGunnery
