#pragma once
// The innermost layer of a convoy's composition side: its up to ten ships, the totals made
// from them (capacities, speed, condition), its sailors, the state every ship copies, the
// convoy flag word, the rules that spread sailors, cutlasses and cannons over the ships and
// choose the fighting ("battle") ships, and the damage and repair of the hulls. The layers
// above it are the membership (ConvoyEnlisted.h) and the cargo (ConvoyGoods.h); the convoy
// object derives from the cargo layer and answers the operations of the whole convoy that
// the composition calls (the pure virtual ones below).

#include <cstdint>
#include <span>

#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"

class CSchiff;

// Script constants of the convoy flag word; its other bits are the convoy code's own.
enum EConvoyFlag : uint32_t {
  CONVOY_FLAG_DELAY_5 = 0x4,
  CONVOY_FLAG_FENCING = 0x8,
  CONVOY_FLAG_LEAVE_MAP = 0x10,
  CONVOY_FLAG_PIRATE = 0x20,
  CONVOY_FLAG_INACTIVE = 0x40,
  CONVOY_FLAG_FORCE_ATTACK = 0x100000,
  CONVOY_FLAG_NO_FENCING = 0x200000,
  CONVOY_FLAG_DELAYED_DESTRUCTION = 0x400000,
  CONVOY_FLAG_SMUGGLE = 0x800000,
  CONVOY_FLAG_PROTECTED = 0x1000000,
};

class CConvoyShips {
 public:
  static constexpr const char* kSource = "Simulation/Ships/ConvoyShips";
  enum : int32_t { kLineBadCount = 601, kLineBadType = 602, kLineBadState = 603 };
  static constexpr uint8_t kMaxShips = 10;
  static constexpr uint8_t kMaxBattleShips = 5;
  // Bits of the flag word the composition sets and clears itself.
  enum : uint32_t { kFlagRepairOrdered = 0x800, kFlagHarbourView = 0x40000, kFlagAdmitted = 0x80000 };
  // The selections of the sums.
  enum ESelection : int32_t { kOtherShips = 0, kBattleShips = 1, kAllShips = 2 };

  CConvoyShips() = default;
  virtual ~CConvoyShips() = default;
  CConvoyShips(const CConvoyShips&) = delete;
  CConvoyShips& operator=(const CConvoyShips&) = delete;

  // The convoy's own handle.
  virtual CConvoyHandle GetConvoyHandle() const = 0;
  // Operations of the whole convoy that the composition calls: its nation (pirates and the
  // player count as such), the ticks left of its repair, the arming of its fighting ships
  // after their choice changed, its composition after ships were lost, the trim of crew,
  // cannons and cargo to the capacities left, and its deletion.
  virtual uint8_t GetNation() const = 0;
  virtual uint32_t GetRepairTicksLeft() const = 0;
  virtual void RedistributeArms() = 0;
  virtual void UpdateComposition() = 0;
  virtual void ClampToCapacity() = 0;
  virtual void DeleteConvoy() = 0;

  // Ships.
  bool HasShip(CSchiffHandle ship) const;
  bool IsFull() const;
  // The ship at place i, null when the place holds no live ship.
  CSchiff* GetShip(uint32_t i) const;
  CSchiffHandle GetShipHandle(uint32_t i) const { return i < kMaxShips ? m_ahShips[i] : CSchiffHandle(); }
  void GetShipHandles(CSchiffHandle (&out)[kMaxShips]) const;
  bool AddShip(CSchiffHandle ship);
  bool RemoveShip(CSchiffHandle ship);
  void RecomputeTotals();
  void RecomputeSpeed();
  // The smallest speed of the ships (0xFFFFFFFF without a ship).
  uint32_t ComputeSpeed() const;
  CSchiff* FindSunkShip() const;
  void SetState(int32_t state);

  // Crew and arms.
  void RecountSailors();
  void AddSailors(int32_t n);
  void RemoveSailors(int32_t n);
  void DistributeSailors();
  void DistributeCutlasses(int32_t cutlasses);
  void DistributeCannons(int32_t cannons);
  void RecountBattleTotals();
  int32_t SumCannonCapacity(int32_t mode) const;
  int32_t SumCrewCapacity(int32_t mode) const;
  int32_t SumCannons(int32_t mode) const;
  int32_t SumSailors(int32_t mode) const;

