#pragma once
// The save stream. A stream without a buffer only counts what is written, so every save
// routine runs twice: once to measure, once into a buffer of exactly that size. Reading
// checks the remaining length before every value and throws CLoadExeption when it is short.
// All values are little-endian and unaligned.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Simulation/Events/LoadExeption.h"
#include "kestrand/Exception.h"

class MemStream {
 public:
  static constexpr const char* kSource = "Templates/MemStream";
  static constexpr int32_t kLineShort = 111;

  // A measuring stream: accepts any amount of writing, stores nothing, reads nothing.
  MemStream() = default;
  // A stream over a buffer of `limit` bytes, for writing into it or reading from it. The
  // caller owns the buffer. A limit of 0 makes a measuring stream.
  MemStream(uint8_t* buffer, size_t limit) : m_pCursor(buffer), m_uLimit(limit) {}

  bool IsMeasuring() const { return m_uLimit == 0; }
  size_t GetOffset() const { return m_uOffset; }
  size_t GetLimit() const { return m_uLimit; }
  size_t GetRemaining() const { return m_uLimit - m_uOffset; }

  // Throws CLoadExeption (Templates/MemStream, 111) unless n more bytes can be read; gives
  // the offset after them.
  size_t CheckSize(size_t n) const {
    if (n > m_uLimit - m_uOffset) throw CLoadExeption(kSource, kLineShort);
    return m_uOffset + n;
  }

  void WriteU8(uint8_t v) { WriteLE(v); }
  void WriteU16(uint16_t v) { WriteLE(v); }
  void WriteI16(int16_t v) { WriteLE(static_cast<uint16_t>(v)); }
  void WriteU32(uint32_t v) { WriteLE(v); }
  void WriteI32(int32_t v) { WriteLE(static_cast<uint32_t>(v)); }
  void WriteU64(uint64_t v) { WriteLE(v); }
  void WriteI64(int64_t v) { WriteLE(static_cast<uint64_t>(v)); }
  // The IEEE single's bits, little-endian.
  void WriteF32(float v) { WriteLE(std::bit_cast<uint32_t>(v)); }
  void WriteBlock(const void* data, size_t n);
  // Zero-terminated; the terminator is written too.
  void WriteString(const char* text);
  void WriteString(const std::string& text) { WriteString(text.c_str()); }
  void WriteWString(const char16_t* text);
  void WriteWString(const std::u16string& text) { WriteWString(text.c_str()); }

  uint8_t ReadU8() { return ReadLE<uint8_t>(); }
  uint16_t ReadU16() { return ReadLE<uint16_t>(); }
  int16_t ReadI16() { return static_cast<int16_t>(ReadLE<uint16_t>()); }
  uint32_t ReadU32() { return ReadLE<uint32_t>(); }
  int32_t ReadI32() { return static_cast<int32_t>(ReadLE<uint32_t>()); }
  uint64_t ReadU64() { return ReadLE<uint64_t>(); }
  int64_t ReadI64() { return static_cast<int64_t>(ReadLE<uint64_t>()); }
  float ReadF32() { return std::bit_cast<float>(ReadLE<uint32_t>()); }
  void ReadBlock(void* data, size_t n);
  // The terminator must lie within the stream; the cursor moves past it.
  std::string ReadString();
  std::u16string ReadWString();

  // Runs `save(stream)` over a measuring stream, then again over a buffer of exactly the
  // measured size, and gives that buffer. Both passes must write the same bytes.
  template <class F>
  static std::vector<uint8_t> SaveTwoPass(F&& save) {
    MemStream measure;
    save(measure);
    std::vector<uint8_t> buffer(measure.GetOffset());
    if (buffer.empty()) return buffer;
    MemStream out(buffer.data(), buffer.size());
    save(out);
    if (out.GetOffset() != buffer.size())
      throw CException(0, "MemStream::SaveTwoPass - the writing pass differs from the measuring pass");
    return buffer;
  }

 private:
  void Store(const void* data, size_t n);

  template <class T>
  void WriteLE(T v) {
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
    Store(bytes, sizeof(T));
  }
  template <class T>
  T ReadLE() {
    CheckSize(sizeof(T));
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v = static_cast<T>(v | (static_cast<T>(m_pCursor[i]) << (8 * i)));
    Advance(sizeof(T));
    return v;
  }
  void Advance(size_t n) {
    m_uOffset += n;
    if (m_pCursor) m_pCursor += n;
  }

  uint8_t* m_pCursor = nullptr;
  size_t m_uLimit = 0;
  size_t m_uOffset = 0;
};

