/*
 * Keeps the one shared CRand behind rand and srand, seeded with 1.
 */
#include "win/Rand.h"

namespace win {
namespace {
CRand g_shared;
}

int rand() { return g_shared.Next(); }

void srand(unsigned int seed) { g_shared.Seed(seed); }
}  // namespace win