  // Battle ships; every flag change goes through CSchiff::SetBattleShip.
  bool HasBattleShip() const;
  int32_t CountBattleShips() const;
  void PickBattleShipsByStrength(int32_t most, int32_t cannons);
  void ChooseTraderBattleShips();
  void MarkBattleShipsByCannons(int32_t cannons, int32_t keep);
  void LimitBattleShips();
  void EnsureBattleShip();

  // Damage and repair.
  int32_t DamageShips(uint32_t damage);
  void RepairStep(int32_t n);

  uint32_t GetSpeed() const { return m_nSpeed; }
  uint32_t GetConvoyFlags() const { return m_nConvoyFlags; }
  void SetConvoyFlags(uint32_t bits) { m_nConvoyFlags |= bits; }
  void ClearConvoyFlags(uint32_t bits) { m_nConvoyFlags &= ~bits; }
  uint16_t GetCargoCapacity() const { return m_nCargoCapacity; }
  int16_t GetPending() const { return m_nPending; }
  uint16_t GetCannonCapacity() const { return m_nCannonCapacity; }
  uint16_t GetCrew() const { return m_nCrew; }
  uint16_t GetMaxCrew() const { return m_nMaxCrew; }
  uint16_t GetBattleCrewCapacity() const { return m_nBattleCrewCapacity; }
  uint16_t GetGSpTSum() const { return m_nGSpTSum; }
  int32_t GetState() const { return m_nConvoyState; }
  uint8_t GetLargestType() const { return m_nLargestType; }
  uint8_t GetShipCount() const { return m_nShipCount; }
  uint8_t GetCondition() const { return m_nCondition; }
  uint8_t GetBattleCannons() const { return m_nBattleCannons; }
  uint8_t GetBattleCannonCapacity() const { return m_nBattleCannonCapacity; }

  void Save(MemStream& stream) const;
  // Throws CLoadExeption for more than ten ships, a largest type the tables do not have or a
  // state beyond "not yet placed".
  void Load(MemStream& stream, uint32_t version);

 protected:
  // Calls f(ship) for each live ship in place order, up to the first place without one.
  template <class F>
  void ForEachShip(F&& f) const {
    for (uint32_t i = 0; i < kMaxShips; ++i) {
      CSchiff* ship = GetShip(i);
      if (!ship) return;
      f(*ship);
    }
  }

 private:
  // Hands `amount` to the ship through the pending field and lets it take its share.
  template <class FTake>
  void Hand(CSchiff& ship, int64_t amount, FTake&& take);

  // The live ships in place order up to the first place without one, as ForEachShip visits
  // them. The hull wear and the speed read them on every tick at sea, so they are resolved
  // once and kept while the places and the ship pool's stamp stay as they were (the pool
  // restamps when a ship comes or goes or the pool is loaded, so a kept pointer never
  // outlives its record). Not for steps that make or delete ships.
  std::span<CSchiff* const> LiveShips() const;
  // The places changed: the next LiveShips resolves them again.
  void ForgetLiveShips() { m_uLiveStamp = 0; }

  CSchiffHandle m_ahShips[kMaxShips];
  uint32_t m_nSpeed = 0;
  uint32_t m_nConvoyFlags = 0;
  uint16_t m_nCargoCapacity = 0;
  int16_t m_nPending = -1;
  uint16_t m_nCannonCapacity = 0;
  uint16_t m_nCrew = 0;
  uint16_t m_nMaxCrew = 0;
  uint16_t m_nBattleCrewCapacity = 0;
  uint16_t m_nGSpTSum = 0;
  int32_t m_nConvoyState = 12;
  uint8_t m_nLargestType = 0;
  uint8_t m_nShipCount = 0;
  uint8_t m_nCondition = 0;
  uint8_t m_nBattleCannons = 0;
  uint8_t m_nBattleCannonCapacity = 0;
  // After the state, flags and condition that a step at sea reads with them, so that the
  // first ships share their cache lines.
  mutable uint8_t m_nLiveCount = 0;
  mutable uint64_t m_uLiveStamp = 0;
  mutable CSchiff* m_apLive[kMaxShips] = {};
};
