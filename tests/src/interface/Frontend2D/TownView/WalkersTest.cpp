// The walkers: directions, legs, the animation codes, the two ways of moving, the walker list's
// step, the per-type rules of sets and pauses, and the soldiers the land battle drives.

#include <gtest/gtest.h>

#include <vector>

#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Frontend2D/TownView/Walkers/BuergerVerwaltung.h"
#include "Frontend2D/TownView/Walkers/SoldierWalker.h"
#include "Frontend2D/TownView/Walkers/WalkerList.h"
#include "Frontend2D/TownView/Walkers/WalkerTypes.h"
#include "Simulation/Options.h"
#include "Simulation/Towns/HouseMap.h"
#include "TownViewFixture.h"

namespace {
constexpr uint8_t kUsedTypes[] = {2, 3, 5, 8, 14, 16, 36};

// A set of eight directions of `frames` frames in a class's list.
CWalkerGraphics& AddSet(uint8_t type, std::vector<SLcrAnimation> animations, uint32_t frames = 8,
                        uint32_t frameTime = 100, uint32_t speed = 1000) {
  CWalkerGraphics& set = WalkerClassList(type)->AddSet();
  set.type = type;
  set.sequences = 8;
  set.frameTime = frameTime;
  set.speed = speed;
  set.frames[CWalkerGraphics::kFigure].assign(8, std::vector<SLcrFrame>(frames, SLcrFrame{0, 0, 20, 40, -10, -38}));
  set.frameCounts.assign(8, frames);
  set.animations = std::move(animations);
  return set;
}

// A walker that counts the ends of its sequences.
class CCountingWalker : public CWalker {
 public:
  void OnSequenceEnd(const CWalkerGraphics&) override { ++ends; }
  int ends = 0;
};

class Walkers : public ::testing::Test {
 protected:
  void SetUp() override { SetWalkerClock([this] { return now; }); }
  void TearDown() override {
    SetWalkerClock({});
    for (uint8_t type : kUsedTypes) WalkerClassList(type)->ReleaseAll();
    GetBuergerVerwaltung().ClearCounts();
  }
  // One step of the animation a frame time later.
  uint8_t StepLater(CWalker& walker, const CWalkerGraphics& set) {
    now += set.frameTime;
    walker.frame = walker.animation.Step(set, walker, &walker.countdown);
    return walker.frame;
  }
  uint32_t now = 10000;
};
}  // namespace

TEST_F(Walkers, EightDirectionsRoundTheHeading) {
  const CWalkerGraphics& set = AddSet(8, {{0, 3, 2}});
  for (const auto& [heading, direction] : std::vector<std::pair<int, uint32_t>>{
           {0, 0}, {15, 0}, {16, 1}, {64, 2}, {128, 4}, {239, 7}, {240, 0}, {224, 7}})
    EXPECT_EQ(CWalker::DirectionIndex(set, uint8_t(heading)), direction) << heading;
}

TEST_F(Walkers, ALegHeadsForItsTargetSeventeenPixelsRight) {
  const CWalkerGraphics& set = AddSet(8, {{0, 3, 2}});
  struct SCase {
    int32_t dx, dy;
    uint8_t heading;
  };
  // Targets relative to the walker at (1000, 1000); the leg adds 17 pixels to x.
  for (const SCase& c : std::vector<SCase>{{-17, 50, 128}, {-17, -50, 0}, {100, 0, 64}, {-200, 0, 192}, {83, 40, 96}}) {
    CWalker walker;
    walker.x = walker.y = 1000 << 16;
    walker.HeadTowards(set, (1000 + c.dx) << 16, (1000 + c.dy) << 16);
    EXPECT_EQ(walker.heading, c.heading) << c.dx << "," << c.dy;
    EXPECT_EQ(walker.targetX, (1017 + c.dx) << 16);
    EXPECT_GT(walker.timeToTarget, 0);
  }
  // 100 pixels at 0.1 pixel a millisecond: a second.
  CWalker walker;
  walker.x = walker.y = 1000 << 16;
  walker.HeadTowards(set, 1083 << 16, 1000 << 16);
  EXPECT_NEAR(walker.timeToTarget, 1000, 1);
  EXPECT_NEAR(walker.stepX * 1000.0f, float(100 << 16), 70000.0f);

  // A target off the map changes nothing; a leg of no length or at no pace ends at once.
  CWalker off;
  off.HeadTowards(set, -100 << 16, 10 << 16);
  EXPECT_EQ(off.targetX, -1);
  EXPECT_EQ(off.heading, 96);
  CWalker here;
  here.x = here.y = 500 << 16;
  here.HeadTowards(set, 483 << 16, 500 << 16);
  EXPECT_EQ(here.timeToTarget, 0);
  CWalkerGraphics& still = AddSet(8, {{0, 3, 2}}, 8, 100, 0);
  here.HeadTowards(still, 700 << 16, 500 << 16);
  EXPECT_EQ(here.timeToTarget, 0);
  EXPECT_EQ(here.stepX, 0.0f);
}

