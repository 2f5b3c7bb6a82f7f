#include "Simulation/Map/NavData.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include "Base/ArchiveFile.h"
#include "Simulation/Map/NavLine.h"
#include "Simulation/Map/TownSites.h"
#include "kestrand/Exception.h"
#include "kestrand/Logging.h"

namespace {

constexpr const char* kMatrixFile = "NavData/nav_matrix.dat";
constexpr const char* kNodeFile = "NavData/nav_vec.dat";
constexpr const char* kTableFile = "NavData/matrix_int.dat";
constexpr const char* kJunctionFile = "NavData/nav_junctions.dat";
constexpr const char* kSightFile = "NavData/nav_sight.dat";
constexpr size_t kSightHeader = 16;
constexpr int16_t kChartWidth = 4864;
constexpr int16_t kChartHeight = 3840;
constexpr int32_t kOpenWaterRings = 29;
constexpr int32_t kNoLandNear = 10800;

uint16_t U16(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }
uint32_t U32(std::span<const uint8_t> b, size_t at) { return uint32_t(U16(b, at)) | (uint32_t(U16(b, at + 2)) << 16); }
uint64_t U64(std::span<const uint8_t> b, size_t at) { return uint64_t(U32(b, at)) | (uint64_t(U32(b, at + 4)) << 32); }

// A check value of file images: their lengths and bytes, eight at a time. It only has to tell
// the images a sight file was made from from any others.
uint64_t CheckImage(uint64_t check, std::span<const uint8_t> bytes) {
  constexpr uint64_t kPrime = 0x100000001B3u;
  check = (check ^ bytes.size()) * kPrime;
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) check = (check ^ U64(bytes, i)) * kPrime;
  for (; i < bytes.size(); ++i) check = (check ^ bytes[i]) * kPrime;
  return check;
}

bool ReadWholeFile(const char* name, std::vector<uint8_t>& data) {
  CArchiveFile file;
  if (!file.Open(name)) return false;
  const int length = file.GetLength();
  if (length < 0) return false;
  data.resize(size_t(length));
  return length == 0 || file.Read(data.data(), length) == length;
}

std::unique_ptr<CNavData>& Global() {
  static std::unique_ptr<CNavData> navData;
  return navData;
}

// The data released last, kept with what its load checked and computed: a load of the same
// files (every game that is loaded or started) takes it up again instead of checking anew.
std::unique_ptr<CNavData>& Released() {
  static std::unique_ptr<CNavData> navData;
  return navData;
}

bool SameBytes(const std::vector<uint8_t>& kept, std::span<const uint8_t> image) {
  return kept.size() == image.size() && std::equal(image.begin(), image.end(), kept.begin());
}

}  // namespace

CNavData::~CNavData() = default;

void CNavData::ForgetTownRoutes() {
  m_TownRoutes.clear();
  m_TownMemo = {};
  m_pTownMemoSites = nullptr;
  m_uCacheDim = 0;
}

bool CNavData::SCheckedImages::Match(std::span<const uint8_t> matrixImage, std::span<const uint8_t> nodeImage,
                                     std::span<const uint8_t> tableImage,
                                     const std::span<const uint8_t>* junctionImage) const {
  return SameBytes(matrix, matrixImage) && SameBytes(nodes, nodeImage) && SameBytes(table, tableImage) &&
         hasJunctions == (junctionImage != nullptr) && (!junctionImage || SameBytes(junctions, *junctionImage));
}

void CNavData::Reset() {
  ForgetTownRoutes();
  m_Checked = {};
  m_Bitmap.clear();
  for (std::vector<uint8_t>& cone : m_WaterCones) cone.clear();
  m_Landmarks.clear();
  m_Nodes.clear();
  m_Buckets.clear();
  m_BucketNodes.clear();
  m_BucketCells.clear();
  m_Table.clear();
  m_Junctions.clear();
  m_Sight.clear();
  m_uImageCheck = 0;
  m_uJunctionStride = 0;
  m_uTableSlack = 0;
  m_uWidth = m_uHeight = m_uNodeCount = 0;
  m_uBlockRows = m_uBlockCols = 0;
}

bool CNavData::Fail(const std::string& why) {
  Reset();
  m_LoadError = why;
  return false;
}

void CNavData::RequireData(const char* operation) const {
  if (!IsLoaded()) throw CException(0, NKestrand::FormatString("%s - no navigation data", operation));
}

bool CNavData::Load() {
  // Read into buffers that live on between loads: the same files again fill them without
  // fresh pages.
  std::vector<uint8_t>& matrix = m_Read.matrix;
  std::vector<uint8_t>& nodes = m_Read.nodes;
  std::vector<uint8_t>& table = m_Read.table;
  std::vector<uint8_t>& junctions = m_Read.junctions;
  for (auto [name, data] : {std::pair{kMatrixFile, &matrix}, std::pair{kNodeFile, &nodes}, std::pair{kTableFile, &table}})
    if (!ReadWholeFile(name, *data)) return Fail(std::string(name) + ": missing or unreadable");
  const bool haveJunctions = ReadWholeFile(kJunctionFile, junctions);
  const std::span<const uint8_t> junctionImage(junctions);
  if (!LoadFromImages(matrix, nodes, table, haveJunctions ? &junctionImage : nullptr)) return false;
  // Data taken up again keeps the sight checked against the same files.
  if (HasSight()) return true;
  // Without the sight every line is walked: the same routes, found more slowly.
  std::vector<uint8_t> sight;
  return !ReadWholeFile(kSightFile, sight) || LoadSightImage(sight);
}

