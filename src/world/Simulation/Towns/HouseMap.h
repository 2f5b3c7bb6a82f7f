#pragma once
// The ground plan of a town or a pirates' island: 128 rows × 226 cells in the staggered
// layout of the town view (odd columns lie half a cell lower), one byte per cell, with two
// bit sets over the same cells (tree cells, plaza cells) and the named positions of the place
// (centre, harbour, gates, berths, tower sites, the sites of the fixed buildings). Every
// building placed or removed is recorded in it; it answers where a building may stand, marks
// and frees footprints, counts the streets over each cell and fills the square walk grid.
// A map starts from its plot file "towns\<name>_Stadtplatz.tow" (or the built-in default plot)
// and is then saved and loaded with its town's building part. docs/buildings.md describes the
// cell codes and the record.
//
// Cell probes never leave the grid: an index outside 0..28,927 reads as code 15 (outside the
// usable map) without street, and is never written.

#include <array>
#include <cstdint>

#include "Simulation/Templates/Handles.h"
#include "Simulation/Templates/MemStream.h"

class ITownView;
class IWalkGrid;

// A cell position {row, column}; row 255 or a column above 225 means unset.
struct SMapPos {
  uint8_t row = 255;
  uint8_t column = 255;
  bool IsSet() const { return row < 128 && column < 226; }
  int32_t Index() const { return row * 226 + column; }
  friend bool operator==(const SMapPos&, const SMapPos&) = default;
};

// A site of a fixed building: its cell and a 16-bit variant (low byte: the direction it faces).
struct SSiteRecord {
  uint8_t row = 255;
  uint8_t column = 255;
  uint8_t variantLow = 0;
  uint8_t variantHigh = 0;
  uint16_t GetVariant() const { return static_cast<uint16_t>(variantLow | (variantHigh << 8)); }
  SMapPos GetPos() const { return {row, column}; }
  friend bool operator==(const SSiteRecord&, const SSiteRecord&) = default;
};

class CHouseMap {
 public:
  static constexpr int32_t kRows = 128;
  static constexpr int32_t kColumns = 226;
  static constexpr int32_t kCells = kRows * kColumns;  // 28,928
  static constexpr int32_t kBitWords = kCells / 32;   // 904
  static constexpr int32_t kBerths = 32;
  static constexpr int32_t kTowerSites = 10;
  static constexpr int32_t kExtraSites = 4;
  static constexpr int32_t kSiteRecords = 4;
  static constexpr int32_t kMoreSites = 8;
  static constexpr uint8_t kVersion = 9;
  static constexpr size_t kRecordSize = 36319;
  static constexpr const char* kSource = "Simulation/Towns/HouseMap";
  // An unknown version, a version-2 marker byte other than 127, version-2 corner cells that are
  // neither water nor outside, and a berth count above the 32 berths of the table.
  enum : int32_t { kLineBadVersion = 512, kLineBadMarker = 208, kLineBadCorners = 302, kLineTooManyBerths = 206 };

  // Ground codes (the low four bits of a cell; bit 0 is the core bit).
  static constexpr uint8_t kFree = 0, kPlot = 2, kSecondPlot = 3, kMargin = 4, kRoad = 6, kGate = 7, kBody = 8,
                           kStall = 9, kOpen = 10, kFixed = 11, kLargeBody = 12, kWater = 14, kOutside = 15;
  static constexpr uint8_t kCoreBit = 0x01;
  static constexpr uint8_t kObstacleBit = 0x10;
  static constexpr uint8_t kStreetUnit = 0x20;
  // The change flags of the map's consumers.
  static constexpr uint8_t kDirtyView = 0x01, kDirtyWalkGrid = 0x02, kDirtyStreets = 0x04, kDirtyPlots = 0x08,
                           kDirtyTrees = 0x10, kDirtyBlocked = 0x20, kDirtyWalkers = 0x40, kDirtyAll = 0xFF;

  CHouseMap();

