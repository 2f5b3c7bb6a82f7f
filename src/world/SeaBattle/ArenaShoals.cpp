/*
 * Resolves each tick's encounters between ships and with the shoals, and keeps the shoal
 * positions. Collide walks the slots pairwise. Pairs inside contact distance add avoidance bumps,
 * and Contact resolves crossing hulls; boarding starts when either ship wants it. Pairs that are
 * only within broad range steer through NShipSteering::AvoidShip. After its pairs, each ship with
 * a draught steers around nearby shoals and scrapes those it sails over. Place, Save and Load
 * manage the fixed array of up to kMax positions, and Save and Load always write and read every
 * slot.
 */
#include "SeaBattle/ArenaShoals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "SeaBattle/LoadLines.h"
#include "SeaBattle/SeaBattleSounds.h"
#include "SeaBattle/ShipDamage.h"
#include "SeaBattle/ShipLocal.h"
#include "SeaBattle/ShipSteering.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Templates/MemStream.h"

namespace {
using NShipMotion::Wrap;
constexpr float kPi = std::numbers::pi_v<float>;
// Heading bytes per radian: 256 bytes to a full turn, so 256 / 2π.
constexpr float kBytesPerRadian = 40.743664f;

struct SPoint {
  float x, y;
};

bool IsTower(const CShipLocal& ship) { return NSeaShipStates::In(ship.GetState(), NSeaShipStates::kTowers); }
bool Avoids(const CShipLocal& ship) { return NSeaShipStates::In(ship.GetState(), NSeaShipStates::kAvoiding); }
using NShipDamage::WantsToBoard;
float Bearing(const CShipLocal& ship, float px, float py) { return std::atan2(px - ship.GetX(), py - ship.GetY()); }

// The hull outline in sea coordinates.
void Corners(const CShipLocal& ship, SPoint (&out)[SHullOutline::kCorners]) {
  const SHullOutline& o = ship.Outline();
  for (int i = 0; i < SHullOutline::kCorners; ++i) ship.Body().ToSea(o.x[i], o.y[i], out[i].x, out[i].y);
}

// Where segments p0-p1 and q0-q1 cross.
bool Cross(SPoint p0, SPoint p1, SPoint q0, SPoint q1, SPoint& at) {
  const float rx = p1.x - p0.x, ry = p1.y - p0.y, sx = q1.x - q0.x, sy = q1.y - q0.y;
  const float den = rx * sy - ry * sx;
  if (den == 0) return false;
  const float t = ((q0.x - p0.x) * sy - (q0.y - p0.y) * sx) / den;
  const float u = ((q0.x - p0.x) * ry - (q0.y - p0.y) * rx) / den;
  if (t < 0 || t > 1 || u < 0 || u > 1) return false;
  at = {p0.x + t * rx, p0.y + t * ry};
  return true;
}

// The first point of the outline on the ray from `from` through `through`, and its edge; the
// point itself and edge 2 (the stern) when the ray meets none.
int RayHit(const SPoint (&corners)[SHullOutline::kCorners], SPoint from, SPoint through, SPoint& hit) {
  const float rx = through.x - from.x, ry = through.y - from.y;
  float best = INFINITY;
  int edge = 2;
  hit = through;
  for (int i = 0; i < SHullOutline::kCorners; ++i) {
    const SPoint q0 = corners[i], q1 = corners[(i + 1) % SHullOutline::kCorners];
    const float sx = q1.x - q0.x, sy = q1.y - q0.y;
    const float den = rx * sy - ry * sx;
    if (den == 0) continue;
    const float t = ((q0.x - from.x) * sy - (q0.y - from.y) * sx) / den;
    const float u = ((q0.x - from.x) * ry - (q0.y - from.y) * rx) / den;
    if (t <= 0 || u < 0 || u > 1 || t >= best) continue;
    best = t;
    edge = i;
    hit = {from.x + t * rx, from.y + t * ry};
  }
  return edge;
}

uint8_t ClampByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }
}  // namespace

