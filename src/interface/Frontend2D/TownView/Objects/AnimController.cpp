/*
 * Drives the overlay sequences of a town object's animation lists, one controller per list, each
 * picking its frame from elapsed milliseconds. `flags` packs the current sequence index in its low
 * six bits with the hidden and ended bits, and `playState` keeps direction in its 0x80 bit. `Step`
 * calls `PlayCurrent`, which calls `Advance`; the subclass then decides what starts once a
 * sequence has ended. `CreateAnimControllers` builds controllers in list order so `StepAnimations`
 * can pair them by index, and every chance draw goes through a replaceable random source.
 */
#include "Frontend2D/TownView/Objects/AnimController.h"

#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Frontend2D/TownView/Objects/TownObjectGfx.h"

namespace {
// A function-local static, so `SetAnimRandom` can replace it before any controller draws; it stays
// empty until set.
std::function<int()>& RandomSource() {
  static std::function<int()> source;
  return source;
}
// An empty source falls back to the interface generator; the unsigned cast keeps the later modulo
// results non-negative.
uint32_t Rand() { return uint32_t(RandomSource() ? RandomSource()() : InterfaceRandom().Next()); }

// A parameter the set lacks reads as 0, so index 3 of a two-parameter loop sequence is 0.
int32_t Param(const CFrameSet& s, size_t i) { return i < s.parameters.size() ? s.parameters[i] : 0; }
// A frame time of 0 plays as 1 ms; a chance divisor of 0 as 1.
uint32_t FrameTime(const CFrameSet& s) { return Param(s, 0) > 0 ? uint32_t(Param(s, 0)) : 1u; }
uint32_t Divisor(const CFrameSet& s) { return Param(s, 3) > 0 ? uint32_t(Param(s, 3)) : 1u; }
bool Due(uint32_t now, uint32_t next) { return now >= next; }

// Restarts the same sequence whenever it has ended with the option on, including the first step
// after `Reset` and the first step after the option returns.
class CAnimLoop : public CAnimController {
 public:
  void Step(const CFrameSetList& sequences, uint32_t now, bool play) override {
    PlayCurrent(sequences, now, play);
    if ((flags & kEnded) && play) Start(sequences, Sequence(), now);
  }
};

// Follows an ended sequence with the one parameter 2 names; a nonzero parameter 3 gives a
// 1-in-divisor chance of a random pick instead, e.g. parameter 3 of 4 picks at random on a quarter
// of ends.
class CAnimChain : public CAnimController {
 public:
  void Step(const CFrameSetList& sequences, uint32_t now, bool play) override {
    PlayCurrent(sequences, now, play);
    if (!(flags & kEnded) || !play) return;
    const CFrameSet& s = *sequences[Sequence()];
    uint32_t next = uint32_t(Param(s, 2));
    if (Param(s, 3) != 0 && Rand() % Divisor(s) == 0) next = Rand() % uint32_t(sequences.size());
    // An index beyond the list falls back to sequence 0.
    Start(sequences, uint8_t(next < sequences.size() ? next : 0), now);
  }
};

// The pausing kinds: after a sequence ends, tries at intervals to start another.
class CAnimPausing : public CAnimController {
 public:
  // After `Reset` the controller is ended with `nextTime` 0, so the first step with the option on
  // already makes a draw.
  void Step(const CFrameSetList& sequences, uint32_t now, bool play) override {
    if (!(flags & kEnded)) {
      // `OnEnd` runs only when the sequence finished on this step with the option on.
      if (PlayCurrent(sequences, now, play)) OnEnd(*sequences[Sequence()], sequences, now);
      return;
    }
    if (!play || !Due(now, nextTime)) return;
    const CFrameSet& s = *sequences[Sequence()];
    const uint32_t r = Rand();
    if (r % Divisor(s) != 0) {
      // A failed draw unhides the controller and retries after parameter 2 milliseconds.
      flags &= uint8_t(~kHidden);
      nextTime = now + uint32_t(Param(s, 2));
      return;
    }
    Choose(sequences, r, now);
  }

 protected:
  // The first retry comes parameter 4 milliseconds after the end.
  virtual void OnEnd(const CFrameSet& s, const CFrameSetList& sequences, uint32_t now) {
    (void)sequences;
    nextTime = now + uint32_t(Param(s, 4));
    flags |= kEnded;
  }
  virtual void Choose(const CFrameSetList& sequences, uint32_t r, uint32_t now) {
    (void)r;
    // The base class ignores the draw that passed and picks uniformly from a new one.
    Start(sequences, uint8_t(Rand() % uint32_t(sequences.size())), now);
  }
};

// Only sequences whose parameter 5 equals `group` can be chosen, and an ending sequence's
// parameter 6 sets the next group.
class CAnimGroup : public CAnimPausing {
 public:
  void Reset() override {
    CAnimPausing::Reset();
    group = 0;
  }
  uint8_t group = 0;

