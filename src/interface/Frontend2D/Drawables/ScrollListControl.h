#pragma once
// A screen controller whose rows are copies of one row layout ("Entry_<id>_" in front of the
// template's names), stacked in a scroll area (a CScrollObject) that a slider moves. The base
// stacks, scrolls, hit-tests and selects the rows and handles the wheel and the keys; derived
// lists say what a row shows (FillEntry), their order (SortEntries) and what hovering,
// selecting and activating do.

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Drawables/ScrollListEntry.h"
#include "plexa/Slider.h"
#include "plexa/TextBox.h"

class CScrollObject;

class CScrollListControl : public CBaseControl {
 public:
  CScrollListControl();
  ~CScrollListControl() override;

  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  // Stacks the rows from the origin; returns the content height.
  virtual int LayoutEntries();
  virtual void SortEntries();
  virtual void FillEntry(CScrollListEntry* entry);
  virtual void OnEntrySelected(CScrollListEntry* entry);
  virtual void OnEntryDeselected(CScrollListEntry* entry);
  virtual void OnEntryHovered(CScrollListEntry* entry);
  virtual void OnEntryUnhovered(CScrollListEntry* entry);
  // Keys the list does not handle itself.
  virtual void OnKey(int virtualKey);

  void SetEntryTemplate(NPlexa::CDrawable* entryTemplate) { m_template = entryTemplate; }
  void SetLayout(int spacing, const NPlexa::CPoint& origin, bool alwaysShowSlider, int bottomMargin,
                 bool shiftAreaForSlider);
  // Binds the scroll area (a CScrollObject) and its slider (both needed; only with a screen)
  // and refreshes.
  void SetScrollArea(NPlexa::CDrawable* area, NPlexa::CSlider* slider);
  void SetListRect(const NPlexa::CRect& rect);
  // False for a duplicate id, id -1, no template or area, or a copy that fails. The list owns
  // the entry from the call on (a refused one is deleted).
  bool AddEntry(int id, CScrollListEntry* entry, bool atEnd, bool refresh);
  bool AddEntryFromTemplate(int id, NPlexa::CDrawable* entryTemplate, CScrollListEntry* entry, bool atEnd);
  void RemoveEntry(int id, bool refresh);
  void ClearEntries();
  void Refresh();
  // Returns the previous state; false and no change without a screen.
  bool EnableSelection(bool on);
  // The control "Entry_<id>_<name>" of a row, cached.
  NPlexa::CDrawable* FindEntryControl(int id, const std::string& name);
  // mode 0: the row becomes the first of a page, 1: centred, 2: the last of a page.
  void EnsureVisible(CScrollListEntry* entry, int mode, bool force);
  // Replaces whatever was connected to the activation signal (double click or Enter).
  void SetEntrySlot(const sigc::slot<void(CScrollListEntry*)>& slot);
  // Gives the target the source's look, keeping its place, size, visibility and, between two
  // plain text boxes, its text and font.
  static void CopyTextBox(NPlexa::CDrawable* target, NPlexa::CDrawable* source);

  const std::vector<CScrollListEntry*>& Entries() const { return m_entries; }
  CScrollListEntry* FindEntry(int id) const;
  CScrollListEntry* Selected() const { return m_selected; }
  CScrollListEntry* Hovered() const { return m_hovered; }
  void Select(CScrollListEntry* entry);
  bool IsChangingSelection() const { return m_changingSelection; }
  bool IsSliderNeeded() const { return m_sliderNeeded; }
  int VisibleCount() const;
  CScrollListEntry* EntryAt(const NPlexa::CPoint& point) const;
  void SetKeyboardNavigation(bool on) { m_keyboardNavigation = on; }
  NPlexa::CDrawable* ScrollArea() const { return m_area; }
  NPlexa::CSlider* Slider() const { return m_slider; }

 protected:
  // The hidden text boxes whose looks the rows take: the selected row, odd and even rows.
  struct SRowLooks {
    NPlexa::CTextBox* selected = nullptr;
    NPlexa::CTextBox* odd = nullptr;
    NPlexa::CTextBox* even = nullptr;
    NPlexa::CTextBox* ForRow(size_t index) const { return index % 2 == 0 ? odd : even; }
    void Forget(NPlexa::CObject* object);
  };

  // Reads the row layout of a screen file as the list's hidden template (throws when the file
  // cannot be read or holds no screen) and finds the looks "<prefix>_SelEntry",
  // "<prefix>_Entry_Odd" and "<prefix>_Entry_Even", which it hides.
  NPlexa::CDrawable* LoadEntryTemplate(const char* file, const std::string& lookPrefix, SRowLooks& looks);
  void Hover(CScrollListEntry* entry);
  // The look given to each named control of a row (CopyTextBox).
  void CopyLook(CScrollListEntry* entry, NPlexa::CDrawable* look, std::initializer_list<const char*> parts);
  // Puts the rows in the order of the comparison; derived lists call it from SortEntries. A
  // stable reorder keeps rows the comparison finds equal in the order they had.
  void ReorderEntries(const std::function<bool(const CScrollListEntry*, const CScrollListEntry*)>& before,
                      bool stable = false);
  int IndexOf(const CScrollListEntry* entry) const;

 private:
  CScrollObject* Area() const;
  // The copy of the template as the row of the id, shown and put into the list.
  bool InsertCopy(int id, const std::string& className, NPlexa::CDrawable* entryTemplate, CScrollListEntry* entry,
                  bool atEnd);
  void OnSliderMoved(int value);
  void ScrollAreaTo(int offset);

  std::vector<CScrollListEntry*> m_entries;
  int m_spacing = 0;
  NPlexa::CDrawable* m_template = nullptr;
  bool m_sliderNeeded = true;
  NPlexa::CDrawable* m_area = nullptr;
  NPlexa::CSlider* m_slider = nullptr;
  NPlexa::CPoint m_origin;
  std::map<std::string, NPlexa::CDrawable*> m_entryControls;
  CScrollListEntry* m_hovered = nullptr;
  CScrollListEntry* m_selected = nullptr;
  sigc::signal<void(CScrollListEntry*)> m_activated;
  bool m_selectionEnabled = false;
  bool m_alwaysShowSlider = false;
  int m_bottomMargin = 0;
  bool m_shiftAreaForSlider = false;
  bool m_changingSelection = false;
  bool m_keyboardNavigation = false;
  int m_overflow = 0;
  sigc::connection m_sliderConnection;
};
