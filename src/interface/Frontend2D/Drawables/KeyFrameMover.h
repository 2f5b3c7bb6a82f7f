#pragma once
// Moves a drawable through a few key frames {time, x, y} on a Catmull-Rom curve, stepped by its
// owner once a frame. It draws nothing: the owner hears of each position (moved), of each step
// past the trigger time (triggered) and of the end (finished). With two keys the movement is a
// straight, evenly paced slide; the main menu slides its panels so.

#include <sigc++/sigc++.h>

#include <cstdint>
#include <vector>

#include "plexa/Geometry.h"

struct CKeyFrame {
  float time = 0;  // milliseconds
  int32_t x = 0, y = 0;
};

class CKeyFrameMover {
 public:
  CKeyFrameMover() = default;
  // No keys, speed 1, not started, no trigger, no connections, stopped.
  void Reset();

  // Inserts a key in time order and gives its index; -1 (nothing added) for a time equal to
  // the last key's.
  int AddKey(float time, const NPlexa::CPoint& point);
  // Runs at the speed (a factor on the time); nothing for a speed that is not above 0, and
  // finished at once without keys.
  void Start(float speed);
  // The position at a time within the keys; false outside them.
  bool PositionAt(float time, NPlexa::CPoint& point);
  // One frame by the multimedia clock.
  void Step();

  bool IsRunning() const { return m_running; }
  const std::vector<CKeyFrame>& Keys() const { return m_keys; }
  const NPlexa::CPoint& LastPosition() const { return m_last; }
  // The time from the first key to the last, 0 with fewer than two.
  float Duration() const;
  sigc::signal<void()>& SignalFinished() { return m_finished; }
  sigc::signal<void(NPlexa::CPoint)>& SignalMoved() { return m_moved; }
  sigc::signal<void()>& SignalTriggered() { return m_triggered; }

  // Set by the owner: every step later than this many milliseconds is reported; 0 for none.
  int32_t m_triggerTime = 0;

 private:
  bool Interpolate(int index, float fraction, NPlexa::CPoint& point) const;

  sigc::signal<void()> m_finished;
  sigc::signal<void(NPlexa::CPoint)> m_moved;
  sigc::signal<void()> m_triggered;
  std::vector<CKeyFrame> m_keys;
  int32_t m_hint = -1;
  float m_speed = 1.0f;
  uint32_t m_startTime = 0;
  bool m_running = false;
  NPlexa::CPoint m_last;
};
