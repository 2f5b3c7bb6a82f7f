#pragma once
// The game-time event scheduler: one slot table of events threaded by two singly linked
// lists, the free list and the due list, which holds every event in ascending order of
// due time (among equal times, the one scheduled last comes first). The world tick calls
// RunDue once per tick with the new world time.
//
// The due list is the saved form. Beside it each slot keeps its predecessor and its due
// time, and an index of the distinct due times gives the first event of each time's run, so
// that a new or re-scheduled event finds its place and a removed one leaves the list in a
// few word operations, where walking the list would cost time linear in the events waiting.

#include <cstdint>
#include <vector>

#include "Simulation/Events/EventBase.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"

class CEventSystem {
 public:
  using ClockFn = uint32_t (*)();

  static constexpr uint16_t kGrowStep = 32;
  // 2,047 growth steps: indexes 0xFFFE and 0xFFFF must never name a slot.
  static constexpr uint16_t kMaxCapacity = 65504;
  static constexpr uint16_t kNoSlot = 0xFFFF;
  static constexpr uint8_t kEndByte = 81;
  static constexpr const char* kSource = "Simulation\\Events\\EventSystem";
  enum : int32_t {
    kLineBadCapacity = 89,
    kLineNoArrays = 93,
    kLineEndBytes = 125,
    kLineNoMemory = 301,
    kLineFreeListLoops = 545,
    kLineDueListLoops = 564,
    kLineEmptyDueSlot = 570,
    kLineDueListOutOfOrder = 575,
    kLineSlotOnNoList = 581,
  };

  CEventSystem() = default;
  CEventSystem(const CEventSystem&) = delete;
  CEventSystem& operator=(const CEventSystem&) = delete;
  ~CEventSystem();

  // The world's clock, which AddElement checks due times against.
  void SetWorldClock(ClockFn clock) { m_pfnClock = clock; }

  // Takes ownership of the event and gives its handle. A due time not after the world
  // time throws and leaves the event with the caller.
  CEventHandle AddElement(CEventBase* event);
  // Takes the event out and hands it to the caller; null for a stale handle, an event not
  // on the due list, or the event that RunDue is running.
  CEventBase* RemoveElement(CEventHandle handle);
  // Runs every event due at or before `now`. An event whose Work throws is ended before
  // the exception goes on.
  void RunDue(uint32_t now);

  CEventBase* GetElement(CEventHandle handle) const;
  // The earliest event; while RunDue runs, the one being run.
  CEventBase* GetFirst() const { return m_uDueHead < m_uCapacity ? m_apSlots[m_uDueHead] : nullptr; }
  uint32_t GetDueTime(CEventHandle handle) const;
  bool IsRunning() const { return m_bRunning; }
  uint16_t GetCapacity() const { return m_uCapacity; }

  // The position before the first event, where iteration starts.
  static CEventHandle BeforeFirst() { return CEventHandle::Make(0xFFFE, 0); }
  // Moves a handle to the next event in due order, or to the unset handle at the end.
  void NextInDueOrder(CEventHandle& handle) const;

  // Destroys every event; the growth step stays.
  void Clear();
  // Checks the two lists, destroying any event left in a free slot, and gives the number of
  // those destroyed; throws CLoadExeption when a list loops, a slot lies on both or on
  // neither, a due slot has no event or the due list is not in ascending order of due time.
  int Validate();

  void Save(MemStream& stream);
  // A failed load leaves the table empty, with the growth step it had.
  void Load(MemStream& stream, uint32_t version);