bool CArenaShoals::Contact(CShipLocal& a, CShipLocal& b) {
  // The slot order makes each pair resolve once, from its lower slot.
  if (a.GetSlot() >= b.GetSlot() || a.GetState() <= SEASHIP_ESCAPED || b.GetState() <= SEASHIP_ESCAPED) return false;
  SPoint ca[SHullOutline::kCorners], cb[SHullOutline::kCorners];
  Corners(a, ca);
  Corners(b, cb);
  SPoint p{0, 0};
  int crossings = 0;
  for (int i = 0; i < SHullOutline::kCorners; ++i)
    for (int j = 0; j < SHullOutline::kCorners; ++j) {
      SPoint at;
      if (!Cross(ca[i], ca[(i + 1) % 5], cb[j], cb[(j + 1) % 5], at)) continue;
      p.x += at.x;
      p.y += at.y;
      ++crossings;
    }
  if (crossings == 0) return false;
  // The contact point p is the average of every edge crossing between the two outlines.
  p = {p.x / crossings, p.y / crossings};

  CShipLocal* ships[2] = {&a, &b};
  SPoint q[2];
  int edge[2];
  // q[i] is where the ray from the other ship's centre through p meets ship i's own hull. edge[i]
  // records which outline edge that is.
  edge[0] = RayHit(ca, {b.GetX(), b.GetY()}, p, q[0]);
  edge[1] = RayHit(cb, {a.GetX(), a.GetY()}, p, q[1]);

  float turnA[2] = {0, 0};
  bool firstBump = false;
  for (int i = 0; i < 2; ++i) {
    CShipLocal& ship = *ships[i];
    if (!NSeaShipStates::In(ship.GetState(), NSeaShipStates::kPushed)) continue;
    const SPoint own = q[i], other = q[1 - i];
    // The angle, seen from this ship's centre, between its own hull point and the other's, held
    // within ±0.15 rad. The own point is then rotated by it, and the nudge closes the gap to the
    // other hull point.
    const float turn = std::clamp(Wrap(Bearing(ship, other.x, other.y) - Bearing(ship, own.x, own.y)), -0.15f, 0.15f);
    turnA[i] = turn;
    const float dx = own.x - ship.GetX(), dy = own.y - ship.GetY();
    const float c = std::cos(turn), s = std::sin(turn);
    const SPoint turned{ship.GetX() + dx * c + dy * s, ship.GetY() + dy * c - dx * s};
    if (Avoids(ship)) {
      int flag = turn > 0 ? 1 : 2;
      float lateral, ahead;
      ship.Body().ToShip(own.x, own.y, lateral, ahead);
      const float apart = std::fabs(Wrap(ship.GetHeading() - ships[1 - i]->GetHeading()));
      // Flag 3 adds bumps on both sides. It applies when the contact lies behind and on the
      // negative lateral side, the turn is negative, and the headings are within 10 degrees of
      // parallel (0.1745 rad) or of opposite (above 170 degrees, 2.967 rad).
      if (lateral < 0 && ahead < 0 && turn < 0 && (apart < 0.17453292f || apart > 2.9670596f)) flag = 3;
      const uint8_t h = ship.Body().heading.angleByte;
      if (flag & 1) ship.Avoid().AddBump(static_cast<uint8_t>(h - 5), 100, 5);
      if (flag & 2) ship.Avoid().AddBump(static_cast<uint8_t>(h + 5), 100, 5);
    }
    firstBump |= ship.Body().Nudge(other.x - turned.x, other.y - turned.y, turn);
  }
  const CSoundAnchor* anchor = ships[0]->GetSoundAnchor();
  // The ramming sound plays once per contact at p if either Nudge reported true, using only the
  // first ship's anchor.
  if (firstBump && anchor) NSeaBattleSound::PlayRamming(*anchor, p.x, p.y);

  // Momentum: each ship takes its mass share of the pair's momentum.
  float mass[2], px = 0, py = 0;
  for (int i = 0; i < 2; ++i) {
    const CShipBody& body = ships[i]->Body();
    mass[i] = 2.0f * ShipTypes().fass[ships[i]->GetShipType() % SShipTypeTable::kTypes];
    px += mass[i] * body.speed * body.heading.sinA;
    py += mass[i] * body.speed * body.heading.cosA;
  }
  const float total = mass[0] + mass[1];
  for (int i = 0; i < 2; ++i) {
    CShipLocal& ship = *ships[i];
    if (!NSeaShipStates::In(ship.GetState(), NSeaShipStates::kPushed) || mass[i] <= 0 || total <= 0) continue;
    const CShipBody& body = ship.Body();
    // Each ship's new velocity is share × total momentum / mass, which is the pair's common
    // velocity. Example: masses 2 and 6, speeds 4 and 0 on one heading, total momentum 8. The
    // first gets dv = (0.25·8 − 8)/2 = −3, the second (0.75·8)/6 = +1.
    const float share = mass[i] / total;
    const float dvx = (share * px - mass[i] * body.speed * body.heading.sinA) / mass[i];
    const float dvy = (share * py - mass[i] * body.speed * body.heading.cosA) / mass[i];
    // The velocity change resolved into the ship's frame: side is lateral, along is forward.
    const float side = dvx * body.heading.cosA - dvy * body.heading.sinA;
    const float along = dvx * body.heading.sinA + dvy * body.heading.cosA;
    float lateral, ahead;
    body.ToShip(p.x, p.y, lateral, ahead);
    // The turn comes from the sideways change against the distance of p ahead or behind, and is
    // mirrored when p lies astern.
    float turn = std::atan2(side, std::fabs(ahead));
    if (ahead < 0) turn = -turn;
    // No turn is applied when it points the way edges 0/1 or 3/4 exclude, or when its sign differs
    // from the contact turn turnA. A zero turnA with a positive turn also counts as differing.
    if (((edge[i] == 0 || edge[i] == 1) && turn > 0) || ((edge[i] == 3 || edge[i] == 4) && turn < 0) ||
        ((turn > 0) != (turnA[i] > 0)))
      turn = 0;
    ship.Body().Push(along, turn);
  }
  return true;
}

