/*
 * Keeps one hotkey table for the process, made by CreateHotkeyTable and reached through
 * GetHotkeyTable, and lets the options read and set keys through it. Install empties the table and
 * puts it as an event filter on the main-game state, so entries and guards are added after
 * Install. Each key-down or key-up goes to OnKey. OnKey finds the first entry with that key and
 * tracks whether the key is held. It then asks every guard and calls the entry's pressed or
 * released signal, whose result decides whether the key is consumed.
 */
#include "Frontend2D/Drawables/HotkeyTable.h"

#include "Base/KeyName.h"
#include "Frontend2D/Drawables/GameStates.h"
#include "Simulation/Options.h"

namespace {
std::unique_ptr<CHotkeyTable>& Instance() {
  static std::unique_ptr<CHotkeyTable> table;
  return table;
}
}  // namespace

CHotkeyTable* GetHotkeyTable() { return Instance().get(); }
// An existing table is kept, not replaced.
void CreateHotkeyTable() {
  if (!Instance()) Instance() = std::make_unique<CHotkeyTable>();
}
void DestroyHotkeyTable() { Instance().reset(); }

void ConnectHotkeyOptions() {
  SOptionsHooks& hooks = COptions::Hooks();
  // Without a table or an entry for the action the options get nullopt; setting a key does nothing
  // then.
  hooks.getHotkey = [](int action) -> std::optional<int32_t> {
    const CHotkeyTable* table = GetHotkeyTable();
    const CHotkeyEntry* entry = table ? table->Find(action) : nullptr;
    return entry ? std::optional<int32_t>(entry->key) : std::nullopt;
  };
  hooks.setHotkey = [](int action, int32_t key) {
    if (CHotkeyTable* table = GetHotkeyTable()) table->SetKey(action, key);
  };
}

CHotkeyTable::CHotkeyTable() : NPlexa::CObject("", nullptr) {}

CHotkeyTable::~CHotkeyTable() { Reset(); }

// Drops every entry and guard and takes the filter off the state it was installed on, so each
// Install starts from an empty table that is enabled again.
void CHotkeyTable::Reset() {
  m_entries.clear();
  if (m_installedOn) m_installedOn->RemoveEventFilter(this);
  m_installedOn = nullptr;
  m_guards.clear();
  m_enabled = true;
}

void CHotkeyTable::Install() {
  Reset();
  m_installedOn = GetMainGameState();
  if (m_installedOn) m_installedOn->InstallEventFilter(this);
}

CHotkeyEntry* CHotkeyTable::FindEntry(int32_t action) {
  for (CHotkeyEntry& e : m_entries)
    if (e.action == action) return &e;
  return nullptr;
}

const CHotkeyEntry* CHotkeyTable::Find(int32_t action) const {
  for (const CHotkeyEntry& e : m_entries)
    if (e.action == action) return &e;
  return nullptr;
}

void CHotkeyTable::AddHotkey(int32_t action, int32_t key, const sigc::slot<int()>* pressed,
                             const sigc::slot<int()>* released) {
  // A second entry for the same action is ignored, so the first key and slots stay.
  if (FindEntry(action)) return;
  CHotkeyEntry e;
  e.action = action;
  e.key = key;
  if (pressed) {
    e.pressed = std::make_unique<HotkeySignal>();
    e.pressed->connect(*pressed);
  }
  if (released) {
    e.released = std::make_unique<HotkeySignal>();
    e.released->connect(*released);
  }
  m_entries.push_back(std::move(e));
}

void CHotkeyTable::SetSlots(int32_t action, const sigc::slot<int()>* pressed, const sigc::slot<int()>* released) {
  CHotkeyEntry* e = FindEntry(action);
  if (!e) return;
  // A null slot leaves that signal as it is; a given one replaces its earlier connections.
  auto set = [](std::unique_ptr<HotkeySignal>& signal, const sigc::slot<int()>* slot) {
    if (!slot) return;
    if (signal)
      signal->clear();
    else
      signal = std::make_unique<HotkeySignal>();
    signal->connect(*slot);
  };
  set(e->pressed, pressed);
  set(e->released, released);
}