TEST_F(Walkers, EachAnimationModeStepsItsWay) {
  const CWalkerGraphics& set = AddSet(8, {{2, 5, 1}});
  struct SCase {
    uint8_t code, start, next;
    std::vector<int> frames;
  };
  const std::vector<SCase> cases = {
      {0x01, 2, 0x01, {3, 4, 5, 2, 3}},        {0x21, 5, 0x21, {4, 3, 2, 5, 4}},
      {0x41, 2, 0x61, {3, 4, 5, 5, 4, 3, 2, 2, 3}}, {0x61, 5, 0x41, {4, 3, 2, 2, 3}},
      {0x81, 2, 0xA1, {3, 4, 5, 5, 5, 5}},     {0xA1, 5, 0xA1, {5, 5, 5}},
      {0xC1, 2, 0xC1, {2, 2, 2}},              {0xE1, 5, 0xC1, {4, 3, 2, 2, 2}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(int(c.code));
    CWalker walker;
    walker.frame = walker.animation.Select(set, c.code);
    EXPECT_EQ(walker.frame, c.start);
    EXPECT_EQ(walker.animation.next, c.next);
    std::vector<int> frames;
    for (size_t i = 0; i < c.frames.size(); ++i) frames.push_back(StepLater(walker, set));
    EXPECT_EQ(frames, c.frames);
  }
  // A code the set lacks changes nothing.
  CWalker walker;
  walker.animation.Select(set, 0x01);
  EXPECT_EQ(walker.animation.Select(set, 0x03), CWalkerAnimation::kNone);
  EXPECT_EQ(walker.animation.current, 0x01);
}

TEST_F(Walkers, ABackwardSequenceFromFrameZeroEndsAtEveryStep) {
  const CWalkerGraphics& set = AddSet(8, {{0, 5, 1}});
  CCountingWalker walker;
  walker.frame = walker.animation.Select(set, 0x21);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(StepLater(walker, set), 5);
    EXPECT_EQ(walker.ends, i);
  }
}

TEST_F(Walkers, AOneMillisecondFrameStepsOnceAViewFrame) {
  const CWalkerGraphics& set = AddSet(8, {{0, 7, 0}}, 8, 1);
  CWalker walker;
  walker.frame = walker.animation.Select(set, 0);
  now += 50;
  uint8_t countdown = 10;
  walker.frame = walker.animation.Step(set, walker, &countdown);
  EXPECT_EQ(walker.frame, 1);
  EXPECT_EQ(countdown, 9);
  // Within the same millisecond nothing moves.
  EXPECT_EQ(walker.animation.Step(set, walker, &countdown), 1);
}

TEST_F(Walkers, TheListStepsAtMostASecondAndFindsItsFirstFreeIndex) {
  CWalkerList list;
  EXPECT_EQ(list.FindFreeIndex(1), 1u);
  list.UpdateWalkers(1000);
  AddSet(14, {{0, 3, 0}}, 4, 100, 1000);
  WalkerClassList(14)->Parameters(0)->fill(0);
  (*WalkerClassList(14)->Parameters(0))[CRoamingWalker::kCountdownMax] = 200;
  auto* bird = new CRoamingWalker();
  ASSERT_TRUE(list.Insert(std::unique_ptr<CWalker>(bird), list.FindFreeIndex(1)));
  bird->Init(1000 << 16, 1000 << 16, 10, 64, 1, 0);
  auto* hovering = new CRoamingWalker();
  list.Insert(std::unique_ptr<CWalker>(hovering), list.FindFreeIndex(1));
  hovering->Init(1000 << 16, 1000 << 16, 10, 100, 2, 0);
  list.UpdateWalkers(6000);
  EXPECT_EQ(list.GetElapsed(), 1000u);
  // 0.1 pixel a millisecond for a second: 100 pixels right.
  EXPECT_EQ(bird->PixelX(), 1100);
  EXPECT_EQ(bird->PixelY(), 1000);
  EXPECT_EQ(hovering->PixelX(), 1000) << "heading 100 is none of the eight";
  EXPECT_EQ(hovering->PixelY(), 1000);
  EXPECT_EQ(list.FindFreeIndex(1), 3u);
}

