/*
 * Fills the ship card from the selection panel's current candidate. Setup loads the card's screen
 * and finds its text boxes, its numbered type symbols and its condition bar. Update shows the
 * current ship's type symbol, crew, cannons, speed, type name and hull condition, or dashes and an
 * empty bar when there is no usable ship. ResetControls and ObjectGone drop the control pointers,
 * so Update never touches a control that has gone.
 */
#include "Frontend2D/Drawables/SchiffAuswahl.h"

#include "Base/TextFormat.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Ships/Schiff.h"
#include "plexa/Static.h"

// Hull 50 of 200 gives 4950 / 200 = 24. A hull above its maximum is capped, so 300 of 200 gives
// 99. The 64-bit product keeps hull x 99 from overflowing 32 bits.
uint32_t CSchiffAuswahl::ConditionStep(int32_t hull, int32_t maxHull) {
  // A ship without a maximum hull has no condition to show (and nothing to divide by).
  if (maxHull <= 0 || hull <= 0) return 0;
  return uint32_t(int64_t(std::min(hull, maxHull)) * 99 / maxHull);
}

void CSchiffAuswahl::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kScreenFile);
  m_pCrew = FindControl<NPlexa::CTextBox>("SAW_Crew", "CTextBox");
  m_pCannons = FindControl<NPlexa::CTextBox>("SAW_Canons", "CTextBox");
  m_pSpeed = FindControl<NPlexa::CTextBox>("SAW_Speed", "CTextBox");
  m_pType = FindControl<NPlexa::CTextBox>("SAW_SchiffTyp", "CTextBox");
  // One symbol for each index 0 to kSymbols - 1. Update shows only the one whose index equals the
  // ship's type.
  for (int i = 0; i < kSymbols; ++i)
    m_apSymbols[size_t(i)] = FindNumbered<NPlexa::CStatic>("SAW_SchiffSymbol_%02d", i, "CStatic");
  m_pBar = FindControl<CProgressBarEx>("SAW_ProgressBar_01", "CProgressBarEx");
  SetupConditionBar(m_pBar);
}

// The order argument is ignored: candidates are always ordered by their ship's type, and a handle
// whose ship is gone gives no key.
void CSchiffAuswahl::SortSchiffe(int /*order*/) {
  SortBy([](CSchiffHandle handle) -> std::optional<int> {
    const CSchiff* ship = handle.Get();
    if (!ship) return std::nullopt;
    return ship->GetType();
  });
}

void CSchiffAuswahl::Update() {
  if (!GetScreen() || !GetScreen()->IsShown()) return;
  // A candidate that went (or never was one) leaves the list; the next one shows.
  if (HasCurrent() && !Current().Get()) RemoveSchiff(Current());
  const CSchiff* ship = Current().Get();
  // A type outside the table counts as no ship (-1). This keeps the index below kTypes before it
  // reaches the table's arrays, and no symbol matches -1, so all of them hide.
  const int type = ship && ship->GetType() < SShipTypeTable::kTypes ? ship->GetType() : -1;
  for (int i = 0; i < kSymbols; ++i)
    if (NPlexa::CStatic* s = m_apSymbols[size_t(i)]) s->Show(i == type);
  if (type < 0) {
    for (NPlexa::CTextBox* box : {m_pCrew, m_pCannons, m_pSpeed, m_pType}) SetText(box, u"-");
    if (m_pBar) m_pBar->SetPos(0);
    return;
  }
  const SShipTypeTable& types = ShipTypes();
  SetText(m_pCrew, FormatNumber(types.crew[type], true));
  SetText(m_pCannons, FormatNumber(types.guns[type], true));
  SetText(m_pSpeed, FormatNumber(types.vmax[type], true));
  SetText(m_pType, ShipTypeName(type));
  if (m_pBar) m_pBar->SetPos(ConditionStep(ship->GetHull(), ship->GetMaxHull()));
}

void CSchiffAuswahl::ResetControls() {
  TSelectionPanel::ResetControls();
  m_pCrew = m_pCannons = m_pSpeed = m_pType = nullptr;
  m_apSymbols.fill(nullptr);
  m_pBar = nullptr;
}

void CSchiffAuswahl::ObjectGone(NPlexa::CObject* object) {
  TSelectionPanel::ObjectGone(object);
  Forget(m_pCrew, object);
  Forget(m_pCannons, object);
  Forget(m_pSpeed, object);
  Forget(m_pType, object);
  for (NPlexa::CStatic*& symbol : m_apSymbols) Forget(symbol, object);
  Forget(m_pBar, object);
}
