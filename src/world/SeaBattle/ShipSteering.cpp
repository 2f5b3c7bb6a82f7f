/*
 * Turns a sea-battle ship's situation into a wanted heading and, for many steerings, a new ship
 * state. Steer dispatches on the steering kind. Kinds that need a target first look it up by slot,
 * and reset the order and return seeking when it is missing or captured. The helpers carry state
 * from tick to tick in the ship's CShipOrder (counter, target slot, point kind), and many ask the
 * battle to replan. TurnDecision and CallFriends read the wanted heading an earlier steering
 * produced. WindLimit clamps headings against the wind, while AvoidShip and AddAvoidance write
 * bumps into the ship's direction map.
 */
#include "SeaBattle/ShipSteering.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/ShipDamage.h"
#include "SeaBattle/ShipLocal.h"
#include "Simulation/Battles/BattleConst.h"

namespace {
using NShipMotion::Wrap;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi / 2;
// Width of the border band, in world units, inside which Flee and Escort stop weighing other ships
// and steer by the edge alone.
constexpr float kEdge = 500.0f;
// Heading error, in radians, under which Player treats an ordered heading as reached.
constexpr float kOrderReached = 0.004363323f;
// Angle between the bearing to the target and the target's heading beyond which BoardingApproach
// gives up and shadows.
constexpr float kBoardAway = 2.3561945f;
// Smallest turn, in radians, that TurnDecision checks against a blocked side.
constexpr float kTurnDecision = 0.9424779f;
// Largest turn toward the firing side for which CallFriends asks friends to switch targets.
constexpr float kCallFriends = 0.62831855f;

const SAmmunitionTables& Ammunition() { return CBulletArray::GetAmmunitionTables(); }
float RoundShotRange() { return Ammunition().range[NAmmunition::kRoundShot]; }
// Shadow multiplies this by the counter and compares the product with 10000. BroadsideRun compares
// reload values with twice this.
int32_t TickLength() { return GetBattleConstants().battle.msecTS; }

// Arena size from the ship's battle; both sides stay 0 when the ship has no battle.
struct SArena {
  float w = 0, h = 0;
  explicit SArena(const CShipLocal& ship) {
    if (const CSeaBattle* battle = ship.GetSeaBattle()) {
      w = static_cast<float>(battle->GetWidth());
      h = static_cast<float>(battle->GetHeight());
    }
  }
};

// atan2(dx, dy) makes 0 point toward +y and π/2 toward +x.
float Bearing(const CShipLocal& ship, float px, float py) { return std::atan2(px - ship.GetX(), py - ship.GetY()); }
float DistanceSq(float ax, float ay, float bx, float by) { return (ax - bx) * (ax - bx) + (ay - by) * (ay - by); }
float DistanceSq(const CShipLocal& a, const CShipLocal& b) { return DistanceSq(a.GetX(), a.GetY(), b.GetX(), b.GetY()); }
// Ships on different sides count as enemies; there is no neutral case.
bool IsEnemy(const CShipLocal& a, const CShipLocal& b) { return a.GetSide() != b.GetSide(); }
const SShipTypeGeometry& Geometry(const CShipLocal& ship) { return NShipGeometry::Of(ship.GetShipType()); }

float WindAngle(const CShipLocal& ship) {
  const CSeaBattle* battle = ship.GetSeaBattle();
  return battle ? battle->GetWindAngle() : 0.0f;
}

void Replan(const CShipLocal& ship) {
  if (CSeaBattle* battle = ship.GetSeaBattle()) battle->RequestReplan();
}

template <class F>
void ForEachOther(const CShipLocal& ship, F&& f) {
  for (uint8_t i = 0; i < CShipLocal::kSlots; ++i) {
    CShipLocal* other = ship.GetSlotShip(i);
    // Stops at the first empty slot, so ships in slots after a gap are never visited.
    if (!other) return;
    if (other != &ship) f(*other);
  }
}

// The target is stronger and close: within twice the round shot's range, three times when it
// has no ammunition chosen.
bool StrongerAndClose(const CShipLocal& ship, const CShipLocal& target) {
  if (target.GetFightStrength() <= ship.GetFightStrength()) return false;
  const float r2 = RoundShotRange() * RoundShotRange();
  // The distances are compared squared: twice the range gives 4r² and three times gives 9r².
  return DistanceSq(ship, target) < r2 * (target.HasNoAmmunition() ? 9.0f : 4.0f);
}

// Away from a weighted centre: the bearing from the centre to the ship.
float AwayFrom(const CShipLocal& ship, float cx, float cy) { return std::atan2(ship.GetX() - cx, ship.GetY() - cy); }

float Flee(const CShipLocal& ship) {
  const SArena a(ship);
  const float x = ship.GetX(), y = ship.GetY();
  // Near an edge the ship heads straight out through it. The edges are tested in the order west,
  // low y, east, high y, so in a corner the first match wins. With x < 500, -π/2 points toward -x.
  if (x < kEdge) return -kHalfPi;
  if (y < kEdge) return kPi;
  if (x > a.w - kEdge) return kHalfPi;
  if (y > a.h - kEdge) return 0.0f;
  // Starting the sums at (w, h) with weight 2 is the arena centre (w/2, h/2) counted twice.
  float sx = a.w, sy = a.h, weight = 2;  // the centre, weight 2
  ForEachOther(ship, [&](const CShipLocal& other) {
    if (!other.IsPlayers()) return;
    const float d = std::sqrt(DistanceSq(ship, other));
    float k = 0;
    // Only player-owned ships add weight. A ship in SEASHIP_PLAYER weighs 8 within 500, falling to
    // 1 beyond 4000. An escorting ship weighs 3 within 200, 1 within 500, and 0 otherwise. For
    // example, with w = h = 4000 and one player ship 300 away at (x, y), the centre is ((4000 +
    // 8x) / 10, (4000 + 8y) / 10).
    if (other.GetState() == SEASHIP_PLAYER)
      k = d <= 500 ? 8.0f : d <= 1000 ? 6.0f : d <= 2000 ? 4.0f : d <= 4000 ? 2.0f : 1.0f;
    else if (other.GetState() == SEASHIP_ESCORTING && d < 500)
      k = d < 200 ? 3.0f : 1.0f;
    sx += k * other.GetX();
    sy += k * other.GetY();
    weight += k;
  });
  // The bearing from the weighted centre to the ship, so the ship moves directly away from it.
  return AwayFrom(ship, sx / weight, sy / weight);
}

// The open-sea side a ship of a home direction came from.
void HomePoint(uint8_t direction, float w, float h, float& x, float& y) {
  // Eight border points, scaled by the arena size. For example, direction 0 gives (w/2, h), and
  // direction 5 gives (0, 0).
  static constexpr float kPoints[8][2] = {{0.5f, 1}, {1, 1}, {1, 0.5f}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 0.5f}, {0, 1}};
  x = kPoints[direction & 7][0] * w;
  y = kPoints[direction & 7][1] * h;
}

