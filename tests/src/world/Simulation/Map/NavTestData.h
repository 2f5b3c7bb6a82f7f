#pragma once
// Small sea charts for the navigation tests: a grid drawn as text ('#' land, anything else
// water), route nodes with the shortest ways between them, the file images the game reads,
// and stand-ins for the towns and the mission layer's event sources.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Simulation/Map/NavData.h"
#include "Simulation/Map/NavLine.h"
#include "Simulation/Map/TownSites.h"
#include "Simulation/Templates/MemStream.h"
#include "plexa/ArchiveManager.h"
#include "support/TempTree.h"

namespace navtest {

using Bytes = std::vector<uint8_t>;

inline void PutU16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void PutU32(Bytes& b, uint32_t v) {
  PutU16(b, v & 0xFFFF);
  PutU16(b, v >> 16);
}

inline Bytes MatrixImage(const std::vector<std::string>& art) {
  const size_t w = art.at(0).size(), h = art.size();
  Bytes b;
  PutU16(b, uint32_t(w));
  PutU16(b, uint32_t(h));
  b.resize(4 + (w * h + 7) / 8, 0);
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x)
      if (art[y][x] == '#') b[4 + (y * w + x) / 8] |= uint8_t(0x80 >> ((y * w + x) % 8));
  return b;
}

inline Bytes NodeImage(const std::vector<CMapPos>& nodes) {
  Bytes b;
  PutU16(b, uint32_t(nodes.size()));
  PutU16(b, 0);
  for (const CMapPos& n : nodes) {
    PutU16(b, uint16_t(n.x));
    PutU16(b, uint16_t(n.y));
  }
  return b;
}

inline Bytes TableImage(const std::vector<uint32_t>& dist, const std::vector<uint16_t>& next) {
  Bytes b;
  for (size_t i = 0; i < dist.size(); ++i) {
    PutU32(b, dist[i]);
    PutU16(b, next[i]);
  }
  return b;
}

inline std::vector<std::string> OpenSea(int w, int h) { return std::vector<std::string>(size_t(h), std::string(size_t(w), '.')); }

struct SChart {
  Bytes matrix, nodes, table, junctions;
  bool withJunctions = false;
  Bytes sight;  // loaded when not empty

  bool LoadInto(CNavData& nav) const {
    const std::span<const uint8_t> j(junctions);
    return nav.LoadFromImages(matrix, nodes, table, withJunctions ? &j : nullptr) && (sight.empty() || nav.LoadSightImage(sight));
  }
  // Writes the files where the archive manager's disc search finds them.
  void WriteTo(const TempTree& tree) const {
    tree.Write("NavData/nav_matrix.dat", std::string(matrix.begin(), matrix.end()));
    tree.Write("NavData/nav_vec.dat", std::string(nodes.begin(), nodes.end()));
    tree.Write("NavData/matrix_int.dat", std::string(table.begin(), table.end()));
    if (withJunctions) tree.Write("NavData/nav_junctions.dat", std::string(junctions.begin(), junctions.end()));
    if (!sight.empty()) tree.Write("NavData/nav_sight.dat", std::string(sight.begin(), sight.end()));
  }
};

// The node sight of loaded data, as the tool that writes the file makes it.
inline Bytes SightImage(const CNavData& nav) {
  const size_t words = 4 * nav.SightWords();
  std::vector<uint64_t> sets(nav.GetSightAreaCount() * words);
  for (uint32_t area = 0; area < nav.GetSightAreaCount(); ++area) nav.ComputeAreaSight(area, &sets[area * words]);
  return nav.MakeSightImage(sets);
}

// A grid without route nodes.
inline SChart GridChart(const std::vector<std::string>& art) { return {MatrixImage(art), NodeImage({}), {}, {}, false, {}}; }

// Nodes are joined where the line between them is free both ways; the table holds the
// shortest ways (the graph must be connected).
inline SChart MakeChart(const std::vector<std::string>& art, const std::vector<CMapPos>& nodes) {
  SChart chart = GridChart(art);
  CNavData grid;
  EXPECT_TRUE(chart.LoadInto(grid)) << grid.GetLoadError();
  const size_t n = nodes.size();
  std::vector<uint32_t> dist(n * n, 0xFFFFFFFF);
  std::vector<uint16_t> next(n * n, 0);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) {
      if (i == j) {
        dist[i * n + j] = 0;
        next[i * n + j] = uint16_t(j);
      } else if (grid.IsLineFree(nodes[i], nodes[j]) && grid.IsLineFree(nodes[j], nodes[i])) {
        dist[i * n + j] = CNavData::RoundedCellDistance(nodes[i], nodes[j]);
        next[i * n + j] = uint16_t(j);
      }
    }
  for (size_t k = 0; k < n; ++k)
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < n; ++j)
        if (dist[i * n + k] != 0xFFFFFFFF && dist[k * n + j] != 0xFFFFFFFF &&
            uint64_t(dist[i * n + k]) + dist[k * n + j] < dist[i * n + j]) {
          dist[i * n + j] = dist[i * n + k] + dist[k * n + j];
          next[i * n + j] = next[i * n + k];
        }
  chart.nodes = NodeImage(nodes);
  chart.table = TableImage(dist, next);
  return chart;
}

