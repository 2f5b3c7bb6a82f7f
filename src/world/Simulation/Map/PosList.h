#pragma once
// A course, route or way-point list: a growable array of map positions. Growing adds 32
// positions at a time and fresh slots hold the unset position, so the capacity a list shows
// is part of its behaviour (a route is planned into a list with room for 512 points).

#include <cstdint>
#include <memory>

#include "Simulation/Map/MapPos.h"

class MemStream;

class CPosList {
 public:
  static constexpr uint16_t kGrowth = 32;
  static constexpr const char* kSource = ".\\Simulation\\Map\\PosList";
  static constexpr int32_t kLineAlloc = 115;

  CPosList() = default;
  CPosList(const CPosList& other);
  CPosList(CPosList&& other) noexcept;
  CPosList& operator=(const CPosList& other);
  CPosList& operator=(CPosList&& other) noexcept;
  ~CPosList() = default;

  // Frees the buffer and makes one of n unset positions, count 0 (no buffer for n = 0).
  void Reserve(uint16_t n);
  // Exactly the n positions of the array (capacity n).
  void CopyFrom(const CMapPos* positions, uint16_t n);
  void Clear();
  // A full list grows by 32 positions first. A list of 65,535 positions cannot take more:
  // that is a program fault (CException).
  void Append(const CMapPos& p);
  void AppendXY(int16_t x, int16_t y) { Append(CMapPos(x, y)); }
  // Drops every position equal to its predecessor.
  void RemoveDuplicates();
  // count = min(n, capacity); Truncate(0) empties the list and keeps its buffer.
  void Truncate(uint16_t n);
  // Reallocates to exactly count positions when there is room to spare; gives the count.
  uint16_t ShrinkToFit();
  // Sum of the whole parts of the segment lengths.
  uint32_t Length() const;
  // Shortens the polyline at its end by `length` map units, keeping at least the points up
  // to index `keep`; false (and no change) when there is nothing to cut.
  bool TrimFromEnd(int32_t length, uint16_t keep);

  void Save(MemStream& stream) const;
  // A failed allocation throws CLoadExeption (PosList, 115); a short stream the stream's own.
  void Load(MemStream& stream);

  uint16_t GetCount() const { return m_uCount; }
  uint16_t GetCapacity() const { return m_uCapacity; }
  bool HasBuffer() const { return m_pData != nullptr; }
  const CMapPos* GetData() const { return m_pData.get(); }
  const CMapPos& operator[](uint16_t i) const { return m_pData[i]; }
  CMapPos& operator[](uint16_t i) { return m_pData[i]; }
  const CMapPos& Back() const { return m_pData[m_uCount - 1]; }

 private:
  // A buffer of n positions, the first `keep` taken from the old one and the rest unset;
  // false (the list unchanged) when the memory cannot be had.
  bool Reallocate(uint16_t n, uint16_t keep);

  std::unique_ptr<CMapPos[]> m_pData;
  uint16_t m_uCount = 0;
  uint16_t m_uCapacity = 0;
};
