#pragma once
// The town view's table of town objects by 16-bit index (index 0 is never used): the
// templates loaded from ".let" files (1 to the loaded count, kept until the table is cleared)
// and above them the objects placed in the visited town. Once the loaded part is sealed, the
// loaded objects of each record type are listed in index order.

#include <cstdint>
#include <array>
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
  // Destroys the object at the index; an index of the loaded part only with force. The highest
  // index drops to the highest one still in use.
  void RemoveAt(uint32_t index, bool force);
  // The index for a new placed object: the counter's next value in counting mode, else the
  // first empty index from the loaded count on, else the capacity (1 for an empty table).
  uint32_t FreeIndex();
  bool IsCounting() const { return m_counting; }
  void SetCountingMode(bool on, uint32_t start) {
    m_counting = on;
    m_counter = start;
  }
  // The loaded part ends at the highest index; the type lists are built from it.
  void SealLoaded();
  // The index of the n-th loaded object of a record type (0 for none); n below 0 becomes the
  // last, n at or beyond the count the first, and is written back.
  uint32_t NthOfType(uint32_t type, int32_t& n) const;
  uint32_t CountOfType(uint32_t type) const { return type < kTypes ? uint32_t(m_byType[type].size()) : 0; }
  // Every placed object destroyed, the table shrunk to the loaded part (nothing while none is
  // loaded).
  void TruncateToLoaded();
  // Every object destroyed, the table emptied, the loaded count 0, counting mode off.
  virtual void Clear();
  template <class F>
  void ForEachObject(F f) const {
    for (const auto& object : m_objects)
      if (object) f(*object);
  }

  uint32_t HighestIndex() const { return m_highest; }
  uint32_t Capacity() const { return uint32_t(m_objects.size()); }
  uint32_t LoadedCount() const { return m_loaded; }

 static constexpr uint32_t kTypes = 100;

 protected:
  std::vector<std::unique_ptr<CTownObject>> m_objects;
  std::array<std::vector<uint16_t>, kTypes> m_byType;
  bool m_counting = false;
  uint32_t m_counter = 0;
  uint32_t m_highest = 0;
  uint32_t m_loaded = 0;
};
