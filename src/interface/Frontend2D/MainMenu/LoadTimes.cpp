/*
 * Times the way into a game as named stages on the steady clock, in the one instance GetLoadTimes
 * returns. Start resets it, Mark closes stages, AddWork books nested work apart, and GameShown
 * followed by FirstFrame writes the line and stops.
 */
#include "Frontend2D/MainMenu/LoadTimes.h"

#include <cstdio>

#include "kestrand/Logging.h"

namespace {
double Milliseconds(CLoadTimes::Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }
}  // namespace

CLoadTimes& GetLoadTimes() {
  static CLoadTimes times;
  return times;
}

void CLoadTimes::Start(const std::string& what) {
  m_what = what;
  m_stages.clear();
  m_start = m_last = Clock::now();
  m_work = {};
  m_running = true;
  m_shown = false;
}

void CLoadTimes::Mark(const char* stage) {
  if (!m_running) return;
  const Clock::time_point now = Clock::now();
  // For example, a stage of 500 ms that held 200 ms of AddWork is stored as 300 ms.
  m_stages.emplace_back(stage, Milliseconds(now - m_last - m_work));
  m_last = now;
  m_work = {};
}

void CLoadTimes::AddWork(const char* stage, Clock::duration time) {
  if (!m_running) return;
  m_work += time;
  // Work under a name already listed adds to it: 30 ms and then 40 ms under one name give a single
  // 70 ms.
  for (auto& [name, ms] : m_stages)
    if (name == stage) {
      ms += Milliseconds(time);
      return;
    }
  m_stages.emplace_back(stage, Milliseconds(time));
}

std::string CLoadTimes::Text() const {
  std::string text = m_what + ":";
  char part[96];
  for (size_t i = 0; i < m_stages.size(); ++i) {
    std::snprintf(part, sizeof part, "%s %s %.0f ms", i ? "," : "", m_stages[i].first.c_str(), m_stages[i].second);
    text += part;
  }
  // The total runs up to the last mark, not to the time Text is called.
  std::snprintf(part, sizeof part, "; %.0f ms from the click", Milliseconds(m_last - m_start));
  return text + part;
}

void CLoadTimes::GameShown() {
  if (!m_running) return;
  Mark("game screen");
  m_shown = true;
}

void CLoadTimes::FirstFrame() {
  // A frame drawn before GameShown is ignored.
  if (!m_running || !m_shown) return;
  Mark("first frame");
  NKestrand::Log().Write(4, (Text() + "\n").c_str());
  m_running = m_shown = false;
}