  // Cells.
  static bool InMap(int32_t index) { return index >= 0 && index < kCells; }
  static int32_t IndexOf(int32_t row, int32_t column) { return row * kColumns + column; }
  // The four diagonal steps; the parity of an index is the parity of its column.
  static int32_t DownLeft(int32_t i) { return (i & 1) ? i + 225 : i - 1; }
  static int32_t UpLeft(int32_t i) { return (i & 1) ? i - 1 : i - 227; }
  static int32_t UpRight(int32_t i) { return (i & 1) ? i + 1 : i - 225; }
  static int32_t DownRight(int32_t i) { return (i & 1) ? i + 227 : i + 1; }
  // The square walk-grid coordinates of a cell (241 × 241).
  static int32_t WalkX(int32_t row, int32_t column) { return (column + 1) / 2 + row; }
  static int32_t WalkY(int32_t row, int32_t column) { return column / 2 - row + 127; }
  // The cell of walk-grid coordinates (the inverse of WalkX and WalkY).
  static void FromWalk(int32_t x, int32_t y, int32_t& row, int32_t& column) {
    row = (x + 127) / 2 - (y + (x & 1)) / 2;
    column = x + y - 127;
  }
  uint8_t GetCell(int32_t index) const { return InMap(index) ? m_Cells[index] : kOutside; }
  uint8_t GetCode(int32_t index) const { return GetCell(index) & 0x0F; }
  uint8_t GetCodeAt(int32_t row, int32_t column) const {
    return row >= 0 && row < kRows && column >= 0 && column < kColumns ? GetCode(IndexOf(row, column)) : kOutside;
  }
  void SetCell(int32_t index, uint8_t value) {
    if (InMap(index)) m_Cells[index] = value;
  }
  const std::array<uint8_t, kCells>& GetCells() const { return m_Cells; }
  bool IsTreeCell(int32_t index) const { return InMap(index) && TestBit(m_TreeBits, index); }
  bool IsPlazaCell(int32_t index) const { return InMap(index) && TestBit(m_PlazaBits, index); }

  // The plot of a town number (the built-in name list, the number taken as a byte), or the
  // default plot and sites when that file is missing or damaged.
  void LoadPlotFile(uint32_t number);
  // The version-9 record; a read leaves the map unchanged when it fails.
  void Save(MemStream& stream) const;
  void Load(MemStream& stream);
  void BuildDefaultPlot();
  void SetDefaultSites(bool withSites, uint32_t number);
  void MarkGates();
  void NormaliseBorders();

  // Positions.
  SMapPos GetCentre() const { return m_Centre; }
  void SetCentre(uint8_t row, uint8_t column);
  SMapPos GetHarbourPos() const { return m_HarbourPos; }
  SMapPos GetLandPos() const { return m_LandPos; }
  SMapPos GetMarkerPos() const { return m_MarkerPos; }
  SMapPos GetEntryPos() const { return m_EntryPos; }
  SMapPos GetGate(uint32_t i) const { return i < 2 ? m_Gates[i] : SMapPos(); }
  uint8_t GetGateRow(uint32_t i) const { return GetGate(i).row; }
  uint8_t GetGateColumn(uint32_t i) const { return GetGate(i).column; }
  uint8_t GetHarbourRow() const { return m_HarbourPos.row; }
  uint8_t GetHarbourColumn() const { return m_HarbourPos.column; }
  uint8_t GetSeaSide() const { return m_SeaSide; }
  uint8_t GetShipSide() const { return m_ShipSide; }
  uint8_t GetBerthCount() const { return m_BerthCount; }
  SMapPos GetBerth(uint32_t i) const { return i < kBerths ? m_Berths[i] : SMapPos(); }
  SMapPos GetTowerSite(uint32_t i) const { return i < kTowerSites ? m_TowerSites[i] : SMapPos(); }
  uint8_t GetTowerSiteRow(uint32_t i) const { return GetTowerSite(i).row; }
  uint8_t GetTowerSiteColumn(uint32_t i) const { return GetTowerSite(i).column; }
  SMapPos GetExtraSite(uint32_t i) const { return i < kExtraSites ? m_ExtraSites[i] : SMapPos(); }
  SSiteRecord GetSiteRecord(uint32_t i) const { return i < kSiteRecords ? m_SiteRecords[i] : SSiteRecord(); }
  SSiteRecord GetMoreSite(uint32_t i) const { return i < kMoreSites ? m_MoreSites[i] : SSiteRecord(); }
  bool HasNoSecondPlots() const { return m_NoSecondPlots != 0; }
  uint8_t GetDirty() const { return m_Dirty; }
  void SetDirty(uint8_t bits) { m_Dirty = static_cast<uint8_t>(m_Dirty | bits); }
  void ClearDirty(uint8_t bits) { m_Dirty = static_cast<uint8_t>(m_Dirty & ~bits); }

  // What the plot tool and the tests set.
  void SetGate(uint32_t i, SMapPos pos) {
    if (i < 2) m_Gates[i] = pos;
  }
  void SetHarbourPos(SMapPos pos) { m_HarbourPos = pos; }
  void SetLandPos(SMapPos pos) { m_LandPos = pos; }
  void SetMarkerPos(SMapPos pos) { m_MarkerPos = pos; }
  void SetEntryPos(SMapPos pos) { m_EntryPos = pos; }
  void SetSides(uint8_t sea, uint8_t ship) {
    m_SeaSide = sea;
    m_ShipSide = ship;
  }
  // Keeps at most 32 berths.
  void SetBerths(const SMapPos* berths, uint32_t count);
  void SetTowerSite(uint32_t i, SMapPos pos) {
    if (i < kTowerSites) m_TowerSites[i] = pos;
  }
  void SetExtraSite(uint32_t i, SMapPos pos) {
    if (i < kExtraSites) m_ExtraSites[i] = pos;
  }
  void SetSiteRecord(uint32_t i, SSiteRecord site) {
    if (i < kSiteRecords) m_SiteRecords[i] = site;
  }
  void SetMoreSite(uint32_t i, SSiteRecord site) {
    if (i < kMoreSites) m_MoreSites[i] = site;
  }

