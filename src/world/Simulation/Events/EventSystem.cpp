#include "Simulation/Events/EventSystem.h"

#include <algorithm>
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
  const uint16_t slot = m_uFreeHead;
  // The index entry first: when it cannot be made, nothing has changed.
  const DueIndex::iterator entry = m_DueIndex.insert({event->GetDueTime(), m_iNextOrder, slot}).first;
  --m_iNextOrder;
  m_uFreeHead = NextOf(slot);
  const uint32_t serialWord = m_auWords[slot] >> 16;
  const uint32_t bumped = (serialWord & ~NHandle::kSerialMask) | ((serialWord + 1) & NHandle::kSerialMask);
  m_auWords[slot] = (bumped << 16) | NextOf(slot);
  m_apSlots[slot] = event;
  m_aIndexed[slot] = entry;
  LinkDue(entry);
  return HandleOf(slot);
}

void CEventSystem::Grow() {
  const uint32_t step = m_uGrowStep ? m_uGrowStep : kGrowStep;
  const uint32_t capacity = std::min<uint32_t>(m_uCapacity + step, kMaxCapacity);
  if (capacity <= m_uCapacity) throw CException(0, "CEventSystem::Grow - the event table is full");
  std::vector<CEventBase*> slots;
  std::vector<uint32_t> words;
  std::vector<DueIndex::iterator> indexed;
  try {
    slots.resize(capacity, nullptr);
    words.resize(capacity);
    indexed.resize(capacity, m_DueIndex.end());
  } catch (const std::bad_alloc&) {
    throw CLoadExeption(kSource, kLineNoMemory);
  }
  for (uint32_t i = 0; i < m_uCapacity; ++i) {
    slots[i] = m_apSlots[i];
    words[i] = m_auWords[i];
    indexed[i] = m_aIndexed[i];
  }
  for (uint32_t i = m_uCapacity; i < capacity; ++i) words[i] = i + 1;
  m_apSlots.swap(slots);
  m_auWords.swap(words);
  m_aIndexed.swap(indexed);
  m_uFreeHead = m_uCapacity;
  m_uCapacity = static_cast<uint16_t>(capacity);
}

void CEventSystem::LinkDue(DueIndex::iterator entry) {
  const uint16_t slot = entry->slot;
  if (entry == m_DueIndex.begin()) {
    SetNext(slot, m_uDueHead);
    m_uDueHead = slot;
  } else {
    const uint16_t before = std::prev(entry)->slot;
    SetNext(slot, NextOf(before));
    SetNext(before, slot);
  }
}

void CEventSystem::UnlinkDue(uint16_t slot) {
  const DueIndex::iterator entry = m_aIndexed[slot];
  if (entry == m_DueIndex.begin())
    m_uDueHead = NextOf(slot);
  else
    SetNext(std::prev(entry)->slot, NextOf(slot));
  m_DueIndex.erase(entry);
  m_aIndexed[slot] = m_DueIndex.end();
  PushFree(slot);
}

void CEventSystem::ReplaceHead() {
  const uint16_t slot = m_uDueHead;
  DueIndex::node_type node = m_DueIndex.extract(m_aIndexed[slot]);
  m_uDueHead = NextOf(slot);
  // A new placement: it goes before the events already waiting for the same time.
  node.value().due = m_apSlots[slot]->GetDueTime();
  node.value().order = m_iNextOrder--;
  m_aIndexed[slot] = m_DueIndex.insert(std::move(node)).position;
  LinkDue(m_aIndexed[slot]);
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
  m_aIndexed.clear();
  m_aIndexed.shrink_to_fit();
  m_DueIndex.clear();
  m_iNextOrder = -1;
  m_uCapacity = 0;
  m_uFreeHead = 0;
  m_uDueHead = kNoSlot;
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
  m_DueIndex.clear();
  try {
    m_aIndexed.assign(m_uCapacity, m_DueIndex.end());
    // The list order is the placement order: the first event of a due time was placed last.
    int64_t order = 0;
    for (uint16_t slot = m_uDueHead; slot < m_uCapacity; slot = NextOf(slot))
      m_aIndexed[slot] = m_DueIndex.insert(m_DueIndex.end(), {m_apSlots[slot]->GetDueTime(), order++, slot});
  } catch (const std::bad_alloc&) {
    throw CLoadExeption(kSource, kLineNoArrays);
  }
  m_iNextOrder = -1;
}

CEventBase* CEventIterator::Next() {
  const CEventSystem& system = GetEventSystem();
  for (;;) {
    system.NextInDueOrder(m_Current);
    CEventBase* event = system.GetElement(m_Current);
    if (!event || m_uFilter == kAnyClass || event->GetType() == m_uFilter) return event;
  }
}
