#pragma once
// The grid A* search of the land battle's units and of the town's walkers. A graph describes
// its cells through CPathGraph (neighbours, limits, passability, cost); CAStar searches it
// with the step cost and estimate its owner gives, and shortens found paths. CPathSweep
// prices a straight walk of a footprint across the graph.
//
// Every search shares one node store, one open list and one position index: they keep their
// room from search to search, so a search allocates nothing once the store has grown to the
// largest search seen, and nodes never move while a search runs. The open list is a binary
// heap with the tie rules of the classic heap procedures (an equal parent stops a sift-up; a
// sift-down takes the left child only when it is strictly cheaper), so paths among equal costs
// come out the same every time. The position index answers "which node stands at this cell"
// for the closed set and the open list alike; a cell never has two nodes in one search.

#include <cstddef>
#include <cstdint>
#include <vector>

struct SPathPos {
  int16_t x = 0, y = 0;
  friend bool operator==(SPathPos a, SPathPos b) { return a.x == b.x && a.y == b.y; }
  friend bool operator!=(SPathPos a, SPathPos b) { return !(a == b); }
};

class CPathGraph {
 public:
  // The eight neighbour directions: (0, -1), (1, 1), (-1, 0), (1, -1), (0, 1), (-1, -1),
  // (1, 0), (-1, 1).
  static const SPathPos kNeighbours[8];

  virtual ~CPathGraph() = default;
  virtual int16_t NeighbourCount() const { return 8; }
  virtual SPathPos NeighbourOffset(int32_t direction) const { return kNeighbours[direction & 7]; }
  // The most nodes a search may make; 0 sets no limit.
  virtual int32_t MaxNodes() const { return 0; }
  // The most nodes a search may take from its open list; 0 sets no limit.
  virtual int32_t MaxSteps(SPathPos /*start*/, SPathPos /*goal*/) const { return 0; }
  virtual bool IsPassable(SPathPos cell) const = 0;
  // Whether the cell reached in the direction may be entered.
  virtual bool CanStep(SPathPos cell, int32_t direction) const = 0;
  // The cell's cost; 0 when it is blocked.
  virtual uint32_t CellCost(SPathPos cell) const = 0;
};

// A node of the shared store.
struct SPathNode {
  int16_t x = 0, y = 0;
  uint32_t g = 0, h = 0;
  SPathNode* parent = nullptr;
  int32_t heapIndex = -1;
  uint8_t closed = 0;
  uint32_t F() const { return g + h; }
  SPathPos Pos() const { return {x, y}; }
};

class CAStar {
 public:
  using StepCostFn = uint32_t (*)(const CPathGraph& graph, const SPathNode& from, SPathPos to);
  using HeuristicFn = uint32_t (*)(const CPathGraph& graph, SPathPos cell, SPathPos goal);

  CAStar(const CPathGraph& graph, StepCostFn stepCost, HeuristicFn heuristic)
      : m_Graph(graph), m_StepCost(stepCost), m_Heuristic(heuristic) {}

  // The path's cost (the goal's g), the path from the goal back to the cell after the start
  // in `path`; 0 and an empty path when there is none within the graph's limits, when the goal
  // cannot be entered, or when start and goal are one cell.
  uint32_t FindPath(SPathPos start, SPathPos goal, std::vector<SPathPos>& path);

  // Keeps the points of a found path (goal first) where the walking direction changes; false
  // when the path has fewer than two points (copied unchanged).
  static bool SimplifyPath(SPathPos start, const std::vector<SPathPos>& path, std::vector<SPathPos>& out);
  // Removes the way-points that a straight walk (canWalk(from, to)) skips, walking from the
  // start (the path's end) toward the goal; true when it removed any.
  template <class F>
  static bool SkipVisible(SPathPos start, std::vector<SPathPos>& path, F&& canWalk) {
    if (path.size() < 2) return false;
    bool removed = false;
    SPathPos anchor = start;
    for (size_t i = path.size() - 1; i >= 1; --i) {
      if (canWalk(anchor, path[i - 1])) {
        path.erase(path.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
      } else {
        anchor = path[i];
      }
    }
    return removed;
  }

  // The shared store, for tests and benchmarks: the nodes the last search made, and the node
  // at an index of the store (its address stays while the store keeps its room).
  static size_t StoredNodes();
  static const SPathNode* StoredNode(size_t index);

 private:
  const CPathGraph& m_Graph;
  StepCostFn m_StepCost;
  HeuristicFn m_Heuristic;
};

// The cost of walking a straight line with a footprint of a centre and four points at
// half-width w around it.
class CPathSweep {
 public:
  CPathSweep(const CPathGraph& graph, double halfWidth) : m_Graph(graph), m_HalfWidth(halfWidth) {}
  // Sampled every `step` cells from `from` toward `to`: 0 when a sampled cell is blocked, else
  // the rounded step × the sum of the centre cells' costs. The line's length into `length`.
  uint32_t Cost(SPathPos from, SPathPos to, double step, double* length = nullptr) const;

 private:
  const CPathGraph& m_Graph;
  double m_HalfWidth;
};
