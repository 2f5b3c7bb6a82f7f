/*
 * Lists the player's letters in a scroll list, filtered by the current view. Setup loads the page
 * and a hidden entry template and joins the two buttons into a radio group; SetView sets icons,
 * tooltips and caption and rebuilds the list. Update adds an entry for each letter of the view not
 * yet listed, FillEntry writes its texts and sizes it to its body, and DeleteEntry removes both
 * entry and letter.
 */
#include "Frontend2D/Logbook/NachrichtenListe.h"

#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/RadioButtonGroup.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/ScrollObject.h"
#include "Simulation/Events/LetterHandler.h"
#include "Simulation/Haendler.h"
#include "Simulation/Options.h"
#include "Simulation/WorldTexts.h"
#include "plexa/TextBoxEx.h"

using NLogbook::Text;

namespace {
// A button's icon in slot 0 at the point, running and shifted when pressed.
void SetButtonIcon(CIconButton* button, int32_t icon, NPlexa::CPoint at) { button->SetIcon(0, icon, &at, true, true); }
}  // namespace

CNachrichtenListe::CNachrichtenListe() = default;
CNachrichtenListe::~CNachrichtenListe() = default;

void CNachrichtenListe::Setup(NPlexa::CObject* parent) {
  // If the screen file fails to load, every pointer stays null; SetView then returns early and
  // Update does nothing.
  if (!SetupFromFile(parent, kScreenFile)) return;
  m_slider = FindControl<NPlexa::CSlider>("LON_Scrollbar", "CSlider");
  m_area = FindControl<CScrollObject>("LON_ScrollDrawable", "CScrollObject");
  SetScrollArea(m_area, m_slider);
  SetLayout(10, NPlexa::CPoint{0, 10}, false, 0, true);
  m_entryTemplate = LoadHiddenScreen(kEntryFile, GetScreen());
  SetEntryTemplate(m_entryTemplate);
  m_buttons = std::make_unique<CRadioButtonGroup>();
  m_open = FindControl<CIconButton>("LON_BtnMissonsOpen", "CIconButton");
  m_done = FindControl<CIconButton>("LON_BtnMissonsDone", "CIconButton");
  m_buttons->AddButton(m_open);
  m_buttons->AddButton(m_done);
  // Both buttons stay hidden until the first SetView shows them.
  m_open->Show(false);
  m_done->Show(false);
  m_caption = FindControl<NPlexa::CTextBox>("LON_Caption", "CTextBox");
  // Index 0 is the open button and 1 the done button, by the order they were added.
  m_buttons->SignalSelectionChanged().connect([this](int index) { OnButtonSelected(index); });
}

void CNachrichtenListe::Close() {
  ResetControls();
  CScrollListControl::Close();
}

void CNachrichtenListe::ResetControls() {
  CScrollListControl::ResetControls();
  if (m_buttons) m_buttons->Clear();
  m_area = nullptr;
  m_slider = nullptr;
  m_entryTemplate = nullptr;
  m_caption = nullptr;
  m_open = m_done = nullptr;
}

void CNachrichtenListe::ObjectGone(NPlexa::CObject* object) {
  Forget(m_area, object);
  Forget(m_slider, object);
  Forget(m_entryTemplate, object);
  Forget(m_caption, object);
  Forget(m_open, object);
  Forget(m_done, object);
  CScrollListControl::ObjectGone(object);
}

bool CNachrichtenListe::BelongsTo(const CLetterBase& letter, int32_t view) {
  switch (view) {
    case kNews: return letter.GetCategory() == CLetterBase::kCategoryLetter;
    // A mission letter is done once its outcome is written: its read byte.
    case kCurrentMissions: return letter.GetCategory() == CLetterBase::kCategoryOrder && !letter.IsRead();
    case kFinishedMissions: return letter.GetCategory() == CLetterBase::kCategoryOrder && letter.IsRead();
    default: return false;
  }
}

