/*
 * Keeps a town's cell map: one byte per cell, whose low four bits hold a ground code and whose
 * upper bits hold flags and street references, plus tree and plaza bit sets and the fixed
 * positions of the centre, gates, berths, tower sites and other sites. LoadPlotFile fills it from
 * an archive file through Load, which reads a record of version 2 to 9 into a copy, marks the
 * gates and, before version 9, rewrites the borders; if no file loads, a default plot is built
 * instead. Building code then changes cells through the footprint, stall, margin, plaza and street
 * calls, which set dirty flags. The mask builders and BuildWalkGrid turn the cells into per-cell
 * arrays and each clears its own flag. Neighbour offsets throughout depend on whether an index, or
 * a column, is odd.
 */
#include "Simulation/Towns/HouseMap.h"

#include <algorithm>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Towns/BuildingSeams.h"
#include "Simulation/Towns/TownNames.h"
#include "plexa/ArchiveManager.h"

namespace {
// Short local names for the map's dimensions, used by the searches and border rules below.
constexpr int32_t kRows = CHouseMap::kRows;
constexpr int32_t kColumns = CHouseMap::kColumns;
constexpr int32_t kCells = CHouseMap::kCells;

// A position is two bytes, row then column; WritePos writes the same order, so saved and loaded
// records agree.
SMapPos ReadPos(MemStream& stream) {
  SMapPos pos;
  pos.row = stream.ReadU8();
  pos.column = stream.ReadU8();
  return pos;
}
void WritePos(MemStream& stream, SMapPos pos) {
  stream.WriteU8(pos.row);
  stream.WriteU8(pos.column);
}
// A site record is four bytes: row, column, then the low and high bytes of its variant, in the
// order WriteSite writes them.
SSiteRecord ReadSite(MemStream& stream) {
  SSiteRecord site;
  site.row = stream.ReadU8();
  site.column = stream.ReadU8();
  site.variantLow = stream.ReadU8();
  site.variantHigh = stream.ReadU8();
  return site;
}
void WriteSite(MemStream& stream, const SSiteRecord& site) {
  stream.WriteU8(site.row);
  stream.WriteU8(site.column);
  stream.WriteU8(site.variantLow);
  stream.WriteU8(site.variantHigh);
}
template <class BitSet>
void ReadBits(MemStream& stream, BitSet& bits) {
  // Asks the stream to check that four bytes remain for each 32-bit word of the set before any
  // word is read.
  stream.CheckSize(bits.size() * 4);
  for (uint32_t& word : bits) word = stream.ReadU32();
}
template <class BitSet>
void WriteBits(MemStream& stream, const BitSet& bits) {
  for (uint32_t word : bits) stream.WriteU32(word);
}
// Reads and drops n bytes, for the filler bytes that version 2 records carry after several
// positions.
void Skip(MemStream& stream, int n) {
  for (int i = 0; i < n; ++i) stream.ReadU8();
}
}  // namespace

CHouseMap::CHouseMap() { m_SiteRecords.fill(SSiteRecord()); }

// ---------------------------------------------------------------------------------------
// Plot file and record

void CHouseMap::LoadPlotFile(uint32_t number) {
  // The file name comes from the low byte of the number only; an empty name or a missing archive
  // manager goes straight to the default plot.
  const char* file = NTownNames::GetPlotFile(number & 0xFF);
  ARC_HANDLE archive = NPlexa::g_pArchiveMgr ? NPlexa::g_pArchiveMgr->ArchiveHandle() : nullptr;
  const void* data = nullptr;
  int size = 0;
  bool loaded = false;
  // The file is mapped from the archive and released again below whether Load succeeds or throws.
  if (*file && archive && arc_CreateMemMapped(archive, file, &data, &size)) {
    try {
      // The stream only reads.
      MemStream stream(static_cast<uint8_t*>(const_cast<void*>(data)), static_cast<size_t>(size));
      // On a CLoadExeption, Load has left the map untouched, and the default plot below then
      // overwrites it.
      Load(stream);
      loaded = true;
    } catch (const CLoadExeption&) {
    }
    arc_ReleaseMemMapped(archive, file);
  }
  if (!loaded) {
    // A plot read before leaves no trees or plazas on the default ground.
    m_TreeBits.fill(0);
    m_PlazaBits.fill(0);
    BuildDefaultPlot();
    // With sites on, the default plot gets fixed sample positions instead of unset ones, and the
    // sea and ship sides are looked up by the full number.
    SetDefaultSites(true, number);
  }
  // Every derived mask must be rebuilt for the new plot. Clearing the second-plot flag lets
  // FindHouseSite search for second plots again.
  m_Dirty = kDirtyAll;
  m_NoSecondPlots = 0;
}

// Writes kVersion, then the fields in the order ReadRecord reads for versions 8 and up: cells,
// tree and plaza bits, all site records, single positions, gates, every berth slot whatever the
// count, tower sites, extra sites, entry, count, both sides and the second-plot flag.
void CHouseMap::Save(MemStream& stream) const {
  stream.WriteU8(kVersion);
  stream.WriteBlock(m_Cells.data(), m_Cells.size());
  WriteBits(stream, m_TreeBits);
  WriteBits(stream, m_PlazaBits);
  for (const SSiteRecord& site : m_SiteRecords) WriteSite(stream, site);
  for (const SSiteRecord& site : m_MoreSites) WriteSite(stream, site);
  // The four single positions go in this fixed order, which ReadRecord reads back in the same
  // order.
  for (SMapPos pos : {m_Centre, m_HarbourPos, m_LandPos, m_MarkerPos}) WritePos(stream, pos);
  for (SMapPos pos : m_Gates) WritePos(stream, pos);
  for (SMapPos pos : m_Berths) WritePos(stream, pos);
  for (SMapPos pos : m_TowerSites) WritePos(stream, pos);
  for (SMapPos pos : m_ExtraSites) WritePos(stream, pos);
  WritePos(stream, m_EntryPos);
  stream.WriteU8(m_BerthCount);
  stream.WriteU8(m_SeaSide);
  stream.WriteU8(m_ShipSide);
  stream.WriteU8(m_NoSecondPlots);
}

void CHouseMap::Load(MemStream& stream) {
  const uint8_t version = stream.ReadU8();
  // Any version outside 2 to 9 throws before the map is touched.
  if (version < 2 || version > 9) throw CLoadExeption(kSource, kLineBadVersion);
  // Read into a copy: fields a version lacks keep what the map held, and a damaged record
  // leaves the map as it was.
  CHouseMap next(*this);
  next.ReadRecord(stream, version);
  *this = next;
  // Gate cells are marked again from the gate positions on every load, after the new cells are in
  // place.
  m_Dirty = kDirtyAll;
  MarkGates();
  if (version < 9) NormaliseBorders();
}

