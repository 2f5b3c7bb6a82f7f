// A small integer hash the content generators scatter things with (the same input always
// gives the same output, on every machine).
#pragma once

#include <cstdint>

namespace tools {

inline uint32_t Hash(uint32_t v) {
  v ^= v >> 16;
  v *= 0x7feb352dU;
  v ^= v >> 15;
  v *= 0x846ca68bU;
  v ^= v >> 16;
  return v;
}

}  // namespace tools
