/*
 * Keeps the town view's walkers as owning pointers indexed from 1, with m_highest marking the last
 * filled slot so every loop stops there. UpdateWalkers clamps the frame time and hands each walker
 * whose Move fails to the virtual RemoveWalker, which ends in RemoveAt.
 */
#include "Frontend2D/TownView/Walkers/WalkerList.h"

#include "win/Time.h"

namespace {
float g_fCellAspect = 21.0f / 34.0f;
std::function<uint32_t()>& ClockSource() {
  static std::function<uint32_t()> clock;
  return clock;
}
}  // namespace

void SetWalkerClock(std::function<uint32_t()> clock) { ClockSource() = std::move(clock); }
// An empty clock function falls back to win::timeGetTime, so clearing the view's clock restores
// interface time.
uint32_t WalkerClock() { return ClockSource() ? ClockSource()() : win::timeGetTime(); }

void SetWalkerCellAspect(float aspect) { g_fCellAspect = aspect; }
float GetWalkerCellAspect() { return g_fCellAspect; }

CWalkerList::~CWalkerList() = default;

void CWalkerList::UpdateWalkers(uint32_t now) {
  const uint32_t elapsed = now - m_lastUpdate;
  if (elapsed == 0) return;
  // Unsigned subtraction survives a wrapped clock, and a stall is clamped: 1500 ms since the last
  // step becomes 1000. A zero step returns before m_lastUpdate changes.
  m_elapsed = elapsed > 1000 ? 1000 : elapsed;
  for (uint32_t i = 1; i <= m_highest && i < m_walkers.size(); ++i)
    if (CWalker* w = m_walkers[i].get(); w && !w->Move()) RemoveWalker(*w);
  m_lastUpdate = now;
}

uint32_t CWalkerList::FindFreeIndex(uint32_t from) const {
  for (uint32_t i = from < 1 ? 1 : from; i < m_walkers.size(); ++i)
    if (!m_walkers[i]) return i;
  return m_walkers.empty() ? 1 : uint32_t(m_walkers.size());
}

bool CWalkerList::Insert(std::unique_ptr<CWalker> walker, uint32_t index) {
  if (!walker || index == 0 || index > 0xFFFF) return false;
  // The spare slots mean index 5 on an empty list gives 105 entries, so nearby inserts need no
  // growing.
  if (index >= m_walkers.size()) m_walkers.resize(size_t(index) + 100);
  if (m_walkers[index]) RemoveAt(index);
  walker->SetList(this);
  m_walkers[index] = std::move(walker);
  if (index > m_highest) m_highest = index;
  return true;
}

void CWalkerList::RemoveAt(uint32_t index) {
  if (index >= m_walkers.size() || !m_walkers[index]) return;
  m_walkers[index]->OnRemove();
  // A walker the list does not own is released rather than deleted, so its owner keeps it.
  if (!m_walkers[index]->IsOwnedByList()) (void)m_walkers[index].release();
  m_walkers[index].reset();
  // Slot 0 always stays empty, so the scan down ends there at worst.
  if (index == m_highest)
    while (m_highest > 0 && !m_walkers[m_highest]) --m_highest;
}

void CWalkerList::ClearWalkers(bool notify) {
  for (auto& w : m_walkers) {
    if (!w) continue;
    if (notify) w->OnRemove();
    if (!w->IsOwnedByList()) (void)w.release();
  }
  m_walkers.clear();
  m_walkers.shrink_to_fit();
  m_highest = 0;
  OnWalkersCleared();
}

void CWalkerList::ClearAll() {
  for (auto& t : m_templates) t->ReleaseClassGraphics();
  m_templates.clear();
  ClearWalkers(true);
}

void CWalkerList::RemoveAll() {
  // Each walker goes through the virtual RemoveWalker, so an override can keep some of them.
  for (uint32_t i = 1; i <= m_highest && i < m_walkers.size(); ++i)
    if (CWalker* w = m_walkers[i].get()) RemoveWalker(*w);
}

void CWalkerList::RemoveWalker(CWalker& walker) {
  if (walker.listIndex < m_walkers.size() && m_walkers[walker.listIndex].get() == &walker) {
    RemoveAt(walker.listIndex);
    return;
  }
  // Fallback when the walker's listIndex does not point back at it.
  for (uint32_t i = 1; i <= m_highest && i < m_walkers.size(); ++i)
    if (m_walkers[i].get() == &walker) {
      RemoveAt(i);
      return;
    }
}
