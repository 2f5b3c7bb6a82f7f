#include "skarnel/LogicClock.h"

#include <utility>

#include "win/Time.h"

namespace NSkarnel {
namespace {
constexpr uint64_t kStepUnits = 1000;  // one step in 1/kStepsPerSecond ms
}

CLogicClock::CLogicClock() { SetSource({}, {}); }

void CLogicClock::SetSource(std::function<uint32_t()> clock, std::function<void(uint32_t)> sleep) {
  m_clock = clock ? std::move(clock) : std::function<uint32_t()>([] { return win::timeGetTime(); });
  m_sleep = sleep ? std::move(sleep) : std::function<void(uint32_t)>([](uint32_t ms) { win::Sleep(ms); });
  // A new source has its own origin: counting on from the old one would invent a jump.
  m_started = false;
  m_pending = 0;
  m_run = 0;
}

void CLogicClock::Sample() {
  uint32_t now = m_clock();
  if (!m_started) {
    // Time begins at the first question, not at engine start: the components' start-up
    // before the first frame is no backlog.
    m_started = true;
    m_last = now;
    return;
  }
  uint32_t elapsed = now - m_last;  // wraps correctly in 32 bits
  m_last = now;
  m_pending += static_cast<uint64_t>(elapsed) * CLogicClock::kStepsPerSecond;
}

bool CLogicClock::IsStepDue() {
  Sample();
  if (m_run >= kMaxStepsPerRun) {
    // After a stall (a dragged window, a long load) catching up step by step would keep the
    // frame loop from painting and make the next frame late too. The rest of the backlog is
    // dropped instead: the game runs slower for a moment. The game's own clocks measure real
    // time and lose nothing by it.
    m_pending %= kStepUnits;
    m_run = 0;
    return false;
  }
  if (m_pending < kStepUnits) {
    m_run = 0;
    return false;
  }
  m_pending -= kStepUnits;
  ++m_run;
  ++m_stepsSinceUpdate;
  return true;
}

void CLogicClock::FrameUpdate() {
  Sample();
  // A frame loop asks for due steps, updates and paints. When no step was granted since the
  // last update, the loop is early: it waits for the next step. An update that follows a step
  // does not wait; it may be the nested update of a state's own logic step, and waiting there
  // would make the outer loop find another step due at once, again and again.
  if (m_stepsSinceUpdate == 0 && m_pending < kStepUnits) {
    uint64_t missing = kStepUnits - m_pending;
    m_sleep(static_cast<uint32_t>((missing + kStepsPerSecond - 1) / kStepsPerSecond));
  }
  m_stepsSinceUpdate = 0;
}

}  // namespace NSkarnel