void CArenaShoals::Collide(const std::unique_ptr<CShipLocal>* slots) const {
  const float broad = NShipGeometry::BroadLimitSq();
  for (uint8_t i = 0; i < CShipLocal::kSlots; ++i) {
    CShipLocal* a = slots[i].get();
    // The outer loop ends at the first empty slot or tower, and the inner one breaks there. Ships
    // after it in slot order are never tested.
    if (!a || IsTower(*a)) return;
    if (a->GetState() <= SEASHIP_TOWER_DESTROYED) continue;
    for (uint8_t j = static_cast<uint8_t>(i + 1); j < CShipLocal::kSlots; ++j) {
      CShipLocal* b = slots[j].get();
      if (!b || IsTower(*b)) break;
      if (b->GetState() <= SEASHIP_TOWER_DESTROYED) continue;
      const float dx = a->GetX() - b->GetX(), dy = a->GetY() - b->GetY();
      const float d2 = dx * dx + dy * dy;
      // Written negated so that a NaN distance is skipped too.
      if (!(d2 < broad)) continue;
      const float m = NShipGeometry::ContactDistanceSq(a->GetShipType(), b->GetShipType());
      CShipLocal* pair[2] = {a, b};
      if (d2 < m) {
        // c grows from 0 to 31 as the ships move apart inside the contact distance, and the bump
        // strengths 64 − c and 96 − c shrink with it. Example: d2 = m/2 gives c = 16, so bumps of
        // 48 and 80.
        const int c = std::min(32, static_cast<int>(d2 / m * 32));
        for (int k = 0; k < 2; ++k) {
          CShipLocal& ship = *pair[k];
          CShipLocal& other = *pair[1 - k];
          if (!Avoids(ship) || WantsToBoard(ship, other, false)) continue;
          float nx, ny;
          other.GetPoint(nx, ny, 7);
          ship.Avoid().AddBump(NShipMotion::HeadingByte(Bearing(ship, nx, ny)), static_cast<uint8_t>(64 - c),
                               static_cast<uint32_t>(96 - c));
        }
        // Contact runs for every close pair, so hulls are pushed apart whether or not anyone
        // boards. Boarding then starts both ways.
        if (Contact(*a, *b) && (WantsToBoard(*a, *b, true) || WantsToBoard(*b, *a, true))) {
          NShipDamage::StartBoarding(*a, *b);
          NShipDamage::StartBoarding(*b, *a);
          if (const CSoundAnchor* anchor = a->GetSoundAnchor()) NSeaBattleSound::PlayBoardingStart(*anchor, a->GetX(), a->GetY());
        }
      } else {
        for (int k = 0; k < 2; ++k) {
          CShipLocal& ship = *pair[k];
          CShipLocal& other = *pair[1 - k];
          if (Avoids(ship) && !WantsToBoard(ship, other, false)) NShipSteering::AvoidShip(ship, other, d2, m);
        }
      }
    }
    // Only ships whose type has a non-zero draught (tief) react to shoals. kSpacingSq doubles as
    // the 150-unit avoidance radius.
    if (ShipTypes().tief[a->GetShipType() % SShipTypeTable::kTypes] == 0) continue;
    const float width = NShipGeometry::Of(a->GetShipType()).width;
    for (uint8_t k = 0; k < m_uCount; ++k) {
      const float dx = m_aPos[k][0] - a->GetX(), dy = m_aPos[k][1] - a->GetY();
      const float d2 = dx * dx + dy * dy;
      if (!(d2 < kSpacingSq)) continue;
      if (Avoids(*a)) {
        // The bearing to the shoal and to the point that passes it (width + 75) to the side.
        const float d = std::sqrt(d2);
        const float pass = width + 75;
        const float beta = std::atan2(dx, dy);
        // side is the angle needed to clear the shoal by pass units. Example: width 75 at d = 150
        // gives pass 150, so atan2(150, 150) = π/4, which is 32 bytes.
        const float side = d > 0 ? std::atan2(pass, d) : kPi / 2;
        const uint8_t bytes = ClampByte(side * kBytesPerRadian);
        a->Avoid().AddBump(NShipMotion::HeadingByte(beta), bytes, bytes);
      }
      // Scraping applies within 75 units (5625 = 75²). The value passed is d2/5625: 0 at the
      // shoal's centre, rising toward 1 at 75 units.
      if (d2 < 5625) NShipDamage::ScrapeShoal(*a, d2 * 0.00017777778f);
    }
  }
}

