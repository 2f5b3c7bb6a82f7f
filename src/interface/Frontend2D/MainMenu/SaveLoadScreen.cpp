/*
 * Runs the save and load page as a scroll list of the save folder's games, one CSavegameListItem
 * per file. Setup loads the screen and fills the list, and selecting an entry reads its header
 * once and shows it in the info panel. Save, Load and Delete first ask through the menu's message
 * box and then call themselves again with ask false from the Yes button. m_active gates the
 * reordering and the plank buttons, and m_noticeTimer hides the notice line again after a save.
 */
#include "Frontend2D/MainMenu/SaveLoadScreen.h"

#include <algorithm>
#include <cstring>

#include "Base/DateText.h"
#include "Base/TextFormat.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MainMenuScreen.h"
#include "Frontend2D/MainMenu/MenuBoard.h"
#include "Frontend2D/MainMenu/SavegameInfoPanel.h"
#include "Simulation/GameInfo.h"
#include "Synchronisation/SaveFile.h"
#include "Synchronisation/Synchronisation.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/EditBox.h"
#include "plexa/SkarnelClient.h"
#include "plexa/Text.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"
#include "win/Files.h"
#include "win/Folders.h"

namespace {
std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }
}  // namespace

bool SavegameOrder(const std::string& nameA, const FileDateTime& timeA, const std::string& nameB,
                   const FileDateTime& timeB) {
  // Compares the time keys first, so a later file sorts before an earlier one; only when the keys
  // are equal are the names compared, so "a" comes before "b".
  if (timeA.Key() != timeB.Key()) return timeA.Key() > timeB.Key();
  return nameA < nameB;
}

CSavegameListItem::~CSavegameListItem() = default;

CSaveLoadScreen::CSaveLoadScreen(CMainMenu* menu) : m_menu(menu) {}

CSaveLoadScreen::~CSaveLoadScreen() { RemoveNoticeTimer(); }

CSavegameListItem* CSaveLoadScreen::SelectedItem() const { return static_cast<CSavegameListItem*>(Selected()); }

NPlexa::CDrawable* CSaveLoadScreen::EntryControl(CScrollListEntry* entry, const char* name) {
  return entry ? FindEntryControl(entry->id, name) : nullptr;
}

void CSaveLoadScreen::Setup(NPlexa::CObject* parent) {
  // FindControl and LoadEntryTemplate are only reached after the screen file has been set up.
  SetupFromFile(parent, kScreenFile);
  auto* slider = FindControl<NPlexa::CSlider>("SGO_ScrollBar", "CSlider");
  NPlexa::CDrawable* area = FindControl("SGO_ScrollDrawable", "CScrollObject");
  m_nameBox = FindControl<NPlexa::CEditBox>("SGO_EditBox", "CEditBox");
  m_nameBox->NAllowedChars(Text("ID_SONDERZEICHEN"));
  SetLayout(0, NPlexa::CPoint{0, 0}, true, 0, false);
  SetScrollArea(area, slider);

  // The entry template and the row looks fill m_looks, which ApplyLook uses for ordinary, selected
  // and per-row looks.
  m_entryTemplate = LoadEntryTemplate(kEntryFile, "SLE", m_looks);

  // Any edit to the name re-checks the save plank, because that plank needs a non-empty name.
  m_nameBox->SignalChanged().connect([this] { UpdateBoardButton(CMainMenu::BUTTON_SAVE); });
  m_nameBox->SignalEnter().connect([this] { Save(true, u""); });
  SetEntrySlot(sigc::mem_fun(*this, &CSaveLoadScreen::OnActivate));

  // Shown while the folder is read; FillList then hides it, or replaces it with the
  // nothing-to-load text.
  ShowNotice(true, Text("IDCV_MM_READING_SAVES"));
  // While m_active is false, SortEntries does not reorder, so entries added by FillList keep the
  // order ListSavegames sorted them into; FillList sets it true again at its end.
  m_active = false;
  FillList();
  EnableSelection(true);
  // In a running game the name box gets focus at once, so a name can be typed without clicking.
  if (m_menu && m_menu->IsInGame()) m_nameBox->SetFocus();
  SetKeyboardNavigation(true);
}

