/*
 * Holds every flying ball and splinter of a battle in one growable array. Fire appends a ball
 * aimed to land near a target. Each Update moves every ball one tick and removes those that come
 * down on water or land, with an effect and sound. It then traces the remaining balls against the
 * colliders of ships near them and passes hits to NShipDamage. ComputeRangeTables and
 * SetSideFactors fill the shared static ammunition tables that firing and damage read. Save and
 * Load carry the coast, the balls and the serial counter.
 */
#include "SeaBattle/BulletArray.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "SeaBattle/LoadLines.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/SeaBattleSeams.h"
#include "SeaBattle/SeaBattleSounds.h"
#include "SeaBattle/ShipCollider.h"
#include "SeaBattle/ShipDamage.h"
#include "Synchronisation/Synchronisation.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Templates/MemStream.h"

SAmmunitionTables& CBulletArray::GetAmmunitionTables() {
  // One set of tables shared by every bullet array.
  static SAmmunitionTables tables;
  return tables;
}

CBullet* CBulletArray::Append() {
  if (m_uCount >= kMaxBalls) return nullptr;
  if (m_uCount >= m_uCapacity) {
    // Growth runs from kFirstCapacity in steps of kGrowBy, capped at kMaxBalls. A reallocation
    // invalidates every pointer into the old array.
    const uint32_t grown = m_uCapacity == 0 ? kFirstCapacity : uint32_t{m_uCapacity} + kGrowBy;
    const uint16_t capacity = static_cast<uint16_t>(std::min<uint32_t>(grown, kMaxBalls));
    std::unique_ptr<CBullet[]> balls(new CBullet[capacity]);
    std::copy(m_pBalls.get(), m_pBalls.get() + m_uCount, balls.get());
    m_pBalls = std::move(balls);
    m_uCapacity = capacity;
  }
  CBullet* ball = &m_pBalls[m_uCount++];
  *ball = CBullet();
  return ball;
}

CBullet* CBulletArray::AddBall() {
  CBullet* ball = Append();
  // Balls get an 8-bit serial that wraps, while splinters keep the default.
  if (ball) ball->serial = m_uNextSerial++;
  return ball;
}

CBullet* CBulletArray::AddSplinter() { return Append(); }

void CBulletArray::RemoveBall(uint16_t index) {
  if (index >= m_uCount) return;
  // Swap-with-last removal: the last element takes this index, so loops that remove must not
  // advance their index.
  m_pBalls[index] = m_pBalls[--m_uCount];
}

void CBulletArray::Save(MemStream& stream) const {
  m_Coast.Save(stream);
  stream.WriteU16(m_uCount);
  stream.WriteU8(m_uNextSerial);
  // frameTicks is not among the saved fields.
  for (uint16_t i = 0; i < m_uCount; ++i) {
    const CBullet& b = m_pBalls[i];
    stream.WriteU32(b.phase);
    for (float v : b.pos) stream.WriteF32(v);
    stream.WriteU32(b.ticks);
    for (float v : b.vel) stream.WriteF32(v);
    stream.WriteU8(b.kind);
    stream.WriteU8(b.side);
    stream.WriteU8(b.serial);
  }
}

void CBulletArray::Load(MemStream& stream, uint32_t version) {
  using namespace NSeaBattleLoad;
  m_Coast.Load(stream, version);
  const uint16_t count = stream.ReadU16();
  const uint8_t nextSerial = stream.ReadU8();
  // The size check comes before allocating, so the count cannot ask for more balls than the stream
  // holds.
  stream.CheckSize(size_t{count} * CBullet::kSaveSize);
  std::unique_ptr<CBullet[]> balls(count ? new (std::nothrow) CBullet[count] : nullptr);
  if (count && !balls) throw CLoadExeption(kBulletSource, kLineBallArray);
  for (uint16_t i = 0; i < count; ++i) {
    CBullet& b = balls[i];
    b.phase = stream.ReadU32();
    for (float& v : b.pos) v = stream.ReadF32();
    b.ticks = stream.ReadU32();
    for (float& v : b.vel) v = stream.ReadF32();
    b.kind = stream.ReadU8();
    b.side = stream.ReadU8();
    b.serial = stream.ReadU8();
    if (b.kind >= CBullet::kKinds || b.side >= CBullet::kSides) throw CLoadExeption(kSource, kLineBall);
  }
  m_pBalls = std::move(balls);
  // Capacity matches the count exactly. A count of 0 leaves a null array, so the next Append
  // starts at kFirstCapacity.
  m_uCount = m_uCapacity = count;
  m_uNextSerial = nextSerial;
}