  // Streets over cells.
  bool HasStreet(int32_t index) const { return GetCell(index) >= 32; }
  void AddStreetRef(int32_t index);
  void RemoveStreetRef(int32_t index);

  // Queries and searches.
  bool IsSiteFor(uint8_t row, uint8_t column, uint8_t type) const;
  bool IsBuildingBody(int32_t index) const;
  bool FindCellWithCode(uint8_t& row, uint8_t& column, uint8_t code) const;
  bool FindHouseSite(uint8_t& row, uint8_t& column, bool secondKind);
  bool AnyCodeAbove(int32_t index, uint8_t limit) const;
  bool HasStreetsAbove(int32_t index) const;
  bool FindMarginRun(int32_t& index) const;
  bool IsNearGate(int32_t row, int32_t column) const;
  bool IsNearWater(int32_t row, int32_t column) const;
  bool CheckEnterpriseSite(uint8_t row, uint8_t column) const;
  // Steps 2 and 3 of the enterprise site test (corner probes, ring), from cell b.
  bool PassesCornerProbes(int32_t b) const;
  bool PassesRingTest(int32_t b) const;

  // Footprints.
  void PlaceFootprint(uint8_t row, uint8_t column, uint8_t depth, uint8_t width, bool large);
  void ClearPlotMarks(int32_t index, int32_t n);
  void FreeFootprint(uint8_t row, uint8_t column, bool large);
  void MarkSiteMargin(uint8_t row, uint8_t column);
  void MarkStallCells(uint8_t row, uint8_t column);
  void MarkPlotRuns(uint8_t row, uint8_t column);

  // Masks of 28,928 bytes.
  void PlotMask(uint8_t* out, bool secondKind);
  void BlockedMask(uint8_t* out);
  void TreeCandidateMask(uint8_t* out);
  // Whether BlockedMask would mark the cell (without computing the whole mask).
  bool IsBlockedCell(int32_t index) const;

  // Trees and plazas.
  void SetTreePair(uint8_t row, uint8_t column) { SetTreePairBits(row, column, true); }
  void ClearTreePair(uint8_t row, uint8_t column) { SetTreePairBits(row, column, false); }
  bool IsTreePair(uint8_t row, uint8_t column) const;
  bool CanPlantTree(int32_t index) const;
  void SetPlazaCell(uint8_t row, uint8_t column);

  // The town view and the walk grid.
  void DrawSpecialObjects(ITownView& view, uint8_t level, bool withTrader, uint8_t extraMask) const;
  void DrawPlazas(ITownView& view) const;
  void BuildWalkGrid(IWalkGrid& grid, bool forBattle);

 private:
  using BitSet = std::array<uint32_t, kBitWords>;
  static bool TestBit(const BitSet& bits, int32_t i) { return (bits[i / 32] >> (i % 32)) & 1u; }
  static void SetBit(BitSet& bits, int32_t i, bool on) {
    if (on)
      bits[i / 32] |= 1u << (i % 32);
    else
      bits[i / 32] &= ~(1u << (i % 32));
  }
  void SetCode(int32_t index, uint8_t code) {
    if (InMap(index)) m_Cells[index] = static_cast<uint8_t>((m_Cells[index] & 0xF0) | (code & 0x0F));
  }
  void SetTreePairBits(uint8_t row, uint8_t column, bool on);
  // The fields of a record of version v, in its order.
  void ReadRecord(MemStream& stream, uint8_t version);
  void ConvertVersion2Cells();
  // Calls f(index) for each of the cells of IsNearWater's pattern around a cell.
  template <class F>
  static void ForWaterPattern(int32_t index, F&& f);

  std::array<uint8_t, kCells> m_Cells{};
  BitSet m_TreeBits{};
  BitSet m_PlazaBits{};
  SMapPos m_Centre{255, 226};
  SMapPos m_HarbourPos;
  SMapPos m_LandPos;
  SMapPos m_MarkerPos;
  std::array<SMapPos, 2> m_Gates{};
  std::array<SMapPos, kBerths> m_Berths{};
  std::array<SMapPos, kTowerSites> m_TowerSites{};
  std::array<SMapPos, kExtraSites> m_ExtraSites{};
  SMapPos m_EntryPos;
  uint8_t m_BerthCount = 0;
  uint8_t m_SeaSide = 255;
  uint8_t m_ShipSide = 255;
  uint8_t m_NoSecondPlots = 0;
  uint8_t m_Dirty = kDirtyAll;
  std::array<SSiteRecord, kSiteRecords> m_SiteRecords{};
  std::array<SSiteRecord, kMoreSites> m_MoreSites{};
};
