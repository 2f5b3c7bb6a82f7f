#pragma once
// Timers of a game state: an object asks to be sent a timer event (type 1) after a number of
// milliseconds, once or repeatedly. The state runs the due timers once per frame.

#include <cstdint>
#include <vector>

#include "plexa/Object.h"

namespace NPlexa {

class CTimerManager : public IObjectWatcher {
 public:
  CTimerManager();
  ~CTimerManager();
  CTimerManager(const CTimerManager&) = delete;
  CTimerManager& operator=(const CTimerManager&) = delete;

  // A new timer for the object; its id (never 0), or 0 without an object.
  uint32_t SetTimer(CObject* object, uint32_t milliseconds, bool repeat);
  // A new interval, counted from now; false for an unknown id.
  bool ChangeTimer(uint32_t id, uint32_t milliseconds);
  void RemoveTimer(uint32_t id);
  void RemoveTimers(CObject* object);
  bool HasTimer(uint32_t id) const;
  size_t Count() const { return m_timers.size(); }
  // Sends the event of every timer due at `now` (milliseconds of timeGetTime, wrapping). A
  // repeating timer that fell behind fires once and counts on from now.
  void Update(uint32_t now);

  void ObjectGone(CObject* object) override { RemoveTimers(object); }

 private:
  struct Timer {
    uint32_t id;
    CObject* object;
    uint32_t interval, start;
    bool repeat;
  };
  std::vector<Timer> m_timers;
  uint32_t m_nextId = 1;
};

}  // namespace NPlexa
