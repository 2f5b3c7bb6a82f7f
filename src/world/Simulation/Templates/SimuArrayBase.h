#pragma once
// The slot chains shared by the object tables: every slot below the capacity lies on
// exactly one of two singly linked chains, the free chain and the used chain (newest
// first); a link not below the capacity ends a chain. Each slot also has a serial word
// whose low 11 bits are bumped whenever the slot is handed out, so that handles of
// removed objects go stale. `SimuArrayOwner` adds the owned object pointers that the
// tables of separately allocated and of polymorphic objects share, `SimuArrayRecords` the
// records by value of the other two.

#include <cstdint>
#include <new>
#include <vector>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Templates/Handle.h"
#include "Simulation/Templates/MemStream.h"

class SimuArrayBase {
 public:
  static constexpr uint16_t kMaxCapacity = 0xFFFE;
  static constexpr uint16_t kNoSlot = 0xFFFF;
  static constexpr uint16_t kDefaultGrowStep = 32;
  // The end byte of the tables addressed by handles.
  static constexpr uint8_t kHandleTableEndByte = 101;
  // Slot membership found by CheckChains.
  enum : uint8_t { kOnNoChain = 0, kOnFreeChain = 1, kOnUsedChain = 2 };

  uint16_t GetCapacity() const { return m_uCapacity; }
  uint16_t GetFreeHead() const { return m_uFreeHead; }
  uint16_t GetUsedHead() const { return m_uUsedHead; }
  uint16_t GetGrowStep() const { return m_uGrowStep; }
  // Slots added the next time the table grows.
  void SetGrowStep(uint16_t step) { m_uGrowStep = step; }
  // The slot after `index` on its chain, or kNoSlot.
  uint16_t GetNextSlot(uint16_t index) const {
    return index < m_uCapacity && m_auNext[index] < m_uCapacity ? m_auNext[index] : kNoSlot;
  }
  // The serial a handle of the slot's current object carries (0 for a slot outside the table).
  uint16_t GetSlotSerial(uint16_t index) const {
    return index < m_uCapacity ? static_cast<uint16_t>(m_auSerial[index] & NHandle::kSerialMask) : 0;
  }
  // A stamp that changes whenever an object of the table comes or goes, or the table is
  // emptied or loaded; no two states of any tables share one, and none is 0. Objects resolved
  // from handles stay where they were, and the same handles resolve to them, while the stamp
  // stands (records held by value move only when the table grows for a new one).
  uint64_t GetStamp() const { return m_uStamp; }

  // The save form of a handle table without slots (the header of an empty table with the
  // default grow step, and the end byte 101), for a table the program does not have.
  static void WriteEmptyForm(MemStream& stream);
  // Reads a table's save form that must be empty: any capacity but 0 throws (source,
  // holdsObjects), a wrong end byte (source, badEndByte). Free head, used head and grow step
  // mean nothing in an empty table and are not checked.
  static void ReadEmptyForm(MemStream& stream, const char* source, int32_t holdsObjects, int32_t badEndByte);

 protected:
  explicit SimuArrayBase(uint16_t growStep) : m_uGrowStep(growStep) {}
  // Every change of the table's objects or chains takes a new stamp.
  void Restamp() { m_uStamp = ++s_uLastStamp; }

  // Makes sure the free head names a slot, growing the chains (and, through
  // `resizeObjects(newCapacity)`, the caller's own arrays) when none is free. Gives the
  // free head, or kNoSlot when the table is at its largest and full.
  template <class FResize>
  uint16_t AcquireSlot(FResize&& resizeObjects) {
    if (m_uFreeHead >= m_uCapacity) {
      const uint16_t grown = GrownCapacity();
      if (grown == m_uCapacity) return kNoSlot;
      resizeObjects(grown);
      ExtendChains(grown);
    }
    return m_uFreeHead;
  }
  // The serial the free head gets when it is taken.
  uint16_t NextSerial(uint16_t slot) const { return BumpSerial(m_auSerial[slot]) & NHandle::kSerialMask; }
  // Moves the free head to the front of the used chain and bumps its serial.
  void TakeFreeHead();
  bool SerialMatches(uint16_t index, uint16_t serial) const {
    return index < m_uCapacity && (m_auSerial[index] & NHandle::kSerialMask) == serial;
  }
  // Takes `index` off the used chain onto the front of the free chain; false when the
  // used chain does not hold it.
  bool UnlinkUsed(uint16_t index);
  // Capacity 0, no slots, free head 0, used head 0xFFFF; the grow step stays.
  void ResetChains();

