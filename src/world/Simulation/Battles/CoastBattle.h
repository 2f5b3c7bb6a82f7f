#pragma once
// The coast battle (type 5): a convoy attacks a town. It first meets the town's defending
// convoy at sea (a choice battle), then attacks from the sea side or the land side: the player
// by the harbour or the land battle after choosing the side, computer convoys by a reckoning
// of losses, followed on success by the plunder of the town.

#include <cstdint>

#include "Simulation/Battles/BaseElement.h"

class CKonvoi;
class CStadt;

// What a computer attack costs both sides.
struct SSeaAttackLosses {
  int32_t towers = 0;      // cannon towers destroyed
  int32_t ships = 0;       // ships sunk (the last ship stays)
  double hullShare = 0;    // the share of hull every remaining ship loses (at most 0.75)
};
struct SLandAttackLosses {
  int32_t defenders = 0;   // soldiers the town loses
  int32_t attackers = 0;   // sailors the convoy loses
  bool won = false;
};

// By sea: t towers, c cannons, m the convoy's condition in percent, r = random mod 101, n
// ships. No cannons makes the ratio infinite: every count is kept within what it takes from.
SSeaAttackLosses SeaAttackLosses(int32_t towers, int32_t cannons, int32_t condition, uint32_t r, int32_t ships);
// By land: d soldiers against s sailors, r = (random & 0xFFFF) − 32768; 0/0 counts as 0.
SLandAttackLosses LandAttackLosses(int32_t soldiers, int32_t sailors, int32_t r);

class CCoastBattle : public CBaseElement {
 public:
  static constexpr const char* kSource = "Simulation\\Battles\\CoastBattle";
  enum : int32_t { kLineBadFlag = 551, kLineBadState = 552 };
  enum EState : uint32_t {
    kNew = 0, kAsk = 1, kDefence = 2, kAtSea = 3, kAttack = 4, kSeaAttack = 5, kLandAttack = 6, kRelease = 7,
    kFinished = 8,
  };
  static constexpr int32_t kQuestion = 2;
  enum : int32_t { kAnswerLand = 1, kAnswerSea = 2 };
  // The choice battle's result when the attacker won at sea.
  static constexpr int32_t kAttackerWon = 1;
  // Messages: a buccaneer took or failed to take a town; the player's crew landed.
  enum : int32_t { kMessageBuccaneerWon = 43, kMessageBuccaneerFailed = 44, kMessageLanded = 49 };

  EBattleType GetType() const override { return BATTLE_COAST; }
  bool IsFinished() const override { return m_uState == kFinished; }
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
  bool IsFighting() const override { return false; }
  bool AllowsSave() const override { return false; }

  void Init(CConvoyHandle convoy);
  uint32_t GetState() const { return m_uState; }
  bool IsSeaSide() const { return m_uSeaSide != 0; }

  // Carries off the town's goods into the convoy's free room (the battle counters taken too).
  static void PlunderTown(CKonvoi& convoy, CStadt& town);

  static CBaseElement* Create() { return new CCoastBattle(); }

 private:
  void FindDefender();
  void Attack();
  void SeaAttack();
  void LandAttack();
  void Release();

  CHaendlerHandle m_hAttacker;
  CConvoyHandle m_hConvoy;
  CStadtHandle m_hTown;
  uint32_t m_uState = kNew;
  int32_t m_iQuestion = -1;
  uint8_t m_uSeaSide = 0;
};

// A convoy sent against a town arrives there. Throws CException when the element cannot be
// made.
void NewCoastBattle(CConvoyHandle convoy);
