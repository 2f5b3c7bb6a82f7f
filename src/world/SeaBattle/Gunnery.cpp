/*
 * Chooses targets and fires the cannons of ships in a sea battle: AI broadsides, escorts, coastal
 * towers and the player's marked targets, plus the player's ammunition choice and holding fire.
 * Every routine scans the battle's slots through ForEachOther and measures the other ships in the
 * firing ship's own frame, where x is lateral (side 1 for x > 0) and y is ahead. The fire arc is
 * the wedge |y| ≤ t·|x| around the beam, so points beyond either edge are Ahead or Behind.
 * FirePlayerBroadside shoots only at ships whose marked flag is set, which PlayerAiming sets.
 */
#include "SeaBattle/Gunnery.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/SeaBattleSounds.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Konvoi.h"
#include "Synchronisation/Synchronisation.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
// The player's arc half-width as a tangent, used by both PlayerAiming and FirePlayerBroadside.
constexpr float kPlayerArc = 0.42f;

struct SPoint {
  float x = 0, y = 0;
};

// A side counts only when its reload has run out, it has cannons, and some ammunition is loaded.
bool Ready(const CCannonDeck& deck, uint8_t side) {
  return deck.reload[side] <= 0 && deck.sideCount[side] != 0 && deck.ammo != NAmmunition::kNone;
}

// The other ship's point of the kind in this ship's coordinates (lateral, ahead).
SPoint InShip(const CShipLocal& ship, const CShipLocal& other, uint32_t kind) {
  float sx, sy;
  other.GetPoint(sx, sy, kind);
  SPoint p;
  ship.Body().ToShip(sx, sy, p.x, p.y);
  return p;
}

// With t = 0 (no battle, see ArcTan) every point off the beam line is Ahead or Behind, so the arc
// shrinks to that line.
bool Ahead(SPoint p, float t) { return p.y > t * std::fabs(p.x); }
bool Behind(SPoint p, float t) { return p.y < -t * std::fabs(p.x); }

// Where the line through s and p meets the arc's edge y = sign × t × |x| on p's side.
bool OnEdge(SPoint s, SPoint p, float t, float sign, SPoint& out) {
  const float sx = p.x > 0 ? 1.0f : -1.0f;
  const float k = sign * t * sx;
  // Zero when the line runs parallel to the edge; u is where s + u(p − s) satisfies y = k·x.
  const float denominator = (p.y - s.y) - k * (p.x - s.x);
  if (denominator == 0) return false;
  const float u = (k * s.x - s.y) / denominator;
  out = {s.x + u * (p.x - s.x), s.y + u * (p.y - s.y)};
  return std::isfinite(out.x) && std::isfinite(out.y);
}

// P cut back into the arc along the line from the stern point S: false when both lie beyond the
// same edge.
bool IntoArc(SPoint s, SPoint& p, float t) {
  // A bow point beyond the front edge is kept only if the stern point is not also there, and is
  // then moved onto the edge.
  if (Ahead(p, t)) return !Ahead(s, t) && OnEdge(s, p, t, 1.0f, p);
  if (Behind(p, t)) return !Behind(s, t) && OnEdge(s, p, t, -1.0f, p);
  return true;
}

bool IsEnemy(const CShipLocal& a, const CShipLocal& b) { return a.GetSide() != b.GetSide(); }

template <class F>
void ForEachOther(const CShipLocal& ship, F&& f) {
  for (uint8_t slot = 0; slot < CShipLocal::kSlots; ++slot) {
    CShipLocal* other = ship.GetSlotShip(slot);
    // The scan stops at the first empty slot, so ships in later slots are never seen.
    if (!other) return;
    if (other != &ship) f(*other);
  }
}

void Broadside(const CShipLocal& ship, uint8_t cannons) {
  if (const CSoundAnchor* anchor = ship.GetSoundAnchor()) NSeaBattleSound::PlayBroadside(*anchor, ship.GetX(), ship.GetY(), cannons);
}

