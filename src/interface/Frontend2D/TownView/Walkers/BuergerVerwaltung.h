#pragma once
// The citizen administration: it peoples the shown town with walkers whose numbers follow the
// town's population and soldiers and the town detail setting, tops the crowd up every 1,558 ms,
// and drives every route walker from one path cell to the next through the route planner
// (BuergerDaten.h). One record for the program's run (the component
// "BuergerVerwaltung:Application"); it is the town view's walkers seam (ITownViewWalkers): the
// view calls it to fill, spawn and refill, to load ".lcr" files and to make walkers.

#include <array>
#include <cstdint>
#include <memory>

#include "Frontend2D/TownView/TownViewSeams.h"
#include "Simulation/Battles/TownGrid.h"

class CBuergerDaten;
class CStadt;
class CWalker;

// The citizens' walk grid: the town grid with a search limit of 9,640 nodes.
class CCitizenGrid : public CTownGrid {
 public:
  static constexpr int32_t kNodeLimit = 9640;
  int32_t MaxNodes() const override { return kNodeLimit; }
};
CCitizenGrid& GetCitizenGrid();

class CBuergerVerwaltung : public ITownViewWalkers {
 public:
  // The groups whose live walkers are counted.
  enum EGroup { kWorkers = 0, kPeople = 1, kChildren = 2, kSailors = 3, kGuards = 4, kGroups = 5 };
  static constexpr int32_t kFirstSpawnCap = 10, kCrowdCap = 50, kRefillStep = 3;
  static constexpr uint32_t kRefillInterval = 1558;

  CBuergerVerwaltung() = default;
  ~CBuergerVerwaltung() override;
  CBuergerVerwaltung(const CBuergerVerwaltung&) = delete;
  CBuergerVerwaltung& operator=(const CBuergerVerwaltung&) = delete;

  // The group of a walker type (6/7, 8/9, 11, 4/5, 2/3); -1 for the others.
  static int32_t GroupOf(uint8_t type);
  // The walkers of each group a first crowd brings (6/7, 8/9, 11, 4/5), and the refill targets
  // of all five groups, for a population, soldiers and town detail.
  static std::array<int32_t, 4> FirstCrowd(uint32_t population, uint8_t detail);
  static std::array<int32_t, kGroups> RefillTargets(uint32_t population, uint32_t soldiers, uint8_t detail);
  // A walk cell as a house cell (the view's column and row).
  static void WalkCellToHouseCell(int32_t x, int32_t y, int32_t& column, int32_t& row);

  // ITownViewWalkers.
  void FillFromTown(CLightningView& view) override;
  void SpawnExtraWalkers(CLightningView& view, uint8_t detail) override;
  void SpawnCitizens(CLightningView& view, uint8_t detail) override;
  void RefillCitizens(CLightningView& view, uint8_t detail) override;
  void ClearCounts(CLightningView& view) override;
  bool LoadLcrFile(CLightningView& view, const std::string& file) override;
  CWalker* CreateWalker(CLightningView& view, uint8_t type) override;

  // One route walker of a type: scattered along its first path, or at its start.
  CWalker* SpawnWalker(CLightningView& view, uint8_t type, bool scatter, bool estimate);
  // Moves a route walker on to its next path cell; false when its path (and route) ended.
  bool AdvanceWalker(CWalker& walker, bool release);
  bool StartNewLeg(CWalker& walker);
  void ClearCounts();
  // The planner of the town shown; null without one.
  CBuergerDaten* GetPlanner() const { return m_planner.get(); }
  CStadt* GetTown() const;
  int32_t GetCount(int32_t group) const { return group >= 0 && group < kGroups ? m_counts[size_t(group)] : 0; }
  void AddCount(int32_t group, int32_t delta) {
    if (group >= 0 && group < kGroups) m_counts[size_t(group)] += delta;
  }
  uint32_t GetNextRefill() const { return m_nextRefill; }
  // A planner of the caller's (tests and benchmarks: places without a town).
  void UsePlanner(std::unique_ptr<CBuergerDaten> planner);
  // The component's exit: the planner deleted.
  void Release();

 private:
  uint32_t m_nextRefill = 0;
  std::array<int32_t, kGroups> m_counts{};
  CStadtHandle m_town;
  std::unique_ptr<CBuergerDaten> m_planner;
};

CBuergerVerwaltung& GetBuergerVerwaltung();
