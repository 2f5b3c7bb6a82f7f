/*
 * Keeps a set of toggle buttons exclusive. Each entry is a heap-allocated Entry that holds its
 * button, the toggled-signal connection bound to that button, and a user key. OnToggled reacts to
 * the player's clicks and emits the selection signal; Select changes the selection from code
 * without the signal. The group filters events of the current context object, which lets it drop
 * destroyed buttons and move the selection on the cycle key. Clear, also run by the destructor,
 * disconnects and deletes every entry and removes the filter.
 */
#include "Frontend2D/Drawables/RadioButtonGroup.h"

#include "plexa/ContextObject.h"
#include "plexa/SkarnelClient.h"

CRadioButtonGroup::CRadioButtonGroup() : NPlexa::CObject("", nullptr) {
  m_filtered = NPlexa::CContextObject::Context();
  // The context is remembered so Clear can remove the filter from that same object.
  if (m_filtered) m_filtered->InstallEventFilter(this);
}

CRadioButtonGroup::~CRadioButtonGroup() { Clear(); }

int CRadioButtonGroup::AddButton(NPlexa::CButton* button) {
  if (!button) return -1;
  auto* e = new Entry{button, {}, 0};
  // Binding the button lets OnToggled find out which entry changed.
  e->connection = button->SignalToggled().connect(
      sigc::bind(sigc::mem_fun(*this, &CRadioButtonGroup::OnToggled), button));
  m_entries.push_back(e);
  return int(m_entries.size()) - 1;
}

void CRadioButtonGroup::RemoveAt(size_t index) {
  // The connection is cut before the entry is deleted, so a later toggle of that button cannot
  // reach the group.
  m_entries[index]->connection.disconnect();
  delete m_entries[index];
  m_entries.erase(m_entries.begin() + std::ptrdiff_t(index));
  const int removed = int(index);
  if (removed == m_selected) {
    const int count = int(m_entries.size());
    // Only m_selected changes here; no button's checked state is touched and no signal is emitted.
    m_selected = count == 0 ? -1 : (removed + 1 < count - 1 ? removed + 1 : removed - 1);
  } else if (removed < m_selected) {
    // The selected button moved down one place with the removal.
    --m_selected;
  }
}

void CRadioButtonGroup::RemoveButton(NPlexa::CButton* button) {
  // The loop runs backwards so that erasing an entry does not shift the ones still to be visited.
  // AddButton accepts a button twice, and every entry of this button goes.
  for (size_t i = m_entries.size(); i-- > 0;)
    if (m_entries[i]->button == button) RemoveAt(i);
}

void CRadioButtonGroup::Clear() {
  for (Entry* e : m_entries) {
    e->connection.disconnect();
    delete e;
  }
  m_entries.clear();
  m_selected = -1;
  // After this the group gets no more destroy or key events.
  if (m_filtered) m_filtered->RemoveEventFilter(this);
  m_filtered = nullptr;
  m_cycleKey = -1;
}

const CRadioButtonGroup::Entry& CRadioButtonGroup::At(int index) const {
  if (index < 0 || index >= int(m_entries.size())) throw CExRadioButtonGroupOOR{int(m_entries.size()), index};
  return *m_entries[size_t(index)];
}

int CRadioButtonGroup::Select(int index) {
  const int count = int(m_entries.size());
  if (index >= count) throw CExRadioButtonGroupOOR{count, index};
  // The old button is unchecked before the range check on negatives, so Select(-1) clears the
  // visible selection too.
  if (m_selected >= 0 && m_selected < count) m_entries[size_t(m_selected)]->button->SetChecked(false);
  if (index < 0) {
    m_selected = -1;
    return -1;
  }
  m_entries[size_t(index)]->button->SetChecked(true);
  m_selected = index;
  return index;
}

NPlexa::CButton* CRadioButtonGroup::GetButton(int index) const {
  return index >= 0 && index < int(m_entries.size()) ? m_entries[size_t(index)]->button : nullptr;
}

// At hands back a const view, but the Entry is a non-const heap object, so writing through the
// cast is allowed.
void CRadioButtonGroup::SetButtonKey(int index, int key) { const_cast<Entry&>(At(index)).key = key; }
int CRadioButtonGroup::GetButtonKey(int index) const { return At(index).key; }

int CRadioButtonGroup::FindButtonByKey(int key) const {
  // Keys start at 0, so looking up 0 finds the first button that was never given another key.
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i]->key == key) return int(i);
  return -1;
}

int CRadioButtonGroup::IndexOfButton(const NPlexa::CButton* button) const {
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i]->button == button) return int(i);
  return -1;
}

void CRadioButtonGroup::OnToggled(bool checked, NPlexa::CButton* button) {
  const int index = IndexOfButton(button);
  if (index < 0) return;
  if (checked) {
    for (size_t i = 0; i < m_entries.size(); ++i)
      if (int(i) != index) m_entries[i]->button->SetChecked(false);
    m_selected = index;
    m_selectionChanged.emit(index);
    return;
  }
  if (m_allowNone) {
    // Every button is unchecked, including ones the loop above would not have reached.
    for (Entry* e : m_entries) e->button->SetChecked(false);
    m_selected = -1;
    m_selectionChanged.emit(-1);
  } else {
    // Unchecking the pressed button is undone when an empty selection is not allowed.
    button->SetChecked(true);
  }
}

bool CRadioButtonGroup::EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) {
  if (!event) return false;
  if (event->Type() == NPlexa::EVENT_DESTROY) {
    for (size_t i = m_entries.size(); i-- > 0;)
      if (m_entries[i]->button == target) RemoveAt(i);
    // Returning false lets the destroy event go on to its target.
    return false;
  }
  if (event->Type() == NPlexa::EVENT_KEY_UP && !m_entries.empty() &&
      static_cast<NPlexa::CKeyEvent*>(event)->Key() == m_cycleKey) {
    const int count = int(m_entries.size());
    const int start = m_selected < 0 ? -1 : m_selected;
    for (int step = 1; step <= count; ++step) {
      // Example: with 4 buttons and 2 selected, the loop tries 3, 0 and 1, then stops when it
      // comes back to 2. With nothing selected, the start of -1 makes it try 0 first.
      const int i = ((start + step) % count + count) % count;
      if (i == m_selected) break;
      if (m_entries[size_t(i)]->button->IsEnabled()) {
        // Select sends no signal, so the signal is emitted here for the player's key press.
        Select(i);
        m_selectionChanged.emit(i);
        break;
      }
    }
  }
  return false;
}
