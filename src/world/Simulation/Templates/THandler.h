#pragma once
// The table of polymorphic elements addressed by handles (NPCs, missions, letters and
// chronicle entries), with its registry of element types: type id -> {create, read}.
// One serial counter serves the whole table, so a handle is live only while the element
// in its slot still holds exactly that handle. Removed indexes are reused last-in first-out.
//
// TElement has a virtual destructor, `H GetHandle()`, `int32_t GetType()` (its type id) and
// `MemoryWrite(MemStream&)`, which writes its record including its own handle; a read
// function reads such a record back into a new element.

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Templates/Handle.h"
#include "Simulation/Templates/MemStream.h"
#include "kestrand/Exception.h"

// The start of every creation record; each element type appends its own arguments.
struct SCreateRecord {
  int32_t m_iType;
};

template <class TElement, class H>
class THandler {
 public:
  using CreateFn = TElement* (*)(H handle, const SCreateRecord& record);
  using ReadFn = TElement* (*)(MemStream& stream, uint32_t version);

  static constexpr uint16_t kNoSlot = 0xFFFF;
  static constexpr uint16_t kGrowStep = 10;
  static constexpr uint16_t kMaxIndex = 0xFFFD;
  static constexpr const char* kSource = "simulation/templates/THandler";
  enum : int32_t {
    kLineBadHeader = 62,
    kLineUnknownType = 71,
    kLineReadFailed = 74,
    kLineWrongIndex = 79,
    kLineBadChains = 88,
  };

  THandler() = default;
  THandler(const THandler&) = delete;
  THandler& operator=(const THandler&) = delete;
  virtual ~THandler() { Clear(); }

  void RegisterType(int32_t type, CreateFn create, ReadFn read) {
    if (m_Types.count(type)) throw CException(0, "THandler::RegisterType : Trying to register duplicate typeid");
    m_Types[type] = {create, read};
  }
  bool IsRegistered(int32_t type) const { return m_Types.count(type) != 0; }
  // Puts other functions in for a type (registering it when it had none); both null forget it.
  void ReplaceType(int32_t type, CreateFn create, ReadFn read) {
    if (!create && !read)
      m_Types.erase(type);
    else
      m_Types[type] = {create, read};
  }

  // Creates an element of the record's type and gives its handle. The slot is taken
  // before the create function runs (which may create further elements); a create
  // function that fails gives it back, so only the serial counter has moved on.
  H CreateElement(const SCreateRecord& record) {
    if (!IsRegistered(record.m_iType))
      throw CException(0, "THandler::CreateElement - Unknown object type. Creation failed.");
    const H handle = TryCreateElement(record);
    if (handle.GetIndex() == NHandle::kNoIndex)
      throw CException(0, "THandler::CreateElement - Create function returned null pointer");
    return handle;
  }
  // The same, but a type that is not registered, or a create function that declines (gives
  // null), creates nothing and gives the unset handle. What the create function throws goes on.
  H TryCreateElement(const SCreateRecord& record) {
    const auto type = m_Types.find(record.m_iType);
    if (type == m_Types.end()) return H();
    const bool reuse = !m_auFree.empty();
    const uint16_t index = reuse ? m_auFree.back() : m_uCount;
    if (index > kMaxIndex) throw CException(0, "THandler::CreateElement - Table full. Creation failed.");
    // A reused index can lie beyond one growth step once the slots were released.
    while (index >= m_uCapacity) Grow();
    if (reuse) m_auFree.pop_back();
    m_auNext[index] = m_uUsedHead;
    m_uUsedHead = index;
    ++m_uCount;
    const H handle(NHandle::Make(H::kType, index, m_uSerial));
    m_uSerial = static_cast<uint16_t>((m_uSerial + 1) % 2048);
    TElement* element = nullptr;
    try {
      element = type->second.create(handle, record);
    } catch (...) {
      FreeSlot(index);
      throw;
    }
    if (!element) {
      FreeSlot(index);
      return H();
    }
    m_apElements[index] = element;
    return handle;
  }

  TElement* GetElement(H handle) const {
    const uint16_t index = handle.GetIndex();
    if (index >= m_uCapacity) return nullptr;
    TElement* element = m_apElements[index];
    return element && element->GetHandle() == handle ? element : nullptr;
  }

  void RemoveElement(H handle) {
    TElement* element = GetElement(handle);
    if (!element) return;
    m_apElements[handle.GetIndex()] = nullptr;
    FreeSlot(handle.GetIndex());
    delete element;
  }

  // The used chain, newest first.
  TElement* GetFirst() const { return m_uUsedHead < m_uCapacity ? m_apElements[m_uUsedHead] : nullptr; }
  TElement* GetNext(H handle) const {
    const uint16_t index = handle.GetIndex();
    if (index >= m_uCapacity || m_auNext[index] >= m_uCapacity) return nullptr;
    return m_apElements[m_auNext[index]];
  }
  uint16_t GetCount() const { return m_uCount; }
  uint16_t GetCapacity() const { return m_uCapacity; }

  // Deletes every element and forgets every index; the registry stays.
  void Clear() {
    std::vector<TElement*> elements;
    elements.swap(m_apElements);
    ReleaseSlots();
    m_auFree.clear();
    m_uCount = 0;
    m_uSerial = 0;
    for (TElement* element : elements) delete element;
  }

