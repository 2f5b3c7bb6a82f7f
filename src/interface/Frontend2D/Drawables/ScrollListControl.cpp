/*
 * Runs a scrolled list whose rows are owned CScrollListEntry objects, each with a drawable made as
 * a named copy of a template inside the scroll area. Refresh is the central step: it sorts, fills
 * and stacks the rows, measures how far they overflow the area, shows or hides the slider from
 * that, sets the slider's range and scrolls the area to the slider's value. Input arrives through
 * a client-wide event filter; SetScrollArea installs it, and ResetControls or the destructor
 * removes it. The filter drives hovering, selection, wheel scrolling, activation and key
 * navigation. m_entryControls caches row controls by full name and is emptied whenever rows are
 * destroyed.
 */
#include "Frontend2D/Drawables/ScrollListControl.h"

#include <algorithm>
#include <cstring>

#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/ScrollObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/SkarnelClient.h"
#include "plexa/TextBox.h"
#include "win/Keys.h"

using NPlexa::CDrawable;
using NPlexa::CPoint;
using NPlexa::CRect;

namespace {
// Id 3 gives "Entry_3_". The copy of a row and each of its controls are named with this prefix,
// and FindEntryControl builds its keys the same way.
std::string EntryName(int id) { return "Entry_" + std::to_string(id) + "_"; }
}  // namespace

CScrollListControl::CScrollListControl() = default;

// The filter is removed and the activation slots dropped before the rows are destroyed.
CScrollListControl::~CScrollListControl() {
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->RemoveEventFilter(this);
  m_activated.clear();
  ClearEntries();
}

CScrollObject* CScrollListControl::Area() const { return dynamic_cast<CScrollObject*>(m_area); }

// Example: origin y 10, two rows 20 high, no extra spacing, spacing 4. The rows go to y 10 and y
// 34, and the result is 58 plus the bottom margin. Each row keeps its x, and entries without a
// drawable are skipped.
int CScrollListControl::LayoutEntries() {
  int y = m_origin.y;
  for (CScrollListEntry* e : m_entries) {
    if (!e->drawable) continue;
    e->drawable->SetPos(e->drawable->Pos().x, y);
    y += e->drawable->Height() + e->extraSpacing + m_spacing;
  }
  return y + m_bottomMargin;
}

// The base keeps the order in which entries were inserted.
void CScrollListControl::SortEntries() {}

// Both sorts only reorder the pointers; they do not lay the rows out again, which Refresh does.
void CScrollListControl::ReorderEntries(
    const std::function<bool(const CScrollListEntry*, const CScrollListEntry*)>& before, bool stable) {
  if (stable)
    std::stable_sort(m_entries.begin(), m_entries.end(), before);
  else
    std::sort(m_entries.begin(), m_entries.end(), before);
}
void CScrollListControl::FillEntry(CScrollListEntry*) {}
void CScrollListControl::OnEntrySelected(CScrollListEntry*) {}
void CScrollListControl::OnEntryDeselected(CScrollListEntry*) {}
void CScrollListControl::OnEntryHovered(CScrollListEntry*) {}
void CScrollListControl::OnEntryUnhovered(CScrollListEntry*) {}
void CScrollListControl::OnKey(int) {}

void CScrollListControl::SetLayout(int spacing, const CPoint& origin, bool alwaysShowSlider, int bottomMargin,
                                   bool shiftAreaForSlider) {
  m_spacing = spacing;
  m_origin = origin;
  m_alwaysShowSlider = alwaysShowSlider;
  m_bottomMargin = bottomMargin;
  m_shiftAreaForSlider = shiftAreaForSlider;
  // This can only show the slider. Whether it is hidden is decided by the next Refresh.
  if (m_slider && m_alwaysShowSlider) m_slider->Show(true);
}