bool CArenaShoals::Place(float x, float y) {
  // Fails when full or when any existing shoal lies within 150 units; nothing is changed on
  // failure.
  if (m_uCount >= kMax) return false;
  for (uint8_t i = 0; i < m_uCount; ++i) {
    const float dx = x - m_aPos[i][0], dy = y - m_aPos[i][1];
    if (dx * dx + dy * dy < kSpacingSq) return false;
  }
  m_aPos[m_uCount][0] = x;
  m_aPos[m_uCount][1] = y;
  ++m_uCount;
  return true;
}

void CArenaShoals::Save(MemStream& stream) const {
  // All kMax positions are written whatever the count, followed by the count.
  for (const auto& pos : m_aPos) {
    stream.WriteF32(pos[0]);
    stream.WriteF32(pos[1]);
  }
  stream.WriteU8(m_uCount);
}

void CArenaShoals::Load(MemStream& stream) {
  for (auto& pos : m_aPos) {
    pos[0] = stream.ReadF32();
    pos[1] = stream.ReadF32();
  }
  // The positions are already replaced when a count above kMax throws; m_uCount keeps its old
  // value.
  const uint8_t count = stream.ReadU8();
  if (count > kMax) throw CLoadExeption(NSeaBattleLoad::kSource, NSeaBattleLoad::kLineShoals);
  m_uCount = count;
}
