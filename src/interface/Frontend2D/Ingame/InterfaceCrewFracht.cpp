/*
 * Fills the crew tab's text boxes from the convoy given to SetConvoy. Setup looks up each box on
 * the loaded screen by name, ObjectGone nulls any pointer whose drawable has been destroyed, and
 * Update rewrites the boxes on each call while the screen is visible. A box's text is set only
 * when it has changed. Costs, arms and skills also need the convoy's captain, so without a captain
 * only the name and morale are refreshed.
 */
#include "Frontend2D/Ingame/InterfaceCrewFracht.h"

#include "Base/TextFormat.h"
#include "Simulation/Captain.h"
#include "Simulation/Konvoi.h"
#include "Simulation/WorldTexts.h"
#include "plexa/TextBoxEx.h"

namespace {
// A null box is skipped, and so is unchanged text, so the per-frame Update does not set the same
// text again.
void Fill(NPlexa::CTextBox* box, const std::u16string& text) {
  if (box && box->Text() != text) box->SetText(text);
}
// An extended box rebuilds its sub-drawables after each new text, so that rebuild happens only
// when the text differs.
void FillEx(NPlexa::CTextBoxEx* box, const std::u16string& text) {
  if (!box || box->Text() == text) return;
  box->SetText(text);
  box->FuncCreateSubDrawables();
}
std::u16string Number(int32_t value) { return FormatNumber(value, true); }
}  // namespace

CInterfaceCrewFracht::CInterfaceCrewFracht() = default;

void CInterfaceCrewFracht::Setup(NPlexa::CObject* parent) {
  if (!SetupFromFile(parent, kScreenFile)) return;
  const NPlexa::CDrawable& screen = *GetScreen();
  m_captain = FindChildControl<NPlexa::CTextBox>(screen, "ICF_Txt_00", "CTextBox");
  m_morale = FindChildControl<NPlexa::CTextBox>(screen, "ICF_Txt_01", "CTextBox");
  m_costs = FindChildControl<NPlexa::CTextBoxEx>(screen, "ICF_Txt_02", "CTextBoxEx");
  m_capacity = FindChildControl<NPlexa::CTextBoxEx>(screen, "ICF_Txt_03", "CTextBoxEx");
  // Names are numbered from 00 with two digits, so the five weapon boxes are ICF_WeaponTxt_00 to
  // ICF_WeaponTxt_04.
  for (size_t i = 0; i < m_weapons.size(); ++i)
    m_weapons[i] = FindChildControl<NPlexa::CTextBox>(screen, FormatText("ICF_WeaponTxt_%02d", int32_t(i)), "CTextBox");
  for (size_t i = 0; i < m_skills.size(); ++i)
    m_skills[i] = FindChildControl<NPlexa::CTextBox>(screen, FormatText("ICF_IcnTxt_%02d", int32_t(i)), "CTextBox");
  for (size_t i = 0; i < m_cost.size(); ++i)
    m_cost[i] = FindChildControl<NPlexa::CTextBox>(screen, FormatText("ICF_Cost_%02d", int32_t(i)), "CTextBox");
}

void CInterfaceCrewFracht::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CInterfaceCrewFracht::ObjectGone(NPlexa::CObject* object) {
  CBaseControl::ObjectGone(object);
  Forget(m_captain, object);
  Forget(m_morale, object);
  Forget(m_costs, object);
  Forget(m_capacity, object);
  // This lists each slot of the three arrays by hand (5 weapons, 3 skills, 3 costs), so it must
  // change whenever an array size in the header changes.
  for (auto* group : {&m_weapons[0], &m_weapons[1], &m_weapons[2], &m_weapons[3], &m_weapons[4], &m_skills[0],
                      &m_skills[1], &m_skills[2], &m_cost[0], &m_cost[1], &m_cost[2]})
    Forget(*group, object);
}

void CInterfaceCrewFracht::Update() {
  if (!GetScreen() || !GetScreen()->IsVisible()) return;
  const CKonvoi* convoy = m_convoy.Get();
  if (!convoy) return;
  Fill(m_captain, CaptainName(convoy->GetCaptainHandle(), false));
  // Morale is fixed-point: raw times 20 over kOne, widened to 64 bits so the product cannot
  // overflow. A morale of 2.5 (raw 2.5·kOne) shows as 50 percent and 5.0 shows as 100.
  Fill(m_morale, FormatPercent(int32_t(int64_t{convoy->GetMorale().Get().GetRaw()} * 20 / CFixed16::kOne)));
  const CCaptain* captain = convoy->GetCaptainHandle().Get();
  if (!captain) return;
  // The three daily costs are the sum from GetGSpTSum, the captain's wages and crew times
  // kSailorWage (a crew of 40 costs 200). The total box shows their sum.
  const int32_t costs[3] = {convoy->GetGSpTSum(), captain->GetWages(), int32_t{convoy->GetCrew()} * kSailorWage};
  for (size_t i = 0; i < m_cost.size(); ++i) Fill(m_cost[i], Number(costs[i]));
  FillEx(m_costs, FormatGold(costs[0] + costs[1] + costs[2], false));
  FillEx(m_capacity, FormatBarrels(convoy->GetCargoCapacity(), false));
  // Hand weapons show as stored, while the three shot kinds are divided by 10 with integer
  // division, so 25 shows as 2.
  const int32_t weapons[5] = {convoy->GetArmsAmount(NGoods::ENTERMESSER), convoy->GetArmsAmount(NGoods::MUSKETEN),
                              convoy->GetArmsAmount(NGoods::MASSIVKUGELN) / 10,
                              convoy->GetArmsAmount(NGoods::KETTENKUGELN) / 10,
                              convoy->GetArmsAmount(NGoods::STREUKUGELN) / 10};
  for (size_t i = 0; i < m_weapons.size(); ++i) Fill(m_weapons[i], Number(weapons[i]));
  const int32_t skills[3] = {captain->GetSkill(CCaptain::CSKILL_COMBAT), captain->GetSkill(CCaptain::CSKILL_NAVIGATION),
                             captain->GetSkill(CCaptain::CSKILL_BARTER)};
  for (size_t i = 0; i < m_skills.size(); ++i) Fill(m_skills[i], Number(skills[i]));
}
