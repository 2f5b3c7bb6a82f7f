/*
 * Builds the per-town summary of the player's office. SetTown clears every field through Init,
 * then reads the town's wealth and, when the player has an office there, that office's overload,
 * free jobs and enterprise figures. NextOffice walks the player's office chain and calls SetTown
 * for the next office's town.
 */
#include "Simulation/KontorSummary.h"

#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Towns/Stadt.h"

void CKontorSummary::Init() { *this = CKontorSummary(); }

void CKontorSummary::SetTown(CStadtHandle town) {
  Init();
  m_Town = town;
  const CStadt* place = town.Get();
  if (!place) return;
  m_uWealthLevel = place->GetWealthLevel();
  const CKontor* office = FindKontor(GetPlayerHandle(), town);
  if (!office) return;
  const CKontorGewerbe& b = office->GetBuilding();
  m_uHasOffice = 1;
  m_iOverload = office->GetOverload();
  m_uEnterprises = b.GetEnterprises();
  m_uFreeJobs = office->GetFreeJobs();
  m_uPoorTown = b.GetEnterprises() > 0 && m_uWealthLevel < 4;
  uint32_t pending = 0;
  for (const CEnterprise* e = office->GetFirstEnterprise(); e; e = e->GetNext()) {
    pending += e->GetPending();
    if (e->GetPercent() < 100) m_uUnderstaffed = 1;
  }
  // Pending counts are summed in 32 bits and held at 65,535. So 70,000 pending shows as 0xFFFF
  // instead of wrapping round to 4,464.
  m_uEnterprisesPending = static_cast<uint16_t>(pending > 0xFFFF ? 0xFFFF : pending);
  m_uRawShort = office->IsShortOfRawMaterials();
}

void CKontorSummary::NextOffice() {
  const CHaendler* player = GetPlayerHandle().Get();
  if (!player) return;
  const CKontor* current = FindKontor(GetPlayerHandle(), m_Town);
  const CKontor* next = current ? current->GetBuilding().GetNextOfTrader().Get() : nullptr;
  if (!next) next = player->GetFirstKontor().Get();
  if (next) SetTown(next->GetTown());
}
