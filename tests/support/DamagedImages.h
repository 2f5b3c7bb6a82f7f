#pragma once
// Damaged copies of a valid save image or data file (drawn from the caller's generator): cut
// off, one byte longer, one byte set to 0 or 0xFF, or one to four bytes changed. The cuts and
// changes fall on the bytes [begin, end), by default anywhere. Every copy of a save image must
// either load or be refused with CLoadExeption; any other exception fails the test. Both
// outcomes must occur, or the damage tested nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <vector>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Random.h"

// A damaged copy of a byte image (a std::vector<uint8_t> or a std::string) whose damage falls
// on [begin, end) of a non-empty image.
template <class TImage>
TImage DamagedCopy(const TImage& valid, CRandom& random, size_t begin = 0, size_t end = SIZE_MAX) {
  using Byte = typename TImage::value_type;
  end = std::min(end, valid.size());
  const auto at = [&] { return begin + random.Next() % (end - begin); };
  TImage image = valid;
  switch (random.Next() % 8) {
    case 0:  // cut off
      image.resize(at());
      break;
    case 1:  // extended
      image.push_back(static_cast<Byte>(random.Next()));
      break;
    case 2:  // one byte set to an edge value
      image[at()] = static_cast<Byte>((random.Next() & 1) ? 0xFF : 0x00);
      break;
    default:  // one to four bytes changed
      for (uint32_t n = 1 + random.Next() % 4; n > 0; --n) image[at()] ^= static_cast<Byte>(1 + random.Next() % 255);
      break;
  }
  return image;
}

template <class FLoad>
void ExpectDamagedImagesLoadOrAreRefused(const std::vector<uint8_t>& valid, int rounds, CRandom& random, FLoad&& load,
                                         size_t begin = 0, size_t end = SIZE_MAX) {
  ASSERT_LT(begin, std::min(end, valid.size()));
  int loaded = 0, refused = 0;
  for (int round = 0; round < rounds; ++round) {
    std::vector<uint8_t> image = DamagedCopy(valid, random, begin, end);
    try {
      load(image);
      ++loaded;
    } catch (const CLoadExeption&) {
      ++refused;
    } catch (const std::exception& e) {
      FAIL() << "round " << round << ": " << e.what();
    }
  }
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}