// The broadside cue of a player's ship: as many cannons as the convoy has balls for.
void StockBroadside(const CShipLocal& ship, uint8_t side) {
  const CKonvoi* convoy = ship.GetConvoy();
  if (!convoy) return;
  const CCannonDeck& deck = ship.GetCannonDeck();
  // The cue never claims more cannons than the convoy has balls of the loaded kind.
  const int32_t n = std::min<int32_t>(convoy->GetArmsAmount(deck.ammo), deck.sideCount[side]);
  if (n > 0) Broadside(ship, static_cast<uint8_t>(n));
}

float ArcTan(const CShipLocal& ship) {
  const CSeaBattle* battle = ship.GetSeaBattle();
  return battle ? battle->GetFireArcTan() : 0.0f;
}
}  // namespace

void NGunnery::BroadsideFire(CShipLocal& ship) {
  CCannonDeck& deck = ship.Deck();
  const bool ready[2] = {Ready(deck, 0), Ready(deck, 1)};
  if (!ready[0] && !ready[1]) return;
  const float t = ArcTan(ship);
  const float range = deck.Range();
  const float reach = 1.5f * range;
  const float half = NShipGeometry::Of(ship.GetShipType()).length / 2;
  // The outermost lateral line each side may fire to; enemies must lie inside it, and friendlies
  // pull it inwards.
  float nearest[2] = {-(range + half), range + half};
  bool has[2] = {false, false};
  SPoint aim[2];
  ForEachOther(ship, [&](CShipLocal& other) {
    if (other.GetState() < SEASHIP_CAPTURED) return;
    SPoint p = InShip(ship, other, 22);
    if (!(std::fabs(p.y) <= reach)) return;
    const uint8_t side = p.x > 0 ? 1 : 0;
    // Only the side the ship lies on is checked: side 1 needs x ≤ reach, side 0 needs x ≥ −reach.
    if (!ready[side] || (side ? !(p.x <= reach) : !(p.x >= -reach))) return;
    const SPoint s = InShip(ship, other, 11);
    if (!IntoArc(s, p, t)) return;
    const float h = NShipGeometry::Of(other.GetShipType()).halfWidth;
    const float sign = side ? 1.0f : -1.0f;  // distances outwards on the side
    float& n = nearest[side];
    const bool friendly = !IsEnemy(ship, other) || other.GetState() == SEASHIP_CAPTURED;
    if (friendly) {
      // A friendly's near edge, taken two half-widths inwards, moves the line in and cancels any
      // target already chosen beyond it.
      if (sign * (p.x - sign * 2 * h) < sign * n) {
        n = p.x - sign * 2 * h;
        has[side] = false;
      }
    } else if (sign * (p.x - sign * h) <= sign * n) {
      // The enemy's near hull edge becomes the new line, so later ships must be nearer to replace
      // it.
      n = p.x - sign * h;
      aim[side] = p;
      has[side] = true;
    } else if (!Ahead(s, t) && !Behind(s, t) && sign * s.x <= sign * n && p.x != s.x) {
      // An enemy crossing the line is hit where its stern-to-bow line meets x = n; for n = 100, s
      // = (60, −10), p = (140, 30): u = 0.5, aim (100, 10). The line itself is not moved.
      const float u = (n - s.x) / (p.x - s.x);
      aim[side] = {n, s.y + u * (p.y - s.y)};
      has[side] = std::isfinite(aim[side].y);
    }
  });
  for (uint8_t side = 0; side < 2; ++side) {
    if (!has[side]) continue;
    float x, y;
    ship.Body().ToSea(aim[side].x, aim[side].y, x, y);
    Broadside(ship, deck.sideCount[side]);
    deck.FireSide(side, x, y, deck.TargetHeight(deck.ammo));
  }
}

