// The still background's colour conversions.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Frontend2D/MainMenu/ToneConversion.h"

TEST(ToneConversion, SepiaAndGreyOfKnownColours) {
  struct Case {
    uint32_t in, sepia;
  } cases[] = {
      {0xFFFFFFFFu, 0xFF9F9B88u},  // white: 159, 155, 136
      {0xFF000000u, 0xFF100000u},  // black: 16, 0, 0
      {0x00808080u, 0xFF604C39u},  // mid grey: 96, 76, 57, and alpha becomes 255
  };
  for (const auto& c : cases) EXPECT_EQ(SepiaTonePixel(c.in), c.sepia) << std::hex << c.in;
  EXPECT_EQ(GreyTonePixel(0xFFFFFFFFu), 0xFF9E9E9Eu);  // 158
  EXPECT_EQ(GreyTonePixel(0x12000000u), 0xFF000000u);
}

TEST(ToneConversion, WholePicturesInPlaceAndImageToImage) {
  const int w = 3, h = 2;
  std::vector<uint32_t> pixels = {0xFFFFFFFFu, 0xFF000000u, 0xFF808080u, 0xFF102030u, 0xFFFF00FFu, 0xFF00FF00u};
  std::vector<uint32_t> expected;
  for (uint32_t p : pixels) expected.push_back(SepiaTonePixel(p));
  std::vector<uint32_t> inPlace = pixels;
  SepiaTone(inPlace.data(), w, h);
  EXPECT_EQ(inPlace, expected);

  // Rows a pitch apart with room after each row: the gap stays as it was.
  const int pitch = 4 * w + 8;
  std::vector<uint8_t> source(size_t(pitch) * h, 0xAB), target(size_t(pitch) * h, 0xCD);
  for (int y = 0; y < h; ++y) std::memcpy(&source[size_t(y) * pitch], &pixels[size_t(y) * w], 4 * w);
  SepiaToneImage(source.data(), target.data(), w, h, pitch);
  for (int y = 0; y < h; ++y) {
    EXPECT_EQ(std::memcmp(&target[size_t(y) * pitch], &expected[size_t(y) * w], 4 * w), 0);
    EXPECT_EQ(target[size_t(y) * pitch + 4 * w], 0xCD);
  }
  GreyToneImage(source.data(), target.data(), w, h, pitch);
  uint32_t first;
  std::memcpy(&first, target.data(), 4);
  EXPECT_EQ(first, 0xFF9E9E9Eu);
  // A pitch that would read rows into each other does nothing.
  std::vector<uint8_t> untouched = target;
  GreyToneImage(source.data(), target.data(), w, h, 4 * w - 1);
  EXPECT_EQ(target, untouched);
}
