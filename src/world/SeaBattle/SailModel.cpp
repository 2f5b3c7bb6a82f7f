#include "SeaBattle/SailModel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Templates/MemStream.h"

namespace {
constexpr float kByteAngle = 0.024543693f;
constexpr float kHalfPi = 1.5707964f;

const SBattleData& Constants() { return GetBattleConstants().battle; }
}  // namespace

void CSailModel::Setup(uint32_t maxSailPoints, uint16_t index, uint32_t nationBits) {
  points = maxPoints = maxSailPoints;
  setting = 1.0f;
  fade = 1.0f;
  // Sails of no points are as good as gone.
  speedFactor = maxSailPoints ? 1.0f : Constants().speedFactor[0];
  sideForce = brakeForce = 0;
  full = 2.0f;
  nation = nationBits;
  look = nationBits <= 3 ? 9 : nationBits == 4 ? 8 : 0;
  shipIndex = index;
  changed = 1;
  hundred = 100;
  sailAngle = 0;
}

float CSailModel::Update(uint8_t wind, uint8_t heading) {
  const uint8_t relative = static_cast<uint8_t>(wind - heading);
  const int32_t c = static_cast<int8_t>(relative);
  const float a = relative * kByteAngle;
  const float cosA = std::cos(a);
  sailAngle = a + kHalfPi;
  sideForce = std::sin(a) * Constants().s1;
  brakeForce = cosA >= 0 ? -cosA * Constants().s2 : 0.0f;
  float f = std::abs(c) <= 33 ? 1.0f : static_cast<float>(416 - 3 * std::abs(c)) * 0.003125f;
  const float g = target >= setting && setting != 0 ? 1.0f : 0.0f;
  f = std::min(f, target);
  if (setting != f) {
    const float step = Constants().sailsS0;
    setting = setting < f ? std::min(f, setting + step) : std::max(f, setting - step);
    changed = 1;
  }
  if (g != full) {
    full = g;
    changed = 1;
  }
  if (points == 0 && fade > 0) FadeStep();
  return (cosA + 1) / 2;
}

void CSailModel::SetTarget(float t) {
  target = std::clamp(t, 0.0f, 1.0f);
  full = t >= setting ? 1.0f : 0.0f;
  changed = 1;
}

void CSailModel::SetSetting(float x) {
  if (setting != x) changed = 1;
  setting = x;
  target = x;
}

void CSailModel::Hit(uint32_t d) {
  const float* factors = Constants().speedFactor;
  if (d < points) {
    points -= d;
    // maxPoints exceeds the points left, so the stage is 1..4.
    const uint64_t k = (uint64_t{points} * 4 + maxPoints - 1) / std::max(maxPoints, 1u);
    speedFactor = factors[std::min<uint64_t>(k, 4)];
  } else {
    points = 0;
    speedFactor = factors[0];
  }
}

bool CSailModel::Strike() {
  target = 0.5f;
  if (setting > 0.5f) setting -= setting > 1 ? 1.0f : Constants().sailsS0;
  changed = 1;
  if (points == 0) return false;
  const uint32_t stage = GetDamageStage();
  points -= points / 128;
  return GetDamageStage() != stage;
}

void CSailModel::FadeStep() {
  if (fade <= 0) return;
  fade = std::max(0.0f, fade - 0.016666668f);
  changed = 1;
}

void CSailModel::ClearFade() {
  if (fade <= 0) return;
  fade = 0;
  changed = 1;
}

uint32_t CSailModel::GetDamageStage() const {
  if (maxPoints == 0) return 4;
  const int64_t quarters = (int64_t{points} * 4 + maxPoints - 1) / maxPoints;
  return static_cast<uint32_t>(std::clamp<int64_t>(4 - quarters, 0, 4));
}

void CSailModel::Save(MemStream& stream) const {
  stream.WriteU8(changed);
  stream.WriteF32(setting);
  stream.WriteU32(hundred);
  stream.WriteU32(nation);
  stream.WriteU32(look);
  stream.WriteF32(speedFactor);
  stream.WriteF32(sideForce);
  stream.WriteF32(brakeForce);
  stream.WriteF32(fade);
  stream.WriteF32(sailAngle);
  stream.WriteU32(points);
  stream.WriteU32(maxPoints);
  stream.WriteU16(shipIndex);
}

void CSailModel::Load(MemStream& stream) {
  changed = stream.ReadU8();
  setting = stream.ReadF32();
  hundred = stream.ReadU32();
  nation = stream.ReadU32();
  look = stream.ReadU32();
  speedFactor = stream.ReadF32();
  sideForce = stream.ReadF32();
  brakeForce = stream.ReadF32();
  fade = stream.ReadF32();
  sailAngle = stream.ReadF32();
  points = stream.ReadU32();
  maxPoints = stream.ReadU32();
  shipIndex = stream.ReadU16();
  changed = 1;
}
