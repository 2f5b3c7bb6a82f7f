/*
 * Keeps a list of timers, each holding an object, an interval and a start time. Update sends a
 * CTimerEvent to the object when it finds that timer's interval has elapsed. One-shot timers are
 * removed as they fire, and repeating ones move their start on.
 */
#include "plexa/TimerManager.h"

#include <algorithm>

#include "win/Time.h"

namespace NPlexa {

CTimerManager::CTimerManager() { CObject::AddWatcher(this); }
CTimerManager::~CTimerManager() { CObject::RemoveWatcher(this); }

uint32_t CTimerManager::SetTimer(CObject* object, uint32_t milliseconds, bool repeat) {
  if (!object) return 0;
  const uint32_t id = m_nextId++;
  // Ids wrap past 0, which stays the answer for a missing object.
  if (m_nextId == 0) m_nextId = 1;
  m_timers.push_back(Timer{id, object, milliseconds, win::timeGetTime(), repeat});
  return id;
}

bool CTimerManager::ChangeTimer(uint32_t id, uint32_t milliseconds) {
  for (Timer& t : m_timers)
    if (t.id == id) {
      t.interval = milliseconds;
      t.start = win::timeGetTime();
      return true;
    }
  return false;
}

void CTimerManager::RemoveTimer(uint32_t id) {
  m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; }),
                 m_timers.end());
}

void CTimerManager::RemoveTimers(CObject* object) {
  m_timers.erase(
      std::remove_if(m_timers.begin(), m_timers.end(), [object](const Timer& t) { return t.object == object; }),
      m_timers.end());
}

bool CTimerManager::HasTimer(uint32_t id) const {
  return std::any_of(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
}

void CTimerManager::Update(uint32_t now) {
  // Collect first: a timer's handler may set, change or remove timers.
  std::vector<uint32_t> due;
  for (const Timer& t : m_timers)
    if (uint32_t(now - t.start) >= t.interval) due.push_back(t.id);
  for (uint32_t id : due) {
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
    if (it == m_timers.end()) continue;
    CObject* object = it->object;
    if (it->repeat) {
      // With interval 100 and start 1000, at now 1150 the start becomes 1100; at now 1250, two
      // intervals behind, it becomes 1250.
      it->start = uint32_t(now - it->start) >= 2 * uint64_t(it->interval) ? now : it->start + it->interval;
    } else {
      m_timers.erase(it);
    }
    CTimerEvent event(id);
    object->SendEvent(&event);
  }
}

}  // namespace NPlexa