bool CNavData::LoadSightImage(std::span<const uint8_t> sight) {
  using NKestrand::FormatString;
  RequireData("CNavData::LoadSightImage");
  if (sight.size() < kSightHeader) return Fail(FormatString("%s: %zu bytes, too short", kSightFile, sight.size()));
  const size_t words = SightWords();
  const uint32_t cols = SightCols(), rows = (uint32_t(m_uHeight) + kSightMask) >> kSightShift;
  if (sight[0] != kSightShift || sight[1] != words || U16(sight, 2) != m_uNodeCount || U16(sight, 4) != cols ||
      U16(sight, 6) != rows)
    return Fail(FormatString("%s: areas of shift %u, %u x %u of them, %u nodes in %u words; the chart needs %d, %u x %u, %u in %zu",
                             kSightFile, sight[0], U16(sight, 4), U16(sight, 6), U16(sight, 2), sight[1], kSightShift, cols, rows,
                             m_uNodeCount, words));
  if (U64(sight, 8) != m_uImageCheck) return Fail(FormatString("%s: made from other navigation data", kSightFile));
  const size_t count = size_t(cols) * rows * 4 * words;
  if (sight.size() != kSightHeader + count * 8)
    return Fail(FormatString("%s: %zu bytes, expected %zu", kSightFile, sight.size(), kSightHeader + count * 8));
  std::vector<uint64_t> sets(count);
  for (size_t i = 0; i < count; ++i) sets[i] = U64(sight, kSightHeader + 8 * i);
  // No bit beyond the last node, and every node that every cell sees is one that some cell sees.
  const uint64_t beyond = m_uNodeCount % 64 ? ~uint64_t{0} << (m_uNodeCount % 64) : 0;
  for (size_t area = 0; area < count; area += 4 * words)
    for (size_t side = 0; side < 4 * words; side += 2 * words)
      for (size_t w = 0; w < words; ++w) {
        const uint64_t some = sets[area + side + w], every = sets[area + side + words + w];
        if ((every & ~some) || (w + 1 == words && ((some | every) & beyond)))
          return Fail(FormatString("%s: area %zu names nodes that do not exist or a node every cell sees that no cell sees",
                                   kSightFile, area / (4 * words)));
      }
  m_Sight = std::move(sets);
  return true;
}

void CNavData::ComputeAreaSight(uint32_t area, uint64_t* out) const {
  RequireData("CNavData::ComputeAreaSight");
  const size_t words = SightWords();
  std::fill(out, out + 4 * words, uint64_t{0});
  const int32_t x0 = int32_t(area % SightCols()) << kSightShift, y0 = int32_t(area / SightCols()) << kSightShift;
  std::vector<CMapPos> cells;
  for (int32_t y = y0; y < std::min<int32_t>(y0 + (1 << kSightShift), m_uHeight); ++y)
    for (int32_t x = x0; x < std::min<int32_t>(x0 + (1 << kSightShift), m_uWidth); ++x)
      if (!IsBlockedXY(x, y)) cells.push_back(CMapPos(int16_t(x), int16_t(y)));
  if (cells.empty()) return;
  for (size_t i = 0; i < m_BucketCells.size(); ++i) {
    const CMapPos node = m_BucketCells[i];
    size_t from = 0, to = 0;
    for (const CMapPos& cell : cells) {
      from += IsLineFree(cell, node) ? 1 : 0;
      to += IsLineFree(node, cell) ? 1 : 0;
    }
    const uint64_t bit = uint64_t{1} << (i & 63);
    const size_t w = i >> 6;
    if (from) out[w] |= bit;
    if (from == cells.size()) out[words + w] |= bit;
    if (to) out[2 * words + w] |= bit;
    if (to == cells.size()) out[3 * words + w] |= bit;
  }
}

std::vector<uint8_t> CNavData::MakeSightImage(std::span<const uint64_t> areaSets) const {
  RequireData("CNavData::MakeSightImage");
  const size_t count = size_t(GetSightAreaCount()) * 4 * SightWords();
  if (areaSets.size() != count) throw CException(0, "CNavData::MakeSightImage - the sets do not cover the areas");
  if (SightWords() > 0xFF) throw CException(0, "CNavData::MakeSightImage - too many nodes for the file");
  std::vector<uint8_t> image;
  image.reserve(kSightHeader + count * 8);
  auto put = [&image](uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) image.push_back(uint8_t(value >> (8 * i)));
  };
  put(kSightShift, 1);
  put(SightWords(), 1);
  put(m_uNodeCount, 2);
  put(SightCols(), 2);
  put(GetSightAreaCount() / SightCols(), 2);
  put(m_uImageCheck, 8);
  for (uint64_t set : areaSets) put(set, 8);
  return image;
}

