/*
 * A list of raw handle values with an index into it. The Fill methods rebuild it from a town's
 * convoys, office and ships, and WritePage shows the current entry and enables the spin buttons.
 */
#include "missions/npc/NPCSelectionList.h"

#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "missions/NPCDialogData.h"

namespace {
constexpr int32_t kLyingInTown = 2;
constexpr int32_t kShipGone = 3;
}  // namespace

void CNPCSelectionList::Clear() {
  m_Entries.clear();
  m_uCurrent = 0;
}

void CNPCSelectionList::Add(uint32_t handle) {
  m_Entries.push_back(handle);
  m_uCurrent = 0;
}

uint32_t CNPCSelectionList::SelectNext() {
  if (m_Entries.size() < 2) return 0;
  // Wraps around: with three entries, index 2 moves on to 0.
  m_uCurrent = HasCurrent() ? (m_uCurrent + 1) % m_Entries.size() : 0;
  return m_Entries[m_uCurrent];
}

uint32_t CNPCSelectionList::SelectPrev() {
  if (m_Entries.size() < 2) return 0;
  // Wraps back: with three entries, index 0 moves to 2.
  m_uCurrent = HasCurrent() && m_uCurrent > 0 ? m_uCurrent - 1 : m_Entries.size() - 1;
  return m_Entries[m_uCurrent];
}

void CNPCSelectionList::WritePage(CNPCDialogData& page) const {
  page.SetValue(static_cast<int32_t>(Current()));
  // Both buttons share one flag, since a single entry leaves nothing to move to.
  const uint8_t several = m_Entries.size() > 1 ? 1 : 0;
  page.SetSpinFlag(0, several);
  page.SetSpinFlag(1, several);
}

void CNPCSelectionList::FillConvoys(CHaendlerHandle trader, CStadtHandle town) {
  Clear();
  const CStadt* pTown = town.Get();
  if (!pTown) return;
  for (CConvoyHandle handle : pTown->GetConvoys()) {
    const CKonvoi* convoy = handle.Get();
    if (convoy && convoy->GetOwner() == trader && convoy->GetState() == kLyingInTown &&
        !convoy->HasActiveAutoTradeRoute())
      Add(handle.GetValue());
  }
}

void CNPCSelectionList::FillConvoysAndOffice(CHaendlerHandle trader, CStadtHandle town) {
  FillConvoys(trader, town);
  const CStadt* pTown = town.Get();
  // The office is added only when the town finds one for the trader and it is a CKontor; it comes
  // after every convoy.
  if (const auto* office = pTown ? dynamic_cast<const CKontor*>(pTown->FindKontor(trader)) : nullptr)
    Add(office->GetHandle().GetValue());
}

void CNPCSelectionList::FillShips(CHaendlerHandle trader, CStadtHandle town) {
  // Convoys are filled first, so the ships follow them in the list.
  FillConvoys(trader, town);
  const CStadt* pTown = town.Get();
  if (!pTown) return;
  for (CSchiffHandle handle : pTown->GetShips()) {
    const CSchiff* ship = handle.Get();
    if (ship && ship->GetOwner() == trader && ship->GetState() != kShipGone) Add(handle.GetValue());
  }
}
