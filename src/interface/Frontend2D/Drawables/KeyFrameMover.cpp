/*
 * Moves along key frames kept in time order. AddKey inserts each key in place, PositionAt finds
 * the segment that holds a time and turns the time into a fraction of it, and Interpolate
 * evaluates a Catmull-Rom curve on the segment's two keys and their neighbours. Step reads the
 * multimedia clock, with the start time taken on the first step after Start. It emits moved,
 * triggered and finished, and stops the mover at the end.
 */
#include "Frontend2D/Drawables/KeyFrameMover.h"

#include <cmath>

#include "win/Time.h"

namespace {
// The Catmull-Rom point of p0..p3 at t (the tangents at p1 and p2 from their neighbours).
float CatmullRom(float p0, float p1, float p2, float p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}

// Rounds halves upward for non-negative values: 2.5 gives 3, and 2.4 gives 2.
int32_t Round(float v) { return static_cast<int32_t>(std::trunc(v + 0.5f)); }
}  // namespace

void CKeyFrameMover::Reset() {
  m_keys.clear();
  m_hint = -1;
  m_speed = 1.0f;
  m_startTime = 0;
  m_triggerTime = 0;
  // Clearing the signals disconnects every handler, so owners must connect again after a Reset.
  m_finished.clear();
  m_moved.clear();
  m_triggered.clear();
  m_running = false;
}

float CKeyFrameMover::Duration() const { return m_keys.size() < 2 ? 0.0f : m_keys.back().time - m_keys.front().time; }

int CKeyFrameMover::AddKey(float time, const NPlexa::CPoint& point) {
  const CKeyFrame key{time, point.x, point.y};
  if (m_keys.empty()) {
    m_keys.push_back(key);
    return 0;
  }
  // A time equal to an inner key's is still accepted: the loop below passes every key with a time
  // not above it, so the new key goes after the equal one.
  if (time == m_keys.back().time) return -1;
  if (time < m_keys.front().time) {
    m_keys.insert(m_keys.begin(), key);
    return 0;
  }
  if (time > m_keys.back().time) {
    m_keys.push_back(key);
    return int(m_keys.size()) - 1;
  }
  size_t i = 0;
  while (i < m_keys.size() && m_keys[i].time <= time) ++i;
  m_keys.insert(m_keys.begin() + std::ptrdiff_t(i), key);
  return int(i);
}

void CKeyFrameMover::Start(float speed) {
  if (!(speed > 0.0f)) return;
  if (m_keys.empty()) {
    m_finished.emit();
    return;
  }
  m_speed = speed;
  m_running = true;
}

bool CKeyFrameMover::PositionAt(float time, NPlexa::CPoint& point) {
  const int n = int(m_keys.size());
  // With a single key the search finds it, but Interpolate needs two keys, so no position results.
  if (n == 0 || time < m_keys.front().time || time > m_keys.back().time) return false;
  // The segment holding the time: key[i].time <= time < key[i + 1].time, or the last key. The
  // search starts where the last one ended, forward first.
  auto holds = [&](int i) { return m_keys[size_t(i)].time <= time && (i == n - 1 || time < m_keys[size_t(i) + 1].time); };
  // The hint search runs forward from the last segment and then backward. Playing forward usually
  // finds the segment on the first or second try.
  int i = m_hint >= 0 && m_hint < n ? m_hint : 0;
  int found = -1;
  for (int k = i; k < n && found < 0; ++k)
    if (holds(k)) found = k;
  for (int k = i - 1; k >= 0 && found < 0; --k)
    if (holds(k)) found = k;
  if (found < 0) return false;
  m_hint = found;
  float f = 0.0f;
  // Example: with keys at 0, 100 and 200, a time of 150 finds segment 1 with f = (150 - 100) /
  // (200 - 100) = 0.5.
  if (found < n - 1 && time != m_keys[size_t(found)].time)
    f = (time - m_keys[size_t(found)].time) / (m_keys[size_t(found) + 1].time - m_keys[size_t(found)].time);
  return Interpolate(found, f, point);
}

bool CKeyFrameMover::Interpolate(int i, float f, NPlexa::CPoint& point) const {
  const int n = int(m_keys.size());
  if (n < 2 || i < 0 || i >= n) return false;
  if (i == n - 1) {
    point = NPlexa::CPoint{m_keys.back().x, m_keys.back().y};
    return true;
  }
  const CKeyFrame& k1 = m_keys[size_t(i)];
  const CKeyFrame& k2 = m_keys[size_t(i) + 1];
  const float x1 = float(k1.x), y1 = float(k1.y), x2 = float(k2.x), y2 = float(k2.y);
  // Beyond the ends the curve is continued by mirroring, so two keys give a straight line.
  float x0 = 2.0f * x1 - x2, y0 = 2.0f * y1 - y2;
  if (i > 0) {
    x0 = float(m_keys[size_t(i) - 1].x);
    y0 = float(m_keys[size_t(i) - 1].y);
  }
  float x3 = 2.0f * x2 - x1, y3 = 2.0f * y2 - y1;
  if (i + 2 < n) {
    x3 = float(m_keys[size_t(i) + 2].x);
    y3 = float(m_keys[size_t(i) + 2].y);
  }
  point = NPlexa::CPoint{Round(CatmullRom(x0, x1, x2, x3, f)), Round(CatmullRom(y0, y1, y2, y3, f))};
  return true;
}

void CKeyFrameMover::Step() {
  if (!m_running) return;
  const uint32_t now = win::timeGetTime();
  // A start time of 0 means that no step has run since the last finish, so the first step after
  // Start fixes the start.
  if (m_startTime == 0) m_startTime = now;
  const float duration = Duration();
  uint32_t t = now - m_startTime;
  // The elapsed time is clamped to the duration, so a late frame still lands on the last key.
  if (double(t) > double(duration)) t = uint32_t(duration);
  NPlexa::CPoint p;
  if (PositionAt(float(t) * m_speed, p)) {
    m_last = p;
    m_moved.emit(p);
  }
  // The trigger fires on every step after its time, not just once.
  if (m_triggerTime > 0 && int64_t(t) > m_triggerTime) m_triggered.emit();
  // A mover whose duration is 0 finishes on its first step. Resetting the start time lets a later
  // Start run from the beginning again.
  if (float(t) >= duration) {
    m_startTime = 0;
    m_running = false;
    m_finished.emit();
  }
}