void CHouseMap::ReadRecord(MemStream& stream, uint8_t version) {
  // The cell block has the same size in every version; only its place in the record changes.
  const auto readCells = [&] { stream.ReadBlock(m_Cells.data(), m_Cells.size()); };
  const auto readCount = [&] {
    m_BerthCount = stream.ReadU8();
    // A count above the berth array size rejects the record.
    if (m_BerthCount > kBerths) throw CLoadExeption(kSource, kLineTooManyBerths);
  };
  // Version 2 puts filler bytes after several positions and a 127 marker byte before the cells,
  // stores only five tower sites, and uses older ground codes that ConvertVersion2Cells maps to
  // the current ones.
  if (version == 2) {
    m_Centre = ReadPos(stream);
    Skip(stream, 2);
    m_SiteRecords[0] = ReadSite(stream);
    m_SiteRecords[1] = ReadSite(stream);
    m_MarkerPos = ReadPos(stream);
    Skip(stream, 2);
    for (SMapPos& gate : m_Gates) {
      gate = ReadPos(stream);
      Skip(stream, 2);
    }
    m_SiteRecords[2] = ReadSite(stream);
    m_SiteRecords[3] = ReadSite(stream);
    for (SSiteRecord& site : m_MoreSites) site = ReadSite(stream);
    for (int k = 0; k < 5; ++k) {
      m_TowerSites[k] = ReadPos(stream);
      Skip(stream, 2);
    }
    m_LandPos = ReadPos(stream);
    Skip(stream, 2);
    m_HarbourPos = ReadPos(stream);
    readCount();
    m_SeaSide = stream.ReadU8();
    // Only the counted berths are stored; the remaining slots become unset.
    for (int i = 0; i < kBerths; ++i) m_Berths[i] = i < m_BerthCount ? ReadPos(stream) : SMapPos();
    // Any other byte here means the reader is out of step with the record, so loading stops.
    if (stream.ReadU8() != 127) throw CLoadExeption(kSource, kLineBadMarker);
    readCells();
    // The second five tower sites are derived from the first five, two rows down and four columns
    // left: a site at (12, 20) gives (14, 16).
    for (int k = 0; k < 5; ++k)
      m_TowerSites[5 + k] = {static_cast<uint8_t>(m_TowerSites[k].row + 2),
                             static_cast<uint8_t>(m_TowerSites[k].column - 4)};
    // Fields that version 2 lacks take values that follow from what it has: the entry is the
    // centre and the ship side is the sea side, with no trees, plazas or extra sites.
    m_EntryPos = m_Centre;
    m_ShipSide = m_SeaSide;
    m_TreeBits.fill(0);
    m_PlazaBits.fill(0);
    m_ExtraSites.fill(SMapPos());
    ConvertVersion2Cells();
    // Cell 0, cell 28800 and the last cell must all have water or a higher code, or the record is
    // rejected.
    for (int32_t corner : {0, 28800, kCells - 1})
      if (GetCode(corner) < kWater) throw CLoadExeption(kSource, kLineBadCorners);
    // Version 2 stores no second-plot flag, so the copy keeps the value the map held.
    return;
  }

  // Versions 3 to 9: the cells first, the bit sets from 6 on, the ship side from 8 on.
  readCells();
  if (version >= 6) {
    ReadBits(stream, m_TreeBits);
    ReadBits(stream, m_PlazaBits);
  } else {
    m_TreeBits.fill(0);
    m_PlazaBits.fill(0);
  }
  // Version 3 orders the positions differently from version 4 on: the marker follows the first two
  // site records with two filler bytes, the centre follows the extra site records, and only five
  // tower sites are stored.
  if (version == 3) {
    m_SiteRecords[0] = ReadSite(stream);
    m_SiteRecords[1] = ReadSite(stream);
    m_MarkerPos = ReadPos(stream);
    Skip(stream, 2);
    m_SiteRecords[2] = ReadSite(stream);
    m_SiteRecords[3] = ReadSite(stream);
    for (SSiteRecord& site : m_MoreSites) site = ReadSite(stream);
    m_Centre = ReadPos(stream);
    m_HarbourPos = ReadPos(stream);
    m_LandPos = ReadPos(stream);
    for (SMapPos& gate : m_Gates) gate = ReadPos(stream);
    for (SMapPos& berth : m_Berths) berth = ReadPos(stream);
    // Tower sites 5 to 9 keep the values the map held before this load.
    for (int k = 0; k < 5; ++k) m_TowerSites[k] = ReadPos(stream);
  } else {
    for (SSiteRecord& site : m_SiteRecords) site = ReadSite(stream);
    for (SSiteRecord& site : m_MoreSites) site = ReadSite(stream);
    m_Centre = ReadPos(stream);
    m_HarbourPos = ReadPos(stream);
    m_LandPos = ReadPos(stream);
    m_MarkerPos = ReadPos(stream);
    for (SMapPos& gate : m_Gates) gate = ReadPos(stream);
    for (SMapPos& berth : m_Berths) berth = ReadPos(stream);
    for (SMapPos& site : m_TowerSites) site = ReadPos(stream);
    // Extra sites are stored from version 7 and the entry position from version 5; the defaults
    // for older records are set below.
    if (version >= 7)
      for (SMapPos& site : m_ExtraSites) site = ReadPos(stream);
    if (version >= 5) m_EntryPos = ReadPos(stream);
  }
  readCount();
  m_SeaSide = stream.ReadU8();
  // Before version 8 the ship side equals the sea side.
  m_ShipSide = version >= 8 ? stream.ReadU8() : m_SeaSide;
  m_NoSecondPlots = stream.ReadU8();
  if (version < 5) m_EntryPos = m_Centre;
  if (version < 7) m_ExtraSites.fill(SMapPos());
}

