#pragma once
// An animation controller: which overlay sequence of one animation list a placed town object
// shows, which frame, and what follows when a sequence ends (loop, chain, a random pick after
// a pause, a pick within a group, with repeats). The kind follows from the parameter count of
// the list's first sequence. Times are milliseconds of the game state's clock; chance draws
// from the interface's generator.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Frontend2D/TownView/Objects/FrameSet.h"

class CTownObjectGfx;

class CAnimController {
 public:
  enum : uint8_t { kHidden = 0x40, kEnded = 0x80, kSequenceMask = 0x3F };
  enum : uint8_t { kWaiting = 0, kForward = 1, kFinished = 2, kStarted = 3, kBackward = 0x81 };

  CAnimController() { Reset(); }
  virtual ~CAnimController() = default;
  virtual void Reset();
  void Stop() { flags |= kHidden | kEnded; }
  // One step of the list's sequences at the time `now`; `play` is the view's animation option.
  virtual void Step(const CFrameSetList& sequences, uint32_t now, bool play) = 0;

  bool Hidden() const { return (flags & kHidden) != 0; }
  uint8_t Sequence() const { return flags & kSequenceMask; }

  uint8_t frame = 0;
  uint32_t nextTime = 0;
  uint8_t playState = 0;
  uint8_t flags = 0;

 protected:
  // Frames due since the last; the play state after it (0 when nothing is due).
  uint8_t Advance(const CFrameSet& s, uint32_t now);
  void Start(const CFrameSetList& sequences, uint8_t index, uint32_t now);
  // Advances the current sequence unless ended: true when it ended now. With the option off,
  // a due frame hides and ends the controller.
  bool PlayCurrent(const CFrameSetList& sequences, uint32_t now, bool play);
};

// The controller of a list whose first sequence has 2, 4, 5, 7 or 9 parameters; none else.
std::unique_ptr<CAnimController> CreateAnimController(const CFrameSetList& list);
// One entry per animation list of the record (entry 0, the empty list, none).
void CreateAnimControllers(const CTownObjectGfx& record, std::vector<std::unique_ptr<CAnimController>>& controllers);
void StepAnimations(const CTownObjectGfx& record, std::vector<std::unique_ptr<CAnimController>>& controllers,
                    uint32_t now, bool play);
// The generator the controllers draw from (the interface's); tests replace it.
void SetAnimRandom(std::function<int()> next);
