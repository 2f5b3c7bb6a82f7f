/*
 * Reads and writes integers and four-byte floats as little-endian bytes. CByteReader walks a
 * string it borrows, moving a cursor, and refuses any read longer than what remains. CByteWriter
 * appends to a string of its own. On both sides a float goes through its 32-bit pattern, so a
 * float that was written reads back bit for bit.
 */
#pragma once
// Little-endian fields of the engine's binary files, read with every length checked and
// written field by field.

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace NSkarnel {

class CByteReader {
 public:
  explicit CByteReader(const std::string& bytes) : m_data(bytes) {}
  size_t Position() const { return m_pos; }
  size_t Remaining() const { return m_data.size() - m_pos; }
  // False (nothing read) when fewer than count bytes remain.
  bool Bytes(void* out, size_t count) {
    // Checking before the copy keeps m_pos at most m_data.size(), so Remaining never underflows,
    // and a failed read leaves the cursor where it was.
    if (count > Remaining()) return false;
    std::memcpy(out, m_data.data() + m_pos, count);
    m_pos += count;
    return true;
  }
  template <class T>
  bool Read(T& out) {
    uint8_t b[sizeof(T)];
    if (!Bytes(b, sizeof b)) return false;
    uint64_t v = 0;
    // Byte i fills bits 8i to 8i+7, so the bytes 01 02 give a uint16_t of 0x0201 on any host.
    for (size_t i = 0; i < sizeof(T); ++i) v |= uint64_t{b[i]} << (8 * i);
    if constexpr (sizeof(T) == 4 && std::is_floating_point_v<T>) {
      uint32_t bits = static_cast<uint32_t>(v);
      std::memcpy(&out, &bits, 4);
    } else {
      out = static_cast<T>(v);
    }
    return true;
  }

 private:
  // This is a reference, so the string must outlive the reader.
  const std::string& m_data;
  size_t m_pos = 0;
};

class CByteWriter {
 public:
  template <class T>
  void Write(T value) {
    uint64_t v = 0;
    if constexpr (sizeof(T) == 4 && std::is_floating_point_v<T>) {
      uint32_t bits;
      std::memcpy(&bits, &value, 4);
      v = bits;
    } else {
      v = static_cast<uint64_t>(value);
    }
    // The lowest byte goes first, the order Read expects.
    for (size_t i = 0; i < sizeof(T); ++i) m_data.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  void Bytes(const void* data, size_t count) { m_data.append(static_cast<const char*>(data), count); }
  const std::string& Data() const { return m_data; }

 private:
  std::string m_data;
};

}  // namespace NSkarnel
