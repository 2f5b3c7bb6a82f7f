#pragma once
// A bounded reader over a ".let" file in memory. Every field lies in a 32-bit little-endian
// slot; a read past the end fails and leaves the reader failed, so a cut or damaged file is
// refused instead of read beyond its end.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class CLetReader {
 public:
  CLetReader(const void* data, size_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(size) {}

  bool Ok() const { return m_ok; }
  size_t Pos() const { return m_pos; }
  size_t Left() const { return m_ok ? m_size - m_pos : 0; }
  void Fail() { m_ok = false; }
  bool Seek(size_t pos) {
    if (pos > m_size) m_ok = false;
    if (m_ok) m_pos = pos;
    return m_ok;
  }
  bool Skip(size_t bytes) { return Seek(bytes > Left() ? m_size + 1 : m_pos + bytes); }
  uint32_t U32() {
    if (Left() < 4) {
      m_ok = false;
      return 0;
    }
    uint32_t v;
    std::memcpy(&v, m_data + m_pos, 4);
    m_pos += 4;
    return v;
  }
  int32_t I32() { return int32_t(U32()); }
  uint16_t Low16() { return uint16_t(U32()); }
  // A count whose items take itemBytes each: a count the rest of the file cannot hold fails.
  uint32_t Count(size_t itemBytes) {
    const uint32_t n = U32();
    if (m_ok && itemBytes && n > Left() / itemBytes) m_ok = false;
    return m_ok ? n : 0;
  }
  // L bytes holding a name that ends with a NUL within them.
  bool Name(uint32_t length, std::string& name) {
    if (length == 0 || length > Left()) return m_ok = false;
    const char* start = reinterpret_cast<const char*>(m_data + m_pos);
    const void* end = std::memchr(start, 0, length);
    if (!end) return m_ok = false;
    name.assign(start, static_cast<const char*>(end));
    m_pos += length;
    return true;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
  bool m_ok = true;
};
