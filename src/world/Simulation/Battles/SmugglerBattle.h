#pragma once
// The smuggler battle (type 9): the player's smuggling convoy meets the navy in a town that
// does not admit it. The player fights (the played ocean battle) or evades (an automatic
// battle, after which the navy stays in the town and the smuggler is sent out to sea, its
// sails torn when the navy caught it).

#include <cstdint>

#include "Simulation/Battles/BaseElement.h"

class CSmugglerBattle : public CBaseElement {
 public:
  static constexpr const char* kSource = "Simulation\\Battles\\SmugglerBattle";
  enum : int32_t { kLineBadFlag = 901 };
  enum EState : uint32_t {
    kCheck = 0, kAsk = 1, kFight = 2, kFought = 3, kEvade = 4, kEvading = 5, kCaught = 6, kOutcome = 7,
    kNew = 8, kFinished = 9,
  };
  static constexpr int32_t kQuestion = 10;
  // The answer that evades; any other fights.
  static constexpr int32_t kAnswerEvade = 1;
  // The ocean battle's result when the smuggler won.
  static constexpr int32_t kSmugglerWon = 2;

  EBattleType GetType() const override { return BATTLE_SMUGGLER; }
  bool IsFinished() const override { return m_uState > kOutcome; }
  void Save(MemStream& stream) override;
  // Any question is asked again.
  void Load(MemStream& stream, uint32_t version) override;
  bool Step() override;
  void OnAnswer(int32_t answer) override;
  void OnSubBattleResult(int32_t result) override;
  CHaendlerHandle GetAttacker() const override { return CHaendlerHandle(); }
  CHaendlerHandle GetDefender() const override { return m_hDefender; }
  CIslandHandle GetIsland() const override { return CIslandHandle(); }
  CConvoyHandle GetConvoy(int32_t index) const override { return index == 0 ? m_hMilitary : m_hSmuggler; }
  CStadtHandle GetTown() const override { return m_hTown; }
  bool IsFighting() const override { return false; }
  bool AllowsSave() const override { return m_uState != kAsk; }

  void Init(CConvoyHandle smuggler, CConvoyHandle military);
  uint32_t GetState() const { return m_uState; }
  bool NavyWins() const { return m_uNavyWins != 0; }
  CBattleHandle GetSubBattle() const { return m_hSubBattle; }

  static CBaseElement* Create() { return new CSmugglerBattle(); }

 private:
  void Check();
  void Evade();
  void StepEvading();
  void Outcome();

  CConvoyHandle m_hMilitary;
  CConvoyHandle m_hSmuggler;
  CStadtHandle m_hTown;
  CHaendlerHandle m_hDefender;
  CBattleHandle m_hSubBattle;
  uint32_t m_uState = kNew;
  int32_t m_iQuestion = -1;
  uint8_t m_uNavyWins = 1;
};

// A smuggling convoy in a town that does not admit it meets the town's first navy convoy in
// port; nothing without one. Throws CException when the element cannot be made.
void NewSmugglerBattle(CConvoyHandle convoy);