void CSaveLoadScreen::Close() {
  if (m_nameBox) m_nameBox->KillFocus();
  SetKeyboardNavigation(true);
  ResetControls();
  CScrollListControl::Close();
}

void CSaveLoadScreen::ResetControls() {
  // The timer is removed before the pointers are dropped, so OnTimer cannot reach the notice
  // controls of a closed screen.
  RemoveNoticeTimer();
  CScrollListControl::ResetControls();
  m_entryTemplate = nullptr;
  m_nameBox = nullptr;
  m_looks = {};
}

void CSaveLoadScreen::ObjectGone(NPlexa::CObject* object) {
  // Hands each held control pointer and the row looks to Forget with the destroyed object before
  // the base class does its own part.
  Forget(m_entryTemplate, object);
  Forget(m_nameBox, object);
  m_looks.Forget(object);
  CScrollListControl::ObjectGone(object);
}

void CSaveLoadScreen::RemoveNoticeTimer() {
  // Zero means that no notice timer is running.
  if (!m_noticeTimer) return;
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context())
    client->GetTimerManager().RemoveTimer(m_noticeTimer);
  // Reset even without a context, so a later save starts a fresh timer.
  m_noticeTimer = 0;
}

void CSaveLoadScreen::ShowNotice(bool show, const std::u16string& text) {
  auto* bg = FindControl<NPlexa::CStatic>("SGO_HInweis_bg", "CStatic");
  auto* line = FindControl<NPlexa::CTextBoxEx>("SGO_Hinweis_txt", "CTextBoxEx");
  bg->Show(show);
  line->Show(show);
  // The text is set even when hiding, so callers pass u"" to clear it.
  line->SetText(text);
}

void CSaveLoadScreen::ShowNameEdit(bool show) {
  if (!m_nameBox) return;
  m_nameBox->Show(show);
  // The box can be visible yet disabled while the list is inactive.
  m_nameBox->Enable(show && m_active);
}

void CSaveLoadScreen::UpdateBoardButton(uint32_t id) {
  if (!m_board || !m_menu) return;
  CSavegameListItem* item = SelectedItem();
  switch (id) {
    // Delete needs a selected entry and an active list.
    case CMainMenu::BUTTON_DELETE: m_board->EnableButton(int32_t(id), item && m_active); break;
    case CMainMenu::BUTTON_SAVE:
      // Save needs a non-empty typed name, the menu's permission to save and an active list; the
      // selection does not matter.
      m_board->EnableButton(int32_t(id), m_nameBox && !m_nameBox->Text().empty() && m_menu->IsSaveAllowed() && m_active);
      break;
    case CMainMenu::BUTTON_LOAD:
      // Only a save whose header could be read can be loaded.
      m_board->EnableButton(int32_t(id), item && item->summary && m_menu->IsLoadAllowed() && m_active);
      break;
    default: break;
  }
}

void CSaveLoadScreen::ListSavegames(std::vector<SavegameFileEntry>& out) {
  ListUserFiles(USERFILE_SAVE, kExtension, out);
  // ListUserFiles gives no order, so the list is sorted here with the same rule SortEntries uses.
  std::sort(out.begin(), out.end(), [](const SavegameFileEntry& a, const SavegameFileEntry& b) {
    return SavegameOrder(a.name, a.time, b.name, b.time);
  });
}

bool CSaveLoadScreen::SavegameExists(const std::string& name) {
  std::string path;
  // The name is checked before it is turned into a path, so an unusable name never reaches the
  // file system.
  return IsUsableFileName(name) && SaveGamePath(name, path) && win::FileExists(path);
}

bool CSaveLoadScreen::DeleteSavegameFile(const std::string& name) {
  std::string path;
  return IsUsableFileName(name) && SaveGamePath(name, path) && win::DeleteFileA(path.c_str());
}

