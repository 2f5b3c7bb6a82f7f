/*
 * Moves and draws one sea-battle ship. Heading state keeps the angle within −π..π, with its sine,
 * cosine and byte form cached by Refresh. Type speeds and hull condition set the floor and top
 * speeds and the turn limit. Each Step turns towards a wanted heading, brings the speed towards a
 * target set by the sails, and moves along the heading. Collision nudges, pushes and slowing
 * change position, heading or the brake factor in between. UpdateTransform builds the drawing
 * matrix from the heading and the wave tilt, and Save and Load write every field but brake in one
 * fixed order.
 */
#include "SeaBattle/ShipBody.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "SeaBattle/WaveMotion.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Templates/MemStream.h"

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

const SBattleData& Constants() { return GetBattleConstants().battle; }
float Rotation(int i) { return Constants().rotation[i]; }

// v moved towards goal by at most step.
float Approach(float v, float goal, float step) {
  if (v < goal) return std::min(goal, v + step);
  if (v > goal) return std::max(goal, v - step);
  return v;
}
}  // namespace

float NShipMotion::Wrap(float a) { return std::remainder(a, 2 * kPi); }

uint8_t NShipMotion::HeadingByte(float angle) {
  const float turns = (angle + 0.012271847f) * 40.743664f;
  if (!std::isfinite(turns)) return 0;
  // A negative angle gives a negative count, which the int32 cast and the byte conversion take
  // modulo 256: −π gives −127.5, then −127, then byte 129.
  return static_cast<uint8_t>(static_cast<int32_t>(std::fmod(turns, 256.0f)));
}

float NShipMotion::ByteAngle(uint8_t byte) { return byte * 0.024543693f; }

void CHeadingState::Init(float heading, uint8_t type, uint32_t skill) {
  // A heading is kept within −π..π (the start headings run to 15/8 of π).
  angle = NShipMotion::Wrap(heading);
  roll = pitch = 0;
  // The type is taken modulo the table size. Skill raises the turn rate by one percent per point,
  // so skill 0 gives the type's agility × rotation[0].
  maxTurn = ShipTypes().agil[type % SShipTypeTable::kTypes] * static_cast<float>(skill + 100) * Rotation(0) * 0.01f;
  turnLimit = maxTurn;
  Refresh();
}

void CHeadingState::Refresh() {
  sinA = std::sin(angle);
  cosA = std::cos(angle);
  angleByte = NShipMotion::HeadingByte(angle);
}

// ---------------------------------------------------------------------------------------
// Set-up and placing

void CShipBody::SetTypeSpeeds(uint8_t type) {
  const SShipTypeTable& types = ShipTypes();
  const uint8_t t = type % SShipTypeTable::kTypes;
  minSpeed = types.vmin[t] * Rotation(3);
  floorSpeed = minSpeed;
  maxSpeed = types.vmax[t] * Rotation(3);
  accel = types.agil[t] * Rotation(3) * 0.01f;
}

void CShipBody::ApplyHullCondition() {
  const float* factors = Constants().hullFactor;
  const uint32_t maximum = sails.maxPoints;
  if (hull > 0 && maximum > 0) {
    // This is a rounded-up fifth of the hull fraction, capped at 5: a hull of 300 of 1000 gives
    // (1500 + 999) / 1000 = 2, and a full hull gives 5.
    const uint64_t k = std::min<uint64_t>((uint64_t{hull} * 5 + maximum - 1) / maximum, 5);
    hullFactor = factors[k];
    floorSpeed = std::min(hullFactor, SailFactor()) * minSpeed;
    // A full hull keeps the whole turn; a nearly empty one turns at about half of it.
    heading.turnLimit = heading.maxTurn * (std::min(static_cast<float>(hull) / static_cast<float>(maximum), 1.0f) + 1) / 2;
  } else {
    // Measured against nothing, nothing is left.
    hull = 0;
    hullFactor = factors[0];
    floorSpeed = minSpeed * std::min(factors[0], SailFactor());
  }
}

void CShipBody::SetupTower(float px, float py) {
  // A tower gets equal hull and sail points and no speeds at all, so Step never moves it.
  hull = uint32_t{ShipTypes().heal[17]} * 131072;
  sails.points = sails.maxPoints = hull;
  x = px;
  y = py;
  minSpeed = maxSpeed = floorSpeed = accel = speed = 0;
  heading.Init(0.7853982f, 17, 0);
  wakeCounter = 0;
  bumpCount = hitCountdown = 0;
  shipBodyFlag = 0;
  brake = 1.0f;
  UpdateTransform();
}

void CShipBody::Place(float px, float py, float angle) {
  x = px;
  y = py;
  heading.angle = angle;
  heading.roll = heading.pitch = 0;
  heading.Refresh();
  // Placed ships start at the top speed their hull allows, without waiting for the sails.
  speed = hullFactor * maxSpeed;
  UpdateTransform();
}