float Escort(CShipLocal& ship) {
  const SArena a(ship);
  const float x = ship.GetX(), y = ship.GetY();
  const CSeaBattle* battle = ship.GetSeaBattle();
  float wanted;
  // Inside the border band, a ship in a coast arena whose brake is under 0.99 heads to its home
  // point. Any other ship heads away from the centre.
  if (x < kEdge || y < kEdge || x > a.w - kEdge || y > a.h - kEdge) {
    if (ship.IsInCoastArena() && ship.Body().brake < 0.99f) {
      float hx, hy;
      HomePoint(ship.GetHomeDirection(), a.w, a.h, hx, hy);
      wanted = Bearing(ship, hx, hy);
    } else {
      wanted = AwayFrom(ship, a.w / 2, a.h / 2);
    }
  } else {
    float sx = 0, sy = 0, weight = 0;
    if (battle && battle->GetCoast().HasCoast()) {
      // The coast lies opposite the open sea.
      float cx, cy;
      // Adding 4 and masking with 7 in HomePoint selects the point opposite the harbour direction.
      // That point is weighted 8.
      HomePoint(static_cast<uint8_t>(battle->GetCoast().GetLine()->GetHarbourDirection() + 4), a.w, a.h, cx, cy);
      sx += 8 * cx;
      sy += 8 * cy;
      weight += 8;
    }
    ForEachOther(ship, [&](const CShipLocal& other) {
      if (!IsEnemy(ship, other)) return;
      const int32_t state = other.GetState();
      float k = 0;
      // An enemy in combat that targets this ship weighs 2 when this ship is faster and 4
      // otherwise. Other enemies in combat, towers and retreating enemies weigh 1. Every other
      // ship weighs 0.
      if (NSeaShipStates::In(state, NSeaShipStates::kCombat) && other.GetTargetSlot() == ship.GetSlot())
        k = ship.Body().TopSpeed() > other.Body().TopSpeed() ? 2.0f : 4.0f;
      else if (NSeaShipStates::In(state, NSeaShipStates::kCombat) || state == SEASHIP_TOWER || state == SEASHIP_RETREATING)
        k = 1;
      sx += k * other.GetX();
      sy += k * other.GetY();
      weight += k;
    });
    // With no weight at all (no coast, no relevant enemy), it falls back to heading away from the
    // arena centre.
    wanted = weight > 0 ? AwayFrom(ship, sx / weight, sy / weight) : AwayFrom(ship, a.w / 2, a.h / 2);
  }
  // Escort's result is clamped against the wind; Flee's result is not.
  return NShipSteering::WindLimit(wanted, ship.Body().windByte, ship.Body().heading.angleByte);
}

float Player(CShipLocal& ship) {
  CShipOrder& order = ship.Order();
  // A live target (state above SEASHIP_ESCAPED) overrides any ordered heading.
  if (const CShipLocal* target = ship.GetSlotShip(order.targetSlot); target && target->GetState() > SEASHIP_ESCAPED)
    return Bearing(ship, target->GetX(), target->GetY());
  if (order.HasHeading()) {
    const float ordered = order.orderedHeading;
    // Once the heading is within kOrderReached, the order is set to kResetHeading, so HasHeading
    // fails from the next tick on. This tick still returns the ordered value.
    if (std::fabs(Wrap(ordered - ship.GetHeading())) < kOrderReached) order.orderedHeading = CShipOrder::kResetHeading;
    return ordered;
  }
  // With neither a target nor an order, the ship keeps its current heading.
  return ship.GetHeading();
}