 protected:
  void OnEnd(const CFrameSet& s, const CFrameSetList& sequences, uint32_t now) override {
    CAnimPausing::OnEnd(s, sequences, now);
    group = uint8_t(Param(s, 6));
  }
  void Choose(const CFrameSetList& sequences, uint32_t r, uint32_t now) override {
    uint32_t n = 0;
    for (const auto& s : sequences) n += Param(*s, 5) == group ? 1 : 0;
    // A group without sequences keeps trying.
    if (n == 0) return;
    // Takes the pick-th matching sequence: if group 1 matches indices 0, 2 and 5 and r is 7, pick
    // is 1 and index 2 starts.
    uint32_t pick = r % n;
    for (size_t i = 0; i < sequences.size(); ++i)
      if (Param(*sequences[i], 5) == group && pick-- == 0) {
        Chosen(sequences, uint8_t(i), now);
        return;
      }
  }
  virtual void Chosen(const CFrameSetList& sequences, uint8_t index, uint32_t now) { Start(sequences, index, now); }
};

// Plays a chosen sequence `playsLeft` times in a row before the group pause begins.
class CAnimGroupRepeat : public CAnimGroup {
 public:
  void Reset() override {
    CAnimGroup::Reset();
    playsLeft = 1;
  }
  uint8_t playsLeft = 1;

 protected:
  void OnEnd(const CFrameSet& s, const CFrameSetList& sequences, uint32_t now) override {
    // A count of 0 or 1 gives a single play.
    if (playsLeft-- > 1) {
      Start(sequences, Sequence(), now);
      return;
    }
    CAnimGroup::OnEnd(s, sequences, now);
  }
  void Chosen(const CFrameSetList& sequences, uint8_t index, uint32_t now) override {
    const CFrameSet& s = *sequences[index];
    playsLeft = uint8_t(Param(s, 7));
    // Parameter 7 plus a random 0 to parameter 8 minus 1: with 2 and 3 and a draw giving 1, the
    // sequence plays three times.
    if (Param(s, 8) != 0) playsLeft = uint8_t(playsLeft + Rand() % uint32_t(Param(s, 8)));
    Start(sequences, index, now);
  }
};
}  // namespace

void CAnimController::Reset() {
  frame = 0;
  nextTime = 0;
  playState = 0;
  // Hidden and ended on sequence 0: nothing shows until a subclass starts a sequence.
  flags = kHidden | kEnded;
}

uint8_t CAnimController::Advance(const CFrameSet& s, uint32_t now) {
  // The first call after `Start` shows frame 0 without moving.
  if (playState == kStarted) return playState = kForward;
  // When nothing is due, a backward sequence keeps its 0x80 bit, so the result is nonzero.
  if (!Due(now, nextTime)) return playState &= 0x80;
  const uint32_t time = FrameTime(s);
  // Frames due, counting the one at `nextTime`: a frame time of 100, `nextTime` 1000 and now 1250
  // give 3. The next frame is then timed from now.
  const uint32_t b = (now - nextTime) / time + 1;
  nextTime = now + time;
  if (playState & 0x80) {
    // Going back past frame 0 finishes the sequence, e.g. frame 1 with 3 due.
    if (int64_t(frame) - int64_t(b) < 0) {
      frame = 0;
      playState = kFinished;
    } else {
      frame = uint8_t(frame - b);
      playState = kBackward;
    }
  } else if (uint64_t(frame) + b < s.frameCount) {
    frame = uint8_t(frame + b);
    playState = kForward;
  } else {
    frame = uint8_t(s.frameCount ? s.frameCount - 1 : 0);
    playState = Param(s, 1) ? kBackward : kFinished;
  }
  return playState;
}

void CAnimController::Start(const CFrameSetList& sequences, uint8_t index, uint32_t now) {
  if (index >= sequences.size()) index = 0;
  // Replacing `flags` clears the hidden and ended bits.
  flags = index & kSequenceMask;
  frame = 0;
  nextTime = now + FrameTime(*sequences[index]);
  playState = kStarted;
}

bool CAnimController::PlayCurrent(const CFrameSetList& sequences, uint32_t now, bool play) {
  // A sequence index beyond the list never advances.
  if ((flags & kEnded) || Sequence() >= sequences.size()) return false;
  const uint8_t state = Advance(*sequences[Sequence()], now);
  if (state == 0) return false;
  if (!play) {
    // With the option off, the first due step hides and ends the controller.
    flags |= kHidden | kEnded;
    return false;
  }
  if ((state & 0x7F) != kFinished) return false;
  flags |= kEnded;
  return true;
}

std::unique_ptr<CAnimController> CreateAnimController(const CFrameSetList& list) {
  // More than 64 sequences cannot fit the six-bit index.
  if (list.empty() || list.size() > CAnimController::kSequenceMask + 1u) return nullptr;
  switch (list.front()->parameterCount) {
    case 2: return std::make_unique<CAnimLoop>();
    case 4: return std::make_unique<CAnimChain>();
    case 5: return std::make_unique<CAnimPausing>();
    case 7: return std::make_unique<CAnimGroup>();
    case 9: return std::make_unique<CAnimGroupRepeat>();
    default: return nullptr;
  }
}

void CreateAnimControllers(const CTownObjectGfx& record, std::vector<std::unique_ptr<CAnimController>>& controllers) {
  controllers.clear();
  // Entries may be null for lists of an unknown kind; their order matches `record.animations`.
  for (const CFrameSetList& list : record.animations) controllers.push_back(CreateAnimController(list));
}

void StepAnimations(const CTownObjectGfx& record, std::vector<std::unique_ptr<CAnimController>>& controllers,
                    uint32_t now, bool play) {
  // Only pairs present on both sides are stepped, and null controllers are skipped.
  for (size_t i = 0; i < controllers.size() && i < record.animations.size(); ++i)
    if (controllers[i]) controllers[i]->Step(record.animations[i], now, play);
}

// Passing an empty function restores the interface generator.
void SetAnimRandom(std::function<int()> next) { RandomSource() = std::move(next); }