// ---------------------------------------------------------------------------------------
// Motion

float CShipBody::SailFactor() const { return sails.speedFactor; }

// Never below floorSpeed, even when the hull or sail factor is 0.
float CShipBody::TopSpeed() const { return std::max(std::min(hullFactor, SailFactor()) * maxSpeed, floorSpeed); }

float CShipBody::TurnPerTick() const {
  const float ratio = maxSpeed != 0 ? speed / maxSpeed : 0.0f;
  // At rest this is half the turn limit; at full speed it is all of it.
  return (ratio + 1) * heading.turnLimit * 0.5f;
}

void CShipBody::Step(float wanted) {
  float target = 0;
  float heel = 0, pitchGoal = 0;
  if (sails.setting == 0) {
    // Sails taken in give a target of 0, so the ship slows by accel each tick until it stops.
    sails.ClearForces();
  } else {
    const float top = std::min(hullFactor, SailFactor()) * maxSpeed;
    target = floorSpeed;
    // The sails' result places the target between the floor and top speeds.
    if (top > floorSpeed) target = floorSpeed + sails.Update(windByte, heading.angleByte) * (top - floorSpeed);
    heel = sails.sideForce;
    pitchGoal = sails.brakeForce;
  }
  // A brake below 1, left by a push or SlowBy, scales the whole target.
  target *= brake;
  if (bumpCount) --bumpCount;
  TurnTowards(wanted, heel, pitchGoal, maxSpeed != 0 ? speed / maxSpeed : 0.0f);
  // Speed changes by at most accel per tick: 2 towards 0 with accel 0.5 gives 1.5.
  speed = Approach(speed, target, accel);
  x += speed * heading.sinA;
  y += speed * heading.cosA;
}

void CShipBody::TurnTowards(float w, float heel, float pitchGoal, float ratio) {
  const float d = NShipMotion::Wrap(w - heading.angle);
  const float m = (ratio + 1) * heading.turnLimit * 0.5f;
  const float r1 = Rotation(1);
  float heelGoal;
  // A turn larger than one tick's limit takes the limit and heels fully against the turn. A
  // smaller one reaches the wanted heading and heels in proportion.
  if (std::fabs(d) > m) {
    heading.angle += d > 0 ? m : -m;
    heelGoal = d > 0 ? -r1 : r1;
  } else {
    heading.angle = w;
    heelGoal = m != 0 ? -d * r1 / m : 0.0f;
  }
  heading.angle = NShipMotion::Wrap(heading.angle);
  heading.Refresh();
  // Roll and pitch follow their goals gradually: Rotation(2) and Rotation(4) per tick.
  heading.roll = Approach(heading.roll, heelGoal + heel, Rotation(2));
  heading.pitch = Approach(heading.pitch, pitchGoal, Rotation(4));
}

void CShipBody::TurnBy(float delta) {
  // A single turn is limited to three times the ship's full turn rate.
  const float limit = 3 * heading.maxTurn;
  // Wrapped at once, so that a ship that takes no motion step this tick still reads a heading
  // within −π..π.
  heading.angle = NShipMotion::Wrap(heading.angle + std::clamp(NShipMotion::Wrap(delta), -limit, limit));
  heading.Refresh();
  // The roll decays by Rotation(2) / maxTurn of itself, then is kept within twice the full heel.
  if (heading.maxTurn != 0) heading.roll -= heading.roll * Rotation(2) / heading.maxTurn;
  heading.roll = std::clamp(heading.roll, -2 * Rotation(1), 2 * Rotation(1));
}

bool CShipBody::Nudge(float dx, float dy, float turn) {
  x += dx;
  y += dy;
  TurnBy(turn);
  const bool first = bumpCount == 0;
  // bumpCount stops at kMaxBumps, and Step counts it down one per tick, so true comes only after
  // the ship has gone bump-free long enough.
  if (bumpCount < kMaxBumps) ++bumpCount;
  return first;
}

void CShipBody::Push(float amount, float turn) {
  if (turn != 0) TurnBy(turn);
  if (amount > 0) {
    x += amount * 0.25f * heading.sinA;
    y += amount * 0.25f * heading.cosA;
  } else if (speed > 0) {
    // A backward push only lowers the brake, never below 0.2: speed 2 and amount −1 give 0.5.
    // Within this file, only SetupTower and Load set brake back to 1.
    brake = std::max(std::min(brake, (speed + amount) / speed), 0.2f);
  } else {
    brake = 0.2f;
  }
}

void CShipBody::SlowBy(float f) {
  if (f <= 0)
    brake = 0.4f;
  else if (f < 1)
    brake = std::min(brake, 0.4f + 0.6f * f);
}

