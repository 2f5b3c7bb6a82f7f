#pragma once
// The program's pseudo-random generator: the Mersenne Twister MT19937 with the classic
// seeding by the multiplier 69069 (bit 0 of the seed forced to 1). The seeding differs
// from std::mt19937's, so the standard engine cannot stand in for it. The state is not saved.

#include <cstdint>

class CRandom {
 public:
  static constexpr int kStateWords = 624;
  static constexpr uint32_t kDefaultSeed = 4357;

  // An unseeded generator seeds itself with 4357 at its first draw.
  CRandom() = default;

  void Seed(uint32_t seed);
  // The next 32-bit number; callers reduce it themselves.
  uint32_t Next() {
    if (--m_iLeft < 0) return Regenerate();
    return Temper(m_auState[m_iNext++]);
  }

 private:
  uint32_t Regenerate();
  static uint32_t Temper(uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
  }

  uint32_t m_auState[kStateWords] = {};
  int m_iNext = 0;
  int32_t m_iLeft = -1;
};
