#pragma once
// The battle of the question tests.

#include <vector>

#include "Simulation/Battles/BaseElement.h"

// A battle that records the answers it is given and keeps a result block for side 0.
class CAnswerBattle : public CBaseElement {
 public:
  EBattleType GetType() const override { return BATTLE_OCEAN; }
  bool IsFinished() const override { return false; }
  void Save(MemStream&) override {}
  void Load(MemStream&, uint32_t) override {}
  bool Step() override { return false; }
  void OnAnswer(int32_t answer) override { answers.push_back(answer); }
  CHaendlerHandle GetAttacker() const override { return {}; }
  CHaendlerHandle GetDefender() const override { return {}; }
  CIslandHandle GetIsland() const override { return {}; }
  CConvoyHandle GetConvoy(int32_t) const override { return {}; }
  bool IsFighting() const override { return false; }
  bool AllowsSave() const override { return true; }
  const SBattleResultBlock* GetResultBlock(int32_t side) const override {
    return side == 0 && hasResult ? &result : nullptr;
  }

  std::vector<int32_t> answers;
  SBattleResultBlock result;
  bool hasResult = true;
};
