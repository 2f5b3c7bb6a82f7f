#pragma once
// The extra data that only the human player's trader owns: the default price limits of the
// offices' automatic trading, the sailors the player may hire in each town, the weekly
// reputation counters, the wife, the artifacts found at sea, the mission and annexation
// counters, captains kept for the player, ten convoy slots, the company's start value and the
// statistics block that the daily step refreshes for the logbook.

#include <array>
#include <cstdint>

#include "Simulation/Fixed.h"
#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Templates/THandleList.h"

class CHaendler;

class CPlayerData {
 public:
  static constexpr uint32_t kSailorTowns = 64;
  static constexpr uint32_t kConvoySlots = 10;
  static constexpr uint16_t kNoCount = 0xFFFF;

  // The statistics block.
  struct SStatistics {
    uint32_t time = 0;
    int32_t residents = 0;
    int32_t officeWorkers = 0;
    int32_t sailors = 0;
    int32_t cannons = 0;
    uint16_t warehouses = 0;
    uint16_t cargo = 0;
    uint16_t residentialHouses = 0;
    uint16_t enterprises = 0;
    uint16_t ships = 0;
    uint8_t convoys = 0;
    uint8_t offices = 0;
    uint8_t smallestShipType = 255;
    uint8_t largestShipType = 255;
  };

  CPlayerData() = default;

  // Price limits from the base prices, every sailor counter unset, every convoy slot empty.
  void Init();

  // A goods' limit of a kind (0 selling, 1 buying); 0 for goods above 19.
  uint16_t GetPriceLimit(uint8_t goods, uint8_t kind) const;
  void SetPriceLimit(uint8_t goods, uint8_t kind, uint16_t value);

  CConvoyHandle GetConvoySlot(uint32_t n) const { return n < kConvoySlots ? m_aConvoySlots[n] : CConvoyHandle(); }
  void SetConvoySlot(CConvoyHandle convoy, uint32_t n) {
    if (n < kConvoySlots) m_aConvoySlots[n] = convoy;
  }

  // The sailor counter of a town (by its number); towns beyond the 64 counters have none.
  bool HasTownSailors(CStadtHandle town) const { return town.GetIndex() < kSailorTowns; }
  uint16_t GetTownSailors(CStadtHandle town) const;
  void SetTownSailors(CStadtHandle town, uint16_t value);

  // The weekly reputation gain (0.0..10.0) and the second weekly counter (0.0..25.0) of a
  // nation 0..3.
  CFixed16 GetWeeklyGain(uint8_t nation) const { return m_aWeeklyGain[nation & 3]; }
  void SetWeeklyGain(uint8_t nation, CFixed16 value) { m_aWeeklyGain[nation & 3] = value; }
  CFixed16 GetSecondWeekly(uint8_t nation) const { return m_aSecondWeekly[nation & 3]; }
  // The weekly step: both counters of every nation to 0.
  void ClearWeekly();

  CNPCHandle GetWife() const { return m_Wife; }
  void SetWife(CNPCHandle wife) { m_Wife = wife; }
  uint32_t GetArtifacts() const { return m_uArtifacts; }
  void AddArtifact(uint32_t n) { m_uArtifacts |= 1u << (n % 32); }
  uint16_t GetMissionsAccepted() const { return m_uMissionsAccepted; }
  uint16_t GetMissionsCompleted() const { return m_uMissionsCompleted; }
  void IncAcceptedMissions();
  // One more, but never more than accepted.
  void IncCompletedMissions();
  // Both counts; the completed ones are held at the accepted ones.
  void SetMissionCounts(uint16_t accepted, uint16_t completed);
  uint16_t GetTownsConquered() const { return m_uTownsConquered; }
  void IncTownsConquered();
  uint16_t GetAnnexCounter(uint8_t nation) const { return nation < 4 ? m_auAnnexCounters[nation] : 0; }
  void SetAnnexCounter(uint8_t nation, uint16_t value) {
    if (nation < 4) m_auAnnexCounters[nation] = value;
  }
  THandleList<CCaptainHandle>& GetCaptains() { return m_Captains; }
  int32_t GetStartValue() const { return m_iStartValue; }
  void SetStartValue(int32_t value) { m_iStartValue = value; }
  int32_t GetCompanyValueCopy() const { return m_iCompanyValue; }
  void SetCompanyValueCopy(int32_t value) { m_iCompanyValue = value; }

  const SStatistics& GetStatistics() const { return m_Statistics; }
  // Refreshes the statistics from the owner's offices, ships and convoys.
  void TakeStatistics(const CHaendler& owner);

  void Save(MemStream& stream) const;
  void Load(MemStream& stream, uint32_t version);

 private:
  struct SLimits {
    uint16_t buy = 0;   // kind 1
    uint16_t sell = 0;  // kind 0
  };

  int32_t m_iReserved = 0;
  int32_t m_iCompanyValue = 0;
  SStatistics m_Statistics;
  uint16_t m_uReservedHalf = 0;
  uint16_t m_uTownsConquered = 0;
  uint16_t m_uMissionsCompleted = 0;
  uint16_t m_uMissionsAccepted = 0;
  std::array<uint16_t, 4> m_auAnnexCounters{};
  bool m_bReservedFlag = false;
  std::array<CConvoyHandle, kConvoySlots> m_aConvoySlots{};
  CNPCHandle m_Wife;
  uint32_t m_uArtifacts = 0;
  std::array<CFixed16, 4> m_aWeeklyGain{};
  std::array<CFixed16, 4> m_aSecondWeekly{};
  std::array<SLimits, 20> m_aPriceLimits{};
  std::array<SLimits, 20> m_aSecondLimits{};
  THandleList<CCaptainHandle> m_Captains;
  std::array<uint16_t, kSailorTowns> m_auTownSailors{};
  int32_t m_iStartValue = 0;
};