int32_t Seek(CShipLocal& ship, float& wanted) {
  const CShipLocal* commanded = nullptr;
  // Uses the first ship found in SEASHIP_PLAYER state, scanning until an empty slot.
  for (uint8_t i = 0; i < CShipLocal::kSlots && !commanded; ++i) {
    const CShipLocal* other = ship.GetSlotShip(i);
    if (!other) break;
    if (other->GetState() == SEASHIP_PLAYER) commanded = other;
  }
  if (commanded) {
    float px, py;
    commanded->GetPoint(px, py, ship.Order().pointKind);
    wanted = Bearing(ship, px, py);
    return SEASHIP_ATTACKING;
  }
  const SArena a(ship);
  const uint8_t slot = ship.GetSlot();
  // A station near the centre chosen by slot bits: bit 0 picks ±400 in x, bit 1 picks ±400 in y,
  // and bit 3 adds ±100 to both. For example, slot 9 goes to (w/2 + 500, h/2 − 300).
  const float px = a.w / 2 + ((slot & 1) ? 400.0f : -400.0f) + ((slot & 8) ? 100.0f : -100.0f);
  const float py = a.h / 2 + ((slot & 2) ? 400.0f : -400.0f) + ((slot & 8) ? 100.0f : -100.0f);
  wanted = Bearing(ship, px, py);
  return SEASHIP_SEEKING;
}

bool HasSideCannons(const CShipLocal& ship, int side) { return ship.GetCannonDeck().sideCount[side] != 0; }

int32_t Closing(CShipLocal& ship, CShipLocal& target, float& wanted) {
  // A target that cannot fight ends the closing run. If it is boarding, this ship starts a board
  // approach; otherwise it seeks.
  if (!NSeaShipStates::In(target.GetState(), NSeaShipStates::kCanFight))
    return target.GetState() == SEASHIP_BOARDING ? SEASHIP_BOARD_APPROACH : SEASHIP_SEEKING;
  const SArena a(ship);
  float bx, by;
  target.GetPoint(bx, by, 12);
  const float edge = 2 * Geometry(ship).length;
  const float tx = target.GetX(), ty = target.GetY();
  // When the target is within two of this ship's lengths of an edge, the ship turns π/4 off its
  // heading toward the side given by the sign of lateral. It takes the broadside state for that
  // side if that side's cannon count is non-zero, and evades otherwise.
  if (tx < edge || ty < edge || a.w - tx < edge || a.h - ty < edge) {
    float lateral, ahead;
    ship.Body().ToShip(bx, by, lateral, ahead);
    if (lateral > 0) {
      wanted = ship.GetHeading() + kPi / 4;
      return HasSideCannons(ship, 1) ? SEASHIP_BROADSIDE_PORT : SEASHIP_EVADING;
    }
    wanted = ship.GetHeading() - kPi / 4;
    return HasSideCannons(ship, 0) ? SEASHIP_BROADSIDE_STARBOARD : SEASHIP_EVADING;
  }
  wanted = Bearing(ship, bx, by);
  const float now = DistanceSq(ship.GetX(), ship.GetY(), bx, by);
  const float chain = Ammunition().range[NAmmunition::kChainShot];
  float nx, ny, ox, oy;
  ship.GetPoint(nx, ny, 7);
  target.GetPoint(ox, oy, 13);
  // Keeps closing only while the ship is within chain-shot range of point 12 and the ship's point
  // 7 is nearer the target's point 13 than the ship's centre is to point 12. Otherwise it replans
  // and attacks.
  if (now < chain * chain && DistanceSq(nx, ny, ox, oy) < now) return SEASHIP_CLOSING;
  Replan(ship);
  return SEASHIP_ATTACKING;
}

int32_t Evade(CShipLocal& ship, CShipLocal& target, float& wanted) {
  const float range = RoundShotRange();
  // Evades only a target that is past captured, stronger, and within round-shot range. Otherwise
  // it holds its heading and replans.
  if (target.GetState() > SEASHIP_CAPTURED && target.GetFightStrength() > ship.GetFightStrength() &&
      DistanceSq(ship, target) < range * range) {
    float x1, y1, x2, y2;
    ship.Body().ToShip(target.GetX(), target.GetY(), x1, y1);
    target.Body().ToShip(ship.GetX(), ship.GetY(), x2, y2);
    // Turns 90° off its heading only in a specific case: the target is within 45° ahead, this ship
    // is ahead of the target on the opposite side, and this ship needs less turning for its offset
    // than the target does. Otherwise it runs straight away, at the bearing plus π.
    const bool turnAway = std::fabs(x1) < y1 && y2 > 0 && ((x2 > 0) == (x1 <= 0)) && y1 != 0 && y2 != 0 &&
                          ship.Body().TurnPerTick() * std::fabs(x1 / y1) < target.Body().TurnPerTick() * std::fabs(x2 / y2);
    if (turnAway)
      wanted = ship.GetHeading() + (x1 > 0 ? -kHalfPi : kHalfPi);
    else
      wanted = Bearing(ship, target.GetX(), target.GetY()) + kPi;
    return SEASHIP_EVADING;
  }
  wanted = ship.GetHeading();
  Replan(ship);
  return SEASHIP_ATTACKING;
}

int32_t TurnAway(CShipLocal& ship, CShipLocal& target, float& wanted) {
  wanted = AwayFrom(ship, target.GetX(), target.GetY());
  CShipOrder& order = ship.Order();
  // The low five bits reach 31 after 31 ticks from a clear, so the 32nd call replans, clears the
  // counter and returns to attacking.
  if ((order.counter & 31) == 31) {
    Replan(ship);
    order.ClearCounter();
    return SEASHIP_ATTACKING;
  }
  order.Tick();
  return SEASHIP_TURNING_AWAY;
}

