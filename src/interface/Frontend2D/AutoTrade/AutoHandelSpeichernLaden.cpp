/*
 * Runs the route files window: it lists the route files of the user's automatic route folder and
 * saves, loads or deletes them depending on the mode. Setup binds the controls, counts one more
 * open window with the game menu and pushes an input lock; Close undoes both and then resets the
 * controls. FillList rebuilds every row from the folder, and SortEntries orders the rows and
 * colours each one by its position, leaving the selected row's look alone. Failures and questions
 * switch off selection until CloseBox closes their box.
 */
#include "Frontend2D/AutoTrade/AutoHandelSpeichernLaden.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "Base/DateText.h"
#include "Base/TextFormat.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "plexa/Button.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/EditBox.h"
#include "plexa/Event.h"
#include "plexa/SkarnelClient.h"
#include "plexa/StringManager.h"
#include "plexa/Text.h"
#include "plexa/TextBoxEx.h"
#include "win/Files.h"
#include "win/Folders.h"

namespace {
// Looks up the localized text of a key through the string manager.
std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }

// The row's text parts, whose colour follows the row's look.
constexpr const char* kEntryParts[] = {"AHS_TxtRoute", "AHS_TxtDate", "AHS_Uhrzeit"};

struct SModeLook {
  const char* action;
  const char* caption;
  bool edit;
  const char* list;
};
// Indexed by EMode: save is 0, load is 1, delete is 2. Only save shows the name edit, and only
// save uses the small list, which leaves room for that edit.
constexpr SModeLook kModes[] = {
    {"IDCV_SPEICHERN", "IDCV_HANDELSROUTE_SPEICHERN", true, "AHS_List_Small"},
    {"IDCV_LADEN", "IDCV_HANDELSROUTE_LADEN", false, "AHS_List_Ext"},
    {"IDCV_LOESCHEN", "IDCV_HANDELSROUTE_LOESCHEN", false, "AHS_List_Ext"},
};
// The parts shown and hidden together with the name box.
constexpr const char* kEditParts[] = {"AHS_EditBg", "AHS_EditCap_00", "AHS_EditCap_01"};
}  // namespace

CAutoHandelSpeichernLaden::CAutoHandelSpeichernLaden() = default;

CAutoHandelSpeichernLaden::~CAutoHandelSpeichernLaden() = default;

// Any other key gives kModeNone, which SetMode refuses.
int32_t CAutoHandelSpeichernLaden::ModeOfTab(int32_t key) {
  switch (key) {
    case kTabSave: return kModeSave;
    case kTabLoad: return kModeLoad;
    case kTabDelete: return kModeDelete;
    default: return kModeNone;
  }
}

std::string CAutoHandelSpeichernLaden::RouteFilePath(const std::string& name) {
  return UserFilePath(USERFILE_AUTOROUTE, name, CAutoTradeLogic::kFileEnding);
}

// A route of another case is taken for the same route (asked for, then replaced); a name is
// never read as a pattern.
bool CAutoHandelSpeichernLaden::RouteFileExists(const std::string& name) {
  const std::string path = RouteFilePath(name);
  // An empty path stands for a name that cannot be a file name; no file is reported for it.
  if (path.empty()) return false;
  // The exact path is checked first; only when it is absent is the folder listed and each name
  // compared through SameFileName.
  if (win::FileExists(path)) return true;
  std::vector<SUserFileEntry> files;
  ListUserFiles(USERFILE_AUTOROUTE, CAutoTradeLogic::kFileEnding, files);
  return std::any_of(files.begin(), files.end(), [&name](const SUserFileEntry& f) { return SameFileName(f.name, name); });
}

bool CAutoHandelSpeichernLaden::DeleteRouteFile(const std::string& name) {
  const std::string path = RouteFilePath(name);
  // An empty path never reaches the delete call and is reported as a failure.
  return !path.empty() && win::DeleteFileA(path.c_str());
}

