#pragma once
// Moves a drawable along a list of screen points at a number of points per second. It draws
// nothing: each frame's Step tells the owner the point reached (moved), each advance at or past
// the trigger point (triggered) and the end of the path (finished). The main menu's boards swing
// in and wobble with it.

#include <sigc++/sigc++.h>

#include <cstdint>
#include <vector>

#include "plexa/Geometry.h"

class CPathMover {
 public:
  static constexpr uint32_t kNoTrigger = 0xFFFFFFFFu;

  CPathMover() = default;
  // Stopped, at the first point, no trigger, no connections, no points.
  void Reset();

  // The grid points of the straight line from one point to the other, both ends included. A
  // slanted line drawn from right to left goes to the front of the path, from `from` to `to`.
  void AppendLine(const NPlexa::CPoint& from, const NPlexa::CPoint& to);
  // Points on a sine swing below the base: for each angle from start to end (degrees) in steps
  // of step, (base.x, base.y - trunc(sin(angle) x amplitude)). A step below 1 counts as 1.
  void AppendSwing(const NPlexa::CPoint& base, int startAngle, int endAngle, int step, int amplitude);
  // Shifts the points sideways in a zig-zag of the amplitude that narrows as it goes; percent
  // (0 to 100) makes it turn more often, 100 at every point.
  void Wiggle(int amplitude, int percent);
  // Runs at the speed (points per second); an empty path finishes at once.
  void Start(uint32_t speed);
  // One frame: advances by the time passed since the last advance (rounded half up to whole
  // points; less than half a point waits for the next frame).
  void Step();

  bool IsRunning() const { return m_running; }
  uint32_t Index() const { return m_index; }
  const std::vector<NPlexa::CPoint>& Points() const { return m_points; }
  sigc::signal<void()>& SignalFinished() { return m_finished; }
  sigc::signal<void(NPlexa::CPoint)>& SignalMoved() { return m_moved; }
  sigc::signal<void()>& SignalTriggered() { return m_triggered; }

  // Set by the owner: the index from which every advance is reported as triggered.
  uint32_t m_triggerIndex = kNoTrigger;

 private:
  sigc::signal<void()> m_finished;
  sigc::signal<void(NPlexa::CPoint)> m_moved;
  sigc::signal<void()> m_triggered;
  bool m_running = false;
  uint32_t m_lastTime = 0;  // 0: not started
  uint32_t m_index = 0;
  uint32_t m_speed = 0;
  std::vector<NPlexa::CPoint> m_points;
};