void CBulletArray::ComputeRangeTables() {
  const SMunitionTable& munition = GetBattleConstants().munition;
  SAmmunitionTables& t = GetAmmunitionTables();
  for (uint8_t k = 0; k < CBullet::kKinds; ++k) {
    t.muzzle[k] = k == 0 ? 0.0f : munition.v[k];
    t.gravity[k] = munition.grav[k];
    t.speedLoss[k] = t.range[k] = t.rangeSquared[k] = 0;
    const float v = t.muzzle[k], g = t.gravity[k];
    // Without a positive speed and gravity a ball of the kind reaches nowhere.
    if (k == 0 || !(v > 0) || !(g > 0)) continue;
    // Models a shot at 30 degrees: horizontal speed v·cos 30°, and flight time 2·(v/2)/g from the
    // vertical part. Example: v = 10, g = 1 gives s = 8.66 and range 86.6.
    const float s = v * 0.8660254f;
    t.speedLoss[k] = v - s;
    t.range[k] = s * (v * 0.5f / g) * 2.0f;
    t.rangeSquared[k] = t.range[k] * t.range[k];
  }
  // Kind 0 takes 0.81 of the longest range among kinds 2 and up, with its squared range halved as
  // written.
  for (uint8_t k = 2; k < CBullet::kKinds; ++k) {
    const float x = t.range[k] * 0.81f;
    if (x > t.range[0]) {
      t.range[0] = x;
      t.rangeSquared[0] = x * x * 0.5f;
    }
  }
}

void CBulletArray::SetSideFactors(uint8_t playerSide) {
  const SMunitionTable& m = GetBattleConstants().munition;
  const CGameInfo& info = GetGameInfo();
  const uint8_t d = info.m_uLevel % 3;
  const uint8_t computer = d == 0 ? m.kiLarge : d == 1 ? m.kiMedium : m.kiSmall;
  const uint8_t player = d == 0 ? m.plLarge : d == 1 ? m.plMedium : m.plSmall;
  // The bonus of attribute 1 is kept within the byte rather than wrapping to a small factor.
  const uint8_t bonus = static_cast<uint8_t>(std::min((player * 21 + 10) / 20, 255));
  SAmmunitionTables& t = GetAmmunitionTables();
  // The side equal to playerSide gets the ki factor. The other side gets the pl factor, or the
  // bonus when attribute 1 is set.
  for (uint8_t s = 0; s < 2; ++s) t.sideFactor[s] = s == playerSide ? computer : info.m_uAttribute == 1 ? bonus : player;
}

// ---------------------------------------------------------------------------------------
// A ball's values

namespace {
uint32_t TableValue(const CBullet& b, const int32_t (&table)[SMunitionTable::kIndexes][2], uint8_t h) {
  // Kind 0, an unknown kind and splinters (side 2) deal nothing. Otherwise h picks the column and
  // the value is scaled by the side factor in percent; for example 40 at factor 105 gives 42.
  if (b.kind >= CBullet::kKinds || b.side > 1 || b.kind == 0) return 0;
  const int32_t value = table[b.kind][h ? 1 : 0];
  if (value <= 0) return 0;
  return CBulletArray::GetAmmunitionTables().sideFactor[b.side] * static_cast<uint32_t>(value) / 100;
}

ISeaBattlePresentation* View() { return GetSeaBattleSeams().presentation; }

void Effect(uint8_t kind, const float (&p)[3], float scale) {
  if (ISeaBattlePresentation* view = View()) view->AddEffect(kind, p[0], p[1], p[2], scale);
}
}  // namespace