void CAutoHandelSpeichernLaden::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kScreenFile);
  // m_counted records that this window raised the count, so Close lowers it at most once.
  if (m_menu) {
    m_menu->ChangeOpenCount(true);
    m_counted = true;
  }
  m_area = FindControl("AHS_ScrollDrawable", "CScrollObject");
  m_slider = FindControl<NPlexa::CSlider>("AHS_Scrollbar", "CSlider");
  m_nameBox = FindControl<NPlexa::CEditBox>("AHS_EditBox", "CEditBox");
  m_action = FindControl<NPlexa::CButton>("AHS_ActionBtn", "CButton");
  m_listBg = FindAnyControl("AHS_ListBg");
  for (const char* part : {"AHS_ListBg", "AHS_List_Small", "AHS_List_Ext", kEditParts[0], kEditParts[1], kEditParts[2]})
    if (!FindAnyControl(part)) ThrowControlMissing(part);
  FindControl("AHS_Caption", "CTextBox");
  FindControl("AHS_BoxMsgBg", "CStatic");
  FindControl("AHS_BoxMsgTxt", "CTextBoxEx");
  m_nameBox->NAllowedChars(Text("ID_SONDERZEICHEN"));
  m_action->ConnectClicked([this] { OnAction(); });
  SetLayout(0, NPlexa::CPoint{0, 0}, true, 0, false);
  SetScrollArea(m_area, m_slider);

  // The row template and row looks are loaded once; m_looks supplies the colours per row and for
  // the selected row.
  m_entryTemplate = LoadEntryTemplate(kEntryFile, "AHS", m_looks);

  // Enter saves with the overwrite question, the same as the action button in save mode.
  m_nameBox->SignalEnter().connect([this] { SaveRoute(true); });
  SetEntrySlot([this](CScrollListEntry*) {
    // Only in load mode does activating a selected row load it at once.
    if (m_mode == kModeLoad && Selected()) LoadSelectedRoute();
  });
  // The lock pushed here is popped in Close under the same kInputLock key.
  if (CGameScreen* screen = GetGameScreen()) screen->PushInputLock(kInputLock);
  FillList();
}

void CAutoHandelSpeichernLaden::Close() {
  // The steps run in reverse of Setup; ResetControls also turns the hotkeys back on if the name
  // box had turned them off.
  if (CGameScreen* screen = GetGameScreen()) screen->PopInputLock(kInputLock);
  if (m_menu && m_counted) m_menu->ChangeOpenCount(false);
  m_counted = false;
  if (m_nameBox) m_nameBox->KillFocus();
  ResetControls();
  CScrollListControl::Close();
}

void CAutoHandelSpeichernLaden::ResetControls() {
  // If the window closes while the name box holds focus, the hotkeys it switched off are switched
  // on again here.
  if (m_hotkeysOff)
    if (CHotkeyTable* hotkeys = GetHotkeyTable()) hotkeys->Enable(true);
  m_hotkeysOff = false;
  CScrollListControl::ResetControls();
  m_area = m_entryTemplate = m_listBg = nullptr;
  m_slider = nullptr;
  m_nameBox = nullptr;
  m_action = nullptr;
  m_looks = {};
  // m_mode goes back to none, so the next SetMode applies even with the same mode as before.
  m_mode = kModeNone;
}

void CAutoHandelSpeichernLaden::ObjectGone(NPlexa::CObject* object) {
  Forget(m_area, object);
  Forget(m_slider, object);
  Forget(m_entryTemplate, object);
  Forget(m_nameBox, object);
  Forget(m_action, object);
  m_looks.Forget(object);
  Forget(m_listBg, object);
  CScrollListControl::ObjectGone(object);
}