bool CNavData::LoadFromImages(std::span<const uint8_t> matrix, std::span<const uint8_t> nodes,
                              std::span<const uint8_t> table, const std::span<const uint8_t>* junctions) {
  using NKestrand::FormatString;
  m_LoadError.clear();
  // The files this data was checked and computed from: only the routes of the game go.
  if (IsLoaded() && m_Checked.Match(matrix, nodes, table, junctions)) {
    ForgetTownRoutes();
    return true;
  }
  Reset();

  if (matrix.size() < 4) return Fail(FormatString("%s: %zu bytes, too short", kMatrixFile, matrix.size()));
  const uint16_t width = U16(matrix, 0), height = U16(matrix, 2);
  const size_t bitmapBytes = (size_t(width) * height + 7) / 8;
  if (width == 0 || height == 0) return Fail(FormatString("%s: empty grid", kMatrixFile));
  if (matrix.size() != 4 + bitmapBytes)
    return Fail(FormatString("%s: %zu bytes, expected %zu for %u x %u cells", kMatrixFile, matrix.size(),
                             4 + bitmapBytes, width, height));

  if (nodes.size() < 4) return Fail(FormatString("%s: %zu bytes, too short", kNodeFile, nodes.size()));
  const uint16_t n = U16(nodes, 0);
  if (n == kNoNode) return Fail(FormatString("%s: too many nodes", kNodeFile));
  if (nodes.size() != 4 + size_t(n) * 4)
    return Fail(FormatString("%s: %zu bytes, expected %zu for %u nodes", kNodeFile, nodes.size(), 4 + size_t(n) * 4, n));
  std::vector<CMapPos> nodePos(n);
  for (uint16_t i = 0; i < n; ++i) {
    const uint16_t x = U16(nodes, 4 + 4 * size_t(i)), y = U16(nodes, 6 + 4 * size_t(i));
    if (x >= width || y >= height) return Fail(FormatString("%s: node %u at %u,%u lies outside the grid", kNodeFile, i, x, y));
    nodePos[i] = CMapPos(int16_t(x), int16_t(y));
  }

  const size_t entries = size_t(n) * n;
  if (table.size() != entries * 6)
    return Fail(FormatString("%s: %zu bytes, expected %zu for %u nodes", kTableFile, table.size(), entries * 6, n));
  std::vector<SEntry> entryTable(entries);
  for (size_t i = 0; i < entries; ++i) {
    entryTable[i].distance = U32(table, 6 * i);
    entryTable[i].next = U16(table, 6 * i + 4);
    if (entryTable[i].next >= n)
      return Fail(FormatString("%s: entry %zu names node %u of %u", kTableFile, i, entryTable[i].next, n));
  }
  // Every next-node chain must reach its goal, or a route search would walk for ever.
  std::vector<uint8_t> state(n);  // 0 not yet seen, 1 on the walk in hand, 2 reaches the goal
  std::vector<uint16_t> walk;
  for (uint16_t g = 0; g < n; ++g) {
    std::fill(state.begin(), state.end(), uint8_t{0});
    state[g] = 2;
    for (uint16_t s = 0; s < n; ++s) {
      walk.clear();
      uint16_t u = s;
      while (state[u] == 0) {
        state[u] = 1;
        walk.push_back(u);
        u = entryTable[size_t(u) * n + g].next;
      }
      if (state[u] == 1) return Fail(FormatString("%s: the way from node %u to node %u runs in a circle", kTableFile, s, g));
      for (uint16_t w : walk) state[w] = 2;
    }
  }

  uint16_t cols, rows;
  uint32_t stride;
  std::vector<uint8_t> junctionBits;
  if (junctions) {
    const std::span<const uint8_t> j = *junctions;
    if (j.size() < 6) return Fail(FormatString("%s: %zu bytes, too short", kJunctionFile, j.size()));
    cols = j[0];
    rows = j[1];
    stride = U32(j, 2);
    if (cols == 0 || rows == 0 || (uint32_t(cols) << kBlockShift) < width || (uint32_t(rows) << kBlockShift) < height ||
        uint64_t(stride) * 8 < uint64_t(cols) * rows)
      return Fail(FormatString("%s: %u x %u blocks of stride %u do not cover %u x %u cells", kJunctionFile, cols, rows, stride,
                               width, height));
    const uint64_t bytes = uint64_t(cols) * rows * stride;
    if (j.size() != 6 + bytes)
      return Fail(FormatString("%s: %zu bytes, expected %llu", kJunctionFile, j.size(), (unsigned long long)(6 + bytes)));
    junctionBits.assign(j.begin() + 6, j.end());
  } else {
    // Every bit set. The blocks are rounded up so that a grid that is not a whole number of
    // blocks is still covered.
    cols = uint16_t((width + 63) >> kBlockShift);
    rows = uint16_t((height + 63) >> kBlockShift);
    stride = (uint32_t(cols) * rows + 7) >> 3;
    junctionBits.assign(size_t(cols) * rows * stride, 0xFF);
  }

  // How far the table's distances fall short of the straight line between their nodes, at
  // most, in whole cells: the route search's bounds allow for it, so that any table, however
  // it was made, gives the choice of a search through every node pair.
  double shortfall = 0;
  for (uint16_t s = 0; s < n; ++s)
    for (uint16_t g = 0; g < n; ++g) {
      const double dx = double(nodePos[g].x) - nodePos[s].x, dy = double(nodePos[g].y) - nodePos[s].y;
      const double table = entryTable[size_t(s) * n + g].distance, squared = dx * dx + dy * dy;
      if (squared > table * table) shortfall = std::max(shortfall, std::sqrt(squared) - table);
    }

  m_uImageCheck = CheckImage(CheckImage(CheckImage(0, matrix), nodes), junctions ? *junctions : std::span<const uint8_t>());
  m_Landmarks = ChooseLandmarks(entryTable, n);
  m_Bitmap.assign(matrix.begin() + 4, matrix.end());
  m_uTableSlack = uint32_t(std::ceil(shortfall + 1e-6));
  m_Nodes = std::move(nodePos);
  m_Table = std::move(entryTable);
  m_Junctions = std::move(junctionBits);
  m_uJunctionStride = stride;
  m_uBlockCols = cols;
  m_uBlockRows = rows;
  m_uNodeCount = n;
  m_uWidth = width;
  m_uHeight = height;
  ComputeWaterCones();
  BuildNodeBuckets();
  m_Checked = {{matrix.begin(), matrix.end()},
               {nodes.begin(), nodes.end()},
               {table.begin(), table.end()},
               junctions ? std::vector<uint8_t>(junctions->begin(), junctions->end()) : std::vector<uint8_t>(),
               junctions != nullptr};
  return true;
}

bool CNavData::CellsMaySeeEachOther(const CMapPos& a, const CMapPos& b) const {
  if (IsOutside(a) || IsOutside(b)) return false;
  return JunctionBit(BlockOf(a), BlockOf(b));
}

bool CNavData::IsLineFree(const CMapPos& a, const CMapPos& b) const {
  if (a == b) return true;
  if (!CellsMaySeeEachOther(a, b)) return false;
  return WalkLine(a, b);
}

bool CNavData::WalkLine(const CMapPos& a, const CMapPos& b, bool fromB) const {
  // The walk never leaves the rectangle of its ends, so the cells are read unchecked.
  const uint8_t* bits = m_Bitmap.data();
  const uint32_t width = m_uWidth;
  auto land = [bits, width](int32_t x, int32_t y) {
    const uint32_t i = uint32_t(y) * width + uint32_t(x);
    return (bits[i >> 3] >> (7 - (i & 7))) & 1;
  };
  const int32_t dx = b.x - a.x, dy = b.y - a.y;
  const bool steep = std::abs(dx) < std::abs(dy);
  // Walking back from b, the cone ahead is the one of the opposite direction.
  const int direction = (steep ? (dy > 0 ? 2 : 3) : (dx > 0 ? 0 : 1)) ^ (fromB ? 1 : 0);
  const uint8_t* cone = m_WaterCones[direction].data();
  // The cones of the walks along x are kept by column.
  const uint32_t strideX = steep ? 1 : m_uHeight, strideY = steep ? width : 1;
  return NNavLine::Walk(
      a.x, a.y, b.x, b.y, [&](int32_t x, int32_t y, int32_t x2, int32_t y2) { return land(x, y) && land(x2, y2); },
      [cone, strideX, strideY](int32_t x, int32_t y) { return int32_t{cone[uint32_t(x) * strideX + uint32_t(y) * strideY]}; },
      fromB);
}

