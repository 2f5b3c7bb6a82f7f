/*
 * Drives a convoy card loaded from a screen file. Setup finds its controls by name and wires the
 * ship symbols and the shared highlight. SortKonvois picks a key for each candidate. Update
 * refreshes the texts, the one visible ship symbol and the condition bar from the current
 * candidate. The cached control pointers start null and are nulled again by ResetControls and, one
 * at a time, by ObjectGone.
 */
#include "Frontend2D/Drawables/KonvoiAuswahl.h"

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Simulation/Konvoi.h"
#include "Simulation/NameSeams.h"
#include "Simulation/WorldTexts.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"

namespace {
// Where the rank symbols start in the shared in-text symbols.
constexpr int kFirstRankSymbol = INTEXT_CAPTAIN_RANG_0;
}  // namespace

// Skills summing to 30 give 30 x 4 / 15 = 8. A sum of 300 first wraps to 44 and gives 11. The
// offset stays between 0 and 68, rounded down.
int CKonvoiAuswahl::RankSymbol(uint32_t skillSum) { return kFirstRankSymbol + int(skillSum % 256 * 4 / 15); }

void CKonvoiAuswahl::Setup(NPlexa::CObject* parent) {
  // The controls looked up below exist only once the screen file is loaded, so every lookup must
  // follow this call.
  SetupFromFile(parent, kScreenFile);
  m_pCrew = FindControl<NPlexa::CTextBox>("KAW_Crew", "CTextBox");
  m_pCannons = FindControl<NPlexa::CTextBox>("KAW_Canons", "CTextBox");
  m_pShips = FindControl<NPlexa::CTextBox>("KAW_Ships", "CTextBox");
  m_pName = FindControl<NPlexa::CTextBoxEx>("KAW_Name", "CTextBoxEx");
  // The symbols are numbered from 00, so array index i is the ship type that Update compares
  // against.
  for (int i = 0; i < kSymbols; ++i) m_apSymbols[size_t(i)] = FindNumbered<CStaticEx>("KAW_SchiffSymbol_%02d", i, "CStaticEx");
  m_pHighlight = FindControl<CStaticEx>("KAW_hl", "CStaticEx");
  m_pBar = FindControl<CProgressBarEx>("KAW_ProgressBar_01", "CProgressBarEx");
  SetupConditionBar(m_pBar);
  m_pHighlight->Show(false);
  // All symbols share one highlight. Entering any of them shows it, and it goes only when the
  // pointer leaves the highlight itself or the highlight is disabled.
  for (CStaticEx* symbol : m_apSymbols)
    symbol->SignalEntered().connect([this] {
      if (m_bHighlightEnabled) ShowHighlight(true);
    });
  m_pHighlight->SignalLeft().connect([this] { ShowHighlight(false); });
  // A click reports the candidate that is current at that moment, not the symbol that was entered.
  m_pHighlight->SignalClicked().connect([this] { m_clicked.emit(Current()); });
}

void CKonvoiAuswahl::ShowHighlight(bool show) {
  if (m_pHighlight) m_pHighlight->Show(show);
}

void CKonvoiAuswahl::SetHighlightEnabled(bool enabled) {
  m_bHighlightEnabled = enabled;
  // Enabling does not show the highlight at once; it waits for the next entry into a symbol.
  if (!enabled) ShowHighlight(false);
}

void CKonvoiAuswahl::SortKonvois(int order) {
  // The cannon count is the key only for SORT_CANNONS; SORT_SYMBOL and any other value sort by
  // largest ship type. A handle whose convoy is gone gives no key.
  SortBy([order](CConvoyHandle handle) -> std::optional<int> {
    const CKonvoi* convoy = handle.Get();
    if (!convoy) return std::nullopt;
    if (order == SORT_CANNONS) return convoy->GetArmsAmount(NGoods::KANONEN);
    return convoy->GetLargestType();
  });
}

void CKonvoiAuswahl::Update() {
  // Nothing is refreshed while the screen is missing or hidden, so a card shown again catches up
  // on its next Update.
  if (!GetScreen() || !GetScreen()->IsShown()) return;
  // A candidate that went (or never was one) leaves the list; the next one shows.
  if (HasCurrent() && !Current().Get()) RemoveKonvoi(Current());
  const CKonvoi* convoy = Current().Get();
  // The symbol whose index equals the largest ship type is shown. A value of -1 for no convoy, or
  // a type past the last symbol, hides them all.
  const int symbol = convoy ? convoy->GetLargestType() : -1;
  for (int i = 0; i < kSymbols; ++i)
    if (CStaticEx* s = m_apSymbols[size_t(i)]) s->Show(i == symbol);
  if (!convoy) {
    // The name box is cast so that all four boxes fit one list. Without a convoy each box shows a
    // dash.
    for (NPlexa::CTextBox* box : {m_pCrew, m_pCannons, m_pShips, static_cast<NPlexa::CTextBox*>(m_pName)}) SetText(box, u"-");
    if (m_pBar) m_pBar->SetPos(0);
    return;
  }
  SetText(m_pCrew, FormatNumber(convoy->GetCrew(), true));
  SetText(m_pCannons, FormatNumber(convoy->GetArmsAmount(NGoods::KANONEN), true));
  SetText(m_pShips, FormatNumber(convoy->GetShipCount(), true));
  // The name, with the captain's rank when the convoy has one.
  std::u16string rank;
  SCaptainNames captain;
  const INameCaptains* captains = GetNameSeams().captains;
  // The rank is added only when the captain seam is set and knows this convoy's captain; otherwise
  // the plain convoy name is shown.
  if (captains && captains->GetCaptain(convoy->GetCaptainHandle(), captain))
    rank = u"<gs:TEXTFLUSS_KEINEHOEHE>" +
           IntextSymbolText(uint32_t(RankSymbol(uint32_t(captain.navigation) + captain.barter + captain.combat)));
  SetText(m_pName, rank.empty() ? ConvoyName(convoy->GetHandle())
                                : NPlexa::g_pStringMgr->Format("IDCV_FORMAT_CAPTAIN", {ConvoyName(convoy->GetHandle()), rank}));
  if (m_pBar) m_pBar->SetPos(convoy->GetCondition());
}

void CKonvoiAuswahl::ResetControls() {
  TSelectionPanel::ResetControls();
  // After the base reset every cached control is nulled, so none points into a screen being torn
  // down.
  m_pCrew = m_pCannons = m_pShips = nullptr;
  m_pName = nullptr;
  m_apSymbols.fill(nullptr);
  m_pHighlight = nullptr;
  m_pBar = nullptr;
}

void CKonvoiAuswahl::ObjectGone(NPlexa::CObject* object) {
  // Any cached control that is the departing object is dropped, so later calls see null instead of
  // a destroyed control.
  TSelectionPanel::ObjectGone(object);
  Forget(m_pCrew, object);
  Forget(m_pCannons, object);
  Forget(m_pShips, object);
  Forget(m_pName, object);
  for (CStaticEx*& symbol : m_apSymbols) Forget(symbol, object);
  Forget(m_pHighlight, object);
  Forget(m_pBar, object);
}