  // The save form of one table kind: its source name, its end byte, whether its slots
  // carry serials (slot words) or only next links, and the lines of its load checks.
  struct SSaveForm {
    const char* source;
    uint8_t endByte;
    bool serials;
    int32_t badCapacity;
    int32_t noChains;
    int32_t noObjects;
    int32_t badPresence = 0;  // tables with a presence byte per slot
    int32_t badChains;
    int32_t badEndByte;
  };

  // The header words (capacity, free head, used head, grow step) and the chains; a table
  // without slots is cleared first (through `clear`), so that it saves as the bare header.
  template <class FClear>
  void SaveChains(MemStream& stream, bool serials, FClear&& clear) {
    if (m_uCapacity == 0) clear();
    WriteHeader(stream);
    if (serials)
      WriteSlotWords(stream);
    else
      WriteLinks(stream);
  }
  // Runs a table's whole reader; a failed load leaves the table empty (through `clear`),
  // with the grow step it had, so that it is safe to use and nothing leaks.
  template <class FRead, class FClear>
  void LoadOrEmpty(FRead&& read, FClear&& clear) {
    const uint16_t growStep = m_uGrowStep;
    try {
      read();
    } catch (...) {
      clear();
      m_uGrowStep = growStep;
      throw;
    }
  }
  // Reads the header and sizes the chain arrays; gives the capacity, which the loader sets
  // only once its own arrays have that size too, so that every state on the way is safe.
  uint16_t BeginLoad(MemStream& stream, const SSaveForm& form);
  // Reads the chains of the capacity set.
  void ReadChains(MemStream& stream, const SSaveForm& form);
  void EndLoad(MemStream& stream, const SSaveForm& form);
  // Checks loaded chains: no chain loops, no slot on both chains, no slot on neither.
  // Throws (source, line) on the first fault; gives each slot's chain.
  std::vector<uint8_t> CheckChains(const char* source, int32_t line) const;

  uint16_t m_uCapacity = 0;
  uint16_t m_uFreeHead = 0;
  uint16_t m_uUsedHead = kNoSlot;
  uint16_t m_uGrowStep;
  std::vector<uint16_t> m_auNext;
  std::vector<uint16_t> m_auSerial;

 private:
  static inline uint64_t s_uLastStamp = 0;
  uint64_t m_uStamp = ++s_uLastStamp;

  void WriteHeader(MemStream& stream) const;
  // Slot words: u16 next and u16 serial word per slot.
  void WriteSlotWords(MemStream& stream) const;
  // Next links only, for tables without serials.
  void WriteLinks(MemStream& stream) const;
  static uint16_t BumpSerial(uint16_t word) {
    return static_cast<uint16_t>((word & ~NHandle::kSerialMask) | ((word + 1) & NHandle::kSerialMask));
  }
  uint16_t GrownCapacity() const;
  void ExtendChains(uint16_t newCapacity);
};

// Resizes a loaded array, turning an allocation failure into the loader's exception.
template <class V>
void ResizeForLoad(V& array, size_t count, const char* source, int32_t line) {
  try {
    array.resize(count);
  } catch (const std::bad_alloc&) {
    throw CLoadExeption(source, line);
  }
}

// Slots that own one heap object each (null = free), addressed by handles of type H.
// T provides `H GetHandle()`; deleting a T through T* must be right.
template <class T, class H>
class SimuArrayOwner : public SimuArrayBase {
 public:
  SimuArrayOwner(const SimuArrayOwner&) = delete;
  SimuArrayOwner& operator=(const SimuArrayOwner&) = delete;
  ~SimuArrayOwner() { Clear(); }

  T* Get(H handle) const {
    const uint16_t index = handle.GetIndex();
    return SerialMatches(index, handle.GetSerial()) ? m_apObjects[index] : nullptr;
  }
  // Deletes the object of a live handle and frees its slot; stale handles do nothing.
  void Remove(H handle) {
    const uint16_t index = handle.GetIndex();
    if (!SerialMatches(index, handle.GetSerial())) return;
    delete m_apObjects[index];
    m_apObjects[index] = nullptr;
    UnlinkUsed(index);
  }
  // The used chain, newest first. Take the next object before removing the current one.
  T* First() const { return m_uUsedHead < m_uCapacity ? m_apObjects[m_uUsedHead] : nullptr; }
  T* Next(H handle) const {
    const uint16_t next = GetNextSlot(handle.GetIndex());
    return next != kNoSlot ? m_apObjects[next] : nullptr;
  }
  void Clear() {
    for (T* object : m_apObjects) delete object;
    m_apObjects.clear();
    m_apObjects.shrink_to_fit();
    ResetChains();
  }