void CNavData::ComputeWaterCones() {
  // cone(cell) = 0 on land, else 1 + the least cone of the three cells one step further on:
  // the cone of depth k from a cell is the cell and the cones of depth k − 1 of those three.
  // Cells beyond the edge count as land; the byte caps the depth at 255. Each direction is
  // swept line by line against its way, over a land map laid out so that a line is one run
  // of bytes: rows for the walks along y, columns for those along x.
  const size_t w = m_uWidth, h = m_uHeight;
  std::vector<uint8_t> byRow(w * h), byColumn(w * h);
  for (size_t y = 0; y < h; ++y)
    for (size_t x = 0; x < w; ++x) byRow[y * w + x] = byColumn[x * h + y] = IsBlockedXY(int32_t(x), int32_t(y)) ? 1 : 0;
  auto sweep = [](const std::vector<uint8_t>& landMap, size_t lines, size_t length, bool forward, std::vector<uint8_t>& cone) {
    cone.assign(lines * length, 0);
    std::vector<uint8_t> ahead(length + 2, 0);  // the line ahead, with land beyond both ends
    for (size_t n = 0; n < lines; ++n) {
      const size_t line = forward ? lines - 1 - n : n;
      const uint8_t* land = &landMap[line * length];
      uint8_t* out = &cone[line * length];
      for (size_t i = 0; i < length; ++i) {
        const int32_t least = std::min({ahead[i], ahead[i + 1], ahead[i + 2]});
        out[i] = land[i] ? 0 : uint8_t(std::min(least + 1, 255));
      }
      std::copy(out, out + length, ahead.begin() + 1);
    }
  };
  sweep(byColumn, w, h, true, m_WaterCones[0]);
  sweep(byColumn, w, h, false, m_WaterCones[1]);
  sweep(byRow, h, w, true, m_WaterCones[2]);
  sweep(byRow, h, w, false, m_WaterCones[3]);
}

bool CNavData::SnapToSea(CMapPos& cell) const {
  RequireData("CNavData::SnapToSea");
  const int32_t cx = std::clamp<int32_t>(cell.x, 0, m_uWidth - 1), cy = std::clamp<int32_t>(cell.y, 0, m_uHeight - 1);
  const bool clamped = cx != cell.x || cy != cell.y;
  const CMapPos k{int16_t(cx), int16_t(cy)};
  if (!IsBlocked(k)) {
    cell = k;
    return clamped;
  }
  auto water = [&](int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= m_uWidth || y >= m_uHeight || IsBlockedXY(x, y)) return false;
    cell = CMapPos(int16_t(x), int16_t(y));
    return true;
  };
  // Once the rings cover the whole grid there is no water to find.
  const int32_t lastRing = std::max<int32_t>(m_uWidth, m_uHeight);
  for (int32_t r = 1; r <= lastRing; ++r) {
    for (int32_t x = cx - r; x <= cx + r; ++x)
      if (water(x, cy - r)) return true;
    for (int32_t x = cx - r; x <= cx + r; ++x)
      if (water(x, cy + r)) return true;
    for (int32_t y = cy - r + 1; y <= cy + r - 1; ++y)
      if (water(cx - r, y)) return true;
    for (int32_t y = cy - r + 1; y <= cy + r - 1; ++y)
      if (water(cx + r, y)) return true;
  }
  cell = k;
  return clamped;
}

bool CNavData::SnapMapPosToSea(CMapPos& pos) const {
  CMapPos cell = pos.ToNavGrid();
  const bool moved = SnapToSea(cell);
  pos = cell.FromNavGrid();
  return moved;
}

uint32_t CNavData::RoundedCellDistance(const CMapPos& a, const CMapPos& b) {
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  return uint32_t(std::sqrt(dx * dx + dy * dy) + 0.5);
}

std::vector<int64_t> CNavData::ChooseLandmarks(const std::vector<SEntry>& table, uint16_t n) {
  // Landmarks far from each other by the table. For a landmark L the table gives lower bounds
  // of a table distance where it obeys the triangle inequality through L: table[s][g] is at
  // least table[L][g] − table[L][s] and at least table[s][L] − table[g][L]. Each inequality is
  // checked over every pair first, so a table that breaks it only loses the bound.
  auto at = [&](uint16_t s, uint16_t g) { return int64_t{table[size_t(s) * n + g].distance}; };
  std::vector<int64_t> bounds(size_t(n) * 2 * kLandmarks, 0);
  if (n == 0) return bounds;
  std::vector<int64_t> nearest(n, std::numeric_limits<int64_t>::max());
  uint16_t landmark = 0;
  for (int i = 0; i < kLandmarks; ++i) {
    bool fromHolds = true, toHolds = true;
    for (uint16_t s = 0; s < n && (fromHolds || toHolds); ++s)
      for (uint16_t g = 0; g < n; ++g) {
        const int64_t d = at(s, g);
        fromHolds = fromHolds && at(landmark, g) <= at(landmark, s) + d;
        toHolds = toHolds && at(s, landmark) <= d + at(g, landmark);
      }
    for (uint16_t k = 0; k < n; ++k) {
      bounds[size_t(k) * 2 * kLandmarks + 2 * size_t(i)] = fromHolds ? at(landmark, k) : 0;
      bounds[size_t(k) * 2 * kLandmarks + 2 * size_t(i) + 1] = toHolds ? -at(k, landmark) : 0;
      nearest[k] = std::min(nearest[k], at(landmark, k) + at(k, landmark));
    }
    landmark = uint16_t(std::max_element(nearest.begin(), nearest.end()) - nearest.begin());
  }
  return bounds;
}

bool CNavData::TableBoundAbove(uint16_t s, uint16_t g, int64_t room) const {
  const int64_t* from = &m_Landmarks[size_t(s) * 2 * kLandmarks];
  const int64_t* to = &m_Landmarks[size_t(g) * 2 * kLandmarks];
  for (int i = 0; i < 2 * kLandmarks; ++i)
    if (to[i] - from[i] > room) return true;
  return false;
}

