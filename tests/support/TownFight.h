#pragma once
// A battle at a town that only hears the result of the duel it offers: the parent of a duel
// element in the duel's tests (the played battles that board ships and storm harbours are
// the game's own parents).

#include <vector>

#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Battles/DuelBattle.h"
#include "Simulation/Haendler.h"

class CTownFight : public CBaseElement {
 public:
  EBattleType GetType() const override { return BATTLE_LAND; }
  bool IsFinished() const override { return false; }
  void Save(MemStream&) override {}
  void Load(MemStream&, uint32_t) override {}
  bool Step() override { return true; }
  void OnSubBattleResult(int32_t result) override { results.push_back(result); }
  CHaendlerHandle GetAttacker() const override { return GetPlayerHandle(); }
  CHaendlerHandle GetDefender() const override { return CHaendlerHandle(); }
  CIslandHandle GetIsland() const override { return CIslandHandle(); }
  CConvoyHandle GetConvoy(int32_t side) const override { return side == 0 ? convoy : CConvoyHandle(); }
  CStadtHandle GetTown() const override { return town; }
  CSeaBattle* GetSeaBattle() override { return nullptr; }
  bool IsFighting() const override { return true; }
  bool AllowsSave() const override { return false; }

  CConvoyHandle convoy;
  CStadtHandle town;
  std::vector<int32_t> results;
};

// The duel such a battle at the town offers: a new duel element under a new town fight (owned by
// the battle array), both handed back.
inline CBattleHandle NewTownFightDuel(CStadtHandle town, CTownFight*& fight) {
  fight = new CTownFight;
  fight->town = town;
  return NewDuelBattle(AddBattle(fight), 1.0f, 0);
}
