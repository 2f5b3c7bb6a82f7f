/*
 * Runs a queue of steps one at a time. Start emits the front step's signal, and each Next retires
 * the front step and emits the following one, or emits the finished signal after the last. The
 * running step is always the queue's front. Retired steps outlive a Next called from within a
 * step's own emission: Run counts nested emissions, and Retire parks steps until that count falls
 * back to zero.
 */
#include "Frontend2D/MainMenu/StepSequencer.h"

#include <algorithm>

StepSequencer::~StepSequencer() = default;

void StepSequencer::AddStep(int32_t id, const sigc::slot<void()>& action) {
  if (Find(id)) return;
  auto step = std::make_unique<SequencerStep>();
  step->id = id;
  step->run.connect(action);
  m_steps.push_back(std::move(step));
}

void StepSequencer::RemoveStep(int32_t id) {
  auto it = std::find_if(m_steps.begin(), m_steps.end(), [id](const auto& step) { return step->id == id; });
  // The running step stays in the queue, which keeps the rule that the running step is the front.
  if (it == m_steps.end() || it->get() == m_running) return;
  std::unique_ptr<SequencerStep> step = std::move(*it);
  m_steps.erase(it);
  Retire(std::move(step));
}

void StepSequencer::Start() {
  if (m_running || m_steps.empty()) return;
  m_running = m_steps.front().get();
  Run(m_running);
}

void StepSequencer::Next() {
  if (!m_running) return;
  // The front is the running step, because Start and Next only ever run the front.
  std::unique_ptr<SequencerStep> done = std::move(m_steps.front());
  m_steps.pop_front();
  Retire(std::move(done));
  if (m_steps.empty()) {
    m_running = nullptr;
    // A slot may clear the signal and connect new ones; the copy keeps this emission whole.
    sigc::signal<void()> finished;
    for (const auto& slot : m_finished.slots()) finished.connect(slot);
    finished.emit();
    return;
  }
  m_running = m_steps.front().get();
  Run(m_running);
}

void StepSequencer::Clear() {
  m_running = nullptr;
  while (!m_steps.empty()) {
    std::unique_ptr<SequencerStep> step = std::move(m_steps.front());
    m_steps.pop_front();
    Retire(std::move(step));
  }
  m_finished.clear();
}

SequencerStep* StepSequencer::Find(int32_t id) const {
  for (const auto& step : m_steps)
    if (step->id == id) return step.get();
  return nullptr;
}

void StepSequencer::Run(SequencerStep* step) {
  // Also when an action throws: the count goes down and the retired steps go.
  struct SDepth {
    StepSequencer& owner;
    explicit SDepth(StepSequencer& o) : owner(o) { ++owner.m_depth; }
    ~SDepth() {
      if (--owner.m_depth == 0) owner.m_retired.clear();
    }
  } depth(*this);
  // For a step A whose action calls Next: the depth is 1 when A is retired, the next step B runs
  // at depth 2, and A is deleted once A's emission returns and the count reaches 0.
  step->run.emit();
}

void StepSequencer::Retire(std::unique_ptr<SequencerStep> step) {
  if (m_depth > 0)
    m_retired.push_back(std::move(step));
  // Otherwise the step goes with the pointer.
}
