/*
 * Lists the towns where the player's office has production problems. Update walks every known
 * town, asks ProblemsIn for a bit set of problems, and adds, refills or removes that town's entry,
 * keyed by the town's handle value. FillEntry turns the bits into up to five centred symbols
 * placed by SymbolPlaces, and fills in the town name. Whenever the list becomes empty,
 * ApplyEmptyState swaps the list header for a message and an image, and picking an entry emits its
 * town through m_townPicked.
 */
#include "Frontend2D/Logbook/ProduktionPage.h"

#include <algorithm>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/ScrollObject.h"
#include "Frontend2D/Logbook/LogbookControls.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/KontorSummary.h"
#include "Simulation/PlayerData.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldTexts.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"

namespace {
// Every entry of this list is added as a CProductionListEntry in Update, which this cast relies
// on.
CProductionListEntry* Record(CScrollListEntry* entry) { return static_cast<CProductionListEntry*>(entry); }
// Wealth levels below this mark a town as poor, but only when the office has enterprises.
constexpr uint8_t kPoorLevel = 4;
}  // namespace

CProduktionPage::CProduktionPage() = default;
CProduktionPage::~CProduktionPage() = default;

uint8_t CProduktionPage::ProblemsIn(CStadtHandle town) {
  CKontorSummary summary;
  summary.Init();
  summary.SetTown(town);
  // A town without the player's office has no problems, so Update never lists it.
  if (!summary.HasOffice()) return 0;
  uint8_t flags = 0;
  if (summary.IsShortOfRawMaterials()) flags |= kRawMaterial;
  if (summary.GetEnterprises() != 0 && summary.GetWealthLevel() < kPoorLevel) flags |= kPoorTown;
  // Enterprises still under way: every producing office has enterprises, so their count alone
  // would mark them all.
  if (summary.GetEnterprisesPending() != 0) flags |= kUnderWay;
  if (summary.GetOverload() > 0) flags |= kOverfull;
  if (summary.IsUnderstaffed()) flags |= kUnderstaffed;
  // Free jobs, not the workers: an office with workers is the usual case, not a problem.
  if (summary.GetFreeJobs() != 0) flags |= kFreeJobs;
  return flags;
}

std::vector<NPlexa::CPoint> CProduktionPage::SymbolPlaces(int containerWidth, int containerHeight, int count,
                                                          int symbolWidth, int symbolHeight) {
  std::vector<NPlexa::CPoint> places;
  // The container is cut into kShownSymbols equal steps, and the used steps are centred. Example:
  // width 200, 3 symbols 30 wide, container height 40 and symbol height 30 give step 40, start 40,
  // and places (45,5), (85,5) and (125,5).
  const int step = containerWidth / kShownSymbols;
  const int start = (containerWidth - step * count) / 2;
  for (int k = 0; k < count; ++k)
    places.push_back(NPlexa::CPoint{start + k * step + (step - symbolWidth) / 2, (containerHeight - symbolHeight) / 2});
  return places;
}

void CProduktionPage::Setup(NPlexa::CObject* parent) {
  if (!SetupFromFile(parent, kScreenFile)) return;
  FindControl("LOP_MsgTxtEx", "CTextBoxEx");
  FindControl("LOP_HeadTxt", "CTextBoxEx");
  auto* slider = FindControl<NPlexa::CSlider>("LOP_Scrollbar", "CSlider");
  NPlexa::CDrawable* area = FindControl("LOP_ScrollDrawable", "CScrollObject");
  FindControl("LOP_NoProblems_Image", "CStatic");
  SetLayout(5, NPlexa::CPoint{0, 10}, false, 0, true);
  SetScrollArea(area, slider);
  // The entry screen is loaded hidden under the page's screen and serves as the template that
  // entries are made from; Update does nothing without it.
  m_entryTemplate = LoadHiddenScreen(kEntryFile, GetScreen());
  SetEntryTemplate(m_entryTemplate);
  EnableSelection(true);
  SetEntrySlot([this](CScrollListEntry* entry) {
    // A pick with no entry emits a default town handle.
    m_townPicked.emit(entry ? Record(entry)->town : CStadtHandle());
  });
  // Run once at setup, so the empty message shows before the first Update.
  ApplyEmptyState();
  if (NPlexa::CDrawable* highlight = FindAnyControl("LOP_HighLight")) highlight->Show(false);
}

void CProduktionPage::Close() {
  ResetControls();
  CScrollListControl::Close();
}

void CProduktionPage::ResetControls() {
  CScrollListControl::ResetControls();
  m_entryTemplate = nullptr;
}

void CProduktionPage::ObjectGone(NPlexa::CObject* object) {
  Forget(m_entryTemplate, object);
  CScrollListControl::ObjectGone(object);
}

