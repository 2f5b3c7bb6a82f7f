#pragma once
// The played battles against cannon towers: a convoy's fighting ships and the standing towers
// of a town's harbour (the harbour battle, type 1) or of a pirates' island (the island battle,
// type 8) in one CSeaBattle, shown in the place's harbour scene. Both share the set-up, the
// fight, the evaluation, the duel that may follow a won fight and their record; what comes
// after differs: a won town is raided or annexed, a won island pays its booty and, without a
// standing tower, is destroyed. Either holds the world for its whole life and forbids saving.

#include <cstdint>

#include "SeaBattle/SeaBattle.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Battles/OceanBattle.h"

class CTowerBattle : public CBaseElement {
 public:
  // A cannon tower of the place in the battle: its building, the place that owns it (a town's
  // or island's handle), its cell and, once placed, its sea-battle slot.
  struct STowerSlot {
    CHouseHandle building;
    uint32_t owner = 0;
    SCannonTower tower;
  };
  static constexpr uint8_t kMaxSlots = 10;
  // The states both share.
  enum EState : uint32_t { kNew = 0, kShow = 1, kReady = 2, kFighting = 3, kEvaluate = 4, kDuelCheck = 5, kDuel = 6 };
  static constexpr uint8_t kLootCategory = 12;

  explicit CTowerBattle(EBattleType type);

  EBattleType GetType() const override { return m_eType; }
  bool IsFinished() const override { return m_uState >= FinishedState(); }
  void Save(MemStream& stream) override;
  void Load(MemStream& stream, uint32_t version) override;
  bool Step() override;
  void OnAnswer(int32_t answer) override;
  void OnSubBattleResult(int32_t result) override;
  CHaendlerHandle GetAttacker() const override { return m_hAttacker; }
  CHaendlerHandle GetDefender() const override { return CHaendlerHandle(); }
  CIslandHandle GetIsland() const override { return m_hIsland; }
  CConvoyHandle GetConvoy(int32_t index) const override { return index == 0 ? m_hConvoy : CConvoyHandle(); }
  CStadtHandle GetTown() const override { return m_hTown; }
  CSeaBattle* GetSeaBattle() override { return &m_Sea; }
  bool IsFighting() const override { return m_uState < kEvaluate; }
  bool AllowsSave() const override { return false; }

  uint32_t GetState() const { return m_uState; }
  int32_t GetQuestion() const { return m_iQuestion; }
  bool GetDuelFlag() const { return m_uDuelFlag != 0; }
  bool IsAnnexed() const { return m_uAnnexed != 0; }
  uint8_t GetShipCount() const { return m_uShipCount; }
  uint8_t GetTowerCount() const { return m_uTowerCount; }
  const SBattleShipSlot& GetShipSlot(uint32_t i) const { return m_aShips[i < kMaxSlots ? i : 0]; }
  const STowerSlot& GetTowerSlot(uint32_t i) const { return m_aTowers[i < kMaxSlots ? i : 0]; }

 protected:
  bool IsIsland() const { return m_eType == BATTLE_ISLAND; }
  uint32_t FinishedState() const { return IsIsland() ? 13 : 15; }
  // Convoy, attacker and the place, the towers, the convoy's ships and the sea battle.
  void SetUp(CConvoyHandle convoy);
  void Ask(int32_t type, uint32_t first, uint32_t second);

  CSeaBattle m_Sea;
  SBattleShipSlot m_aShips[kMaxSlots];
  STowerSlot m_aTowers[kMaxSlots];
  CConvoyHandle m_hConvoy;
  CHaendlerHandle m_hAttacker;
  CStadtHandle m_hTown;
  CIslandHandle m_hIsland;
  int32_t m_iQuestion = -1;
  uint32_t m_uState = kNew;
  uint8_t m_uShipCount = 0;
  uint8_t m_uTowerCount = 0;
  uint8_t m_uDuelFlag = 0;
  uint8_t m_uViewShown = 0;
  uint8_t m_uAnnexed = 0;
  // Whether the scene was entered since the element was made or loaded (not saved).
  uint8_t m_uEntered = 0;

 private:
  void ShowScene();
  void MoveMarkers();
  void Evaluate();
  // Whether the tower's object stands; a fallen one's building goes from its place.
  bool TowerStands(const STowerSlot& slot);
  void StepDuelCheck();
  // The lost states of either place; false in any other state.
  bool StepLoss();
  // The rest of the machine, by place.
  void StepTown();
  void StepIsland();
  void Decide();
  void Raid();
  void Annex();
  void TownFinal(bool won);
  void IslandBooty(bool afterDuel);
  void IslandFinal(bool won);
  // The convoy leaves the element after the battle: hull wear, then, with ships left, back
  // (into the town when it exists, else to sea) with its captain trained. Gives its handle.
  CConvoyHandle ReleaseConvoy(CStadtHandle intoTown);
  static void DissolveIfEmpty(CConvoyHandle convoy);
  void CloseScene();

  EBattleType m_eType;
};

class CHarbourBattle : public CTowerBattle {
 public:
  static constexpr const char* kSource = "HarbourBattle.cpp";
  static constexpr int32_t kLineBadShips = 123, kLineBadTowers = 132;
  // The states after the duel.
  static constexpr uint32_t kDecide = 7, kRaid = 8, kAnnex = 9, kDuelLost = 10, kLost = 11, kScreen = 12,
                            kWonFinal = 13, kLostFinal = 14, kFinished = 15;
  static constexpr int32_t kQuestionFailed = 3, kQuestionWon = 5, kQuestionAnnexed = 7, kQuestionFencingWon = 11,
                           kQuestionFencingLost = 12, kQuestionBattleScreen = 27;

  CHarbourBattle() : CTowerBattle(BATTLE_HARBOUR) {}
  static CBaseElement* Create() { return new CHarbourBattle(); }
  // The duel flag of a new harbour battle from the synchronisation's draw: 70 in 101.
  static uint8_t DuelFlagOf(uint32_t random) { return random % 101 < 70 ? 1 : 0; }

 private:
  friend void NewHarbourBattle(CConvoyHandle convoy);
};

class CIslandBattle : public CTowerBattle {
 public:
  static constexpr const char* kSource = "IslandBattle.cpp";
  static constexpr int32_t kLineBadShips = 127, kLineBadTowers = 136;
  // The states after the duel.
  static constexpr uint32_t kBooty = 7, kDuelBooty = 8, kDuelLost = 9, kLost = 10, kLostFinal = 11, kWonFinal = 12,
                            kFinished = 13;
  static constexpr int32_t kQuestionFailed = 14, kQuestionDuelBooty = 16, kQuestionFencingLost = 17, kQuestionBooty = 18;

  CIslandBattle() : CTowerBattle(BATTLE_ISLAND) {}
  static CBaseElement* Create() { return new CIslandBattle(); }

 private:
  friend bool NewIslandBattle(CConvoyHandle convoy, CIslandHandle island);
};

// A sea-side attack on the town the convoy lies in: only for a convoy that exists, is in no
// battle, has a ship and lies in a town. Throws CException when the element cannot be made.
void NewHarbourBattle(CConvoyHandle convoy);
// The sea battle against the island's towers; true when it started (the island and the convoy
// exist, the convoy in no battle). Throws CException when the element cannot be made.
bool NewIslandBattle(CConvoyHandle convoy, CIslandHandle island);
