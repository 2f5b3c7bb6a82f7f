#include "SeaBattle/BulletArray.h"

#include <algorithm>
#include <new>

#include "SeaBattle/LoadLines.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/GameInfo.h"
#include "Simulation/Templates/MemStream.h"

SAmmunitionTables& CBulletArray::GetAmmunitionTables() {
  static SAmmunitionTables tables;
  return tables;
}

CBullet* CBulletArray::Append() {
  if (m_uCount >= kMaxBalls) return nullptr;
  if (m_uCount >= m_uCapacity) {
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
  if (ball) ball->serial = m_uNextSerial++;
  return ball;
}

CBullet* CBulletArray::AddSplinter() { return Append(); }

void CBulletArray::RemoveBall(uint16_t index) {
  if (index >= m_uCount) return;
  m_pBalls[index] = m_pBalls[--m_uCount];
}

void CBulletArray::Save(MemStream& stream) const {
  m_Coast.Save(stream);
  stream.WriteU16(m_uCount);
  stream.WriteU8(m_uNextSerial);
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

void CBulletArray::Load(MemStream& stream) {
  using namespace NSeaBattleLoad;
  m_Coast.Load(stream);
  const uint16_t count = stream.ReadU16();
  const uint8_t nextSerial = stream.ReadU8();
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
    const float s = v * 0.8660254f;
    t.speedLoss[k] = v - s;
    t.range[k] = s * (v * 0.5f / g) * 2.0f;
    t.rangeSquared[k] = t.range[k] * t.range[k];
  }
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
  for (uint8_t s = 0; s < 2; ++s) t.sideFactor[s] = s == playerSide ? computer : info.m_uAttribute == 1 ? bonus : player;
}
