#include "Simulation/Random.h"

void CRandom::Seed(uint32_t seed) {
  uint32_t x = seed | 1u;
  for (int i = 0; i < kStateWords; ++i) {
    m_auState[i] = x;
    x *= 69069u;
  }
  m_iLeft = 0;
}

uint32_t CRandom::Regenerate() {
  constexpr int kShift = 397;
  if (m_iLeft < -1) Seed(kDefaultSeed);
  m_iLeft = kStateWords - 1;
  m_iNext = 1;
  // In place, in index order: the words from k + 397 on are already the new ones once k
  // passes 227, exactly as the recurrence defines them.
  for (int k = 0; k < kStateWords; ++k) {
    const uint32_t y = (m_auState[k] & 0x80000000u) | (m_auState[(k + 1) % kStateWords] & 0x7FFFFFFFu);
    m_auState[k] = m_auState[(k + kShift) % kStateWords] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
  }
  return Temper(m_auState[0]);
}
