#pragma once
// The land battle (type 2): the player's landed crew storms a town. It takes the convoy's
// sailors with its sabres and muskets, asks how many take muskets, places both armies on the
// town's walking grid, lets the unit engine fight them out in the town view with the army AI
// leading the town's soldiers and a time limit that forces the retreat, and then settles the
// outcome: the player loses, or the town surrenders or falls and is raided or annexed. It
// holds the world clock while it runs and forbids saving.
//
// The town view and the game screen are reached through ILandBattleView (LandBattleSeams.h);
// without them the battle fights headless with the same outcome.

#include <sigc++/sigc++.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Battles/LandBattleEngine.h"

class ILandSoldier;

class CLandBattle : public CBaseElement {
 public:
  static constexpr const char* kSource = "Simulation\\Battles\\LandBattle";
  enum : int32_t { kLineBadState = 401, kLineBadFlag = 402, kLineBadMen = 403 };
  enum EState : uint32_t {
    kStart = 0, kTroops = 1, kSetUp = 2, kFighting = 3, kRetreat = 4, kEvaluate = 5, kDuelPending = 6,
    kDuelRunning = 7, kDefeatCheck = 8, kRaid = 9, kAnnex = 10, kDuelLost = 11, kLost = 12, kRaided = 13, kEnd = 14,
    kFinished = 15,
  };
  // Result flags.
  enum : uint8_t { kResultDefeated = 1, kResultDuel = 2, kResultAnnex = 4, kResultLost = 0x80, kResultNone = 0xFF };
  enum : int32_t {
    kQuestionTroops = 9, kQuestionSurrenders = 4, kQuestionDefeated = 5, kQuestionFencingWon = 11, kQuestionRaid = 6,
    kQuestionAnnex = 7, kQuestionFencingLost = 12, kQuestionLost = 3, kQuestionBattleScreen = 27,
  };
  // Sound effects.
  enum : int32_t {
    kSfxKnife = 46, kSfxGun = 47, kSfxDeath = 48, kSfxRun = 49, kSfxBuilding = 50, kSfxBuildingDown = 51, kSfxWon = 52,
    kSfxLost = 53, kSfxTarget = 54,
  };
  static constexpr uint32_t kRoundTicks = 20;
  static constexpr uint32_t kRetreatTicks = 161;
  static constexpr uint32_t kFastTickMs = 50;
  // Convoy flag that keeps the convoy out of its town's harbour scene.
  static constexpr uint32_t kFlagEntered = 0x40000;

  CLandBattle();
  ~CLandBattle() override;

  EBattleType GetType() const override { return BATTLE_LAND; }
  bool IsFinished() const override { return m_uState > kEnd; }
  void Save(MemStream& stream) override;
  void Load(MemStream& stream, uint32_t version) override;
  bool Step() override;
  void OnAnswer(int32_t answer) override;
  void OnSubBattleResult(int32_t result) override;
  CHaendlerHandle GetAttacker() const override { return m_hAttacker; }
  CHaendlerHandle GetDefender() const override { return CHaendlerHandle(); }
  CIslandHandle GetIsland() const override { return CIslandHandle(); }
  CConvoyHandle GetConvoy(int32_t index) const override { return index == 0 ? m_hConvoy : CConvoyHandle(); }
  CStadtHandle GetTown() const override { return m_hTown; }
  bool IsFighting() const override { return m_uState < kEnd; }
  bool AllowsSave() const override { return false; }

  // Live units and their men of an army; false before the armies are set up.
  bool GetArmyCounts(int32_t army, int32_t& knifeUnits, int32_t& gunUnits, int32_t& knifeMen, int32_t& gunMen) const;
  void OrderRetreat();
  void SelectSoldier(int32_t unit, bool exclusive);

  uint32_t GetState() const { return m_uState; }
  uint8_t GetResult() const { return m_uResult; }
  int32_t GetQuestion() const { return m_iQuestion; }
  uint32_t GetTickCounter() const { return m_uTicks; }
  uint32_t GetTimeLimit() const { return m_uTimeLimit; }
  uint32_t GetSabreMen() const { return m_uSabreMen; }
  uint32_t GetMusketMen() const { return m_uMusketMen; }
  uint32_t GetCrew() const { return m_uCrew; }
  uint8_t GetAnnexingNation() const { return m_uAnnexingNation; }
  bool IsDuelPending() const { return m_uDuelPending != 0; }
  bool IsAnnexed() const { return m_uAnnexed != 0; }
  CTownGrid* GetGrid() const { return m_pGrid.get(); }
  CLandBattleEngine* GetEngine() const { return m_pEngine.get(); }
  CLandArmy* GetArmy(int32_t i) const { return (i == 0 ? m_pArmy0 : m_pArmy1).get(); }
  const std::vector<ILandSoldier*>& GetSoldiers() const { return m_Soldiers; }

