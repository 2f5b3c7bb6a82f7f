#pragma once
// The route planner of the shown town: the walk cells of sixteen kinds of places (houses,
// businesses, the church, the market stalls, the gates...), collected from the town's houses
// and house map; a route from a start place to a destination place of a walker type, searched
// with A* on the citizens' walk grid; and the step of a route from cell to cell, marking the
// cell a walker stands on and stepping aside for walkers in its way.

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "Simulation/Battles/AStar.h"
#include "Simulation/Templates/Handles.h"

class CCitizenGrid;
class CStadt;

// A route handed to a walker: the cells still to walk (the next one at the end), the cell it
// stands on or walks to, and whether its destination ends the walk.
struct CWalkerRoute {
  uint8_t kind = 0;  // the walker type it was made for
  std::vector<SPathPos> path;
  SPathPos current;
  uint8_t final = 1;
  uint8_t estimate = 0;

  uint8_t GetKind() const { return kind; }
  bool IsEmpty() const { return path.empty(); }
  uint32_t Count() const { return uint32_t(path.size()); }
  SPathPos GetCell() const { return current; }
  bool PopNext() {
    if (path.empty()) return false;
    current = path.back();
    path.pop_back();
    return true;
  }
  bool IsFinal() const { return final != 0; }
};

class CBuergerDaten {
 public:
  static constexpr int32_t kKinds = 16, kRandomKind = 15;
  static constexpr int32_t kRandomTries = 260, kNearRange = 25;

  // The places of the town's houses and house map.
  CBuergerDaten(CCitizenGrid& grid, CStadtHandle town);
  // The places given directly (tests, benchmarks).
  CBuergerDaten(CCitizenGrid& grid, const std::array<std::vector<SPathPos>, kKinds>& places);
  virtual ~CBuergerDaten();
  CBuergerDaten(const CBuergerDaten&) = delete;
  CBuergerDaten& operator=(const CBuergerDaten&) = delete;

  virtual CWalkerRoute* CreateRoute(uint8_t type, int32_t random, bool estimate);
  virtual bool StepRoute(CWalkerRoute& route);
  virtual void SkipSteps(CWalkerRoute& route, int32_t random);
  virtual bool NewLeg(CWalkerRoute& route, int32_t random);
  virtual void ReleaseRoute(CWalkerRoute* route);

  bool PickTarget(int32_t random, int32_t kind, SPathPos& out, const SPathPos* near);
  bool FindPath(SPathPos start, SPathPos goal, std::vector<SPathPos>& path);

  const std::vector<SPathPos>& Places(int32_t kind) const { return m_places[size_t(kind & 15)]; }
  size_t RouteCount() const { return m_routes.size(); }
  bool OwnsRoute(const CWalkerRoute* route) const;
  // The final value of a place kind, and the start and destination kinds of a walker type.
  static uint8_t FinalOf(int32_t kind);
  static const std::vector<uint8_t>& StartKinds(uint8_t type);
  static const std::vector<uint8_t>& DestinationKinds(uint8_t type);

 private:
  void SetEstimate(bool estimate);
  CCitizenGrid& m_grid;
  CStadtHandle m_town;
  std::array<std::vector<SPathPos>, kKinds> m_places;
  std::list<std::unique_ptr<CWalkerRoute>> m_routes;
  CAStar m_search;
};
