#pragma once
// The running sums of a town: the growth fund that turns into new inhabitants and soldiers,
// the player's donations, the town's own treasure (which a raid takes), and the fund from
// which the town buys cannon towers, with the time of its last attempt. Their daily step runs
// inside the town's daily update.

#include <cstdint>

#include "Simulation/Fixed.h"
#include "Simulation/Templates/MemStream.h"

class CStadtGebaeude;

class CStadtZaehler {
 public:
  static constexpr uint32_t kTowerPrice = 50000;
  static constexpr uint32_t kTowerInterval = 1792;  // 7 days

  uint32_t GetGrowthFund() const { return m_uGrowthFund; }
  void AddGrowthFund(uint32_t amount);
  uint32_t GetDonations() const { return m_uDonations; }
  uint32_t GetTreasure() const { return m_uTreasure; }
  uint32_t GetTowerFund() const { return m_uTowerFund; }
  uint32_t GetLastTowerTime() const { return m_uLastTowerTime; }
  void SetTreasure(uint32_t treasure) { m_uTreasure = treasure; }
  void SetTowerFund(uint32_t fund) { m_uTowerFund = fund; }

  // The daily step of an ordinary town, and the growth step (all a founded town runs). The
  // population figure P (soldiers and four per worker unit) may change.
  void DailyStep(uint32_t& population, CStadtGebaeude& town, uint8_t wealthLevel);
  void Settle(uint32_t& population, CStadtGebaeude& town);
  // Donations and treasure, both emptied (a raid).
  uint32_t TakeTreasure();
  void AddDonation(int32_t amount);
  uint32_t GetDonationLevel() const;
  void AddTowerFund(CStadtGebaeude& town, int32_t amount);
  bool TryBuildTower(CStadtGebaeude& town);
  // 10,000 × the human player's first reward factor of its rank; 0 without player.
  static int32_t GetRankLimit();

  // Donations over the growth fund, as signed 32-bit counters (1.0 with an empty fund); and the
  // comparison that sorts records by it, those with empty donations first among equals.
  CFixed64 GetRatio() const;
  friend int32_t CompareStadtZaehlerRatio(const CStadtZaehler& p, const CStadtZaehler& q);

  // Five u32 in field order.
  void Save(MemStream& stream) const;
  void Load(MemStream& stream);

 private:
  uint32_t m_uGrowthFund = 0;
  uint32_t m_uDonations = 0;
  uint32_t m_uTreasure = 0;
  uint32_t m_uTowerFund = 0;
  uint32_t m_uLastTowerTime = 0;
};

int32_t CompareStadtZaehlerRatio(const CStadtZaehler& p, const CStadtZaehler& q);
