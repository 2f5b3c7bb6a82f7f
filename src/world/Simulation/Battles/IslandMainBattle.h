#pragma once
// The player's attack on a known pirates' island (type 7), begun when his convoy's course ends
// on the island: the player is asked whether to attack; then the convoy fights the island's
// defending pirate convoys one after another through choice battles, and with none left the
// island battle against the island's towers follows. Afterwards the convoy goes back to sea
// and the island calls its convoys home. It may be saved.

#include <cstdint>

#include "Simulation/Battles/BaseElement.h"

class CIslandMainBattle : public CBaseElement {
 public:
  enum EState : uint32_t { kNew = 0, kAsk = 1, kDefenders = 2, kIslandBattle = 3, kRelease = 4, kCallHome = 5, kFinished = 6 };
  enum : int32_t { kQuestionAttack = 13 };

  EBattleType GetType() const override { return BATTLE_ISLAND_MAIN; }
  bool IsFinished() const override { return m_uState > kCallHome; }
  void Save(MemStream& stream) override;
  void Load(MemStream& stream, uint32_t version) override;
  bool Step() override;
  void OnAnswer(int32_t answer) override;
  void OnSubBattleResult(int32_t result) override;
  CHaendlerHandle GetAttacker() const override { return m_hAttacker; }
  CHaendlerHandle GetDefender() const override { return CHaendlerHandle(); }
  CIslandHandle GetIsland() const override { return m_hIsland; }
  CConvoyHandle GetConvoy(int32_t index) const override { return index == 0 ? m_hConvoy : CConvoyHandle(); }
  bool IsFighting() const override { return false; }
  bool AllowsSave() const override { return true; }

  uint32_t GetState() const { return m_uState; }
  int32_t GetQuestion() const { return m_iQuestion; }

  static CBaseElement* Create() { return new CIslandMainBattle(); }

 private:
  friend void TestIslandMainBattle(CConvoyHandle convoy);
  void Init(CConvoyHandle convoy, CIslandHandle island);
  void FightNextDefender();
  void StartIslandBattle();
  void Release();
  void CallHome();

  uint32_t m_uState = kNew;
  CIslandHandle m_hIsland;
  CConvoyHandle m_hConvoy;
  CHaendlerHandle m_hAttacker;
  int32_t m_iQuestion = -1;
};

// A player's convoy at sea whose course ended exactly on a pirates' island known to the player
// begins the attack on the first such island. Throws CException when the element cannot be
// made.
void TestIslandMainBattle(CConvoyHandle convoy);