// Maps the low four bits of each version 2 cell through the 16-entry table and keeps only the
// obstacle bit of the rest, so all other upper bits of the old cell are dropped.
void CHouseMap::ConvertVersion2Cells() {
  static constexpr uint8_t kCodes[16] = {0, 1, 2, 3, 4, 5, 10, 15, 12, 13, 15, 11, 15, 15, 14, 14};
  for (uint8_t& cell : m_Cells) cell = static_cast<uint8_t>((cell & kObstacleBit) | kCodes[cell & 0x0F]);
  // The road in front of each gate: code 6 with one street over it.
  for (SMapPos gate : m_Gates) {
    // Starting four cells past each gate, this walks eight lines of eight cells, each line going
    // up-left and each new line starting one step down-left. It overwrites only cells whose code
    // is at most kMargin and keeps their obstacle bit.
    int32_t start = IndexOf(gate.row, gate.column) + 4;
    for (int line = 0; line < 8; ++line) {
      int32_t i = start;
      for (int k = 0; k < 8; ++k) {
        if (InMap(i) && (m_Cells[i] & 0x0F) <= kMargin) m_Cells[i] = static_cast<uint8_t>(38 | (m_Cells[i] & kObstacleBit));
        i = UpLeft(i);
      }
      start = DownLeft(start);
    }
  }
}

// Lays out a plot by row and column. The outer ring (rows 0 and 127, columns 0-1 and 224-225) is
// kOutside, with a free band inside it of four rows at top and bottom and columns 2-15 and
// 220-223. Everything else is kPlot, except that rows 5 and 122 alternate by column parity and
// column 16 is free except in row 122. For example, (5, 17) is plot, (5, 18) free and (122, 18)
// plot.
void CHouseMap::BuildDefaultPlot() {
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < kColumns; ++c) {
      uint8_t code = kFree;
      if (r == 0 || r == 127 || c < 2 || c > 223)
        code = kOutside;
      else if ((r >= 1 && r <= 4) || (r >= 123 && r <= 126) || c < 16 || c > 219)
        code = kFree;
      else if (c == 16)
        code = r == 122 ? kPlot : kFree;
      else if (r == 5)
        code = (c & 1) ? kPlot : kFree;
      else if (r == 122)
        code = (c & 1) ? kFree : kPlot;
      else
        code = kPlot;
      m_Cells[IndexOf(r, c)] = code;
    }
  m_Dirty = kDirtyAll;
}

// With withSites off, every position is unset and every site record byte is 255. With it on,
// positions are fixed; tower site k sits at row 12, column 20 + 8k, so site 3 is at (12, 44).
// Berths are unset and the count is zero in both cases. The sea and ship sides come from the town
// definitions when they exist and the number fits a byte, and are 255 otherwise.
void CHouseMap::SetDefaultSites(bool withSites, uint32_t number) {
  if (withSites) {
    m_Centre = {64, 113};
    m_HarbourPos = {1, 1};
    m_LandPos = {1, 1};
    m_MarkerPos = {10, 50};
    m_EntryPos = {10, 10};
    m_Gates = {SMapPos{20, 40}, SMapPos{30, 40}};
    for (int k = 0; k < kTowerSites; ++k) m_TowerSites[k] = {12, static_cast<uint8_t>(20 + 8 * k)};
    for (int k = 0; k < kExtraSites; ++k) m_ExtraSites[k] = {2, static_cast<uint8_t>(2 * k)};
    m_Berths.fill(SMapPos());
    for (int k = 0; k < kSiteRecords; ++k) m_SiteRecords[k] = {static_cast<uint8_t>(40 + 10 * k), 40, 0, 0};
    for (int k = 0; k < kMoreSites; ++k) m_MoreSites[k] = {static_cast<uint8_t>(10 * (k + 1)), 70, 0, 0};
  } else {
    m_Centre = m_HarbourPos = m_LandPos = m_MarkerPos = m_EntryPos = SMapPos();
    m_Gates.fill(SMapPos());
    m_TowerSites.fill(SMapPos());
    m_ExtraSites.fill(SMapPos());
    m_Berths.fill(SMapPos());
    m_SiteRecords.fill(SSiteRecord{255, 255, 255, 255});
    m_MoreSites.fill(SSiteRecord{255, 255, 255, 255});
  }
  m_BerthCount = 0;
  m_NoSecondPlots = 0;
  const ITownDefinitions* definitions = GetBuildingSeams().definitions;
  const bool known = definitions && number < 256;
  m_SeaSide = known ? definitions->GetSeaSide(static_cast<uint8_t>(number)) : 255;
  m_ShipSide = known ? definitions->GetShipSide(static_cast<uint8_t>(number)) : 255;
}

// For each set gate, marks five cells before the gate's index i, five before an index j on a
// neighbouring line, and two near a third index k, with j and k picked by parity. For example, i =
// 1000 (even) gives j = 774 and k = 1225, marking 995-999, 769-773, 1222 and 1224.
void CHouseMap::MarkGates() {
  for (SMapPos gate : m_Gates) {
    // An unset gate names no cell (its index would fall on some other cell of the map).
    if (!gate.IsSet()) continue;
    const int32_t i = gate.Index();
    const int32_t j = (i & 1) ? i + 226 : i - 226;
    const int32_t k = (j & 1) ? j - 453 : j + 451;
    const auto mark = [this](int32_t c) {
      if (!InMap(c)) return;
      // Bits above the low five are cleared on each marked cell, whether or not the gate code is
      // written.
      uint8_t cell = static_cast<uint8_t>(m_Cells[c] & 0x1F);
      // A house built over the gate keeps its cells: a loaded map reads back as it was saved.
      if (!IsBuildingBody(c)) cell = static_cast<uint8_t>((cell & kObstacleBit) | kGate);
      m_Cells[c] = cell;
    };
    for (int32_t d = 5; d >= 1; --d) {
      mark(i - d);
      mark(j - d);
    }
    mark(k - 3);
    mark(k - 1);
  }
}