void CScrollListControl::SetScrollArea(CDrawable* area, NPlexa::CSlider* slider) {
  if (!GetScreen() || !area || !slider) return;
  m_area = area;
  m_slider = slider;
  // The old connection is dropped first, so binding a second time does not call OnSliderMoved
  // twice for each change.
  m_sliderConnection.disconnect();
  m_sliderConnection = slider->SignalValueChanged().connect(sigc::mem_fun(*this, &CScrollListControl::OnSliderMoved));
  for (NPlexa::CButton* arrow : {slider->DecreaseButton(), slider->IncreaseButton()}) {
    arrow->Repeat(true);
    arrow->RepeatDelay(250);
    arrow->RepeatRate(200);
  }
  slider->SetBackgroundRepeatRate(200);
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->InstallEventFilter(this);
  Refresh();
}

void CScrollListControl::SetListRect(const CRect& rect) {
  // The slider follows the list's height, and the area takes both width and height. Refresh then
  // recomputes the overflow for the new size.
  if (m_slider) m_slider->SetSize(m_slider->Width(), rect.AbsHeight());
  if (m_area) m_area->SetSize(rect.AbsWidth(), rect.AbsHeight());
  Refresh();
}

// Linear search returning the first match. InsertCopy refuses duplicate ids, so the match is
// unique.
CScrollListEntry* CScrollListControl::FindEntry(int id) const {
  for (CScrollListEntry* e : m_entries)
    if (e->id == id) return e;
  return nullptr;
}

int CScrollListControl::IndexOf(const CScrollListEntry* entry) const {
  auto it = std::find(m_entries.begin(), m_entries.end(), entry);
  return it == m_entries.end() ? -1 : int(it - m_entries.begin());
}

bool CScrollListControl::InsertCopy(int id, const std::string& className, CDrawable* entryTemplate,
                                    CScrollListEntry* entry, bool atEnd) {
  // The list owns the entry from the call on: a refused one is deleted.
  CDrawable* copy = nullptr;
  // A copy is made only when there is a template and an area, the id is new and not -1, and an
  // entry was given.
  if (entryTemplate && !FindEntry(id) && m_area && id != -1 && entry)
    copy = NPlexa::g_pDrawableFab->CreateTypeCopy(className, EntryName(id), m_area, entryTemplate);
  if (!copy) {
    delete entry;
    return false;
  }
  entry->drawable = copy;
  entry->id = id;
  // Created and shown before it joins the list. A row put at the front stays there only until
  // SortEntries reorders it.
  copy->Create();
  copy->Show(true);
  if (atEnd)
    m_entries.push_back(entry);
  else
    m_entries.insert(m_entries.begin(), entry);
  return true;
}

bool CScrollListControl::AddEntry(int id, CScrollListEntry* entry, bool atEnd, bool refresh) {
  // Rows added this way always use the list's own template with the class name "CScreen". Passing
  // refresh as false lets a caller add many rows and refresh once.
  if (!InsertCopy(id, "CScreen", m_template, entry, atEnd)) return false;
  if (refresh) Refresh();
  return true;
}

bool CScrollListControl::AddEntryFromTemplate(int id, CDrawable* entryTemplate, CScrollListEntry* entry, bool atEnd) {
  // The class name comes from the template itself. A null template gives an empty name, but
  // InsertCopy refuses it anyway.
  if (!InsertCopy(id, entryTemplate ? entryTemplate->ClassName() : "", entryTemplate, entry, atEnd)) return false;
  Refresh();
  return true;
}

void CScrollListControl::RemoveEntry(int id, bool refresh) {
  CScrollListEntry* entry = FindEntry(id);
  if (!entry) return;
  // The hover and selection are dropped through their callbacks before the row goes. m_selected is
  // cleared before OnEntryDeselected runs, so the callback already sees no selection.
  if (entry == m_hovered) {
    OnEntryUnhovered(entry);
    m_hovered = nullptr;
  }
  if (entry == m_selected) {
    m_selected = nullptr;
    OnEntryDeselected(entry);
  }
  // Out of the list first: the drawable going is reported back here.
  m_entries.erase(m_entries.begin() + IndexOf(entry));
  // Forgotten before they go, so that each control going does not search the others.
  m_entryControls.clear();
  if (entry->drawable) entry->drawable->Destroy();
  delete entry;
  if (refresh) Refresh();
  // Emptied again after the refresh, which can fill the cache from FillEntry.
  m_entryControls.clear();
}

