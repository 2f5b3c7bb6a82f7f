/*
 * Shows the fifteen changeable actions as a scroll list and lets the player rebind the selected
 * one. Setup builds one entry per action from the entry template. FillEntry writes each entry's
 * name and its current key from the hotkey table, and picks the entry's look. Selecting an entry
 * turns on the menu screen's key capture and sets m_waiting, so EventFilter sends the next key
 * release to HandleKey. Deselecting and Close turn both off again.
 */
#include "Frontend2D/MainMenu/KeyboardOptions.h"

#include "Base/KeyName.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/MainMenu/FrontEndServices.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Frontend2D/MainMenu/MainMenuScreen.h"
#include "plexa/Event.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"

namespace {
// These two child names are used both to find the texts FillEntry writes and to say which parts
// CopyLook restyles.
constexpr const char* kName = "KYB_TxtName";
constexpr const char* kKey = "KYB_TxtKey";
std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }
}  // namespace

// The position in this array is the action id. It is also the entry id and the key id passed to
// the hotkey table.
const char* const CKeyboardOptions::kActionNames[kActions] = {
    "IDCV_SCUT_FAST",   "IDCV_SCUT_REPAIR",      "IDCV_SCUT_TRADE",   "IDCV_SCUT_DOCK",       "IDCV_SCUT_GOUV",
    "IDCV_SCUT_LAGER",  "IDCV_SCUT_KONVOILISTE", "IDCV_SCUT_MARKET",  "IDCV_SCUT_PUB",        "IDCV_SCUT_CHRONIK",
    "IDCV_SCUT_LOGBUCH", "IDCV_SCUT_BAUMEISTER", "IDCV_SCUT_CHURCH",  "IDCV_SCUT_STADT_VERLASSEN", "IDCV_SCUT_FIRE",
};

void CKeyboardOptions::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kScreenFile);
  auto* slider = FindControl<NPlexa::CSlider>("OEE_Shortcut_ScrollBar", "CSlider");
  NPlexa::CDrawable* area = FindControl("OEE_Shortcut_Liste", "CScrollObject");
  SetLayout(0, NPlexa::CPoint{0, 0}, true, 0, false);
  SetScrollArea(area, slider);
  m_entryTemplate = LoadEntryTemplate(kEntryFile, "KYB", m_looks);
  m_disabledLook = FindControl<NPlexa::CTextBox>("KYB_Entry_Disabled", "CTextBox");
  m_disabledLook->Show(false);
  for (int32_t action = 0; action < kActions; ++action) {
    auto* item = new CKeyboardListItem;
    item->name = Text(kActionNames[action]);
    // The entry id is the action index, which is what FillEntry and HandleKey later pass to GetKey
    // and SetKey.
    AddEntry(action, item, true, true);
  }
  EnableSelection(true);
  m_description = FindControl<NPlexa::CTextBoxEx>("OEE_Description", "CTextBoxEx");
}

void CKeyboardOptions::Close() {
  // Capture is switched off before the page goes, so the menu screen does not keep swallowing keys
  // after the list is gone.
  SetKeyCapture(false);
  m_waiting = false;
  // m_menu may be null, and the tooltip refresh runs only when the menu is open over a game.
  if (m_menu && m_menu->IsInGame())
    if (IFrontEndGame* game = GetFrontEndServices().game) game->RefreshShortcutTooltips();
  ResetControls();
  CScrollListControl::Close();
}

void CKeyboardOptions::ResetControls() {
  m_entryTemplate = nullptr;
  m_looks = {};
  m_disabledLook = nullptr;
  m_description = nullptr;
  CScrollListControl::ResetControls();
}

void CKeyboardOptions::ObjectGone(NPlexa::CObject* object) {
  Forget(m_entryTemplate, object);
  m_looks.Forget(object);
  Forget(m_disabledLook, object);
  Forget(m_description, object);
  CScrollListControl::ObjectGone(object);
}

void CKeyboardOptions::ApplyLook(CScrollListEntry* entry, NPlexa::CDrawable* look) {
  CopyLook(entry, look, {kName, kKey});
}

