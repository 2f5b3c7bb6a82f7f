/*
 * Sets up 60 towns in a town table and registers itself as every town seam, so town code calls
 * back into these plain answers. The harbour seam is the ships' own. Each town's first trading
 * office is a CBenchOffice, found through Resolve by the office handle's index. Game time moves
 * only through NextDay, 256 per day. The world must be built before any town is used; its
 * destructor empties the table and withdraws the seams.
 */
#pragma once
// A world of 60 towns for the benchmarks: the town seams answered from plain values, one
// producing trading office per town.

#include <algorithm>
#include <memory>
#include <vector>

#include "Simulation/Ships/TownHarbour.h"
#include "Simulation/Templates/SimuArrayFixed.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Towns/TownSeams.h"
#include "support/QuietTownSeams.h"

namespace benchtowns {
using namespace NGoods;

// One trading office per town: its workers live in its houses; each day it makes its goods.
class CBenchOffice : public ITownOffice {
 public:
  CBenchOffice(CStadtHandle town, CHaendlerHandle owner, uint8_t kind) : m_Town(town), m_Owner(owner), m_uKind(kind) {}
  CKontorHandle GetNextInTown() const override { return CKontorHandle(); }
  CStadtHandle GetTown() const override { return m_Town; }
  CHaendlerHandle GetOwner() const override { return m_Owner; }
  const CEnterprise* GetFirstEnterprise() const override { return nullptr; }
  // The town is asked for settlers to fill the free jobs, and it gains 400 units of the office's
  // good per worker. With the starting 250 workers, that is 50 settlers and 100000 units a day.
  void DailyUpdate() override {
    CStadt* town = m_Town.Get();
    town->AddSettlersNeeded(static_cast<uint32_t>(kJobs - m_uWorkers));
    town->GetGoods().AlterAmount(m_uKind, m_uWorkers * 400);
    town->GetGoods().AddDailyProduction(m_uKind, m_uWorkers * 400);
  }
  void Refresh() override {}
  uint16_t GetWorkerUnits() const override { return m_uWorkers; }
  uint16_t GetFreeJobs() const override { return static_cast<uint16_t>(kJobs - m_uWorkers); }
  uint16_t GetResidentialHouses() const override { return kHouses; }
  uint16_t GetResidents() const override { return m_uResidents; }
  bool IsShortOfRawMaterials() const override { return false; }
  bool ReleaseWorkers(CFixed16 share, uint32_t& pool) override {
    // The share is 16.16 fixed point, so it scales the workforce and the result is capped by the
    // pool and the headcount. For example, raw 32768 (one half) of 250 workers gives 125; with a
    // pool of 100, 100 are released and go back to the town as settlers.
    const uint32_t n = std::min<uint32_t>({pool, m_uWorkers, static_cast<uint32_t>((int64_t{share.GetRaw()} * m_uWorkers) >> 16)});
    m_uWorkers = static_cast<uint16_t>(m_uWorkers - n);
    pool -= n;
    m_Town.Get()->AlterGoods(SIEDLER, static_cast<int32_t>(n));
    return false;
  }
  void DistributeWorkers(uint32_t& pool, uint32_t, uint32_t) override {
    // Hires up to the free jobs. With 250 workers and a pool of 80, 50 are hired and 30 stay in
    // the pool.
    const uint32_t n = std::min<uint32_t>(pool, GetFreeJobs());
    m_uWorkers = static_cast<uint16_t>(m_uWorkers + n);
    pool -= n;
  }
  uint16_t AddResidents(uint32_t& pool, uint32_t, uint32_t) override {
    // The houses hold 12 × 120 = 1440 residents. With none yet and a pool of 2000, 1440 move in,
    // the pool keeps 560 and the result is the room left, 0.
    const uint32_t n = std::min<uint32_t>(pool, kHouses * 120u - m_uResidents);
    m_uResidents = static_cast<uint16_t>(m_uResidents + n);
    pool -= n;
    return static_cast<uint16_t>(kHouses * 120u - m_uResidents);
  }
  void RemoveResidents(uint32_t& pool, uint32_t, uint32_t) override {
    const uint32_t n = std::min<uint32_t>(pool, m_uResidents);
    m_uResidents = static_cast<uint16_t>(m_uResidents - n);
    pool -= n;
  }
  int16_t GetUnits(uint8_t) const override { return 0; }
  int32_t RemoveGoodsUnits(uint8_t, int32_t) override { return 0; }