 private:
  uint16_t NextOf(uint16_t slot) const { return static_cast<uint16_t>(m_auWords[slot]); }
  void SetNext(uint16_t slot, uint16_t next) { m_auWords[slot] = (m_auWords[slot] & 0xFFFF0000u) | next; }
  uint16_t SerialOf(uint16_t slot) const { return static_cast<uint16_t>(m_auWords[slot] >> 16) & NHandle::kSerialMask; }
  CEventHandle HandleOf(uint16_t slot) const { return CEventHandle::Make(slot, SerialOf(slot)); }
  bool IsLive(CEventHandle handle) const {
    return handle.GetIndex() < m_uCapacity && SerialOf(handle.GetIndex()) == handle.GetSerial();
  }
  void PushFree(uint16_t slot) {
    SetNext(slot, m_uFreeHead);
    m_uFreeHead = slot;
  }
  // The distinct due times of the waiting events, each with the slot that comes first among
  // the events of that time: a trie of 64-way bitmap nodes over the 32 bits of the time (the
  // top level takes two bits, five levels take six), so that a time's run and the next later
  // run are found by a few mask operations on nodes that are hot for times close together.
  class CDueRuns {
   public:
    CDueRuns() { Clear(); }
    // The first slot of the run of `due`, or kNoSlot.
    uint16_t Find(uint32_t due) const;
    // The first slot of the earliest run after `due`, or kNoSlot.
    uint16_t FindAfter(uint32_t due) const;
    // Makes the slot the first of the run of `due`, adding the run when there is none; takes
    // at most kPathNodes nodes from the spare ones, never allocating.
    void Set(uint32_t due, uint16_t slot);
    // Drops the run of `due`, which must exist.
    void Erase(uint32_t due);
    // Makes sure that two Sets in a row find their nodes; throws std::bad_alloc otherwise.
    void Reserve() {
      if (m_uSpare < 2 * kPathNodes) AddSpare();
    }
    void Clear();

   private:
    static constexpr int kLevels = 6;
    static constexpr uint32_t kPathNodes = kLevels - 1;  // every level but the root's
    static constexpr uint32_t kNoNode = 0xFFFFFFFF;
    static uint32_t IndexAt(uint32_t due, int level) { return (due >> (30 - 6 * level)) & 63; }
    struct SNode {
      uint64_t mask = 0;
      // Below the last level the child nodes; on it the first slots. A spare node links the
      // next spare one in child[0].
      uint32_t child[64];
    };
    void AddSpare();
    uint32_t TakeSpare();

    std::vector<SNode> m_Nodes;  // node 0 is the root
    uint32_t m_uSpareHead = kNoNode;
    uint32_t m_uSpare = 0;
  };

  // Links a slot that is on no list into the due list, first among the events of its time.
  void LinkDue(uint16_t slot, uint32_t due);
  // Takes a slot off the due list.
  void DetachDue(uint16_t slot);
  // Makes `after` follow `before` on the due list; kNoSlot stands for the list's ends.
  void JoinDue(uint16_t before, uint16_t after);
  // Takes a slot with an event off the due list, onto the free list.
  void UnlinkDue(uint16_t slot) {
    DetachDue(slot);
    PushFree(slot);
  }
  // Moves the due head, whose event asked for another run, to the place of its new due time.
  void ReplaceHead();
  void RebuildIndex();
  void Grow();
  void ReadAll(MemStream& stream, uint32_t version);

  std::vector<CEventBase*> m_apSlots;
  // Per slot: low 16 bits the next link, high 16 bits the serial word.
  std::vector<uint32_t> m_auWords;
  // Per slot on the due list: the slot before it (kNoSlot for the head) and its due time.
  std::vector<uint16_t> m_auPrev;
  std::vector<uint32_t> m_auDue;
  CDueRuns m_DueRuns;
  uint16_t m_uDueTail = kNoSlot;
  uint16_t m_uCapacity = 0;
  uint16_t m_uFreeHead = 0;
  uint16_t m_uDueHead = kNoSlot;
  uint16_t m_uGrowStep = kGrowStep;
  bool m_bRunning = false;
  ClockFn m_pfnClock = nullptr;
};

// The single scheduler, created empty on first use; CEventHandle resolves through it.
CEventSystem& GetEventSystem();

// Visits the scheduled events in due order, optionally only those of one class.
class CEventIterator {
 public:
  static constexpr uint8_t kAnyClass = 255;

  explicit CEventIterator(uint8_t classFilter = kAnyClass) : m_uFilter(classFilter) {}
  // The next event of the filter's class, or null at the end (also once the event the
  // iterator stands on has been removed).
  CEventBase* Next();
  // The handle of the event Next gave last.
  CEventHandle GetHandle() const { return m_Current; }

 private:
  CEventHandle m_Current = CEventSystem::BeforeFirst();
  uint8_t m_uFilter;
};
