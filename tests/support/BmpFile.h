#pragma once
// A 24-bit BMP file in memory, the picture format the player's own flag and logo come in.

#include <cstdint>
#include <functional>
#include <string>

// rgb(x, y) gives each pixel as 0xRRGGBB, top row first.
inline std::string Bmp24(int width, int height, const std::function<uint32_t(int, int)>& rgb) {
  const int row = (width * 3 + 3) & ~3;
  std::string bmp(54 + size_t(row) * size_t(height), '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) bmp[at + size_t(k)] = char(v >> (8 * k));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(2, uint32_t(bmp.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));
  bmp[26] = 1;
  bmp[28] = 24;
  // Rows are stored bottom up.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t c = rgb(x, height - 1 - y);
      char* p = &bmp[54 + size_t(y) * size_t(row) + size_t(x) * 3];
      p[0] = char(c);
      p[1] = char(c >> 8);
      p[2] = char(c >> 16);
    }
  return bmp;
}
