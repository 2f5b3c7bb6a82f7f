#pragma once
// The C runtime's random numbers as the game uses them: one generator shared by the whole
// program that multiplies by 214013, adds 2531011 and gives bits 16 to 30, so every number
// lies in 0..32767. It starts as if seeded with 1.

namespace win {
inline constexpr int kRandMax = 0x7FFF;
int rand();
void srand(unsigned int seed);
}  // namespace win