void NGunnery::EscortFire(CShipLocal& ship) {
  CCannonDeck& deck = ship.Deck();
  const bool ready[2] = {Ready(deck, 0), Ready(deck, 1)};
  if (!ready[0] && !ready[1]) return;
  // The arc as an angle either side of abeam.
  const float arc = std::atan(ArcTan(ship));
  const float rangeSq = deck.RangeSquared();
  float best[2] = {rangeSq, rangeSq};
  CShipLocal* winner[2] = {nullptr, nullptr};
  bool enemy[2] = {false, false};
  ForEachOther(ship, [&](CShipLocal& other) {
    const int32_t state = other.GetState();
    const bool fighting = IsEnemy(ship, other) && (state == SEASHIP_RETREATING || (state >= SEASHIP_BOARDING && state <= SEASHIP_SHADOWING));
    float px = other.GetX(), py = other.GetY();
    if (fighting) other.GetPoint(px, py, 10);
    const float dx = px - ship.GetX(), dy = py - ship.GetY();
    const float d2 = dx * dx + dy * dy;
    if (!(d2 <= rangeSq)) return;
    // Bearing relative to the heading; atan2(dx, dy) measures from the y axis, matching the
    // sin/cos use of the heading.
    const float bearing = NShipMotion::Wrap(std::atan2(dx, dy) - ship.Body().heading.angle);
    uint8_t side;
    if (bearing >= kPi / 2 - arc && bearing <= kPi / 2 + arc)
      side = 1;
    else if (bearing >= -(kPi / 2 + arc) && bearing <= -(kPi / 2 - arc))
      side = 0;
    else
      return;
    // The nearest ship in each beam arc wins regardless of side; on equal distance the earlier
    // slot stays.
    if (winner[side] && !(d2 < best[side])) return;
    best[side] = d2;
    winner[side] = &other;
    enemy[side] = fighting;
  });
  for (uint8_t side = 0; side < 2; ++side) {
    // A nearest ship that is not fighting holds fire on that side even if an enemy lies beyond it.
    if (!ready[side] || !winner[side] || !enemy[side]) continue;
    float x, y;
    winner[side]->GetPoint(x, y, 10);
    StockBroadside(ship, side);
    deck.FireSide(side, x, y, winner[side]->GetCannonDeck().TargetHeight(deck.ammo));
  }
}

void NGunnery::PlayerAiming(CShipLocal& ship) {
  const CCannonDeck& deck = ship.GetCannonDeck();
  const bool ready[2] = {Ready(deck, 0), Ready(deck, 1)};
  const SAmmunitionTables& tables = CBulletArray::GetAmmunitionTables();
  // An ammunition value outside the table, such as kNone, uses kind 0's range.
  const float r = tables.range[deck.ammo < NAmmunition::kKinds ? deck.ammo : 0];
  float limit[2] = {1.6f * r, 1.6f * r}, best[2] = {1.6f * r, 1.6f * r}, bestD[2] = {1.6f * r, 1.6f * r};
  int m[2] = {0, 0};
  CShipLocal* target[2] = {nullptr, nullptr};
  ForEachOther(ship, [&](CShipLocal& other) {
    const int32_t state = other.GetState();
    if (state < SEASHIP_CAPTURED) return;
    const SPoint p = InShip(ship, other, 10);
    const uint8_t side = p.x > 0 ? 1 : 0;
    // limit shrinks as friendlies are found, so candidates farther than a friendly already seen
    // are skipped.
    if (!ready[side] || !(std::fabs(p.x) < limit[side])) return;
    float d;
    // Inside the arc the bow point's lateral distance counts; outside it the stern point's, unless
    // both lie beyond the same edge.
    if (!Ahead(p, kPlayerArc) && !Behind(p, kPlayerArc)) {
      d = std::fabs(p.x);
    } else {
      const SPoint s = InShip(ship, other, 11);
      if (Ahead(p, kPlayerArc) ? Ahead(s, kPlayerArc) : Behind(s, kPlayerArc)) return;
      d = std::fabs(s.x);
    }
    if (!(d < limit[side])) return;
    if (IsEnemy(ship, other)) {
      // The multiplier divides the distance into a score: an aimed-at enemy at 300 within range
      // (9) scores 33.3 and beats a plain enemy at 100 (1, score 100).
      int mm = state == SEASHIP_CAPTURED ? 5 : NSeaShipStates::In(state, NSeaShipStates::kAimedAt) ? 8 : 1;
      if (d < r) ++mm;
      const float score = d / static_cast<float>(mm);
      if (score < best[side]) {
        target[side] = &other;
        best[side] = score;
        bestD[side] = d;
        m[side] = mm;
      }
    } else {
      // A friendly drops a farther target already chosen and sets the score any later enemy must
      // beat to its distance.
      limit[side] = d;
      if (target[side] && d < bestD[side]) {
        target[side] = nullptr;
        best[side] = bestD[side] = d;
      }
    }
  });
  // When both sides have targets, only the one with the larger multiplier stays marked; equal
  // multipliers keep both.
  if (target[0] && target[1] && m[0] != m[1]) target[m[0] < m[1] ? 0 : 1] = nullptr;
  for (CShipLocal* t : target) {
    if (!t) continue;
    t->SetTargetMarked(1);
    if (CSeaBattle* battle = ship.GetSeaBattle()) battle->MarkTargetSlot(t->GetSlot());
  }
}

