#include <gtest/gtest.h>

#include "win/Rand.h"

// The runtime's generator gives the well-known sequence of its 15-bit multiply-add rule; a
// generator of one's own gives the same numbers without moving the shared one.
TEST(Rand, GivesTheRuntimeSequenceFromItsSeed) {
  win::srand(1);
  const int expected[] = {41, 18467, 6334, 26500, 19169};
  for (int value : expected) EXPECT_EQ(win::rand(), value);
  win::srand(1);
  win::CRand own;
  for (int value : expected) EXPECT_EQ(own.Next(), value);
  EXPECT_EQ(win::rand(), 41);
  for (int i = 0; i < 1000; ++i) {
    const int v = own.Next();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, win::kRandMax);
  }
}
