#pragma once
// The ocean battle (type 0): the played sea battle of two convoys on the open sea, one of them
// the player's. It puts both convoys' fighting ships into its CSeaBattle, switches the game
// screen to the sea-battle view, steps the sea battle once a tick and afterwards evaluates it:
// sunk ships go, the loser's ships that did not fight are boarded, damaged ships lose cargo,
// morale changes, and the player is led through the questions of spoils, prizes and losses. A
// boarding of the player's ship by the duel ship may start a fencing duel. It holds the world
// for its whole life and forbids saving.

#include <cstdint>

#include "SeaBattle/SeaBattle.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Battles/ConvoyBattleReport.h"

class CKonvoi;

// A convoy ship taken into a played sea battle (ocean, harbour and island battles).
struct SBattleShipSlot {
  enum : uint8_t {
    kPlaced = 0x01,      // set on placing to the inverse of kPlayers
    kBattleShip = 0x02,
    kSide = 0x04,
    kPlayers = 0x10,
    kDuelCandidate = 0x20,
    kBuccaneer = 0x40,
  };
  CSchiffHandle ship;
  uint32_t startHull = 0;
  uint8_t index = CSeaBattle::kNoSlot;
  uint8_t flags = 0;
  bool IsInBattle() const { return index != CSeaBattle::kNoSlot; }
  uint8_t Side() const { return (flags & kSide) ? 1 : 0; }
};

class COceanBattle : public CBaseElement {
 public:
  static constexpr const char* kSource = "Simulation\\Battles\\OceanBattle";
  enum : int32_t { kLineBadState = 501, kLineBadSlots = 502 };
  enum EState : uint32_t {
    kNew = 0, kSetUp = 1, kReady = 2, kFighting = 3, kEvaluate = 4, kSpoils = 5, kPrize = 6, kSinkPrize = 7,
    kReturnPrize = 8, kWonUnfought = 9, kTakeUnfought = 10, kSinkUnfought = 11, kLost = 12, kLossReport = 13,
    kLeaveView = 14, kFinal = 15, kFinished = 16,
  };
  enum : int32_t {
    kQuestionTransfer = 1, kQuestionWonUnfought = 29, kQuestionSpoils = 30, kQuestionLosses = 31,
    kQuestionDuel = 37, kQuestionSink = 38,
  };
  static constexpr uint32_t kMaxSlots = 20;
  static constexpr uint32_t kMaxSunk = 20;
  static constexpr uint8_t kLootCategory = 12;

  COceanBattle() : m_Sea(this) {}

  EBattleType GetType() const override { return BATTLE_OCEAN; }
  bool IsFinished() const override { return m_uState > kFinal; }
  void Save(MemStream& stream) override;
  void Load(MemStream& stream, uint32_t version) override;
  bool Step() override;
  void OnAnswer(int32_t answer) override;
  void OnSubBattleResult(int32_t result) override;
  CHaendlerHandle GetAttacker() const override { return m_hAttacker; }
  CHaendlerHandle GetDefender() const override { return m_hDefender; }
  CIslandHandle GetIsland() const override { return CIslandHandle(); }
  CConvoyHandle GetConvoy(int32_t index) const override { return index == 0 ? m_ahConvoys[0] : m_ahConvoys[1]; }
  CSeaBattle* GetSeaBattle() override { return &m_Sea; }
  const SBattleResultBlock* GetResultBlock(int32_t side) const override;
  bool IsFighting() const override { return m_uState < kEvaluate; }
  bool AllowsSave() const override { return false; }