void NGunnery::FirePlayerBroadside(CShipLocal& ship) {
  if (ship.GetState() != SEASHIP_PLAYER) return;
  CCannonDeck& deck = ship.Deck();
  const bool ready[2] = {Ready(deck, 0), Ready(deck, 1)};
  bool has[2] = {false, false};
  SPoint aim[2];
  float height[2] = {0, 0};
  ForEachOther(ship, [&](CShipLocal& other) {
    if (!other.GetTargetMarked() || other.GetState() < SEASHIP_TOWER_DESTROYED) return;
    SPoint p = InShip(ship, other, 10);
    // Unlike the other routines, x = 0 counts as side 1 here.
    const uint8_t side = p.x < 0 ? 0 : 1;
    if (!ready[side]) return;
    // For each side the last marked ship in slot order that passes the arc test is the one fired
    // at.
    if (!IntoArc(InShip(ship, other, 11), p, kPlayerArc)) return;
    aim[side] = p;
    height[side] = other.GetCannonDeck().TargetHeight(deck.ammo);
    has[side] = true;
  });
  bool fired = false;
  const float range = deck.Range();
  for (uint8_t side = 0; side < 2; ++side) {
    if (!has[side]) continue;
    SPoint p = aim[side];
    const float d2 = p.x * p.x + p.y * p.y;
    // Aims beyond range are pulled back along the same bearing: (300, 400) with range 250 becomes
    // (150, 200).
    if (d2 > deck.RangeSquared() && d2 > 0) {
      const float k = range / std::sqrt(d2);
      p = {p.x * k, p.y * k};
    }
    float x, y;
    ship.Body().ToSea(p.x, p.y, x, y);
    deck.FireSide(side, x, y, height[side]);
    StockBroadside(ship, side);
    fired = true;
  }
  if (!fired) return;
  // The countdown grows with the player's ship type's guns: 40 guns give 12, capped at 127.
  const uint8_t guns = ShipTypes().guns[ship.GetShipType() % SShipTypeTable::kTypes];
  const uint8_t countdown = static_cast<uint8_t>(std::min(static_cast<int>(guns * 0.3f), 127));
  for (uint8_t slot = 0; slot < CShipLocal::kSlots; ++slot) {
    CShipLocal* other = ship.GetSlotShip(slot);
    if (!other) break;
    // Every non-player ship up to the first empty slot gets the countdown, whichever side was
    // fired.
    if (!other->IsPlayers()) other->Body().hitCountdown = countdown;
  }
}

