#pragma once
// The sea chart's passability, its graph of route nodes and the route search over them.
//
// The grid is a bitmap of navigation cells (4 × 4 map units; 1 is land). Route nodes lie in
// open water; a table holds for every pair of nodes the shortest distance and the first node
// on the way, so no graph search runs in the game. A route is the straight line when it
// crosses no land; otherwise it enters the graph at the best node visible from the start,
// follows the next-node chain to the best node visible from the goal, and every corner is
// rounded. Routes between towns are computed once and shared from a cache.
//
// The data files are outside input: a load checks every size, count and index and refuses
// inconsistent files; route operations on data that is not loaded throw CException.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Simulation/Map/MapPos.h"
#include "Simulation/Map/PosList.h"
#include "Simulation/Templates/Handles.h"

struct STownSite;
class ITownSites;

class CNavData {
 public:
  static constexpr uint16_t kNoNode = 0xFFFF;
  static constexpr uint16_t kRouteRoom = 512;
  static constexpr int kBlockShift = 6;

  struct SEntry {
    uint32_t distance = 0;  // cells
    uint16_t next = 0;      // the first node after the row's node on the way to the column's
  };

  CNavData() = default;
  ~CNavData();
  CNavData(const CNavData&) = delete;
  CNavData& operator=(const CNavData&) = delete;

  // Reads "NavData/nav_matrix.dat", "NavData/nav_vec.dat", "NavData/matrix_int.dat" and,
  // when present, "NavData/nav_junctions.dat" and "NavData/nav_sight.dat" from the data
  // archives.
  bool Load();
  // The same from the files' contents; a null junction image stands for the missing file.
  // On failure the data stays empty and GetLoadError says why. Loaded data given the very
  // images it was loaded from keeps what their checks computed and forgets only the town
  // routes.
  bool LoadFromImages(std::span<const uint8_t> matrix, std::span<const uint8_t> nodes, std::span<const uint8_t> table,
                      const std::span<const uint8_t>* junctions);
  // Adds the node sight (the file "NavData/nav_sight.dat") to loaded data. It must have been
  // made from the very images loaded (it carries their check value); on failure the data
  // stays empty and GetLoadError says why.
  bool LoadSightImage(std::span<const uint8_t> sight);
  bool IsLoaded() const { return m_uWidth != 0; }
  bool HasSight() const { return !m_Sight.empty(); }
  const std::string& GetLoadError() const { return m_LoadError; }

  uint16_t GetWidth() const { return m_uWidth; }
  uint16_t GetHeight() const { return m_uHeight; }
  uint16_t GetNodeCount() const { return m_uNodeCount; }
  // A node's cell.
  CMapPos GetNodePos(uint16_t node) const { return m_Nodes[node]; }
  const SEntry& GetEntry(uint16_t from, uint16_t to) const { return m_Table[size_t(from) * m_uNodeCount + to]; }

