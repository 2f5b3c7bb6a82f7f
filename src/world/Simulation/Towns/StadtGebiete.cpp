/*
 * Splits a town's house map into districts and hands out plots for new buildings. Build lays a
 * fixed grid of district centres over the map, keeps those with enough plot cells and makes the
 * district that scores lowest against each gate residential. FindPlot picks a district that suits
 * the building type, searches a house site near its centre and raises its fill. TakeFullDistrict
 * then hands out the full districts one at a time. m_uFullPending stays set while a full district
 * waits to be taken, and Save and Load write four bytes per district.
 */
#include "Simulation/Towns/StadtGebiete.h"

#include <new>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/TownSeams.h"

using namespace NBuildings;

namespace {
bool IsWorkshopDistrict(uint8_t kind) { return IsWorkshopType(kind); }
}  // namespace

void CStadtGebiete::Build(const CHouseMap& map) {
  std::vector<SDistrict> districts;
  // The centres form a grid of 7 columns (15, 47 … 207) by 8 rows (7, 23 … 119), walked column by
  // column. Each window spans rows centre−6 to centre+7 and columns centre−13 to centre+12, 364
  // cells, so a district needs more than 90 of them to be plots.
  for (int32_t column = 15; column <= 207; column += 32)
    for (int32_t row = 7; row <= 119; row += 16) {
      int32_t plots = 0;
      for (int32_t r = row - 6; r < row - 6 + 14; ++r)
        for (int32_t c = column - 13; c < column - 13 + 26; ++c) plots += map.GetCodeAt(r, c) == CHouseMap::kPlot;
      if (plots > 90) districts.push_back({static_cast<uint8_t>(row), static_cast<uint8_t>(column), kFree, 0});
    }
  for (uint32_t g = 0; g < 2; ++g) {
    const SMapPos gate = map.GetGate(g);
    if (!gate.IsSet()) continue;
    SDistrict* best = nullptr;
    int32_t bestValue = 0;
    for (SDistrict& d : districts) {
      // Rows count double and the differences are signed, not absolute, so a district lying past
      // the gate gives a negative value. The lowest value wins, ties keep the earlier district,
      // and only a free or warehouse district is made residential.
      const int32_t value = std::max(2 * (gate.row - d.row), gate.column - d.column);
      if (!best || value < bestValue) {
        best = &d;
        bestValue = value;
      }
    }
    if (best && (best->kind == kFree || best->kind == kWarehouse)) best->kind = kResidential;
  }
  m_Districts = std::move(districts);
  m_uFullPending = 0;
}

bool CStadtGebiete::FindPlot(uint8_t& row, uint8_t& column, CHouseMap& map, uint8_t type) {
  CRandom& random = TownWorld().GetWorldRandom();
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::vector<size_t> candidates;
    for (size_t i = m_Districts.size(); i-- > 0;) {
      const uint8_t kind = m_Districts[i].kind;
      // A workshop may go to a warehouse district and a warehouse to a workshop district; the scan
      // runs from the last district to the first.
      if (kind == type || (IsWorkshopType(type) && kind == kWarehouse) ||
          (type == kWarehouse && IsWorkshopDistrict(kind)))
        candidates.push_back(i);
    }
    // Residential buildings also take the free districts when fewer than three suitable ones
    // exist; other types take them only when none exists.
    const size_t enough = IsResidential(type) ? 3 : 1;
    if (candidates.size() < enough)
      for (size_t i = m_Districts.size(); i-- > 0;)
        if (m_Districts[i].kind == kFree) candidates.push_back(i);
    if (candidates.empty()) {
      const SMapPos centre = map.GetCentre();
      row = centre.row;
      column = centre.column;
      return map.FindHouseSite(row, column, false);
    }
    const size_t pick = candidates[random.Next() % candidates.size()];
    SDistrict& d = m_Districts[pick];
    // The start cell lies within one row and two columns of the district centre; it is clamped to
    // a byte before FindHouseSite moves it to a site.
    const int32_t r = d.row - static_cast<int32_t>(random.Next() % 3) + 1;
    const int32_t c = d.column - static_cast<int32_t>(random.Next() % 5) + 2;
    uint8_t fr = static_cast<uint8_t>(std::clamp(r, 0, 255)), fc = static_cast<uint8_t>(std::clamp(c, 0, 255));
    if (!map.FindHouseSite(fr, fc, false)) return false;
    row = fr;
    column = fc;
    const int32_t dr = fr - d.row, dc = fc - d.column;
    // Only a site inside the district's window (rows −7..7, columns −14..15 from the centre)
    // claims a free or warehouse district and counts towards its fill, the third such building
    // making it full. A site further off marks the district used up and the search runs once more.
    if (dr >= -7 && dr <= 7 && dc >= -14 && dc <= 15) {
      if (d.kind == kFree || d.kind == kWarehouse) d.kind = type;
      if (RaiseFill(pick)) m_uFullPending = 1;
      return true;
    }
    MarkUsedUp(pick);
  }
  // The second miss takes the far plot.
  return true;
}