uint32_t CBullet::HullDamage(uint8_t h) const { return TableValue(*this, GetBattleConstants().munition.h, h); }
uint32_t CBullet::SailDamage(uint8_t h) const { return TableValue(*this, GetBattleConstants().munition.s, h); }
uint32_t CBullet::CrewLoss(uint8_t h) const { return TableValue(*this, GetBattleConstants().munition.c, h); }

uint16_t CBullet::KnockOutChance() const {
  if (kind == 0 || kind >= kKinds || side > 1) return 0;
  return GetBattleConstants().munition.p[kind];
}

// The start of the segment that Update traces against a hull, ending at the current position.
void CBullet::PreviousPoint(float (&out)[3]) const {
  for (int i = 0; i < 3; ++i) out[i] = pos[i] - vel[i];
  out[1] += CBulletArray::GetAmmunitionTables().gravity[kind < kKinds ? kind : 0];
}

int32_t CBullet::SubSteps() const {
  const float m = std::max(std::fabs(vel[0]), std::fabs(vel[2]));
  // A speed no trace could follow (or no number) is traced in the most samples there are.
  if (!(m < 4095.0f)) return 4096;
  // One sample per unit of the larger horizontal speed component, plus one; 3.5 gives 4.
  return static_cast<int32_t>(m) + 1;
}

void CBullet::PointAt(float t, float (&out)[3]) const {
  for (int i = 0; i < 3; ++i) out[i] = pos[i] + t * vel[i];
}

// ---------------------------------------------------------------------------------------
// Firing and flight

void CBulletArray::Fire(uint8_t kind, uint8_t side, uint8_t spread, const float (&from)[3], const float (&to)[3]) {
  const SAmmunitionTables& t = GetAmmunitionTables();
  const uint8_t k = kind < CBullet::kKinds ? kind : 1;
  // x and z (indexes 0 and 2) form the sea plane and index 1 is height. e weighs the climb 1.5
  // times against the horizontal distance.
  const float dx = to[0] - from[0], dy = to[2] - from[2];
  const float d = std::sqrt(dx * dx + dy * dy);
  const float e = (to[1] - from[1]) * 1.5f + d;
  // Speed falls linearly from muzzle speed to muzzle − speedLoss at full range. Example: muzzle
  // 10, speedLoss 1.34, range 86.6 and e = 43.3 give v ≈ 9.33.
  const float v = e < t.range[k] ? t.muzzle[k] - e * t.speedLoss[k] / t.range[k] : t.muzzle[k] - t.speedLoss[k];
  // A shot with nowhere to go, or of a kind that reaches nowhere, is dropped.
  if (!(d > 0) || !(t.range[k] > 0) || !(v > 0) || !std::isfinite(d) || !std::isfinite(to[1] - from[1])) return;
  CBullet* ball = AddBall();
  if (!ball) return;
  std::copy(from, from + 3, ball->pos);
  ball->side = side & 1;
  // Kinds outside 2..4, including 0, fly as kind 1. Phases 0..2 mark kinds 2..4 and stay below the
  // splinter range.
  ball->kind = k >= 2 && k <= 4 ? k : 1;
  ball->phase = k >= 2 && k <= 4 ? k - 2u : 0u;
  // The flight takes d/v ticks rounded up (+0.99, truncated), at least 1. Example: d = 100, v = 9
  // gives 12.
  const float flight = std::min(std::trunc(d / v + 0.99f), 1.0e6f);
  const float ticks = flight < 1 ? 1.0f : flight;
  CRandom& random = GetSynchronisation().GetRandom();
  const uint32_t span = 2u * spread + 1;
  ball->vel[0] = dx * v / d;
  ball->vel[2] = dy * v / d;
  // Each horizontal axis is scaled independently by up to ±spread percent. This uses two draws
  // from the synchronisation generator per shot.
  for (int axis : {0, 2})
    ball->vel[axis] *= 1.0f + (static_cast<float>(random.Next() % span) - static_cast<float>(spread)) * 0.01f;
  // Chosen so that after `ticks` steps falling g per tick the height changes by to[1] − from[1]:
  // vy = (g·n²/2 + Δy)/n. Capped at half the muzzle speed.
  ball->vel[1] = (t.gravity[ball->kind] * ticks * ticks * 0.5f - from[1] + to[1]) / ticks;
  if (ball->vel[1] > t.muzzle[k] * 0.5f) ball->vel[1] = t.muzzle[k] * 0.5f;

  // Muzzle smoke along the first two ticks, and a ripple where it settles.
  Effect(4, from, 0.25f);
  // Smoke puffs at 0.75, 1.5 and 2.25 ticks, growing in scale; the ripple goes where the last one
  // lands.
  float p[3];
  const float scales[3] = {0.5f, 0.75f, 1.0f};
  for (int i = 0; i < 3; ++i) {
    ball->PointAt(0.75f * static_cast<float>(i + 1), p);
    Effect(4, p, scales[i]);
  }
  if (ISeaBattlePresentation* view = View()) view->AddRipple(p[0], p[2]);
}

