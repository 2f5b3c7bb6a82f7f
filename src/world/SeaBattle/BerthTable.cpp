/*
 * Assigns harbour berths to ship ids. Init sets how many places are in use. Insert prefers the
 * most recently freed berth, then any free one, then displaces a ship of lower kind. The displaced
 * id simply loses its key, so Find no longer returns a berth for it.
 */
#include "SeaBattle/BerthTable.h"

#include <algorithm>

void CBerthTable::Clear() {
  m_iCount = 0;
  m_iLastFreed = 0;
  std::fill(m_aiKey, m_aiKey + kBerths, kFree);
  std::fill(m_aiKind, m_aiKind + kBerths, 0);
}

void CBerthTable::Init(int32_t n, const SPlace* places) {
  Clear();
  // A null place array leaves no berths in use.
  m_iCount = places ? std::clamp(n, 0, kBerths) : 0;
  std::copy(places, places + m_iCount, m_aBerths);
}

// The direction counts 45-degree steps, converted to radians; direction 2 gives about 1.5708.
float CBerthTable::GetHeading() const { return static_cast<float>(m_iDirection * 45 * 0.01745328888888889); }

void CBerthTable::Take(int32_t berth, int32_t id, int32_t kind) {
  m_aiKey[berth] = id;
  m_aiKind[berth] = kind;
}

int32_t CBerthTable::Insert(int32_t id, int32_t kind) {
  // The berth freed last goes first, but only while it is one of the berths in use.
  if (m_iLastFreed < m_iCount && m_aiKey[m_iLastFreed] == kFree) {
    Take(m_iLastFreed, id, kind);
    return m_iLastFreed;
  }
  for (int32_t i = 0; i < m_iCount; ++i)
    if (m_aiKey[i] == kFree) {
      Take(i, id, kind);
      return i;
    }
  // Only kinds 1..5 may displace; an equal kind never does.
  if (kind < 1 || kind > 5) return -1;
  for (int32_t i = 0; i < m_iCount; ++i)
    if (m_aiKind[i] < kind) {
      Take(i, id, kind);
      return i;
    }
  return -1;
}

int32_t CBerthTable::Remove(int32_t id) {
  const int32_t berth = Find(id);
  if (berth < 0) return m_iCount;
  m_aiKey[berth] = kFree;
  m_iLastFreed = berth;
  return berth;
}

// Searches all 256 keys, not just those in use; an id of kFree matches the first free berth.
int32_t CBerthTable::Find(int32_t id) const {
  for (int32_t i = 0; i < kBerths; ++i)
    if (m_aiKey[i] == id) return i;
  return -1;
}