void CSaveLoadScreen::AddSavegame(const std::string& name) {
  auto* item = new CSavegameListItem;
  item->name = name;
  std::string path;
  // When no path can be built, the item keeps a default time and still appears in the list.
  if (SaveGamePath(name, path)) FileLocalTime(path, item->time);
  // Ids count up from 1 and are never reused, so a removed entry's id cannot reach a newer entry.
  AddEntry(m_nextId++, item, true, true);
}

void CSaveLoadScreen::FillList() {
  ClearEntries();
  std::vector<SavegameFileEntry> found;
  ListSavegames(found);
  for (const SavegameFileEntry& entry : found) AddSavegame(entry.name);
  if (found.empty())
    ShowNotice(true, Text("IDCV_MM_NOTHING_TO_LOAD"));
  else
    ShowNotice(false, u"");
  // The planks are re-evaluated for the fresh list, which has no selection yet.
  for (int32_t id : {CMainMenu::BUTTON_LOAD, CMainMenu::BUTTON_SAVE, CMainMenu::BUTTON_DELETE})
    UpdateBoardButton(uint32_t(id));
  m_active = true;
}

void CSaveLoadScreen::ApplyLook(CScrollListEntry* entry, NPlexa::CDrawable* look) {
  CopyLook(entry, look, {"SLE_TxtName", "SLE_TxtDate", "SLE_Uhrzeit"});
}

void CSaveLoadScreen::SortEntries() {
  if (m_active)
    ReorderEntries([](const CScrollListEntry* a, const CScrollListEntry* b) {
      const auto* x = static_cast<const CSavegameListItem*>(a);
      const auto* y = static_cast<const CSavegameListItem*>(b);
      return SavegameOrder(x->name, x->time, y->name, y->time);
    });
  // Every row except the selected one gets the look for its index; the selected row keeps the look
  // OnEntrySelected gave it.
  const auto& entries = Entries();
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i] != Selected()) ApplyLook(entries[i], m_looks.ForRow(i));
}

void CSaveLoadScreen::FillEntry(CScrollListEntry* entry) {
  const auto* item = static_cast<const CSavegameListItem*>(entry);
  std::u16string name = NPlexa::Utf8ToUtf16(item->name);
  if (name.size() > kNameBytes) name.resize(kNameBytes);
  if (auto* box = dynamic_cast<NPlexa::CTextBox*>(EntryControl(entry, "SLE_TxtName"))) box->SetText(name);
  if (auto* box = dynamic_cast<NPlexa::CTextBox*>(EntryControl(entry, "SLE_TxtDate")))
    box->SetText(DateTextNumeric(item->time.day, item->time.month, item->time.year));
  if (auto* box = dynamic_cast<NPlexa::CTextBox*>(EntryControl(entry, "SLE_Uhrzeit")))
    box->SetText(TimeText(item->time.hour, item->time.minute));
}

void CSaveLoadScreen::OnEntrySelected(CScrollListEntry* entry) {
  auto* item = static_cast<CSavegameListItem*>(entry);
  ApplyLook(entry, m_looks.selected);
  UpdateBoardButton(CMainMenu::BUTTON_DELETE);
  // Only when saving is possible is the chosen entry's name copied into the box, so that saving
  // again overwrites that file.
  if (m_nameBox && m_nameBox->IsVisible()) {
    if (auto* box = dynamic_cast<NPlexa::CTextBox*>(EntryControl(entry, "SLE_TxtName"))) m_nameBox->SetText(box->Text());
    UpdateBoardButton(CMainMenu::BUTTON_SAVE);
  }
  // The header is read here before the load plank is checked, because loading needs item->summary.
  UpdateInfoPanel(item);
  UpdateBoardButton(CMainMenu::BUTTON_LOAD);
}

