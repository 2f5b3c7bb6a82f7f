#pragma once
// The rules of the sea battle that come with the ships that sail (motion, steering, sails,
// entry, shoals, coast) and with the fighting (cannons, balls, hits, boarding, sinking,
// tactics, sounds), as one table of hooks that the model calls at the points where those
// rules act. The running table holds them all (FightingRules); a table of the ships that sail
// alone (SailingRules) lets them sail without fighting. An empty hook is skipped and leaves
// what it would change as it is; tests fill the hooks with scripted rules.

#include <cstdint>
#include <functional>

class CSeaBattle;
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

// The battle's sound cues at a point that the ships that sail give.
enum class ESeaBattleCue : uint8_t {
  kCollision,  // two ships touch for the first time
  kGrounding,  // a hull runs onto the coast
  kBoarding,   // two ships lock for boarding
};

struct SSeaBattleRules {
  // The arena.
  std::function<void(CSeaBattle&)> setupCones;        // the computer's firing arcs by the player's rank
  std::function<void(CSeaBattle&)> collideShoals;     // ships with each other and with the shoals
  std::function<void(CSeaBattle&)> collideCoast;      // ships with the coast (only with a coast)
  std::function<void(CSeaBattle&)> flyBalls;          // the balls fly and hit
  std::function<void(CSeaBattle&, bool full)> planTactics;
  std::function<bool(CSeaBattle&, float x, float y)> isOnLand;
  // Where a waiting player's ship enters; x and y come holding its waiting place mirrored
  // into the arena, the place it takes when the hook is empty.
  std::function<void(CSeaBattle&, CShipLocal&, bool beforeFirstTick, float& x, float& y)> entryPoint;
  // The last sea battle is gone: the shared ship colliders go too.
  std::function<void()> releaseShared;
  std::function<void(bool won)> playResult;
  std::function<void(uint8_t kind)> playAmmunitionVoice;

  // A ship's set-up and placing.
  std::function<void(CShipLocal&)> setupBody;  // from its world ship, at its start position
  std::function<void(CShipLocal&, float x, float y)> setupTowerBody;
  std::function<void(CShipLocal&)> setupDeck;
  std::function<void(CShipLocal&)> setupTowerDeck;
  std::function<void(CShipLocal&, float x, float y, float heading)> placeBody;
  std::function<void(CShipLocal&)> updateTransform;

  // A ship's tick. A steering gives the state the ship takes (its own when nothing changes)
  // and may change the wanted heading.
  std::function<int32_t(CShipLocal&, ESteering, float& wanted)> steer;
  std::function<int32_t(CShipLocal&)> sinkStep;  // the state after one tick of sinking
  std::function<void(CShipLocal&, float& wanted)> boardingStep;
  std::function<void(CShipLocal&)> pushInsideBorder;
  std::function<void(CShipLocal&)> broadsideFire;
  std::function<void(CShipLocal&)> escortFire;
  std::function<void(CShipLocal&)> playerAiming;
  std::function<void(CShipLocal&)> towerFire;
  std::function<void(CShipLocal&)> ammunitionFromStock;
  std::function<void(CShipLocal&, float setting)> setSails;
  std::function<void(CShipLocal&, float& wanted)> chooseHeading;
  std::function<bool(CShipLocal&, int32_t direction)> blockedTowards;
  std::function<void(CShipLocal&, float wanted)> moveBody;
  std::function<void(CShipLocal&)> stepDeck;
  std::function<void(CShipLocal&, uint8_t direction, uint8_t strength, bool nudge)> addAvoidance;

  // What the fighting decides when ships touch or close: whether a ship wants to board another
  // (empty: none does), the boarding's start, a hull scraping a shoal (its closeness, (d / 75)²)
  // and the sound cues.
  std::function<bool(CShipLocal&, CShipLocal& other, bool onContact)> wantsToBoard;
  std::function<void(CShipLocal&, CShipLocal& other)> startBoarding;
  std::function<void(CShipLocal&, float closeness)> scrapeShoal;
  std::function<void(const CShipLocal&, ESeaBattleCue, float x, float y)> playCue;

  // The player's and the tactics' commands to a ship's deck.
  std::function<void(CShipLocal&, uint8_t kind)> setAmmunition;
  std::function<void(CShipLocal&)> resumeLoading;
  std::function<void(CShipLocal&, bool on)> holdFire;
  std::function<void(CShipLocal&)> firePlayerBroadside;
};

// The table as the battle runs: every rule filled in (FightingRules).
SSeaBattleRules& GetSeaBattleRules();
// A table with only the rules of the ships that sail: no ship fires, boards or sinks.
SSeaBattleRules SailingRules();
// The whole table: the ships that sail and fight.
SSeaBattleRules FightingRules();