 protected:
  explicit SimuArrayOwner(uint16_t growStep) : SimuArrayBase(growStep) {}

  // Takes a slot for an object made by `make(handle)`; the unset handle when the table is
  // full. The slot is changed only once the object exists.
  template <class FMake>
  H Place(FMake&& make) {
    const uint16_t slot = AcquireSlot([this](uint16_t capacity) { m_apObjects.resize(capacity, nullptr); });
    if (slot == kNoSlot) return H();
    const H handle(NHandle::Make(H::kType, slot, NextSerial(slot)));
    T* object = make(handle);
    delete m_apObjects[slot];  // a free slot can still hold a loaded object
    m_apObjects[slot] = object;
    TakeFreeHead();
    return handle;
  }

  // Header, slot words, per slot byte 0 or byte 1 and `write(object)`, end byte.
  template <class FWrite>
  void SaveSlots(MemStream& stream, const SSaveForm& form, FWrite&& write) {
    SaveChains(stream, form.serials, [this] { Clear(); });
    for (T* object : m_apObjects) {
      stream.WriteU8(object ? 1 : 0);
      if (object) write(*object);
    }
    stream.WriteU8(form.endByte);
  }
  // The same read back; `read(index, slot)` makes the object, stores it in `slot` before
  // it reads anything more (so that nothing leaks), and reads it. Afterwards the used
  // chain must hold exactly the slots that have an object.
  template <class FRead>
  void LoadSlots(MemStream& stream, const SSaveForm& form, FRead&& read) {
    LoadOrEmpty(
        [&] {
          Clear();
          const uint16_t capacity = BeginLoad(stream, form);
          if (capacity != 0) {
            ResizeForLoad(m_apObjects, capacity, form.source, form.noObjects);
            m_uCapacity = capacity;
            ReadChains(stream, form);
            for (uint16_t i = 0; i < capacity; ++i) {
              const uint8_t present = stream.ReadU8();
              if (present == 0) continue;
              if (present != 1) throw CLoadExeption(form.source, form.badPresence);
              read(i, m_apObjects[i]);
            }
            const std::vector<uint8_t> chain = CheckChains(form.source, form.badChains);
            for (uint16_t i = 0; i < capacity; ++i)
              if ((chain[i] == kOnUsedChain) != (m_apObjects[i] != nullptr))
                throw CLoadExeption(form.source, form.badChains);
          }
          EndLoad(stream, form);
        },
        [this] { Clear(); });
  }

  std::vector<T*> m_apObjects;
};

// Records held by value beside the chains (SimuArrayDyn, SimuArrayLocal). T is a plain,
// default-constructible and copyable record with `Save(MemStream&)` and
// `Load(MemStream&, uint32_t version)`.
template <class T>
class SimuArrayRecords : public SimuArrayBase {
 public:
  void Clear() {
    m_aRecords.clear();
    m_aRecords.shrink_to_fit();
    ResetChains();
  }

 protected:
  explicit SimuArrayRecords(uint16_t growStep) : SimuArrayBase(growStep) {}

  // Header, chains, every record (free ones too), end byte.
  void SaveRecords(MemStream& stream, const SSaveForm& form) {
    SaveChains(stream, form.serials, [this] { Clear(); });
    for (T& record : m_aRecords) record.Save(stream);
    stream.WriteU8(form.endByte);
  }
  // `check(chains)` then sees the records with each slot's chain (CheckChains) and throws
  // when they do not fit the chains.
  template <class FCheck>
  void LoadRecords(MemStream& stream, uint32_t version, const SSaveForm& form, FCheck&& check) {
    LoadOrEmpty(
        [&] {
          Clear();
          const uint16_t capacity = BeginLoad(stream, form);
          if (capacity != 0) {
            ResizeForLoad(m_aRecords, capacity, form.source, form.noObjects);
            m_uCapacity = capacity;
            ReadChains(stream, form);
            const std::vector<uint8_t> chains = CheckChains(form.source, form.badChains);
            for (T& record : m_aRecords) record.Load(stream, version);
            check(chains);
          }
          EndLoad(stream, form);
        },
        [this] { Clear(); });
  }
  void LoadRecords(MemStream& stream, uint32_t version, const SSaveForm& form) {
    LoadRecords(stream, version, form, [](const std::vector<uint8_t>&) {});
  }

  std::vector<T> m_aRecords;
};
