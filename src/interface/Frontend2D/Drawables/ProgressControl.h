#pragma once
// A queue of weighted work steps run one call a frame, with the overall progress on an
// hourglass (the start menu's loading sequence). A step's work slot answers its progress so
// far, or -1 when it failed; a step whose progress reaches its weight is done. The next step
// waits until the hourglass has caught up, so the sand is seen to run; the whole glass runs in
// a third of a second, so it holds up no step for long.

#include <deque>
#include <memory>

#include "Frontend2D/Drawables/BaseControl.h"

class CHourglas;

class CProgressControl : public CBaseControl {
 public:
  using WorkSlot = sigc::slot<int()>;
  // Milliseconds the hourglass's sand takes to run from empty to full, whatever the weights.
  static constexpr uint32_t kSandRun = 300;

  CProgressControl() = default;
  ~CProgressControl() override;

  // Loads "PROGRESS_CONTROL_800x600.screen" (throwing as SetupFromFile does) and takes its
  // hourglass "PC_Sanduhr": value 0, maximum 100, smooth, without the square law. A missing
  // or wrongly classed hourglass throws the CreateControl exception.
  void Setup(NPlexa::CObject* parent) override;
  // Ignored when a step of that id is queued.
  void AddStep(int32_t id, const WorkSlot& work, int32_t weight);
  // Starts the queue: the hourglass runs to the sum of the weights. Nothing happens without
  // steps or with weights that add up to 0.
  void Start();
  // Stops working on steps and emitting the finished signal; the sand stops.
  void Stop();
  // Forgets every step and every slot of the three signals.
  void Clear();
  void ResetControls() override;
  void Close() override;
  // One step of work, once a frame (see the header's comment).
  void Update() override;

  void ConnectFinished(const sigc::slot<void()>& slot) { m_finished.connect(slot); }
  void ConnectFailed(const sigc::slot<void()>& slot) { m_failed.connect(slot); }
  void ConnectProgress(const sigc::slot<void(int)>& slot) { m_progress.connect(slot); }

  CHourglas* Hourglass() const { return m_hourglass; }
  bool IsRunning() const { return m_running; }
  size_t StepCount() const { return m_steps.size(); }
  int32_t Done() const { return m_done; }

  void ObjectGone(NPlexa::CObject* object) override;

 private:
  struct SStep {
    int32_t id = 0;
    int32_t weight = 0;  // compared unsigned
    sigc::signal<int()> work;
  };
  enum ECurrent { CURRENT_NONE, CURRENT_STEP, CURRENT_END };

  std::deque<std::unique_ptr<SStep>> m_steps;
  // The step worked on is always the first queued one.
  ECurrent m_current = CURRENT_NONE;
  CHourglas* m_hourglass = nullptr;
  int32_t m_done = 0;
  sigc::signal<void()> m_finished;
  sigc::signal<void()> m_failed;
  sigc::signal<void(int)> m_progress;
  bool m_running = false;
};
