#pragma once
// One object table of the world (towns, convoys, ships, traders, ...). The world owns it and
// decides when it is emptied and in which order it is walked; the object class belongs to the
// subsystem that defines it, and only there is the class complete. That subsystem therefore
// makes the table, once, from its own source: `GetWelt().Towns().Install<SimuArrayFixed<CStadt,
// CStadtHandle>>()`. Until then the table does not exist and every walk finds nothing.
//
// The walks go along the table's used chain by slot and hand each live object's handle to the
// step, so they need nothing of the object class. A table that does not exist saves the form
// of an empty table and reads back only that.

#include <type_traits>
#include <utility>

#include "Simulation/Templates/SimuArrayBase.h"

template <class T, class H>
class SimuArrayFixed;

// Whether a table holds its objects by pointer (SimuArrayFixed): its lookup by handle then
// needs nothing of the object class and may be made inline anywhere.
template <class TTable>
inline constexpr bool kHoldsObjectsByPointer = false;
template <class T, class H>
inline constexpr bool kHoldsObjectsByPointer<SimuArrayFixed<T, H>> = true;

template <class H>
class TWorldTable {
 public:
  static constexpr const char* kSource = "Simulation/WorldTable";
  enum : int32_t { kLineHoldsObjects = 61, kLineEndByte = 63 };

  TWorldTable() = default;
  TWorldTable(const TWorldTable&) = delete;
  TWorldTable& operator=(const TWorldTable&) = delete;
  ~TWorldTable() { Uninstall(); }

  // Makes the table (deleting one made before) and gives it. TTable is any slot table over
  // handles H; when it is the table the handles resolve through, they are pointed at it.
  template <class TTable, class... Args>
  TTable& Install(Args&&... args) {
    static_assert(std::is_base_of_v<SimuArrayBase, TTable>, "a world table is a slot table");
    Uninstall();
    TTable* table = new TTable(std::forward<Args>(args)...);
    m_pTable = table;
    m_pBase = table;
    m_pfnDelete = [](void* t) { delete static_cast<TTable*>(t); };
    m_pfnClear = [](void* t) { static_cast<TTable*>(t)->Clear(); };
    m_pfnIsLive = [](void* t, H handle) { return static_cast<TTable*>(t)->Get(handle) != nullptr; };
    m_pfnSave = [](void* t, MemStream& stream) { static_cast<TTable*>(t)->Save(stream); };
    m_pfnLoad = [](void* t, MemStream& stream, uint32_t version) { static_cast<TTable*>(t)->Load(stream, version); };
    if constexpr (std::is_same_v<TTable, typename H::Table>) {
      H::SetTable(table);
      m_bResolves = true;
    }
    return *table;
  }
  void Uninstall() {
    if (!m_pTable) return;
    if (m_bResolves) SetHandleTable(nullptr);
    m_pfnDelete(m_pTable);
    m_pTable = nullptr;
    m_pBase = nullptr;
    m_bResolves = false;
  }
  bool IsInstalled() const { return m_pTable != nullptr; }

  // Empties the table (its objects are deleted); nothing when it does not exist.
  void Clear() {
    if (m_pTable) m_pfnClear(m_pTable);
  }
  bool IsEmpty() const { return !m_pBase || m_pBase->GetUsedHead() >= m_pBase->GetCapacity(); }
  // True when the handle names an object of the table.
  bool IsLive(H handle) const {
    // The walks ask this of every convoy on every tick: when the handles resolve through this
    // very table and it holds its objects by pointer, the handle's own lookup answers, without
    // the call through the table's function.
    if constexpr (kHoldsObjectsByPointer<typename H::Table>) {
      if (m_pTable && H::GetTable() == m_pTable) return handle.Get() != nullptr;
    }
    return m_pTable && m_pfnIsLive(m_pTable, handle);
  }

  // The table's save form. Loading throws CLoadExeption at the first inconsistency and leaves
  // the table empty then.
  void Save(MemStream& stream) {
    if (m_pTable)
      m_pfnSave(m_pTable, stream);
    else
      SimuArrayBase::WriteEmptyForm(stream);
  }
  void Load(MemStream& stream, uint32_t version) {
    if (m_pTable)
      m_pfnLoad(m_pTable, stream, version);
    else
      SimuArrayBase::ReadEmptyForm(stream, kSource, kLineHoldsObjects, kLineEndByte);
  }

  // Visits every object in used-chain order. The step may remove the object it is given (the
  // next one is taken first) and may add objects (they are not visited in this walk). A step
  // that removes or replaces the object that is to come next ends the walk: the chain it
  // stood on is gone. A step that gives bool ends the walk by returning false.
  template <class FStep>
  void WalkTakingNextFirst(FStep&& step) const {
    H current = First();
    while (IsLive(current)) {
      const H next = NextOf(current);
      if (!Continue(step, current)) return;
      current = next;
    }
  }
  // The same, but the next object is found after the step, from the object just stepped. A
  // step that removes its own object leaves its place on the used chain to the link that took
  // it over: the previous object's (or the head, for the first), so the objects after it are
  // still visited; the free chain is never followed. A step that removes the previous object
  // as well ends the walk: the place can no longer be found.
  template <class FStep>
  void WalkTakingNextAfter(FStep&& step) const {
    H previous;
    bool first = true;
    for (H current = First(); IsLive(current);) {
      if (!Continue(step, current)) return;
      if (IsLive(current)) {
        previous = current;
        first = false;
        current = NextOf(current);
      } else if (first) {
        current = First();
      } else if (IsLive(previous)) {
        current = NextOf(previous);
      } else {
        return;
      }
    }
  }

 private:
  static void SetHandleTable(std::nullptr_t) {
    if constexpr (requires { H::SetTable(nullptr); }) H::SetTable(nullptr);
  }
  H SlotHandle(uint16_t slot) const {
    return slot < m_pBase->GetCapacity() ? H::Make(slot, m_pBase->GetSlotSerial(slot)) : H();
  }
  H First() const { return m_pBase ? SlotHandle(m_pBase->GetUsedHead()) : H(); }
  H NextOf(H handle) const { return SlotHandle(m_pBase->GetNextSlot(handle.GetIndex())); }
  template <class FStep>
  static bool Continue(FStep& step, H handle) {
    if constexpr (std::is_same_v<decltype(step(handle)), bool>)
      return step(handle);
    else
      step(handle);
    return true;
  }

  void* m_pTable = nullptr;
  SimuArrayBase* m_pBase = nullptr;
  bool m_bResolves = false;
  void (*m_pfnDelete)(void*) = nullptr;
  void (*m_pfnClear)(void*) = nullptr;
  bool (*m_pfnIsLive)(void*, H) = nullptr;
  void (*m_pfnSave)(void*, MemStream&) = nullptr;
  void (*m_pfnLoad)(void*, MemStream&, uint32_t) = nullptr;
};