void PickPrey(CShipLocal& ship, float& wanted) {
  CShipOrder& order = ship.Order();
  // An existing live target is chased (point 5) only while the ship is over 1.25 times stronger.
  // For example, with the ship at 100, a target of 79 gives 98.75 and is chased, while a target of
  // 80 gives exactly 100 and resets the order.
  if (CShipLocal* target = ship.GetSlotShip(order.targetSlot); target && target->GetState() > SEASHIP_CAPTURED) {
    if (target->GetFightStrength() * 1.25f < ship.GetFightStrength()) {
      float px, py;
      target->GetPoint(px, py, 5);
      wanted = Bearing(ship, px, py);
    } else {
      order.Reset();
    }
    return;
  }
  const CShipLocal* prey = nullptr;
  bool armedOther = false;
  ForEachOther(ship, [&](const CShipLocal& other) {
    // Ships at or below SEASHIP_TOWER_DESTROYED are ignored.
    if (other.GetState() <= SEASHIP_TOWER_DESTROYED) return;
    if (other.IsPlayers()) {
      // Picks the weakest player ship under 0.8 of this ship's strength. Ties keep the first
      // found.
      if (other.GetFightStrength() < 0.8f * ship.GetFightStrength() &&
          (!prey || other.GetFightStrength() < prey->GetFightStrength()))
        prey = &other;
    } else if (other.GetCannonDeck().count > 4) {
      armedOther = true;
    }
  });
  // Choosing prey sets only the slot, and clears the counter only when the slot changes. The
  // wanted heading is left as passed in.
  if (prey) {
    if (prey->GetSlot() != order.targetSlot) order.ClearCounter();
    order.targetSlot = prey->GetSlot();
  } else if (armedOther) {
    // With no prey but a non-player ship carrying more than 4 cannons present, the ship flees.
    // With neither, it ends its command.
    wanted = Flee(ship);
  } else {
    ship.EndCommand();
  }
}

// Where the ship is after turning by `turn` on a circle of radius r, to port (side −1) or to
// starboard (+1).
void AfterTurn(const CShipLocal& ship, float turn, float r, int side, float& x, float& y) {
  // Chord of a circular turn: ahead is r·sin|turn| and lateral is side·r·(1 − cos turn). For
  // example, turn = π/2 and r = 100 give ahead 100 and lateral ±100.
  const float ahead = r * std::sin(std::fabs(turn));
  const float lateral = side * r * (1 - std::cos(turn));
  ship.Body().ToSea(lateral, ahead, x, y);
}

// Whether a battery comes to bear within the deck's range of the target's bow some ticks ahead.
int32_t BroadsidePositioning(CShipLocal& ship, const CShipLocal& target) {
  const int32_t state = ship.GetState();
  const CShipBody& body = ship.Body();
  float px, py;
  target.GetPoint(px, py, 10);
  // d is the relative bearing to the target's point 10. The two turns measure how far d is from
  // ±π/2, which is where each battery would face that point.
  const float d = Wrap(Bearing(ship, px, py) - ship.GetHeading());
  const float starboardTurn = std::fabs(Wrap(d - kHalfPi));
  const float portTurn = std::fabs(Wrap(d + kHalfPi));
  // The wind angle relative to the heading is shifted by the planned turn, clamped to ±π/2, and
  // then wrapped. Its size feeds the turn-rate estimates.
  float w = WindAngle(ship) - ship.GetHeading();
  if (d - kHalfPi > kHalfPi)
    w -= kHalfPi;
  else if (d - kHalfPi < -kHalfPi)
    w += kHalfPi;
  else
    w -= d - kHalfPi;
  w = Wrap(w);
  // Estimated turn per tick for each side, averaging TurnPerTick with a share of turnLimit. g2
  // builds on g1.
  const float g1 = (body.TurnPerTick() + body.heading.turnLimit * (0.5f + std::fabs(w) / (2 * kPi))) / 2;
  const float g2 = (body.TurnPerTick() + body.heading.turnLimit * (0.5f + g1)) / 2;
  // Written as !(g > 0) so that a NaN rate also keeps the state.
  if (!(g1 > 0) || !(g2 > 0)) return state;
  // Ticks needed to turn, capped at 1e6 so the int cast stays in range.
  const auto m = static_cast<int32_t>(std::min(starboardTurn / g1, 1e6f));
  const auto t = static_cast<int32_t>(std::min(portTurn / g2, 1e6f));
  const CCannonDeck& deck = ship.GetCannonDeck();
  const bool starboard = deck.reload[1] < m, port = deck.reload[0] < t;
  const float range2 = deck.RangeSquared();
  const auto newState = [&](int32_t s) {
    // Clears the counter only when entering from a state outside SEASHIP_CLOSING to
    // SEASHIP_BROADSIDE_STARBOARD, which relies on the order of the state values.
    if (!(state >= SEASHIP_CLOSING && state <= SEASHIP_BROADSIDE_STARBOARD)) ship.Order().ClearCounter();
    return s;
  };
  // Starboard wins in three cases: port is not ready, the ship is already turning to port, or
  // starboard needs fewer ticks. Starboard is never chosen while in SEASHIP_TURN_STARBOARD.
  if (state != SEASHIP_TURN_STARBOARD && starboard && (!port || state == SEASHIP_TURN_PORT || m < t)) {
    float x, y, bx, by;
    // The turn radius is speed divided by the angle per tick. The target's point kind is 12 plus
    // the tick count, and the broadside state is taken when the predicted gap is under the deck
    // range.
    AfterTurn(ship, starboardTurn, body.speed / g1, -1, x, y);
    target.GetPoint(bx, by, 12 + static_cast<uint32_t>(m));
    return DistanceSq(x, y, bx, by) < range2 ? newState(SEASHIP_BROADSIDE_STARBOARD) : state;
  }
  if (state != SEASHIP_TURN_PORT && port) {
    float x, y, bx, by;
    AfterTurn(ship, portTurn, body.speed / g2, 1, x, y);
    target.GetPoint(bx, by, 12 + static_cast<uint32_t>(t));
    if (DistanceSq(x, y, bx, by) < range2) return newState(SEASHIP_BROADSIDE_PORT);
  }
  return state;
}