void CShipBody::PushInsideBorder(float width, float height) {
  float dx = 0, dy = 0;
  if (x < 30)
    dx = 30 - x;
  else if (x > width - 30)
    dx = (width - 30) - x;
  if (y < 30)
    dy = 30 - y;
  else if (y > height - 30)
    dy = (height - 30) - y;
  // A move back inside the 30-unit margin counts as a bump, like any nudge.
  if (dx != 0 || dy != 0) Nudge(dx, dy, 0);
}

void CShipBody::ToShip(float sx, float sy, float& lateral, float& ahead) const {
  const float dx = sx - x, dy = sy - y;
  // This is the inverse of ToSea's rotation, so ToSea(ToShip(p)) gives p back.
  lateral = dx * heading.cosA - dy * heading.sinA;
  ahead = dx * heading.sinA + dy * heading.cosA;
}

void CShipBody::ToSea(float lateral, float ahead, float& sx, float& sy) const {
  sx = x + lateral * heading.cosA + ahead * heading.sinA;
  sy = y + ahead * heading.cosA - lateral * heading.sinA;
}

void CShipBody::UpdateTransform() {
  ++wakeCounter;
  const float s = heading.sinA, c = heading.cosA;
  // The sea under the hull: the attitude through the water under the ship, one unit astern and
  // one to port, taken relative to the attitude of a flat sea there, tilts the drawn ship.
  const NWaveMotion::SSeaPoint p0{x, y}, p1{x - s, y - c}, p2{x - c, y + s};
  // The counter rises on every call and drives the wave time. The mask keeps it a non-negative
  // int32 when it wraps.
  const auto time = static_cast<int32_t>(wakeCounter & 0x7FFFFFFF);
  CMatrix4 waves, flat;
  NWaveMotion::WaveAndFlatAttitudes(p0, p1, p2, 0.5f, time, waves, flat);
  const float lift = waves.At(3, 1) - flat.At(3, 1);
  // Translations are cleared so that the tilt is a pure rotation; the lift is added separately.
  for (CMatrix4* m : {&waves, &flat})
    for (int c = 0; c < 3; ++c) m->Set(3, c, 0);
  const CMatrix4 tilt = flat.InverseAffine().MultiplyAffine(waves);
  // Only a negative sinkDepth lowers the hull.
  const float height = sinkDepth < 0 ? sinkDepth : 0.0f;
  // Order matters: the ship's own roll, pitch and heading are applied first, then the sea's tilt,
  // then the move to its place.
  const CMatrix4 world = CMatrix4::Scale(kDrawScale)
                             .MultiplyAffine(CMatrix4::Rotation(heading.roll, 2))
                             .MultiplyAffine(CMatrix4::Rotation(heading.pitch, 0))
                             .MultiplyAffine(CMatrix4::Rotation(heading.angle, 1))
                             .MultiplyAffine(tilt)
                             .MultiplyAffine(CMatrix4::Translation(x, height + lift, y));
  world.CopyTo(transform);
}

// ---------------------------------------------------------------------------------------
// Saving

void CShipBody::Save(MemStream& stream) const {
  // Load must read these fields in this exact order.
  sails.Save(stream);
  for (float v : {heading.angle, heading.roll, heading.pitch, heading.sinA, heading.cosA, heading.maxTurn,
                  heading.turnLimit})
    stream.WriteF32(v);
  stream.WriteU8(heading.angleByte);
  for (float v : transform) stream.WriteF32(v);
  stream.WriteF32(x);
  stream.WriteF32(y);
  stream.WriteU32(hull);
  for (float v : {minSpeed, maxSpeed, floorSpeed, accel, hullFactor, speed, sinkDepth}) stream.WriteF32(v);
  stream.WriteU32(wakeCounter);
  stream.WriteU8(windByte);
  stream.WriteU8(bumpCount);
  stream.WriteU8(hitCountdown);
  stream.WriteU8(shipBodyFlag);
}

void CShipBody::Load(MemStream& stream) {
  sails.Load(stream);
  for (float* v : {&heading.angle, &heading.roll, &heading.pitch, &heading.sinA, &heading.cosA, &heading.maxTurn,
                   &heading.turnLimit})
    *v = stream.ReadF32();
  heading.angleByte = stream.ReadU8();
  for (float& v : transform) v = stream.ReadF32();
  x = stream.ReadF32();
  y = stream.ReadF32();
  hull = stream.ReadU32();
  for (float* v : {&minSpeed, &maxSpeed, &floorSpeed, &accel, &hullFactor, &speed, &sinkDepth}) *v = stream.ReadF32();
  wakeCounter = stream.ReadU32();
  windByte = stream.ReadU8();
  bumpCount = stream.ReadU8();
  hitCountdown = stream.ReadU8();
  shipBodyFlag = stream.ReadU8();
  // brake is not saved, so a loaded ship starts unbraked.
  brake = 1.0f;
}
