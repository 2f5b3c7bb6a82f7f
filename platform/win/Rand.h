#pragma once
// The C runtime's random numbers as the game uses them: one generator shared by the whole
// program that multiplies by 214013, adds 2531011 and gives bits 16 to 30, so every number
// lies in 0..32767. It starts as if seeded with 1.

#include <cstdint>

namespace win {
inline constexpr int kRandMax = 0x7FFF;
int rand();
void srand(unsigned int seed);

// A generator of the same kind with a state of its own, for a part of the program whose draws
// must leave the shared sequence alone (the interface's, so that the menu never changes what
// a game's scripts draw).
class CRand {
 public:
  explicit CRand(unsigned int seed = 1) : m_state(seed) {}
  void Seed(unsigned int seed) { m_state = seed; }
  // 0 .. kRandMax.
  int Next() {
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int>((m_state >> 16) & 0x7FFF);
  }

 private:
  uint32_t m_state;
};
}  // namespace win
