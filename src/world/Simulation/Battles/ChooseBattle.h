#pragma once
// The choice battle (type 4): two convoys met for a fight and one of them is the player's. It
// holds both convoys, asks the player how to fight (played, automatic, or called off) and
// holds the world clock until the answer comes; then it starts the played or the automatic
// battle, or lets the convoys go. Two computer convoys go straight to the automatic battle.

#include <cstdint>

#include "Simulation/Battles/BaseElement.h"

class CChooseBattle : public CBaseElement {
 public:
  static constexpr const char* kSource = "Simulation\\Battles\\ChooseBattle";
  // A saved finished byte other than 0 and 1.
  enum : int32_t { kLineBadFinished = 201 };
  // The question of how to fight; its first parameter says whether fighting is offered.
  static constexpr int32_t kQuestion = 0;
  static constexpr int32_t kNoQuestion = -1;
  // The answer that fights; any other calls the attack off or evades it.
  static constexpr int32_t kAnswerFight = 0;
  // What the parent hears when the player called his attack off.
  static constexpr int32_t kResultCalledOff = 3;

  EBattleType GetType() const override { return BATTLE_CHOOSE; }
  bool IsFinished() const override { return m_uFinished != 0; }
  void Save(MemStream& stream) override;
  // A loaded battle asks again: no question survives a load.
  void Load(MemStream& stream, uint32_t version) override;
  bool Step() override;
  void OnAnswer(int32_t answer) override;
  CHaendlerHandle GetAttacker() const override { return m_hAttacker; }
  CHaendlerHandle GetDefender() const override { return m_hDefender; }
  CIslandHandle GetIsland() const override { return CIslandHandle(); }
  CConvoyHandle GetConvoy(int32_t index) const override { return index == 0 ? m_ahConvoys[0] : m_ahConvoys[1]; }
  bool IsFighting() const override { return false; }
  bool AllowsSave() const override { return false; }

  int32_t GetQuestion() const { return m_iQuestion; }
  CBattleHandle GetParent() const { return m_hParent; }

  static CBaseElement* Create() { return new CChooseBattle(); }

 private:
  friend void NewChooseBattle(CConvoyHandle, CConvoyHandle, CBattleHandle);
  void Init(CConvoyHandle attacker, CConvoyHandle defender, CBattleHandle parent);

  CHaendlerHandle m_hAttacker;
  CHaendlerHandle m_hDefender;
  CConvoyHandle m_ahConvoys[2];
  CBattleHandle m_hParent;
  int32_t m_iQuestion = kNoQuestion;
  uint8_t m_uFinished = 0;
};

// Two convoys met for a fight (attacker first): the automatic battle when neither needs the
// player's decision, else a choice battle. Throws CException when the element cannot be made.
void NewChooseBattle(CConvoyHandle attacker, CConvoyHandle defender, CBattleHandle parent);
