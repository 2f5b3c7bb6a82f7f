/*
 * Out-of-line writers and readers of the save stream. Every write ends in Store, which copies only
 * when the stream has a buffer but always advances the offset, so a measuring pass counts exactly
 * the bytes a writing pass stores. Readers check the remaining length first, and string readers
 * find the terminator inside the remaining bytes before copying anything; a short stream throws
 * CLoadExeption.
 */
#include "Simulation/Templates/MemStream.h"

#include <cstring>

void MemStream::Store(const void* data, size_t n) {
  if (m_uLimit != 0) {
    // A writing pass that outgrows its measured buffer is a fault of the save routine.
    if (n > m_uLimit - m_uOffset) throw CException(0, "MemStream::Write - buffer overrun");
    if (n) std::memcpy(m_pCursor, data, n);
  }
  // A measuring stream still advances here: its cursor stays null and only the offset grows.
  Advance(n);
}

void MemStream::WriteBlock(const void* data, size_t n) { Store(data, n); }

void MemStream::WriteString(const char* text) {
  if (!text) text = "";
  Store(text, std::strlen(text) + 1);
}

void MemStream::WriteWString(const char16_t* text) {
  if (!text) text = u"";
  // The terminator is written as a u16 too before the loop stops, so u"ab" takes 6 bytes.
  for (;; ++text) {
    WriteU16(static_cast<uint16_t>(*text));
    if (*text == 0) break;
  }
}

void MemStream::ReadBlock(void* data, size_t n) {
  CheckSize(n);
  if (n) std::memcpy(data, m_pCursor, n);
  Advance(n);
}

std::string MemStream::ReadString() {
  const size_t remaining = GetRemaining();
  // With nothing left (a measuring stream's cursor is null), no search is made and the read
  // throws.
  const void* end = remaining ? std::memchr(m_pCursor, 0, remaining) : nullptr;
  if (!end) throw CLoadExeption(kSource, kLineShort);
  const size_t length = static_cast<size_t>(static_cast<const uint8_t*>(end) - m_pCursor);
  std::string text(reinterpret_cast<const char*>(m_pCursor), length);
  // The extra byte skips the terminator: "ab\0" moves the cursor 3 bytes.
  Advance(length + 1);
  return text;
}

std::u16string MemStream::ReadWString() {
  // Rounds down, so a trailing odd byte is never scanned: 5 remaining bytes give 2 units.
  const size_t units = GetRemaining() / 2;
  for (size_t i = 0; i < units; ++i) {
    if (m_pCursor[2 * i] == 0 && m_pCursor[2 * i + 1] == 0) {
      std::u16string text(i, u'\0');
      for (size_t k = 0; k < i; ++k)
        text[k] = static_cast<char16_t>(m_pCursor[2 * k] | (m_pCursor[2 * k + 1] << 8));
      Advance(2 * (i + 1));
      return text;
    }
  }
  throw CLoadExeption(kSource, kLineShort);
}
