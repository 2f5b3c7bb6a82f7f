/*
 * Mirrors the letter handler's chronicle letters into a scrolling list, with one entry per letter
 * keyed by its handle value. Update adds entries for new letters and drops those whose letter is
 * gone. SortEntries, FillEntry and LayoutEntries serve the base list: newest date first, texts and
 * symbol written once, and vertical placement. The symbol comes from kSymbols by the letter's
 * type, except that type 20 is split by whether the nation relation is war. An entry dated the
 * same day as the one before it is pulled up and loses its date heading.
 */
#include "Frontend2D/Logbook/ChronikEntries.h"

#include <algorithm>
#include <vector>

#include "Base/DateText.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/ScrollObject.h"
#include "Simulation/Events/Chronicle.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Nation.h"
#include "plexa/Static.h"
#include "plexa/TextBoxEx.h"

namespace {
// A group of entry types that share one symbol name; the table is searched linearly and the first
// match wins.
struct SSymbol {
  std::initializer_list<int32_t> types;
  const char* symbol;
};
// The symbol of each kind of entry; type 20 (war and peace) is chosen by its relation.
const SSymbol kSymbols[] = {
    {{16}, "Cv2_ChronikSymbol_Stadt_Seuche"},
    {{17}, "Cv2_ChronikSymbol_Stadt_Goldfund"},
    {{18}, "Cv2_ChronikSymbol_Flotte"},
    {{19, 45, 46, 51, 52, 58}, "Cv2_ChronikSymbol_Stadt"},
    {{22, 32}, "Cv2_ChronikSymbol_Pirat_versenkt"},
    {{23, 29, 30, 31, 33}, "Cv2_ChronikSymbol_Pirat"},
    {{24}, "Cv2_ChronikSymbol_Stadt_Hungersnot"},
    {{25, 37}, "Cv2_ChronikSymbol_Stadt_Angriff"},
    {{26, 34, 49}, "Cv2_ChronikSymbol_Militaeraktion"},
    {{35}, "Cv2_ChronikSymbol_Militaerkonvoi_versenkt"},
    {{36}, "Cv2_ChronikSymbol_Stadt_Ratte"},
    {{38, 48}, "Cv2_ChronikSymbol_Stadt_Pirat"},
    {{39}, "Cv2_ChronikSymbol_Stadt_Eingeborene"},
    {{40}, "Cv2_ChronikSymbol_Sturm"},
    {{41}, "Cv2_ChronikSymbol_Stadt_Feuer"},
};

// Every entry in this list is created as a CChronicleListEntry in Update, which is what lets the
// static cast hold.
const CChronicleListEntry* Record(const CScrollListEntry* entry) { return static_cast<const CChronicleListEntry*>(entry); }
}  // namespace

CChronikEntries::CChronikEntries() = default;
CChronikEntries::~CChronikEntries() = default;

// Types that belong to no group, such as 21, give an empty string, and FillEntry then loads no
// picture for them.
std::string CChronikEntries::SymbolOf(int32_t type, bool war) {
  if (type == 20) return war ? "Cv2_ChronikSymbol_Militaeraktion" : "Cv2_ChronikSymbol_Friedenstaube";
  for (const SSymbol& s : kSymbols)
    if (std::find(s.types.begin(), s.types.end(), type) != s.types.end()) return s.symbol;
  return {};
}

std::string CChronikEntries::SymbolOf(const CLetterBase& entry) {
  // Only relation letters carry a relation. Any other letter, even one of type 20, counts as
  // peace.
  const auto* relations = dynamic_cast<const CChronicleNationRelations*>(&entry);
  return SymbolOf(entry.GetType(), relations && relations->GetRelation() == CNation::kWar);
}

void CChronikEntries::Setup(NPlexa::CObject* parent) {
  if (!SetupFromFile(parent, kScreenFile)) return;
  m_slider = FindControl<NPlexa::CSlider>("CHE_Scrollbar", "CSlider");
  m_area = FindControl<CScrollObject>("CHE_ScrollDrawable", "CScrollObject");
  SetScrollArea(m_area, m_slider);
  SetLayout(kSpacing, NPlexa::CPoint{0, kTop}, false, 0, false);
  m_entryTemplate = LoadHiddenScreen(kEntryFile, GetScreen());
  SetEntryTemplate(m_entryTemplate);
}

void CChronikEntries::Close() {
  ResetControls();
  CScrollListControl::Close();
}

void CChronikEntries::ResetControls() {
  CScrollListControl::ResetControls();
  m_slider = nullptr;
  m_area = nullptr;
  m_entryTemplate = nullptr;
}

void CChronikEntries::ObjectGone(NPlexa::CObject* object) {
  Forget(m_slider, object);
  Forget(m_area, object);
  Forget(m_entryTemplate, object);
  CScrollListControl::ObjectGone(object);
}

