#include "Synchronisation/Packer.h"

#include <climits>
#include <cstring>
#include <memory>

#include "Synchronisation/LittleEndian.h"
#include "kestrand/Exception.h"

namespace {
// Back-references reach at most this many positions back (distance classes 0 to 7).
constexpr int kWindowSize = 510;
// Below this length the stored form is always used.
constexpr int32_t kMinPackedLength = 16;
constexpr int16_t kNone = -1;

// Fills 32-bit words from their least significant bit upwards. Once the words written reach
// the raw length the packed form has lost, and nothing more is written.
class CBitWriter {
 public:
  CBitWriter(uint8_t* out, int32_t rawLength) : m_out(out), m_rawLength(rawLength) {}

  // bits is 1 to 32 and value < 2^bits.
  void Put(uint32_t value, int bits) {
    m_acc |= uint64_t(value) << m_bits;
    m_bits += bits;
    if (m_bits >= 32) {
      Emit(uint32_t(m_acc));
      m_acc >>= 32;
      m_bits -= 32;
    }
  }
  // The last word goes out even when it holds no bits, and without the length check: it
  // fits because the check kept the length below the raw length before it.
  void Finish() {
    StoreLE32(m_out + m_length, uint32_t(m_acc));
    m_length += 4;
  }
  bool Lost() const { return m_lost; }
  int32_t Length() const { return m_length; }

 private:
  void Emit(uint32_t word) {
    if (m_lost) return;
    StoreLE32(m_out + m_length, word);
    m_length += 4;
    if (m_length >= m_rawLength) m_lost = true;
  }

  uint8_t* m_out;
  int32_t m_rawLength;
  int32_t m_length = 4;  // the length word comes first
  uint64_t m_acc = 0;
  int m_bits = 0;
  bool m_lost = false;
};

void PutLiteral(CBitWriter& w, uint8_t byte) { w.Put(uint32_t(byte) << 1, 9); }

void PutMatch(CBitWriter& w, uint32_t distance, uint32_t length) {
  // Class c holds the distances 2^(c+1) - 1 to 2^(c+2) - 2 in c + 1 extra bits.
  uint32_t c = 0;
  while (distance > (4u << c) - 2) ++c;
  const uint32_t base = (2u << c) - 2;
  w.Put(1, 1);
  w.Put(c, 3);
  w.Put(distance - base - 1, int(c) + 1);
  // Length fields of 2, 3, 4 ... bits; an all-ones field says another one follows.
  uint32_t rest = length - 2;
  for (int k = 2;; ++k) {
    const uint32_t full = (1u << k) - 1;
    if (rest < full) {
      w.Put(rest, k);
      return;
    }
    w.Put(full, k);
    rest -= full;
  }
}

// The last 510 positions entered, chained by the two bytes that start at them, newest first.
class CMatchWindow {
 public:
  CMatchWindow(const uint8_t* in, int32_t n) : m_heads(new int16_t[65536]), m_in(in), m_n(n) {
    std::fill_n(m_heads.get(), 65536, kNone);
  }

  int16_t Head(uint16_t key) const { return m_heads[key]; }
  int32_t Position(int16_t entry) const { return m_ring[entry].pos; }
  int16_t Older(int16_t entry) const { return m_ring[entry].older; }

  void Enter(int32_t pos) {
    if (pos + 1 >= m_n) return;  // its key would reach past the end
    Entry& e = m_ring[m_next];
    if (m_full) {
      // The entry reused is the oldest of all, so it is the tail of its chain.
      const uint16_t old = Key(e.pos);
      if (m_heads[old] == m_next)
        m_heads[old] = kNone;
      else
        m_ring[e.newer].older = kNone;
    }
    const uint16_t key = Key(pos);
    e.pos = pos;
    e.older = m_heads[key];
    e.newer = kNone;
    if (e.older != kNone) m_ring[e.older].newer = m_next;
    m_heads[key] = m_next;
    if (++m_next == kWindowSize) {
      m_next = 0;
      m_full = true;
    }
  }

  uint16_t Key(int32_t pos) const { return uint16_t(m_in[pos] | m_in[pos + 1] << 8); }

