#pragma once
// A place on the sea chart in map units (x east, y south), and the square roots that every
// length on the chart goes through.

#include <cmath>
#include <cstdint>
#include <limits>

#include "plexa/Geometry.h"

class MemStream;

class CMapPos {
 public:
  static constexpr int16_t kUnset = -32768;

  constexpr CMapPos() = default;
  constexpr CMapPos(int16_t px, int16_t py) : x(px), y(py) {}

  constexpr void Set(int16_t px, int16_t py) {
    x = px;
    y = py;
  }
  constexpr bool IsUnset() const { return x == kUnset && y == kUnset; }
  // -1, -1 when asked for the invalid form, else the unset position.
  constexpr void SetInvalid(bool invalid) {
    const int16_t v = invalid ? int16_t{-1} : kUnset;
    x = y = v;
  }

  // Component arithmetic wraps at 16 bits like the stored values do.
  constexpr CMapPos& operator+=(const CMapPos& o) {
    x = Wrap(x + o.x);
    y = Wrap(y + o.y);
    return *this;
  }
  constexpr CMapPos& operator*=(int32_t n) {
    x = Wrap(static_cast<int32_t>(static_cast<uint32_t>(x) * static_cast<uint32_t>(n)));
    y = Wrap(static_cast<int32_t>(static_cast<uint32_t>(y) * static_cast<uint32_t>(n)));
    return *this;
  }
  constexpr CMapPos operator-(const CMapPos& o) const { return CMapPos(Wrap(x - o.x), Wrap(y - o.y)); }
  constexpr bool operator==(const CMapPos&) const = default;

  // Each half truncated toward zero before the sum.
  static constexpr CMapPos Midpoint(const CMapPos& a, const CMapPos& b) {
    return CMapPos(Wrap(a.x / 2 + b.x / 2), Wrap(a.y / 2 + b.y / 2));
  }
  void AssignPoint(const NPlexa::CPoint& p) {
    x = static_cast<int16_t>(p.x);
    y = static_cast<int16_t>(p.y);
  }

  // Map units to navigation cells (a floor division by 4) and back to the cell's corner.
  constexpr CMapPos ToNavGrid() const { return CMapPos(static_cast<int16_t>(x >> 2), static_cast<int16_t>(y >> 2)); }
  constexpr CMapPos FromNavGrid() const { return CMapPos(Wrap(x * 4), Wrap(y * 4)); }

  // dx² + dy², held at the largest 32-bit value when it does not fit: positions far apart
  // (an unset one, say) must never wrap round into "close".
  constexpr int32_t DistanceSq(const CMapPos& o) const {
    const int64_t dx = x - o.x, dy = y - o.y;
    const int64_t q = dx * dx + dy * dy;
    return q > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(q);
  }

  void Save(MemStream& stream) const;
  void Load(MemStream& stream);

  int16_t x = kUnset;
  int16_t y = kUnset;

 private:
  static constexpr int16_t Wrap(int32_t v) { return static_cast<int16_t>(v); }
};

namespace NMapMath {

// floor(√v), exact. It equals the integer part of the 32.32 fixed-point square root the
// chart's lengths are measured with, and also holds for distances off the chart.
inline uint64_t IntSqrt(unsigned __int128 v) {
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<long double>(v)));
  while (static_cast<unsigned __int128>(r) * r > v) --r;
  while (static_cast<unsigned __int128>(r + 1) * (r + 1) <= v) ++r;
  return r;
}
inline uint32_t Length(int32_t dx, int32_t dy) {
  const int64_t q = int64_t{dx} * dx + int64_t{dy} * dy;
  return static_cast<uint32_t>(IntSqrt(static_cast<unsigned __int128>(q)));
}
inline uint32_t Length(const CMapPos& a, const CMapPos& b) { return Length(b.x - a.x, b.y - a.y); }
// √(dx² + dy²) in 16.16, truncated.
inline int64_t LengthFixed16(int32_t dx, int32_t dy) {
  const uint64_t q = static_cast<uint64_t>(int64_t{dx} * dx + int64_t{dy} * dy);
  return static_cast<int64_t>(IntSqrt(static_cast<unsigned __int128>(q) << 32));
}

}  // namespace NMapMath