bool BoardingRunPossible(CShipLocal& ship, CShipLocal& target, float bearing) {
  // If NShipDamage::WantsToBoard refuses, the run is not possible and the battle replans.
  if (!NShipDamage::WantsToBoard(ship, target, false)) {
    Replan(ship);
    return false;
  }
  const CCannonDeck& deck = ship.GetCannonDeck();
  // With the target within 45° ahead, the run needs the centres within deck range and both ships'
  // points 7 within deck range too.
  if (std::fabs(Wrap(bearing - ship.GetHeading())) < kPi / 4) {
    if (DistanceSq(ship, target) < deck.RangeSquared()) {
      float ax, ay, bx, by;
      ship.GetPoint(ax, ay, 7);
      target.GetPoint(bx, by, 7);
      return DistanceSq(ax, ay, bx, by) < deck.RangeSquared();
    }
    Replan(ship);
    return false;
  }
  const float turn = Wrap(target.GetHeading() - ship.GetHeading());
  float lateral, ahead;
  ship.Body().ToShip(target.GetX(), target.GetY(), lateral, ahead);
  // Otherwise only a near-parallel run qualifies: a small heading difference, a faster target,
  // lateral under 0.7 of the deck range, and ahead under 100. It succeeds only when the target
  // lies on the side it is turning toward.
  if (std::fabs(turn) < 0.3926991f && target.Body().speed > ship.Body().speed &&
      std::fabs(lateral) < 0.7f * deck.Range() && std::fabs(ahead) < 100)
    return (lateral > 0) == (turn > 0);
  Replan(ship);
  return false;
}

int32_t Attack(CShipLocal& ship, CShipLocal& target, float& wanted) {
  float px, py;
  target.GetPoint(px, py, ship.Order().pointKind);
  const float bearing = Bearing(ship, px, py);
  // The wanted heading is the wind-limited bearing to the order's point kind. The later branches
  // may overwrite it.
  wanted = NShipSteering::WindLimit(bearing, ship.Body().windByte, ship.Body().heading.angleByte);
  if (StrongerAndClose(ship, target)) return SEASHIP_EVADING;
  CShipOrder& order = ship.Order();
  // defRelHits is applied as a fraction over 65536, in 64 bits to avoid overflow. For example, 20
  // cannons with defRelHits 32768 give 10, so a counter of 11 switches to round shot and a board
  // approach.
  if ((ship.GetTacticFlags() & CShipBase::kHasFormation) &&
      static_cast<int64_t>(target.GetCannonDeck().count) * GetBattleConstants().battle.defRelHits / 65536 < order.counter) {
    ship.Deck().SetAmmunition(ship, NAmmunition::kRoundShot);
    wanted = ship.GetHeading();
    order.ClearCounter();
    return SEASHIP_BOARD_APPROACH;
  }
  // A boarding run is checked before broadside positioning, so it takes priority.
  if (BoardingRunPossible(ship, target, bearing)) return SEASHIP_CLOSING;
  return BroadsidePositioning(ship, target);
}

int32_t BroadsideRun(CShipLocal& ship, CShipLocal& target, float& wanted) {
  if (StrongerAndClose(ship, target)) {
    wanted = ship.GetHeading();
    return SEASHIP_EVADING;
  }
  const int32_t state = ship.GetState();
  float px, py;
  target.GetPoint(px, py, 10);
  const float bearing = Bearing(ship, px, py);
  wanted = bearing;
  const CCannonDeck& deck = ship.GetCannonDeck();
  // 1.15 times the squared range is about 1.07 times the deck range.
  if (DistanceSq(ship.GetX(), ship.GetY(), px, py) < 1.15f * deck.RangeSquared()) {
    const bool port = state == SEASHIP_BROADSIDE_PORT;
    // Keeps the target's point 10 at 90° on the firing side.
    wanted = bearing + (port ? kHalfPi : -kHalfPi);
    const int32_t reload = deck.reload[port ? 0 : 1];
    // A reload above 65535 holds the state with the counter cleared. A reload up to two tick
    // lengths holds the state. Anything between replans and returns to attacking.
    if (reload > 65535) {
      ship.Order().ClearCounter();
      return state;
    }
    if (reload <= 2 * TickLength()) return state;
    Replan(ship);
    return SEASHIP_ATTACKING;
  }
  float fx, fy;
  target.GetPoint(fx, fy, 18);
  // Out of range, the run continues only while point 18 is nearer than point 10.
  if (DistanceSq(ship.GetX(), ship.GetY(), fx, fy) < DistanceSq(ship.GetX(), ship.GetY(), px, py)) return state;
  Replan(ship);
  return SEASHIP_ATTACKING;
}

int32_t Chase(CShipLocal& ship, CShipLocal& target, float& wanted) {
  float px, py;
  target.GetPoint(px, py, ship.Order().pointKind);
  wanted = Bearing(ship, px, py);
  const float far = 1.6f * RoundShotRange();
  // Beyond 1.6 times the round-shot range the ship keeps chasing; closer, it starts a board
  // approach.
  return DistanceSq(ship, target) > far * far ? SEASHIP_CHASING : SEASHIP_BOARD_APPROACH;
}

