#pragma once
// One of the four colonial nations (index 0..3), owned by the world: its relation to each other
// nation, the lists of its towns, traders and convoys, the military convoys it still has to
// build, a running annexation timer, the towns lost in its current wars, daily statistics of
// its towns' goods and people, monthly and yearly transport counters, and the date of the last
// buccaneer action against each other nation. War and peace change through
// CWelt::SetNationRelation.

#include <array>
#include <cstdint>
#include <vector>

#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"
#include "Simulation/Templates/THandleList.h"
#include "Simulation/Towns/Goods.h"

class CEventBase;

class CNation {
 public:
  static constexpr const char* kSource = "Simulation/nation";
  // A record that names another nation than the one reading it.
  enum : int32_t { kLineWrongIndex = 120 };
  static constexpr uint8_t kCount = 4;
  static constexpr uint8_t kPeace = 0;
  static constexpr uint8_t kWar = 1;
  // The low seven bits of a relation byte are the relation; the top bit is a mark kept with it.
  static constexpr uint8_t kRelationMask = 0x7F;
  static constexpr uint8_t kNone = 255;
  // No nation to annex from.
  static constexpr uint8_t kNoTarget = 4;
  // kLuxuryShortage is the switch scripts set: the nation's supply convoys then carry no
  // luxury goods.
  enum EFlags : uint32_t { kLuxuryShortage = 0x1, kAnnexationExpired = 0x2, kAnnexationSucceeded = 0x4 };
  // The five transport counters, as this month's, last month's, this year's and last year's.
  enum EPeriod : uint8_t { kThisMonth, kLastMonth, kThisYear, kLastYear };
  static constexpr uint8_t kTransportCounts = 5;
  // The annexation timer runs 50 days and 255 ticks from the start of the day; a war that
  // would end sooner than 51 days is held until just after it.
  static constexpr uint32_t kAnnexationDelay = 13055;
  static constexpr uint32_t kAnnexationHold = 13056;
  static constexpr uint32_t kAnnexationWarEnd = 13311;

  explicit CNation(uint8_t index);
  CNation(const CNation&) = delete;
  CNation& operator=(const CNation&) = delete;

  uint8_t GetIndex() const { return m_uIndex; }

  // Relations: the relation value (low seven bits) to nation n, 255 for n above 3; war with n
  // (always for n above 3); the whole byte as stored.
  uint8_t GetRelation(uint8_t n) const { return n < kCount ? m_auRelations[n] & kRelationMask : kNone; }
  bool IsAtWar(uint8_t n) const { return n >= kCount || GetRelation(n) == kWar; }
  bool IsAtWarWithAny() const;
  uint8_t GetRelationByte(uint8_t n) const { return n < kCount ? m_auRelations[n] : 0; }
  void SetRelationByte(uint8_t n, uint8_t value) {
    if (n < kCount) m_auRelations[n] = value;
  }

  // The lists: towns, traders, military convoys (buccaneers among them), transports and
  // treasure fleets, each handle at most once.
  THandleList<CStadtHandle>& GetTowns() { return m_Towns; }
  const THandleList<CStadtHandle>& GetTowns() const { return m_Towns; }
  THandleList<CHaendlerHandle>& GetTraders() { return m_Traders; }
  const THandleList<CHaendlerHandle>& GetTraders() const { return m_Traders; }
  THandleList<CConvoyHandle>& GetMilitaryConvoys() { return m_Military; }
  const THandleList<CConvoyHandle>& GetMilitaryConvoys() const { return m_Military; }
  THandleList<CConvoyHandle>& GetTransports() { return m_Transports; }
  const THandleList<CConvoyHandle>& GetTransports() const { return m_Transports; }
  THandleList<CConvoyHandle>& GetTreasureFleets() { return m_TreasureFleets; }
  const THandleList<CConvoyHandle>& GetTreasureFleets() const { return m_TreasureFleets; }
  uint32_t GetNumTowns() const { return static_cast<uint32_t>(m_Towns.GetCount()); }
  uint32_t GetNumMilitaryConvoys() const { return static_cast<uint32_t>(m_Military.GetCount()); }
  // The governor's seats among its towns.
  uint8_t CountMarkedTowns() const;

  // The daily statistics of its towns.
  uint32_t GetPopulation() const { return m_uPopulation; }
  uint32_t GetSeatPopulation() const { return m_uSeatPopulation; }
  uint32_t GetDemand(uint8_t goods) const { return goods < NGoods::CARDWAREN ? m_auDemand[goods] : 0; }
  uint32_t GetProduction(uint8_t goods) const { return goods < NGoods::CARDWAREN ? m_auProduction[goods] : 0; }
  uint32_t GetStock(uint8_t goods) const { return goods < NGoods::CARDWAREN ? m_auStock[goods] : 0; }
  // Sums its towns' stock, production, demand and people; on the first of a month (and of the
  // year) the transport counters roll over.
  void DailyUpdate();

  // Transport counters: five counts added to this month's and this year's (each stops at
  // 65,535), and a counter of a period.
  void AddTransportCounts(const uint16_t (&counts)[kTransportCounts]);
  uint16_t GetTransportCount(EPeriod period, uint8_t i) const {
    return period <= kLastYear && i < kTransportCounts ? m_auCounters[period][i] : 0;
  }

