#pragma once
// The queue of steps behind every animated change of the menu: each step starts an action (an
// animation, a delay, a page build, a loading job) and the next one starts only when the
// running one reports that it is complete (Next). Actions may report completion from inside
// their own start, and a slot of the finished signal may clear the queue and queue new steps.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "plexa/SigC.h"

struct SequencerStep {
  int32_t id = -1;
  sigc::signal<void()> run;
};

class StepSequencer : public virtual SigC::Object {
 public:
  StepSequencer() = default;
  StepSequencer(const StepSequencer&) = delete;
  StepSequencer& operator=(const StepSequencer&) = delete;
  ~StepSequencer();

  // Appends a step; nothing when a step of the id is queued (running or not).
  void AddStep(int32_t id, const sigc::slot<void()>& action);
  // Removes a queued step that is not the running one.
  void RemoveStep(int32_t id);
  // Starts the front step; nothing while a step runs or when nothing is queued.
  void Start();
  // The running step is complete: the next one starts, or after the last the finished signal
  // is emitted. Nothing while no step runs.
  void Next();
  // Idle again: every step gone, every slot of the finished signal disconnected.
  void Clear();
  SequencerStep* Find(int32_t id) const;

  sigc::connection ConnectFinished(const sigc::slot<void()>& slot) { return m_finished.connect(slot); }
  bool IsRunning() const { return m_running != nullptr; }
  const SequencerStep* Running() const { return m_running; }
  size_t Count() const { return m_steps.size(); }

 private:
  void Run(SequencerStep* step);
  // A step taken out of the queue is deleted at once, or, while a step's start is on the call
  // stack (it may be this very step), when the outermost start has returned.
  void Retire(std::unique_ptr<SequencerStep> step);

  std::deque<std::unique_ptr<SequencerStep>> m_steps;
  SequencerStep* m_running = nullptr;
  sigc::signal<void()> m_finished;
  std::vector<std::unique_ptr<SequencerStep>> m_retired;
  int m_depth = 0;
};