void CNavData::BuildNodeBuckets() {
  const uint32_t cols = (uint32_t(m_uWidth) + (1u << kBucketShift) - 1) >> kBucketShift;
  auto bucketOf = [cols](const CMapPos& cell) {
    return uint32_t(cell.y >> kBucketShift) * cols + uint32_t(cell.x >> kBucketShift);
  };
  std::vector<uint16_t> order(m_uNodeCount);
  for (uint16_t k = 0; k < m_uNodeCount; ++k) order[k] = k;
  std::stable_sort(order.begin(), order.end(),
                   [&](uint16_t p, uint16_t q) { return bucketOf(m_Nodes[p]) < bucketOf(m_Nodes[q]); });
  m_BucketNodes = order;
  m_BucketCells.resize(order.size());
  for (size_t i = 0; i < order.size(); ++i) m_BucketCells[i] = m_Nodes[order[i]];
  for (uint16_t i = 0; i < m_uNodeCount;) {
    const uint32_t id = bucketOf(m_Nodes[order[i]]);
    SNodeBucket bucket{INT16_MAX, INT16_MAX, INT16_MIN, INT16_MIN, BlockOf(m_Nodes[order[i]]), i, 0};
    for (; i < m_uNodeCount && bucketOf(m_Nodes[order[i]]) == id; ++i, ++bucket.count) {
      const CMapPos& node = m_Nodes[order[i]];
      bucket.x0 = std::min(bucket.x0, node.x);
      bucket.y0 = std::min(bucket.y0, node.y);
      bucket.x1 = std::max(bucket.x1, node.x);
      bucket.y1 = std::max(bucket.y1, node.y);
    }
    m_Buckets.push_back(bucket);
  }
}

