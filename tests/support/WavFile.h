#pragma once
// A 16-bit mono PCM WAV file of a given length, as bytes, for the sound tests.

#include <cstdint>
#include <string>

inline std::string MakeWav(uint32_t milliseconds, uint32_t rate = 22500) {
  const uint32_t frames = uint32_t(uint64_t(rate) * milliseconds / 1000);
  const uint32_t data = frames * 2;
  std::string out;
  auto u32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&out](uint16_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
  };
  out += "RIFF";
  u32(36 + data);
  out += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(data);
  for (uint32_t i = 0; i < frames; ++i) u16(uint16_t(int16_t((i % 50) * 400 - 10000)));
  return out;
}
