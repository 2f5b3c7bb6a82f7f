/*
 * Holds one CStartTownTables, which a delayed initialization registers in the front-end services.
 * Its teardown unregisters it only if the services still point at it. Load reads the town table
 * and the button positions and builds a town-number-to-row index; the nation and seat queries go
 * through that index, while positions are looked up by town number directly.
 */
#include "Frontend2D/MainMenu/StartTownTables.h"

#include "kestrand/Core.h"

namespace {
CStartTownTables g_Tables;

const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) { GetFrontEndServices().townTables = &g_Tables; },
    [] {
      if (GetFrontEndServices().townTables == &g_Tables) GetFrontEndServices().townTables = nullptr;
    },
    "StartTownTables: Application");
}  // namespace

bool CStartTownTables::Load() {
  Free();
  m_table.Load();
  m_positions.LoadFromIni(CSeaMarkerPosTable::kButtonPositions);
  for (uint32_t i = 0; i < m_table.GetCount(); ++i) {
    const uint8_t number = m_table.GetTownNumber(i);
    // A town number that repeats keeps its first row, and rows without a number stay out of the
    // index.
    if (number != CStadtTabelle::kNone && m_index[number] == kNone) m_index[number] = i;
  }
  // An empty town table reports failure, although the positions are loaded all the same.
  return m_table.GetCount() != 0;
}

// A viceroy governs from his seat as well.
bool CStartTownTables::IsGovernorTown(uint8_t town) {
  const uint32_t i = Index(town);
  return i != kNone && (m_table.IsGovernorSeat(i) || m_table.IsViceroySeat(i));
}

uint8_t CStartTownTables::GetNation(uint8_t town) {
  const uint32_t i = Index(town);
  return i == kNone ? CStadtTabelle::kNone : m_table.GetNation(i);
}

bool CStartTownTables::GetPosition(uint8_t town, NPlexa::CPoint& position) {
  CMapPos pos;
  if (!m_positions.GetEntry(town, pos)) return false;
  position = NPlexa::CPoint{pos.x, pos.y};
  return true;
}

void CStartTownTables::Free() {
  m_table.Free();
  m_positions.Clear();
  m_index.fill(kNone);
}
