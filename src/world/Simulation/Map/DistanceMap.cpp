/*
 * Keeps a square table of town-to-town distances, m_uSize × m_uSize entries indexed by town slot,
 * with the row as the starting town. Init fills it from the precomputed file when that file has
 * exactly the expected length; otherwise it builds the table by calling AddTown for each town
 * site. AddTown grows the table and fills one row and column through ComputeDistance, which asks
 * the navigation data for a route length. Save and Load write and read a size byte, the entries
 * and a check byte. A single table is reached through GetDistanceMap.
 */
#include "Simulation/Map/DistanceMap.h"

#include <algorithm>
#include <optional>

#include "Base/ArchiveFile.h"
#include "Simulation/Map/NavData.h"
#include "Simulation/Map/TownSites.h"
#include "Simulation/Templates/MemStream.h"

void CDistanceMap::Clear() {
  m_Table.clear();
  m_uSize = 0;
}

void CDistanceMap::Init() {
  Clear();
  CArchiveFile file;
  // 60 × 60 entries of two bytes each, so the file must be exactly 7200 bytes long.
  constexpr int kBytes = kFileTowns * kFileTowns * 2;
  if (file.Open(kFile) && file.GetLength() == kBytes) {
    uint8_t bytes[kBytes];
    if (file.Read(bytes, kBytes) == kBytes) {
      m_Table.resize(size_t(kFileTowns) * kFileTowns);
      // Each entry is stored low byte first: the bytes 0x34, 0x12 give 0x1234.
      for (size_t i = 0; i < m_Table.size(); ++i) m_Table[i] = uint16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
      m_uSize = kFileTowns;
      return;
    }
  }
  // This point is reached when the file is missing, has the wrong length or reads short; the table
  // is still empty from Clear.
  file.Close();
  const ITownSites* towns = GetTownSites();
  // Without town sites the table stays empty and every lookup gives kNone.
  if (!towns) return;
  std::vector<STownSite> sites;
  towns->GetTownSites(sites);
  for (const STownSite& site : sites) AddTown(site.town);
}

void CDistanceMap::AddTown(CStadtHandle town) {
  const ITownSites* towns = GetTownSites();
  STownSite added;
  // A town without a site, or with a slot above kMaxTownSlot, leaves the table unchanged.
  if (!towns || !towns->GetTownSite(town, added) || added.slot > kMaxTownSlot) return;
  const uint16_t d = added.slot;
  // The table grows so that slot d becomes its last index. Old rows are copied into the top-left
  // corner of the new table. Example: growing from size 3 for slot 5 gives size 6, and old row 1
  // (offsets 3..5) moves to offsets 6..8. The new cells stay 0 until they are filled.
  if (d >= m_uSize) {
    const size_t size = size_t(d) + 1;
    std::vector<uint16_t> grown(size * size, 0);
    for (size_t row = 0; row < m_uSize; ++row)
      std::copy_n(m_Table.begin() + ptrdiff_t(row * m_uSize), m_uSize, grown.begin() + ptrdiff_t(row * size));
    m_Table = std::move(grown);
    m_uSize = uint8_t(size);
  }
  std::vector<STownSite> sites;
  towns->GetTownSites(sites);
  for (const STownSite& other : sites) {
    // Towns whose slots lie beyond the table are skipped here; their cells are filled when they
    // are added themselves.
    if (other.slot >= m_uSize) continue;
    // Column d holds routes into the added town and row d holds routes out of it. The two
    // directions are computed separately. When other is the town itself, the diagonal cell gets 0.
    m_Table[size_t(other.slot) * m_uSize + d] = ComputeDistance(other.town, town);
    m_Table[size_t(d) * m_uSize + other.slot] = ComputeDistance(town, other.town);
  }
}

bool CDistanceMap::FindSites(CStadtHandle from, CStadtHandle to, STownSite& a, STownSite& b) {
  const ITownSites* towns = GetTownSites();
  return towns && towns->GetTownSite(from, a) && towns->GetTownSite(to, b);
}

uint16_t CDistanceMap::ComputeDistance(CStadtHandle from, CStadtHandle to) const {
  STownSite a, b;
  // The site check comes first, so a town without a site gives kNone even when from == to.
  if (!FindSites(from, to, a, b)) return kNone;
  if (from == to) return 0;
  CNavData* nav = GetNavData();
  if (!nav) return kNone;
  const std::optional<uint32_t> length = nav->GetRouteLength(a.pos, b.pos);
  // Lengths above 0xFFFE are held at kFarthest, so they never read as kNone.
  return length ? uint16_t(std::min<uint32_t>(*length, kFarthest)) : kNone;
}

uint16_t CDistanceMap::RouteDistance(const CPosList& route) {
  return uint16_t(std::min<uint32_t>(route.Length(), kFarthest));
}

uint16_t CDistanceMap::GetDistance(uint16_t from, uint16_t to) const {
  if (from >= m_uSize || to >= m_uSize) return kNone;
  return m_Table[size_t(from) * m_uSize + to];
}

uint16_t CDistanceMap::GetTownDistance(CStadtHandle from, CStadtHandle to) const {
  STownSite a, b;
  return FindSites(from, to, a, b) ? GetDistance(a.slot, b.slot) : kNone;
}

void CDistanceMap::Save(MemStream& stream) const {
  stream.WriteU8(m_uSize);
  for (uint16_t v : m_Table) stream.WriteU16(v);
  stream.WriteU8(kEndByte);
}

// The version argument is not used.
void CDistanceMap::Load(MemStream& stream, uint32_t) {
  Clear();
  const uint8_t size = stream.ReadU8();
  const size_t entries = size_t(size) * size;
  // The stream's size check runs before the table is allocated.
  stream.CheckSize(entries * 2);
  std::vector<uint16_t> table;
  try {
    table.resize(entries);
  } catch (const std::bad_alloc&) {
    throw CLoadExeption(kSource, kLineAlloc);
  }
  for (uint16_t& v : table) v = stream.ReadU16();
  // The new table replaces the cleared one only after the check byte matches, so a throw leaves
  // the map empty.
  if (stream.ReadU8() != kEndByte) throw CLoadExeption(kSource, kLineEnd);
  m_Table = std::move(table);
  m_uSize = size;
}

CDistanceMap& GetDistanceMap() {
  static CDistanceMap distances;
  return distances;
}