 private:
  struct Entry {
    int32_t pos = 0;
    int16_t older = kNone;
    int16_t newer = kNone;
  };
  std::unique_ptr<int16_t[]> m_heads;
  Entry m_ring[kWindowSize];
  const uint8_t* m_in;
  int32_t m_n;
  int16_t m_next = 0;
  bool m_full = false;
};

int32_t PutStored(const uint8_t* in, uint8_t* out, int32_t n) {
  StoreLE32(out, uint32_t(-n));
  if (n > 0) std::memcpy(out + 4, in, size_t(n));
  return n + 4;
}

[[noreturn]] void Damaged(const char* what) { throw CException(0, std::string("UnpackData - ") + what); }

// Reads the bit stream back, refusing to read past the end of the packed data.
class CBitReader {
 public:
  CBitReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  // bits is 1 to 31.
  uint32_t Get(int bits) {
    if (m_bits < bits) {
      if (m_size - m_pos < 4) Damaged("Packed data ends early");
      m_acc |= uint64_t(LoadLE32(m_data + m_pos)) << m_bits;
      m_pos += 4;
      m_bits += 32;
    }
    const uint32_t value = uint32_t(m_acc & ((uint64_t(1) << bits) - 1));
    m_acc >>= bits;
    m_bits -= bits;
    return value;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
  uint64_t m_acc = 0;
  int m_bits = 0;
};
}  // namespace

int32_t PackData(const uint8_t* in, uint8_t* out, int32_t n) {
  if (n < 0) throw CException(0, NKestrand::FormatString("PackData - Bad length %d", n));
  if (n < kMinPackedLength) return PutStored(in, out, n);

  StoreLE32(out, uint32_t(n));
  CBitWriter w(out, n);
  CMatchWindow window(in, n);
  PutLiteral(w, in[0]);
  window.Enter(0);

  int32_t p = 1;
  while (n - p >= 2 && !w.Lost()) {
    const uint8_t byte = in[p];
    if (in[p + 1] == byte) {
      int32_t run = 1;
      while (p + run + 1 < n && in[p + run + 1] == byte) ++run;
      if (run >= 2) {
        PutLiteral(w, byte);
        PutMatch(w, 1, uint32_t(run));
        for (int32_t i = 0; i <= run; ++i) window.Enter(p + i);
        p += 1 + run;
        continue;
      }
    }

    int16_t entry = window.Head(window.Key(p));
    if (entry == kNone) {
      PutLiteral(w, byte);
      window.Enter(p);
      ++p;
      continue;
    }
    int32_t bestLength = 0, bestPos = 0;
    for (; entry != kNone; entry = window.Older(entry)) {
      const int32_t q = window.Position(entry);
      // A candidate that differs at the best length so far can neither be longer nor reach
      // the end: skip it without comparing the rest.
      if (bestLength > 0 && in[q + bestLength] != in[p + bestLength]) continue;
      int32_t length = 2;
      while (p + length < n && in[q + length] == in[p + length]) ++length;
      if (p + length == n) {  // nothing can be longer
        bestLength = length;
        bestPos = q;
        break;
      }
      if (length > bestLength) {  // the nearest of equally long matches wins
        bestLength = length;
        bestPos = q;
      }
    }
    PutMatch(w, uint32_t(p - bestPos), uint32_t(bestLength));
    for (int32_t i = 0; i < bestLength; ++i) window.Enter(p + i);
    p += bestLength;
  }
  if (n - p == 1) PutLiteral(w, in[p]);

  if (w.Lost()) return PutStored(in, out, n);
  w.Finish();
  return w.Length();
}

int32_t PackedRawLength(const uint8_t* packed, size_t size) {
  if (size < 4) Damaged("Packed data has no length word");
  const int32_t word = int32_t(LoadLE32(packed));
  if (word == INT32_MIN) Damaged("Bad raw length");
  return word < 0 ? -word : word;
}

int32_t UnpackData(const uint8_t* packed, size_t size, uint8_t* out, size_t capacity) {
  const int32_t length = PackedRawLength(packed, size);
  if (size_t(length) > capacity) Damaged("Raw length exceeds the output buffer");
  if (int32_t(LoadLE32(packed)) <= 0) {
    if (size - 4 < size_t(length)) Damaged("Stored data ends early");
    if (length > 0) std::memcpy(out, packed + 4, size_t(length));
    return length;
  }

  CBitReader r(packed + 4, size - 4);
  const uint32_t total = uint32_t(length);
  uint32_t produced = 0;
  while (produced < total) {
    if (r.Get(1) == 0) {
      out[produced++] = uint8_t(r.Get(8));
      continue;
    }
    const uint32_t c = r.Get(3);
    const uint32_t distance = (2u << c) - 2 + r.Get(int(c) + 1) + 1;
    const uint32_t room = total - produced;
    uint32_t count = 2;
    for (int k = 2;; ++k) {
      // The room check ends the loop by 31 bits; the reader takes no wider field.
      if (k > 31) Damaged("Match length too long");
      const uint32_t full = (1u << k) - 1;
      const uint32_t field = r.Get(k);
      count += field;
      if (count > room) Damaged("Match runs past the raw length");
      if (field != full) break;
    }
    if (distance > produced) Damaged("Match reaches before the start of the data");
    uint8_t* dst = out + produced;
    const uint8_t* src = dst - distance;
    if (distance >= count)
      std::memcpy(dst, src, count);
    else if (distance == 1)
      std::memset(dst, *src, count);
    else
      for (uint32_t i = 0; i < count; ++i) dst[i] = src[i];
    produced += count;
  }
  return length;
}

std::vector<uint8_t> PackBuffer(std::span<const uint8_t> raw) {
  if (raw.size() > size_t(INT32_MAX))
    throw CException(0, NKestrand::FormatString("PackData - Bad length %zu", raw.size()));
  std::vector<uint8_t> out(raw.size() + 4);
  out.resize(size_t(PackData(raw.data(), out.data(), int32_t(raw.size()))));
  return out;
}

std::vector<uint8_t> UnpackBuffer(std::span<const uint8_t> packed, size_t rawLimit) {
  const int32_t length = PackedRawLength(packed.data(), packed.size());
  if (size_t(length) > rawLimit)
    throw CException(0, NKestrand::FormatString("UnpackData - Raw length %d exceeds the limit %zu", length, rawLimit));
  std::vector<uint8_t> raw(static_cast<size_t>(length));
  UnpackData(packed.data(), packed.size(), raw.data(), raw.size());
  return raw;
}
