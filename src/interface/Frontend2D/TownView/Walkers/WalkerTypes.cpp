/*
 * Implements the town view's walker classes. Route walkers pick a graphics set by type and join
 * the citizen administration's count in Init. In Move they spend the frame's milliseconds leg by
 * leg on targets handed out by CBuergerVerwaltung, giving the count back when the route ends, and
 * OnSequenceEnd picks the next animation code by type. The roaming bird moves in fixed-point steps
 * and turns or plays its extra animation by its set's five class parameters. Soldier action
 * walkers only animate, and CreateWalker maps a type number to a class.
 */
#include "Frontend2D/TownView/Walkers/WalkerTypes.h"

#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/LetReader.h"
#include "Frontend2D/TownView/Walkers/BuergerVerwaltung.h"
#include "Frontend2D/TownView/Walkers/SoldierWalker.h"
#include "Frontend2D/TownView/Walkers/WalkerList.h"

namespace {
constexpr uint8_t kWalk = 2, kStand = 0x43, kPause = 0x85, kShortPause = 5, kRoam = 0, kExtra = 0x81, kExtraBack = 0xE1,
                  kExtraHold = 0xA1;
// Removal margins of the two kinds of movement.
constexpr int32_t kRouteMargin = 10, kRoamMargin = 20;

int Rand() { return InterfaceRandom().Next(); }

// Null when the walker sits in a list that is not a CLightningView, so callers fall back to
// defaults: set 255, detail 2, no land battle.
const CLightningView* ViewOf(const CWalker& walker) { return dynamic_cast<const CLightningView*>(walker.GetList()); }

// The set index of a random set of the class, or 255 (no set) for a class without any.
uint8_t RandomSet(const CWalkerGraphicsList* list) {
  const uint32_t count = list ? list->Count() : 0;
  // Three sets, for example, give 0, 1 or 2.
  return count ? uint8_t(uint32_t(Rand()) % count) : uint8_t(255);
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Route walkers

CRouteWalker::~CRouteWalker() = default;

bool CRouteWalker::InLandBattle() const {
  const CLightningView* view = ViewOf(*this);
  return view && view->IsLandBattle();
}

void CRouteWalker::Init(int32_t nx, int32_t ny, int16_t h, uint8_t nheading, uint16_t index, uint8_t set) {
  const CLightningView* view = ViewOf(*this);
  const CWalkerGraphicsList* classList = GraphicsList();
  uint8_t chosen = 0;
  switch (m_type) {
    case 2:
    case 3: {
      // The guards wear their nation's colours.
      chosen = view ? view->GetTownNation() : uint8_t(255);
      break;
    }
    case 4:
    case 5:
    // A given height or set is kept; only a call with both zero draws a random set.
    case 15: chosen = h != 0 || set != 0 ? set : RandomSet(classList); break;
    case 6:
    case 7:
    case 8:
    case 9:
    case 11: {
      const uint8_t detail = view ? view->GetTownDetail() : 2;
      // Detail is clamped to 2 and narrows the range. Detail 2 shifts by 0 (sets 0-3), detail 1
      // shifts by 1 (sets 0-1), and detail 0 shifts by 2 (always 0).
      chosen = uint8_t((Rand() & 3) >> (2 - (detail > 2 ? 2 : detail)));
      break;
    }
    default: chosen = 0; break;
  }
  // The height only steers the set choice; route walkers start at height 0.
  CWalker::Init(nx, ny, 0, nheading, index, chosen);
  animation.nextFrameTime = 0;
  if (const CWalkerGraphics* graphics = GetGraphicsSet()) {
    const uint8_t start = animation.Select(*graphics, kWalk);
    if (start != CWalkerAnimation::kNone) frame = start;
  } else {
    // Without graphics the code is still set to walk, so Move's leg loop runs.
    animation.current = kWalk;
  }
  active = m_type == 15 ? 0 : 1;
  const int32_t group = CBuergerVerwaltung::GroupOf(m_type);
  // m_counted stops a second Init from counting the walker twice; GiveCountBack clears it.
  if (group >= 0 && !m_counted) {
    GetBuergerVerwaltung().AddCount(group, 1);
    m_counted = true;
  }
}

void CRouteWalker::GiveCountBack() {
  if (!m_counted) return;
  GetBuergerVerwaltung().AddCount(CBuergerVerwaltung::GroupOf(m_type), -1);
  m_counted = false;
}

bool CRouteWalker::Move() {
  const uint32_t elapsed = list ? list->GetElapsed() : 0;
  int32_t px = int32_t(fx), py = int32_t(fy);
  int32_t e = int32_t(elapsed);
  const bool perpetual = m_type == 12 || m_type == 13;
  // Each pass ends a leg and takes one path cell, so the path bounds the loop; the guard keeps a
  // planner that never runs dry from holding the frame.
  for (int legs = 0; animation.current == kWalk && e > 0 && legs < 256; ++legs) {
    // A target of -1 means no leg is pending. The route is over, so the count is returned and
    // false lets the list remove the walker.
    if (targetX == -1) {
      GiveCountBack();
      return false;
    }
    timeToTarget -= e;
    if (timeToTarget > 0) {
      px += int32_t(float(e) * stepX);
      py += int32_t(float(e) * stepY);
      break;
    }
    px = x = targetX, py = y = targetY;
    fx = float(px), fy = float(py);
    targetX = targetY = -1;
    // Leftover time carries on. If timeToTarget is 30 and 50 ms have passed it becomes -20, so the
    // walker snaps to the target and the next leg gets 20 ms.
    e = -timeToTarget;
    timeToTarget = 0;
    CBuergerVerwaltung& citizens = GetBuergerVerwaltung();
    bool next = false;
    // Types 12 and 13 never run out of route: when advancing fails they start a new leg.
    if (perpetual) {
      next = citizens.AdvanceWalker(*this, false) || citizens.StartNewLeg(*this);
    } else {
      next = citizens.AdvanceWalker(*this, true);
    }
    if (!next) {
      GiveCountBack();
      return false;
    }
  }
  if (const CWalkerGraphics* graphics = GetGraphicsSet()) {
    const uint8_t stepped = animation.Step(*graphics, *this, &countdown);
    // Map bounds are checked only when the frame changes. Leaving the map by more than the margin
    // answers false.
    if (stepped != frame) {
      frame = stepped;
      const int32_t wx = PixelX(), wy = PixelY();
      if (wx + height / 5 < -kRouteMargin || wy < -kRouteMargin || wx < 0 || wx > CLightningView::kMapWidth + kRouteMargin ||
          wy - height < 0 || wy - height > CLightningView::kMapHeight + kRouteMargin)
        return false;
    }
  }
  fx = float(px), fy = float(py);
  x = px, y = py;
  return true;
}

void CRouteWalker::OnSequenceEnd(const CWalkerGraphics&) {
  const uint8_t current = animation.current;
  switch (m_type) {
    case 2:
    case 3:
    case 5: {
      // Type 5 uses the short pause, 2 and 3 the long one. At each sequence end, walking pauses
      // with a 1-in-24 chance, a pause is followed by standing, and standing resumes walking with
      // a 1-in-5 chance.
      const uint8_t pause = m_type == 5 ? kShortPause : kPause;
      // In a land battle these walkers only walk.
      if (InLandBattle()) {
        animation.SetNext(kWalk);
      } else if (current == kWalk) {
        if (Rand() % 24 == 0) animation.SetNext(pause);
      } else if (current == pause) {
        animation.SetNext(kStand);
      } else if (Rand() % 5 == 0) {
        animation.SetNext(kWalk);
      }
      break;
    }
    case 12:
      // Type 12 never pauses: any other code returns to walking, and walking stops to stand with a
      // 1-in-24 chance.
      if (current != kWalk)
        animation.SetNext(kWalk);
      else if (Rand() % 24 == 0)
        animation.SetNext(kStand);
      break;
    case 13:
      // The guards' cycle with the long pause and no land-battle rule.
      if (current == kWalk) {
        if (Rand() % 24 == 0) animation.SetNext(kPause);
      } else if (current == kPause) {
        animation.SetNext(kStand);
      } else if (Rand() % 5 == 0) {
        animation.SetNext(kWalk);
      }
      break;
    // Type 15 keeps whatever code is running.
    case 15: break;
    default: animation.SetNext(kWalk); break;
  }
}

// ---------------------------------------------------------------------------------------------
// The roaming walker

bool CRoamingWalker::ReadClassParameters(CLetReader& in) {
  const uint32_t n = in.U32();
  // The roaming class block must hold exactly five values; any other count or a short read refuses
  // the file.
  if (!in.Ok() || n != 5) return false;
  CWalkerGraphicsList::SParameters values{};
  for (int32_t& v : values) v = in.I32();
  if (!in.Ok()) return false;
  // The values go to the record of the set being loaded. With no record at setIndex they are
  // dropped and the file still loads.
  if (CWalkerGraphicsList::SParameters* p = GraphicsList()->Parameters(setIndex)) *p = values;
  return true;
}

void CRoamingWalker::Init(int32_t nx, int32_t ny, int16_t h, uint8_t nheading, uint16_t index, uint8_t set) {
  const CWalkerGraphicsList* classList = GraphicsList();
  if (h == 0 && set == 0) {
    set = RandomSet(classList);
    if (const CWalkerGraphicsList::SParameters* p = classList->Parameters(set)) {
      const uint32_t range = uint32_t((*p)[kHeightRange]);
      // Base 40 and range 10 give heights 40-49. Range 0 gives just the base and avoids a modulo
      // by zero.
      h = int16_t((*p)[kBaseHeight] + int32_t(range ? uint32_t(Rand()) % range : 0));
    }
  }
  CWalker::Init(nx, ny, h, nheading, index, set);
  animation.nextFrameTime = 0;
  if (const CWalkerGraphics* graphics = GetGraphicsSet()) {
    const uint8_t start = animation.Select(*graphics, kRoam);
    if (start != CWalkerAnimation::kNone) frame = start;
  }
  active = 0;
}

bool CRoamingWalker::Move() {
  const CWalkerGraphics* graphics = GetGraphicsSet();
  // Without a set the bird neither moves nor leaves the list.
  if (!graphics) return true;
  const int64_t e = list ? list->GetElapsed() : 0;
  // 4096/625 equals 65,536/10,000, so the speed in 1/10,000 pixel per ms becomes steps of 1/65,536
  // pixel. Speed 10,000 over 16 ms gives 1,048,576, that is 16 × 65,536.
  const int64_t d = int64_t(graphics->speed) * e * 4096 / 625;
  // On diagonals each axis gets d/√2, so the distance matches the straight directions.
  const int64_t f = int64_t(double(d) * 0.707106);
  const float aspect = GetWalkerCellAspect();
  int64_t nx = x, ny = y;
  // Vertical movement is shrunk by the tilted map's cell aspect.
  const auto scaled = [aspect](int64_t v) { return int64_t(float(v) * aspect); };
  // Only the eight multiples of 32 move; any other heading stays put.
  switch (heading) {
    case 0: ny -= scaled(d); break;
    case 128: ny += scaled(d); break;
    case 64: nx += d; break;
    case 192: nx -= d; break;
    case 32: nx += f, ny -= scaled(f); break;
    case 96: nx += f, ny += scaled(f); break;
    case 160: nx -= f, ny += scaled(f); break;
    case 224: nx -= f, ny -= scaled(f); break;
    default: break;
  }
  const uint8_t before = countdown, oldHeading = heading;
  const uint8_t stepped = animation.Step(*graphics, *this, &countdown);
  const CWalkerGraphicsList::SParameters* p = GraphicsList()->Parameters(setIndex);
  // Decisions happen only when Step changed the countdown and it passed the set's maximum; the
  // countdown is then redrawn below that maximum.
  if (p && countdown != before && countdown > uint32_t((*p)[kCountdownMax])) {
    const uint32_t range = uint32_t((*p)[kCountdownRange]);
    countdown = uint8_t((*p)[kCountdownMax] - int32_t(range ? uint32_t(Rand()) % range : 0));
    if (animation.current == kExtraHold) animation.SetNext(kExtraBack);
    if (animation.current == kRoam) {
      const uint32_t threshold = uint32_t((*p)[kExtraThreshold]);
      // The extra animation needs more frames than the threshold in the current direction plus a
      // won coin toss. Otherwise the bird turns 32 either way, wrapping in uint8_t, so 0 - 32
      // gives 224.
      if (threshold < graphics->FrameCount(DirectionIndex(*graphics, heading)) && (Rand() & 1))
        animation.SetNext(kExtra);
      else
        heading = uint8_t(heading + ((Rand() & 1) ? -32 : 32));
    }
  }
  const int32_t newX = int32_t(nx), newY = int32_t(ny);
  // With pixel, frame and heading unchanged, only the fixed-point position is stored, skipping the
  // float copy and the bounds check.
  if (Pixels(newX) == PixelX() && Pixels(newY) == PixelY() && stepped == frame && heading == oldHeading) {
    x = newX, y = newY;
    return true;
  }
  x = newX, y = newY, frame = stepped;
  fx = float(x), fy = float(y);
  const int32_t wx = PixelX(), wy = PixelY();
  // Leaving the map by more than the roam margin answers false, so the list removes the bird.
  return !(wx < -kRoamMargin || wy < -kRoamMargin || wx - height / 4 < 0 ||
           wx - height / 4 > CLightningView::kMapWidth + kRoamMargin || wy - height < 0 ||
           wy - height > CLightningView::kMapHeight + kRoamMargin);
}

void CRoamingWalker::OnSequenceEnd(const CWalkerGraphics&) {
  // The return animation leads back to roaming.
  if (animation.current == kExtraBack) animation.SetNext(kRoam);
}

// ---------------------------------------------------------------------------------------------
// Soldier action classes

uint8_t CSoldierActionWalker::ActionOf(uint8_t type) {
  static constexpr uint8_t kActions[5] = {2, 6, 15, 17, 3};
  // Types 16-35 form four blocks of five, one position per action: type 23 is position 2 (action
  // 15), and type 19 is position 3 (start code 0x91).
  return type >= 16 && type <= 35 ? kActions[(type - 16) % 5] : 0;
}

uint8_t CSoldierActionWalker::StartCodeOf(uint8_t type) {
  static constexpr uint8_t kCodes[5] = {2, 6, 15, 0x91, 0x43};
  return type >= 16 && type <= 35 ? kCodes[(type - 16) % 5] : 0;
}

void CSoldierActionWalker::Init(int32_t nx, int32_t ny, int16_t h, uint8_t nheading, uint16_t index, uint8_t) {
  // The given set is ignored; every action walker uses set 0.
  CWalker::Init(nx, ny, h, nheading, index, 0);
  if (const CWalkerGraphics* graphics = GetGraphicsSet()) {
    const uint8_t start = animation.Select(*graphics, StartCodeOf(m_type));
    if (start != CWalkerAnimation::kNone) frame = start;
  }
}

bool CSoldierActionWalker::Move() {
  if (const CWalkerGraphics* graphics = GetGraphicsSet()) frame = animation.Step(*graphics, *this, &countdown);
  // Never leaves the list on its own.
  return true;
}

// ---------------------------------------------------------------------------------------------
// The factory

CWalker* CreateWalker(uint8_t type) {
  // The walker comes from new and the caller takes it over. Type 14 is the roaming walker, 16-35
  // are action classes, and any other type is built only when CSoldierWalker::IsSoldierType
  // accepts it.
  if ((type >= 2 && type <= 9) || (type >= 11 && type <= 13) || type == 15) return new CRouteWalker(type);
  if (type == CRoamingWalker::kType) return new CRoamingWalker();
  if (type >= 16 && type <= 35) return new CSoldierActionWalker(type);
  if (CSoldierWalker::IsSoldierType(type)) return new CSoldierWalker(type);
  return nullptr;
}