void CBulletArray::SpawnSplinters(uint16_t index) {
  if (index >= m_uCount) return;
  // 2..9 splinters, the count taken from the array's current size.
  const uint32_t n = (m_uCount & 7u) + 2;
  const SAmmunitionTables& t = GetAmmunitionTables();
  CRandom& random = GetSynchronisation().GetRandom();
  for (uint32_t i = 0; i < n; ++i) {
    float at[3];
    // The position is re-read and copied each round because AddSplinter may reallocate the array.
    std::copy(m_pBalls[index].pos, m_pBalls[index].pos + 3, at);
    // Phases 8..63 put splinters into Fly's animation branch.
    const uint32_t phase = random.Next() % 56 + 8;
    const uint32_t r = random.Next();
    CBullet* s = AddSplinter();
    if (!s) return;
    s->phase = phase;
    s->side = 2;
    std::copy(at, at + 3, s->pos);
    // Horizontal speed is (257..512)/2048 of kind 4's muzzle speed, with random signs from bits 16
    // and 19. Vertical speed is 2..33 steps of kind 4's gravity.
    s->vel[0] = static_cast<float>(512 - static_cast<int32_t>(r & 255)) * (1.0f / 2048) * t.muzzle[4];
    if (r & (1u << 16)) s->vel[0] = -s->vel[0];
    s->vel[2] = static_cast<float>(512 - static_cast<int32_t>((r >> 8) & 255)) * (1.0f / 2048) * t.muzzle[4];
    if (r & (1u << 19)) s->vel[2] = -s->vel[2];
    s->vel[1] = static_cast<float>(((r >> 16) & 31) + 2) * t.gravity[4];
  }
}

bool CBulletArray::Fly(CBullet& b) const {
  if (b.phase >= 8) {
    if (++b.frameTicks >= 4) {
      b.frameTicks = 0;
      // Every fourth tick the low three bits advance 0..7 and wrap within their group of eight; 15
      // becomes 8.
      b.phase = (b.phase & 7) == 7 ? b.phase & ~7u : b.phase + 1;
    }
    for (int i = 0; i < 3; ++i) b.pos[i] += b.vel[i];
  } else if (b.kind == 1) {
    Effect(7, b.pos, 0.25f);
    for (int i = 0; i < 3; ++i) b.pos[i] += b.vel[i];
  } else {
    Effect(5, b.pos, 0.25f);
    // Non-grape balls move in two half steps with an effect at each point.
    for (int i = 0; i < 3; ++i) b.pos[i] += b.vel[i] * 0.5f;
    Effect(5, b.pos, 0.25f);
    for (int i = 0; i < 3; ++i) b.pos[i] += b.vel[i] * 0.5f;
  }
  b.vel[1] -= GetAmmunitionTables().gravity[b.kind < CBullet::kKinds ? b.kind : 0];
  ++b.ticks;
  // Gravity applies after the move. A ball stays in flight while its height is above 0.
  return b.pos[1] > 0;
}