int32_t BoardingApproach(CShipLocal& ship, CShipLocal& target, float& wanted) {
  if (StrongerAndClose(ship, target)) return SEASHIP_EVADING;
  float px, py;
  target.GetPoint(px, py, 21);
  const float bearing = Bearing(ship, px, py);
  wanted = bearing;
  const float d2 = DistanceSq(ship, target);
  const float round = RoundShotRange();
  CShipOrder& order = ship.Order();
  // Beyond twice the round-shot range (4r²) it falls back to chasing and replans.
  if (d2 > 4 * round * round) {
    order.ClearCounter();
    Replan(ship);
    return SEASHIP_CHASING;
  }
  const CCannonDeck& deck = ship.GetCannonDeck();
  // Within about 0.55 of the deck range (0.3 of its square) it attacks.
  if (d2 < 0.3f * deck.RangeSquared()) return SEASHIP_ATTACKING;
  if (!(ship.GetTacticFlags() & CShipBase::kBoardingFavourable)) {
    float lateral, ahead;
    ship.Body().ToShip(target.GetX(), target.GetY(), lateral, ahead);
    // Unless boarding is favourable, a battery whose reload exceeds 65535 on the side facing the
    // target (by the sign of lateral) ends the approach with a replan.
    if ((deck.reload[0] > 65535 && lateral < 0) || (deck.reload[1] > 65535 && lateral > 0)) {
      order.ClearCounter();
      Replan(ship);
      return SEASHIP_ATTACKING;
    }
    if (std::fabs(Wrap(bearing - target.GetHeading())) > kBoardAway) {
      order.ClearCounter();
      return SEASHIP_SHADOWING;
    }
  }
  // Heads 90° off the bearing, away from the side the target lies on, for example bearing − π/2
  // when the target is to the left (positive relative angle).
  wanted = Wrap(bearing - ship.GetHeading()) > 0 ? bearing - kHalfPi : bearing + kHalfPi;
  return SEASHIP_BOARD_APPROACH;
}

int32_t Shadow(CShipLocal& ship, CShipLocal& target, float& wanted) {
  CShipOrder& order = ship.Order();
  order.Tick();
  // The product is taken in 64 bits. For example, a tick length of 100 allows 100 ticks of
  // shadowing before switching to a board approach.
  if (static_cast<int64_t>(order.counter) * TickLength() <= 10000) {
    float px, py;
    target.GetPoint(px, py, order.pointKind);
    wanted = Bearing(ship, px, py);
    return BroadsidePositioning(ship, target);
  }
  wanted = ship.GetHeading();
  return SEASHIP_BOARD_APPROACH;
}

void KeepStation(CShipLocal& ship, CShipLocal& captor) {
  const SShipTypeGeometry& a = Geometry(ship);
  const SShipTypeGeometry& b = Geometry(captor);
  const float e = a.width + b.width;
  float lateral, ahead;
  ship.Body().ToShip(captor.GetX(), captor.GetY(), lateral, ahead);
  // Too far from the captor (squared distance over 2.1·e²), or offset both sideways beyond e and
  // lengthwise beyond 0.6 of the summed lengths, drops the order and skips the nudge.
  if (DistanceSq(ship, captor) > 2.1f * e * e ||
      (std::fabs(lateral) > e && std::fabs(ahead) > 0.6f * (a.length + b.length))) {
    ship.Order().Reset();
    return;
  }
  const CShipBody& them = captor.Body();
  const CShipBody& me = ship.Body();
  // The nudge moves back along the captor's heading at 0.67 of the captor's minimum speed. The
  // sideways part is 0.6 of this ship's minimum speed, with its sign taken from lateral.
  const float along = -0.67f * them.minSpeed;
  const float aside = (lateral > 0 ? -0.6f : 0.6f) * me.minSpeed;
  ship.Body().Nudge(along * them.heading.sinA + aside * me.heading.cosA,
                    along * them.heading.cosA - aside * me.heading.sinA, 0);
}

// Walls at the arena's edges; a ship past an edge ends its command instead.
int32_t EdgeAvoidance(CShipLocal& ship) {
  const SArena a(ship);
  const SShipTypeGeometry& g = Geometry(ship);
  // The margin grows as agility falls. For example, agility 150 and length 40 give (200 − 150) ·
  // 0.02 · 40 = 40.
  const float m = (200.0f - ShipTypes().agil[ship.GetShipType() % SShipTypeTable::kTypes]) * 0.02f * g.length;
  const float x = ship.GetX(), y = ship.GetY();
  const auto widthBy = [m](float distance) {
    // Within a third of the margin the width is 64. Farther out it drops linearly from 64 to 32 at
    // the margin. For example, with m = 40, d = 10 gives 64 and d = 20 gives 56.
    return distance * 3 > m ? static_cast<uint32_t>(std::max(0.0f, 80 - 48 * distance / m)) : 64u;
  };
  int xWall = 0;  // −1 west, +1 east
  uint8_t direction = 0;
  uint32_t width = 0;
  // A ship already outside the arena ends its command instead of adding a wall.
  if (x < m) {
    if (x < 0) {
      ship.EndCommand();
      return ship.GetState();
    }
    xWall = -1;
    // Directions are byte angles, with 64 as a quarter turn: 192 for the west wall, 64 for the
    // east wall, 0 for high y and 128 for low y.
    direction = 192;
    width = widthBy(x);
  } else if (x > a.w - m) {
    if (x > a.w) {
      ship.EndCommand();
      return ship.GetState();
    }
    xWall = 1;
    direction = 64;
    width = widthBy(a.w - x);
  }
  // In a corner, the y test replaces the x wall with a diagonal byte and a fixed width of 96.
  if (y > a.h - m) {
    if (y > a.h) {
      ship.EndCommand();
      return ship.GetState();
    }
    if (xWall) {
      direction = xWall < 0 ? 224 : 32;
      width = 96;
    } else {
      direction = 0;
      width = widthBy(a.h - y);
    }
  } else if (y < m) {
    if (y < 0) {
      ship.EndCommand();
      return ship.GetState();
    }
    if (xWall) {
      direction = xWall < 0 ? 160 : 96;
      width = 96;
    } else {
      direction = 128;
      width = widthBy(y);
    }
  }
  // Width is 0 only when no wall applies, so nothing is added then.
  if (width) ship.Avoid().AddWall(direction, width);
  return ship.GetState();
}

