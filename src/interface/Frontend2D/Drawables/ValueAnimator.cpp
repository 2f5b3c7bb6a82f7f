#include "Frontend2D/Drawables/ValueAnimator.h"

#include <cstdlib>

#include "win/Time.h"

void CValueAnimator::Reset() {
  m_state = STATE_IDLE;
  m_duration = 0;
  m_lastTime = 0;
  m_start = m_target = m_current = 0;
  m_pingPong = 0;
  m_startTime = kNoStartTime;
  m_delayed = 0;
  m_finished.clear();
  m_value.clear();
}

uint8_t CValueAnimator::Start(int32_t start, int32_t target, uint32_t duration, bool pingPong, uint32_t delay) {
  Reset();
  m_start = start;
  m_target = target;
  m_duration = duration;
  m_current = start;
  if (delay != 0) {
    m_startTime = win::timeGetTime() + delay;
    m_delayed = 1;
  }
  if (start == target) {
    Finish();
    m_pingPong = pingPong ? 1 : 0;
    return m_state;
  }
  m_state = start < target ? STATE_RISING : STATE_FALLING;
  m_pingPong = pingPong ? 1 : 0;
  return m_state;
}

void CValueAnimator::SetStartDelay(uint32_t milliseconds) { m_startTime = win::timeGetTime() + milliseconds; }

void CValueAnimator::Finish() {
  if (m_pingPong) {
    // The way back begins at once; Start drops the connections, as every Start does.
    Start(m_target, m_start, m_duration, true, 0);
    return;
  }
  m_state = STATE_IDLE;
  m_finished.emit();
}

void CValueAnimator::Update() {
  if (m_state == STATE_IDLE) return;
  const uint32_t now = win::timeGetTime();
  if (m_startTime != kNoStartTime && now < m_startTime) return;
  m_delayed = 0;
  if (m_lastTime == 0) m_lastTime = now;
  // In 64 bits: the product of the distance and a long stall would wrap in 32. A duration of
  // 0 reaches the target in the first step.
  const uint64_t distance = uint64_t(std::llabs(int64_t(m_target) - int64_t(m_start)));
  const uint64_t elapsed = uint32_t(now - m_lastTime);
  const uint64_t step = m_duration ? distance * elapsed / m_duration : distance;
  if (step == 0) return;
  m_lastTime = now;
  // A step that reaches the target ends the way, so the target is emitted exactly once.
  const int64_t next = m_state == STATE_RISING ? int64_t(m_current) + int64_t(step) : int64_t(m_current) - int64_t(step);
  const bool short_ = m_state == STATE_RISING ? next < m_target : next > m_target;
  if (short_) {
    m_current = int32_t(next);
    m_value.emit(m_current);
    return;
  }
  m_current = m_target;
  m_value.emit(m_target);
  Finish();
}