void CAutoHandelSpeichernLaden::SetMode(int32_t mode) {
  // Repeating the current mode changes nothing, so a second click on a tab keeps focus and list as
  // they are. Without a screen the mode stays unchanged, so a later call with the same mode still
  // applies it.
  if (mode < kModeSave || mode > kModeDelete || mode == m_mode || !GetScreen()) return;
  m_mode = mode;
  const SModeLook& look = kModes[mode];
  for (const char* part : kEditParts)
    if (NPlexa::CDrawable* d = FindAnyControl(part)) d->Show(look.edit);
  if (m_nameBox) m_nameBox->Show(look.edit);
  // The list area takes the rectangle of the mode's list part.
  if (NPlexa::CDrawable* list = FindAnyControl(look.list)) SetListRect(list->Rect());
  if (look.edit && m_nameBox) m_nameBox->SetFocus();
  EnableSelection(true);
  if (m_action) m_action->SetCaption(Text(look.action));
  if (auto* caption = dynamic_cast<NPlexa::CTextBox*>(FindAnyControl("AHS_Caption"))) caption->SetText(Text(look.caption));
}

void CAutoHandelSpeichernLaden::Update() {
  if (!IsShown()) return;
  // Refills only while the window is shown.
  FillList();
}

void CAutoHandelSpeichernLaden::AddFile(const std::string& name, const FileDateTime& time) {
  auto* entry = new CAutoTradeFileEntry;
  entry->name = name;
  entry->time = time;
  // Ids come from a counter that only grows, so a new row never reuses the id of a removed one.
  AddEntry(m_nextId++, entry, true, false);
}

void CAutoHandelSpeichernLaden::FillList() {
  ClearEntries();
  // Selection comes back on here in case a message box had switched it off.
  EnableSelection(true);
  std::vector<SUserFileEntry> found;
  ListUserFiles(USERFILE_AUTOROUTE, CAutoTradeLogic::kFileEnding, found);
  for (const SUserFileEntry& file : found) AddFile(file.name, file.time);
  Refresh();
  ShowEmptyMessage();
}

void CAutoHandelSpeichernLaden::ShowEmptyMessage() {
  // The empty message parts show only when the list has no rows.
  const bool empty = Entries().empty();
  for (const char* part : {"AHS_BoxMsgBg", "AHS_BoxMsgTxt"})
    if (NPlexa::CDrawable* d = FindAnyControl(part)) d->Show(empty);
}

void CAutoHandelSpeichernLaden::SortEntries() {
  // Newest first; equal times by name, so the order never depends on the folder's.
  ReorderEntries([](const CScrollListEntry* a, const CScrollListEntry* b) {
    const auto* x = static_cast<const CAutoTradeFileEntry*>(a);
    const auto* y = static_cast<const CAutoTradeFileEntry*>(b);
    // A larger key comes first; with equal keys the name decides, so "A" comes before "B".
    if (x->time.Key() != y->time.Key()) return x->time.Key() > y->time.Key();
    return x->name < y->name;
  });
  const auto& entries = Entries();
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i] != Selected()) ApplyLook(entries[i], m_looks.ForRow(i));
}

void CAutoHandelSpeichernLaden::ApplyLook(CScrollListEntry* entry, NPlexa::CTextBox* look) {
  if (!entry || !look) return;
  if (NPlexa::CDrawable* bg = FindEntryControl(entry->id, "AHS_Bg")) bg->SetFillColor(look->FillColor());
  for (const char* part : kEntryParts)
    if (auto* box = dynamic_cast<NPlexa::CTextBox*>(FindEntryControl(entry->id, part)))
      box->SetTextColor(look->GetTextColor());
}

void CAutoHandelSpeichernLaden::FillEntry(CScrollListEntry* entry) {
  const auto* file = static_cast<const CAutoTradeFileEntry*>(entry);
  if (auto* box = dynamic_cast<NPlexa::CTextBox*>(FindEntryControl(entry->id, "AHS_TxtRoute")))
    box->SetText(NPlexa::Utf8ToUtf16(file->name));
  if (auto* box = dynamic_cast<NPlexa::CTextBox*>(FindEntryControl(entry->id, "AHS_TxtDate")))
    box->SetText(DateTextNumeric(file->time.day, file->time.month, file->time.year));
  if (auto* box = dynamic_cast<NPlexa::CTextBox*>(FindEntryControl(entry->id, "AHS_Uhrzeit")))
    box->SetText(TimeText(file->time.hour, file->time.minute));
}

