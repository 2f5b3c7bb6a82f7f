// The menu's step queue: ids, idle calls, completion reported from inside a step's own start,
// and a finished slot that clears the queue and starts again.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Frontend2D/MainMenu/StepSequencer.h"

namespace {
struct Recorder {
  std::string log;
  sigc::slot<void()> Mark(const std::string& s) {
    return [this, s] { log += s; };
  }
};
}  // namespace

TEST(StepSequencer, QueuesEachIdOnceAndRunsStepsOneAfterTheOther) {
  StepSequencer seq;
  Recorder r;
  int finished = 0;
  seq.ConnectFinished([&] { ++finished; });
  seq.AddStep(1, r.Mark("a"));
  seq.AddStep(2, r.Mark("b"));
  seq.AddStep(1, r.Mark("x"));  // a duplicate of a waiting step
  EXPECT_EQ(seq.Count(), 2u);

  seq.Next();  // idle: nothing
  EXPECT_EQ(r.log, "");
  seq.Start();
  EXPECT_EQ(r.log, "a");
  seq.AddStep(1, r.Mark("y"));  // a duplicate of the running step
  seq.Start();                  // already running
  seq.RemoveStep(1);            // the running step stays
  EXPECT_EQ(r.log, "a");
  EXPECT_EQ(seq.Count(), 2u);
  ASSERT_NE(seq.Running(), nullptr);
  EXPECT_EQ(seq.Running()->id, 1);

  seq.Next();
  EXPECT_EQ(r.log, "ab");
  EXPECT_EQ(finished, 0);
  seq.Next();
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(seq.IsRunning());
  seq.Next();  // after the last: nothing more
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(r.log, "ab");
}

TEST(StepSequencer, RemovesWaitingStepsAndStartsNothingWhenEmpty) {
  StepSequencer seq;
  Recorder r;
  seq.Start();
  EXPECT_FALSE(seq.IsRunning());
  seq.AddStep(1, r.Mark("a"));
  seq.AddStep(2, r.Mark("b"));
  seq.AddStep(3, r.Mark("c"));
  seq.RemoveStep(2);
  EXPECT_EQ(seq.Find(2), nullptr);
  seq.Start();
  seq.Next();
  EXPECT_EQ(r.log, "ac");
}

// Steps that complete inside their own start: each is removed while its signal is still being
// emitted, and the whole chain runs in one call (ASan watches the freed steps).
TEST(StepSequencer, StepsThatCompleteAtOnceRunTheWholeChainInOneCall) {
  StepSequencer seq;
  std::string log;
  int finished = 0;
  seq.ConnectFinished([&] { ++finished; });
  for (int i = 0; i < 4; ++i)
    seq.AddStep(i, [&, i] {
      log += char('0' + i);
      seq.Next();
      log += char('A' + i);  // after its own step is gone
    });
  seq.Start();
  EXPECT_EQ(log, "0123DCBA");
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(seq.IsRunning());
}

// The in-game load ends this way: the finished slot clears the queue (and with it every
// finished slot) and starts a new queue, whose own finished slot runs once at its end.
TEST(StepSequencer, FinishedSlotsMayClearAndRequeue) {
  StepSequencer seq;
  std::string log;
  seq.AddStep(1, [&] { log += "load;"; });
  seq.ConnectFinished([&] {
    log += "back;";
    seq.Clear();
    seq.AddStep(11, [&] {
      log += "out;";
      seq.Next();
    });
    seq.ConnectFinished([&] { log += "done;"; });
    seq.Start();
  });
  seq.ConnectFinished([&] { log += "second;"; });  // still runs: the emission is a copy
  seq.Start();
  seq.Next();
  EXPECT_EQ(log, "load;back;out;done;second;");
  EXPECT_FALSE(seq.IsRunning());
  seq.Next();
  EXPECT_EQ(log, "load;back;out;done;second;");
}

TEST(StepSequencer, ClearInsideARunningStepLeavesItIdle) {
  StepSequencer seq;
  int finished = 0;
  seq.ConnectFinished([&] { ++finished; });
  seq.AddStep(1, [&] { seq.Clear(); });
  seq.AddStep(2, [&] { ADD_FAILURE() << "cleared step ran"; });
  seq.Start();
  EXPECT_FALSE(seq.IsRunning());
  EXPECT_EQ(seq.Count(), 0u);
  seq.Next();
  EXPECT_EQ(finished, 0);
}
