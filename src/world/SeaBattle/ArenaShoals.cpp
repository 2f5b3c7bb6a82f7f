#include "SeaBattle/ArenaShoals.h"

#include "SeaBattle/LoadLines.h"
#include "Simulation/Templates/MemStream.h"

bool CArenaShoals::Place(float x, float y) {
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
  const uint8_t count = stream.ReadU8();
  if (count > kMax) throw CLoadExeption(NSeaBattleLoad::kSource, NSeaBattleLoad::kLineShoals);
  m_uCount = count;
}
