#pragma once
// The town view's table of town objects by 16-bit index (index 0 is never used): the
// templates loaded from ".let" files (1 to the loaded count, kept until the table is cleared)
// and above them the objects placed in the visited town. The view reads objects by index,
// stores them at an index and clears the whole table when it resets; the loading, the type
// lists and the rest of the table's bookkeeping belong to the town objects.

#include <cstdint>
#include <memory>
#include <vector>

#include "Frontend2D/TownView/Objects/TownObject.h"

class CTownObjectTable {
 public:
  CTownObjectTable() = default;
  virtual ~CTownObjectTable();
  CTownObjectTable(const CTownObjectTable&) = delete;
  CTownObjectTable& operator=(const CTownObjectTable&) = delete;

  // The object at the index; null for an empty or unknown index.
  CTownObject* GetObject(uint32_t index) const {
    return index < m_objects.size() ? m_objects[index].get() : nullptr;
  }
  // Stores the object at an empty index other than 0, growing the table to index + 100
  // entries when the index lies beyond it; the highest index follows. False (the object is
  // destroyed) for index 0 or an index in use.
  bool PutAt(std::unique_ptr<CTownObject> object, uint32_t index);
  // Every object destroyed, the table emptied, the loaded count 0.
  virtual void Clear();
  template <class F>
  void ForEachObject(F f) const {
    for (const auto& object : m_objects)
      if (object) f(*object);
  }

  uint32_t HighestIndex() const { return m_highest; }
  uint32_t Capacity() const { return uint32_t(m_objects.size()); }
  uint32_t LoadedCount() const { return m_loaded; }

 protected:
  std::vector<std::unique_ptr<CTownObject>> m_objects;
  uint32_t m_highest = 0;
  uint32_t m_loaded = 0;
};