// Brings an older map's borders to the current layout. Rows 0 and 127 and columns 0, 1, 224 and
// 225 become kOutside unless they are water. Columns 2-5 and 220-223, and rows 1-2 and 125-126
// across columns 6-219, are raised to kMargin where lower. The rest of the free band loses its
// plot code, as does every second cell of rows 5 and 122, with the same parity BuildDefaultPlot
// uses.
void CHouseMap::NormaliseBorders() {
  const auto edge = [this](int32_t r, int32_t c) {
    uint8_t& cell = m_Cells[IndexOf(r, c)];
    // Keeps the upper four bits and replaces only the code.
    if ((cell & 0x0F) != kWater) cell = static_cast<uint8_t>((cell & 0xF0) | kOutside);
  };
  const auto margin = [this](int32_t r, int32_t c) {
    uint8_t& cell = m_Cells[IndexOf(r, c)];
    // Keeps the upper four bits and the lowest bit.
    if ((cell & 0x0F) < kMargin) cell = static_cast<uint8_t>((cell & 0xF1) | kMargin);
  };
  const auto unplot = [this](int32_t r, int32_t c) {
    uint8_t& cell = m_Cells[IndexOf(r, c)];
    if ((cell & 0x0F) == kPlot) cell = static_cast<uint8_t>(cell & 0xF0);
  };
  for (int32_t r = 0; r < kRows; ++r) {
    if (r == 0 || r == 127) {
      for (int32_t c = 0; c < kColumns; ++c) edge(r, c);
      continue;
    }
    for (int32_t c : {0, 1, 224, 225}) edge(r, c);
    for (int32_t c : {2, 3, 4, 5, 220, 221, 222, 223}) margin(r, c);
    if (r <= 2 || r >= 125) {
      for (int32_t c = 6; c <= 219; ++c) margin(r, c);
    } else if (r <= 4 || r >= 123) {
      for (int32_t c = 6; c <= 219; ++c) unplot(r, c);
    } else {
      for (int32_t c = 6; c <= 15; ++c) unplot(r, c);
      if (r == 5)
        for (int32_t c = 16; c <= 218; c += 2) unplot(r, c);
      if (r == 122)
        for (int32_t c = 17; c <= 219; c += 2) unplot(r, c);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Positions and streets

void CHouseMap::SetCentre(uint8_t row, uint8_t column) {
  // Out-of-range positions are ignored, not clamped, and the old centre stays.
  if (row < kRows && column < kColumns) m_Centre = {row, column};
}

void CHouseMap::SetBerths(const SMapPos* berths, uint32_t count) {
  // At most kBerths are taken; the caller's array must hold at least that many of the count, and
  // the unused slots become unset.
  m_BerthCount = static_cast<uint8_t>(std::min<uint32_t>(count, kBerths));
  for (int i = 0; i < kBerths; ++i) m_Berths[i] = i < m_BerthCount ? berths[i] : SMapPos();
}

void CHouseMap::AddStreetRef(int32_t index) {
  // Street references are counted by adding kStreetUnit to the byte; a byte already at 224 or more
  // takes no further reference, and indices off the map are ignored.
  if (InMap(index) && m_Cells[index] < 224) m_Cells[index] = static_cast<uint8_t>(m_Cells[index] + kStreetUnit);
}

void CHouseMap::RemoveStreetRef(int32_t index) {
  // Subtracts only when the byte holds at least kStreetUnit, so an unmatched removal leaves the
  // cell as it is.
  if (InMap(index) && m_Cells[index] >= kStreetUnit) m_Cells[index] = static_cast<uint8_t>(m_Cells[index] - kStreetUnit);
}

// ---------------------------------------------------------------------------------------
// Queries and searches

bool CHouseMap::IsSiteFor(uint8_t row, uint8_t column, uint8_t type) const {
  // Types below 16 need a kPlot cell, types 16 to 24 accept kPlot or kSecondPlot, and higher types
  // never pass this check.
  const uint8_t code = GetCodeAt(row, column);
  if (type < 16) return code == kPlot;
  if (type <= 24) return code == kPlot || code == kSecondPlot;
  return false;
}

// A cell counts as building body for any of the listed codes; MarkGates relies on this to leave a
// house's cells untouched.
bool CHouseMap::IsBuildingBody(int32_t index) const {
  if (!InMap(index)) return false;
  const uint8_t code = GetCode(index);
  return code == kBody || code == kStall || code == kFixed || code == kLargeBody || code == 13;
}

// Searches outward in rings from the given cell and returns the first match through row and
// column. A coordinate out of range is replaced by the centre's first, even if nothing is found.
bool CHouseMap::FindCellWithCode(uint8_t& row, uint8_t& column, uint8_t code) const {
  if (row >= kRows) row = m_Centre.row;
  if (column >= kColumns) column = m_Centre.column;
  // A map without a centre has nowhere to start from.
  if (row >= kRows || column >= kColumns) return false;
  if (GetCode(IndexOf(row, column)) == code) return true;
  const auto found = [&](int32_t r, int32_t c) {
    if (r < 0 || r >= kRows || c < 0 || c >= kColumns || GetCode(IndexOf(r, c)) != code) return false;
    row = static_cast<uint8_t>(r);
    column = static_cast<uint8_t>(c);
    return true;
  };
  // At distance d, the left column is walked down, the bottom row rightwards on every second
  // column, the right column up and the top row leftwards. For row 50 and even column 100 at d =
  // 1, top0 = 49 and bottom0 = 50, so it checks (49, 99), (50, 99), (50, 101) and (49, 101). The
  // search ends when all four sides lie off the map.
  for (int32_t d = 1;; ++d) {
    const int32_t top0 = row - d / 2 - ((column % 2 == 0 && d % 2 == 1) ? 1 : 0);
    const int32_t bottom0 = top0 + d;
    const int32_t left0 = column - d;
    const int32_t right0 = column + d;
    const bool topOut = top0 < 0, bottomOut = bottom0 >= kRows, leftOut = left0 < 0, rightOut = right0 >= kColumns;
    if (topOut && bottomOut && leftOut && rightOut) return false;
    const int32_t top = std::max(top0, 0), bottom = std::min(bottom0, kRows - 1);
    // A left edge past column 0 moves to column 0 or 1, keeping its parity so that the row walks
    // stay on every second column.
    const int32_t left = left0 < 0 ? (left0 & 1) : left0;
    // Past the right edge, the walk stops at the last column with the same parity as the left
    // edge.
    const int32_t steps = rightOut ? (kColumns - 1 - left) / 2 : (right0 - left) / 2;
    const int32_t right = left + 2 * steps;
    if (!leftOut)
      for (int32_t r = top; r < bottom; ++r)
        if (found(r, left)) return true;
    if (!bottomOut)
      for (int32_t c = left; c < right; c += 2)
        if (found(bottom, c)) return true;
    if (!rightOut)
      for (int32_t r = bottom; r > top; --r)
        if (found(r, right)) return true;
    if (!topOut)
      for (int32_t c = right; c > left; c -= 2)
        if (found(top, c)) return true;
  }
}

// A failed second-kind search sets m_NoSecondPlots, and later second-kind calls fail at once until
// something clears the flag, such as LoadPlotFile or SetDefaultSites.
bool CHouseMap::FindHouseSite(uint8_t& row, uint8_t& column, bool secondKind) {
  if (!secondKind) return FindCellWithCode(row, column, kPlot);
  if (m_NoSecondPlots) return false;
  if (FindCellWithCode(row, column, kSecondPlot)) return true;
  m_NoSecondPlots = 1;
  return false;
}

// Checks nine cells for a code above the limit: the index and the four before it, one cell on one
// neighbouring line and three on another, with both lines picked by the index's parity.
bool CHouseMap::AnyCodeAbove(int32_t index, uint8_t limit) const {
  for (int32_t i = index - 4; i <= index; ++i)
    if (GetCode(i) > limit) return true;
  if (GetCode((index & 1) ? index - 228 : index + 224) > limit) return true;
  const int32_t j = (index & 1) ? index + 225 : index - 227;
  for (int32_t i = j - 2; i <= j; ++i)
    if (GetCode(i) > limit) return true;
  return false;
}

// True only when the index, the two cells after it and one cell on a line picked by parity all
// carry a street.
bool CHouseMap::HasStreetsAbove(int32_t index) const {
  return HasStreet((index & 1) ? index + 227 : index - 225) && HasStreet(index) && HasStreet(index + 1) &&
         HasStreet(index + 2);
}

// Looks for a cell that, with the two after it and one cell picked by parity, is all kMargin. It
// tries the index first, then up to five rings of side 2, 4 and so on up to 10, each begun two
// cells further on and walked up-left, down-left, down-right and up-right. The index changes only
// on success, and the search gives up once a step leaves the map.
bool CHouseMap::FindMarginRun(int32_t& index) const {
  const auto run = [this](int32_t a) {
    return GetCode(a) == kMargin && GetCode(a + 1) == kMargin && GetCode(a + 2) == kMargin &&
           GetCode((a & 1) ? a + 227 : a - 225) == kMargin;
  };
  int32_t a = index;
  if (!InMap(a)) return false;
  if (run(a)) return true;
  int32_t (*const steps[4])(int32_t) = {&UpLeft, &DownLeft, &DownRight, &UpRight};
  for (int32_t side = 2; side <= 10; side += 2) {
    a += 2;
    for (auto step : steps)
      for (int32_t k = 0; k < side; ++k) {
        a = step(a);
        if (!InMap(a)) return false;
        if (run(a)) {
          index = a;
          return true;
        }
      }
  }
  return false;
}

// Takes a as a row and b as a column and tests them against each set gate, with up and down
// swapped by the gate column's parity. For a gate at (40, 30) with an even column: row 40 matches
// b from 24 to 30, row 39 matches 25-29, row 41 matches 26-28, and row 38 matches only 27.
bool CHouseMap::IsNearGate(int32_t a, int32_t b) const {
  for (SMapPos gate : m_Gates) {
    if (!gate.IsSet()) continue;
    const int32_t r = gate.row, c = gate.column;
    const bool odd = (c & 1) != 0;
    if (a == r && b <= c && c <= b + 6) return true;
    if (a == (odd ? r + 1 : r - 1) && b < c && c < b + 6) return true;
    if (a == (odd ? r - 1 : r + 1) && b + 1 < c && c < b + 5) return true;
    if (a == (odd ? r + 2 : r - 2) && c == b + 3) return true;
  }
  return false;
}

// Calls f on 21 indices around i (7 + 7 + 5 + 2 over four lines picked by parity); the indices may
// lie off the map, so f must test them itself.
template <class F>
void CHouseMap::ForWaterPattern(int32_t i, F&& f) {
  const bool odd = (i & 1) != 0;
  for (int32_t c = i - 3; c <= i + 3; ++c) f(c);
  const int32_t j = odd ? i + 223 : i - 229;
  for (int32_t c = j; c <= j + 6; ++c) f(c);
  const int32_t k = odd ? i - 228 : i + 224;
  for (int32_t c = k; c <= k + 4; ++c) f(c);
  const int32_t m = odd ? i + 451 : i - 453;
  f(m);
  f(m + 2);
}

bool CHouseMap::IsNearWater(int32_t row, int32_t column) const {
  bool water = false;
  // True when any in-map cell of the pattern has the water code.
  ForWaterPattern(IndexOf(row, column), [&](int32_t c) { water = water || (InMap(c) && GetCode(c) == kWater); });
  return water;
}

// Fails when any of four probe triples, picked by parity, finds its first cell above code 7 while
// its other two cells are at or below 7.
bool CHouseMap::PassesCornerProbes(int32_t b) const {
  struct SProbe {
    int32_t p, q, r;
  };
  static constexpr SProbe kEven[4] = {{2, -225, 1}, {-12, -237, -11}, {673, 672, 674}, {-909, -684, -682}};
  static constexpr SProbe kOdd[4] = {{2, 1, 227}, {-12, -11, 215}, {899, 672, 674}, {-683, -684, -682}};
  for (const SProbe& probe : (b & 1) ? kOdd : kEven)
    if (GetCode(b + probe.p) > 7 && GetCode(b + probe.q) <= 7 && GetCode(b + probe.r) <= 7) return false;
  return true;
}

// Walks a square of four sides of six cells, starting two cells past b. Each cell on it that is
// not body or large body must have an open code, and so must its neighbour on the outward side.
bool CHouseMap::PassesRingTest(int32_t b) const {
  int32_t (*const sides[4])(int32_t) = {&UpLeft, &DownLeft, &DownRight, &UpRight};
  int32_t (*const outward[4])(int32_t) = {&UpRight, &UpLeft, &DownLeft, &DownRight};
  const auto open = [](uint8_t code) { return code == 0 || code == 2 || code == 4 || code == 6 || code == 10; };
  int32_t i = b + 2;
  for (int s = 0; s < 4; ++s) {
    i = sides[s](i);
    for (int k = 0; k < 6; ++k) {
      const uint8_t code = GetCode(i);
      if (code != kBody && code != kLargeBody) {
        if (!open(code) || !open(GetCode(outward[s](i)))) return false;
      }
      i = sides[s](i);
    }
  }
  return true;
}

// The 6 × 6 block from the cell (lines stepping up-left, cells down-left) must have no code above
// 5 before the corner probes and the ring test run.
bool CHouseMap::CheckEnterpriseSite(uint8_t row, uint8_t column) const {
  if (row >= kRows || column >= kColumns) return false;
  const int32_t b = IndexOf(row, column);
  int32_t start = b;
  for (int line = 0; line < 6; ++line) {
    int32_t i = start;
    for (int k = 0; k < 6; ++k) {
      if (GetCode(i) > 5) return false;
      i = DownLeft(i);
    }
    start = UpLeft(start);
  }
  return PassesCornerProbes(b) && PassesRingTest(b);
}

// ---------------------------------------------------------------------------------------
// Footprints

void CHouseMap::PlaceFootprint(uint8_t row, uint8_t column, uint8_t depth, uint8_t width, bool large) {
  // Covers (depth + 4) lines of (width + 4) cells starting four past the index. The outer two
  // cells on every side become kMargin where their code is at most kSecondPlot; the inner cells
  // become body, keeping the upper bits and bit 0. Depth 2 and width 2 give a 6 × 6 block with a 2
  // × 2 body.
  const int32_t s = IndexOf(row, column) + 4;
  if (s >= kCells) return;
  // Clears bit 0x02 on plot and second-plot cells in an area around the start cell before the
  // footprint is drawn.
  ClearPlotMarks(s, 10);
  const int32_t lines = depth + 4, cells = width + 4;
  int32_t start = s;
  for (int32_t line = 0; line < lines; ++line) {
    int32_t i = start;
    for (int32_t k = 0; k < cells; ++k) {
      if (InMap(i)) {
        uint8_t& cell = m_Cells[i];
        const bool margin = line < 2 || line >= lines - 2 || k < 2 || k >= cells - 2;
        if (margin) {
          if ((cell & 0x0F) <= kSecondPlot) cell = static_cast<uint8_t>((cell & 0xF1) | kMargin);
        } else {
          cell = static_cast<uint8_t>((cell & 0xF1) | (large ? kLargeBody : kBody));
        }
      }
      i = DownLeft(i);
    }
    start = UpLeft(start);
  }
  m_Dirty = kDirtyAll;
}

void CHouseMap::ClearPlotMarks(int32_t index, int32_t n) {
  if (n <= 0) return;
  // Covers n + 5 lines beginning 2n − 2 cells before the index, so n = 10 starts 18 cells back
  // over 15 lines of 15 cells. Each line starts down-right of the last and walks up-right. Near
  // the end of the map, a line is shifted by two and shortened by one instead, and a walk stops at
  // an even index within the first 227 cells.
  int32_t start = index - 2 * n + 2;
  int32_t length = n + 5;
  for (int32_t line = 0; line < n + 5; ++line) {
    if (line > 0) {
      if ((start & 1) && start + 227 >= kCells) {
        start += 2;
        --length;
      } else {
        start = DownRight(start);
      }
    }
    int32_t i = start;
    for (int32_t k = 0; k < length; ++k) {
      if (InMap(i)) {
        const uint8_t code = m_Cells[i] & 0x0F;
        if (code == kPlot || code == kSecondPlot) m_Cells[i] = static_cast<uint8_t>(m_Cells[i] & ~0x02);
      }
      if (!(i & 1) && i <= 226) break;
      i = UpRight(i);
    }
  }
}

// Clears bits 1-3 of every cell in the 6 × 6 block from the cell, then sets bit 0x02 on the cell
// itself unless it was a small body.
void CHouseMap::FreeFootprint(uint8_t row, uint8_t column, bool large) {
  const int32_t i = IndexOf(row, column);
  // Read before the clear, which changes the code.
  const bool wasSmallBody = GetCode(i) == kBody;
  int32_t start = i;
  for (int line = 0; line < 6; ++line) {
    int32_t c = start;
    for (int k = 0; k < 6; ++k) {
      if (InMap(c)) m_Cells[c] = static_cast<uint8_t>(m_Cells[c] & ~0x0E);
      c = DownLeft(c);
    }
    start = UpLeft(start);
  }
  if (!wasSmallBody && InMap(i)) m_Cells[i] = static_cast<uint8_t>(m_Cells[i] | 0x02);
  // For a large footprint, resets the kMargin cells on the two-cell ring of the 10 × 10 block that
  // MarkSiteMargin draws to code 0. Near a map edge it then raises the border bands that
  // NormaliseBorders keeps at kMargin, because the cleared ring can overlap them.
  if (large) {
    start = i + 4;
    for (int line = 0; line < 10; ++line) {
      int32_t c = start;
      const bool whole = line < 2 || line >= 8;
      for (int k = 0; k < 10; ++k) {
        if ((whole || k < 2 || k >= 8) && GetCode(c) == kMargin && InMap(c))
          m_Cells[c] = static_cast<uint8_t>(m_Cells[c] & 0xF0);
        c = DownLeft(c);
      }
      start = UpLeft(start);
    }
    const auto marginRule = [this](int32_t c) {
      if (InMap(c) && (m_Cells[c] & 0x0F) < kMargin) m_Cells[c] = static_cast<uint8_t>((m_Cells[c] & 0xF1) | kMargin);
    };
    if (row >= 120)
      for (int32_t c = 28252; c < 28252 + 448; ++c) marginRule(c);
    if (row <= 8)
      for (int32_t c = 228; c < 228 + 448; ++c) marginRule(c);
    if (column <= 20)
      for (int32_t r = 2; r <= 125; ++r)
        for (int32_t c = 2; c <= 5; ++c) marginRule(IndexOf(r, c));
    if (column > 205)
      for (int32_t r = 2; r <= 125; ++r)
        for (int32_t c = 220; c <= 223; ++c) marginRule(IndexOf(r, c));
  }
  m_Dirty = kDirtyAll;
}

void CHouseMap::MarkSiteMargin(uint8_t row, uint8_t column) {
  // Turns free cells on the two-cell ring of a 10 × 10 block, starting four cells past the index,
  // into kMargin while keeping their upper bits.
  const int32_t c0 = IndexOf(row, column) + 4;
  if (c0 >= kCells) return;
  m_Dirty = kDirtyAll;
  int32_t start = c0;
  for (int line = 0; line < 10; ++line) {
    int32_t c = start;
    const bool whole = line < 2 || line >= 8;
    for (int k = 0; k < 10; ++k) {
      if ((whole || k < 2 || k >= 8) && InMap(c) && GetCode(c) == kFree)
        m_Cells[c] = static_cast<uint8_t>((m_Cells[c] & 0xF0) | kMargin);
      c = DownLeft(c);
    }
    start = UpLeft(start);
  }
}

// Sets the stall code on nine cells: the given cell and the four before it, one cell on one
// neighbouring line and three on the other, with the lines picked by column parity.
void CHouseMap::MarkStallCells(uint8_t row, uint8_t column) {
  const int32_t e = IndexOf(row, column);
  const bool odd = (column & 1) != 0;
  const auto stall = [this](int32_t c) {
    if (InMap(c)) m_Cells[c] = static_cast<uint8_t>((m_Cells[c] & 0xF0) | kStall);
  };
  for (int32_t c = e - 4; c <= e; ++c) stall(c);
  stall(odd ? e - 228 : e + 224);
  const int32_t r = odd ? e + 224 : e - 228;
  for (int32_t c = r - 1; c <= r + 1; ++c) stall(c);
  m_Dirty = kDirtyAll;
}

void CHouseMap::MarkPlotRuns(uint8_t row, uint8_t column) {
  // For 15 lines stepping up-left from 14 cells past the index, each walk starts 19 steps
  // down-left and goes 20 cells up-right. It counts cells in a row whose six cells up-left all
  // have code at most kSecondPlot, and sets bit 0x02 from the sixth such cell on. Indices below
  // 679 are skipped without resetting the count.
  int32_t start = IndexOf(row, column) + 14;
  for (int line = 0; line < 15; ++line) {
    int32_t p = start;
    for (int k = 0; k < 19; ++k) p = DownLeft(p);
    int32_t counter = 0;
    for (int k = 0; k < 20; ++k) {
      if (p >= 679 && p < kCells) {
        bool free = true;
        int32_t q = p;
        for (int s = 0; s < 6 && free; ++s) {
          free = GetCode(q) <= kSecondPlot;
          q = UpLeft(q);
        }
        counter = free ? counter + 1 : 0;
        if (counter > 5) m_Cells[p] = static_cast<uint8_t>(m_Cells[p] | 0x02);
      }
      p = UpRight(p);
    }
    start = UpLeft(start);
  }
}

// ---------------------------------------------------------------------------------------
// Masks

void CHouseMap::PlotMask(uint8_t* out, bool secondKind) {
  // Writes 0 for cells open to houses and 1 otherwise; kSecondPlot counts as open only for
  // second-kind houses, and only the plots flag is cleared.
  for (int32_t i = 0; i < kCells; ++i) {
    const uint8_t code = m_Cells[i] & 0x0F;
    out[i] = (code == kPlot || (secondKind && code == kSecondPlot)) ? 0 : 1;
  }
  ClearDirty(kDirtyPlots);
}

// Writes 1 for blocking cells: the first 229, those from 28699 to the end, every code of kBody or
// above, plaza cells, the water pattern of each water cell with a non-water neighbour among the
// four tested, and a fixed set around each gate. Entries it does not mark keep what the caller's
// buffer held.
void CHouseMap::BlockedMask(uint8_t* out) {
  const auto block = [out](int32_t c) {
    if (InMap(c)) out[c] = 1;
  };
  std::fill(out, out + 229, uint8_t{1});
  std::fill(out + 28699, out + kCells, uint8_t{1});
  for (int32_t i = 229; i <= 28698; ++i) {
    const uint8_t code = m_Cells[i] & 0x0F;
    if (code >= kBody) {
      out[i] = 1;
      if (code == kWater && (GetCode(i - 1) < kWater || GetCode(i + 1) < kWater || GetCode(i + 225) < kWater ||
                             GetCode(i + 227) < kWater))
        ForWaterPattern(i, block);
    } else if (TestBit(m_PlazaBits, i)) {
      out[i] = 1;
    }
  }
  for (SMapPos gate : m_Gates) {
    if (!gate.IsSet()) continue;
    const int32_t g = gate.Index();
    for (int32_t c = g - 5; c <= g - 1; ++c) block(c);
    for (int32_t d : {-228, -230, 224, 222}) block(g + d);
    if (g & 1)
      for (int32_t d : {225, 223, 221}) block(g + d);
    else
      for (int32_t d : {-227, -229, -231}) block(g + d);
  }
  ClearDirty(kDirtyBlocked);
}

// Applies BlockedMask's rules to one cell without a buffer; an index off the map gives false.
bool CHouseMap::IsBlockedCell(int32_t index) const {
  if (!InMap(index)) return false;
  if (index < 229 || index > 28698) return true;
  const uint8_t code = m_Cells[index] & 0x0F;
  if (code >= kBody || TestBit(m_PlazaBits, index)) return true;
  // The shore: a water cell beside land blocks the cells of its pattern, which reaches at
  // most 460 cells either way.
  for (int32_t w = std::max(229, index - 460); w <= std::min(28698, index + 460); ++w) {
    if ((m_Cells[w] & 0x0F) != kWater) continue;
    if (GetCode(w - 1) >= kWater && GetCode(w + 1) >= kWater && GetCode(w + 225) >= kWater && GetCode(w + 227) >= kWater)
      continue;
    bool hit = false;
    ForWaterPattern(w, [&](int32_t c) { hit = hit || c == index; });
    if (hit) return true;
  }
  for (SMapPos gate : m_Gates) {
    if (!gate.IsSet()) continue;
    const int32_t g = gate.Index(), d = index - g;
    if (d >= -5 && d <= -1) return true;
    for (int32_t offset : {-228, -230, 224, 222}) if (d == offset) return true;
    for (int32_t offset : (g & 1) ? std::array<int32_t, 3>{225, 223, 221} : std::array<int32_t, 3>{-227, -229, -231})
      if (d == offset) return true;
  }
  return false;
}

// Opens (0) both cells of each pair where a tree can be planted; every other entry keeps what the
// caller set.
void CHouseMap::TreeCandidateMask(uint8_t* out) {
  for (int32_t i = 226; i <= 28701; ++i)
    if (CanPlantTree(i)) {
      out[i] = 0;
      const int32_t d = DownLeft(i);
      if (InMap(d)) out[d] = 0;
    }
  ClearDirty(kDirtyTrees);
}

// ---------------------------------------------------------------------------------------
// Trees and plazas

void CHouseMap::SetTreePairBits(uint8_t row, uint8_t column, bool on) {
  // A tree takes a cell and its down-left neighbour; nothing changes when that neighbour is off
  // the map.
  if (row >= kRows || column >= kColumns) return;
  const int32_t i = IndexOf(row, column), d = DownLeft(i);
  if (!InMap(d)) return;
  SetBit(m_TreeBits, i, on);
  SetBit(m_TreeBits, d, on);
  SetDirty(kDirtyTrees);
}

// Both cells of the pair need a code below 6, no street and the tree bit set.
bool CHouseMap::IsTreePair(uint8_t row, uint8_t column) const {
  if (row >= kRows || column >= kColumns) return false;
  const int32_t i = IndexOf(row, column), d = DownLeft(i);
  for (int32_t c : {i, d})
    if (!InMap(c) || GetCode(c) >= 6 || HasStreet(c) || !TestBit(m_TreeBits, c)) return false;
  return true;
}

// Both cells of the pair must be in the map with a code below 6, and carry no street, plaza bit or
// tree bit.
bool CHouseMap::CanPlantTree(int32_t index) const {
  const int32_t d = DownLeft(index);
  for (int32_t c : {index, d})
    if (!InMap(c) || GetCode(c) >= 6 || HasStreet(c) || TestBit(m_PlazaBits, c) || TestBit(m_TreeBits, c))
      return false;
  return true;
}

// Sets every dirty flag, since the plaza bits feed BlockedMask, CanPlantTree and DrawPlazas.
void CHouseMap::SetPlazaCell(uint8_t row, uint8_t column) {
  if (row >= kRows || column >= kColumns) return;
  SetBit(m_PlazaBits, IndexOf(row, column), true);
  m_Dirty = kDirtyAll;
}

// ---------------------------------------------------------------------------------------
// Town view and walk grid

void CHouseMap::DrawSpecialObjects(ITownView& view, uint8_t level, bool withTrader, uint8_t extraMask) const {
  // Unset positions are skipped. With a trader shown, site record 0 is drawn as a trader object
  // with the level capped at 6, and otherwise with its own variant. Extra site k is drawn only
  // when bit k of extraMask is set, so a mask of 5 draws sites 0 and 2.
  const auto add = [&view](SMapPos pos, uint8_t object, uint16_t variant, int32_t extra) {
    if (pos.IsSet()) view.AddTownObject(pos.row, pos.column, object, variant, extra);
  };
  add(m_Centre, 62, 0, 0);
  add(m_SiteRecords[3].GetPos(), 36, m_SiteRecords[3].GetVariant(), 0);
  if (withTrader)
    add(m_SiteRecords[0].GetPos(), 46, std::min<uint8_t>(level, 6), 2);
  else
    add(m_SiteRecords[0].GetPos(), 31, m_SiteRecords[0].GetVariant(), 0);
  add(m_MarkerPos, 47, 0, 0);
  for (int k = 0; k < kExtraSites; ++k)
    if (extraMask & (1u << k)) add(m_ExtraSites[k], 32, 0, 0);
}

// Each plaza cell has its objects removed and a plaza object added with variant (column parity × 4
// + (row + column) mod 4): row 3, column 5 gives 4 + 0 = 4. Street cells only have their objects
// removed.
void CHouseMap::DrawPlazas(ITownView& view) const {
  for (int32_t j = 0; j < kRows; ++j)
    for (int32_t i = 0; i < kColumns; ++i) {
      const int32_t c = IndexOf(j, i);
      if (TestBit(m_PlazaBits, c)) {
        view.RemoveObjects(static_cast<uint8_t>(j), static_cast<uint8_t>(i), 1, 1, true);
        view.AddTownObject(static_cast<uint8_t>(j), static_cast<uint8_t>(i), 26,
                           static_cast<uint16_t>((i % 2) * 4 + (i + j) % 4), 0);
      } else if (HasStreet(c)) {
        view.RemoveObjects(static_cast<uint8_t>(j), static_cast<uint8_t>(i), 1, 1, true);
      }
    }
}

// Fills the first n − 1 grid rows with 9, then maps each inner cell through one of the two
// 16-entry tables. Cells that WalkX and WalkY place outside the grid are skipped.
void CHouseMap::BuildWalkGrid(IWalkGrid& grid, bool forBattle) {
  static constexpr uint8_t kWalkers[16] = {3, 2, 3, 2, 3, 2, 0, 0, 7, 7, 3, 8, 8, 8, 9, 9};
  static constexpr uint8_t kBattle[16] = {3, 7, 3, 7, 3, 7, 0, 7, 7, 7, 4, 7, 7, 7, 9, 9};
  constexpr int32_t n = IWalkGrid::kSize;
  uint8_t* cells = grid.GetCells();
  std::fill(cells, cells + n * (n - 1), uint8_t{9});
  const auto walkCell = [cells](int32_t r, int32_t c) -> uint8_t* {
    if (r < 0 || r >= kRows || c < 0 || c >= kColumns) return nullptr;
    const int32_t x = WalkX(r, c), y = WalkY(r, c);
    return x >= 0 && x < n && y >= 0 && y < n ? &cells[y * n + x] : nullptr;
  };
  const uint8_t* table = forBattle ? kBattle : kWalkers;
  for (int32_t r = 1; r <= 126; ++r)
    for (int32_t c = 2; c <= 223; ++c) {
      const uint8_t cell = m_Cells[IndexOf(r, c)];
      uint8_t code = cell & 0x0F;
      // The obstacle bit wins over a street, and a street replaces only codes below kBody.
      if (cell & kObstacleBit)
        code = kOutside;
      else if (cell >= kStreetUnit && code < kBody)
        code = kRoad;
      if (uint8_t* w = walkCell(r, c)) *w = table[code];
    }
  ClearDirty(kDirtyWalkGrid);
  // In battle, each set gate closes (7) three cells before it and one on a neighbouring row. Two
  // more cells close on the first side found without the core bit, tested below, above, then six
  // columns back below and above; a gate with core on all four closes its own cell.
  if (forBattle) {
    const auto close = [&](int32_t r, int32_t c) {
      if (uint8_t* w = walkCell(r, c)) *w = 7;
    };
    const auto core = [this](int32_t r, int32_t c) {
      return r >= 0 && r < kRows && c >= 0 && c < kColumns && (m_Cells[IndexOf(r, c)] & kCoreBit);
    };
    for (SMapPos gate : m_Gates) {
      if (!gate.IsSet()) continue;
      const int32_t r = gate.row, c = gate.column, odd = c & 1;
      close(r, c - 2);
      close(r, c - 3);
      close(r, c - 4);
      close(odd ? r + 1 : r - 1, c - 3);
      if (!core(r + 1, c)) {
        close(r - 1 + odd, c - 5);
        close(r - 1, c - 4);
      } else if (!core(r - 1, c)) {
        close(r + odd, c - 5);
        close(r + 1, c - 4);
      } else if (!core(r + 1, c - 6)) {
        close(r - 1 + odd, c - 1);
        close(r - 1, c - 2);
      } else if (!core(r - 1, c - 6)) {
        close(r + odd, c - 1);
        close(r + 1, c - 2);
      } else {
        close(r, c);
      }
    }
  } else {
    // Only the walkers' build clears the walkers flag; the walk-grid flag is cleared for both
    // kinds.
    ClearDirty(kDirtyWalkers);
  }
  const auto x = [](SMapPos p) { return WalkX(p.row, p.column); };
  const auto y = [](SMapPos p) { return WalkY(p.row, p.column); };
  // The land, centre and gate markers are set from the same coordinate mapping as the cells.
  grid.SetLandMarker(x(m_LandPos), y(m_LandPos));
  grid.SetCentreMarker(x(m_Centre), y(m_Centre));
  grid.SetGates(x(m_Gates[0]), y(m_Gates[0]), x(m_Gates[1]), y(m_Gates[1]));
}
