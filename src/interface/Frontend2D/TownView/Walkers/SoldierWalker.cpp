#include "Frontend2D/TownView/Walkers/SoldierWalker.h"

#include "Frontend2D/TownView/Walkers/WalkerTypes.h"

namespace {
constexpr uint8_t kStand = 0x43;
// The action classes of the soldier types 36 to 39, by position: walk, run, fight, die, stand.
constexpr uint8_t kActionClasses[4][5] = {{26, 27, 28, 29, 30}, {16, 17, 18, 19, 20}, {31, 32, 33, 34, 35}, {21, 22, 23, 24, 25}};
constexpr uint8_t kActions[5] = {2, 6, 15, 17, 3};
}  // namespace

uint8_t CSoldierWalker::ActionClass(uint8_t type, uint8_t action) {
  if (!IsSoldierType(type)) return 0;
  for (int i = 0; i < 5; ++i)
    if (kActions[i] == action) return kActionClasses[type - 36][i];
  return 0;
}

const CWalkerGraphics* CSoldierWalker::GetGraphicsSet() const {
  const uint8_t actionClass = ActionClass(m_type, action);
  if (!actionClass) return nullptr;
  if (const CWalkerGraphicsList* list = WalkerClassList(actionClass); list && list->Count()) return list->Get(0);
  // No file names the action classes: the guards of the same weapon lend their first set.
  const CWalkerGraphicsList* guards = WalkerClassList(m_type == 37 || m_type == 39 ? 2 : 3);
  return guards && guards->Count() ? guards->Get(0) : nullptr;
}

void CSoldierWalker::SetAction(int32_t code) {
  if (code == kWalkSlow) code = kWalk;
  const uint8_t number = uint8_t(code & 0x1F);
  if (number == action) return;
  action = number;
  animation.SetNext(uint8_t(code));
  // The current sequence ends at once: the code starts on the new action's set.
  const CWalkerGraphics* set = GetGraphicsSet();
  if (!set) return;
  uint8_t start = animation.Select(*set, animation.next);
  if (start == CWalkerAnimation::kNone) start = animation.Select(*set, animation.current);
  if (start == CWalkerAnimation::kNone) return;
  frame = start < set->FrameCount(DirectionIndex(*set, heading)) ? start : 0;
}

void CSoldierWalker::Init(int32_t nx, int32_t ny, int16_t, uint8_t nheading, uint16_t index, uint8_t) {
  height = 0;
  SetAction(kStand);
  if (const CWalkerGraphics* set = GetGraphicsSet()) {
    const uint8_t start = animation.Select(*set, kStand);
    if (start != CWalkerAnimation::kNone) frame = start;
  }
  listIndex = index;
  animation.nextFrameTime = 0;
  x = nx, y = ny;
  fx = float(x), fy = float(y);
  heading = nheading;
}

bool CSoldierWalker::Move() {
  if (const CWalkerGraphics* set = GetGraphicsSet()) frame = animation.Step(*set, *this, &soldierCountdown);
  return true;
}