bool Blocked(const CShipLocal& ship, int32_t direction) {
  return ship.GetAvoid().BlockedTowards(ship.Body().heading.angleByte, direction);
}

int32_t TurnDecision(CShipLocal& ship, float wanted) {
  const int32_t state = ship.GetState();
  const float d = Wrap(wanted - ship.GetHeading());
  // Acts only on a turn of at least kTurnDecision toward a side the avoidance map blocks.
  // Otherwise the state is unchanged.
  if (!((d >= kTurnDecision && Blocked(ship, 1)) || (d <= -kTurnDecision && Blocked(ship, -1)))) return state;
  const float reach = 2 * Geometry(ship).bow;
  const CShipLocal* nearest = nullptr;
  float nearestLateral = 0;
  ForEachOther(ship, [&](const CShipLocal& other) {
    float lateral, ahead;
    ship.Body().ToShip(other.GetX(), other.GetY(), lateral, ahead);
    // Keeps only ships on the turn's side within two bow lengths both sideways and ahead, and
    // chooses the one with the least sideways offset.
    if ((d > 0) != (lateral > 0) || std::fabs(lateral) >= reach || std::fabs(ahead) >= reach) return;
    if (!nearest || std::fabs(lateral) < nearestLateral) {
      nearest = &other;
      nearestLateral = std::fabs(lateral);
    }
  });
  const SArena a(ship);
  const float edge = 2.1f * Geometry(ship).length;
  const float x = ship.GetX(), y = ship.GetY();
  const bool nearEdge = x < edge || y < edge || a.w - x < edge || a.h - y < edge;
  // A friendly nearest ship, or a turn over π/3 near the edge, commits to a fixed turn state by
  // the sign of d.
  if ((nearest && !IsEnemy(ship, *nearest)) || (d > kPi / 3 && nearEdge))
    return d > 0 ? SEASHIP_TURN_PORT : SEASHIP_TURN_STARBOARD;
  return state;
}

void CallFriends(CShipLocal& ship, float wanted) {
  const int32_t state = ship.GetState();
  const float d = Wrap(wanted - ship.GetHeading());
  const bool port = state == SEASHIP_BROADSIDE_PORT;
  // In the port broadside state it acts only on a small positive turn blocked on that side; in any
  // other state, on the mirror case.
  if (port ? !(d > 0 && d < kCallFriends && Blocked(ship, 1)) : !(d < 0 && d > -kCallFriends && Blocked(ship, -1))) return;
  const float radiusSq = Geometry(ship).radiusSq;
  ForEachOther(ship, [&](CShipLocal& other) {
    if (IsEnemy(ship, other)) return;
    float lateral, ahead;
    ship.Body().ToShip(other.GetX(), other.GetY(), lateral, ahead);
    // Friends ahead on the blocked side and at least the ship's radius away toggle their attack
    // target with this ship's target slot.
    if (ahead > 0 && (port ? lateral > 0 : lateral < 0) && DistanceSq(ship, other) >= radiusSq)
      other.ToggleAttackTarget(ship.GetTargetSlot());
  });
}
}  // namespace

float NShipSteering::WindLimit(float wanted, uint8_t wind, uint8_t current) {
  // The difference is taken in bytes and read as signed, so it wraps to −128..127. Headings within
  // 110 of the wind pass unchanged.
  const uint8_t w = NShipMotion::HeadingByte(wanted);
  const int32_t d = static_cast<int8_t>(static_cast<uint8_t>(w - wind));
  if (std::abs(d) <= 110) return wanted;
  // Otherwise it returns whichever of the two limits, wind ± 110, is nearer the current heading.
  // For example, with wind 0, current 100 and wanted 120, a = 110 and b = 146, so da = 10, db =
  // 46, and 110 is returned.
  const auto a = static_cast<uint8_t>(wind + 110), b = static_cast<uint8_t>(wind - 110);
  const int32_t da = std::abs(static_cast<int8_t>(static_cast<uint8_t>(a - current)));
  const int32_t db = std::abs(static_cast<int8_t>(static_cast<uint8_t>(b - current)));
  return NShipMotion::ByteAngle(da <= db ? a : b);
}

