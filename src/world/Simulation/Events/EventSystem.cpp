#include "Simulation/Events/EventSystem.h"

#include <algorithm>
#include <bit>
#include <iterator>
#include <new>

#include "Base/Refusals.h"
#include "Simulation/Events/LoadExeption.h"
#include "kestrand/Exception.h"

namespace {
CRefusal s_PastDue("EventSystem", "due time not after the world time");
CRefusal s_Stray("EventSystem", "event in a free slot");
}  // namespace

CEventSystem& GetEventSystem() {
  static CEventSystem* system = [] {
    static CEventSystem instance;
    CEventHandle::SetTable(&instance);
    return &instance;
  }();
  return *system;
}

uint32_t CEventHandle::GetDueTime() const {
  const CEventSystem* system = GetTable();
  return system ? system->GetDueTime(*this) : 0;
}

CEventSystem::~CEventSystem() {
  Clear();
  if (CEventHandle::GetTable() == this) CEventHandle::SetTable(nullptr);
}

CEventHandle CEventSystem::AddElement(CEventBase* event) {
  if (!event) throw CException(0, "CEventSystem::AddElement - no event");
  if (!m_pfnClock) throw CException(0, "CEventSystem::AddElement - no world clock");
  const uint32_t now = m_pfnClock();
  if (event->GetDueTime() <= now) {
    s_PastDue.Note([&] {
      return "class " + std::to_string(event->GetType()) + " due " + std::to_string(event->GetDueTime()) +
             " at world time " + std::to_string(now);
    });
    throw CException(0, NKestrand::FormatString("CEventSystem::AddElement - invalid start time %u ( WT: %u ), EventType: %u",
                                                 event->GetDueTime(), now, unsigned{event->GetType()}));
  }
  if (m_uFreeHead >= m_uCapacity) Grow();
  // The index's nodes first: when they cannot be made, nothing has changed.
  m_DueRuns.Reserve();
  const uint16_t slot = m_uFreeHead;
  m_uFreeHead = NextOf(slot);
  const uint32_t serialWord = m_auWords[slot] >> 16;
  const uint32_t bumped = (serialWord & ~NHandle::kSerialMask) | ((serialWord + 1) & NHandle::kSerialMask);
  m_auWords[slot] = (bumped << 16) | NextOf(slot);
  m_apSlots[slot] = event;
  LinkDue(slot, event->GetDueTime());
  return HandleOf(slot);
}

void CEventSystem::Grow() {
  const uint32_t step = m_uGrowStep ? m_uGrowStep : kGrowStep;
  const uint32_t capacity = std::min<uint32_t>(m_uCapacity + step, kMaxCapacity);
  if (capacity <= m_uCapacity) throw CException(0, "CEventSystem::Grow - the event table is full");
  // The table grows by its step (the saved capacity), the storage by doubling, so that a
  // table that fills step by step is not copied at every step. All room is made before
  // anything changes.
  auto makeRoom = [capacity](auto& array) {
    if (array.capacity() < capacity) array.reserve(std::max<size_t>(capacity, 2 * array.capacity()));
  };
  try {
    makeRoom(m_apSlots);
    makeRoom(m_auWords);
    makeRoom(m_auPrev);
    makeRoom(m_auDue);
  } catch (const std::bad_alloc&) {
    throw CLoadExeption(kSource, kLineNoMemory);
  }
  m_apSlots.resize(capacity, nullptr);
  m_auPrev.resize(capacity, kNoSlot);
  m_auDue.resize(capacity, 0);
  for (uint32_t i = m_uCapacity; i < capacity; ++i) m_auWords.push_back(i + 1);
  m_uFreeHead = m_uCapacity;
  m_uCapacity = static_cast<uint16_t>(capacity);
}

void CEventSystem::LinkDue(uint16_t slot, uint32_t due) {
  // First among the events of its time, else before the first event of a later time.
  uint16_t after = m_DueRuns.Find(due);
  if (after == kNoSlot) after = m_DueRuns.FindAfter(due);
  const uint16_t before = after == kNoSlot ? m_uDueTail : m_auPrev[after];
  m_auDue[slot] = due;
  JoinDue(before, slot);
  JoinDue(slot, after);
  m_DueRuns.Set(due, slot);
}