  // The time limit: (morale capped at 5 - town level + 20) × 200 ticks.
  static uint32_t TimeLimit(int32_t morale, int32_t townLevel);

  // The town-view callbacks (also what a test's recording view drives).
  void OnSoldierUpdate(ILandSoldier& soldier);
  void OnLandBattleMapClick(int32_t houseX, int32_t houseY, int32_t kind, ILandSoldier* soldier);
  int32_t OnTargetBuildingUpdate(int32_t houseX, int32_t houseY);

  sigc::signal<void()> SignalUnitsChanged;
  sigc::signal<void()> SignalRetreat;
  // Raised just before the soldiers leave the town view (the battle's end, or the battle going):
  // whoever points at them lets go now, while they still exist.
  sigc::signal<void()> SignalSoldiersLeaving;

  static CBaseElement* Create() { return new CLandBattle(); }

 private:
  friend CBattleHandle NewLandBattle(CConvoyHandle convoy);
  void Init(CConvoyHandle convoy);
  // Raises the question; without anyone to ask, the battle moves on to `unasked`.
  void Ask(int32_t type, uint32_t first, uint32_t second, uint32_t unasked);
  // The duel lost, or gone without a result: counted lost, the crew's morale drops.
  void LoseDuel();
  void StepStart();
  void SetUpArmies();
  void CreateSoldiers();
  void RemoveSoldiers();
  // The notice, then every soldier out of the view.
  void RemoveWalkers();
  void StepFight();
  void StepRetreat();
  void PlayCombatSounds();
  void Evaluate();
  void DefeatCheck();
  void Raid();
  void Annex();
  void End();
  // The unit a soldier stands for: army and index, false for none of this battle's.
  bool UnitOf(const ILandSoldier* soldier, int32_t& army, int32_t& index) const;
  void PlayAt(int32_t effect, const CLandUnit& unit) const;

  CHaendlerHandle m_hAttacker;
  CConvoyHandle m_hConvoy;
  CStadtHandle m_hTown;
  std::unique_ptr<CTownGrid> m_pGrid;
  std::unique_ptr<CLandArmy> m_pArmy0, m_pArmy1;
  std::unique_ptr<CLandBattleEngine> m_pEngine;
  int32_t m_iQuestion = -1;
  uint32_t m_uDefenderSabres = 0, m_uDefenderMuskets = 0;
  uint32_t m_uSabreMen = 0, m_uMusketMen = 0;
  uint32_t m_uSabresCarried = 0, m_uMusketsCarried = 0;
  uint32_t m_uCrew = 0;
  uint32_t m_uTicks = 0, m_uRetreatTicks = 0;
  uint32_t m_uState = kStart;
  uint8_t m_uResult = kResultNone;
  uint8_t m_uAnnexingNation = 0xFF;
  uint8_t m_uDuelPending = 0;
  uint8_t m_uViewSwitched = 0;
  uint8_t m_uAnnexed = 0;
  std::vector<ILandSoldier*> m_Soldiers;
  std::vector<bool> m_DeadMarks;
  uint8_t m_uBuildingSound = 0;
  uint32_t m_uTimeLimit = 0;
};

// Starts the land battle of a convoy waiting outside a town; the unset handle when it cannot
// start (CanStartLandBattle).
CBattleHandle NewLandBattle(CConvoyHandle convoy);
bool CanStartLandBattle(CConvoyHandle convoy);
// The town of the last land battle whose soldiers were made; the view's callbacks find their
// battle through it.
CStadtHandle& GetLandBattleTown();
// A new or loaded game: no town of a land battle, the round counter at its start.
void LandBattles_Reset();
// The battle's time limit and ticks fought for the bar's hourglass; false when the handle
// names no land battle.
bool GetLandBattleTime(CBattleHandle battle, int32_t& limit, int32_t& elapsed);
