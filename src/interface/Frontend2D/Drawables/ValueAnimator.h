#pragma once
// Moves an integer linearly from a start to a target value over a time of real time (the
// multimedia clock), optionally after a start delay and optionally back and forth for ever.
// The owner calls Update once a frame; the animator emits each new value and, at the end, the
// finished signal. It carries the interface's fades, blinks and slides.

#include <sigc++/sigc++.h>

#include <cstdint>

class CValueAnimator {
 public:
  enum EState : uint8_t { STATE_IDLE = 0, STATE_RISING = 1, STATE_FALLING = 2 };
  static constexpr uint32_t kNoStartTime = 0xFFFFFFFFu;

  CValueAnimator() = default;
  virtual ~CValueAnimator() = default;

  // Everything back to idle and zero; both signals lose their connections.
  void Reset();
  // Starts a way (dropping every connection: owners connect after Start) and returns the
  // state. start == target finishes at once. A delay holds the value until it has passed.
  uint8_t Start(int32_t start, int32_t target, uint32_t duration, bool pingPong, uint32_t delay);
  void SetStartDelay(uint32_t milliseconds);
  // One step by the time passed since the last one that moved the value.
  void Update();

  uint8_t State() const { return m_state; }
  int32_t Current() const { return m_current; }
  int32_t Target() const { return m_target; }
  bool IsDelayed() const { return m_delayed != 0; }
  sigc::signal<void()>& SignalFinished() { return m_finished; }
  sigc::signal<void(int32_t)>& SignalValue() { return m_value; }

 private:
  void Finish();

  uint8_t m_state = STATE_IDLE;
  uint32_t m_duration = 0;
  uint32_t m_lastTime = 0;
  int32_t m_start = 0, m_target = 0, m_current = 0;
  uint8_t m_pingPong = 0;
  uint32_t m_startTime = kNoStartTime;
  uint8_t m_delayed = 0;
  sigc::signal<void()> m_finished;
  sigc::signal<void(int32_t)> m_value;
};