void CHotkeyTable::ClearSlots() {
  for (CHotkeyEntry& e : m_entries) {
    if (e.pressed) e.pressed->clear();
    if (e.released) e.released->clear();
  }
}

// A guard replaces the one of the same owner; guards with a null owner are never removed by
// RemoveGuard and so pile up.
void CHotkeyTable::AddGuard(const sigc::slot<bool(int32_t)>& guard, const void* owner) {
  RemoveGuard(owner);
  m_guards.push_back({std::make_unique<HotkeyGuard>(), owner});
  m_guards.back().signal->connect(guard);
}

void CHotkeyTable::RemoveGuard(const void* owner) {
  if (!owner) return;
  std::erase_if(m_guards, [owner](const SGuard& g) { return g.owner == owner; });
}

void CHotkeyTable::SetKey(int32_t action, int32_t key) {
  if (CHotkeyEntry* e = FindEntry(action)) e->key = key;
}

int32_t CHotkeyTable::GetKey(int32_t action) const {
  const CHotkeyEntry* e = Find(action);
  return e ? e->key : 0;
}

bool CHotkeyTable::HasKey(int32_t key) const {
  for (const CHotkeyEntry& e : m_entries)
    if (e.key == key) return true;
  return false;
}

void CHotkeyTable::SetActive(int32_t action, bool active) {
  if (CHotkeyEntry* e = FindEntry(action)) e->active = active;
}

void CHotkeyTable::Enable(bool enabled) {
  if (enabled == m_enabled) return;
  // All held flags are cleared on a switch, so a key released after it matches "not held" and is
  // swallowed without its released signal.
  for (CHotkeyEntry& e : m_entries) e.down = false;
  m_enabled = enabled;
}

// Every guard must return true; the first false stops the asking. With no guards the answer is
// true.
bool CHotkeyTable::AskGuards(int32_t action) {
  for (auto& guard : m_guards)
    if (!guard.signal->emit(action)) return false;
  return true;
}

void CHotkeyTable::ReleaseAll() {
  for (CHotkeyEntry& e : m_entries) {
    if (!e.down) continue;
    // Guards are told about each held key's release, but their answers are ignored.
    for (auto& guard : m_guards) guard.signal->emit(e.action);
    if (e.active && e.released) e.released->emit();
  }
}

std::u16string CHotkeyTable::GetKeyName(int32_t action) const {
  return KeyName(GetKey(action));
}

// True consumes the event. Only key down and key up are looked at, and nothing passes through
// while the table is disabled.
bool CHotkeyTable::EventFilter(NPlexa::CObject*, NPlexa::CEvent* event) {
  if (!m_enabled || !event) return false;
  if (event->Type() == NPlexa::EVENT_KEY_DOWN) return OnKey(static_cast<NPlexa::CKeyEvent*>(event)->Key(), true);
  if (event->Type() == NPlexa::EVENT_KEY_UP) return OnKey(static_cast<NPlexa::CKeyEvent*>(event)->Key(), false);
  return false;
}

bool CHotkeyTable::OnKey(int32_t key, bool down) {
  CHotkeyEntry* e = nullptr;
  for (CHotkeyEntry& entry : m_entries)
    if (entry.key == key) {
      e = &entry;
      break;
    }
  if (!e) return false;
  // The held flag is stored before the checks below, so a press refused by a guard or by an
  // inactive entry still counts as held, and its release is handled.
  if (e->down == down) return true;  // a repeat of a held key, or a release of one not held
  e->down = down;
  if (!m_enabled) return false;
  HotkeySignal* signal = down ? e->pressed.get() : e->released.get();
  if (!signal) return false;
  if (!AskGuards(e->action)) return false;
  if (!e->active) return false;
  // Consumed only when the slot returns nonzero; an unknown key, a missing signal, a refusing
  // guard or an inactive entry lets the key through.
  return signal->emit() != 0;
}