void CScrollListControl::ClearEntries() {
  std::vector<CScrollListEntry*> entries;
  // Swapping first leaves m_entries empty while the drawables are destroyed, so ObjectGone finds
  // no rows to walk. Unlike RemoveEntry, no hover or deselect callback runs.
  entries.swap(m_entries);
  m_entryControls.clear();
  for (CScrollListEntry* e : entries) {
    if (e->drawable) e->drawable->Destroy();
    delete e;
  }
  m_entryControls.clear();
  m_hovered = nullptr;
  m_selected = nullptr;
  m_changingSelection = false;
}

void CScrollListControl::ScrollAreaTo(int offset) {
  if (CScrollObject* area = Area()) area->ScrollTo(offset);
}

// Example with an area 200 high. Content 300 gives an overflow of 100, so the slider shows, its
// range is 0 to 100, and the area is scrolled to minus the slider's value. Content 150 gives an
// overflow of -50, which is stored as 0, hides the slider unless it is always shown, and resets
// the value to 0.
void CScrollListControl::Refresh() {
  SortEntries();
  for (CScrollListEntry* e : m_entries) FillEntry(e);
  const int content = LayoutEntries();
  const int overflow = content - (m_area ? m_area->Height() : 0);
  m_overflow = std::max(overflow, 0);
  const bool needed = overflow > 0;
  if (m_slider) {
    const bool show = needed || m_alwaysShowSlider;
    m_slider->Show(show);
    m_slider->Enable(show);
    for (NPlexa::CButton* part : {m_slider->DecreaseButton(), m_slider->IncreaseButton(), m_slider->DragButton()}) {
      part->Show(show);
      part->Enable(show);
    }
  }
  // The area moves only when the need changes: a third of the slider's width left when the slider
  // appears, and back when it goes. m_sliderNeeded starts true, so the first refresh that needs no
  // slider moves the area right.
  if (needed != m_sliderNeeded) {
    m_sliderNeeded = needed;
    if (m_shiftAreaForSlider && !m_alwaysShowSlider && m_area && m_slider) {
      const int shift = m_slider->Width() / 3;
      m_area->SetPos(m_area->Pos().x + (needed ? -shift : shift), m_area->Pos().y);
    }
  }
  if (!needed) {
    // Everything fits: every row is shown where it was laid out.
    for (CScrollListEntry* e : m_entries)
      if (e->drawable) e->drawable->Show(true);
    if (m_slider) m_slider->SetValue(0);
    return;
  }
  if (m_slider) {
    m_slider->SetRange(0, std::max(overflow, 0));
    m_slider->RecalcIncrement();
  }
  if (CScrollObject* area = Area()) {
    std::vector<CDrawable*> rows;
    for (CScrollListEntry* e : m_entries)
      if (e->drawable) rows.push_back(e->drawable);
    // The area gets the rows just laid out, then its vertical scroll range from -overflow to 0.
    area->StorePositionsOf(rows);
    area->SetScrollParameters(CScrollObject::AXIS_VERTICAL, -overflow, 0, 0);
  }
  // The current value is set again after the range change, and the area follows whatever value the
  // slider then holds.
  const int value = m_slider ? m_slider->Value() : 0;
  if (m_slider) m_slider->SetValue(value);
  ScrollAreaTo(-(m_slider ? m_slider->Value() : 0));
}

bool CScrollListControl::EnableSelection(bool on) {
  if (!GetScreen()) return false;
  const bool previous = m_selectionEnabled;
  m_selectionEnabled = on;
  return previous;
}

