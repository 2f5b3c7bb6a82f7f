#include "Frontend2D/TownView/Objects/TownObjectTable.h"

#include <algorithm>

#include "Frontend2D/TownView/Objects/TownObjectGfx.h"

CTownObjectTable::~CTownObjectTable() = default;

bool CTownObjectTable::PutAt(std::unique_ptr<CTownObject> object, uint32_t index) {
  if (!object || index == 0 || index > 0xFFFF) return false;
  if (index >= m_objects.size()) m_objects.resize(size_t(index) + 100);
  if (m_objects[index]) return false;
  m_objects[index] = std::move(object);
  if (index > m_highest) m_highest = index;
  return true;
}

void CTownObjectTable::RemoveAt(uint32_t index, bool force) {
  if (index >= m_objects.size() || (!force && index <= m_loaded)) return;
  m_objects[index].reset();
  if (index != m_highest) return;
  while (m_highest > 0 && !m_objects[m_highest]) --m_highest;
}

uint32_t CTownObjectTable::FreeIndex() {
  if (m_counting) return m_counter++;
  for (size_t i = std::max<size_t>(m_loaded, 1); i < m_objects.size(); ++i)
    if (!m_objects[i]) return uint32_t(i);
  return m_objects.empty() ? 1 : uint32_t(m_objects.size());
}

void CTownObjectTable::SealLoaded() {
  m_loaded = m_highest;
  for (auto& list : m_byType) list.clear();
  for (uint32_t i = 1; i <= m_loaded; ++i) {
    const CTownObject* o = m_objects[i].get();
    const CTownObjectGfx* gfx = o ? o->GetGfx() : nullptr;
    const uint32_t type = gfx ? gfx->type : (o ? uint32_t(o->type) : kTypes);
    if (type < kTypes) m_byType[type].push_back(uint16_t(i));
  }
}

uint32_t CTownObjectTable::NthOfType(uint32_t type, int32_t& n) const {
  if (type >= kTypes || m_byType[type].empty()) return 0;
  const auto& list = m_byType[type];
  if (n < 0) n = int32_t(list.size()) - 1;
  if (size_t(n) >= list.size()) n = 0;
  return list[size_t(n)];
}

void CTownObjectTable::TruncateToLoaded() {
  if (m_loaded == 0) return;
  m_objects.resize(size_t(m_loaded) + 1);
  m_highest = m_loaded;
  while (m_highest > 0 && !m_objects[m_highest]) --m_highest;
}

void CTownObjectTable::Clear() {
  for (auto& object : m_objects)
    if (object) object->ReleaseGfx();
  m_objects.clear();
  m_objects.shrink_to_fit();
  for (auto& list : m_byType) list.clear();
  m_highest = m_loaded = 0;
  m_counting = false;
  m_counter = 0;
}
