#pragma once
// A damaged copy of a save section, for the tests that load thousands of them: a few bytes
// changed anywhere, the section cut short, a count or length made large, or bytes put in.
// The generator decides which and where, so a fixed seed gives the same copies every run.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Simulation/Random.h"

inline void DamageSection(std::vector<uint8_t>& damaged, CRandom& random) {
  switch (random.Next() % 4) {
    case 0:  // a few bytes anywhere
      for (uint32_t n = random.Next() % 3 + 1; n > 0; --n) damaged[random.Next() % damaged.size()] = uint8_t(random.Next());
      break;
    case 1:  // cut short
      damaged.resize(random.Next() % damaged.size());
      break;
    case 2: {  // a count or length made large
      const size_t at = random.Next() % (damaged.size() - 1);
      damaged[at] = 0xFF;
      damaged[at + 1] = 0xFF;
      break;
    }
    default:  // bytes put in
      damaged.insert(damaged.begin() + std::ptrdiff_t(random.Next() % damaged.size()), random.Next() % 5 + 1,
                     uint8_t(random.Next()));
      break;
  }
}
