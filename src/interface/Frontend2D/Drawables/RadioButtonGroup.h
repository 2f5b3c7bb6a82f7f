#pragma once
// Toggle buttons of which at most one is pressed. The group listens to the buttons' toggled
// signals, keeps them exclusive, reports the player's choice through its signal and forgets a
// button that the library destroys (the destroy notice reaches it as a filter of the game
// state). An optional cycle key moves the selection to the next enabled button.

#include <vector>

#include "plexa/Button.h"
#include "plexa/Object.h"
#include "plexa/SigC.h"

// Thrown for an index outside the buttons: their count and the index.
struct CExRadioButtonGroupOOR {
  int count;
  int index;
};

class CRadioButtonGroup : public NPlexa::CObject, public virtual SigC::Object {
 public:
  // An empty group, installed as event filter on the current game state.
  CRadioButtonGroup();
  ~CRadioButtonGroup() override;

  // The new index, or -1 for a null button; the button's checked state is left as it is.
  int AddButton(NPlexa::CButton* button);
  void RemoveButton(NPlexa::CButton* button);
  // Drops every button, clears the selection and the cycle key and leaves the game state's
  // filters.
  void Clear();
  // Selects by code (no signal); a negative index clears the selection; an index at or above
  // the count throws.
  int Select(int index);
  int GetSelected() const { return m_selected; }
  int GetCount() const { return int(m_entries.size()); }
  NPlexa::CButton* GetButton(int index) const;
  void SetButtonKey(int index, int key);
  int GetButtonKey(int index) const;
  int FindButtonByKey(int key) const;
  int IndexOfButton(const NPlexa::CButton* button) const;
  sigc::signal<void(int)>& SignalSelectionChanged() { return m_selectionChanged; }
  void SetCycleKey(int virtualKey) { m_cycleKey = virtualKey; }
  void SetAllowNone(bool allow) { m_allowNone = allow; }

  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;

 private:
  struct Entry {
    NPlexa::CButton* button;
    sigc::connection connection;
    int key = 0;
  };
  void OnToggled(bool checked, NPlexa::CButton* button);
  void RemoveAt(size_t index);
  const Entry& At(int index) const;

  sigc::signal<void(int)> m_selectionChanged;
  std::vector<Entry*> m_entries;
  int m_selected = -1;
  int m_cycleKey = -1;
  bool m_allowNone = false;
  NPlexa::CObject* m_filtered = nullptr;
};