  // Cells outside the grid count as land.
  bool IsBlockedXY(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= int32_t{m_uWidth} || y >= int32_t{m_uHeight}) return true;
    const uint32_t i = uint32_t(y) * m_uWidth + uint32_t(x);
    return (m_Bitmap[i >> 3] >> (7 - (i & 7))) & 1;
  }
  bool IsBlocked(const CMapPos& cell) const { return IsBlockedXY(cell.x, cell.y); }
  // A map position whose cell lies inside the grid and is water.
  bool IsSea(const CMapPos& pos) const { return !IsBlocked(pos.ToNavGrid()); }
  bool IsOutside(const CMapPos& cell) const { return cell.x < 0 || cell.y < 0 || cell.x >= m_uWidth || cell.y >= m_uHeight; }
  // The junction bit of the cells' blocks; false for a cell outside the grid.
  bool CellsMaySeeEachOther(const CMapPos& a, const CMapPos& b) const;
  // The straight-line test between two cells; a line with an end outside the grid is not
  // free (unless both ends are the same cell).
  bool IsLineFree(const CMapPos& a, const CMapPos& b) const;
  // The walk of IsLineFree without its blocks' test, for cells inside the grid; fromB walks
  // the same cells from b's end (the answer is the same).
  bool WalkLine(const CMapPos& a, const CMapPos& b, bool fromB = false) const;
  // Moves a cell into the grid and onto the nearest water in ring order; true when it
  // changed. On a grid without water the search stops with the clamped cell.
  bool SnapToSea(CMapPos& cell) const;
  // The same for a map position: the result is the water cell's corner in map units.
  bool SnapMapPosToSea(CMapPos& pos) const;
  // Where a route from cell a to cell b enters and leaves the node graph; both kNoNode when
  // no node is visible on one side.
  void FindBestNodePair(const CMapPos& a, const CMapPos& b, uint16_t& start, uint16_t& goal) const;
  // Rounds the corner at `corner` between the legs from `prev` and to `next` (map units).
  static void AppendRoundedCorner(CPosList& list, const CMapPos& prev, const CMapPos& corner, const CMapPos& next);
  // The node sight, made by the tool that writes the file: for each area of 32 × 32 cells
  // (row by row) and each node, whether some or every water cell of the area sees the node
  // as a route's start, and whether the node sees some or every water cell as a route's goal
  // (the line rule with the junction bits). Four sets of SightWords() words per area, in
  // that order; bit i of word i / 64 is the i-th node sorted stably by its 64 × 64-cell
  // square, squares row by row. Computing an area walks every line between its water cells
  // and the nodes.
  static constexpr int kSightShift = 5;
  uint32_t GetSightAreaCount() const { return uint32_t(SightCols()) * ((uint32_t(m_uHeight) + kSightMask) >> kSightShift); }
  size_t SightWords() const { return (size_t(m_uNodeCount) + 63) / 64; }
  void ComputeAreaSight(uint32_t area, uint64_t* out) const;
  // The file's image from every area's sets, in area order.
  std::vector<uint8_t> MakeSightImage(std::span<const uint64_t> areaSets) const;

  // The distance of two cells as the node choice rounds it: √(dx² + dy²) + 0.5, truncated.
  static uint32_t RoundedCellDistance(const CMapPos& a, const CMapPos& b);

  // Appends the route from one map position to another; gives the list's count.
  uint16_t FindRoute(const CMapPos& from, const CMapPos& to, CPosList& out) const;
  // Replaces the list by the route through the way-points; gives its count.
  uint16_t FindRouteVia(const CPosList& waypoints, CPosList& out) const;
  // The route every planner asks for. `out` is null for an empty point list. True: the
  // caller owns the new list; false: the list (when there is one) is the shared town route
  // of towns A and B and must not be changed or freed. A and B are unset unless both points
  // are town positions.
  bool GetRoute(const CPosList& points, CPosList*& out, CStadtHandle& townA, CStadtHandle& townB);
  // The length (whole parts of the legs summed) of the route GetRoute gives from one position
  // to another; none when it gives none (a town slot outside the route cache).
  std::optional<uint32_t> GetRouteLength(const CMapPos& from, const CMapPos& to);
  // The town lying exactly at the map position; false when none does.
  static bool FindTownAt(const CMapPos& pos, CStadtHandle& town);

  const CPosList* GetCachedTownRoute(uint16_t slotA, uint16_t slotB) const;
  void ComputeTownRoute(uint16_t slotA, uint16_t slotB, const CMapPos& from, const CMapPos& to);
  // The cached route, computed when each slot belongs to exactly one town; null otherwise.
  const CPosList* GetTownRoute(uint16_t slotA, uint16_t slotB);
  // Grows the cache so that slots up to `highestSlot` fit.
  void ResizeTownRouteCache(uint16_t highestSlot);
  uint16_t GetTownRouteCacheDimension() const { return m_uCacheDim; }

  // The point `percent` of the way along the route (0 or less: from; 100 or more: to).
  void PosAlongRoute(const CMapPos& from, const CMapPos& to, int32_t percent, CMapPos& out);
  // How much open water surrounds a position: 0 on land, 4 i² when the nearest land on an
  // axis is i cells away, 8 i² on a diagonal, 10,800 when none is within 29 cells.
  int32_t OpenWaterRadius(const CMapPos& pos) const;
  // Node (seed mod n) in map units; (4864, 3840) when there are no nodes.
  CMapPos GetRandomNodePos(uint32_t seed) const;

 private:
  void RequireData(const char* operation) const;
  static constexpr uint32_t kSightMask = (1u << kSightShift) - 1;
  uint16_t SightCols() const { return uint16_t((uint32_t(m_uWidth) + kSightMask) >> kSightShift); }
  // The sets of the area of a water cell inside the grid: from-some, from-all, to-some, to-all.
  const uint64_t* SightOf(const CMapPos& cell) const {
    return &m_Sight[(size_t(cell.y >> kSightShift) * SightCols() + size_t(cell.x >> kSightShift)) * 4 * SightWords()];
  }
  void ComputeWaterCones();
  void BuildNodeBuckets();
  static constexpr int kLandmarks = 8;
  static std::vector<int64_t> ChooseLandmarks(const std::vector<SEntry>& table, uint16_t n);
  // Whether the landmarks' lower bound of table[s][g] exceeds `room`.
  bool TableBoundAbove(uint16_t s, uint16_t g, int64_t room) const;
  uint32_t BlockOf(const CMapPos& cell) const {
    return uint32_t(m_uBlockCols) * uint32_t(cell.y >> kBlockShift) + uint32_t(cell.x >> kBlockShift);
  }
  bool JunctionBit(uint32_t blockA, uint32_t blockB) const {
    return (m_Junctions[size_t(blockA) * m_uJunctionStride + (blockB >> 3)] >> (blockB & 7)) & 1;
  }
  bool Fail(const std::string& why);
  void Reset();
  // Empties the town route cache and the remembered towns: what a game adds to the data.
  void ForgetTownRoutes();
  // The town lying exactly at the map position, as `towns` answers it; the towns found last are
  // remembered by position and checked through their handles, so that a route between towns
  // does not walk every town's site twice.
  bool FindTownSite(const ITownSites& towns, const CMapPos& pos, STownSite& out);
  // The rounded corners along the next-node chain from node s to node g, then the corner
  // at g toward `afterGoal`.
  void AppendChain(CPosList& out, uint16_t s, uint16_t g, const CMapPos& afterGoal) const;

  std::vector<uint8_t> m_Bitmap;
  // Per walking direction (+x, −x, +y, −y) and cell: how many steps a line walk may take from
  // the cell in that direction over water alone, whatever its slope (0 on land, at most 255).
  // A walk step moves one cell on its major axis and at most one on the other, so the cells it
  // can reach form a cone; a walk jumps over the cone's water. The cones along x are kept by
  // column (x × height + y), those along y by row.
  static constexpr int kWalkDirections = 4;
  std::vector<uint8_t> m_WaterCones[kWalkDirections];
  // Per node and landmark: table[L][k] and −table[k][L], or 0 where the landmark's triangle
  // inequality does not hold; so table[s][g] ≥ node g's value − node s's value.
  std::vector<int64_t> m_Landmarks;
  std::vector<CMapPos> m_Nodes;
  // The nodes by square of the grid (each square inside one junction block): the route search
  // bounds a whole square before it looks at the square's nodes.
  static constexpr int kBucketShift = 6;
  struct SNodeBucket {
    int16_t x0, y0, x1, y1;  // the bounding box of its nodes, in cells
    uint32_t block;
    uint16_t first, count;  // its nodes in m_BucketNodes
  };
  std::vector<SNodeBucket> m_Buckets;
  std::vector<uint16_t> m_BucketNodes;
  std::vector<CMapPos> m_BucketCells;  // their cells, in the same order
  std::vector<SEntry> m_Table;
  std::vector<uint8_t> m_Junctions;
  std::vector<uint64_t> m_Sight;
  // A check value of the images loaded, which a sight file must carry.
  uint64_t m_uImageCheck = 0;
  std::vector<std::unique_ptr<CPosList>> m_TownRoutes;
  struct STownMemo {
    CMapPos pos;
    CStadtHandle town;
    bool used = false;
  };
  static constexpr int kTownMemoBits = 8;
  std::array<STownMemo, size_t{1} << kTownMemoBits> m_TownMemo{};
  // The town sites the memo was filled from.
  const ITownSites* m_pTownMemoSites = nullptr;
  // The file images the loaded data was checked and computed from.
  struct SCheckedImages {
    std::vector<uint8_t> matrix, nodes, table, junctions;
    bool hasJunctions = false;
    bool Match(std::span<const uint8_t> matrixImage, std::span<const uint8_t> nodeImage,
               std::span<const uint8_t> tableImage, const std::span<const uint8_t>* junctionImage) const;
  };
  SCheckedImages m_Checked;
  // What Load read last.
  SCheckedImages m_Read;
  std::string m_LoadError;
  uint32_t m_uJunctionStride = 0;
  // The most any table distance falls short of the straight line between its nodes, in
  // whole cells (rounded up).
  uint32_t m_uTableSlack = 0;
  uint16_t m_uWidth = 0;
  uint16_t m_uHeight = 0;
  uint16_t m_uNodeCount = 0;
  uint16_t m_uCacheDim = 0;
  uint16_t m_uBlockRows = 0;
  uint16_t m_uBlockCols = 0;
};

// Creates the global navigation data on first use and loads it; on failure the global is
// deleted again, the reason goes to the log and the result is false. The data released last
// is taken up again, so that loading the same files again costs their reading and comparing.
bool NavData_Load();
// GetNavData gives null afterwards; the data is kept for the next NavData_Load.
void NavData_Release();
// The global navigation data, null when none is loaded.
CNavData* GetNavData();
// The same for operations that need it: CException when none is loaded.
CNavData& NavData();