void NGunnery::TowerFire(CShipLocal& ship) {
  CCannonDeck& deck = ship.Deck();
  if (deck.reload[0] < 1 && deck.count && deck.ammo != NAmmunition::kNone) {
    const float range = deck.Range();
    CShipLocal* best = nullptr;
    float bestD = 0, bx = 0, by = 0;
    ForEachOther(ship, [&](CShipLocal& other) {
      if (!IsEnemy(ship, other) || other.GetState() <= SEASHIP_CAPTURED) return;
      float px = other.GetX(), py = other.GetY();
      // A target not bumping is aimed at its point 10; one that is bumping, at its centre.
      if (other.Body().bumpCount == 0) other.GetPoint(px, py, 10);
      const float d = std::hypot(px - ship.GetX(), py - ship.GetY());
      if (!(d <= range + NShipGeometry::Of(other.GetShipType()).halfWidth)) return;
      if (best && !(d < bestD)) return;
      best = &other;
      bestD = d;
      bx = px;
      by = py;
    });
    if (best) {
      // Flight time estimate: distance over muzzle speed of kind 1 times √3/2.
      const float flight = bestD / (CBulletArray::GetAmmunitionTables().muzzle[1] * 0.8660254f);
      const float speed = best->Body().speed;
      // A bumping target is led by five ticks of speed; otherwise by its flight time, capped at
      // 200.
      const float lead = best->Body().bumpCount ? speed * 5 : speed * std::min(flight, 200.0f);
      CRandom& random = GetSynchronisation().GetRandom();
      float x = bx + lead * best->Body().heading.sinA, y = by + lead * best->Body().heading.cosA;
      // Each axis scatters by 0.2 × (128 − 0…255), from −25.4 to +25.6; both draws happen whenever
      // a target is chosen, even if the shot is then dropped.
      x += 0.2f * (128.0f - static_cast<float>(random.Next() & 255));
      y += 0.2f * (128.0f - static_cast<float>(random.Next() & 255));
      if (const CSoundAnchor* anchor = ship.GetSoundAnchor()) NSeaBattleSound::PlayTowerShot(*anchor, ship.GetX(), ship.GetY());
      // The tower sound has already played even when the aim is not finite and nothing is fired.
      if (std::isfinite(x) && std::isfinite(y)) deck.FireSide(0, x, y, best->GetCannonDeck().TargetHeight(deck.ammo));
    }
  }
  // The tower's deck advances every call, whether or not it fired.
  deck.TowerStep(ship);
}

void NGunnery::AmmunitionFromStock(CShipLocal& ship) {
  if (!ship.IsPlayers()) return;
  const CKonvoi* convoy = ship.GetConvoy();
  if (!convoy) return;
  const uint8_t current = ship.GetCannonDeck().ammo;
  // The current kind is kept while stocked, unless it lies below kRoundShot in the enum, which is
  // always re-chosen.
  if (current >= NAmmunition::kRoundShot && convoy->GetArmsAmount(current) > 0) return;
  // Preference order chain, round, grape; with none in stock the ammunition is left as it was.
  for (uint8_t kind : {NAmmunition::kChainShot, NAmmunition::kRoundShot, NAmmunition::kGrapeShot}) {
    if (convoy->GetArmsAmount(kind) <= 0) continue;
    ship.SetAmmunition(kind);
    return;
  }
}

void NGunnery::HoldFire(CShipLocal& ship, bool on) {
  const CCannonDeck& deck = ship.GetCannonDeck();
  if (ship.IsPlayers()) {
    if (on) {
      // Holding fire is refused unless the player commands, is loaded, has crew and is outside the
      // coast arena.
      if (ship.GetState() != SEASHIP_PLAYER || deck.ammo == NAmmunition::kNone || ship.GetCrew() == 0 || ship.IsInCoastArena())
        return;
      NSeaBattleSound::PlayBoardOrder();
      ship.SetAmmunition(NAmmunition::kNone);
    } else if (deck.ammo == NAmmunition::kNone) {
      AmmunitionFromStock(ship);
    }
    return;
  }
  if (on) {
    // A ship without crew keeps its ammunition when told to hold.
    if (ship.GetCrew() != 0) ship.SetAmmunition(NAmmunition::kNone);
  } else {
    ship.Deck().ResumeLoading(ship);
  }
}
