#pragma once
// The duel element (type 6): a fencing duel between the player and an opposing captain, town
// guard or pirate, belonging to a parent battle (ocean, harbour, island or land). It gathers
// what the fencing view needs (the two ships, the town or island, both fighters' looks and
// strengths), opens the duel page, holds the world while the duel is fought and hands the
// outcome to its parent. The fencing view reads and writes the duel fields while it runs.

#include <cstdint>

#include "Simulation/Battles/BaseElement.h"

class CKonvoi;

class CDuelBattle : public CBaseElement {
 public:
  enum EState : uint32_t { kNew = 0, kOpen = 1, kFencing = 2, kClosing = 3, kFinished = 4 };
  // What the duel shows the opponent as (GetOpponentKind).
  enum EOpponent : uint8_t { kOpponentOther = 0, kOpponentBuccaneer = 1, kOpponentNavy = 2, kOpponentPirate = 3,
                             kOpponentTown = 4 };
  static constexpr uint32_t kStamina = 1000;
  static constexpr uint32_t kMinStrength = 70;
  static constexpr uint32_t kMaxStrength = 130;

  EBattleType GetType() const override { return BATTLE_DUEL; }
  bool IsFinished() const override { return m_uState > kClosing; }
  void Save(MemStream& stream) override;
  void Load(MemStream& stream, uint32_t version) override;
  bool Step() override;
  void OnSubBattleResult(int32_t result) override;
  CHaendlerHandle GetAttacker() const override;
  CHaendlerHandle GetDefender() const override { return CHaendlerHandle(); }
  CIslandHandle GetIsland() const override { return m_hIsland; }
  CConvoyHandle GetConvoy(int32_t) const override { return CConvoyHandle(); }
  CStadtHandle GetTown() const override { return m_hTown; }
  bool IsFighting() const override { return m_uState < kClosing; }
  bool AllowsSave() const override { return false; }

  // Sets the duel up for its parent with the strength ratio r and the parameter; a parent that
  // is gone ends the element at once.
  void Init(CBattleHandle parent, float ratio, uint32_t parameter);

  CBattleHandle GetParent() const { return m_hParent; }
  uint32_t GetState() const { return m_uState; }
  uint32_t GetParameter() const { return m_uParameter; }
  CSchiffHandle GetPlayerShip() const { return m_hPlayerShip; }
  CSchiffHandle GetOpponentShip() const { return m_hOpponentShip; }
  uint32_t GetStrengthBase() const { return m_uStrengthBase; }
  uint32_t GetStrengthFactor() const { return m_uStrengthFactor; }
  uint32_t GetValue100() const { return m_uValue100; }
  const uint8_t* GetPlayerLooks() const { return m_auPlayerLooks; }
  const uint8_t* GetOpponentLooks() const { return m_auOpponentLooks; }
  bool PlayerWon() const { return m_uPlayerWon != 0; }

  // The fencing view's reads: the place is the parent's battle type (0 a ship's deck, 1 to 4
  // a town wall); the fighters start at their health, the maximum is the strength base.
  int32_t GetPlace() const;
  uint32_t GetMaxHealth() const { return m_uStrengthBase; }
  uint32_t GetPlayerHealth() const { return m_uStrengthFactor; }
  uint32_t GetOpponentHealth() const { return m_uValue100; }
  void SetPlayerHealth(uint32_t health) { m_uStrengthFactor = health; }
  void SetOpponentHealth(uint32_t health) { m_uValue100 = health; }
  uint8_t GetPlayerAppearance() const { return m_auPlayerLooks[0]; }
  uint8_t GetOpponentAppearance() const { return m_auOpponentLooks[0]; }
  // The opponent's name index: a pirate's name index as his looks carry it.
  uint8_t GetNameIndex() const { return m_auOpponentLooks[0]; }
  // Stamina (up to 1000) and the exhausted flags of the player (0) and the opponent (1).
  uint32_t GetStamina(int side) const { return m_auStamina[side & 1]; }
  void SetStamina(int side, uint32_t stamina) { m_auStamina[side & 1] = stamina; }
  uint8_t GetExhausted(int side) const { return m_auFlags[side & 1]; }
  void SetExhausted(int side, uint8_t flag) { m_auFlags[side & 1] = flag; }

  // The opponent's fencing level: his captain's combat level; a town's guard level; 4 for an
  // island; else 0.
  uint8_t GetOpponentLevel() const;
  // 4 for a town; by the opponent's convoy: 3 pirates (the pirate flag) and computer traders,
  // 2 navy, transports, treasure and mission convoys, 1 buccaneers, 0 otherwise.
  uint8_t GetOpponentKind() const;
  // The opponent ship's nation, else the town's, else 4 for an island, else 0.
  uint8_t GetOpponentNation() const;
  // The player's duels won; 0 when the player keeps no statistics.
  static int32_t GetDuelsWon();
  static bool HasPlayerAttribute3();
  // The player may always fence.
  static bool PlayerMayFence() { return true; }

  // A captain's looks: his name (a pirate's or buccaneer's name index, else his first name),
  // his last name and his nation.
  static void CaptainLooks(const CKonvoi& convoy, uint8_t (&looks)[3]);
  // The town guard's kind and fencing level, from the town's level.
  static uint8_t GuardKind(uint8_t townLevel);
  static uint8_t GuardLevel(uint8_t townLevel);

  static CBaseElement* Create() { return new CDuelBattle(); }

 private:
  void Close();

  CBattleHandle m_hParent;
  CIslandHandle m_hIsland;
  CStadtHandle m_hTown;
  CSchiffHandle m_hPlayerShip;
  CSchiffHandle m_hOpponentShip;
  uint32_t m_uState = kNew;
  uint32_t m_uParameter = 0;
  uint32_t m_uStrengthBase = 100;
  uint32_t m_uStrengthFactor = 100;
  uint32_t m_uValue100 = 100;
  uint32_t m_auStamina[2] = {kStamina, kStamina};
  uint8_t m_auFlags[2] = {};
  uint8_t m_auPlayerLooks[3] = {};
  uint8_t m_auOpponentLooks[3] = {};
  uint8_t m_uPlayerWon = 0;
};

// A duel element for the parent with the strength ratio and parameter; the unset handle when
// it cannot start. Throws CException when the element cannot be made.
CBattleHandle NewDuelBattle(CBattleHandle parent, float ratio, uint32_t parameter);
// The duel a battle offers the player: only while the game has a duel page and the opponent
// fences (no island flag 0x80, no CONVOY_FLAG_NO_FENCING), with r = (the player captain's
// combat level + 1) / (the opponent's fencing level + 1) and parameter 0. The unset handle
// when no duel starts.
CBattleHandle StartDuel(CBattleHandle parent);
