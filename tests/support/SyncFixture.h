#pragma once
// The synchronisation object on a clock the test moves by hand, over the fake world, reset
// to a stopped game at speed 0 before and after each test.

#include <gtest/gtest.h>

#include "Simulation/RTEventSystem.h"
#include "Synchronisation/Synchronisation.h"
#include "support/WorldFakes.h"

class SyncFixture : public ::testing::Test {
 protected:
  SyncFixture() {
    sync.SetClockSource([this] { return now; });
    Restore();
    world.SetTime(149504000);
    fake.Take();
  }
  ~SyncFixture() override {
    Restore();
    sync.SetClockSource(nullptr);
  }
  void Restore() {
    sync.SetFastForward(false);
    sync.SetSpeed(0);
    sync.SetBattleFastMode(false);
    sync.SetFastTickLength(25);
    sync.ResetGame();
  }
  // Resumes the game and lets `ms` pass before the next step.
  void RunFrame(uint32_t ms) {
    now += ms;
    sync.Step();
  }

  CFakeWorld fake;
  CWelt& world = GetWelt();
  CSynchronisation& sync = GetSynchronisation();
  uint32_t now = 50000;
};
