/*
 * Runs a queue of weighted work steps, one work call per Update, and mirrors their summed progress
 * on an optional hourglass and through the progress signal. Start sums the weights and sets the
 * hourglass to that maximum, and Update works only on the front step. A step's work returns its
 * progress so far; once that reaches the step's weight, the step is popped and its progress is
 * added to m_done. The finished signal waits until the hourglass has caught up, and a -1 from the
 * work stops the queue and emits the failed signal.
 */
#include "Frontend2D/Drawables/ProgressControl.h"

#include <algorithm>

#include "Frontend2D/Drawables/Hourglas.h"

CProgressControl::~CProgressControl() = default;

void CProgressControl::ObjectGone(NPlexa::CObject* object) {
  CBaseControl::ObjectGone(object);
  Forget(m_hourglass, object);
}

// The maximum of 100 set here lasts only until Start replaces it with the sum of the weights.
void CProgressControl::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, "PROGRESS_CONTROL_800x600.screen");
  m_hourglass = FindControl<CHourglas>("PC_Sanduhr", CHourglas::StaticClassName().c_str());
  m_hourglass->SetValue(0);
  m_hourglass->SetMaximum(100);
  m_hourglass->SetSmooth(true);
  m_hourglass->SetSquareLaw(false);
}

void CProgressControl::AddStep(int32_t id, const WorkSlot& work, int32_t weight) {
  // Duplicate ids are dropped, so the first slot given for an id is the one that runs.
  if (std::any_of(m_steps.begin(), m_steps.end(), [id](const auto& s) { return s->id == id; })) return;
  auto step = std::make_unique<SStep>();
  step->id = id;
  step->weight = weight;
  step->work.connect(work);
  m_steps.push_back(std::move(step));
}

void CProgressControl::Start() {
  uint32_t sum = 0;
  for (const auto& step : m_steps) sum += uint32_t(step->weight);
  // Returning here leaves m_current and m_running as they were, so Update does nothing after Start
  // on an empty queue or on weights that add up to 0.
  if (sum == 0) return;
  m_done = 0;
  if (m_hourglass) {
    m_hourglass->SetValue(0);
    m_hourglass->SetMaximum(sum);
    // The whole glass runs in kSandRun: the sand is seen to run, and a load that is done at
    // once does not wait seconds for it (at five units a second, 40 units took 8 s).
    m_hourglass->SetPace(std::max<uint32_t>(uint32_t((uint64_t{sum} * 1000 + kSandRun - 1) / kSandRun),
                                            CHourglas::kDefaultPace));
    // Worked pace: weights adding up to 40 give (40000 + 299) / 300 = 134 units a second, unless
    // kDefaultPace is higher.
    m_hourglass->StartSand();
  }
  m_current = CURRENT_STEP;
  m_running = true;
}

void CProgressControl::Stop() {
  if (m_hourglass) m_hourglass->StopSand();
  m_running = false;
}

void CProgressControl::Clear() {
  m_running = false;
  m_current = CURRENT_NONE;
  // m_done is kept here; Start resets it.
  m_steps.clear();
  m_finished.clear();
  m_failed.clear();
  m_progress.clear();
}

void CProgressControl::ResetControls() {
  CBaseControl::ResetControls();
  // The pointer is dropped before Clear, so nothing later in the reset reaches the hourglass.
  m_hourglass = nullptr;
  m_done = 0;
  m_running = false;
  Clear();
}

void CProgressControl::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CProgressControl::Update() {
  if (!IsShown() || !m_running) return;
  const bool caughtUp = !m_hourglass || m_hourglass->HasCaughtUp();
  // Start only runs with a positive sum of weights, which needs at least one step, so the front
  // step exists here.
  if (m_current == CURRENT_STEP && caughtUp) {
    SStep* step = m_steps.front().get();
    const int32_t weight = step->weight;
    const int progress = step->work.emit();
    // The work may have stopped or cleared the queue.
    if (!m_running || m_steps.empty() || m_steps.front().get() != step) return;
    if (progress == -1) {
      m_current = CURRENT_NONE;
      m_failed.emit();
      return;
    }
    // Progress counts within its own step, so adding m_done gives the overall value: with 30 done,
    // a step of weight 10 that answers 4 shows 34.
    const int32_t overall = m_done + progress;
    if (m_hourglass) {
      // With an hourglass, the signal fires only when the value changes; without one, it fires on
      // every call.
      if (uint32_t(overall) != m_hourglass->Value()) m_progress.emit(overall);
      m_hourglass->SetValue(uint32_t(overall));
    } else {
      m_progress.emit(overall);
    }
    // -1 was handled above, so the unsigned compare sees only non-negative progress. m_done grows
    // by the progress returned, which can be more than the weight.
    if (uint32_t(progress) >= uint32_t(weight)) {
      m_done += progress;
      m_steps.pop_front();
      m_current = m_steps.empty() ? CURRENT_END : CURRENT_STEP;
    }
  }
  // The state stays at the end, so this fires on each Update after the hourglass catches up, until
  // Stop or Clear.
  if (m_current == CURRENT_END && (!m_hourglass || m_hourglass->HasCaughtUp())) m_finished.emit();
}