void CNavData::FindBestNodePair(const CMapPos& a, const CMapPos& b, uint16_t& start, uint16_t& goal) const {
  RequireData("CNavData::FindBestNodePair");
  start = goal = kNoNode;
  // The best pair has the smallest sum distance(a, s) + table[s][g] + distance(g, b) below
  // the largest 32-bit signed value, and on ties the smallest s, then the smallest g. Line
  // tests and table reads are what costs, so a node is tested only while a lower bound of
  // any sum it can take part in can still match the best sum found, and a pair is read from
  // the table only when its own bound can. Every pair that could match the best has then
  // been looked at, so the choice is the one a search through every node and every pair
  // makes, whatever order the nodes come in; they come roughly by bound, so that a good sum
  // is found early.
  //
  // The bounds: a rounded distance is at least the straight one less 0.5, a table distance
  // at least the straight one less the table's slack, and straight ways obey the triangle
  // inequality; so a node k takes part only in sums of at least |a k| + |k b| − slack − 1.
  // A pair's table distance is also bounded through the landmarks. Sums are whole numbers,
  // so a bound may be rounded down. The nodes come in squares: a square's bound (the way
  // from a to its nodes' box and on to b, at least |a b|) is at most any of its nodes'
  // bounds, so only the squares whose bound comes up before the search ends have their
  // nodes bounded.
  constexpr int64_t kNoSum = std::numeric_limits<int32_t>::max();
  // May see a or b: a line is to be walked; sees: the node sight says the line is free.
  constexpr uint32_t kMaySeeA = 1, kMaySeeB = 2, kSeesA = 4, kSeesB = 8;
  struct SSeen {
    uint16_t node;
    CMapPos cell;
    uint32_t distance;  // rounded, from a or to b
  };
  // A millionth of a cell more for the rounding of the square roots.
  const double slack = double(m_uTableSlack) + 1.000001;
  const uint32_t blockA = BlockOf(a), blockB = BlockOf(b);
  const bool aInside = !IsOutside(a), bInside = !IsOutside(b);
  // A line whose blocks cannot see each other is not free; only a line to itself is.
  auto sidesOf = [&](uint32_t block) {
    return (aInside && JunctionBit(blockA, block) ? kMaySeeA : 0) | (bInside && JunctionBit(block, blockB) ? kMaySeeB : 0);
  };
  auto contains = [](const SNodeBucket& bucket, const CMapPos& cell) {
    return cell.x >= bucket.x0 && cell.x <= bucket.x1 && cell.y >= bucket.y0 && cell.y <= bucket.y1;
  };
  // The node sight of a water end; its sets are those of its area, so a node some cell of the
  // area sees still has its line walked unless every cell does.
  const size_t words = SightWords();
  const uint64_t* sightA = HasSight() && aInside && !IsBlocked(a) ? SightOf(a) : nullptr;
  const uint64_t* sightB = HasSight() && bInside && !IsBlocked(b) ? SightOf(b) + 2 * words : nullptr;
  auto bitOf = [](const uint64_t* set, uint32_t i) { return uint32_t(set[i >> 6] >> (i & 63)) & 1; };
  auto boxDistance = [](const SNodeBucket& bucket, const CMapPos& cell) {
    const int32_t dx = std::max({0, bucket.x0 - cell.x, cell.x - bucket.x1});
    const int32_t dy = std::max({0, bucket.y0 - cell.y, cell.y - bucket.y1});
    return std::sqrt(double(dx * dx + dy * dy));
  };
  const double abx = double(b.x) - a.x, aby = double(b.y) - a.y, straight = std::sqrt(abx * abx + aby * aby);

  // Squares and nodes wait in bins of eight cells of bound, from the lowest square's bound
  // on; the last bin takes all beyond. An item is its bound << 32 | 1 << 31 | square for a
  // square, or bound << 32 | sides << 16 | node.
  constexpr int kBinShift = 3;
  constexpr int kBins = 256;
  constexpr uint64_t kSquare = uint64_t{1} << 31;
  // The lists live on between searches, so that a search allocates nothing; every square and
  // every node is filed at most once, and every node is seen at most once from each end.
  struct SScratch {
    std::vector<uint64_t> items;
    std::vector<int32_t> next;
    std::vector<SSeen> starts, goals;
  };
  thread_local SScratch scratch;
  const size_t itemRoom = m_Buckets.size() + m_uNodeCount;
  if (scratch.items.size() < itemRoom) {
    scratch.items.resize(itemRoom);
    scratch.next.resize(itemRoom);
  }
  if (scratch.starts.size() < m_uNodeCount) {
    scratch.starts.resize(m_uNodeCount);
    scratch.goals.resize(m_uNodeCount);
  }
  uint64_t* const items = scratch.items.data();
  int32_t* const next = scratch.next.data();
  SSeen* const starts = scratch.starts.data();
  SSeen* const goals = scratch.goals.data();
  int32_t itemCount = 0;
  size_t startCount = 0, goalCount = 0;
  int32_t bins[kBins];
  std::fill(std::begin(bins), std::end(bins), -1);
  int64_t base = std::numeric_limits<int64_t>::max();
  for (size_t i = 0; i < m_Buckets.size(); ++i) {
    const SNodeBucket& bucket = m_Buckets[i];
    // The junction bits answer for whole squares at once; the sight, node by node, below.
    if (!sidesOf(bucket.block) && !contains(bucket, a) && !contains(bucket, b)) continue;
    // A millionth less, so that the rounding of the roots cannot lift it above a node's bound.
    const double bound = std::max(straight, boxDistance(bucket, a) + boxDistance(bucket, b)) - slack - 0.000001;
    const int64_t floor = int64_t(std::max(0.0, bound));
    base = std::min(base, floor);
    items[itemCount++] = uint64_t(floor) << 32 | kSquare | i;
  }
  if (itemCount == 0) return;
  auto binOf = [&](uint64_t item) { return int(std::min<int64_t>((int64_t(item >> 32) - base) >> kBinShift, kBins - 1)); };
  auto file = [&](int32_t index) {
    int32_t& head = bins[binOf(items[size_t(index)])];
    next[size_t(index)] = head;
    head = index;
  };
  for (int32_t i = 0; i < itemCount; ++i) file(i);

  int64_t best = kNoSum;
  const int64_t tableSlack = m_uTableSlack;
  auto consider = [&](const SSeen& s, const SSeen& g) {
    // Skips a pair whose table distance cannot be small enough without reading the table.
    const int64_t room = best - s.distance - g.distance;
    if (room < 0) return;
    const int64_t dx = g.cell.x - s.cell.x, dy = g.cell.y - s.cell.y;
    if (dx * dx + dy * dy > (room + tableSlack) * (room + tableSlack)) return;
    if (TableBoundAbove(s.node, g.node, room)) return;
    // In 64 bits: a table distance near the top of its range must not wrap into a short way.
    const int64_t sum = int64_t{s.distance} + GetEntry(s.node, g.node).distance + g.distance;
    if (sum >= kNoSum || sum > best || (sum == best && (s.node > start || (s.node == start && g.node > goal)))) return;
    best = sum;
    start = s.node;
    goal = g.node;
  };

  for (int bin = 0; bin < kBins; ++bin) {
    if (base + (int64_t{bin} << kBinShift) > best) return;
    while (bins[bin] >= 0) {
      const int32_t index = bins[bin];
      bins[bin] = next[size_t(index)];
      const uint64_t item = items[size_t(index)];
      if (int64_t(item >> 32) > best) continue;
      if (item & kSquare) {
        const SNodeBucket& bucket = m_Buckets[item & 0xFFFF];
        const uint32_t bucketSides = sidesOf(bucket.block);
        for (uint16_t i = bucket.first; i < bucket.first + bucket.count; ++i) {
          const CMapPos node = m_BucketCells[i];
          uint32_t sides = bucketSides | (node == a ? kMaySeeA : 0) | (node == b ? kMaySeeB : 0);
          if (sightA) sides = (sides & ~kMaySeeA) | bitOf(sightA, i) * kMaySeeA | bitOf(sightA + words, i) * kSeesA;
          if (sightB) sides = (sides & ~kMaySeeB) | bitOf(sightB, i) * kMaySeeB | bitOf(sightB + words, i) * kSeesB;
          if (!(sides & (kMaySeeA | kMaySeeB))) continue;
          const double ax = double(node.x) - a.x, ay = double(node.y) - a.y, bx = double(b.x) - node.x, by = double(b.y) - node.y;
          const double bound = std::max(0.0, std::sqrt(ax * ax + ay * ay) + std::sqrt(bx * bx + by * by) - slack);
          if (int64_t(bound) > best) continue;
          items[itemCount] = uint64_t(bound) << 32 | uint64_t{sides} << 16 | m_BucketNodes[i];
          file(itemCount++);
        }
        continue;
      }
      // The sides already passed the blocks' test, so the lines are walked at once; the lines
      // from a share the cells near a, which are in the cache, and most are blocked there.
      const uint16_t k = uint16_t(item);
      const CMapPos& node = m_Nodes[k];
      if ((item >> 16 & kMaySeeA) && ((item >> 16 & kSeesA) || WalkLine(a, node))) {
        const SSeen& s = starts[startCount++] = {k, node, RoundedCellDistance(a, node)};
        for (size_t i = 0; i < goalCount; ++i) consider(s, goals[i]);
      }
      // Toward b from b's end: all these lines share the cells near b, which are in the cache,
      // and most are blocked there.
      if ((item >> 16 & kMaySeeB) && ((item >> 16 & kSeesB) || WalkLine(node, b, true))) {
        const SSeen& g = goals[goalCount++] = {k, node, RoundedCellDistance(node, b)};
        for (size_t i = 0; i < startCount; ++i) consider(starts[i], g);
      }
    }
  }
}

void CNavData::AppendRoundedCorner(CPosList& list, const CMapPos& prevIn, const CMapPos& cornerIn, const CMapPos& nextIn) {
  // Copies: the positions may live in the list that grows below.
  const CMapPos prev = prevIn, corner = cornerIn, next = nextIn;
  const double kx = corner.x, ky = corner.y;
  const double m1x = (prev.x + kx) / 2.0, m1y = (prev.y + ky) / 2.0;
  const double m2x = (kx + next.x) / 2.0, m2y = (ky + next.y) / 2.0;
  const double d1x = kx - m1x, d1y = ky - m1y;
  const double d2x = m2x - kx, d2y = m2y - ky;
  const double l1 = std::sqrt(d1x * d1x + d1y * d1y), l2 = std::sqrt(d2x * d2x + d2y * d2y);
  if (l1 == 0.0 || l2 == 0.0) return;
  const double toDegrees = 180.0 / std::numbers::pi;
  const double turn = 180.0 - std::acos(d1x / l1) * toDegrees - std::acos(d2x / l2) * toDegrees;
  if (std::fabs(turn) < 0.5) {
    list.Append(corner);
    return;
  }
  const double r = std::min(std::fabs(turn) / 180.0 * std::min(l1, l2), 10.0);
  auto offsets = [r](double dx, double dy, double& u, double& w) {
    if (dx == 0.0) {
      u = 0.0;
      w = r;
      return;
    }
    const double slope = dy / dx;
    u = std::sqrt(r * r / (slope * slope + 1.0));
    w = std::sqrt(std::max(0.0, r * r - u * u));
  };
  double u1, w1, u2, w2;
  offsets(d1x, d1y, u1, w1);
  offsets(d2x, d2y, u2, w2);
  auto round = [](double v) { return int16_t(int32_t(v + 0.5)); };
  const CMapPos p1(round(m1x > kx ? kx + u1 : kx - u1), round(m1y > ky ? ky + w1 : ky - w1));
  const CMapPos p2(round(m2x > kx ? kx + u2 : kx - u2), round(m2y > ky ? ky + w2 : ky - w2));
  list.Append(p1);
  if (p2 != p1) list.Append(p2);
}