void CSaveLoadScreen::OnEntryDeselected(CScrollListEntry* entry) {
  const auto& entries = Entries();
  const auto it = std::find(entries.begin(), entries.end(), entry);
  // The row's index is looked up so that it returns to the same look SortEntries gives it.
  if (it != entries.end()) ApplyLook(entry, m_looks.ForRow(static_cast<size_t>(it - entries.begin())));
  UpdateBoardButton(CMainMenu::BUTTON_LOAD);
  UpdateBoardButton(CMainMenu::BUTTON_DELETE);
  UpdateInfoPanel(nullptr);
}

void CSaveLoadScreen::UpdateInfoPanel(CSavegameListItem* item) {
  CMainMenuScreen* stage = m_menu ? m_menu->Screen() : nullptr;
  if (!item) {
    // When the deselection is part of moving to another entry, the panel stays so the new
    // selection can refill it.
    if (stage && !IsChangingSelection()) stage->HideInfoPanel(true);
    return;
  }
  if (stage) stage->ShowInfoPanel(m_infoPanel, CMainMenuScreen::PANEL_ADD_INFO);
  // The header is read only once per item; a failed read leaves summary empty, so the next
  // selection tries again and the panel shows its invalid line meanwhile.
  if (!item->summary) {
    auto summary = std::make_unique<CGameInfo>();
    // Browsing never touches the player's logo: the header's logo stays in memory.
    if (GetSynchronisation().ReadSaveSummary(item->name, *summary, false)) item->summary = std::move(summary);
  }
  if (m_infoPanel) m_infoPanel->Fill(item->name, item->summary.get());
}

void CSaveLoadScreen::CloseQuestion() {
  // Used by No and OK buttons: the list becomes selectable again and the message box closes.
  EnableSelection(true);
  if (m_menu) m_menu->CloseMessage();
}

void CSaveLoadScreen::Save(bool ask, const std::u16string& typed) {
  if (!m_menu || !m_menu->IsSaveAllowed() || !m_nameBox) return;
  m_nameBox->KillFocus();
  m_nameBox->SetFocus();
  // An empty typed argument, as from the Yes button, means the name is read from the box again.
  const std::u16string name = typed.empty() ? m_nameBox->Text() : typed;
  if (name.empty()) return;
  // With a question already open, a second request is dropped rather than stacking a message.
  if (ask && m_menu->HasMessage()) return;
  const std::string narrow = NPlexa::Utf16ToUtf8(name);
  const bool usable = IsUsableFileName(narrow);
  // Only an existing file is asked about; a new name, or an unusable one, goes straight on to the
  // save attempt.
  if (ask && usable && SavegameExists(narrow)) {
    EnableSelection(false);
    if (CGenericDialog* box = m_menu->ShowMessage(Text("IDCV_SGO_UEBERSCHREIBEN"))) {
      box->AddButton(2, Text("IDCV_JA"), true, [this] { Save(false, u""); });
      box->AddButton(2, Text("IDCV_NEIN"), true, [this] { CloseQuestion(); });
    }
    return;
  }
  EnableSelection(true);
  m_menu->CloseMessage();
  // An unusable name is reported with the same failure message as a failed write.
  if (!usable || !GetSynchronisation().SaveGame(narrow)) {
    EnableSelection(false);
    if (CGenericDialog* box = m_menu->ShowMessage(Text("IDCV_SOG_SPEICHERN_MISSLUNGEN")))
      box->AddButton(2, Text("IDCV_OK"), true, [this] { CloseQuestion(); });
    return;
  }
  ShowNotice(true, Text("IDCV_MM_GESPEICHERT"));
  RemoveNoticeTimer();
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context())
    m_noticeTimer = client->GetTimerManager().SetTimer(this, kNoticeMilliseconds, false);
  GetSynchronisation().ResetAutoSaveTimer();
  // The entry of the file just written makes way for the new one; a save whose name differs
  // only in case stays where the folder keeps it apart.
  for (CScrollListEntry* entry : Entries()) {
    // At most one matching entry is removed, so the list does not show the rewritten file twice.
    if (SameUserFile(USERFILE_SAVE, static_cast<CSavegameListItem*>(entry)->name, narrow, kExtension)) {
      RemoveEntry(entry->id, true);
      break;
    }
  }
  AddSavegame(narrow);
  // The new entry is added, then Refresh redraws the list.
  Refresh();
  // Clearing the box disables the save plank through UpdateBoardButton until a new name is typed.
  m_nameBox->SetText(u"");
  UpdateBoardButton(CMainMenu::BUTTON_SAVE);
}

