/*
 * Tests CMapPos arithmetic and conversion to the navigation grid, the NMapMath integer roots and
 * lengths checked against CFixed64 square roots, and CPosList, a growable array of positions. The
 * CPosList tests cover growth, copying, trimming, duplicate removal and streaming. ListOf and
 * Points convert between initializer lists, CPosList and vectors, so each expectation can be
 * written as a plain list of positions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Simulation/Fixed.h"
#include "Simulation/Map/MapPos.h"
#include "Simulation/Map/PosList.h"
#include "Simulation/Templates/MemStream.h"

namespace {

CPosList ListOf(std::initializer_list<CMapPos> points) {
  CPosList list;
  for (const CMapPos& p : points) list.Append(p);
  return list;
}

std::vector<CMapPos> Points(const CPosList& list) { return {list.GetData(), list.GetData() + list.GetCount()}; }

}  // namespace

TEST(MapPos, GridConversionMidpointAndTheTwoEmptyForms) {
  EXPECT_TRUE(CMapPos().IsUnset());
  // (-1, -1), the invalid form, passes through unchanged. Other positions divide by four with
  // rounding toward minus infinity: 7 → 1, 8 → 2, -5 → -2, 3 → 0. FromNavGrid multiplies by four.
  EXPECT_EQ(CMapPos(-1, -1).ToNavGrid(), CMapPos(-1, -1));
  EXPECT_EQ(CMapPos(7, 8).ToNavGrid(), CMapPos(1, 2));
  EXPECT_EQ(CMapPos(-5, 3).ToNavGrid(), CMapPos(-2, 0));
  EXPECT_EQ(CMapPos(1, 2).FromNavGrid(), CMapPos(4, 8));
  EXPECT_EQ(CMapPos::Midpoint({-3, 5}, {-3, 5}), CMapPos(-2, 4));
  CMapPos p(1, 1);
  p.SetInvalid(true);
  EXPECT_EQ(p, CMapPos(-1, -1));
  p.SetInvalid(false);
  EXPECT_TRUE(p.IsUnset());
  // Sums wrap at 16 bits: 32767 + 1 becomes -32768. The product -32768 × 3 = -98304 also wraps
  // back to -32768, and -10 × 3 = -30 stays in range.
  CMapPos q(32767, 10);
  q += CMapPos(1, -20);
  EXPECT_EQ(q, CMapPos(-32768, -10));
  q *= 3;
  EXPECT_EQ(q, CMapPos(-32768, -30));
}

TEST(MapPos, SquaredDistanceNeverWrapsIntoClose) {
  EXPECT_EQ(CMapPos(0, 0).DistanceSq({3, 4}), 25);
  // An unset position is far from everything, not "within 64".
  EXPECT_EQ(CMapPos().DistanceSq({2000, 2000}), INT32_MAX);
}

TEST(MapPos, LengthsAreTheFixedPointSquareRoots) {
  // For every test value up to INT32_MAX, IntSqrt must equal the integer part of the fixed-point
  // root.
  for (int32_t q : {0, 1, 2, 99, 100, 12345, 24000000, 0x7FFFFFFF}) {
    const CFixed64 root = CFixed64::FromInt(q).Sqrt();
    EXPECT_EQ(int64_t(NMapMath::IntSqrt(uint64_t(q))), root.GetHigh()) << q;
  }
  // LengthFixed16 must equal the raw fixed-point root of dx² + dy² shifted right by 16, negative
  // offsets included.
  for (auto [dx, dy] : std::vector<std::pair<int, int>>{{3, 4}, {1, 1}, {4864, 3840}, {-7, 2}}) {
    const CFixed64 root = CFixed64::FromInt(dx * dx + dy * dy).Sqrt();
    EXPECT_EQ(NMapMath::LengthFixed16(dx, dy), root.GetRaw() >> 16) << dx << "," << dy;
  }
  // 2 × 32768² = 2147483648, whose root 46340.95 truncates to 46340.
  EXPECT_EQ(NMapMath::Length(-32768, -32768), 46340u);  // beyond the 32.32 range, still exact
}

TEST(PosList, GrowsByThirtyTwoAndKeepsItsPositions) {
  // With room for 32, the 33rd append grows capacity by 32 to 64, and the earlier positions
  // survive the move.
  CPosList list;
  list.Reserve(32);
  for (int16_t i = 0; i < 33; ++i) list.AppendXY(i, int16_t(-i));
  EXPECT_EQ(list.GetCount(), 33);
  EXPECT_EQ(list.GetCapacity(), 64);
  EXPECT_EQ(list[32], CMapPos(32, -32));
  EXPECT_EQ(list[0], CMapPos(0, 0));

  // Truncate lowers only the count. ShrinkToFit then cuts capacity to the count and returns it.
  list.Truncate(2);
  EXPECT_EQ(list.GetCapacity(), 64);
  EXPECT_EQ(list.ShrinkToFit(), 2);
  EXPECT_EQ(list.GetCapacity(), 2);
  list.Truncate(100);
  EXPECT_EQ(list.GetCount(), 2);  // never beyond the capacity

  CPosList none;
  // Reserving nothing on an empty list leaves it without any buffer.
  none.Reserve(0);
  EXPECT_FALSE(none.HasBuffer());
}

TEST(PosList, CopiesAreDeepAndSelfAssignmentIsHarmless) {
  CPosList a = ListOf({{1, 1}, {2, 2}});
  a.Reserve(0);
  a = ListOf({{1, 1}, {2, 2}});
  // The copy gets its own buffer of the same capacity, so writing to b leaves a unchanged.
  CPosList b(a);
  b[0] = CMapPos(9, 9);
  EXPECT_EQ(a[0], CMapPos(1, 1));
  EXPECT_EQ(b.GetCapacity(), a.GetCapacity());
  const CPosList& same = a;
  a = same;
  EXPECT_EQ(Points(a), (std::vector<CMapPos>{{1, 1}, {2, 2}}));
  CPosList c;
  // CopyFrom sizes the buffer exactly to the count it copies.
  c.CopyFrom(a.GetData(), 2);
  EXPECT_EQ(c.GetCapacity(), 2);
  EXPECT_EQ(Points(c), Points(a));
}

TEST(PosList, RemovesConsecutiveDuplicatesOnlyAndMeasuresWholeLegs) {
  CPosList list = ListOf({{1, 1}, {1, 1}, {2, 2}, {1, 1}});
  // Only neighbours are merged, so the later return to (1, 1) stays.
  list.RemoveDuplicates();
  EXPECT_EQ(Points(list), (std::vector<CMapPos>{{1, 1}, {2, 2}, {1, 1}}));
  // Each leg is truncated before summing: (0, 0) to (1, 1) is about 1.41 and counts as 1, and (1,
  // 1) to (4, 5) is 5.
  EXPECT_EQ(ListOf({{0, 0}, {1, 1}, {4, 5}}).Length(), 1u + 5u);
}

TEST(PosList, TrimFromEnd) {
  struct Case {
    const char* what;
    std::vector<CMapPos> points;
    int32_t length;
    uint16_t keep;
    bool result;
    std::vector<CMapPos> expected;
  } cases[] = {
      {"inside the last leg", {{0, 0}, {100, 0}}, 30, 0, true, {{0, 0}, {70, 0}}},
      {"a diagonal leg", {{0, 0}, {30, 40}}, 10, 0, true, {{0, 0}, {24, 32}}},
      {"rounds toward minus infinity", {{0, 0}, {0, 7}}, 2, 0, true, {{0, 0}, {0, 5}}},
      {"ending on a point drops the duplicate", {{0, 0}, {10, 0}, {20, 0}}, 10, 0, true, {{0, 0}, {10, 0}}},
      {"over several legs", {{0, 0}, {10, 0}, {20, 0}, {20, 10}}, 15, 0, true, {{0, 0}, {10, 0}, {15, 0}}},
      {"longer than the course stops at the kept point", {{0, 0}, {10, 0}, {20, 0}}, 500, 1, true, {{0, 0}, {10, 0}}},
      {"nothing after the kept point", {{0, 0}, {10, 0}}, 5, 1, false, {{0, 0}, {10, 0}}},
      {"no length", {{0, 0}, {10, 0}}, 0, 0, false, {{0, 0}, {10, 0}}},
  };
  // TrimFromEnd(length, keep) cuts length units off the end of the course but never goes back past
  // index keep, and it returns whether the list changed. For example, the 50-unit diagonal loses
  // 10 and ends 40 along at (24, 32). Over several legs, 15 units take the whole 10-unit last leg
  // and 5 units of the one before, ending at (15, 0).
  for (const Case& c : cases) {
    CPosList list;
    for (const CMapPos& p : c.points) list.Append(p);
    EXPECT_EQ(list.TrimFromEnd(c.length, c.keep), c.result) << c.what;
    EXPECT_EQ(Points(list), c.expected) << c.what;
  }
}

TEST(PosList, SaveAndLoad) {
  // Each list is saved as a two-byte count followed by four bytes per position. The empty list is
  // the count alone, giving 2 + 8 + 2 bytes.
  std::vector<uint8_t> image = MemStream::SaveTwoPass([](MemStream& s) {
    ListOf({{1, -2}, {300, 4}}).Save(s);
    CPosList().Save(s);
  });
  ASSERT_EQ(image.size(), 2u + 8u + 2u);
  MemStream in(image.data(), image.size());
  // b starts with one position. Loading the empty list must release its buffer, not just zero the
  // count.
  CPosList a, b = ListOf({{5, 5}});
  a.Load(in);
  b.Load(in);
  EXPECT_EQ(Points(a), (std::vector<CMapPos>{{1, -2}, {300, 4}}));
  EXPECT_EQ(a.GetCapacity(), 2);
  EXPECT_EQ(b.GetCount(), 0);
  EXPECT_FALSE(b.HasBuffer());

  image.pop_back();  // the second position is cut short
  image.resize(2 + 6);
  MemStream shortStream(image.data(), image.size());
  EXPECT_THROW(a.Load(shortStream), CLoadExeption);
}