void CAutoHandelSpeichernLaden::OnEntrySelected(CScrollListEntry* entry) {
  ApplyLook(entry, m_looks.selected);
  if (m_nameBox) m_nameBox->SetText(NPlexa::Utf8ToUtf16(static_cast<CAutoTradeFileEntry*>(entry)->name));
}

void CAutoHandelSpeichernLaden::OnEntryDeselected(CScrollListEntry* entry) {
  const int index = IndexOf(entry);
  // A row that is no longer in the list (index -1) is left alone.
  if (index >= 0) ApplyLook(entry, m_looks.ForRow(static_cast<size_t>(index)));
}

void CAutoHandelSpeichernLaden::OnAction() {
  switch (m_mode) {
    // Saving needs no selected row: the name comes from the name box.
    case kModeSave: SaveRoute(true); break;
    case kModeLoad:
      if (Selected()) LoadSelectedRoute();
      break;
    case kModeDelete:
      if (Selected()) DeleteSelectedRoute();
      break;
    default: break;
  }
}

void CAutoHandelSpeichernLaden::Refocus() {
  if (m_nameBox && m_mode == kModeSave) m_nameBox->SetFocus();
}

void CAutoHandelSpeichernLaden::CloseBox(CGenericDialog* box) {
  if (m_menu) m_menu->CloseMessageBoxLater(box);
  // Gives back the selection that was switched off while the box was open.
  EnableSelection(true);
}

void CAutoHandelSpeichernLaden::ShowFailure(const char* caption, const char* text) {
  EnableSelection(false);
  if (!m_menu) return;
  if (CGenericDialog* box = m_menu->ShowMessageBox(Text(caption), Text(text), true, false, this))
    box->AddButton(2, Text("IDCV_OK"), true, [this, box] { CloseBox(box); });
}

void CAutoHandelSpeichernLaden::SaveRoute(bool ask) {
  CKonvoi* convoy = m_convoy.Get();
  if (!convoy || !m_nameBox) return;
  const std::u16string typed = m_nameBox->Text();
  // With an empty name nothing is written; focus goes back to the box.
  if (typed.empty()) {
    m_nameBox->SetFocus();
    return;
  }
  const std::string name = NPlexa::Utf16ToUtf8(typed);
  // With ask set, an existing name only raises the question; Yes calls SaveRoute(false), which
  // skips this check and writes the file.
  if (ask && RouteFileExists(name)) {
    EnableSelection(false);
    if (m_menu) {
      const std::u16string question = NPlexa::g_pStringMgr->Format("IDCV_AHS_UEBERSCHREIBEN", {typed});
      if (CGenericDialog* box =
              m_menu->ShowMessageBox(Text("IDCV_HANDELSROUTE_SPEICHERN"), question, true, false, this)) {
        box->AddButton(2, Text("IDCV_JA"), true, [this, box] {
          CloseBox(box);
          SaveRoute(false);
        });
        box->AddButton(2, Text("IDCV_NEIN"), true, [this, box] { CloseBox(box); });
      }
    }
    Refocus();
    return;
  }
  // A name that cannot be a file name is refused as a failed save: it never becomes a path.
  const std::string path = RouteFilePath(name);
  const CAutoTradeLogic* route = convoy->GetAutoTradeRoute();
  // An empty path, a missing route and a failed write all end in the same failure box.
  if (path.empty() || !route || !route->SaveRouteFile(path)) {
    ShowFailure("IDCV_HANDELSROUTE_SPEICHERN", "IDCV_AHS_NAME_SAVE_FAILED");
    Refocus();
    return;
  }
  // The route replaces one of the same name in another case: where the folder tells the two
  // apart, the other file goes too, so the list and the folder agree.
  std::vector<int> replaced;
  for (CScrollListEntry* entry : Entries()) {
    const std::string& other = static_cast<CAutoTradeFileEntry*>(entry)->name;
    if (!SameFileName(other, name)) continue;
    replaced.push_back(entry->id);
    std::error_code error;
    const std::string otherPath = RouteFilePath(other);
    // If equivalent reports an error, for example because the other file does not exist, nothing
    // is deleted.
    if (other != name && !std::filesystem::equivalent(otherPath, path, error) && !error) DeleteRouteFile(other);
  }
  // Rows are removed after the loop so the list is not changed while it is being walked.
  for (int id : replaced) RemoveEntry(id, false);
  FileDateTime time;
  // The row shows the time read back from the file just written.
  FileLocalTime(path, time);
  AddFile(name, time);
  Refresh();
  ShowEmptyMessage();
  Refocus();
}

