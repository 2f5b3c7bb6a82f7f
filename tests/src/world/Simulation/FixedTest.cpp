/*
 * Checks CFixed16, a 16.16 value in 32 bits where raw 65536 is 1.0, and CFixed64, a 32.32 value in
 * 64 bits. Products round toward minus infinity and wrap on overflow, quotients truncate toward
 * zero, and the square root gives the floor. Random cases are checked against a 128-bit reference,
 * and the generator is seeded so each run sees the same values.
 */
#include <gtest/gtest.h>

#include "Simulation/Fixed.h"
#include "Simulation/Random.h"

TEST(Fixed16, ProductsShiftTowardsMinusInfinityAndWrap) {
  struct Case {
    int32_t a, b, product;
  } cases[] = {
      {98304, -98304, -147456},        // 1.5 x -1.5 = -2.25
      {32768, -1, -1},                 // 0.5 x (smallest negative) rounds down
      {32768, 1, 0},                   // 0.5 x (smallest positive) rounds down to 0
      {65536 * 200, 65536 * 400, 947912704},  // 80000.0 kept to 32 bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    // 0.5 times raw -1 is exactly -1/131072, and rounding down gives raw -1, not 0.
    EXPECT_EQ((CFixed16::FromRaw(c.a) * CFixed16::FromRaw(c.b)).GetRaw(), c.product);
  }
  EXPECT_EQ(CFixed16::FromRaw(-1).ToInt(), -1);
  EXPECT_EQ((CFixed16::FromRaw(-1) + CFixed16::FromRaw(32768)).ToInt(), 0);
  // Addition wraps: the largest raw value plus 1 becomes INT32_MIN.
  EXPECT_EQ((CFixed16::FromRaw(0x7FFFFFFF) + CFixed16::FromRaw(1)).GetRaw(), INT32_MIN);
  EXPECT_EQ((CFixed16::FromInt(3) + 2).GetRaw(), 5 * 65536);
  EXPECT_EQ((CFixed16::FromInt(3) * 7).GetRaw(), 21 * 65536);
  // Raw 0x40000000 is 16384.0; times 4 it needs raw 2^32, which wraps to 0.
  EXPECT_EQ((CFixed16::FromRaw(0x40000000) * 4).GetRaw(), 0);
}

TEST(Fixed64, QuotientsTruncateTowardsZero) {
  // One third in 32.32 is floor(2^32 / 3) = 1431655765, and the negative quotient mirrors it.
  EXPECT_EQ(CFixed64::FromQuotient(1, 3).GetRaw(), 1431655765);
  EXPECT_EQ(CFixed64::FromQuotient(-1, 3).GetRaw(), -1431655765);
  // Raw -7 halved is -3.5, truncated toward zero to -3.
  EXPECT_EQ(CFixed64::FromRaw(-7).DivInt(2).GetRaw(), -3);
  EXPECT_EQ(CFixed64::FromFixed16(CFixed16::FromRaw(-98304)).GetRaw(), -98304ll * 65536);
  EXPECT_EQ(CFixed64::FromWords(5, -2).GetRaw(), -2ll * CFixed64::kOne + 5);
  EXPECT_EQ(CFixed64::FromInt(1).AddInt(-3).GetRaw(), -2 * CFixed64::kOne);
  // MulInt wraps: INT64_MAX times 2 leaves raw -2.
  EXPECT_EQ(CFixed64::FromRaw(INT64_MAX).MulInt(2).GetRaw(), -2);
}

TEST(Fixed64, ProductIsTheFloorOfTheExactProduct) {
  // Dropping the low half of the lowest partial product leaves floor(a x b / 2^32), so the
  // 128-bit product shifted right is the reference, for any signs.
  CRandom random;
  random.Seed(77);
  for (int i = 0; i < 2000; ++i) {
    // Shifting right by 0 to 39 bits gives operands of many sizes and both signs.
    const int64_t a = static_cast<int64_t>((uint64_t{random.Next()} << 32) | random.Next()) >> (random.Next() % 40);
    const int64_t b = static_cast<int64_t>((uint64_t{random.Next()} << 32) | random.Next()) >> (random.Next() % 40);
    const __int128 exact = static_cast<__int128>(a) * b;
    // Going through the unsigned types keeps only the low 64 bits, which matches the wrapping of
    // the product under test.
    const int64_t expected = static_cast<int64_t>(static_cast<uint64_t>(static_cast<unsigned __int128>(exact >> 32)));
    ASSERT_EQ((CFixed64::FromRaw(a) * CFixed64::FromRaw(b)).GetRaw(), expected) << a << " x " << b;
  }
  CFixed64 x = CFixed64::FromRaw(3 * (CFixed64::kOne / 2));
  x *= CFixed64::FromRaw(-3 * (CFixed64::kOne / 2));
  EXPECT_EQ(x.GetRaw(), -9 * (CFixed64::kOne / 4));
}

TEST(Fixed64, SqrtIsTheFloorOfTheRootIn32Point32) {
  // Raw 2^34 is 4.0, and its root 2.0 is raw 2^33.
  EXPECT_EQ(CFixed64::FromRaw(int64_t{1} << 34).Sqrt().GetRaw(), int64_t{1} << 33);
  EXPECT_EQ(CFixed64::FromInt(2).Sqrt().GetRaw(), 6074000999);
  EXPECT_EQ(CFixed64::FromRaw(0).Sqrt().GetRaw(), 0);
  // Raw 1 is 2^-32, whose root 2^-16 is raw 65536.
  EXPECT_EQ(CFixed64::FromRaw(1).Sqrt().GetRaw(), 65536);
  EXPECT_EQ(CFixed64::FromRaw(INT64_MAX).Sqrt().GetRaw(), 199032864766430);  // 2^47.5
  CRandom random;
  random.Seed(5);
  for (int i = 0; i < 2000; ++i) {
    // Shifting by at least one bit keeps x non-negative.
    const int64_t x = static_cast<int64_t>(((uint64_t{random.Next()} << 32) | random.Next()) >> (1 + random.Next() % 63));
    const unsigned __int128 q = static_cast<uint64_t>(CFixed64::FromRaw(x).Sqrt().GetRaw());
    const unsigned __int128 n = static_cast<unsigned __int128>(x) << 32;
    // q is the floor of the root exactly when q squared fits under x times 2^32 and (q + 1)
    // squared does not.
    ASSERT_TRUE(q * q <= n && (q + 1) * (q + 1) > n) << x;
  }
}
