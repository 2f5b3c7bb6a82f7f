#include "SeaBattle/DirectionMap.h"

#include <algorithm>

#include "SeaBattle/ShipBody.h"
#include "Simulation/Templates/MemStream.h"

namespace {
uint8_t Add(uint8_t a, uint32_t b) { return static_cast<uint8_t>(std::min<uint32_t>(255, a + b)); }
uint8_t At(const uint8_t* w, int32_t byte) { return w[static_cast<uint8_t>(byte)]; }
// The n values added (saturating) to the weights from the start byte on, wrapping past 255; in
// runs of consecutive bytes, which the compiler turns into vector adds.
void AddRun(uint8_t* w, uint8_t start, const uint8_t* values, uint32_t n) {
  const uint32_t first = std::min<uint32_t>(n, 256u - start);
  for (uint32_t i = 0; i < first; ++i) w[start + i] = Add(w[start + i], values[i]);
  for (uint32_t i = first; i < n; ++i) w[i - first] = Add(w[i - first], values[i]);
}
}  // namespace

void CDirectionMap::Clear() {
  if (cleared) return;
  std::fill(weights, weights + kDirections, uint8_t{0});
  cleared = 1;
}

void CDirectionMap::AddBump(uint8_t centre, uint8_t strength, uint32_t width) {
  cleared = 0;
  weights[centre] = Add(weights[centre], strength);
  // Past half a turn the triangle would only wrap onto itself again.
  const uint32_t reach = std::min<uint32_t>(width, 128);
  // The k-th byte out each way takes strength − (⌈k × strength / width⌉ − 1), at least 0 (at
  // most 255: only strength 0 has the quotient 0), the quotient kept as it grows. The values
  // outwards, and inwards for the bytes below the centre.
  uint8_t out[128], in[128];
  uint64_t quotient = 0, rest = width > 0 ? width - 1 : 0;
  for (uint32_t k = 1; k <= reach; ++k) {
    for (rest += strength; rest >= width; rest -= width) ++quotient;
    const int64_t drop = static_cast<int64_t>(quotient) - 1;
    out[k - 1] = in[reach - k] = static_cast<uint8_t>(std::max<int64_t>(0, strength - drop));
  }
  AddRun(weights, static_cast<uint8_t>(centre + 1), out, reach);
  AddRun(weights, static_cast<uint8_t>(centre - reach), in, reach);
}

void CDirectionMap::AddWall(uint8_t centre, uint32_t width) {
  cleared = 0;
  const uint32_t reach = std::min<uint32_t>(width, 256);
  for (uint32_t i = 0; i < reach; ++i) {
    const auto v = static_cast<uint8_t>(255 - std::min<uint32_t>(i, 255));
    weights[static_cast<uint8_t>(centre + i)] = v;
    weights[static_cast<uint8_t>(centre - i)] = v;
  }
}

bool CDirectionMap::BlockedTowards(uint8_t byte, int32_t direction) const {
  const int32_t step = direction >= 0 ? 1 : -1;
  if (At(weights, byte + step) == 0) return false;
  const uint8_t base = weights[byte];
  for (int32_t i = 1; i <= 32; ++i) {
    const uint8_t w = At(weights, byte + i * step);
    if (w > base) return true;
    if (w < base) return false;
  }
  return true;
}

void CDirectionMap::ChooseHeading(float& wanted, uint8_t current) const {
  if (cleared) return;
  const int32_t c = current;
  const int32_t w = NShipMotion::HeadingByte(wanted);
  // Walks from `from` towards w while the next byte is free; the last free byte reached.
  const auto walkFree = [&](int32_t from) {
    const int32_t step = static_cast<int8_t>(static_cast<uint8_t>(w - from)) >= 1 ? 1 : -1;
    int32_t g = from;
    for (int i = 0; i < 256 && static_cast<uint8_t>(g) != static_cast<uint8_t>(w); ++i) {
      if (At(weights, g + step) != 0) break;
      g += step;
    }
    return g;
  };
  int32_t g;
  if (weights[current] == 0) {
    g = walkFree(c);
  } else {
    uint8_t previous = weights[current];
    int32_t k = 1;
    for (; k <= 127; ++k) {
      const uint8_t lo = At(weights, c - k), hi = At(weights, c + k);
      if (lo != hi || lo == 0 || lo > previous) break;
      previous = lo;
    }
    if (k > 127) return;
    const int32_t step = At(weights, c - k) < At(weights, c + k) ? -1 : 1;
    g = c + k * step;
    for (int i = 0; i < 256 && At(weights, g) != 0 && At(weights, g + step) <= At(weights, g); ++i) g += step;
    // On the way to w: go on towards it while the way is free.
    const int32_t toG = static_cast<int8_t>(static_cast<uint8_t>(g - c));
    const int32_t toW = static_cast<int8_t>(static_cast<uint8_t>(w - c));
    if (((toG > 0 && toW > 0) || (toG < 0 && toW < 0)) && std::abs(toG) < std::abs(toW))
      g = walkFree(g);
  }
  wanted = NShipMotion::ByteAngle(static_cast<uint8_t>(g));
}

void CDirectionMap::Save(MemStream& stream) const {
  stream.WriteU8(cleared);
  if (!cleared) stream.WriteBlock(weights, kDirections);
}

void CDirectionMap::Load(MemStream& stream) {
  cleared = stream.ReadU8();
  if (!cleared) stream.ReadBlock(weights, kDirections);
}
