/*
 * Reads the five position tables from their ini sections into file-wide tables and answers picks
 * of free entries, either by a seed or by nearness to a point. Each source row says which file and
 * section feed a table and how its numbers are converted. The hiding places have their cell
 * positions scaled and their kind values remapped. Tables 0 and 1 reach the save game through one
 * save part. Every access goes through GetSeaMarkerPosTable, which throws for a type of 5 or more.
 */
#include "Simulation/Map/SeaMarkerPosTable.h"

#include <cstdio>
#include <string>
#include <vector>

#include "Simulation/SaveParts.h"
#include "Simulation/Welt.h"
#include "kestrand/Exception.h"
#include "plexa/ResManager.h"

namespace {
struct SSource {
  const char* file;
  const char* section;
  bool inCells;      // positions given in navigation cells
  bool hidingKinds;  // the hiding places' kind values
};
// Indexed by EType, so the rows must stay in the enum's order.
constexpr SSource kSources[CSeaMarkerPosTable::kTypeCount] = {
    {"./Data/verstecke.ini", "Positionen", true, true},
    {"./Data/verstecke.ini", "AnfahrPos", false, false},
    {"./Data/verstecke.ini", "ButtonPos", false, false},
    {"./Data/Piratenverstecke.ini", "AnfahrPos", false, false},
    {"./Data/Piratenverstecke.ini", "PiratenPositionen", false, false},
};

CSeaMarkerPosTable g_Tables[CSeaMarkerPosTable::kTypeCount];

// Remaps a hiding place's file value to its kind: 6 gives 2, 4 gives 6, 2 gives 4, and any other
// value gives 0.
uint8_t HidingKind(uint32_t value) {
  switch (value) {
    case 6: return 2;
    case 4: return 6;
    case 2: return 4;
    default: return 0;
  }
}

// Tables 0 and 1, each as its set's record.
class CPositionsPart : public ISavePart {
 public:
  // Load reads the two records in this same order, so the order must not change on either side.
  void Save(MemStream& stream) override {
    GetSeaMarkerPosTable(CSeaMarkerPosTable::kHidingPlaces).Save(stream);
    GetSeaMarkerPosTable(CSeaMarkerPosTable::kTownPositions).Save(stream);
  }
  void Load(MemStream& stream, uint32_t) override {
    GetSeaMarkerPosTable(CSeaMarkerPosTable::kHidingPlaces).Load(stream);
    GetSeaMarkerPosTable(CSeaMarkerPosTable::kTownPositions).Load(stream);
  }
} g_PositionsPart;
}  // namespace

CSeaMarkerPosTable& GetSeaMarkerPosTable(uint32_t type) {
  if (type >= CSeaMarkerPosTable::kTypeCount) throw CException(0, "undefined SchatzPosType");
  return g_Tables[type];
}

void SeaMarkerPosTables_Clear() {
  for (CSeaMarkerPosTable& table : g_Tables) table.Clear();
}

ISavePart& SeaMarkerPositionsSavePart() { return g_PositionsPart; }

void CSeaMarkerPosTable::LoadFromIni(uint32_t type) {
  if (type >= kTypeCount) throw CException(0, "undefined SchatzPosType");
  const SSource& source = kSources[type];
  NPlexa::CIniRef ini(source.file);
  // A table holds at most 65,535 entries: a larger count in the file names keys that cannot
  // be kept, and walking them would only take time.
  const int count = ini->GetPrivateProfileIntA(source.section, "Anzahl", 0);
  for (int i = 0; i < count && i < 0xFFFF; ++i) {
    char value[32];
    const std::string key = "Pos" + std::to_string(i);
    ini->GetPrivateProfileStringA(source.section, key.c_str(), "", value, sizeof value);
    unsigned x = 0, y = 0, kind = 0;
    // A row such as "12,7" gives only two numbers and is skipped without ending the loop.
    if (std::sscanf(value, "%u,%u,%u", &x, &y, &kind) != 3) continue;
    if (source.inCells) {
      // Cells become map units: cell (10, 3) is stored as (40, 12).
      x *= 4;
      y *= 4;
    }
    // Other sources keep only the low three bits of the kind, so a kind of 9 is stored as 1.
    const uint8_t key8 = source.hidingKinds ? HidingKind(kind) : static_cast<uint8_t>(kind & 7);
    // A false from Add ends the read, and later rows are not tried.
    if (!Add(CMapPos(static_cast<int16_t>(x), static_cast<int16_t>(y)), key8)) break;
  }
}

void CSeaMarkerPosTable::IncUse(uint16_t index) { RaiseUse(index, kMaxUse); }

bool CSeaMarkerPosTable::GetEntry(uint16_t index, CMapPos& pos) const {
  if (index >= GetCount()) {
    pos = CMapPos(-1, -1);
    return false;
  }
  pos = GetPos(index);
  return true;
}

uint16_t CSeaMarkerPosTable::CountFree() const {
  uint16_t free = 0;
  for (uint16_t i = 0; i < GetCount(); ++i)
    if (GetUse(i) == 0) ++free;
  return free;
}

int32_t CSeaMarkerPosTable::PickFreeIndex(uint32_t seed) const {
  const uint16_t free = CountFree();
  if (free == 0) return -1;
  // Only the low 16 bits of the seed count. For example, seed 70000 becomes 4464, and with 5 free
  // entries 4464 % 5 = 4, which picks the fifth free entry.
  uint16_t n = static_cast<uint16_t>(static_cast<uint16_t>(seed) % free);
  for (uint16_t i = 0; i < GetCount(); ++i)
    if (GetUse(i) == 0 && n-- == 0) return i;
  return -1;
}

uint16_t CSeaMarkerPosTable::PickEntryNear(const CMapPos& pos, uint32_t radius) const {
  // Squares are taken in 64 bits because an int16 difference can reach 65535, and its square
  // overflows 32 bits.
  const int64_t r2 = int64_t{radius} * radius;
  std::vector<uint16_t> candidates;
  uint16_t nearest = kNoEntry;
  int64_t nearestSq = INT64_MAX;
  // Walking downward with a strict < comparison means the highest index wins among equally near
  // entries.
  for (uint16_t i = GetCount(); i-- > 0;) {
    if (GetUse(i) != 0) continue;
    const int64_t dx = GetPos(i).x - pos.x, dy = GetPos(i).y - pos.y;
    const int64_t d2 = dx * dx + dy * dy;
    if (d2 <= r2) candidates.push_back(i);
    if (d2 < nearestSq) {
      nearestSq = d2;
      nearest = i;
    }
  }
  if (candidates.empty()) return nearest;
  // The world's generator is drawn only when some entry lies within the radius.
  return candidates[GetWelt().GetRandom().Next() % candidates.size()];
}