int32_t NShipSteering::Steer(CShipLocal& ship, ESteering steering, float& wanted) {
  const int32_t state = ship.GetState();
  switch (steering) {
    case ESteering::kEscape: {
      const SArena a(ship);
      wanted = AwayFrom(ship, a.w / 2, a.h / 2);
      return state;
    }
    case ESteering::kFlee:
      wanted = Flee(ship);
      return state;
    case ESteering::kEscort:
      wanted = Escort(ship);
      return state;
    case ESteering::kPlayer:
      wanted = Player(ship);
      return state;
    case ESteering::kSeek:
      return Seek(ship, wanted);
    case ESteering::kPickPrey:
      PickPrey(ship, wanted);
      // PickPrey may end the command, so the state is read again rather than returned from before.
      return ship.GetState();
    case ESteering::kKeepStation:
      // Does nothing when the target slot is empty.
      if (CShipLocal* captor = ship.GetSlotShip(ship.GetTargetSlot())) KeepStation(ship, *captor);
      return state;
    case ESteering::kEdgeAvoidance:
      return EdgeAvoidance(ship);
    case ESteering::kTurnDecision:
      return TurnDecision(ship, wanted);
    case ESteering::kCallFriends:
      CallFriends(ship, wanted);
      return state;
    default:
      break;
  }
  // The steerings after a target: one that is gone or out of the fight ends the order.
  CShipLocal* target = ship.GetSlotShip(ship.GetTargetSlot());
  // Every steering from here on needs a live target, so the check runs once, before the second
  // switch.
  if (!target || target->GetState() <= SEASHIP_CAPTURED) {
    ship.Order().Reset();
    wanted = ship.GetHeading();
    return SEASHIP_SEEKING;
  }
  switch (steering) {
    case ESteering::kClosing: return Closing(ship, *target, wanted);
    case ESteering::kEvade: return Evade(ship, *target, wanted);
    case ESteering::kTurnAway: return TurnAway(ship, *target, wanted);
    case ESteering::kAttack: return Attack(ship, *target, wanted);
    case ESteering::kBroadsideRun: return BroadsideRun(ship, *target, wanted);
    case ESteering::kChase: return Chase(ship, *target, wanted);
    case ESteering::kBoardingApproach: return BoardingApproach(ship, *target, wanted);
    case ESteering::kShadow: return Shadow(ship, *target, wanted);
    default: return state;
  }
}

void NShipSteering::AvoidShip(CShipLocal& ship, const CShipLocal& other, float d2, float m) {
  const SShipTypeGeometry& own = Geometry(ship);
  float px, py, sx, sy;
  // Points 133 and 11 of the other ship bound its bow path and stern. o offsets them sideways by
  // both half widths, perpendicular to its heading.
  other.GetPoint(px, py, 133);
  other.GetPoint(sx, sy, 11);
  const float o = own.halfWidth + Geometry(other).halfWidth;
  const float ox = o * other.Body().heading.cosA, oy = -o * other.Body().heading.sinA;
  if (other.GetState() != SEASHIP_CAPTURED) {
    // g is 0 for exactly opposite headings, so a ship coming straight on is never skipped.
    // Captured ships are never skipped either.
    const float g = 0.35014087f * std::fabs(Wrap(ship.GetHeading() + kPi - other.GetHeading()));
    const float ax = ship.GetX() - own.bow * ship.Body().heading.sinA;
    const float ay = ship.GetY() - own.bow * ship.Body().heading.cosA;
    if (DistanceSq(px, py, ax, ay) * g > m && DistanceSq(sx, sy, ax, ay) * g > m) return;
  }
  // The arc of bearings that takes in both sides of the other's bow path and stern.
  float from = Bearing(ship, px + ox, py + oy);
  // Normalised so that span is non-negative and starts at from.
  float span = Wrap(Bearing(ship, px - ox, py - oy) - from);
  if (span < 0) {
    from += span;
    span = -span;
  }
  // Each stern bearing outside the arc grows it by the smaller extension, backwards or forwards.
  for (const float b : {Bearing(ship, sx + ox, sy + oy), Bearing(ship, sx - ox, sy - oy)}) {
    const float rel = Wrap(b - from);
    if (rel >= 0 && rel <= span) continue;
    const float below = rel < 0 ? -rel : 2 * kPi - rel;  // growing the start backwards
    const float above = rel > span ? rel - span : rel + 2 * kPi - span;
    if (below <= above) {
      from -= below;
      span += below;
    } else {
      span += above;
    }
  }
  // For example, d2 = m gives 48, d2 = 2m gives 32, and d2 ≥ 4m gives 0.
  const float strength = std::clamp(std::floor(64 - 16 * d2 / m), 0.0f, 48.0f);
  const auto width = static_cast<uint32_t>(std::min(span * 20.371832f, 128.0f));
  // The bump is centred on the middle of the arc, with its width capped at 128.
  ship.Avoid().AddBump(NShipMotion::HeadingByte(from + span / 2), static_cast<uint8_t>(strength), width);
}

void NShipSteering::AddAvoidance(CShipLocal& ship, uint8_t direction, uint8_t strength, bool nudge) {
  CDirectionMap& map = ship.Avoid();
  // The same value serves as both strength and width.
  map.AddBump(direction, strength, strength);
  if (!nudge) return;
  const uint8_t h = ship.Body().heading.angleByte;
  const float turn = 0.667f * ship.Body().TurnPerTick();
  // Turns by two thirds of the per-tick turn toward the neighbouring byte with the lower weight.
  // Ties turn by +turn.
  ship.Body().TurnBy(map.weights[static_cast<uint8_t>(h + 1)] <= map.weights[static_cast<uint8_t>(h - 1)] ? turn : -turn);
}
