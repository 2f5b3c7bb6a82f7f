#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "Simulation/Random.h"

namespace {
// The standard engine loaded with the state that the game's seeding makes: an
// independent implementation of the generation and tempering.
std::mt19937 ReferenceEngine(uint32_t seed) {
  std::ostringstream state;
  uint32_t x = seed | 1u;
  for (int i = 0; i < 624; ++i, x *= 69069u) state << x << ' ';
  state << 624;  // next draw regenerates
  std::mt19937 engine;
  std::istringstream in(state.str());
  in >> engine;
  return engine;
}
}  // namespace

TEST(Random, DrawsMatchMT19937WithTheMultiplierSeeding) {
  for (uint32_t seed : {4357u, 0u, 1u, 0xFFFFFFFFu, 123456788u}) {
    SCOPED_TRACE(seed);
    std::mt19937 reference = ReferenceEngine(seed);
    CRandom random;
    random.Seed(seed);
    for (int i = 0; i < 1500; ++i) ASSERT_EQ(random.Next(), reference()) << "draw " << i;
  }
  // The first draws for the default seed, fixed here against changes of the reference.
  CRandom random;
  random.Seed(4357);
  const uint32_t first[] = {3510405877u, 4290933890u, 2191955339u, 564929546u, 152112058u};
  for (uint32_t expected : first) EXPECT_EQ(random.Next(), expected);
}

TEST(Random, UnseededAndEvenSeedsFollowTheSeedingRules) {
  CRandom unseeded, seeded, even, odd;
  seeded.Seed(4357);
  even.Seed(1000);
  odd.Seed(1001);
  for (int i = 0; i < 700; ++i) {
    ASSERT_EQ(unseeded.Next(), seeded.Next());
    ASSERT_EQ(even.Next(), odd.Next());
  }
  // Seeding again restarts the sequence.
  CRandom again;
  again.Seed(1001);
  const uint32_t first = again.Next();
  again.Next();
  again.Seed(1001);
  EXPECT_EQ(again.Next(), first);
}