// Example: id 3 and "Name" give the key "Entry_3_Name". The cache is tried first, then the row's
// direct children, then the whole screen. Only a control that is found is cached, so a miss is
// searched again on each call.
CDrawable* CScrollListControl::FindEntryControl(int id, const std::string& name) {
  const std::string key = EntryName(id) + name;
  auto cached = m_entryControls.find(key);
  if (cached != m_entryControls.end()) return cached->second;
  CDrawable* found = nullptr;
  if (CScrollListEntry* e = FindEntry(id); e && e->drawable)
    for (NPlexa::CObject* c : e->drawable->Children())
      if (c->Name() == key) {
        found = dynamic_cast<CDrawable*>(c);
        break;
      }
  if (!found) found = FindDrawable(key);
  if (found) m_entryControls[key] = found;
  return found;
}

// Whole rows that fit, measured by the template's height. Template 20, spacing 4 and area 200 give
// 8. The result is 0 without an area or template, or when a row has no positive height.
int CScrollListControl::VisibleCount() const {
  if (!m_area || !m_template) return 0;
  const int row = m_template->Height() + m_spacing;
  return row > 0 ? m_area->Height() / row : 0;
}

void CScrollListControl::EnsureVisible(CScrollListEntry* entry, int mode, bool force) {
  if (!m_slider || !m_sliderNeeded || int(m_entries.size()) < VisibleCount() || !entry || !entry->drawable) return;
  // Without force, a row that lies wholly inside the area is left where it is.
  if (!force && entry->drawable->Pos().y >= 0 && entry->drawable->Pos().y + entry->drawable->Height() <= m_area->Height())
    return;
  const int i = IndexOf(entry);
  if (i < 0) return;
  const int n = VisibleCount();
  // d counts the rows down to the bottom of the page the row should be on. Example: i 5, n 8, rows
  // 24 and area 200. Mode 0 gives d 13 and offset 13 x 24 - 200 = 112. Mode 2 gives d 6 and 144 -
  // 200, which is clamped to 0. Every row is taken as template height plus spacing.
  int d = mode == 0 ? i + n : mode == 1 ? i + n / 2 : i + 1;
  d = std::min(d, int(m_entries.size()));
  const int row = (m_template ? m_template->Height() : 0) + m_spacing;
  const int offset = std::clamp(d * row - m_area->Height(), 0, m_overflow);
  m_slider->SetValue(offset);
  m_slider->RecalcDragbutton();
  ScrollAreaTo(-m_slider->Value());
}

void CScrollListControl::SetEntrySlot(const sigc::slot<void(CScrollListEntry*)>& slot) {
  // Only one slot is connected at a time.
  m_activated.clear();
  m_activated.connect(slot);
}

void CScrollListControl::CopyTextBox(CDrawable* target, CDrawable* source) {
  if (!target || !source) return;
  const CPoint pos = target->Pos();
  const CRect rect = target->Rect();
  const bool visible = target->IsVisible();
  // Text and font are kept only when both class names are exactly "CTextBox".
  const bool texts = std::strcmp(target->ClassName(), "CTextBox") == 0 && std::strcmp(source->ClassName(), "CTextBox") == 0;
  std::u16string text;
  std::string font;
  if (texts) {
    text = static_cast<NPlexa::CTextBox*>(target)->Text();
    font = static_cast<NPlexa::CTextBox*>(target)->FontName();
  }
  // Copy overwrites everything, so the saved place, rect, visibility, font and text are put back
  // afterwards.
  source->Copy(target);
  target->SetPos(pos);
  target->SetRect(rect);
  target->Show(visible);
  if (texts) {
    static_cast<NPlexa::CTextBox*>(target)->SetFontName(font);
    static_cast<NPlexa::CTextBox*>(target)->SetText(text);
  }
}

void CScrollListControl::CopyLook(CScrollListEntry* entry, CDrawable* look, std::initializer_list<const char*> parts) {
  if (!entry) return;
  // A row lacking a named part gets a null target, which CopyTextBox ignores.
  for (const char* part : parts) CopyTextBox(FindEntryControl(entry->id, part), look);
}

