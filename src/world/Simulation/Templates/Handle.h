#pragma once
// The 32-bit handle by which every world object is addressed: bits 0-15 the slot index,
// bits 16-20 the object type, bits 21-31 the slot's serial at the time the object was
// made. A handle of one type never silently becomes a handle of another: a value of a
// foreign type turns into the unset handle (index 0xFFFF, serial 0) of the handle's own type.

#include <cstdint>

#include "Simulation/Templates/MemStream.h"
#include "kestrand/Exception.h"

namespace NHandle {
inline constexpr uint32_t kNoIndex = 0xFFFF;
inline constexpr uint32_t kSerialMask = 0x7FF;

constexpr uint16_t IndexOf(uint32_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
constexpr uint8_t TypeOf(uint32_t value) { return static_cast<uint8_t>((value >> 16) & 0x1F); }
constexpr uint16_t SerialOf(uint32_t value) { return static_cast<uint16_t>(value >> 21); }
constexpr uint32_t Make(uint32_t type, uint32_t index, uint32_t serial) {
  return ((serial & kSerialMask) << 21) | ((type & 0x1F) << 16) | (index & 0xFFFF);
}
constexpr uint32_t Unset(uint32_t type) { return Make(type, kNoIndex, 0); }
}  // namespace NHandle

template <uint8_t TYPE>
class THandle {
  static_assert(TYPE < 32, "handle types have five bits");

 public:
  static constexpr uint8_t kType = TYPE;
  static constexpr uint32_t kUnset = NHandle::Unset(TYPE);

  constexpr THandle() = default;
  constexpr explicit THandle(uint32_t value) : m_uValue(Checked(value)) {}
  template <uint8_t OTHER>
  constexpr explicit THandle(const THandle<OTHER>& other) : m_uValue(Checked(other.GetValue())) {}
  template <uint8_t OTHER>
  constexpr THandle& operator=(const THandle<OTHER>& other) {
    m_uValue = Checked(other.GetValue());
    return *this;
  }

  // A value of another type leaves the unset handle.
  constexpr void Assign(uint32_t value) { m_uValue = Checked(value); }
  // The checked assignment: a value of another type leaves the unset handle and throws.
  void AssignValue(uint32_t value) {
    m_uValue = Checked(value);
    if (NHandle::TypeOf(value) != TYPE) throw CException(0, "THandle::AssignValue - Bad value");
  }

  constexpr uint32_t GetValue() const { return m_uValue; }
  constexpr uint16_t GetIndex() const { return NHandle::IndexOf(m_uValue); }
  constexpr uint16_t GetSerial() const { return NHandle::SerialOf(m_uValue); }

  // Reads 4 bytes; a value of another type leaves the unset handle. Gives the type read.
  uint8_t MemoryRead(MemStream& stream) {
    const uint32_t value = stream.ReadU32();
    Assign(value);
    return NHandle::TypeOf(value);
  }
  void MemoryWrite(MemStream& stream) const { stream.WriteU32(m_uValue); }

  friend constexpr bool operator==(const THandle& a, const THandle& b) { return a.m_uValue == b.m_uValue; }

 protected:
  static constexpr uint32_t Checked(uint32_t value) { return NHandle::TypeOf(value) == TYPE ? value : kUnset; }

  uint32_t m_uValue = kUnset;
};
