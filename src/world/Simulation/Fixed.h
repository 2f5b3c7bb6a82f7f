#pragma once
// Binary fixed point, so that prices and rates come out the same on every machine.
// CFixed16 is 16.16 in 32 bits, CFixed64 is 32.32 in 64 bits. Every operation is defined
// on the raw values, wrapping at the width of the type; saves hold the raw values.

#include <compare>
#include <cstdint>

class CFixed16 {
 public:
  static constexpr int32_t kOne = 65536;

  constexpr CFixed16() = default;
  static constexpr CFixed16 FromRaw(int32_t raw) { return CFixed16(raw); }
  static constexpr CFixed16 FromInt(int32_t n) { return CFixed16(Wrap(static_cast<uint32_t>(n) << 16)); }

  constexpr int32_t GetRaw() const { return m_iRaw; }
  // Rounds towards minus infinity; add 0.5 first for the nearest integer.
  constexpr int32_t ToInt() const { return m_iRaw >> 16; }

  friend constexpr CFixed16 operator+(CFixed16 a, CFixed16 b) { return CFixed16(Wrap(U(a.m_iRaw) + U(b.m_iRaw))); }
  friend constexpr CFixed16 operator-(CFixed16 a, CFixed16 b) { return CFixed16(Wrap(U(a.m_iRaw) - U(b.m_iRaw))); }
  friend constexpr CFixed16 operator+(CFixed16 a, int32_t n) { return a + FromInt(n); }
  // The 64-bit product shifted right by 16 (towards minus infinity), kept to 32 bits.
  friend constexpr CFixed16 operator*(CFixed16 a, CFixed16 b) {
    return CFixed16(Wrap(static_cast<uint32_t>((int64_t{a.m_iRaw} * b.m_iRaw) >> 16)));
  }
  friend constexpr CFixed16 operator*(CFixed16 a, int32_t n) { return CFixed16(Wrap(U(a.m_iRaw) * U(n))); }
  CFixed16& operator+=(CFixed16 b) { return *this = *this + b; }
  CFixed16& operator-=(CFixed16 b) { return *this = *this - b; }
  CFixed16& operator*=(CFixed16 b) { return *this = *this * b; }

  friend constexpr auto operator<=>(CFixed16, CFixed16) = default;

 private:
  constexpr explicit CFixed16(int32_t raw) : m_iRaw(raw) {}
  static constexpr uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }
  static constexpr int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }

  int32_t m_iRaw = 0;
};

class CFixed64 {
 public:
  static constexpr int64_t kOne = int64_t{1} << 32;

  constexpr CFixed64() = default;
  static constexpr CFixed64 FromRaw(int64_t raw) { return CFixed64(raw); }
  static constexpr CFixed64 FromWords(uint32_t low, int32_t high) {
    return CFixed64(Wrap((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) | low));
  }
  static constexpr CFixed64 FromInt(int32_t n) { return CFixed64(int64_t{n} * kOne); }
  static constexpr CFixed64 FromFixed16(CFixed16 v) { return CFixed64(int64_t{v.GetRaw()} * 65536); }
  // (a x 2^32) / b, truncated towards zero. b must not be 0.
  static constexpr CFixed64 FromQuotient(int32_t a, int32_t b) { return CFixed64((int64_t{a} * kOne) / b); }

  constexpr int64_t GetRaw() const { return m_iRaw; }
  constexpr uint32_t GetLow() const { return static_cast<uint32_t>(m_iRaw); }
  constexpr int32_t GetHigh() const { return static_cast<int32_t>(m_iRaw >> 32); }

  constexpr CFixed64 AddInt(int32_t n) const { return CFixed64(Wrap(U(m_iRaw) + (U(n) << 32))); }
  constexpr CFixed64 MulInt(int32_t n) const { return CFixed64(Wrap(U(m_iRaw) * U(n))); }
  // Truncated towards zero. n must not be 0.
  constexpr CFixed64 DivInt(int32_t n) const { return CFixed64(m_iRaw / n); }

  friend constexpr CFixed64 operator+(CFixed64 a, CFixed64 b) { return CFixed64(Wrap(U(a.m_iRaw) + U(b.m_iRaw))); }
  friend constexpr CFixed64 operator-(CFixed64 a, CFixed64 b) { return CFixed64(Wrap(U(a.m_iRaw) - U(b.m_iRaw))); }
  // a x b / 2^32 from the partial products, the lowest one truncated:
  // floor(aL x bL / 2^32) + aH x bL + bH x a, modulo 2^64.
  friend constexpr CFixed64 operator*(CFixed64 a, CFixed64 b) {
    const uint64_t aL = a.GetLow(), bL = b.GetLow();
    const uint64_t aH = U(a.GetHigh()), bH = U(b.GetHigh());
    return CFixed64(Wrap(((aL * bL) >> 32) + aH * bL + bH * U(a.m_iRaw)));
  }
  CFixed64& operator+=(CFixed64 b) { return *this = *this + b; }
  CFixed64& operator-=(CFixed64 b) { return *this = *this - b; }
  CFixed64& operator*=(CFixed64 b) { return *this = *this * b; }

  // floor(sqrt(raw x 2^32)): the square root in 32.32, digit by digit in base 4 over the
  // 32 digits of the raw value and 16 more zero digits. Defined for raw values >= 0.
  constexpr CFixed64 Sqrt() const {
    const uint64_t x = U(m_iRaw);
    uint64_t remainder = x >> 62;
    uint64_t root = 0;
    if (remainder != 0) {
      remainder -= 1;
      root = 1;
    }
    for (int digit = 1; digit < 48; ++digit) {
      const uint64_t next = digit < 32 ? (x >> (62 - 2 * digit)) & 3 : 0;
      remainder = 4 * remainder + next;
      root *= 2;
      const uint64_t trial = 2 * root + 1;
      if (remainder >= trial) {
        remainder -= trial;
        root += 1;
      }
    }
    return CFixed64(Wrap(root));
  }

  friend constexpr auto operator<=>(CFixed64, CFixed64) = default;

 private:
  constexpr explicit CFixed64(int64_t raw) : m_iRaw(raw) {}
  static constexpr uint64_t U(int64_t v) { return static_cast<uint64_t>(v); }
  static constexpr int64_t Wrap(uint64_t v) { return static_cast<int64_t>(v); }

  int64_t m_iRaw = 0;
};