CScrollListEntry* CScrollListControl::EntryAt(const CPoint& point) const {
  if (!m_area) return nullptr;
  const CRect area = m_area->AbsRect();
  for (CScrollListEntry* e : m_entries) {
    if (!e->drawable) continue;
    const CRect r = e->drawable->AbsRect();
    // Each row is clipped to the area, so a row scrolled out of view, or its hidden part, is never
    // hit. The first row in list order wins.
    const CRect clipped{std::max(r.top, area.top), std::max(r.left, area.left), std::min(r.bottom, area.bottom),
                        std::min(r.right, area.right)};
    if (clipped.top > clipped.bottom || clipped.left > clipped.right) continue;
    if (clipped.Contains(point)) return e;
  }
  return nullptr;
}

// The old row is unhovered before the new one is hovered. Passing null only unhovers.
void CScrollListControl::Hover(CScrollListEntry* entry) {
  if (entry == m_hovered) return;
  if (m_hovered) OnEntryUnhovered(m_hovered);
  m_hovered = entry;
  if (m_hovered) OnEntryHovered(m_hovered);
}

void CScrollListControl::Select(CScrollListEntry* entry) {
  if (entry == m_selected) return;
  // A switch from one entry to another; taking the selection away is none.
  m_changingSelection = entry != nullptr;
  CScrollListEntry* old = m_selected;
  m_selected = nullptr;
  if (old) OnEntryDeselected(old);
  m_changingSelection = false;
  m_selected = entry;
  if (entry) OnEntrySelected(entry);
}

void CScrollListControl::OnSliderMoved(int value) {
  // Slider values are ignored while everything fits.
  if (m_sliderNeeded) ScrollAreaTo(-value);
}

bool CScrollListControl::EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) {
  if (!GetScreen() || !m_area || !event) return false;
  if (CDrawable* parent = m_area->ParentDrawable(); parent && !parent->IsVisible()) return false;
  using namespace NPlexa;
  // The mouse acts on the list only when it is over the list's own screen: a click caught by
  // a modal background in front of it does not reach the rows.
  const int type = event->Type();
  // Events are only observed and passed on (false), except the wheel, double clicks on a row,
  // Enter and the arrow moves, which return true.
  const bool mouse = type >= EVENT_MOUSE_MOVE && type <= EVENT_MOUSE_DOUBLE_CLICK;
  if (mouse && target != GetScreen() && !GetScreen()->IsAncestorOf(target)) {
    // A move elsewhere clears the hover, so no row stays highlighted once the mouse leaves the
    // list's screen.
    if (type == EVENT_MOUSE_MOVE && m_selectionEnabled) Hover(nullptr);
    return false;
  }
  switch (type) {
    case EVENT_MOUSE_MOVE: {
      if (!m_selectionEnabled) return false;
      const CPoint p = static_cast<CMouseEvent*>(event)->Point();
      Hover(m_area->AbsRect().Contains(p) ? EntryAt(p) : nullptr);
      return false;
    }
    case EVENT_MOUSE_WHEEL: {
      if (!m_sliderNeeded || !m_slider) return false;
      const int delta = static_cast<CMouseEvent*>(event)->WheelDelta();
      // A negative delta scrolls down by the slider's down increment; any other delta scrolls up.
      m_slider->SetValue(m_slider->Value() + (delta < 0 ? m_slider->DownIncrement() : -m_slider->UpIncrement()));
      m_slider->RecalcDragbutton();
      ScrollAreaTo(-m_slider->Value());
      return true;
    }
    case EVENT_MOUSE_DOWN: {
      const CPoint p = static_cast<CMouseEvent*>(event)->Point();
      // A press inside the area but between rows gives null, which clears the selection.
      if (m_selectionEnabled && m_area->AbsRect().Contains(p)) Select(EntryAt(p));
      return false;
    }
    case EVENT_MOUSE_DOUBLE_CLICK: {
      const CPoint p = static_cast<CMouseEvent*>(event)->Point();
      if (!m_selectionEnabled || !m_area->AbsRect().Contains(p)) return false;
      CScrollListEntry* e = EntryAt(p);
      if (!e) return false;
      m_activated.emit(e);
      return true;
    }
    case EVENT_KEY_DOWN: {
      if (!m_keyboardNavigation || !m_selectionEnabled || !m_selected) return false;
      const int key = static_cast<CKeyEvent*>(event)->Key();
      const int i = IndexOf(m_selected), n = int(m_entries.size());
      switch (key) {
        case win::VK_RETURN: m_activated.emit(m_selected); return true;
        case win::VK_PRIOR:
        case win::VK_NEXT: {
          // When every row fits a page, paging is left to OnKey.
          if (n <= VisibleCount()) {
            OnKey(key);
            return false;
          }
          CScrollListEntry* target = nullptr;
          // Page up makes the first row whose drawable is visible the last of a page. Page down
          // makes the last visible row the first of a page. Either way the list moves by about a
          // page.
          if (key == win::VK_PRIOR) {
            for (CScrollListEntry* e : m_entries)
              if (e->drawable && e->drawable->IsVisible()) {
                target = e;
                break;
              }
            if (target) EnsureVisible(target, 2, true);
          } else {
            for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
              if ((*it)->drawable && (*it)->drawable->IsVisible()) {
                target = *it;
                break;
              }
            if (target) EnsureVisible(target, 0, true);
          }
          return false;
        }
        // Down keeps the new row at the page's bottom and up keeps it at the top. Nothing scrolls
        // when the row is already wholly inside the area.
        case win::VK_DOWN:
          if (i < n - 1) {
            Select(m_entries[size_t(i) + 1]);
            EnsureVisible(m_selected, 2, false);
            return true;
          }
          return false;
        case win::VK_UP:
          if (i > 0) {
            Select(m_entries[size_t(i) - 1]);
            EnsureVisible(m_selected, 0, false);
            return true;
          }
          return false;
        default: OnKey(key); return false;
      }
    }
    default: return false;
  }
}

