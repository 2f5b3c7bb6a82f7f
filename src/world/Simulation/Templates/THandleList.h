#pragma once
// An ordered list of handles of one type, saved as an i32 count and the u32 handles.
// Handles of another type read from a save become the unset handle of the list's type.

#include <algorithm>
#include <cstdint>
#include <list>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Templates/MemStream.h"

template <class H>
class THandleList {
 public:
  static constexpr const char* kSource = "simulation/templates/THandleList";
  enum : int32_t { kLineBadCount = 40 };

  using const_iterator = typename std::list<H>::const_iterator;

  void Append(H handle) { m_Handles.push_back(handle); }
  // Appends the handle unless the list holds it already; true when it was appended.
  bool AddUnique(H handle) {
    if (Contains(handle)) return false;
    m_Handles.push_back(handle);
    return true;
  }
  // Puts the handle at the front unless the list holds it already; true when it was put there.
  bool AddFrontUnique(H handle) {
    if (Contains(handle)) return false;
    m_Handles.push_front(handle);
    return true;
  }
  // Moves the first occurrence to the front; false when there is none.
  bool MoveToFront(H handle) {
    const auto it = std::find(m_Handles.begin(), m_Handles.end(), handle);
    if (it == m_Handles.end()) return false;
    m_Handles.splice(m_Handles.begin(), m_Handles, it);
    return true;
  }
  // Removes the first occurrence; false when there is none.
  bool Remove(H handle) {
    const auto it = std::find(m_Handles.begin(), m_Handles.end(), handle);
    if (it == m_Handles.end()) return false;
    m_Handles.erase(it);
    return true;
  }
  bool Contains(H handle) const { return std::find(m_Handles.begin(), m_Handles.end(), handle) != m_Handles.end(); }
  size_t GetCount() const { return m_Handles.size(); }
  const_iterator begin() const { return m_Handles.begin(); }
  const_iterator end() const { return m_Handles.end(); }
  void Clear() { m_Handles.clear(); }
  // Removes the handle at a position; gives the position after it.
  const_iterator Erase(const_iterator it) { return m_Handles.erase(it); }

  void Save(MemStream& stream) const {
    stream.WriteI32(static_cast<int32_t>(m_Handles.size()));
    for (const H& handle : m_Handles) handle.MemoryWrite(stream);
  }
  void Load(MemStream& stream) {
    Clear();
    const int32_t count = stream.ReadI32();
    if (count < 0) throw CLoadExeption(kSource, kLineBadCount);
    stream.CheckSize(static_cast<size_t>(count) * 4);
    for (int32_t i = 0; i < count; ++i) {
      H handle;
      handle.MemoryRead(stream);
      m_Handles.push_back(handle);
    }
  }

 private:
  std::list<H> m_Handles;
};