void CAutoHandelSpeichernLaden::LoadSelectedRoute() {
  CKonvoi* convoy = m_convoy.Get();
  CAutoTradeFileEntry* file = SelectedFile();
  if (!convoy || !file) return;
  CAutoTradeLogic* route = convoy->GetAutoTradeRoute();
  const std::string path = RouteFilePath(file->name);
  // A missing route or path is treated as a read failure.
  const int32_t result =
      route && !path.empty() ? route->LoadRouteFile(path) : int32_t{CAutoTradeLogic::kReadFailed};
  // Only kReadChanged adds a note after closing; any other result that is not a failure closes
  // silently.
  if (result == CAutoTradeLogic::kReadFailed) {
    ShowFailure("IDCV_HANDELSROUTE_LADEN", "IDCV_AHS_NAME_LOAD_FAILED");
    return;
  }
  // The menu is copied first; the button's lambda captures it and not this window.
  CGameMenu* menu = m_menu;
  // The close request may end this window: nothing of it is touched afterwards.
  RequestClose();
  if (result == CAutoTradeLogic::kReadChanged && menu)
    if (CGenericDialog* box =
            menu->ShowMessageBox(Text("IDCV_HANDELSROUTE_LADEN"), Text("IDCV_AHS_NAME_LOAD_MODIFIED"), true, false))
      box->AddButton(2, Text("IDCV_OK"), true, [menu, box] { menu->CloseMessageBoxLater(box); });
}

void CAutoHandelSpeichernLaden::DeleteSelectedRoute() {
  CAutoTradeFileEntry* file = SelectedFile();
  if (!file) return;
  // If the delete fails, the row stays in the list.
  if (!DeleteRouteFile(file->name)) {
    ShowFailure("IDCV_HANDELSROUTE_LOESCHEN", "IDCV_AHS_NAME_DELETE_FAILED");
    return;
  }
  // The row is removed only after the file is gone.
  RemoveEntry(file->id, true);
  ShowEmptyMessage();
}

bool CAutoHandelSpeichernLaden::EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) {
  if (!event || !IsShown()) return false;
  // Focus gain switches the hotkeys off and focus loss switches them on; m_hotkeysOff lets
  // ResetControls switch them back on after a close while the box still has focus.
  if (m_nameBox && target == m_nameBox) {
    // Typing a name must not reach the game's shortcut keys.
    if (event->Type() == NPlexa::EVENT_FOCUS_GAINED || event->Type() == NPlexa::EVENT_FOCUS_LOST) {
      m_hotkeysOff = event->Type() == NPlexa::EVENT_FOCUS_GAINED;
      if (CHotkeyTable* hotkeys = GetHotkeyTable()) hotkeys->Enable(!m_hotkeysOff);
    }
  }
  // A right click closes the window, unless one of its questions is open over it.
  const bool boxOpen = m_menu && !m_menu->MessageBoxes().empty();
  if (!boxOpen && event->Type() == NPlexa::EVENT_MOUSE_DOWN &&
      (static_cast<NPlexa::CMouseEvent*>(event)->Buttons() & NPlexa::MOUSE_RIGHT)) {
    RequestClose();
    // Returning true keeps the click from reaching anything else.
    return true;
  }
  // All other events go to the scroll list.
  return CScrollListControl::EventFilter(target, event);
}