void CNavData::AppendChain(CPosList& out, uint16_t s, uint16_t g, const CMapPos& afterGoal) const {
  // The load made sure that every chain reaches its goal.
  while (s != g) {
    const uint16_t m = GetEntry(s, g).next;
    AppendRoundedCorner(out, out.Back(), m_Nodes[s].FromNavGrid(), m_Nodes[m].FromNavGrid());
    s = m;
  }
  AppendRoundedCorner(out, out.Back(), m_Nodes[g].FromNavGrid(), afterGoal);
}

uint16_t CNavData::FindRoute(const CMapPos& from, const CMapPos& to, CPosList& out) const {
  RequireData("CNavData::FindRoute");
  out.Append(from);
  CMapPos a = from.ToNavGrid(), b = to.ToNavGrid();
  if (SnapToSea(a)) out.Append(a.FromNavGrid());
  const bool goalMoved = SnapToSea(b);
  if (IsLineFree(a, b)) {
    if (goalMoved) out.Append(b.FromNavGrid());
  } else {
    uint16_t s, g;
    FindBestNodePair(a, b, s, g);
    if (s < m_uNodeCount && g < m_uNodeCount) {
      if (s != g && a == m_Nodes[s]) s = GetEntry(s, g).next;
      AppendChain(out, s, g, goalMoved ? b.FromNavGrid() : to);
      if (goalMoved) out.Append(b.FromNavGrid());
    }
  }
  out.Append(to);
  out.RemoveDuplicates();
  return out.ShrinkToFit();
}

uint16_t CNavData::FindRouteVia(const CPosList& waypoints, CPosList& out) const {
  if (waypoints.GetCount() < 2) {
    out.Truncate(0);
    return 0;
  }
  RequireData("CNavData::FindRouteVia");
  out.Append(waypoints[0]);
  CMapPos a = waypoints[0].ToNavGrid();
  if (SnapToSea(a)) out.Append(a.FromNavGrid());
  for (uint16_t i = 1; i < waypoints.GetCount(); ++i) {
    const CMapPos p = a;
    a = waypoints[i].ToNavGrid();
    SnapToSea(a);
    if (!IsLineFree(p, a)) {
      uint16_t s, g;
      FindBestNodePair(p, a, s, g);
      if (s < m_uNodeCount && g < m_uNodeCount) AppendChain(out, s, g, a.FromNavGrid());
    }
    out.Append(a.FromNavGrid());
  }
  out.RemoveDuplicates();
  return out.ShrinkToFit();
}

bool CNavData::FindTownAt(const CMapPos& pos, CStadtHandle& town) {
  const ITownSites* towns = GetTownSites();
  STownSite site;
  if (!towns || !towns->FindTownSiteAt(pos, site)) return false;
  town = site.town;
  return true;
}

bool CNavData::FindTownSite(const ITownSites& towns, const CMapPos& pos, STownSite& out) {
  if (&towns != m_pTownMemoSites) {
    m_TownMemo = {};
    m_pTownMemoSites = &towns;
  }
  // Town positions are cell middles, so the low bits of x and y say little.
  const uint32_t key = (uint32_t(uint16_t(pos.x)) << 16 | uint16_t(pos.y)) * 0x9E3779B1u >> (32 - kTownMemoBits);
  // A position has a few entries in a row; a town found goes to the first one free.
  constexpr uint32_t kWays = 4, kMask = (1u << kTownMemoBits) - 1;
  STownMemo* free = nullptr;
  for (uint32_t way = 0; way < kWays; ++way) {
    STownMemo& memo = m_TownMemo[(key + way) & kMask];
    if (!memo.used) {
      free = free ? free : &memo;
      continue;
    }
    if (memo.pos != pos) continue;
    // A remembered town still counts while it exists and lies there.
    if (towns.GetTownSite(memo.town, out) && out.pos == pos) return true;
    free = &memo;
    break;
  }
  if (!towns.FindTownSiteAt(pos, out)) return false;
  *(free ? free : &m_TownMemo[key]) = {pos, out.town, true};
  return true;
}

bool CNavData::GetRoute(const CPosList& points, CPosList*& out, CStadtHandle& townA, CStadtHandle& townB) {
  out = nullptr;
  townA = townB = CStadtHandle();
  if (points.GetCount() == 0) return false;
  if (points.GetCount() == 1) {
    auto list = std::make_unique<CPosList>();
    list->Append(points[0]);
    out = list.release();
    return true;
  }
  RequireData("CNavData::GetRoute");
  if (points.GetCount() == 2) {
    const ITownSites* towns = GetTownSites();
    STownSite a, b;
    if (towns && FindTownSite(*towns, points[0], a) && FindTownSite(*towns, points[1], b)) {
      townA = a.town;
      townB = b.town;
      ComputeTownRoute(a.slot, b.slot, points[0], points[1]);
      out = const_cast<CPosList*>(GetCachedTownRoute(a.slot, b.slot));
      return false;
    }
  }
  auto list = std::make_unique<CPosList>();
  list->Reserve(kRouteRoom);
  if (points.GetCount() > 2)
    FindRouteVia(points, *list);
  else
    FindRoute(points[0], points[1], *list);
  out = list.release();
  return true;
}

