/*
 * Builds a town's release-stage map from its house map: every free cell starts at 3. Three sweeps,
 * in orders chosen by the sea side and the land reference, then mark half of those cells 1, a
 * quarter 2, and a quarter of the 1s as 0 (free now). AdvanceStage frees stages 1, 2 and 3 in
 * turn. Save and Load move the stage, the sea side and the cells as they are.
 */
#include "Simulation/Towns/ExpansionPlan.h"

#include <vector>

namespace {
constexpr int32_t kRows = CHouseMap::kRows;
constexpr int32_t kColumns = CHouseMap::kColumns;
constexpr int32_t kCells = CHouseMap::kCells;

enum EOrder { kRowsForward, kRowsBackward, kColumnsForward, kColumnsBackward, kXUp, kXDown, kYUp, kYDown };

// The cells in one of the sweep orders. The diagonal orders go by walk coordinate, each line
// of equal coordinate in cell order.
std::vector<int32_t> Order(EOrder order) {
  std::vector<int32_t> cells;
  cells.reserve(kCells);
  switch (order) {
    case kRowsForward:
      for (int32_t i = 0; i < kCells; ++i) cells.push_back(i);
      break;
    case kRowsBackward:
      for (int32_t i = kCells - 1; i >= 0; --i) cells.push_back(i);
      break;
    case kColumnsForward:
    case kColumnsBackward:
      for (int32_t k = 0; k < kColumns; ++k) {
        const int32_t c = order == kColumnsForward ? k : kColumns - 1 - k;
        for (int32_t r = 0; r < kRows; ++r) cells.push_back(CHouseMap::IndexOf(r, c));
      }
      break;
    default: {
      const bool byX = order == kXUp || order == kXDown;
      const bool up = order == kXUp || order == kYUp;
      // Walk coordinates must lie below 256 to index these buckets.
      std::vector<std::vector<int32_t>> lines(256);
      for (int32_t i = 0; i < kCells; ++i) {
        const int32_t r = i / kColumns, c = i % kColumns;
        lines[byX ? CHouseMap::WalkX(r, c) : CHouseMap::WalkY(r, c)].push_back(i);
      }
      for (int32_t k = 0; k < 256; ++k)
        for (int32_t i : lines[up ? k : 255 - k]) cells.push_back(i);
      break;
    }
  }
  return cells;
}

// Replaces `from` by `to` in the order until `quota` replacements are made.
void Sweep(std::array<uint8_t, kCells>& land, EOrder order, uint8_t from, uint8_t to, int32_t quota) {
  // A zero quota changes nothing, as with fewer than 4 free cells for the quarter sweeps.
  if (quota <= 0) return;
  for (int32_t i : Order(order)) {
    if (land[i] != from) continue;
    land[i] = to;
    if (--quota == 0) return;
  }
}
}  // namespace

void CExpansionPlan::Build(const CHouseMap& map) {
  m_Stage = 0;
  m_SeaSide = map.GetSeaSide();
  int32_t a = 0;
  for (int32_t i = 0; i < kCells; ++i) {
    const uint8_t cell = map.GetCell(i);
    // A cell is free when its low-nibble code is 5 or less and it lies outside the core.
    const bool free = (cell & 0x0F) <= 5 && !(cell & CHouseMap::kCoreBit);
    m_Land[i] = free ? 3 : 0;
    a += free;
  }
  const SMapPos land = map.GetLandPos();
  const int32_t r = land.row, c = land.column;
  // The quarter sweeps take only 3s (to 2) or only 1s (to 0), so their order does not change the
  // counts. Example: 10 free cells end as 2 free, 3 at stage 1, 2 at stage 2 and 3 at stage 3.
  const auto half = [&](EOrder order) { Sweep(m_Land, order, 3, 1, a / 2); };
  const auto q2 = [&](EOrder order) { Sweep(m_Land, order, 3, 2, a / 4); };
  const auto q0 = [&](EOrder order) { Sweep(m_Land, order, 1, 0, a / 4); };
  // rowsBack and columnsBack start the first sweep at the last row or column when the land
  // reference lies in rows 0-64 or columns 0-113.
  const bool rowsBack = r <= 64, columnsBack = c < 114, xDown = r + (c + 1) / 2 < 122, yUp = 2 * r < c;
  switch (m_SeaSide) {
    case 0:
    case 4:
      half(rowsBack ? kRowsBackward : kRowsForward);
      q2(m_SeaSide == 0 ? kColumnsBackward : kColumnsForward);
      q0(m_SeaSide == 0 ? kColumnsForward : kColumnsBackward);
      break;
    case 1:
      half(xDown ? kXDown : kXUp);
      q0(kYUp);
      q2(kYDown);
      break;
    case 5:
      half(xDown ? kXDown : kXUp);
      q2(kYUp);
      q0(kYDown);
      break;
    case 2:
      half(columnsBack ? kColumnsBackward : kColumnsForward);
      q0(kRowsBackward);
      q2(kRowsForward);
      break;
    case 6:
      half(columnsBack ? kColumnsBackward : kColumnsForward);
      q2(kRowsBackward);
      q0(kRowsForward);
      break;
    case 3:
      half(yUp ? kYUp : kYDown);
      q2(kXUp);
      q0(kXDown);
      break;
    case 7:
      half(yUp ? kYUp : kYDown);
      q0(kXUp);
      q2(kXDown);
      break;
    // Without a known sea side, every free cell is released at once.
    default:
      for (uint8_t& v : m_Land)
        if (v == 3) v = 0;
      break;
  }
}

void CExpansionPlan::AdvanceStage() {
  // The stage stops at 255; Build only writes values 0-3, so past stage 3 nothing more is freed.
  if (m_Stage >= 255) return;
  ++m_Stage;
  for (uint8_t& v : m_Land)
    if (v == m_Stage) v = 0;
}

// out needs kCells entries.
void CExpansionPlan::BlockedMask(uint8_t* out) const {
  for (int32_t i = 0; i < kCells; ++i)
    if (m_Land[i]) out[i] = 1;
}

void CExpansionPlan::Save(MemStream& stream) const {
  stream.WriteU8(m_Stage);
  stream.WriteU8(m_SeaSide);
  stream.WriteBlock(m_Land.data(), m_Land.size());
}

void CExpansionPlan::Load(MemStream& stream) {
  m_Stage = stream.ReadU8();
  m_SeaSide = stream.ReadU8();
  stream.ReadBlock(m_Land.data(), m_Land.size());
}