void CChronikEntries::Update() {
  LetterHandler* handler = LetterHandler::Current();
  if (!IsShown() || !m_entryTemplate || !handler) return;
  bool changed = false;
  size_t counted = 0;
  // Walks every letter, and counted tallies the chronicle letters so that the removal step below
  // can stop early.
  for (CLetterBase* element = handler->GetFirst(); element; element = handler->GetNext(element->GetHandle())) {
    if (element->GetCategory() != CLetterBase::kCategoryChronicle) continue;
    ++counted;
    // The handle value serves as the list id, so a letter that has been seen before is skipped and
    // its entry keeps its texts.
    const int id = int(element->GetHandle().GetValue());
    if (FindEntry(id)) continue;
    auto* record = new CChronicleListEntry;
    element->GetText(record->text);
    element->GetHeader(record->header);
    record->date = NLogbook::DayOf(element->GetDeliveryTime());
    record->letter = element->GetHandle();
    if (AddEntry(id, record, true, false)) {
      changed = true;
      ShowEmptyMessage();
    }
  }
  // Stale entries are possible only when the list holds more entries than there are chronicle
  // letters. For example, 12 entries and 10 letters means at most two removals.
  if (Entries().size() > counted) {
    std::vector<int> gone;
    // Walks from the back and stops once the remaining entries, minus those already marked, equal
    // the count. Ids are collected first so that removal does not shift the vector being walked.
    for (size_t i = Entries().size(); i-- > 0;) {
      if (Entries().size() - gone.size() <= counted) break;
      const CScrollListEntry* entry = Entries()[i];
      if (!handler->GetElement(Record(entry)->letter)) gone.push_back(entry->id);
    }
    for (int id : gone) RemoveEntry(id, false);
    changed = changed || !gone.empty();
  }
  if (changed) Refresh();
  // Runs even when nothing changed, so the empty-list hint always matches the list.
  ShowEmptyMessage();
}

void CChronikEntries::ShowEmptyMessage() {
  const bool empty = Entries().empty();
  NLogbook::ShowControl("CHE_NoEntry_1", empty);
  NLogbook::ShowControl("CHE_MsgBg", empty);
}

void CChronikEntries::SortEntries() {
  ReorderEntries(
      [](const CScrollListEntry* a, const CScrollListEntry* b) { return NLogbook::IsLater(Record(a)->date, Record(b)->date); });
}

void CChronikEntries::FillEntry(CScrollListEntry* entry) {
  auto* record = static_cast<CChronicleListEntry*>(entry);
  if (record->filled) return;
  record->filled = true;
  auto control = [&](const char* name) { return FindEntryControl(entry->id, name); };
  if (auto* head = dynamic_cast<NPlexa::CTextBox*>(control("CHE_TmplHead")))
    head->SetText(FormatDateShort(record->date.day, record->date.month, record->date.year));
  if (auto* caption = dynamic_cast<NPlexa::CTextBox*>(control("CHE_TmplCaption"))) caption->SetText(record->header);
  auto* image = dynamic_cast<NPlexa::CStatic*>(control("CHE_ImageTmpl"));
  const auto* imageTemplate =
      m_entryTemplate ? dynamic_cast<const NPlexa::CStatic*>(FindChildControl(*m_entryTemplate, "CHE_ImageTmpl", "CStatic")) : nullptr;
  LetterHandler* handler = LetterHandler::Current();
  const CLetterBase* element = handler ? handler->GetElement(record->letter) : nullptr;
  const std::string symbol = element ? SymbolOf(*element) : std::string();
  // The symbol is loaded only when the entry has an image control, the template has a picture to
  // centre on, and the letter still exists with a known symbol. Otherwise the image keeps the
  // template's picture.
  if (image && imageTemplate && !symbol.empty() && image->LoadAnimation("scripts\\" + symbol + ".anim")) {
    // The symbol at its own size, centred where the template's picture stands.
    const NPlexa::CRect size = image->Animation()->GetStdSize();
    // Centring example: a template at x 20 with width 100 and a symbol 60 wide gives x = 20 + (100
    // - 60) / 2 = 40.
    const int w = size.AbsWidth(), h = size.AbsHeight();
    image->SetSize(w, h);
    image->SetPos(imageTemplate->Pos().x + (imageTemplate->Width() - w) / 2,
                  imageTemplate->Pos().y + (imageTemplate->Height() - h) / 2);
  }
  if (auto* text = dynamic_cast<NPlexa::CTextBoxEx*>(control("CHE_TmplText")); text && entry->drawable) {
    text->SetText(record->text);
    // grow is how much taller the text is than its box, and is negative when the text is shorter.
    // Both the box and the entry's drawable change by that amount, and the entry is then kept at
    // least as tall as the image's bottom edge.
    const int grow = text->GetTextHeight() - text->Height();
    text->SetSize(text->Width(), text->Height() + grow);
    int height = entry->drawable->Height() + grow;
    if (image) height = std::max(height, image->Pos().y + image->Height());
    entry->drawable->SetSize(entry->drawable->Width(), height);
  }
}

// Returns the y just below the last entry. An entry with the same date as the previous one moves
// up by 40 and hides its heading and heading background. For example, starting at 10 with a first
// entry 100 high, the next entry goes to 125, or to 85 if it falls on the same day.
int CChronikEntries::LayoutEntries() {
  int y = kTop;
  const CChronicleListEntry* previous = nullptr;
  for (CScrollListEntry* entry : Entries()) {
    const CChronicleListEntry* record = Record(entry);
    const bool sameDay = previous && previous->date == record->date;
    if (sameDay) y -= kSameDayShift;
    for (const char* part : {"CHE_TmplHead", "CHE_TmplHeadBg"})
      if (NPlexa::CDrawable* d = FindEntryControl(entry->id, part)) d->Show(!sameDay);
    if (entry->drawable) {
      entry->drawable->SetPos(entry->drawable->Pos().x, y);
      y += entry->drawable->Height() + kSpacing;
    }
    previous = record;
  }
  return y;
}