void CProduktionPage::ApplyEmptyState() {
  const bool empty = Entries().empty();
  NLogbook::ShowControl("LOP_MsgTxtEx", empty);
  if (empty) {
    const CHaendler* player = GetPlayerHandle().Get();
    const CPlayerData* data = player ? player->GetPlayerData() : nullptr;
    // The message tells apart a player with no enterprises at all from one whose productions all
    // have no problems.
    const bool producing = data && data->GetStatistics().enterprises != 0;
    NLogbook::SetControlText("LOP_MsgTxtEx", NLogbook::Text(producing ? "IDCV_LOP_ALL_PRODUCTIONS_OK" : "IDCV_LOP_NO_PRODUCTION"));
  }
  NLogbook::ShowControl("LOP_HeadTxt", !empty);
  NLogbook::ShowControl("LOP_NoProblems_Image", empty);
}

void CProduktionPage::Update() {
  if (!IsShown() || !m_entryTemplate) return;
  const CHaendlerHandle player = GetPlayerHandle();
  bool changed = false;
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle town) {
    const CStadt* t = town.Get();
    if (!t || !t->IsKnown()) return;
    const int id = int(town.GetValue());
    CScrollListEntry* entry = FindEntry(id);
    // An entry is removed when there is no player or its town has lost the player's office.
    // ApplyEmptyState runs after each removal or addition, so the message follows the list.
    if (!player.Get() || !FindKontor(player, town)) {
      if (entry) {
        RemoveEntry(id, false);
        ApplyEmptyState();
        changed = true;
      }
      return;
    }
    const uint8_t flags = ProblemsIn(town);
    // A listed town gets its new flags and is refilled, or is dropped once no problem is left; a
    // refill alone does not set changed.
    if (entry) {
      Record(entry)->flags = flags;
      if (flags) {
        FillEntry(entry);
      } else {
        RemoveEntry(id, false);
        ApplyEmptyState();
        changed = true;
      }
      return;
    }
    if (!flags) return;
    // New towns are added only with at least one problem, so the list holds only towns with
    // trouble.
    auto* record = new CProductionListEntry;
    record->flags = flags;
    record->town = town;
    if (AddEntry(id, record, true, false)) {
      ApplyEmptyState();
      changed = true;
    }
  });
  // Refresh runs once after the whole walk instead of after each change.
  if (changed) Refresh();
}

void CProduktionPage::SortEntries() {
  ReorderEntries([](const CScrollListEntry* a, const CScrollListEntry* b) {
    // Entries are ordered by town name, ascending.
    return TownName(static_cast<const CProductionListEntry*>(a)->town) < TownName(static_cast<const CProductionListEntry*>(b)->town);
  });
}

void CProduktionPage::FillEntry(CScrollListEntry* entry) {
  const CProductionListEntry* record = Record(entry);
  std::vector<NPlexa::CDrawable*> shown;
  // All six symbols are hidden first. The set bits, in bit order, then pick at most kShownSymbols
  // of them, so with all six problems the free-jobs symbol is left out.
  for (int bit = 0; bit < kSymbols; ++bit) {
    NPlexa::CDrawable* symbol = FindEntryControl(entry->id, FormatText("LOP_Symbol_%02d", bit));
    if (!symbol) continue;
    symbol->Show(false);
    if ((record->flags & (1u << bit)) && shown.size() < size_t(kShownSymbols)) shown.push_back(symbol);
  }
  if (NPlexa::CDrawable* box = FindEntryControl(entry->id, "LOP_SymbolContainer"); box && !shown.empty()) {
    // Every symbol is placed using the first shown symbol's size, offset from the container's
    // position.
    const std::vector<NPlexa::CPoint> places = SymbolPlaces(box->Width(), box->Height(), int(shown.size()),
                                                            shown.front()->Width(), shown.front()->Height());
    for (size_t k = 0; k < shown.size(); ++k) {
      shown[k]->SetPos(box->Pos().x + places[k].x, box->Pos().y + places[k].y);
      shown[k]->Show(true);
    }
  }
  if (auto* name = dynamic_cast<NPlexa::CTextBox*>(FindEntryControl(entry->id, "LOP_TownName")))
    name->SetText(TownName(record->town));
}

void CProduktionPage::ShowHighlight(CScrollListEntry* entry, bool show) {
  // Both highlight parts follow the hover; a part missing from the entry is skipped.
  for (const char* part : {"LOP_HighLight", "LOP_HlFrame"})
    if (NPlexa::CDrawable* d = FindEntryControl(entry->id, part)) d->Show(show);
}

void CProduktionPage::OnEntryHovered(CScrollListEntry* entry) { ShowHighlight(entry, true); }
void CProduktionPage::OnEntryUnhovered(CScrollListEntry* entry) { ShowHighlight(entry, false); }
