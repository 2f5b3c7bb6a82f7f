#pragma once
// The engine's fixed-step clock: logic steps fall due at 60 per second of the millisecond
// clock; the frame update waits when a frame would otherwise have nothing to do.

#include <cstdint>
#include <functional>

namespace NSkarnel {

class CLogicClock {
 public:
  static constexpr uint32_t kStepsPerSecond = 60;
  // Steps granted in one run of due-step queries before the rest of a backlog is dropped.
  static constexpr int kMaxStepsPerRun = 4;

  CLogicClock();
  // Empty functions select win::timeGetTime and win::Sleep. Restarts the count of time.
  void SetSource(std::function<uint32_t()> clock, std::function<void(uint32_t)> sleep);

  bool IsStepDue();
  void FrameUpdate();
  // The source's present time, in milliseconds.
  uint32_t Now() const { return m_clock(); }

 private:
  void Sample();

  std::function<uint32_t()> m_clock;
  std::function<void(uint32_t)> m_sleep;
  bool m_started = false;
  uint32_t m_last = 0;
  // Time not yet turned into steps, in 1/60 ms, so that a step is exactly 1000 units.
  uint64_t m_pending = 0;
  int m_run = 0;
  int m_stepsSinceUpdate = 0;
};

}  // namespace NSkarnel