  uint32_t GetState() const { return m_uState; }
  int32_t GetQuestion() const { return m_iQuestion; }
  uint8_t GetWinnerSide() const { return m_uWinnerSide; }
  uint8_t GetSlotCount() const { return m_uSlotCount; }
  const SBattleShipSlot& GetSlot(uint32_t i) const { return m_aSlots[i < kMaxSlots ? i : 0]; }
  CConvoyHandle GetPrizeConvoy() const { return m_hPrize; }
  CSchiffHandle GetDuelShip() const { return m_hDuelShip; }
  CBattleHandle GetParent() const { return m_hParent; }
  bool DuelFought() const { return m_uDuelFought != 0; }
  const CConvoyBattleReport& GetReport(uint32_t i) const { return m_aReports[i < 3 ? i : 2]; }
  CSchiffHandle GetSunkShip(uint32_t i) const { return i < kMaxSunk ? m_ahSunk[i] : CSchiffHandle(); }

  static CBaseElement* Create() { return new COceanBattle(); }

  // The player leaves the placing of his ships to the battle: each of his waiting ships enters
  // under automatic control. What the headless player and the tests do in place of clicks.
  static void FightOnAutomatic(CSeaBattle& sea);

 private:
  friend CBattleHandle NewShipBattle(CConvoyHandle, CConvoyHandle, CBattleHandle);
  void Init(CConvoyHandle attacker, CConvoyHandle defender, CBattleHandle parent);
  void Ask(int32_t type, uint32_t first, uint32_t second);
  bool IsPlayerSide(int side) const;
  int PlayerSide() const;
  void SetUp();
  void StepFight();
  void Evaluate();
  void LoseCargo(int side, const int64_t (&idle)[2], const int64_t (&hull)[2], const int64_t (&lost)[2]);
  void SinkConvoy(CConvoyHandle convoy, CHaendlerHandle trader, uint8_t kind);
  void ReturnPrize();
  void PlayerLost();
  void Final();

  CHaendlerHandle m_hAttacker;
  CHaendlerHandle m_hDefender;
  CConvoyHandle m_ahConvoys[2];
  CConvoyHandle m_hPrize;
  CBattleHandle m_hParent;
  CSchiffHandle m_hDuelShip;
  CSchiffHandle m_ahSunk[kMaxSunk];
  CSeaBattle m_Sea;
  SBattleShipSlot m_aSlots[kMaxSlots];
  CConvoyBattleReport m_aReports[3];
  int32_t m_iQuestion = -1;
  uint32_t m_uState = kNew;
  uint16_t m_uCannonMark = 0;
  uint8_t m_uSlotCount = 0;
  uint8_t m_uWinnerSide = 1;
  uint8_t m_uDuelFought = 0;
  // The duel under way (not saved: no save is made while the battle lives).
  CBattleHandle m_hDuel;
  mutable SBattleResultBlock m_aBlocks[2];
};

// Whether the player lets the sea battle's fight begin: a ship of his under command, or one he
// left to fight on its own.
bool PlayerReadyToFight(const CSeaBattle& sea);
// Takes the convoy's ships with hull above 0 into the slots from `count` on (at most ten of
// them, never past `max`), the most cannons by hull first, each with its hull, the side, the
// player's bit and its battle-ship bit; with `battleShipsOnly` only its battle ships in a state
// up to 9. Gives the new count; `armed` is set when one of them is a battle ship.
uint8_t TakeShipSlots(CConvoyHandle convoy, uint8_t side, bool battleShipsOnly, SBattleShipSlot* slots, uint8_t count,
                      uint8_t max, bool& armed);

// The convoy's captain, when it has one, trains his skill after a battle.
void TrainCaptain(const CKonvoi& convoy);

// The cargo a damaged side loses: at the 16.16 ratio of lost capacity, T units in all, taken
// goods by goods in order through a 16.16 accumulator that starts at one half (goods of which
// the convoy holds none are skipped). Gives the units each goods loses.
void CargoLossShares(int64_t ratio, int64_t toLose, const int32_t (&amounts)[20], int32_t (&lost)[20]);

// The played ocean battle of two convoys (attacker first) under a parent or none; the unset
// handle when either convoy is gone. Throws CException when the element cannot be made.
CBattleHandle NewShipBattle(CConvoyHandle attacker, CConvoyHandle defender, CBattleHandle parent);