void CKeyboardOptions::FillEntry(CScrollListEntry* entry) {
  const auto* item = static_cast<const CKeyboardListItem*>(entry);
  if (auto* name = dynamic_cast<NPlexa::CTextBox*>(FindEntryControl(entry->id, kName))) name->SetText(item->name);
  const CHotkeyTable* table = GetHotkeyTable();
  if (auto* key = dynamic_cast<NPlexa::CTextBox*>(FindEntryControl(entry->id, kKey)))
    key->SetText(KeyName(table ? table->GetKey(entry->id) : 0));
  const int index = IndexOf(entry);
  // An entry the list cannot find (index -1) gets the selected look, because ForRow takes an
  // unsigned row.
  ApplyLook(entry, entry == Selected() || index < 0 ? m_looks.selected : m_looks.ForRow(size_t(index)));
}

void CKeyboardOptions::Describe(const std::u16string& text) {
  if (m_description) m_description->SetText(text);
}

void CKeyboardOptions::SetKeyCapture(bool on) {
  if (CMainMenuScreen* stage = m_menu ? m_menu->Screen() : nullptr) stage->SetKeyCapture(on);
}

void CKeyboardOptions::OnEntrySelected(CScrollListEntry* entry) {
  ApplyLook(entry, m_looks.selected);
  Describe(Text("IDCV_OEE_PRESS_KEY"));
  m_waiting = true;
  SetKeyCapture(true);
}

void CKeyboardOptions::OnEntryDeselected(CScrollListEntry* entry) {
  // A deselected entry no longer in the list keeps its look.
  if (const int index = IndexOf(entry); index >= 0) ApplyLook(entry, m_looks.ForRow(size_t(index)));
  Describe(u"");
  m_waiting = false;
  SetKeyCapture(false);
}

void CKeyboardOptions::HandleKey(int32_t virtualKey) {
  // The checks run in order. A missing selection or table ignores the key. A reserved key is
  // refused. The action's own key changes nothing. A key held elsewhere is reported. m_waiting
  // stays set throughout, so the player can simply try another key.
  CScrollListEntry* selected = Selected();
  CHotkeyTable* table = GetHotkeyTable();
  if (!selected || !table) return;
  if (IsReservedKey(virtualKey)) {
    Describe(Text("IDCV_OEE_INVALID_KEY"));
    return;
  }
  // This test comes before HasKey, so pressing the action's current key is not reported as in use
  // by itself.
  if (table->GetKey(selected->id) == virtualKey) return;
  if (table->HasKey(virtualKey)) {
    Describe(NPlexa::g_pStringMgr->Format("IDCV_OEE_IN_USE", {KeyName(virtualKey)}));
    return;
  }
  table->SetKey(selected->id, virtualKey);
  Describe(Text("IDCV_OEE_CHANGED"));
  // The entry is refilled so its key column shows the new key at once.
  FillEntry(selected);
}

void CKeyboardOptions::SetDefaults() {
  if (CHotkeyTable* table = GetHotkeyTable()) {
    for (int32_t action = 0; action < kActions; ++action) {
      // For example, a missing action 3 is added with g_DefaultHotkeys[3], and an action 3 holding
      // -1 is left at -1. Defaults are written without the in-use check of HandleKey.
      const CHotkeyEntry* entry = table->Find(action);
      if (!entry)
        table->AddHotkey(action, g_DefaultHotkeys[action], nullptr, nullptr);
      else if (entry->key != -1)
        table->SetKey(action, g_DefaultHotkeys[action]);
    }
  }
  // Refresh runs even without a table, so the rows are redrawn either way.
  Refresh();
}

bool CKeyboardOptions::EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) {
  // Only key releases are taken, and returning true keeps them from the list. Key presses and all
  // other events still reach it.
  if (m_waiting && event && event->Type() == NPlexa::EVENT_KEY_UP) {
    HandleKey(static_cast<NPlexa::CKeyEvent*>(event)->Key());
    return true;
  }
  return CScrollListControl::EventFilter(target, event);
}
