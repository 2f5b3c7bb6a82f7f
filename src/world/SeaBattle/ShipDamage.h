#pragma once
// What happens to a sea-battle ship when a cannon ball strikes it, when it scrapes a shoal,
// when it boards or is boarded, and when it is lost: the damage by difficulty and side, the
// hull, sail, crew and cannon losses written back to the world ship at once, the once-a-second
// boarding fight and capture, and the two phases of the sinking wreck.

#include <cstdint>

class CShipLocal;
struct CBullet;

namespace NShipDamage {
// One ball's hit; true when it struck below the deck or was a tower's ball.
bool OnBallHit(CShipLocal& ship, const CBullet& ball);
// Sails and hull lose the points; true when the hit countdown runs out with this hit.
bool DamageHull(CShipLocal& ship, uint32_t hull, uint32_t sails);
bool DamageTower(CShipLocal& ship, uint32_t hull);
// A hull with draught within 75 of a shoal (closeness (d / 75)²).
void ScrapeShoal(CShipLocal& ship, float closeness);
bool WantsToBoard(CShipLocal& ship, CShipLocal& other, bool onContact);
void StartBoarding(CShipLocal& ship, CShipLocal& other);
// The boarding steering of states 10 and 11: the ships are lashed alongside each other.
void Lash(CShipLocal& ship, float& wanted);
// The boarding fight, capture and the end of a boarding without a partner.
void BoardingStep(CShipLocal& ship);
// The ship is lost and starts sinking.
void Lose(CShipLocal& ship);
// One tick of the wreck; the state it is in afterwards (5, 1, then 0).
int32_t SinkStep(CShipLocal& ship, float bowExtent);
bool WantsToFlee(CShipLocal& ship);
// Damage multipliers (out of 128) by difficulty 0..2.
uint32_t DifficultyMultiplier(bool players, uint32_t difficulty);
}  // namespace NShipDamage
