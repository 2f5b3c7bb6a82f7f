#pragma once
// The automatic battle (type 3): two convoys fight without the player, one round a tick, the
// sides' fighting ships paired and exchanging fire until one side no longer fights; then the
// winner takes boarded ships, or plunders a trader that had nobody to fight for it, and the
// outcome goes to both convoys, the statistics, the missions, the parent battle and the
// player. While it runs it is also a marker on the sea chart, so that the player sees a
// battle near his convoys; the battle shown and hidden signals tell the interface.

#include <sigc++/sigc++.h>

#include <cstdint>
#include <vector>

#include "Simulation/Battles/AutoBattleTable.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Battles/BattleSignals.h"
#include "Simulation/Battles/ConvoyBattleReport.h"
#include "Simulation/Map/MapObject.h"

class CKonvoi;
class CSchiff;


class CAutoBattle : public CBaseElement {
 public:
  enum EState : uint32_t {
    kWaitStart = 0,
    kFighting = 1,
    kAttackerWon = 2,
    kPlunder = 3,
    kEvaluateVictory = 4,
    kWaitForPlayer = 5,
    kDefenderHeld = 6,
    kEvaluateHeld = 7,
    kFinished = 8,
  };
  static constexpr const char* kSource = "Simulation\\Battles\\AutoBattle";
  // A saved state the machine does not have.
  enum : int32_t { kLineBadState = 301 };
  static constexpr uint32_t kCounters = SAutoBattleTable::kCounters;
  static constexpr uint32_t kMaxPairs = 10;
  // The question that shows the player the losses of his convoy.
  static constexpr int32_t kLossQuestion = 34;
  // Message kinds for a convoy on an automatic route attacked by pirates or a navy.
  enum : int32_t { kMessageRoutePirates = 23, kMessageRouteNavy = 24 };
  // The counters, numbered 1..15 as the report letter carries them.
  using ECounter = SAutoBattleTable::ECounter;
  using enum SAutoBattleTable::ECounter;

  CAutoBattle();
  ~CAutoBattle() override;

  EBattleType GetType() const override { return BATTLE_AUTO; }
  bool IsFinished() const override { return m_uState == kFinished; }
  void Save(MemStream& stream) override;
  void Load(MemStream& stream, uint32_t version) override;
  bool Step() override;
  CHaendlerHandle GetAttacker() const override { return m_hAttacker; }
  CHaendlerHandle GetDefender() const override { return m_hDefender; }
  CIslandHandle GetIsland() const override { return CIslandHandle(); }
  CConvoyHandle GetConvoy(int32_t index) const override { return m_ahConvoys[index & 1]; }
  // Side 0 the attacker's losses, 1 the defender's, once the evaluation has ended the reports.
  const SBattleResultBlock* GetResultBlock(int32_t side) const override;
  bool IsFighting() const override { return false; }
  bool AllowsSave() const override { return true; }

  uint32_t GetState() const { return m_uState; }
  CBattleHandle GetParent() const { return m_hParent; }
  uint16_t GetTicks() const { return m_uTicks; }
  uint8_t GetRoundResult() const { return m_uRoundResult; }
  uint8_t GetCounter(uint32_t counter) const { return counter >= 1 && counter <= kCounters ? m_auCounters[counter - 1] : 0; }
  bool IsAnnounced() const { return m_uAnnounced != 0; }
  // Reports 0 (the attacker's losses), 1 (the defender's) and 2 (the evaluation's scratch).
  const CConvoyBattleReport& GetReport(uint32_t side) const { return m_aReports[side < 3 ? side : 2]; }
  const CMapObject& GetMarker() const { return m_Marker; }
  CMapObject& GetMarker() { return m_Marker; }

  // The nation a chronicle names as the attacker: a pirate's island's flag byte (0 without an
  // island), any other convoy's nation byte, 0 for one above 3.
  static uint8_t AttackingNation(const CKonvoi& attacker);

  static CBaseElement* Create() { return new CAutoBattle(); }

 private:
  // The chart marker: seen by the visibility pass like a convoy, which announces the battle.
  class CMarker : public CMapObject {
   public:
    explicit CMarker(CAutoBattle& battle) : m_Battle(battle) {}
    void OnStorm(CUnwetterHandle, int32_t) override {}
    void MarkVisible() override;
    CMoveableMapObject* AsMoveable() override { return nullptr; }
    bool IsKonvoi() const override { return false; }
    using CMapObject::ClearSeen;

   private:
    CAutoBattle& m_Battle;
  };

  // One side of a pair of the fighting round.
  struct SPairSide {
    std::vector<CSchiff*> ships;
    float bestRating = 0.0f;
    float boardingRating = 0.0f;
    float firepower = 0.0f;
    float mostSailors = 0.0f;
    int16_t cannons = 0;
    void Join(CSchiff& ship);
    void RecountSailors();
  };
  struct SPair {
    SPairSide side[2];
  };

  friend CBattleHandle NewAutoBattle(CConvoyHandle, CConvoyHandle, CBattleHandle);
  void Init(CConvoyHandle attacker, CConvoyHandle defender, CBattleHandle parent);
  void UpdateVisibility();
  void Count(uint32_t counter) { ++m_auCounters[counter - 1]; }
  // A defender's ship: the counter, and for a battle ship its escort counter too.
  void CountDefender(ECounter counter, const CSchiff& ship);
  bool HasPlayer() const;

  void FightRound();
  // True when the ship is out of the pair.
  bool TakeVolley(CSchiff& ship, SPair& pair, int s);
  void AttackerVictory();
  void Plunder();
  void DefenderHeld();
  void Evaluate();

  CMarker m_Marker;
  CHaendlerHandle m_hAttacker;
  CHaendlerHandle m_hDefender;
  CConvoyHandle m_ahConvoys[2];
  CStadtHandle m_hTown;
  CBattleHandle m_hParent;
  CConvoyBattleReport m_aReports[3];
  uint32_t m_uState = kWaitStart;
  uint16_t m_uTicks = 0;
  uint8_t m_auCounters[kCounters] = {};
  uint8_t m_uRoundResult = 3;
  uint8_t m_uAnnounced = 0;
  // Filled from the reports when asked for.
  mutable SBattleResultBlock m_aBlocks[2];
};

// Starts the automatic battle of two convoys (attacker first); the unset handle when either
// convoy is gone, or the two are not both on the chart and not both free at the parent's town.
CBattleHandle NewAutoBattle(CConvoyHandle attacker, CConvoyHandle defender, CBattleHandle parent);