void CEventSystem::JoinDue(uint16_t before, uint16_t after) {
  if (before == kNoSlot)
    m_uDueHead = after;
  else
    SetNext(before, after);
  if (after == kNoSlot)
    m_uDueTail = before;
  else
    m_auPrev[after] = before;
}

void CEventSystem::DetachDue(uint16_t slot) {
  const uint16_t before = m_auPrev[slot], after = NextOf(slot);
  const uint32_t due = m_auDue[slot];
  if (before == kNoSlot || m_auDue[before] != due) {
    // The slot was the first of its time's run: the next one takes its place, or the run ends.
    if (after != kNoSlot && m_auDue[after] == due)
      m_DueRuns.Set(due, after);
    else
      m_DueRuns.Erase(due);
  }
  JoinDue(before, after);
}

void CEventSystem::ReplaceHead() {
  const uint16_t slot = m_uDueHead;
  DetachDue(slot);
  LinkDue(slot, m_apSlots[slot]->GetDueTime());
}

CEventBase* CEventSystem::RemoveElement(CEventHandle handle) {
  if (!IsLive(handle)) return nullptr;
  const uint16_t slot = handle.GetIndex();
  // The running event decides its own fate through the value its Work returns.
  if (slot == m_uDueHead && m_bRunning) return nullptr;
  // A slot holds an event exactly while it is on the due list.
  CEventBase* event = m_apSlots[slot];
  if (!event) return nullptr;
  UnlinkDue(slot);
  m_apSlots[slot] = nullptr;
  return event;
}

void CEventSystem::RunDue(uint32_t now) {
  m_bRunning = true;
  while (m_uDueHead < m_uCapacity) {
    // Work may add events and remove others, but never the head it runs.
    const uint16_t slot = m_uDueHead;
    CEventBase* event = m_apSlots[slot];
    if (now < event->GetDueTime()) break;
    // The index's nodes for a new run of the head, made before its Work runs (which may
    // schedule others, each of them making its own).
    try {
      m_DueRuns.Reserve();
    } catch (...) {
      m_bRunning = false;
      throw;
    }
    try {
      event->RunWork();
    } catch (...) {
      // End the event that threw, so that it cannot throw again on every tick.
      UnlinkDue(slot);
      m_apSlots[slot] = nullptr;
      delete event;
      m_bRunning = false;
      throw;
    }
    if (now < event->GetDueTime()) {
      ReplaceHead();
    } else {
      m_apSlots[slot] = nullptr;
      UnlinkDue(slot);
      delete event;
    }
  }
  m_bRunning = false;
}

CEventBase* CEventSystem::GetElement(CEventHandle handle) const {
  return IsLive(handle) ? m_apSlots[handle.GetIndex()] : nullptr;
}

uint32_t CEventSystem::GetDueTime(CEventHandle handle) const {
  const CEventBase* event = GetElement(handle);
  return event ? event->GetDueTime() : 0;
}

void CEventSystem::NextInDueOrder(CEventHandle& handle) const {
  uint16_t candidate = kNoSlot;
  if (IsLive(handle))
    candidate = NextOf(handle.GetIndex());
  else if (handle == BeforeFirst())
    candidate = m_uDueHead;
  handle = candidate < m_uCapacity && m_apSlots[candidate] ? HandleOf(candidate) : CEventHandle();
}

void CEventSystem::Clear() {
  std::vector<CEventBase*> slots;
  slots.swap(m_apSlots);
  m_auWords.clear();
  m_auWords.shrink_to_fit();
  m_auPrev.clear();
  m_auPrev.shrink_to_fit();
  m_auDue.clear();
  m_auDue.shrink_to_fit();
  m_DueRuns.Clear();
  m_uCapacity = 0;
  m_uFreeHead = 0;
  m_uDueHead = kNoSlot;
  m_uDueTail = kNoSlot;
  m_bRunning = false;
  for (CEventBase* event : slots) delete event;
}

