/*
 * Keeps a map-position array in a unique_ptr with its own count and capacity, and sends every
 * change of size through Reallocate: it makes a fresh buffer, copies the kept prefix and leaves
 * the other slots as unset positions. Copies take the source's capacity as well as its positions,
 * moves hand the buffer over and zero the source, and Append grows by kGrowth. TrimFromEnd
 * shortens the tail in 16.16 fixed point, and Save and Load write the count and then the
 * positions.
 */
#include "Simulation/Map/PosList.h"

#include <algorithm>
#include <new>

#include "Simulation/Templates/MemStream.h"
#include "kestrand/Exception.h"

CPosList::CPosList(const CPosList& other) { *this = other; }

CPosList::CPosList(CPosList&& other) noexcept
    : m_pData(std::move(other.m_pData)), m_uCount(other.m_uCount), m_uCapacity(other.m_uCapacity) {
  // The source keeps a null buffer, so its count and capacity go to zero to match it.
  other.m_uCount = other.m_uCapacity = 0;
}

CPosList& CPosList::operator=(const CPosList& other) {
  if (this == &other) return *this;
  Clear();
  // The copy gets the source's capacity, not only its count. When the memory cannot be had, the
  // target stays empty and has no buffer.
  if (other.m_pData && other.m_uCapacity > 0 && Reallocate(other.m_uCapacity, 0)) {
    std::copy(other.m_pData.get(), other.m_pData.get() + other.m_uCount, m_pData.get());
    m_uCount = other.m_uCount;
  }
  return *this;
}

CPosList& CPosList::operator=(CPosList&& other) noexcept {
  if (this == &other) return *this;
  m_pData = std::move(other.m_pData);
  m_uCount = other.m_uCount;
  m_uCapacity = other.m_uCapacity;
  other.m_uCount = other.m_uCapacity = 0;
  return *this;
}

bool CPosList::Reallocate(uint16_t n, uint16_t keep) {
  if (n == 0) {
    m_pData.reset();
    m_uCapacity = m_uCount = 0;
    return true;
  }
  std::unique_ptr<CMapPos[]> fresh(new (std::nothrow) CMapPos[n]);
  if (!fresh) return false;
  // Keep is clipped to the new size and to the old count, so the copy never reads past the old
  // positions or writes past the new buffer. Shrinking can therefore lower the count. If the
  // nothrow allocation fails, the old buffer and count are untouched.
  keep = std::min({keep, n, m_uCount});
  if (m_pData) std::copy(m_pData.get(), m_pData.get() + keep, fresh.get());
  m_pData = std::move(fresh);
  m_uCapacity = n;
  m_uCount = keep;
  return true;
}

void CPosList::Reserve(uint16_t n) {
  Clear();
  Reallocate(n, 0);
}

void CPosList::CopyFrom(const CMapPos* positions, uint16_t n) {
  Clear();
  // With n = 0 the list is left without a buffer and nothing is read from positions.
  if (n == 0 || !Reallocate(n, 0)) return;
  std::copy(positions, positions + n, m_pData.get());
  m_uCount = n;
}

void CPosList::Clear() {
  m_pData.reset();
  m_uCount = m_uCapacity = 0;
}

void CPosList::Append(const CMapPos& p) {
  if (m_uCount >= m_uCapacity) {
    if (m_uCapacity == 0xFFFF) throw CException(0, "CPosList::Append - list full");
    // Capacity 0 grows to 32. Capacity 65,520 grows to 65,535 and no further. If the reallocation
    // fails, the list stays as it was and p is not added.
    const uint16_t grown = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{m_uCapacity} + kGrowth, 0xFFFF));
    if (!Reallocate(grown, m_uCount)) return;
  }
  m_pData[m_uCount++] = p;
}

void CPosList::RemoveDuplicates() {
  if (m_uCount < 2) return;
  // Each position is compared with the last one kept, not its old neighbour: A A B B A becomes A B
  // A. The freed tail is reset to unset positions.
  uint16_t out = 1;
  for (uint16_t i = 1; i < m_uCount; ++i)
    if (m_pData[i] != m_pData[out - 1]) m_pData[out++] = m_pData[i];
  std::fill(m_pData.get() + out, m_pData.get() + m_uCount, CMapPos());
  m_uCount = out;
}

void CPosList::Truncate(uint16_t n) { m_uCount = std::min(n, m_uCapacity); }

uint16_t CPosList::ShrinkToFit() {
  // A count of 0 makes Reallocate(0) free the buffer.
  if (m_uCount < m_uCapacity) Reallocate(m_uCount, m_uCount);
  return m_uCount;
}

uint32_t CPosList::Length() const {
  uint32_t total = 0;
  for (uint16_t i = 1; i < m_uCount; ++i) total += NMapMath::Length(m_pData[i - 1], m_pData[i]);
  return total;
}

bool CPosList::TrimFromEnd(int32_t length, uint16_t keep) {
  int32_t i = int32_t{m_uCount} - 1;
  // i is the index of the last point. Nothing is cut when keep already reaches it or the length is
  // not positive.
  if (int32_t{keep} >= i || length <= 0) return false;
  // 16.16 throughout, held in 64 bits so that long courses cannot overflow.
  int64_t left = int64_t{length} << 16;
  while (i > keep) {
    const CMapPos& from = m_pData[i - 1];
    CMapPos& last = m_pData[i];
    const int32_t dx = from.x - last.x, dy = from.y - last.y;
    const int64_t segment = NMapMath::LengthFixed16(dx, dy);
    // Segments strictly shorter than what is left are dropped whole. An equal length goes to the
    // cut below, which moves the point onto its predecessor, and RemoveDuplicates then merges the
    // two.
    if (segment < left) {
      left -= segment;
      --m_uCount;
      --i;
      continue;
    }
    // A 32.32 share of the segment (at most 1); the point moves by its upper words.
    const int64_t share = static_cast<int64_t>((static_cast<unsigned __int128>(left) << 32) / static_cast<uint64_t>(segment));
    last.x = static_cast<int16_t>(last.x + ((share * dx) >> 32));
    last.y = static_cast<int16_t>(last.y + ((share * dy) >> 32));
    RemoveDuplicates();
    break;
  }
  return true;
}

void CPosList::Save(MemStream& stream) const {
  // A list without a buffer is saved as count 0.
  const uint16_t count = m_pData ? m_uCount : 0;
  stream.WriteU16(count);
  for (uint16_t i = 0; i < count; ++i) m_pData[i].Save(stream);
}

void CPosList::Load(MemStream& stream) {
  Clear();
  const uint16_t count = stream.ReadU16();
  if (count == 0) return;
  // The stream is checked for count × 4 bytes before any memory is taken.
  stream.CheckSize(size_t{count} * 4);
  if (!Reallocate(count, 0)) throw CLoadExeption(kSource, kLineAlloc);
  for (uint16_t i = 0; i < count; ++i) m_pData[i].Load(stream);
  // The count is set only after every position has been read, so a read that throws leaves the
  // list empty.
  m_uCount = count;
}
