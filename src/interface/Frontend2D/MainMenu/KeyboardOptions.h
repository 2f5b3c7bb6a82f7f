#pragma once
// The keyboard page: the fifteen game actions whose keys the player may change, each with its
// current key. Choosing an action makes the page wait for a key; each key let go is then tried
// for it: a key the game keeps for itself is refused, one that another action holds is reported
// as in use, any other becomes the action's key in the hotkey table at once. While the page
// waits, Escape is a key like any other and does not leave the page.

#include <cstdint>
#include <string>

#include "Frontend2D/Drawables/ScrollListControl.h"

class CMainMenu;
namespace NPlexa {
class CTextBoxEx;
}

class CKeyboardListItem : public CScrollListEntry {
 public:
  std::u16string name;
};

class CKeyboardOptions : public CScrollListControl {
 public:
  static constexpr const char* kScreenFile = "OPTIONEN_EINGABEEINSTELLUNGEN_800x600.screen";
  static constexpr const char* kEntryFile = "KEYBOARD_EINTRAG_800x600.screen";
  // Actions 0 to 14 may be changed; their defaults are the first entries of the default table.
  static constexpr int32_t kActions = 15;
  static const char* const kActionNames[kActions];

  explicit CKeyboardOptions(CMainMenu* menu) : m_menu(menu) {}

  // While waiting, a key let go goes to HandleKey and is consumed; everything else is the
  // list's.
  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  // Loads the screen and the entry template and lists the actions; a missing control or
  // template throws.
  void Setup(NPlexa::CObject* parent) override;
  // Stops waiting; in a running game the game menu's shortcut tooltips take the new keys.
  void Close() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;
  void FillEntry(CScrollListEntry* entry) override;
  void OnEntrySelected(CScrollListEntry* entry) override;
  void OnEntryDeselected(CScrollListEntry* entry) override;

  // The default key for every action that has none or a key; an action without key (-1) stays
  // without.
  void SetDefaults();
  // A key tried for the chosen action.
  void HandleKey(int32_t virtualKey);

  bool IsWaiting() const { return m_waiting; }
  NPlexa::CTextBoxEx* Description() const { return m_description; }

 private:
  void ApplyLook(CScrollListEntry* entry, NPlexa::CDrawable* look);
  void SetKeyCapture(bool on);
  void Describe(const std::u16string& text);

  CMainMenu* m_menu;
  NPlexa::CDrawable* m_entryTemplate = nullptr;
  SRowLooks m_looks;
  NPlexa::CTextBox* m_disabledLook = nullptr;
  NPlexa::CTextBoxEx* m_description = nullptr;
  bool m_waiting = false;
};
