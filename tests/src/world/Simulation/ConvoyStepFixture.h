#pragma once
// The convoy fixture with the convoys' hooks recorded and cleared again, and a convoy stepped
// alone through world time until something holds.

#include <vector>

#include "ConvoyFixture.h"
#include "Simulation/ConvoyHooks.h"
#include "Simulation/Welt.h"

class ConvoyStepFixture : public ConvoyFixture {
 protected:
  struct SBattle {
    CConvoyHandle attacker, target;
  };

  void SetUp() override {
    ConvoyFixture::SetUp();
    SConvoyHooks& hooks = GetConvoyHooks();
    hooks.newChooseBattle = [this](CConvoyHandle a, CConvoyHandle t, CBattleHandle) { chooseBattles.push_back({a, t}); };
    hooks.newCoastBattle = [this](CConvoyHandle c) { coastBattles.push_back(c); };
    hooks.newSmugglerBattle = [this](CConvoyHandle c) { smugglerBattles.push_back(c); };
  }
  void TearDown() override {
    GetConvoyHooks() = SConvoyHooks();
    ConvoyFixture::TearDown();
  }

  // One tick of world time for the convoy alone, until `done` holds; false when it never did
  // within `limit` ticks. A convoy that is gone ends the stepping.
  template <class F>
  bool StepUntil(CConvoyHandle convoy, F&& done, int limit = 6000) {
    for (int i = 0; i < limit; ++i) {
      CKonvoi* c = convoy.Get();
      if (!c) return done();
      GetWelt().SetTime(GetWelt().GetGameTime() + 1);
      c->TimeStep();
      if (done()) return true;
    }
    return false;
  }
  bool StepUntilArrived(CConvoyHandle convoy) {
    return StepUntil(convoy, [&] { return !convoy.Get() || convoy.Get()->GetState() != SHIPSTATE_ONSEA; });
  }
  // The next world tick at which the convoy's daily check runs (low eight bits of handle XOR
  // tick are 0), and likewise for the check of every eighth tick.
  static uint32_t NextDailyTick(CConvoyHandle convoy, uint32_t from) {
    while (((convoy.GetValue() ^ from) & 0xFF) != 0) ++from;
    return from;
  }
  static uint32_t NextEighthTick(CConvoyHandle convoy, uint32_t from) {
    while (((convoy.GetValue() ^ from) & 7) != 0 || ((convoy.GetValue() ^ from) & 0xFF) == 0) ++from;
    return from;
  }

  std::vector<SBattle> chooseBattles;
  std::vector<CConvoyHandle> coastBattles;
  std::vector<CConvoyHandle> smugglerBattles;
};