int CEventSystem::Validate() {
  std::vector<uint8_t> marks;
  try {
    marks.assign(m_uCapacity, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  int destroyed = 0;
  for (uint16_t slot = m_uFreeHead; slot < m_uCapacity; slot = NextOf(slot)) {
    if (CEventBase* stray = m_apSlots[slot]) {
      s_Stray.Note([&] { return "class " + std::to_string(stray->GetType()) + " in slot " + std::to_string(slot); });
      m_apSlots[slot] = nullptr;
      delete stray;
      ++destroyed;
    }
    if (marks[slot]) throw CLoadExeption(kSource, kLineFreeListLoops);
    marks[slot] = 1;
  }
  uint32_t lastDue = 0;
  for (uint16_t slot = m_uDueHead; slot < m_uCapacity; slot = NextOf(slot)) {
    if (marks[slot]) throw CLoadExeption(kSource, kLineDueListLoops);
    marks[slot] = 1;
    // RunDue takes the due head's event as given.
    if (!m_apSlots[slot]) throw CLoadExeption(kSource, kLineEmptyDueSlot);
    // The index places events by due time; a list out of that order would be torn apart.
    if (m_apSlots[slot]->GetDueTime() < lastDue) throw CLoadExeption(kSource, kLineDueListOutOfOrder);
    lastDue = m_apSlots[slot]->GetDueTime();
  }
  for (uint8_t mark : marks)
    if (!mark) throw CLoadExeption(kSource, kLineSlotOnNoList);
  return destroyed;
}

void CEventSystem::Save(MemStream& stream) {
  if (m_uCapacity == 0) Clear();
  Validate();
  stream.WriteU16(m_uCapacity);
  stream.WriteU16(m_uFreeHead);
  stream.WriteU16(m_uDueHead);
  stream.WriteU16(m_uGrowStep);
  for (uint16_t slot = 0; slot < m_uCapacity; ++slot) {
    if (m_apSlots[slot])
      m_apSlots[slot]->Write(stream);
    else
      stream.WriteU8(CEventBase::kEmptySlot);
    stream.WriteU32(m_auWords[slot]);
  }
  stream.WriteU8(kEndByte);
  stream.WriteU8(kEndByte);
}

void CEventSystem::Load(MemStream& stream, uint32_t version) {
  const uint16_t growStep = m_uGrowStep;
  try {
    ReadAll(stream, version);
  } catch (...) {
    Clear();
    m_uGrowStep = growStep;
    throw;
  }
}

void CEventSystem::ReadAll(MemStream& stream, uint32_t version) {
  Clear();
  const uint16_t capacity = stream.ReadU16();
  m_uFreeHead = stream.ReadU16();
  m_uDueHead = stream.ReadU16();
  m_uGrowStep = stream.ReadU16();
  if (capacity > kMaxCapacity) throw CLoadExeption(kSource, kLineBadCapacity);
  if (capacity != 0) {
    try {
      m_apSlots.assign(capacity, nullptr);
      m_auWords.assign(capacity, 0);
    } catch (const std::bad_alloc&) {
      throw CLoadExeption(kSource, kLineNoArrays);
    }
    m_uCapacity = capacity;
    for (uint16_t slot = 0; slot < capacity; ++slot) {
      m_apSlots[slot] = CEventBase::Read(stream, version).release();
      m_auWords[slot] = stream.ReadU32();
    }
  }
  Validate();
  RebuildIndex();
  const uint8_t first = stream.ReadU8();
  const uint8_t second = stream.ReadU8();
  if (first != kEndByte || second != kEndByte) throw CLoadExeption(kSource, kLineEndBytes);
}

void CEventSystem::RebuildIndex() {
  m_DueRuns.Clear();
  try {
    m_auPrev.assign(m_uCapacity, kNoSlot);
    m_auDue.assign(m_uCapacity, 0);
    uint16_t before = kNoSlot;
    for (uint16_t slot = m_uDueHead; slot < m_uCapacity; slot = NextOf(slot)) {
      const uint32_t due = m_apSlots[slot]->GetDueTime();
      m_auPrev[slot] = before;
      m_auDue[slot] = due;
      if (before == kNoSlot || m_auDue[before] != due) {
        m_DueRuns.Reserve();
        m_DueRuns.Set(due, slot);
      }
      before = slot;
    }
    m_uDueTail = before;
    // The list ends in kNoSlot, as a list the scheduler built does: an end beyond the table
    // that the table grew over later would name a slot.
    if (before == kNoSlot)
      m_uDueHead = kNoSlot;
    else
      SetNext(before, kNoSlot);
  } catch (const std::bad_alloc&) {
    throw CLoadExeption(kSource, kLineNoArrays);
  }
}

uint16_t CEventSystem::CDueRuns::Find(uint32_t due) const {
  uint32_t node = 0;
  for (int level = 0; level < kLevels; ++level) {
    const uint32_t i = IndexAt(due, level);
    if (!((m_Nodes[node].mask >> i) & 1)) return kNoSlot;
    node = m_Nodes[node].child[i];
  }
  return static_cast<uint16_t>(node);
}

uint16_t CEventSystem::CDueRuns::FindAfter(uint32_t due) const {
  // Down along the time as far as its branches exist, then back up to the first level with
  // a later branch, and down that branch's earliest times.
  uint32_t path[kLevels];
  int level = 0;
  for (uint32_t node = 0;; ++level) {
    path[level] = node;
    const uint32_t i = IndexAt(due, level);
    if (level == kLevels - 1 || !((m_Nodes[node].mask >> i) & 1)) break;
    node = m_Nodes[node].child[i];
  }
  for (;; --level) {
    const uint32_t i = IndexAt(due, level);
    const uint64_t later = i == 63 ? 0 : m_Nodes[path[level]].mask & (~uint64_t{0} << (i + 1));
    if (later) {
      uint32_t node = path[level];
      uint32_t branch = static_cast<uint32_t>(std::countr_zero(later));
      for (; level < kLevels - 1; ++level) {
        node = m_Nodes[node].child[branch];
        branch = static_cast<uint32_t>(std::countr_zero(m_Nodes[node].mask));
      }
      return static_cast<uint16_t>(m_Nodes[node].child[branch]);
    }
    if (level == 0) return kNoSlot;
  }
}

void CEventSystem::CDueRuns::Set(uint32_t due, uint16_t slot) {
  uint32_t node = 0;
  for (int level = 0; level < kLevels - 1; ++level) {
    const uint32_t i = IndexAt(due, level);
    if (!((m_Nodes[node].mask >> i) & 1)) {
      const uint32_t fresh = TakeSpare();
      m_Nodes[node].child[i] = fresh;
      m_Nodes[node].mask |= uint64_t{1} << i;
    }
    node = m_Nodes[node].child[i];
  }
  const uint32_t i = IndexAt(due, kLevels - 1);
  m_Nodes[node].mask |= uint64_t{1} << i;
  m_Nodes[node].child[i] = slot;
}

void CEventSystem::CDueRuns::Erase(uint32_t due) {
  uint32_t path[kLevels];
  uint32_t node = 0;
  for (int level = 0; level < kLevels; ++level) {
    path[level] = node;
    if (level < kLevels - 1) node = m_Nodes[node].child[IndexAt(due, level)];
  }
  // Nodes left without branches become spare; the root stays.
  for (int level = kLevels - 1;; --level) {
    SNode& at = m_Nodes[path[level]];
    at.mask &= ~(uint64_t{1} << IndexAt(due, level));
    if (at.mask != 0 || level == 0) break;
    at.child[0] = m_uSpareHead;
    m_uSpareHead = path[level];
    ++m_uSpare;
  }
}

void CEventSystem::CDueRuns::AddSpare() {
  const size_t first = m_Nodes.size();
  m_Nodes.resize(first + 2 * kPathNodes);
  for (size_t node = first; node < m_Nodes.size(); ++node) {
    m_Nodes[node].child[0] = m_uSpareHead;
    m_uSpareHead = static_cast<uint32_t>(node);
    ++m_uSpare;
  }
}

uint32_t CEventSystem::CDueRuns::TakeSpare() {
  const uint32_t node = m_uSpareHead;
  m_uSpareHead = m_Nodes[node].child[0];
  --m_uSpare;
  m_Nodes[node].mask = 0;
  return node;
}

void CEventSystem::CDueRuns::Clear() {
  m_Nodes.assign(1, SNode{});
  m_uSpareHead = kNoNode;
  m_uSpare = 0;
}

CEventBase* CEventIterator::Next() {
  const CEventSystem& system = GetEventSystem();
  for (;;) {
    system.NextInDueOrder(m_Current);
    CEventBase* event = system.GetElement(m_Current);
    if (!event || m_uFilter == kAnyClass || event->GetType() == m_uFilter) return event;
  }
}