// Looks at every non-news letter and keeps the one delivered on the latest day; on a tie the first
// found stays, as IsLater is strict. Without a player, a handler or such a letter, the current
// missions are proposed.
int32_t CNachrichtenListe::GetMissionView() const {
  CHaendler* player = GetPlayerHandle().Get();
  LetterHandler* handler = LetterHandler::Current();
  if (!player || !handler) return kCurrentMissions;
  const CLetterBase* newest = nullptr;
  NLogbook::SDay newestDay;
  for (CLetterHandle handle : player->GetLetters()) {
    const CLetterBase* letter = handler->GetElement(handle);
    if (!letter || letter->GetCategory() == CLetterBase::kCategoryLetter) continue;
    const NLogbook::SDay day = NLogbook::DayOf(letter->GetDeliveryTime());
    if (!newest || NLogbook::IsLater(day, newestDay)) {
      newest = letter;
      newestDay = day;
    }
  }
  if (!newest) return kCurrentMissions;
  // Example: the newest is a read order, giving finished missions; an unread order gives current
  // missions; any other category gives news.
  if (newest->GetCategory() != CLetterBase::kCategoryOrder) return kNews;
  return newest->IsRead() ? kFinishedMissions : kCurrentMissions;
}

void CNachrichtenListe::SetView(int32_t view) {
  // Setting the view it already has does nothing, so a radio selection that leads back here with
  // the same view stops at once.
  if (view == m_view || !m_buttons || !m_open || !m_done) return;
  m_view = view;
  m_open->Show(true);
  m_done->Show(true);
  if (view == kCurrentMissions || view == kFinishedMissions) {
    SetButtonIcon(m_done, kHand2, {8, 5});
    SetButtonIcon(m_open, kHand, {8, 5});
    m_done->SetTTip(NLogbook::kOptionalTooltips, Text("IDT_LOG_BEENDETE_MISSIONEN"));
    m_open->SetTTip(NLogbook::kOptionalTooltips, Text("IDT_LOG_AKTUELLE_MISSIONEN"));
    m_buttons->Select(view == kFinishedMissions ? 1 : 0);
    m_caption->SetText(Text("IDCV_LON_MISSIONEN"));
  } else {
    SetButtonIcon(m_done, kBellOn, {8, 5});
    SetButtonIcon(m_open, kBellOff, {8, 5});
    m_done->SetTTip(NLogbook::kOptionalTooltips, Text("IDT_LOG_GEBIMMEL_AN"));
    m_open->SetTTip(NLogbook::kOptionalTooltips, Text("IDT_LOG_GEBIMMEL_AUS"));
    m_caption->SetText(Text("IDCV_LON_NACHRICHTEN"));
    // In the news view the radio choice mirrors the mail chime option: the done button when it is
    // on.
    m_buttons->Select(GetOptions().Settings().mailChime ? 1 : 0);
  }
  // The old view's entries are cleared first, so Update, which skips letters already listed, adds
  // all of the new view's letters.
  ClearEntries();
  Update();
  Refresh();
}

void CNachrichtenListe::OnButtonSelected(int index) {
  // In the missions views index 1 switches to finished missions, anything else to current; in the
  // news view it sets the chime; with no view set nothing happens.
  if (m_view == kCurrentMissions || m_view == kFinishedMissions)
    SetView(index == 1 ? kFinishedMissions : kCurrentMissions);
  else if (m_view == kNews)
    GetOptions().Settings().mailChime = index == 1 ? 1 : 0;
}