// 32 × 16 cells with a wall in column 16 down to row 11 and one node below its end.
inline SChart WallChart() {
  std::vector<std::string> art = OpenSea(32, 16);
  for (int y = 0; y < 12; ++y) art[size_t(y)][16] = '#';
  return MakeChart(art, {{16, 14}});
}

// Map units of a cell's middle, where towns lie.
inline CMapPos Middle(int cx, int cy) { return CMapPos(int16_t(cx * 4 + 2), int16_t(cy * 4 + 2)); }

class CTestTownSites : public ITownSites {
 public:
  CTestTownSites() { SetTownSites(this); }
  ~CTestTownSites() override { SetTownSites(nullptr); }
  CStadtHandle Add(uint16_t slot, CMapPos pos) {
    const CStadtHandle town = CStadtHandle::Make(uint16_t(sites.size()), 1);
    sites.push_back({town, slot, pos});
    return town;
  }
  void GetTownSites(std::vector<STownSite>& out) const override { out = sites; }
  bool GetTownSite(CStadtHandle town, STownSite& out) const override {
    for (const STownSite& s : sites)
      if (s.town == town) {
        out = s;
        return true;
      }
    return false;
  }
  std::vector<STownSite> sites;
};

// The straight-line test walked cell by cell.
inline bool PlainLineFree(const CNavData& nav, CMapPos a, CMapPos b) {
  if (a == b) return true;
  if (!nav.CellsMaySeeEachOther(a, b)) return false;
  return NNavLine::Walk(a.x, a.y, b.x, b.y, [&](int32_t x, int32_t y, int32_t x2, int32_t y2) {
    return nav.IsBlockedXY(x, y) && nav.IsBlockedXY(x2, y2);
  });
}

// The node choice made the plain way: every node line-tested from the start and to the goal,
// every pair of candidates summed; the smallest sum wins, on ties the smallest start node and
// then the smallest goal node.
inline void PlainBestNodePair(const CNavData& nav, CMapPos a, CMapPos b, uint16_t& start, uint16_t& goal) {
  start = goal = CNavData::kNoNode;
  std::vector<uint16_t> starts, goals;
  for (uint16_t k = 0; k < nav.GetNodeCount(); ++k) {
    if (PlainLineFree(nav, a, nav.GetNodePos(k))) starts.push_back(k);
    if (PlainLineFree(nav, nav.GetNodePos(k), b)) goals.push_back(k);
  }
  int64_t best = INT32_MAX;
  for (uint16_t s : starts)
    for (uint16_t g : goals) {
      const int64_t sum = int64_t{CNavData::RoundedCellDistance(a, nav.GetNodePos(s))} + nav.GetEntry(s, g).distance +
                          CNavData::RoundedCellDistance(nav.GetNodePos(g), b);
      if (sum < best) {
        best = sum;
        start = s;
        goal = g;
      }
    }
}

// A route from one map position to another built on the plain node choice; `choice`, when
// given, receives the node pair (kNoNode both when the route needs none).
inline std::vector<CMapPos> PlainRoute(const CNavData& nav, CMapPos from, CMapPos to,
                                       std::pair<uint16_t, uint16_t>* choice = nullptr) {
  if (choice) *choice = {CNavData::kNoNode, CNavData::kNoNode};
  CPosList out;
  out.Append(from);
  CMapPos a = from.ToNavGrid(), b = to.ToNavGrid();
  if (nav.SnapToSea(a)) out.Append(a.FromNavGrid());
  const bool goalMoved = nav.SnapToSea(b);
  if (PlainLineFree(nav, a, b)) {
    if (goalMoved) out.Append(b.FromNavGrid());
  } else {
    uint16_t s, g;
    PlainBestNodePair(nav, a, b, s, g);
    if (choice) *choice = {s, g};
    if (s != CNavData::kNoNode && g != CNavData::kNoNode) {
      if (s != g && a == nav.GetNodePos(s)) s = nav.GetEntry(s, g).next;
      for (; s != g; s = nav.GetEntry(s, g).next)
        CNavData::AppendRoundedCorner(out, out.Back(), nav.GetNodePos(s).FromNavGrid(),
                                      nav.GetNodePos(nav.GetEntry(s, g).next).FromNavGrid());
      CNavData::AppendRoundedCorner(out, out.Back(), nav.GetNodePos(g).FromNavGrid(), goalMoved ? b.FromNavGrid() : to);
      if (goalMoved) out.Append(b.FromNavGrid());
    }
  }
  out.Append(to);
  out.RemoveDuplicates();
  return {out.GetData(), out.GetData() + out.GetCount()};
}

// Installs a chart as the game's navigation data through the data files, and removes it again.
class CInstalledChart {
 public:
  explicit CInstalledChart(const SChart& chart, const std::vector<std::pair<std::string, std::string>>& moreFiles = {})
      : m_Tree("navchart") {
    chart.WriteTo(m_Tree);
    for (const auto& [name, content] : moreFiles) m_Tree.Write(name, content);
    NPlexa::g_pArchiveMgr->Reset();
    NPlexa::g_pArchiveMgr->SetDiscFolder(m_Tree.Root().string());
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    EXPECT_TRUE(NavData_Load());
  }
  ~CInstalledChart() {
    NavData_Release();
    NPlexa::g_pArchiveMgr->Reset();
  }

 private:
  TempTree m_Tree;
};

}  // namespace navtest
