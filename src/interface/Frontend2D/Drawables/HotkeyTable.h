#pragma once
// Keys bound to numbered actions. Each entry holds an action, the virtual-key code that
// triggers it and a pressed and a released signal. The table watches the key events of the
// main-game state as its event filter, so a key works whatever screen is open, unless the
// table is switched off or a guard refuses the action.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Simulation/Options.h"
#include "plexa/Object.h"
#include "plexa/SigC.h"

// The signals of an entry: they return a value, and a key event is consumed when the emission
// returns one that is not zero.
using HotkeySignal = sigc::signal<int()>;
using HotkeyGuard = sigc::signal<bool(int32_t)>;

struct CHotkeyEntry {
  int32_t action = -1;
  int32_t key = 0;
  std::unique_ptr<HotkeySignal> pressed;
  std::unique_ptr<HotkeySignal> released;
  bool active = true;
  bool down = false;
};

// The actions; their default keys are the options file's (g_DefaultHotkeys).
constexpr int HOTKEY_ACTION_COUNT = OPTIONS_HOTKEY_COUNT;

class CHotkeyTable : public NPlexa::CObject, public virtual SigC::Object {
 public:
  CHotkeyTable();
  ~CHotkeyTable() override;

  // Drops every entry and guard, stops filtering the main game, and switches on.
  void Reset();
  // Reset, then filters the main game's events.
  void Install();
  // Appends an action (nothing when it is there already); a missing slot leaves its signal out.
  void AddHotkey(int32_t action, int32_t key, const sigc::slot<int()>* pressed, const sigc::slot<int()>* released);
  // Connects handlers to an action's signals (made when missing, emptied when present).
  void SetSlots(int32_t action, const sigc::slot<int()>* pressed, const sigc::slot<int()>* released);
  // Disconnects every handler; the signals stay.
  void ClearSlots();
  // A guard of an owner replaces the owner's earlier one; RemoveGuard takes it away again (a
  // guard left without its slot would refuse every action).
  void AddGuard(const sigc::slot<bool(int32_t)>& guard, const void* owner = nullptr);
  void RemoveGuard(const void* owner);
  void SetKey(int32_t action, int32_t key);
  // The key of an action, 0 when there is no such action.
  int32_t GetKey(int32_t action) const;
  // Whether some action is bound to the key.
  bool HasKey(int32_t key) const;
  void SetActive(int32_t action, bool active);
  void Enable(bool enabled);
  bool IsEnabled() const { return m_enabled; }
  // Releases every held key: the guards are asked and the released signals of active entries
  // emitted; the held flags stay.
  void ReleaseAll();
  // The display name of the action's key.
  std::u16string GetKeyName(int32_t action) const;
  const std::vector<CHotkeyEntry>& Entries() const { return m_entries; }
  const CHotkeyEntry* Find(int32_t action) const;

  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  // True when the key event is consumed.
  bool OnKey(int32_t key, bool down);

 private:
  CHotkeyEntry* FindEntry(int32_t action);
  bool AskGuards(int32_t action);

  std::vector<CHotkeyEntry> m_entries;
  bool m_enabled = true;
  struct SGuard {
    std::unique_ptr<HotkeyGuard> signal;
    const void* owner;
  };
  std::vector<SGuard> m_guards;
  NPlexa::CObject* m_installedOn = nullptr;
};

// The program's table, made when the start menu's plug-in starts; nullptr before and after.
CHotkeyTable* GetHotkeyTable();
void CreateHotkeyTable();
void DestroyHotkeyTable();
// The options file keeps the keys of the program's table: its hooks read and set them.
void ConnectHotkeyOptions();