// Takes the last full district in the list and marks it served. The pending flag stays set only if
// another full district remains; with none full it is cleared and the call returns false.
bool CStadtGebiete::TakeFullDistrict(uint8_t& row, uint8_t& column) {
  size_t found = m_Districts.size();
  for (size_t i = m_Districts.size(); i-- > 0;)
    if (m_Districts[i].fill == kFull) {
      found = i;
      break;
    }
  if (found == m_Districts.size()) {
    m_uFullPending = 0;
    return false;
  }
  m_Districts[found].fill = kServed;
  row = m_Districts[found].row;
  column = m_Districts[found].column;
  bool another = false;
  for (const SDistrict& d : m_Districts) another = another || d.fill == kFull;
  m_uFullPending = another ? 1 : 0;
  return true;
}

void CStadtGebiete::SetFree(size_t i, uint8_t row, uint8_t column) {
  // A row of 128 or more or a column above 225 leaves the record unchanged.
  if (i >= m_Districts.size() || column > 225 || row >= 128) return;
  m_Districts[i] = {row, column, kFree, 0};
}

void CStadtGebiete::Clear(size_t i) {
  if (i < m_Districts.size()) m_Districts[i] = SDistrict();
}

void CStadtGebiete::MarkUsedUp(size_t i) {
  if (i < m_Districts.size()) m_Districts[i].kind = kUsedUp;
}

bool CStadtGebiete::RaiseFill(size_t i) {
  if (i >= m_Districts.size()) return false;
  SDistrict& d = m_Districts[i];
  // A cleared district has fill 255, which neither rises here nor counts as full.
  if (d.fill < kFull) ++d.fill;
  return d.fill == kFull;
}

void CStadtGebiete::MarkServed(size_t i) {
  // Only a fill of 3 or less becomes served, so a cleared record keeps its fill of 255.
  if (i < m_Districts.size() && m_Districts[i].fill <= kFull) m_Districts[i].fill = kServed;
}

void CStadtGebiete::GiveType(size_t i, uint8_t type) {
  if (i < m_Districts.size() && (m_Districts[i].kind == kFree || m_Districts[i].kind == kWarehouse))
    m_Districts[i].kind = type;
}

void CStadtGebiete::Save(MemStream& stream) const {
  stream.WriteU8(static_cast<uint8_t>(m_Districts.size()));
  stream.WriteU8(m_uFullPending);
  for (const SDistrict& d : m_Districts) {
    stream.WriteU8(d.row);
    stream.WriteU8(d.column);
    stream.WriteU8(d.kind);
    stream.WriteU8(d.fill);
  }
}

void CStadtGebiete::Load(MemStream& stream) {
  const uint8_t count = stream.ReadU8();
  const uint8_t pending = stream.ReadU8();
  std::vector<SDistrict> districts;
  if (count) {
    // The records must be there before room is made for them.
    stream.CheckSize(size_t{count} * 4);
    try {
      districts.resize(count);
    } catch (const std::bad_alloc&) {
      throw CLoadExeption(kSource, kLineNoDistricts);
    }
    for (SDistrict& d : districts) {
      d.row = stream.ReadU8();
      d.column = stream.ReadU8();
      d.kind = stream.ReadU8();
      d.fill = stream.ReadU8();
    }
  }
  // The list is only swapped in after every record has been read, so a throw while reading leaves
  // the old districts in place.
  m_Districts = std::move(districts);
  m_uFullPending = pending;
}
