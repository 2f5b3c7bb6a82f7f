#include "win/Rand.h"

#include <cstdint>

namespace win {
namespace {
uint32_t g_seed = 1;
}

int rand() {
  g_seed = g_seed * 214013u + 2531011u;
  return static_cast<int>((g_seed >> 16) & 0x7FFF);
}

void srand(unsigned int seed) { g_seed = seed; }
}  // namespace win
