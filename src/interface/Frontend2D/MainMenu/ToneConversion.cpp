/*
 * Turns 0xAARRGGBB pixels into opaque sepia or darkened grey words. Sepia goes through a luminance
 * value into a 256-word table built on first use; grey weighs the three channels directly. The
 * image functions apply one per-pixel function over rows that are pitch bytes apart, and the
 * in-place variant works over a packed buffer.
 */
#include "Frontend2D/MainMenu/ToneConversion.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
int32_t Clamp(int32_t v) { return std::clamp(v, 0, 255); }

// The sepia result depends on the luminance alone: one opaque word per luminance.
struct SSepiaTable {
  std::array<uint32_t, 256> word{};
  SSepiaTable() {
    for (int32_t y = 0; y < 256; ++y) {
      const int32_t l = 298 * y;
      // Arithmetic shifts of negative values floor, as the conversion asks.
      const uint32_t r = static_cast<uint32_t>(5 * Clamp((l + 6672) >> 8)) >> 3;
      const uint32_t g = static_cast<uint32_t>(5 * Clamp((l - 1400) >> 8)) >> 3;
      const uint32_t b = static_cast<uint32_t>(5 * Clamp((l - 9160) >> 8)) >> 3;
      word[size_t(y)] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
};
const SSepiaTable& Sepia() {
  static const SSepiaTable table;
  return table;
}

uint32_t Luminance(uint32_t argb) {
  const uint32_t r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
  // White gives (220 * 255 + 128) >> 8 = 219, so the result always indexes the 256-word table.
  return (66 * r + 129 * g + 25 * b + 128) >> 8;
}

template <class F>
void ImageToImage(const uint8_t* source, uint8_t* destination, int width, int height, int pitch, F convert) {
  if (!source || !destination || width <= 0 || height <= 0 || pitch < 4 * width) return;
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = source + size_t(y) * size_t(pitch);
    uint8_t* out = destination + size_t(y) * size_t(pitch);
    for (int x = 0; x < width; ++x) {
      uint32_t p;
      // memcpy reads and writes each word whatever the row's byte alignment. A pixel is read
      // before it is written, so source and destination may be the same buffer.
      std::memcpy(&p, in + 4 * x, 4);
      p = convert(p);
      std::memcpy(out + 4 * x, &p, 4);
    }
  }
}
}  // namespace

uint32_t SepiaTonePixel(uint32_t argb) { return Sepia().word[Luminance(argb)]; }

uint32_t GreyTonePixel(uint32_t argb) {
  const uint32_t r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
  uint32_t v = std::min<uint32_t>(255, ((601 * g) >> 10) + ((306 * r) >> 10) + ((467 * b) >> 12));
  // For white the terms are 149 + 76 + 29 = 254, and (5 * 254) >> 3 gives 158.
  v = (5 * v) >> 3;
  return 0xFF000000u | v << 16 | v << 8 | v;
}

void SepiaTone(uint32_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return;
  const auto& table = Sepia().word;
  const size_t count = size_t(width) * size_t(height);
  for (size_t i = 0; i < count; ++i) pixels[i] = table[Luminance(pixels[i])];
}

void SepiaToneImage(const uint8_t* source, uint8_t* destination, int width, int height, int pitch) {
  ImageToImage(source, destination, width, height, pitch, SepiaTonePixel);
}

void GreyToneImage(const uint8_t* source, uint8_t* destination, int width, int height, int pitch) {
  ImageToImage(source, destination, width, height, pitch, GreyTonePixel);
}