std::optional<uint32_t> CNavData::GetRouteLength(const CMapPos& from, const CMapPos& to) {
  CPosList ends;
  ends.Append(from);
  ends.Append(to);
  CPosList* route = nullptr;
  CStadtHandle townA, townB;
  const bool owned = GetRoute(ends, route, townA, townB);
  const std::unique_ptr<CPosList> release(owned ? route : nullptr);
  if (!route) return std::nullopt;
  return route->Length();
}

const CPosList* CNavData::GetCachedTownRoute(uint16_t slotA, uint16_t slotB) const {
  if (slotA >= m_uCacheDim || slotB >= m_uCacheDim) return nullptr;
  return m_TownRoutes[size_t(slotA) * m_uCacheDim + slotB].get();
}

void CNavData::ComputeTownRoute(uint16_t slotA, uint16_t slotB, const CMapPos& from, const CMapPos& to) {
  if (slotA >= m_uCacheDim || slotB >= m_uCacheDim) return;
  std::unique_ptr<CPosList>& entry = m_TownRoutes[size_t(slotA) * m_uCacheDim + slotB];
  if (entry) return;
  auto route = std::make_unique<CPosList>();
  FindRoute(from, to, *route);
  entry = std::move(route);
}

const CPosList* CNavData::GetTownRoute(uint16_t slotA, uint16_t slotB) {
  if (const CPosList* cached = GetCachedTownRoute(slotA, slotB)) return cached;
  const ITownSites* towns = GetTownSites();
  if (!towns || slotA == slotB) return nullptr;
  std::vector<STownSite> sites;
  towns->GetTownSites(sites);
  int countA = 0, countB = 0;
  CMapPos from, to;
  for (const STownSite& site : sites) {
    if (site.slot == slotA) {
      ++countA;
      from = site.pos;
    }
    if (site.slot == slotB) {
      ++countB;
      to = site.pos;
    }
  }
  if (countA != 1 || countB != 1) return nullptr;
  ComputeTownRoute(slotA, slotB, from, to);
  return GetCachedTownRoute(slotA, slotB);
}

void CNavData::ResizeTownRouteCache(uint16_t highestSlot) {
  if (highestSlot < m_uCacheDim) return;
  if (highestSlot > kMaxTownSlot)
    throw CException(0, NKestrand::FormatString("CNavData::ResizeTownRouteCache - town slot %u out of range", highestSlot));
  const uint16_t dim = uint16_t(highestSlot + 1);
  std::vector<std::unique_ptr<CPosList>> grown(size_t(dim) * dim);
  for (uint16_t row = 0; row < m_uCacheDim; ++row)
    for (uint16_t col = 0; col < m_uCacheDim; ++col)
      grown[size_t(row) * dim + col] = std::move(m_TownRoutes[size_t(row) * m_uCacheDim + col]);
  m_TownRoutes = std::move(grown);
  m_uCacheDim = dim;
}

void CNavData::PosAlongRoute(const CMapPos& from, const CMapPos& to, int32_t percent, CMapPos& out) {
  // Below 0 is taken as 0: a negative share would reach back before the start and divide
  // by the length of an empty leg.
  if (percent <= 0) {
    out = from;
    return;
  }
  if (percent >= 100) {
    out = to;
    return;
  }
  RequireData("CNavData::PosAlongRoute");
  CPosList fresh;
  const CPosList* route = nullptr;
  CStadtHandle townA, townB;
  const ITownSites* towns = GetTownSites();
  STownSite a, b;
  if (towns && FindTownSite(*towns, from, a) && FindTownSite(*towns, to, b)) {
    ComputeTownRoute(a.slot, b.slot, from, to);
    route = GetCachedTownRoute(a.slot, b.slot);
    if (!route) {
      fresh.Append(from);
      fresh.Append(to);
    }
  } else {
    FindRoute(from, to, fresh);
  }
  if (!route) route = &fresh;

  out = to;
  const uint16_t count = route->GetCount();
  int64_t total = 0;
  for (uint16_t i = 1; i < count; ++i) total += NMapMath::Length((*route)[i - 1], (*route)[i]);
  int64_t t = int64_t{percent} * total / 100;
  for (uint16_t i = 1; i < count; ++i) {
    const CMapPos& p = (*route)[i - 1];
    const CMapPos& q = (*route)[i];
    const int64_t length = NMapMath::Length(p, q);
    if (t >= length) {
      t -= length;
      continue;
    }
    out = CMapPos(int16_t(p.x + t * (q.x - p.x) / length), int16_t(p.y + t * (q.y - p.y) / length));
    if (!IsSea(out)) SnapMapPosToSea(out);
    return;
  }
}

int32_t CNavData::OpenWaterRadius(const CMapPos& pos) const {
  RequireData("CNavData::OpenWaterRadius");
  const CMapPos c = pos.ToNavGrid();
  if (IsBlocked(c)) return 0;
  auto land = [this](int32_t x, int32_t y) {
    return IsBlockedXY(std::clamp<int32_t>(x, 0, m_uWidth - 1), std::clamp<int32_t>(y, 0, m_uHeight - 1));
  };
  for (int32_t i = 1; i <= kOpenWaterRings; ++i) {
    if (land(c.x - i, c.y) || land(c.x + i, c.y) || land(c.x, c.y - i) || land(c.x, c.y + i)) return 4 * i * i;
    if (land(c.x - i, c.y - i) || land(c.x + i, c.y + i) || land(c.x + i, c.y - i) || land(c.x - i, c.y + i)) return 8 * i * i;
  }
  return kNoLandNear;
}

CMapPos CNavData::GetRandomNodePos(uint32_t seed) const {
  if (m_uNodeCount == 0) return CMapPos(kChartWidth, kChartHeight);
  return m_Nodes[seed % m_uNodeCount].FromNavGrid();
}

bool NavData_Load() {
  std::unique_ptr<CNavData>& global = Global();
  if (!global) global = Released() ? std::move(Released()) : std::make_unique<CNavData>();
  if (global->Load()) return true;
  NKestrand::Log().Printf(0, "NavData_Load - the navigation data could not be loaded: %s\n", global->GetLoadError().c_str());
  global.reset();
  return false;
}

void NavData_Release() {
  if (Global()) Released() = std::move(Global());
}

CNavData* GetNavData() { return Global().get(); }

CNavData& NavData() {
  CNavData* navData = GetNavData();
  if (!navData) throw CException(0, "NavData - no navigation data loaded");
  return *navData;
}
