// The overlay controllers of town objects: frames due at once, ping-pong, chains, groups and
// repeats, on a set clock and a scripted generator.

#include <gtest/gtest.h>

#include <deque>

#include "Frontend2D/TownView/Objects/AnimController.h"

namespace {

std::unique_ptr<CFrameSet> Sequence(std::vector<int32_t> parameters, uint16_t frames) {
  auto s = std::make_unique<CFrameSet>();
  s->parameters = std::move(parameters);
  s->parameterCount = uint16_t(s->parameters.size());
  s->frameCount = frames;
  s->frames.resize(frames);
  return s;
}

class TownObjectAnim : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAnimRandom([this] {
      if (draws.empty()) return 0;
      const int r = draws.front();
      draws.pop_front();
      return r;
    });
  }
  void TearDown() override { SetAnimRandom({}); }
  std::deque<int> draws;
  CFrameSetList list;
};

TEST_F(TownObjectAnim, FramesDueAtOnceAndPingPong) {
  list.push_back(Sequence({100, 0}, 8));
  auto loop = CreateAnimController(list);
  ASSERT_TRUE(loop);
  loop->Step(list, 1000, true);  // starts: frame 0 due at 1100
  EXPECT_FALSE(loop->Hidden());
  loop->Step(list, 1000, true);  // the first frame is shown a whole frame time
  EXPECT_EQ(loop->frame, 0);
  loop->Step(list, 1100 + 350, true);
  EXPECT_EQ(loop->frame, 4) << "350 ms late: 3 more frames due, 4 in all";
  EXPECT_EQ(loop->nextTime, 1550u);

  // Five frames at frame 3 with three due stop at 4: ending, or turning when ping-pong. A
  // pausing controller shows where a sequence ended.
  for (int pingPong : {0, 1}) {
    SCOPED_TRACE(pingPong);
    CFrameSetList five;
    five.push_back(Sequence({100, pingPong, 0, 1, 5000}, 5));
    draws = {0, 0};
    auto c = CreateAnimController(five);
    c->Step(five, 0, true);
    c->Step(five, 0, true);
    c->frame = 3;
    c->Step(five, 100 + 200, true);
    EXPECT_EQ(c->frame, 4);
    if (!pingPong) {
      EXPECT_EQ(c->playState, CAnimController::kFinished);
      EXPECT_TRUE(c->flags & CAnimController::kEnded);
      continue;
    }
    EXPECT_EQ(c->playState, CAnimController::kBackward);
    EXPECT_FALSE(c->flags & CAnimController::kEnded);
    c->Step(five, 400 + 1000, true);
    EXPECT_EQ(c->frame, 0);
    EXPECT_EQ(c->playState, CAnimController::kFinished);
    EXPECT_TRUE(c->flags & CAnimController::kEnded);
  }
}

TEST_F(TownObjectAnim, OptionOffHidesAndFrameTimeZeroPlays) {
  list.push_back(Sequence({0, 0}, 3));
  auto loop = CreateAnimController(list);
  loop->Step(list, 10, true);
  loop->Step(list, 10, true);
  loop->Step(list, 12, true);
  EXPECT_EQ(loop->frame, 2) << "a frame time of 0 plays as 1 ms";
  loop->Step(list, 20, false);
  EXPECT_TRUE(loop->Hidden());
  loop->Step(list, 30, true);
  EXPECT_FALSE(loop->Hidden()) << "switched on again, it restarts";
}

TEST_F(TownObjectAnim, AChainWithoutChanceFollowsItsSuccessor) {
  for (int i = 0; i < 3; ++i) list.push_back(Sequence({10, 0, (i + 2) % 3, 0}, 1));
  auto chain = CreateAnimController(list);
  draws = {0, 0, 0, 0};
  chain->Step(list, 0, true);
  EXPECT_EQ(chain->Sequence(), 2) << "a new chain starts sequence 0's successor";
  std::vector<int> order;
  for (uint32_t t = 10; t < 200 && order.size() < 4; t += 10) {
    chain->Step(list, t, true);
    if (chain->playState == CAnimController::kStarted) order.push_back(chain->Sequence());
  }
  EXPECT_EQ(order, std::vector<int>({1, 0, 2, 1}));
  EXPECT_EQ(draws.size(), 4u) << "no chance drawn";
}

TEST_F(TownObjectAnim, GroupsPickWithinTheirGroupAndRepeat) {
  // Sequence parameters: time, ping-pong, retry, divisor, pause, group, next group.
  list.push_back(Sequence({10, 0, 5, 1, 20, 0, 1}, 1));
  list.push_back(Sequence({10, 0, 5, 1, 20, 1, 1}, 1));
  list.push_back(Sequence({10, 0, 5, 1, 20, 1, 1}, 1));
  auto group = CreateAnimController(list);
  // The first try (group 0): r = 4, one sequence in the group.
  draws = {4};
  group->Step(list, 0, true);
  EXPECT_EQ(group->Sequence(), 0);
  group->Step(list, 0, true);
  group->Step(list, 10, true);  // ends: group 1 next, a pause of 20
  EXPECT_TRUE(group->flags & CAnimController::kEnded);
  draws = {7};
  group->Step(list, 29, true);
  EXPECT_TRUE(group->flags & CAnimController::kEnded) << "still pausing";
  group->Step(list, 30, true);
  EXPECT_EQ(group->Sequence(), 2) << "r mod 2 = 1: the second of the group's two";

  // A chance divisor of 0 plays as 1; an empty group keeps trying.
  CFrameSetList lonely;
  lonely.push_back(Sequence({10, 0, 5, 0, 0, 3, 9}, 1));
  auto waiting = CreateAnimController(lonely);
  waiting->Step(lonely, 0, true);
  EXPECT_TRUE(waiting->flags & CAnimController::kEnded);

  // Repeats: parameters 7 = 2 and 8 = 0 play the chosen sequence twice, then pause.
  CFrameSetList repeat;
  repeat.push_back(Sequence({10, 0, 5, 1, 50, 0, 0, 2, 0}, 1));
  auto twice = CreateAnimController(repeat);
  draws = {0, 0, 0};
  int starts = 0;
  for (uint32_t t = 0; t < 60; t += 5) {
    twice->Step(repeat, t, true);
    if (twice->playState == CAnimController::kStarted) ++starts;
  }
  EXPECT_EQ(starts, 2);
  EXPECT_TRUE(twice->flags & CAnimController::kEnded);
}

TEST(TownObjectAnimKinds, TheFirstSequencesParameterCountChoosesTheKind) {
  for (auto [count, made] : {std::pair{2, true}, {4, true}, {5, true}, {7, true}, {9, true}, {3, false}, {0, false}}) {
    CFrameSetList list;
    list.push_back(Sequence(std::vector<int32_t>(size_t(count), 1), 1));
    EXPECT_EQ(CreateAnimController(list) != nullptr, made) << count;
  }
  EXPECT_EQ(CreateAnimController({}), nullptr);
}

}  // namespace