TEST_F(Walkers, ABirdLeavingTheMapGoes) {
  AddSet(14, {{0, 3, 0}}, 4, 100, 1000);
  CWalkerList list;
  auto* bird = new CRoamingWalker();
  list.Insert(std::unique_ptr<CWalker>(bird), 1);
  bird->Init(30 << 16, 1000 << 16, 0, 192, 1, 0);
  list.UpdateWalkers(1);
  list.UpdateWalkers(1000);
  EXPECT_EQ(list.GetWalker(1), nullptr);
}

TEST_F(Walkers, PauseRulesOfTheRouteWalkers) {
  // Type 5 pauses with code 5, type 2 with 0x85; the pause ends standing, and only one sequence
  // end in five walks on.
  for (const auto& [type, pause] : std::vector<std::pair<uint8_t, uint8_t>>{{5, 5}, {2, 0x85}}) {
    SCOPED_TRACE(int(type));
    const CWalkerGraphics& set = AddSet(type, {{0, 3, 2}, {4, 5, 3}, {6, 7, 5}});
    CRouteWalker walker(type);
    int paused = 0, walked = 0;
    for (int i = 0; i < 2400; ++i) {
      walker.animation.current = 2;
      walker.animation.next = 2;
      walker.OnSequenceEnd(set);
      paused += walker.animation.next == pause;
      walker.animation.current = 0x43;
      walker.animation.next = 0x43;
      walker.OnSequenceEnd(set);
      walked += walker.animation.next == 2;
    }
    EXPECT_NEAR(paused, 100, 45) << "one walk in 24";
    EXPECT_NEAR(walked, 480, 90) << "one stand in 5";
    walker.animation.current = pause;
    walker.OnSequenceEnd(set);
    EXPECT_EQ(walker.animation.next, 0x43);
  }
}

TEST_F(Walkers, ASoldierActsOnTheGuardsSetOfItsWeapon) {
  // No file names the action classes: the sabre soldiers draw from the sabre guards' first set.
  const CWalkerGraphics& guards = AddSet(3, {{0, 3, 2}, {4, 5, 3}, {6, 7, 5}, {8, 11, 6}, {12, 14, 15}, {15, 17, 17}}, 18);
  CSoldierWalker soldier(36);
  soldier.Init(100 << 16, 100 << 16, 0, 32, 1, 0);
  EXPECT_EQ(soldier.GetGraphicsSet(), &guards);
  EXPECT_EQ(soldier.action, 3);
  EXPECT_EQ(soldier.frame, 4);
  soldier.SetAction(2);
  EXPECT_EQ(soldier.frame, 0);
  StepLater(soldier, guards);
  EXPECT_EQ(soldier.frame, 1);
  // Walking on: code 1 is the walk it already does.
  soldier.SetAction(1);
  EXPECT_EQ(soldier.frame, 1);
  EXPECT_EQ(soldier.animation.current, 2);

  // Dying from standing: action 17 once, then its last frame held.
  soldier.SetAction(0x43);
  soldier.SetAction(0x91);
  EXPECT_EQ(soldier.action, 17);
  EXPECT_EQ(soldier.frame, 15);
  std::vector<int> frames;
  for (int i = 0; i < 5; ++i) frames.push_back(StepLater(soldier, guards));
  EXPECT_EQ(frames, (std::vector<int>{16, 17, 17, 17, 17}));

  // An action class with graphics of its own wins.
  const CWalkerGraphics& own = AddSet(26, {{0, 3, 2}});
  soldier.SetAction(2);
  EXPECT_EQ(soldier.GetGraphicsSet(), &own);
  WalkerClassList(26)->ReleaseAll();
  // Muskets draw from the musket guards; no guards, nothing to draw.
  EXPECT_EQ(CSoldierWalker(37).GetGraphicsSet(), nullptr);
}

TEST_F(Walkers, ACitizenCrowdFollowsPopulationAndDetail) {
  using C = CBuergerVerwaltung;
  // Groups: 6/7, 8/9, 11, 4/5.
  EXPECT_EQ(C::FirstCrowd(1999, 1), (std::array<int32_t, 4>{1, 9, 1, 0}));
  EXPECT_EQ(C::FirstCrowd(40000, 2), (std::array<int32_t, 4>{10, 10, 10, 10}));
  EXPECT_EQ(C::RefillTargets(40000, 0, 2), (std::array<int32_t, 5>{50, 50, 50, 20, 0}));
  EXPECT_EQ(C::RefillTargets(0, 10000, 2)[C::kGuards], 60) << "the guards have no cap";
  int32_t column = 0, row = 0;
  for (const auto& [r, c] : std::vector<std::pair<int32_t, int32_t>>{{10, 0}, {10, 1}, {127, 225}, {0, 0}, {64, 113}}) {
    C::WalkCellToHouseCell(CHouseMap::WalkX(r, c), CHouseMap::WalkY(r, c), column, row);
    EXPECT_EQ(column, r);
    EXPECT_EQ(row, c);
  }
}