void CBulletArray::Update(const std::unique_ptr<CShipLocal>* ships) {
  struct SRect {
    float x0 = 65536, y0 = 65536, x1 = -65536, y1 = -65536;
  } rects[CBullet::kSides];
  for (uint16_t i = 0; i < m_uCount;) {
    CBullet& b = m_pBalls[i];
    if (Fly(b)) {
      SRect& r = rects[b.side < CBullet::kSides ? b.side : 2];
      r.x0 = std::min(r.x0, b.pos[0]);
      r.x1 = std::max(r.x1, b.pos[0]);
      r.y0 = std::min(r.y0, b.pos[2]);
      r.y1 = std::max(r.y1, b.pos[2]);
      ++i;
      continue;
    }
    if (m_Coast.IsOnLand(b.pos[0], b.pos[2])) {
      NSeaBattleSound::PlayImpact(m_Anchor, b.pos[0], b.pos[2], NSeaBattleSound::kImpactCoast);
      Effect(6, b.pos, 1.0f);
      Effect(2, b.pos, 1.0f);
    } else {
      NSeaBattleSound::PlayImpact(m_Anchor, b.pos[0], b.pos[2], NSeaBattleSound::kImpactWater);
      Effect(1, b.pos, 1.0f);
    }
    // RemoveBall moves the last ball into i, so i is not advanced and that ball flies this tick
    // too.
    RemoveBall(i);
  }

  // Stops at the first empty slot.
  for (uint8_t slot = 0; slot < CShipLocal::kSlots && ships && ships[slot]; ++slot) {
    CShipLocal& ship = *ships[slot];
    CShipCollider* collider = CSeaBattle::CreateShipCollider(ship.GetShipType());
    if (!collider) continue;
    const SShipTypeGeometry& g = NShipGeometry::Of(ship.GetShipType());
    const uint8_t side = ship.GetSide();
    const SRect& r = rects[side];
    const CShipBody& body = ship.Body();
    const float ax = body.x + g.stern * body.heading.sinA, bx = body.x + g.bow * body.heading.sinA;
    const float ay = body.y + g.stern * body.heading.cosA, by = body.y + g.bow * body.heading.cosA;
    // The stern-to-bow line of the ship must overlap the bounding box of its side's balls,
    // otherwise the ship is skipped without tracing.
    if (!(std::max(ax, bx) > r.x0 && std::min(ax, bx) < r.x1 && std::max(ay, by) > r.y0 && std::min(ay, by) < r.y1))
      continue;
    collider->SetTransform(CMatrix4(body.transform));
    for (uint16_t f = 0; f < m_uCount;) {
      CBullet& b = m_pBalls[f];
      const float dx = b.pos[0] - body.x, dy = b.pos[2] - body.y;
      // Only balls whose side equals the ship's side, and that lie within the type's radius of its
      // centre, are traced.
      if (b.side != side || !(dx * dx + dy * dy < g.radiusSq)) {
        ++f;
        continue;
      }
      float previous[3];
      b.PreviousPoint(previous);
      if (!collider->Trace(previous, b.pos, b.SubSteps())) {
        ++f;
        continue;
      }
      if (NShipDamage::OnBallHit(ship, b)) {
        Effect(0, b.pos, 1.0f);
        NSeaBattleSound::PlayImpact(m_Anchor, b.pos[0], b.pos[2], b.kind);
        // Splinters spawn only when the ship's hit countdown has both low bits set. They are
        // appended at the end before the ball is removed.
        if ((ship.Body().hitCountdown & 3) == 3) SpawnSplinters(f);
      } else {
        Effect(3, b.pos, 1.0f);
        NSeaBattleSound::PlayImpact(m_Anchor, b.pos[0], b.pos[2], NSeaBattleSound::kImpactRigging);
      }
      RemoveBall(f);
    }
  }
}
