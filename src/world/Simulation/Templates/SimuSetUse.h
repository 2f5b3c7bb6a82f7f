#pragma once
// A set of map positions, each with a key byte and a use counter (0 = free to take): the
// candidate positions of sea markers. TPos is a position of two signed 16-bit coordinates
// with members `x` and `y`, constructible as TPos{x, y}.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Templates/SimuArrayBase.h"

template <class TPos>
class SimuSetUse {
 public:
  static constexpr const char* kSource = "Templates/SimuSetUse";
  enum : int32_t { kLineNoArrays = 175, kLineEndByte = 192 };
  static constexpr uint8_t kEndByte = 35;
  // The use counter of capacity entries not yet added.
  static constexpr uint8_t kNotAdded = 255;

  uint16_t GetCount() const { return m_uCount; }
  uint16_t GetCapacity() const { return m_uCapacity; }
  // Entries below the count.
  const TPos& GetPos(uint16_t i) const { return m_aPos[i]; }
  uint8_t GetKey(uint16_t i) const { return m_aKey[i]; }
  uint8_t GetUse(uint16_t i) const { return m_aUse[i]; }

  // Appends a free entry; false when the set already holds 65,535 entries.
  bool Add(const TPos& pos, uint8_t key) {
    if (m_uCount == 0xFFFF) return false;
    if (m_uCount >= m_uCapacity) {
      const uint32_t capacity = m_uCapacity ? std::min<uint32_t>(2u * m_uCapacity, 0xFFFF) : 16;
      m_aPos.resize(capacity);
      m_aKey.resize(capacity, 0);
      m_aUse.resize(capacity, kNotAdded);
      m_uCapacity = static_cast<uint16_t>(capacity);
    }
    m_aPos[m_uCount] = pos;
    m_aKey[m_uCount] = key;
    m_aUse[m_uCount] = 0;
    ++m_uCount;
    return true;
  }
  // Takes a free entry: its use counter becomes 1 and `pos` its position. Otherwise `pos`
  // becomes (-1, -1) and the result is false.
  bool Take(uint16_t i, TPos& pos) {
    if (i < m_uCount && m_aUse[i] == 0) {
      m_aUse[i] = 1;
      pos = m_aPos[i];
      return true;
    }
    pos = TPos{static_cast<int16_t>(-1), static_cast<int16_t>(-1)};
    return false;
  }
  // Gives an entry back; for an index not below the count, the last entry at `pos`.
  void Release(uint16_t i, const TPos& pos) {
    if (i >= m_uCount) {
      i = m_uCount;
      for (uint16_t k = m_uCount; k-- > 0;)
        if (m_aPos[k].x == pos.x && m_aPos[k].y == pos.y) {
          i = k;
          break;
        }
      if (i == m_uCount) return;
    }
    if (m_aUse[i] != 0) --m_aUse[i];
  }
  // One more use of entry i, up to `most`.
  void RaiseUse(uint16_t i, uint8_t most) {
    if (i < m_uCount && m_aUse[i] < most) ++m_aUse[i];
  }
  void Clear() {
    m_aPos.clear();
    m_aKey.clear();
    m_aUse.clear();
    m_uCount = 0;
    m_uCapacity = 0;
  }

  void Save(MemStream& stream) {
    if (m_uCount == 0) Clear();
    stream.WriteU16(m_uCount);
    for (uint16_t i = 0; i < m_uCount; ++i) {
      stream.WriteI16(m_aPos[i].x);
      stream.WriteI16(m_aPos[i].y);
      stream.WriteU8(m_aKey[i]);
    }
    for (uint16_t i = 0; i < m_uCount; ++i) stream.WriteU8(m_aUse[i]);
    stream.WriteU8(kEndByte);
  }

  void Load(MemStream& stream) {
    Clear();
    const uint16_t count = stream.ReadU16();
    if (count != 0) {
      ResizeForLoad(m_aPos, count, kSource, kLineNoArrays);
      ResizeForLoad(m_aKey, count, kSource, kLineNoArrays);
      ResizeForLoad(m_aUse, count, kSource, kLineNoArrays);
      m_uCapacity = count;
      for (uint16_t i = 0; i < count; ++i) {
        const int16_t x = stream.ReadI16();
        const int16_t y = stream.ReadI16();
        m_aPos[i] = TPos{x, y};
        m_aKey[i] = stream.ReadU8();
      }
      for (uint16_t i = 0; i < count; ++i) m_aUse[i] = stream.ReadU8();
      m_uCount = count;
    }
    if (stream.ReadU8() != kEndByte) throw CLoadExeption(kSource, kLineEndByte);
  }

 private:
  std::vector<TPos> m_aPos;
  std::vector<uint8_t> m_aKey;
  std::vector<uint8_t> m_aUse;
  uint16_t m_uCount = 0;
  uint16_t m_uCapacity = 0;
};