namespace {
// Walkers in the town view, which gives them the town's nation, the detail and the battle mode.
class WalkersInView : public townview::TownViewTest {
 protected:
  void SetUp() override {
    TownViewTest::SetUp();
    detail = GetOptions().Settings().townDetail;
  }
  void TearDown() override {
    GetOptions().Settings().townDetail = detail;
    for (uint8_t type : kUsedTypes) WalkerClassList(type)->ReleaseAll();
    GetBuergerVerwaltung().ClearCounts();
    TownViewTest::TearDown();
  }
  template <class W>
  W& Add(W* walker, int32_t x, int32_t y) {
    return *static_cast<W*>(view->AddWalker(x << 16, y << 16, 0, walker->GetType(), 32, 0, walker));
  }
  uint8_t detail = 2;
};
}  // namespace

TEST_F(WalkersInView, GuardsWearTheirNationAndCitizensTheDetailsSets) {
  for (int i = 0; i < 4; ++i) AddSet(2, {{0, 3, 2}});
  for (int i = 0; i < 4; ++i) AddSet(8, {{0, 3, 2}});
  view->SetTownNation(3);
  CRouteWalker& guard = Add(new CRouteWalker(2), 500, 500);
  EXPECT_EQ(guard.setIndex, 3);
  EXPECT_EQ(guard.GetGraphicsSet(), WalkerClassList(2)->Get(3));
  EXPECT_EQ(GetBuergerVerwaltung().GetCount(CBuergerVerwaltung::kGuards), 1);
  // A town of no nation has no set for its guards: they are not drawn.
  view->SetTownNation(255);
  EXPECT_EQ(Add(new CRouteWalker(3), 500, 500).GetGraphicsSet(), nullptr);

  GetOptions().Settings().townDetail = 0;
  view->UpdateFrame();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(Add(new CRouteWalker(8), 600, 600).setIndex, 0);
  GetOptions().Settings().townDetail = 2;
  view->UpdateFrame();
  std::vector<int> seen(4);
  for (int i = 0; i < 60; ++i) ++seen[Add(new CRouteWalker(8), 600, 600).setIndex];
  for (int n : seen) EXPECT_GT(n, 0) << "high detail uses all four";
}

TEST_F(WalkersInView, GuardsWalkOnInALandBattle) {
  const CWalkerGraphics& set = AddSet(2, {{0, 3, 2}});
  view->SetTownNation(0);
  CRouteWalker& guard = Add(new CRouteWalker(2), 500, 500);
  view->StartLandBattle();
  CRouteWalker& fighting = Add(new CRouteWalker(2), 500, 500);
  for (int i = 0; i < 200; ++i) {
    fighting.animation.current = 0x43;
    fighting.animation.next = 0x43;
    fighting.OnSequenceEnd(set);
    ASSERT_EQ(fighting.animation.next, 2);
  }
  (void)guard;
}

TEST_F(WalkersInView, ADeadSoldierKeepsItsFrameAndCannotBePicked) {
  AddSet(3, {{0, 3, 2}, {4, 5, 3}, {15, 17, 17}}, 18);
  view->StartLandBattle();
  CSoldierWalker& soldier = Add(new CSoldierWalker(36), 600, 400);
  soldier.SetActive(true);
  soldier.SetSelected(true);
  const NPlexa::CPoint at = Screen(600.0f, 380.0f);
  view->PickAt(float(at.x), float(at.y), true);
  EXPECT_EQ(view->GetLastClickedWalker(), &soldier);
  // The land battle's death: action 17 held, the mark cleared, no longer active.
  soldier.SetAction(0x91);
  for (int i = 0; i < 5; ++i) {
    clock += 200;
    soldier.Move();
  }
  EXPECT_EQ(soldier.frame, 17);
  soldier.SetSelected(false);
  soldier.SetActive(false);
  view->PickAt(float(at.x), float(at.y), true);
  EXPECT_EQ(view->GetLastClickedWalker(), nullptr);
  clock += 1000;
  soldier.Move();
  EXPECT_EQ(soldier.frame, 17);
}