void CSaveLoadScreen::Delete(bool ask) {
  CSavegameListItem* item = SelectedItem();
  if (!item || !m_menu) return;
  if (ask) {
    if (m_menu->HasMessage()) return;
    EnableSelection(false);
    if (CGenericDialog* box = m_menu->ShowMessage(Text("IDCV_SGO_LOESCHEN"))) {
      box->AddButton(2, Text("IDCV_JA"), true, [this] { Delete(false); });
      box->AddButton(2, Text("IDCV_NEIN"), true, [this] { CloseQuestion(); });
    }
    return;
  }
  EnableSelection(true);
  m_menu->CloseMessage();
  // On success the entry goes; the panel then follows whatever is selected afterwards, or is
  // hidden when nothing is.
  if (DeleteSavegameFile(item->name)) {
    RemoveEntry(item->id, true);
    UpdateInfoPanel(SelectedItem());
    // The last save removed brings back the same notice as an empty folder.
    if (Entries().empty()) ShowNotice(true, Text("IDCV_MM_NOTHING_TO_LOAD"));
    return;
  }
  EnableSelection(false);
  if (CGenericDialog* box = m_menu->ShowMessage(Text("IDCV_SOG_LOESCHEN_MISSLUNGEN")))
    box->AddButton(2, Text("IDCV_OK"), true, [this] { CloseQuestion(); });
}

void CSaveLoadScreen::Load(bool ask) {
  CSavegameListItem* item = SelectedItem();
  if (!item || !m_menu) return;
  if (ask) {
    auto* name = dynamic_cast<NPlexa::CTextBox*>(EntryControl(item, "SLE_TxtName"));
    // Nothing is asked for an entry whose name text is empty.
    if (!name || name->Text().empty() || m_menu->HasMessage()) return;
    EnableSelection(false);
    if (CGenericDialog* box = m_menu->ShowMessage(Text("IDCV_SGO_BEENDEN_LADEN"))) {
      box->AddButton(2, Text("IDCV_JA"), true, [this] { Load(false); });
      box->AddButton(2, Text("IDCV_NEIN"), true, [this] { CloseQuestion(); });
    }
    return;
  }
  // Loading itself is left to the menu, which ends this screen's part.
  m_menu->LoadGame(item->name);
}

void CSaveLoadScreen::OnActivate(CScrollListEntry* entry) {
  auto* item = static_cast<CSavegameListItem*>(entry);
  // Activating an entry whose header could not be read does nothing, just as the load plank stays
  // disabled for it.
  if (!item || !item->summary || !m_menu) return;
  // In a running game the load goes through the question first; from the main menu it starts at
  // once.
  if (m_menu->IsInGame())
    Load(true);
  else
    m_menu->LoadGame(item->name);
}

void CSaveLoadScreen::OnKey(int virtualKey) {
  // Only this key is handled here; it asks before deleting the selection.
  if (virtualKey == 46) Delete(true);
}

void CSaveLoadScreen::OnTimer(NPlexa::CTimerEvent*) {
  ShowNotice(false, u"");
  RemoveNoticeTimer();
}

bool CSaveLoadScreen::EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) {
  // Without a screen or a visible list, events are not filtered at all.
  if (!GetScreen() || !event) return false;
  NPlexa::CDrawable* area = ScrollArea();
  if (!area || !area->IsVisible()) return false;
  if (m_nameBox && target == m_nameBox) {
    // Typing a name does not move the selection.
    if (event->Type() == NPlexa::EVENT_FOCUS_GAINED) SetKeyboardNavigation(false);
    if (event->Type() == NPlexa::EVENT_FOCUS_LOST) SetKeyboardNavigation(true);
  }
  return CScrollListControl::EventFilter(target, event);
}
