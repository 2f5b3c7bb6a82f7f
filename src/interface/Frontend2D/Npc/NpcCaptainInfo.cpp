/*
 * Fills the captain panel from the captain handle that the window sets. Setup binds five text
 * boxes, and Update writes the name, the wages and the three skills as formatted numbers. Every
 * box is checked before use, so a panel whose screen failed to load, or whose box went away,
 * writes nothing there.
 */
#include "Frontend2D/Npc/NpcCaptainInfo.h"

#include "Base/TextFormat.h"
#include "Frontend2D/Npc/NpcPanels.h"
#include "Simulation/Captain.h"
#include "Simulation/WorldTexts.h"
#include "plexa/TextBoxEx.h"

CNpcCaptainInfo::~CNpcCaptainInfo() = default;

void CNpcCaptainInfo::Setup(NPlexa::CObject* parent) {
  if (!LoadPanelScreen(*this, parent, kScreenFile)) return;
  m_pName = FindControl<NPlexa::CTextBoxEx>("NGC_CpatainName", "CTextBoxEx");
  m_pGold = FindControl<NPlexa::CTextBox>("NGC_Gold", "CTextBox");
  m_pBattle = FindControl<NPlexa::CTextBox>("NGC_Battle", "CTextBox");
  m_pNavigation = FindControl<NPlexa::CTextBox>("NGC_Nav", "CTextBox");
  m_pTrade = FindControl<NPlexa::CTextBox>("NGC_Handel", "CTextBox");
}

void CNpcCaptainInfo::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CNpcCaptainInfo::Update() {
  const CCaptain* captain = m_Captain.Get();
  // Both checks come before any text is written, so a hidden panel keeps the texts of its last
  // captain.
  if (!IsShown() || !captain) return;
  if (m_pName) m_pName->SetText(CaptainName(m_Captain, true));
  if (m_pGold) m_pGold->SetText(FormatNumber(captain->GetWages(), true));
  if (m_pBattle) m_pBattle->SetText(FormatNumber(captain->GetSkill(CCaptain::CSKILL_COMBAT), true));
  if (m_pNavigation) m_pNavigation->SetText(FormatNumber(captain->GetSkill(CCaptain::CSKILL_NAVIGATION), true));
  if (m_pTrade) m_pTrade->SetText(FormatNumber(captain->GetSkill(CCaptain::CSKILL_BARTER), true));
}

void CNpcCaptainInfo::ObjectGone(NPlexa::CObject* object) {
  CBaseControl::ObjectGone(object);
  Forget(m_pName, object);
  Forget(m_pGold, object);
  Forget(m_pBattle, object);
  Forget(m_pNavigation, object);
  Forget(m_pTrade, object);
}