void CScrollListControl::ObjectGone(NPlexa::CObject* object) {
  CBaseControl::ObjectGone(object);
  // Any pointer to the gone object is dropped, and so is any cache entry that points to it.
  Forget(m_area, object);
  Forget(m_slider, object);
  Forget(m_template, object);
  for (CScrollListEntry* e : m_entries) Forget(e->drawable, object);
  for (auto it = m_entryControls.begin(); it != m_entryControls.end();)
    it = it->second == object ? m_entryControls.erase(it) : std::next(it);
}

void CScrollListControl::ResetControls() {
  // The event filter goes first so that no event reaches the list while it is being taken apart.
  // The base class is reset last.
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->RemoveEventFilter(this);
  if (GetScreen()) m_selectionEnabled = false;
  m_activated.clear();
  ClearEntries();
  m_sliderConnection.disconnect();
  m_area = nullptr;
  m_slider = nullptr;
  CBaseControl::ResetControls();
}

void CScrollListControl::SRowLooks::Forget(NPlexa::CObject* object) {
  // Any of the three looks that is the gone object becomes null.
  for (NPlexa::CTextBox** look : {&selected, &odd, &even})
    if (*look == object) *look = nullptr;
}

NPlexa::CDrawable* CScrollListControl::LoadEntryTemplate(const char* file, const std::string& lookPrefix,
                                                         SRowLooks& looks) {
  // The hidden screen, made under the list's screen, becomes the row template. The looks are
  // looked up by name and hidden, so only their copies on the rows are seen.
  NPlexa::CDrawable* entry = LoadHiddenScreen(file, GetScreen());
  SetEntryTemplate(entry);
  looks.selected = FindControl<NPlexa::CTextBox>(lookPrefix + "_SelEntry", "CTextBox");
  looks.odd = FindControl<NPlexa::CTextBox>(lookPrefix + "_Entry_Odd", "CTextBox");
  looks.even = FindControl<NPlexa::CTextBox>(lookPrefix + "_Entry_Even", "CTextBox");
  for (NPlexa::CTextBox* look : {looks.selected, looks.odd, looks.even}) look->Show(false);
  return entry;
}
