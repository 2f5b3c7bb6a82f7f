/*
 * Builds the logbook's balance page from its screen file, plus two sub-pages placed at the
 * LOB_Posider spot: the balance info page and the loans list. SetView swaps the captions, the
 * visible sub-page and the button text between the two views. Update fills the 14 by 2 grid of
 * cells from the player's account, or from the loans' total. Control pointers are found in Setup,
 * dropped in ResetControls and nulled in ObjectGone. Update and SetView return early while the
 * loans button is missing, which is the state after a failed setup or a close.
 */
#include "Frontend2D/Logbook/BilanzPage.h"

#include <algorithm>

#include "Base/TextFormat.h"
#include "Frontend2D/Logbook/LogbookControls.h"
#include "Frontend2D/Screens/Convoys/BilanzKredite.h"
#include "Simulation/Events/EventLoan.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Haendler.h"
#include "plexa/Button.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"

using NLogbook::Text;

CBilanzPage::CBilanzPage() = default;

CBilanzPage::~CBilanzPage() = default;

void CBilanzPage::Setup(NPlexa::CObject* parent) {
  if (!SetupFromFile(parent, kScreenFile)) return;
  m_loansButton = FindControl<NPlexa::CButton>("LOB_kredite", "CButton");
  // The button toggles between the two views: 1 - 0 gives 1 (loans) and 1 - 1 gives 0 (balance).
  m_loansButton->ConnectClicked([this] { SetView(1 - m_view); });
  m_info = std::make_unique<CBaseControl>();
  m_info->SetupFromFile(GetScreen(), kInfoFile);
  // Cell names carry the column (1 or 2) and a two-digit row. For example, column 1, row 3 is
  // "LOB_Row1_03", stored at m_cells[3][0].
  for (int c = 1; c <= 2; ++c)
    for (int i = 0; i < kRows; ++i)
      m_cells[size_t(i)][size_t(c - 1)] =
          FindControl<NPlexa::CTextBoxEx>(FormatText("LOB_Row%i_%02d", c, i), "CTextBoxEx");
  m_loans = std::make_unique<CBilanzKredite>();
  m_loans->Setup(GetScreen());
  // Both sub-screens move to the placeholder's position; a sub-page whose screen did not load is
  // skipped.
  const NPlexa::CPoint at = FindControl("LOB_Posider", "CDrawable")->Pos();
  for (CBaseControl* sub : {m_info.get(), static_cast<CBaseControl*>(m_loans.get())})
    if (sub->GetScreen()) sub->GetScreen()->SetPos(at);
  // m_view starts as kNone, so this first call always passes SetView's equality check.
  SetView(kBalance);
}

void CBilanzPage::Close() {
  ResetControls();
  CBaseControl::Close();
}

// Closes and frees both sub-pages. Afterwards, Update and SetView return at once because
// m_loansButton is null.
void CBilanzPage::ResetControls() {
  for (auto& row : m_cells) row = {};
  m_loansButton = nullptr;
  if (m_loans) {
    m_loans->Close();
    m_loans.reset();
  }
  if (m_info) {
    m_info->Close();
    m_info.reset();
  }
}

void CBilanzPage::ObjectGone(NPlexa::CObject* object) {
  for (auto& row : m_cells)
    for (NPlexa::CTextBoxEx*& cell : row) Forget(cell, object);
  Forget(m_loansButton, object);
  CBaseControl::ObjectGone(object);
}

CBaseControl* CBilanzPage::SubPage(int32_t view) const {
  if (view == kBalance) return m_info.get();
  if (view == kLoans) return m_loans.get();
  return nullptr;
}

void CBilanzPage::SetView(int32_t view) {
  // Also refuses kNone, so the page can never be switched to a state that shows neither sub-page.
  if (view == m_view || view == kNone || !m_loansButton) return;
  const bool loans = view == kLoans;
  NLogbook::SetControlText("LOB_Cap_01", Text(loans ? "IDCV_LOB_KREDIT" : "IDCV_LOB_BILANZ"));
  if (m_info) m_info->Show(view == kBalance);
  if (m_loans) m_loans->Show(loans);
  m_view = view;
  NLogbook::SetControlText("LOB_Cap_Row1", Text(loans ? "IDCV_LOB_KREDIT_BETRAG" : "IDCV_LOB_LETZTE_TAGE"));
  NLogbook::SetControlText("LOB_Cap_Row2", Text(loans ? "IDCV_LOB_KREDIT_DATUM" : "IDCV_LOB_PROGNOSE"));
  NLogbook::ShowControl("LOB_Uhr", loans);
  NLogbook::ShowControl("LOB_Gold", !loans);
  m_loansButton->SetCaption(Text(loans ? "IDCV_LOB_BILANZ_MAIN" : "IDCV_LOB_KREDITE"));
  // In the loans view the button must stay usable for switching back, even if Update disabled it
  // earlier because there were no loans.
  if (loans) m_loansButton->Enable(true);
  Update();
}

void CBilanzPage::Update() {
  if (!IsShown() || !m_loansButton) return;
  if (m_view == kLoans) {
    if (!m_loans) return;
    m_loans->Update();
    // The loans view uses only the totals row: the loans' sum in column 0 and an empty column 1.
    m_cells[13][0]->SetText(FormatGold(m_loans->GetTotal(), false));
    m_cells[13][1]->SetText(u"");
    return;
  }
  if (m_view != kBalance) return;
  const CHaendler* player = GetPlayerHandle().Get();
  if (!player) return;
  const CAccount& account = player->GetAccount();
  // Thirteen sums of 32 bits each: the totals are added in 64 bits and held at the range.
  int64_t lastDays = 0, forecast = 0;
  for (int row = 0; row < 13; ++row) {
    const int32_t last = account.GetLastDays(kRowCategory[row]);
    const int32_t next = account.GetForecast(kRowCategory[row]);
    m_cells[size_t(row)][0]->SetText(GroupDigits(last));
    m_cells[size_t(row)][1]->SetText(GroupDigits(next));
    lastDays += last;
    forecast += next;
  }
  // For example, a 64-bit sum of 3,000,000,000 is shown as 2,147,483,647.
  auto held = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  m_cells[13][0]->SetText(FormatGold(held(lastDays), false));
  m_cells[13][1]->SetText(FormatGold(held(forecast), false));
  // The loans button is enabled only when the event system holds at least one loan event.
  CEventIterator loans(CEventLoan::kClassId);
  m_loansButton->Enable(loans.Next());
}

// Shows only the current view's sub-page; with kNone there is none to show.
void CBilanzPage::OnShow() {
  if (CBaseControl* sub = SubPage(m_view)) sub->Show(true);
}

void CBilanzPage::OnHide() {
  if (CBaseControl* sub = SubPage(m_view)) sub->Show(false);
}