void CNachrichtenListe::Update() {
  if (!IsShown() || !m_entryTemplate) return;
  CHaendler* player = GetPlayerHandle().Get();
  LetterHandler* handler = LetterHandler::Current();
  if (player && handler) {
    bool added = false;
    for (CLetterHandle handle : player->GetLetters()) {
      const CLetterBase* letter = handler->GetElement(handle);
      // The letter handle's value is the entry's id, so FindEntry lets repeated updates add only
      // letters not yet listed.
      const int id = int(handle.GetValue());
      if (!letter || !BelongsTo(*letter, m_view) || FindEntry(id)) continue;
      CNewsListEntry record;
      letter->GetText(record.text);
      letter->GetHeader(record.header);
      letter->GetSenderText(record.sender);
      record.date = NLogbook::DayOf(letter->GetDeliveryTime());
      AddNewsEntry(id, record);
      added = true;
    }
    if (added) Refresh();
  }
  ShowEmptyMessage();
}

void CNachrichtenListe::AddNewsEntry(int id, const CNewsListEntry& record) {
  // When AddEntry refuses the id, the remove button is not set up and the empty message is left as
  // it was.
  if (!AddEntry(id, new CNewsListEntry(record), true, false)) return;
  if (auto* remove = dynamic_cast<CIconButton*>(FindEntryControl(id, "LON_BtnRemove"))) {
    // Only news and finished missions can be deleted; in the current missions view the button
    // stays hidden.
    remove->Show(m_view == kNews || m_view == kFinishedMissions);
    remove->SetIcon(0, kBin, nullptr, true, true);
    remove->SetTTip(NLogbook::kOptionalTooltips, Text("IDT_LOG_EINTRAG_LOESCHEN"));
    remove->ConnectClicked([this, id] { DeleteEntry(id); });
  }
  ShowEmptyMessage();
}

void CNachrichtenListe::DeleteEntry(int id) {
  RemoveEntry(id, true);
  const CLetterHandle handle(static_cast<uint32_t>(id));
  // The handle leaves the mailbox with the letter, so that no save keeps a handle of nothing.
  if (CHaendler* player = GetPlayerHandle().Get()) player->GetLetters().Remove(handle);
  // The handler's element is removed only when it still holds one for that handle.
  if (LetterHandler* handler = LetterHandler::Current(); handler && handler->GetElement(handle))
    handler->RemoveElement(handle);
  ShowEmptyMessage();
}

void CNachrichtenListe::ShowEmptyMessage() {
  // Both controls must be on the page; ShowControl throws when one is missing.
  const bool empty = Entries().empty();
  NLogbook::ShowControl("LON_NoEntry_1", empty);
  NLogbook::ShowControl("LON_Image", empty);
}

void CNachrichtenListe::SortEntries() {
  // Newest first by calendar day; letters of the same day compare equal and keep whatever order
  // ReorderEntries gives them.
  ReorderEntries([](const CScrollListEntry* a, const CScrollListEntry* b) {
    return NLogbook::IsLater(static_cast<const CNewsListEntry*>(a)->date, static_cast<const CNewsListEntry*>(b)->date);
  });
}

void CNachrichtenListe::FillEntry(CScrollListEntry* entry) {
  const auto* record = static_cast<const CNewsListEntry*>(entry);
  auto text = [&](const char* name) { return dynamic_cast<NPlexa::CTextBox*>(FindEntryControl(entry->id, name)); };
  if (auto* date = text("LON_TmplDate")) date->SetText(DateText(SDate{record->date.year, record->date.day, record->date.month}));
  if (auto* caption = text("LON_TmplCaption")) caption->SetText(record->header);
  if (auto* sender = text("LON_TmplLoka")) sender->SetText(record->sender);
  if (auto* body = dynamic_cast<NPlexa::CTextBoxEx*>(FindEntryControl(entry->id, "LON_TmplText"))) {
    body->SetText(record->text);
    // The body grows, or shrinks for a shorter text, to its text height, and the entry's drawable
    // by the same amount: a text 120 high in a box 60 high grows both by 60.
    const int grow = body->GetTextHeight() - body->Height();
    body->SetSize(body->Width(), body->Height() + grow);
    if (entry->drawable) entry->drawable->SetSize(entry->drawable->Width(), entry->drawable->Height() + grow);
  }
}
