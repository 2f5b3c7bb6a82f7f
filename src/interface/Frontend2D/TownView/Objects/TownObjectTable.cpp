/*
 * Stores town objects in a vector indexed by table index and keeps the highest index in use.
 */
#include "Frontend2D/TownView/Objects/TownObjectTable.h"

CTownObjectTable::~CTownObjectTable() = default;

bool CTownObjectTable::PutAt(std::unique_ptr<CTownObject> object, uint32_t index) {
  if (!object || index == 0 || index > 0xFFFF) return false;
  // The extra room saves later resizes; index 250 in a table of 10 entries grows it to 350.
  if (index >= m_objects.size()) m_objects.resize(size_t(index) + 100);
  if (m_objects[index]) return false;
  m_objects[index] = std::move(object);
  if (index > m_highest) m_highest = index;
  return true;
}

void CTownObjectTable::Clear() {
  m_objects.clear();
  m_objects.shrink_to_fit();
  m_highest = m_loaded = 0;
}
