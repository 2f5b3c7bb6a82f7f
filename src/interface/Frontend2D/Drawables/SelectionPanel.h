#pragma once
// The candidate list of the convoy and ship cards: the handles the owner offers, in the order
// given (or sorted), and the one shown. One design serves both handle kinds; the cards fill
// their controls in Update.

#include <sigc++/sigc++.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Drawables/ProgressBarEx.h"
#include "kestrand/Exception.h"
#include "plexa/TextBox.h"

template <class THandle>
class TSelectionPanel : public CBaseControl {
 public:
  // Appends a candidate unless it is there already; a handle of another kind is kept as the
  // unset handle of the panel's kind.
  void Add(uint32_t handle) {
    const THandle h(handle);
    if (std::find(m_candidates.begin(), m_candidates.end(), h) == m_candidates.end()) m_candidates.push_back(h);
  }
  // Takes a candidate out; the one shown moves on to the one after it (none after the last).
  void Remove(THandle handle) {
    const auto it = std::find(m_candidates.begin(), m_candidates.end(), handle);
    if (it == m_candidates.end()) return;
    const size_t index = size_t(it - m_candidates.begin());
    if (m_current && *m_current == index) {
      if (index + 1 >= m_candidates.size()) m_current.reset();
    } else if (m_current && *m_current > index) {
      --*m_current;  // the one shown keeps its place in the list
    }
    m_candidates.erase(it);
  }
  void ClearCandidates() {
    m_candidates.clear();
    m_current.reset();
  }
  // Shows the candidate and tells the selection signal.
  void Select(THandle handle) {
    const auto it = std::find(m_candidates.begin(), m_candidates.end(), handle);
    if (it != m_candidates.end()) SelectIndex(size_t(it - m_candidates.begin()));
  }
  void SelectIndex(size_t index) {
    if (index >= m_candidates.size()) return;
    m_current = index;
    m_selection.emit(m_candidates[index]);
    Update();
  }
  void SelectFirst() { SelectIndex(0); }
  // One step along the list without the signal; with none shown the first is selected.
  void SelectNext() { Step(+1); }
  void SelectPrevious() { Step(-1); }

  // The shown candidate; the unset handle when none.
  THandle Current() const { return m_current ? m_candidates[*m_current] : THandle(); }
  bool HasCurrent() const { return m_current.has_value(); }
  const std::vector<THandle>& Candidates() const { return m_candidates; }
  sigc::signal<void(THandle)>& SignalSelection() { return m_selection; }

  void ResetControls() override {
    ClearCandidates();
    CBaseControl::ResetControls();
  }

 protected:
  static constexpr const char* kConditionBar = "imagesSD\\Cv2_Progress_Small_Rot.yor";

  // The condition bar as the cards show it: the red bar in 100 steps, half full.
  static void SetupConditionBar(CProgressBarEx* bar) {
    bar->SetImage(kConditionBar);
    bar->SetSteps(100);
    bar->SetAnimated(false);
    bar->SetPos(50);
  }
  // The control of the name with the number, as FindControl finds it.
  template <class T>
  static T* FindNumbered(const char* format, int number, const char* className) {
    return FindControl<T>(NKestrand::FormatString(format, number), className);
  }
  static void SetText(NPlexa::CTextBox* box, const std::u16string& text) {
    if (box) box->SetText(text);
  }

  // Sorts ascending by the key; candidates without one (gone, or unset) go last, keeping their
  // order, so that the sort has a strict order to work with.
  template <class FKey>
  void SortBy(FKey&& key) {
    const THandle shown = Current();
    std::stable_sort(m_candidates.begin(), m_candidates.end(), [&](const THandle& a, const THandle& b) {
      const std::optional<int> ka = key(a), kb = key(b);
      if (!ka || !kb) return ka.has_value() && !kb.has_value();
      return *ka < *kb;
    });
    if (m_current) m_current = size_t(std::find(m_candidates.begin(), m_candidates.end(), shown) - m_candidates.begin());
  }

 private:
  void Step(int direction) {
    if (!m_current) {
      SelectFirst();
      return;
    }
    const int64_t next = int64_t(*m_current) + direction;
    if (next < 0 || next >= int64_t(m_candidates.size())) return;
    m_current = size_t(next);
    Update();
  }

  std::vector<THandle> m_candidates;
  std::optional<size_t> m_current;
  sigc::signal<void(THandle)> m_selection;
};