  void MemoryWrite(MemStream& stream) const {
    stream.WriteU16(m_uCapacity);
    stream.WriteU16(m_uCount);
    stream.WriteU16(m_uUsedHead);
    stream.WriteU16(m_uSerial);
    stream.WriteU16(static_cast<uint16_t>(m_auFree.size()));
    for (uint16_t index : m_auFree) stream.WriteU16(index);
    for (uint16_t next : m_auNext) stream.WriteU16(next);
    for (TElement* element : m_apElements) {
      stream.WriteU8(element ? 1 : 0);
      if (!element) continue;
      stream.WriteI32(element->GetType());
      element->MemoryWrite(stream);
    }
  }

  // Throws CLoadExeption at the first inconsistency; a failed load leaves the table empty.
  void MemoryRead(MemStream& stream, uint32_t version) {
    try {
      ReadAll(stream, version);
    } catch (...) {
      Clear();
      throw;
    }
  }

 private:
  struct SType {
    CreateFn create;
    ReadFn read;
  };

  void ReadAll(MemStream& stream, uint32_t version) {
    Clear();
    const uint16_t capacity = stream.ReadU16();
    const uint16_t count = stream.ReadU16();
    const uint16_t usedHead = stream.ReadU16();
    const uint16_t serial = stream.ReadU16();
    const uint16_t freeCount = stream.ReadU16();
    if (serial >= 2048 || capacity > kMaxIndex + 1 || size_t{count} + freeCount > size_t{kMaxIndex} + 1)
      throw CLoadExeption(kSource, kLineBadHeader);
    stream.CheckSize(size_t{2} * (size_t{freeCount} + capacity));
    m_auFree.resize(freeCount);
    for (uint16_t& index : m_auFree) index = stream.ReadU16();
    m_auNext.resize(capacity);
    for (uint16_t& next : m_auNext) next = stream.ReadU16();
    m_apElements.assign(capacity, nullptr);
    m_uCapacity = capacity;
    m_uCount = count;
    m_uUsedHead = usedHead;
    m_uSerial = serial;
    for (uint16_t i = 0; i < m_uCapacity; ++i) {
      if (stream.ReadU8() == 0) continue;
      const auto type = m_Types.find(stream.ReadI32());
      // A damaged save can name any type; that is a load error like any other.
      if (type == m_Types.end()) throw CLoadExeption(kSource, kLineUnknownType);
      TElement* element = type->second.read(stream, version);
      if (!element) throw CLoadExeption(kSource, kLineReadFailed);
      m_apElements[i] = element;
      if (element->GetHandle().GetIndex() != i) throw CLoadExeption(kSource, kLineWrongIndex);
    }
    CheckSlots();
  }

  // Takes a slot off the used chain and puts its index on the free stack; the last one
  // gone releases the slots.
  void FreeSlot(uint16_t index) {
    for (uint16_t* link = &m_uUsedHead; *link < m_uCapacity; link = &m_auNext[*link]) {
      if (*link == index) {
        *link = m_auNext[index];
        break;
      }
    }
    m_auNext[index] = kNoSlot;
    m_auFree.push_back(index);
    if (--m_uCount == 0) ReleaseSlots();
  }
  void Grow() {
    const uint16_t capacity = static_cast<uint16_t>(std::min<uint32_t>(m_uCapacity + kGrowStep, kMaxIndex + 1));
    m_auNext.resize(capacity, kNoSlot);
    m_apElements.resize(capacity, nullptr);
    m_uCapacity = capacity;
  }
  void ReleaseSlots() {
    m_auNext.clear();
    m_auNext.shrink_to_fit();
    m_apElements.clear();
    m_apElements.shrink_to_fit();
    m_uCapacity = 0;
    m_uUsedHead = kNoSlot;
  }
  // A loaded table must be one that creation and removal can make: the count is the
  // number of elements, the used chain holds exactly them, and the free indexes together
  // with the elements' indexes are 0 .. count + free count - 1, each once. Creation then
  // never lands on a live slot and no chain loops.
  void CheckSlots() const {
    const size_t total = size_t{m_uCount} + m_auFree.size();
    std::vector<uint8_t> seen(std::max<size_t>(total, m_uCapacity), 0);
    size_t present = 0;
    for (uint16_t i = 0; i < m_uCapacity; ++i) {
      if (!m_apElements[i]) continue;
      if (i >= total) throw CLoadExeption(kSource, kLineBadChains);
      seen[i] = 1;
      ++present;
    }
    if (present != m_uCount) throw CLoadExeption(kSource, kLineBadChains);
    for (uint16_t index : m_auFree) {
      if (index >= total || seen[index]) throw CLoadExeption(kSource, kLineBadChains);
      seen[index] = 2;
    }
    size_t onChain = 0;
    for (uint16_t i = m_uUsedHead; i < m_uCapacity; i = m_auNext[i]) {
      if (seen[i] != 1) throw CLoadExeption(kSource, kLineBadChains);
      seen[i] = 3;
      ++onChain;
    }
    if (onChain != present) throw CLoadExeption(kSource, kLineBadChains);
  }

  uint16_t m_uCapacity = 0;
  uint16_t m_uCount = 0;
  uint16_t m_uUsedHead = kNoSlot;
  uint16_t m_uSerial = 0;
  std::vector<uint16_t> m_auNext;
  std::vector<uint16_t> m_auFree;
  std::vector<TElement*> m_apElements;
  std::map<int32_t, SType> m_Types;
};
