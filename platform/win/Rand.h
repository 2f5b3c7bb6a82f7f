#pragma once
// The C runtime's rand and srand: one process-wide 15-bit generator (multiply by 214013, add
// 2531011, bits 16 to 30 of the state), so that ranges such as "mod 32768" hold. The interface
// draws from it; the world keeps its own generator, so the menu never changes a game's sequence.

namespace win {

constexpr int kRandMax = 0x7FFF;

// 0 .. kRandMax.
int rand();
// The state a fresh program starts with is seed 1.
void srand(unsigned seed);

}  // namespace win
