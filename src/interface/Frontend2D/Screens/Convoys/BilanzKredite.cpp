/*
 * Lists every loan event in a scroll list, one entry per loan copied from a hidden line template.
 * Update reconciles the entries with the current loans: it keeps those still present, adds new
 * ones under increasing ids and removes the rest. FillEntry writes the amount, a sign and town for
 * the creditor, and the due date. GetTotal sums the amounts, counting the player's debts as
 * negative.
 */
#include "Frontend2D/Screens/Convoys/BilanzKredite.h"

#include <algorithm>
#include <vector>

#include "Base/DateText.h"
#include "Simulation/WorldTexts.h"
#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Simulation/Events/EventLoan.h"
#include "Simulation/Events/EventSystem.h"
#include "Simulation/Haendler.h"
#include "Simulation/Welt.h"
#include "plexa/TextBox.h"

CBilanzKredite::CBilanzKredite() = default;
CBilanzKredite::~CBilanzKredite() = default;

void CBilanzKredite::Setup(NPlexa::CObject* parent) {
  if (!SetupFromFile(parent, kScreenFile)) return;
  auto* slider = FindControl<NPlexa::CSlider>("LOB_Scrollbar", "CSlider");
  NPlexa::CDrawable* area = FindControl("LOB_ScrollDrawable", "CScrollObject");
  SetLayout(0, NPlexa::CPoint{0, 0}, false, 0, false);
  SetScrollArea(area, slider);
  // The template is loaded hidden under the screen and handed to the list, which copies it for
  // each entry.
  m_lineTemplate = LoadHiddenScreen(kLineFile, GetScreen());
  SetEntryTemplate(m_lineTemplate);
  Update();
}

void CBilanzKredite::Close() {
  // Clears this page's pointers before the base closes.
  ResetControls();
  CScrollListControl::Close();
}

void CBilanzKredite::ResetControls() {
  CScrollListControl::ResetControls();
  m_lineTemplate = nullptr;
}

void CBilanzKredite::ObjectGone(NPlexa::CObject* object) {
  Forget(m_lineTemplate, object);
  CScrollListControl::ObjectGone(object);
}

namespace {
// The loan's trader is its debtor: the player owes it (an unset debtor is the town's anonymous
// party, never him).
bool PlayerOwes(const LoanOffer& loan) {
  const CHaendlerHandle player = GetPlayerHandle();
  return player.Get() && loan.debtor == player;
}
}  // namespace

const CEventLoan* CBilanzKredite::LoanOf(const CScrollListEntry* entry) {
  // Every entry is added by Update as an SLine. The dynamic_cast yields null when the handle's
  // event is not a CEventLoan.
  const auto* line = static_cast<const SLine*>(entry);
  return dynamic_cast<const CEventLoan*>(line->loan.Get());
}

void CBilanzKredite::Update() {
  if (!IsShown() || !m_lineTemplate) return;
  // All entries start unseen; each loan still present marks its entry, and entries left unseen are
  // removed afterwards.
  for (CScrollListEntry* entry : Entries()) static_cast<SLine*>(entry)->seen = false;
  CEventIterator loans(CEventLoan::kClassId);
  while (loans.Next()) {
    const CEventHandle loan = loans.GetHandle();
    const auto found = std::find_if(Entries().begin(), Entries().end(), [&](const CScrollListEntry* entry) {
      return static_cast<const SLine*>(entry)->loan == loan;
    });
    if (found != Entries().end()) {
      static_cast<SLine*>(*found)->seen = true;
      continue;
    }
    auto* line = new SLine;
    line->loan = loan;
    line->seen = true;
    // Ids come from m_nextId and only grow, so a removed loan's id is not reused for another
    // entry.
    AddEntry(m_nextId++, line, true, false);
  }
  // Ids are collected first and removed afterwards, so Entries() is not changed while it is being
  // walked.
  std::vector<int> gone;
  for (const CScrollListEntry* entry : Entries())
    if (!static_cast<const SLine*>(entry)->seen) gone.push_back(entry->id);
  for (int id : gone) RemoveEntry(id, false);
  Refresh();
}

void CBilanzKredite::FillEntry(CScrollListEntry* entry) {
  const CEventLoan* event = LoanOf(entry);
  if (!event) return;
  const LoanOffer& loan = event->GetLoan();
  const bool playerOwes = PlayerOwes(loan);
  if (auto* value = dynamic_cast<NPlexa::CTextBox*>(FindEntryControl(entry->id, "LOB_Kreditwert")))
    value->SetText(FormatNumber(loan.amount, true));
  if (auto* creditor = dynamic_cast<NPlexa::CTextBox*>(FindEntryControl(entry->id, "LOB_Kreditgeber")))
    creditor->SetText(
        KeyText("IDCV_LOB_GELDGEBER", {GetTextCache().symbols[playerOwes ? INTEXT_MINUS : INTEXT_PLUS], TownName(loan.town)}));
  if (auto* due = dynamic_cast<NPlexa::CTextBox*>(FindEntryControl(entry->id, "LOB_Zahltag")))
    due->SetText(DateTextShort(CWelt::CalcDate(loan.dueTime)));
}

int32_t CBilanzKredite::GetTotal() const {
  int64_t total = 0;
  for (const CScrollListEntry* entry : Entries())
    if (const CEventLoan* event = LoanOf(entry)) {
      const LoanOffer& loan = event->GetLoan();
      // Example: owing 5,000 and having lent 2,000 gives -3,000. The sum is kept in 64 bits and
      // clamped to the int32 range.
      total += PlayerOwes(loan) ? -int64_t{loan.amount} : int64_t{loan.amount};
    }
  return int32_t(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}
