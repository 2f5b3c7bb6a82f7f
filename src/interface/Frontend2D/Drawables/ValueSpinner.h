#pragma once
// The choice of one of a number of values with a previous and a next button, optionally
// wrapping round and optionally disabling the buttons at the ends. The owner shows the text of
// the chosen index itself (from the value-changed signal or OnValueChanged); the buttons and
// labels belong to the owner's screen.

#include <cstdint>

#include "plexa/Button.h"
#include "plexa/SigC.h"

class CValueSpinner : public virtual SigC::Object {
 public:
  CValueSpinner() = default;
  virtual ~CValueSpinner() = default;

  // Index -1 and count 0, no buttons or labels, disabling at the ends on, no wrapping, and
  // every slot of the value-changed signal gone.
  void Reset();
  // Stores both buttons and connects their clicks to Next and Previous.
  void SetButtons(NPlexa::CButton* next, NPlexa::CButton* previous);
  // Drawables enabled and disabled with the spinner (either may be null).
  virtual void SetLabels(NPlexa::CDrawable* first, NPlexa::CDrawable* second);
  void SetOptions(bool disableAtEnds, bool wrap);
  void SetCount(uint32_t count) { m_count = count; }
  uint32_t Count() const { return m_count; }
  // Ignored unless 0 <= index < count.
  virtual void SetIndex(int32_t index);
  virtual int32_t GetIndex() const { return m_index; }
  void Next();
  void Previous();
  // On: the buttons as the index allows; off: both disabled. The labels follow.
  void Enable(bool on);
  void Show(bool visible);
  // Enables the buttons as the index allows, calls OnValueChanged and emits the signal.
  virtual void Update();
  sigc::connection ConnectValueChanged(const sigc::slot<void(int)>& slot) { return m_valueChanged.connect(slot); }

 protected:
  virtual void OnValueChanged(int32_t) {}

 private:
  void EnableButtons();

  int32_t m_index = -1;
  uint32_t m_count = 0;
  bool m_disableAtEnds = true;
  bool m_wrap = false;
  sigc::signal<void(int)> m_valueChanged;
  NPlexa::CButton* m_next = nullptr;
  NPlexa::CButton* m_previous = nullptr;
  NPlexa::CDrawable* m_labels[2] = {nullptr, nullptr};
  sigc::connection m_nextClick, m_previousClick;
};