  // Military strength 0, 1 or 2 from its military convoys (built and planned) against its
  // towns; the military convoys it aims at (its towns, 3 more at war); the plan to build the
  // missing ones (fewer for a player who has beaten few warships); one of them built.
  uint8_t GetStrength() const;
  uint32_t GetMilitaryTarget() const;
  uint32_t GetMilitaryToBuild() const { return m_uMilitaryToBuild; }
  void SetMilitaryToBuild(uint32_t n) { m_uMilitaryToBuild = n; }
  void UpdateMilitaryQuota(bool townLost);
  void BuildMilitaryConvoy();
  // A new military convoy for the town the nation picks, coming in from the chart's edge.
  void LaunchMilitaryConvoy();

  // The nation lets a computer trader build one business in one of its towns where one is
  // missing; gives the delay in ticks to the next planning, which falls with the square root
  // of its population: 4,000 days over it, 1 to 20 days (10 without people).
  uint32_t PlanEnterprise();
  static uint32_t GetPlanningDelay(uint32_t population);
  // A battle the nation won: its ranking timers rise a level (none above 3, nothing).
  static void RaiseRankingLevel(uint8_t nation);

  // Annexation: the timer the player's acceptance of a viceroy's offer starts (throws when one
  // runs, the target is no nation or there is no war with it), the running timer, the nation
  // a viceroy proposes (kNoTarget for none), whether a town of the target may be taken, the
  // taking of it, and the end of the timer.
  void StartAnnexationTimer(uint8_t target);
  CEventBase* GetAnnexationTimer() const;
  CEventHandle GetAnnexationTimerHandle() const { return m_AnnexationTimer; }
  uint8_t SelectNationForAnnexation() const;
  // The same, also giving the candidates it chose from: the nations at war with this one that
  // hold two towns or more, in index order (none while a timer runs or without a peace event).
  uint8_t SelectNationForAnnexation(std::vector<uint8_t>& candidates) const;
  bool CanAnnexTown(CStadtHandle town) const;
  bool AnnexTown(CStadtHandle town);
  void OnAnnexationTimerExpired();
  uint32_t GetFlags() const { return m_uFlags; }
  // How the last annexation campaign ended, kept until a viceroy has told the player.
  enum EAnnexResult : uint8_t { kAnnexNone = 0, kAnnexSucceeded = 1, kAnnexFailed = 2 };
  EAnnexResult GetAnnexResult() const {
    return (m_uFlags & kAnnexationSucceeded) ? kAnnexSucceeded : (m_uFlags & kAnnexationExpired) ? kAnnexFailed : kAnnexNone;
  }
  void ClearAnnexResult() { m_uFlags &= ~uint32_t{kAnnexationSucceeded | kAnnexationExpired}; }
  bool HasLuxuryShortage() const { return (m_uFlags & kLuxuryShortage) != 0; }
  void SetLuxuryShortage(bool on) { m_uFlags = on ? (m_uFlags | kLuxuryShortage) : (m_uFlags & ~uint32_t{kLuxuryShortage}); }
  uint16_t GetTownsLost() const { return m_uTownsLost; }
  void SetTownsLost(uint16_t n) { m_uTownsLost = n; }

  // The date (ticks) of the last buccaneer action against nation n (0 and ignored above 3).
  void SetLastBuccAction(uint8_t n, uint32_t date) {
    if (n < kCount) m_auLastBuccAction[n] = date;
  }
  uint32_t GetLastBuccAction(uint8_t n) const { return n < kCount ? m_auLastBuccAction[n] : 0; }

  // The town sites it offers for founding a town (255 none): drawn at a new game, all given up
  // as soon as a town stands on one of them.
  uint8_t GetChosenTown(uint8_t slot) const { return slot < kCount ? m_auChosenTowns[slot] : kNone; }
  void ValidateChosenTowns();
  // A new game: peace with all, its timers, its military plan and its four town sites.
  void NewGameInit();

  void Save(MemStream& stream) const;
  // Throws CLoadExeption at the first inconsistency.
  void Load(MemStream& stream, uint32_t version);

 private:
  std::array<uint8_t, kCount> m_auRelations{};
  THandleList<CHaendlerHandle> m_Traders;
  THandleList<CConvoyHandle> m_Military;
  THandleList<CConvoyHandle> m_Transports;
  THandleList<CConvoyHandle> m_TreasureFleets;
  THandleList<CStadtHandle> m_Towns;
  uint8_t m_uIndex;
  uint32_t m_uPopulation = 0;
  uint32_t m_uSeatPopulation = 0;
  std::array<uint32_t, NGoods::CARDWAREN> m_auDemand{};
  std::array<uint32_t, NGoods::CARDWAREN> m_auProduction{};
  std::array<uint32_t, NGoods::CARDWAREN> m_auStock{};
  std::array<std::array<uint16_t, kTransportCounts>, 4> m_auCounters{};
  uint32_t m_uFlags = 0;
  std::array<uint8_t, kCount> m_auChosenTowns{kNone, kNone, kNone, kNone};
  CEventHandle m_AnnexationTimer;
  std::array<uint32_t, kCount> m_auLastBuccAction{};
  uint32_t m_uMilitaryToBuild = 0;
  uint16_t m_uTownsLost = 0;
};
