/*
 * Steps an index through 0..count-1 when the owner's buttons are clicked or SetIndex is called.
 * Each change runs Update, which sets the buttons' enabled state, calls OnValueChanged and emits
 * the value-changed signal. SetCount does not move the index, and SetIndex ignores indices at or
 * beyond the count, so the count must be set first.
 */
#include "Frontend2D/Drawables/ValueSpinner.h"

void CValueSpinner::Reset() {
  m_index = -1;
  m_count = 0;
  // Disconnected before the pointers are cleared, so clicks on the old buttons no longer reach
  // this spinner.
  m_nextClick.disconnect();
  m_previousClick.disconnect();
  m_next = m_previous = nullptr;
  m_labels[0] = m_labels[1] = nullptr;
  m_disableAtEnds = true;
  m_wrap = false;
  m_valueChanged.clear();
}

void CValueSpinner::SetButtons(NPlexa::CButton* next, NPlexa::CButton* previous) {
  // Buttons given again are connected once.
  m_nextClick.disconnect();
  m_previousClick.disconnect();
  m_next = next;
  m_previous = previous;
  if (m_previous) m_previousClick = m_previous->ConnectClicked(sigc::mem_fun(*this, &CValueSpinner::Previous));
  if (m_next) m_nextClick = m_next->ConnectClicked(sigc::mem_fun(*this, &CValueSpinner::Next));
}

void CValueSpinner::SetLabels(NPlexa::CDrawable* first, NPlexa::CDrawable* second) {
  m_labels[0] = first;
  m_labels[1] = second;
}

void CValueSpinner::SetOptions(bool disableAtEnds, bool wrap) {
  m_disableAtEnds = disableAtEnds;
  m_wrap = wrap;
}

void CValueSpinner::SetIndex(int32_t index) {
  if (index < 0 || uint32_t(index) >= m_count) return;
  m_index = index;
  Update();
}

void CValueSpinner::Next() {
  if (m_count == 0) return;
  // Compared unsigned: from index -1 only a wrapping spinner moves on (to 0).
  if (uint32_t(m_index) < m_count - 1 || m_wrap) {
    ++m_index;
    // Past the last index a wrapping spinner starts over: count 3 and index 2 give 0.
    if (uint32_t(m_index) > m_count - 1) m_index = 0;
    Update();
  }
}

void CValueSpinner::Previous() {
  if (m_count == 0) return;
  if (m_index <= 0 && !m_wrap) return;
  --m_index;
  // Below zero the index wraps to the last one, and this also applies when starting from -1.
  if (m_index < 0) m_index = int32_t(m_count - 1);
  Update();
}

void CValueSpinner::EnableButtons() {
  if (m_previous) m_previous->Enable(!(m_disableAtEnds && m_index <= 0));
  // With count 0 the subtraction wraps to the largest unsigned value. Index -1 casts to that same
  // value, so next is disabled.
  if (m_next) m_next->Enable(!(m_disableAtEnds && uint32_t(m_index) >= m_count - 1));
}

void CValueSpinner::Enable(bool on) {
  if (on) {
    EnableButtons();
  } else {
    if (m_previous) m_previous->Enable(false);
    if (m_next) m_next->Enable(false);
  }
  for (NPlexa::CDrawable* label : m_labels)
    if (label) label->Enable(on);
}

void CValueSpinner::Show(bool visible) {
  for (NPlexa::CDrawable* d : {static_cast<NPlexa::CDrawable*>(m_next), static_cast<NPlexa::CDrawable*>(m_previous),
                               m_labels[0], m_labels[1]})
    if (d) d->Show(visible);
}

void CValueSpinner::Update() {
  EnableButtons();
  OnValueChanged(m_index);
  m_valueChanged.emit(m_index);
}