 private:
  static constexpr uint16_t kJobs = 300;
  static constexpr uint16_t kHouses = 12;
  CStadtHandle m_Town;
  CHaendlerHandle m_Owner;
  uint8_t m_uKind;
  uint16_t m_uWorkers = 250;
  uint16_t m_uResidents = 0;
};

// A world of 60 towns with no traders, convoys, characters or buildings beyond the offices,
// with the ships' own harbour seam, in a town table of its own or in one that the caller has
// made the towns' table.
class CBenchWorld : public ITownWorld, public ITownOffices, public CQuietTownSeams {
 public:
  // m_OwnTowns is declared before m_pTowns, so it exists before it can be chosen. The handles are
  // pointed at it only when no table is passed. The fixed seed makes every run draw the same
  // numbers.
  explicit CBenchWorld(SimuArrayFixed<CStadt, CStadtHandle>* towns = nullptr) : m_pTowns(towns ? towns : &m_OwnTowns) {
    m_Random.Seed(42);
    if (!towns) CStadtHandle::SetTable(&m_OwnTowns);
    SetTownSeams({this, this, this, this, this, this, &GetTownHarbourSeam()});
    // Nations cycle through 0–3, which matches HasNation. Towns 0, 10, …, 50 get the governor
    // seat. The office handle uses the same index i as m_Offices, so Resolve finds each town's
    // office.
    for (uint16_t i = 0; i < 60; ++i) {
      CStadt& town = *m_pTowns->Insert().Get();
      town.AddToNation(static_cast<uint8_t>(i % 4), false);
      if (i % 10 == 0) town.SetStateFlags(NTownFlags::kGovernorSeat);
      m_Offices.push_back(std::make_unique<CBenchOffice>(town.GetHandle(), CHaendlerHandle::Make(i, 1), i % 16));
      town.UpdateFirstKontor(CKontorHandle::Make(i, 1));
      for (uint8_t g = 0; g < CARDWAREN; ++g) town.GetGoods().AlterUnits(g, 50);
      town.RecountHousing();
    }
  }
  // The towns are cleared while the seams are still set. The handle table is reset only if it was
  // this world's own.
  ~CBenchWorld() override {
    m_pTowns->Clear();
    if (m_pTowns == &m_OwnTowns) CStadtHandle::SetTable(nullptr);
    SetTownSeams({});
  }
  CStadt& Town(uint16_t i) { return *CStadtHandle::Make(i, 1).Get(); }
  void NextDay() { m_uTime += 256; }

  uint32_t GetGameTime() const override { return m_uTime; }
  // 93440 is 365 × 256, so the starting time of 600 × 93440 is 219000 days, and day 0 of the year.
  uint16_t GetDayOfYear() const override { return static_cast<uint16_t>(m_uTime / 256 % 365); }
  uint8_t GetDayOfMonth() const override { return 2; }
  CRandom& GetWorldRandom() override { return m_Random; }
  CRandom& GetSyncRandom() override { return m_Random; }
  bool HasNation(uint8_t nation) const override { return nation < 4; }
  void AddTownToNation(uint8_t, CStadtHandle) override {}
  void RemoveTownFromNation(uint8_t, CStadtHandle) override {}
  uint32_t GetNationDemand(uint8_t, uint8_t) const override { return 50000; }
  uint32_t GetNationPopulation(uint8_t) const override { return 15 * 1000; }
  uint8_t CountMarkedTowns() const override { return 6; }
  void UpdateTreasureFleetFlag(CStadtHandle) override {}
  bool GetTownPosition(uint16_t, int16_t&, int16_t&) const override { return false; }
  CHaendlerHandle GetPlayerHandle() const override { return CHaendlerHandle(); }
  bool IsTraderPresent(CHaendlerHandle) const override { return false; }
  uint8_t GetTraderKind(CHaendlerHandle) const override { return 2; }
  CFixed16 GetPriceSurcharge(CHaendlerHandle, uint8_t) const override { return CFixed16(); }
  uint8_t GetPlayerAttribute(CHaendlerHandle) const override { return 1; }
  uint8_t GetRank(CHaendlerHandle) const override { return 0; }
  int32_t GetMoney(CHaendlerHandle) const override { return 0; }
  // Every requested sailor is reported as available.
  uint16_t GetHireableSailors(CHaendlerHandle, CStadtHandle, uint16_t s) const override { return s; }
  void TakeSailors(CHaendlerHandle, CStadtHandle, uint16_t, uint16_t) override {}
  void AddTownSailors(CHaendlerHandle, CStadtHandle, uint16_t) override {}
  bool HasVisitedToday(CHaendlerHandle, CStadtHandle) const override { return true; }
  void MarkVisitedToday(CHaendlerHandle, CStadtHandle) override {}
  bool OwnsConvoy(CHaendlerHandle) const override { return true; }
  void AcquireConvoy(CHaendlerHandle) override {}
  void CreateTavernCaptain(CStadtHandle, uint8_t, uint8_t) override {}
  CNPCHandle GetWanderingNpc(uint8_t, CStadtHandle) override { return CNPCHandle(); }
  uint8_t GetRepLevel(CHaendlerHandle, uint8_t) const override { return 0; }
  bool FindLoanInTown(CHaendlerHandle, CStadtHandle) const override { return false; }
  ITownOffice* Resolve(CKontorHandle office) override {
    // Any index beyond the 60 offices resolves to null.
    return office.GetIndex() < m_Offices.size() ? m_Offices[office.GetIndex()].get() : nullptr;
  }
  void OpenKontor(CHaendlerHandle, CStadtHandle) override {}

 private:
  SimuArrayFixed<CStadt, CStadtHandle> m_OwnTowns{60};
  SimuArrayFixed<CStadt, CStadtHandle>* m_pTowns;
  std::vector<std::unique_ptr<CBenchOffice>> m_Offices;
  CRandom m_Random;
  uint32_t m_uTime = 600 * 93440;
};

}  // namespace benchtowns
