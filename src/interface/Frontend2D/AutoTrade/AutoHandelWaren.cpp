/*
 * Shows a station's goods as a grid of buttons, one fixed button per goods id, which can be
 * toggled or dragged. SetGoods shows the buttons of valid, distinct draft goods, and Update places
 * them in rows of kColumns and sets their stop and produced icons. An event filter on the client
 * starts a drag from a left press or move on one of the window's buttons and marks each partner as
 * a drop target. HandleDrop then either reorders the entries in this window or emits DropRequested
 * for a good that a partner holds; EndDrag clears the flags and the cursor.
 */
#include "Frontend2D/AutoTrade/AutoHandelWaren.h"

#include <algorithm>

#include "Base/ProgramObjects.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/ExTooltip.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "plexa/ContextObject.h"
#include "plexa/DragObject.h"
#include "plexa/Event.h"
#include "plexa/SkarnelClient.h"
#include "plexa/WindowManager.h"

using NPlexa::CDrawable;
using NPlexa::CPoint;

CAutoHandelWaren::CAutoHandelWaren() = default;

CAutoHandelWaren::~CAutoHandelWaren() {
  // The filter is removed before the drag object goes, so the client is left holding no filter for
  // this window.
  RemoveFilter();
  m_drag.reset();
}

void CAutoHandelWaren::Setup(NPlexa::CObject* parent) {
  if (!SetupFromFile(parent, kScreenFile)) return;
  BindControls();
}

void CAutoHandelWaren::CreateCopy(const std::string& copyName, const std::string& file, NPlexa::CObject* parent) {
  CBaseControl::CreateCopy(copyName, file, parent);
  // A copy binds its controls only if it got a screen.
  if (GetScreen()) BindControls();
}

CDrawable* CAutoHandelWaren::FindOwn(const std::string& name, const char* className) {
  // Below this window's screen only: the three windows of a station may share names.
  return FindChildControl(*GetScreen(), QualifiedName(name), className);
}

void CAutoHandelWaren::BindControls() {
  // Every goods button must be there: the grid and the entries index them by goods id.
  for (int32_t n = 0; n < kGoods; ++n) {
    // Names count from 1: goods id 0 binds "AHW_WareBtn_01". Every button stays hidden until
    // SetGoods shows it.
    auto* button = static_cast<CIconButton*>(FindOwn(FormatText("AHW_WareBtn_%02d", n + 1), "CIconButton"));
    m_buttons[size_t(n)] = button;
    button->Show(false);
    button->SignalReleased().connect([this, n] { OnGoodClicked(n); });
    button->SetTTip(kOptionalTooltips, GoodsName(n));
  }
  // The first button's place is the grid origin; layout and hit tests both measure from it.
  m_origin = m_buttons[0]->Pos();
  CDrawable* marked = FindOwn("AHW_Symbol_M_Tmpl", "CStatic");
  CDrawable* stop = FindOwn("AHW_Symbol_STOP_Tmpl", "CStatic");
  CDrawable* produced = FindOwn("AHW_Symbol_P_Tmpl", "CStatic");
  for (CDrawable* symbol : {marked, stop, produced}) symbol->Show(false);
  // The icon offsets are relative to the origin and are passed to SetIcon.
  m_stopOffset = stop->Pos() - m_origin;
  m_producedOffset = produced->Pos() - m_origin;
  m_insertMarker = FindOwn("AHW_DragInsert", "CStatic");
  m_insertMarker->Show(false);
  // m_bFiltering keeps a second BindControls from installing the filter a second time.
  if (!m_bFiltering)
    if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) {
      client->InstallEventFilter(this);
      m_bFiltering = true;
    }
}

void CAutoHandelWaren::RemoveFilter() {
  if (!m_bFiltering) return;
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) client->RemoveEventFilter(this);
  m_bFiltering = false;
}

void CAutoHandelWaren::SetGoods(const DraftGoodsList& goods) {
  // Hides the buttons of the last goods and clears the entries first.
  ResetControls();
  for (CAutoTradeDraftGood* good : goods) {
    // Null goods, ids outside 0..kGoods-1 and repeats are skipped; for a repeated id the first
    // entry wins.
    if (m_entries.size() >= size_t(kGoods)) break;
    if (!good || good->good < 0 || good->good >= kGoods || HoldsGood(good->good)) continue;
    CIconButton* button = m_buttons[size_t(good->good)];
    if (!button) continue;
    button->Show(true);
    m_entries.push_back(SEntry{button, good});
  }
  // A window that cannot be reordered shows its goods in id order; a reorderable one keeps the
  // draft's order.
  if (!m_bReorderable)
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const SEntry& a, const SEntry& b) { return a.good->good < b.good->good; });
  Update();
}

void CAutoHandelWaren::SetGoodsArray(CAutoTradeDraftGood* goods, int32_t count) {
  DraftGoodsList list;
  // A null array gives an empty list, which still clears the window.
  for (int32_t i = 0; goods && i < count; ++i) list.push_back(&goods[i]);
  SetGoods(list);
}

void CAutoHandelWaren::GetGoods(DraftGoodsList& goods) const {
  goods.clear();
  for (const SEntry& entry : m_entries) goods.push_back(entry.good);
}

bool CAutoHandelWaren::HoldsGood(int32_t good) const {
  return std::any_of(m_entries.begin(), m_entries.end(), [good](const SEntry& e) { return e.good->good == good; });
}

void CAutoHandelWaren::SetDragEnabled(bool enabled) {
  m_bDragEnabled = enabled;
  for (CIconButton* button : m_buttons)
    if (button) button->SetHoverCursor(enabled ? kDragCursor : kNormalCursor);
}

void CAutoHandelWaren::AddPartner(CAutoHandelWaren* partner) {
  // Only partners with drag enabled are added, and each only once, so a partner needs
  // SetDragEnabled(true) before AddPartner.
  if (!partner || partner == this || !partner->m_bDragEnabled) return;
  if (std::find(m_partners.begin(), m_partners.end(), partner) == m_partners.end()) m_partners.push_back(partner);
}

void CAutoHandelWaren::Update() {
  const CIconButton* first = m_buttons[0];
  if (!first) return;
  const int w = first->Width(), h = first->Height();
  for (size_t i = 0; i < m_entries.size(); ++i) {
    CIconButton* button = m_entries[i].button;
    const CAutoTradeDraftGood& good = *m_entries[i].good;
    // Cells sit one pixel apart: with w 32, entry i lands at origin.x + 33 * (i % kColumns), one
    // row per kColumns entries.
    button->SetPos(m_origin.x + (w + 1) * int(i % kColumns), m_origin.y + (h + 1) * int(i / kColumns));
    // m_bHideStop hides only the icon; the excluded flag itself is kept.
    const bool stop = good.excluded && !m_bHideStop;
    // -1 clears the icon of that slot.
    button->SetIcon(1, stop ? kStopIcon : -1, &m_stopOffset, true, true);
    button->SetIcon(2, good.produced ? kProducedIcon : -1, &m_producedOffset, true, true);
  }
}

int32_t CAutoHandelWaren::InsertIndexAt(CPoint p) {
  const CIconButton* first = m_buttons[0];
  if (!first) return -1;
  const int w = first->Width(), h = first->Height();
  // Gives the column after which to insert, where -1 means in front of the first column. With w 32
  // and origin.x 0, x 40 gives (40+16)/33-1 = 0, and x 10 gives -1.
  int32_t column = (p.x + w / 2 - m_origin.x) / (w + 1) - 1;
  column = std::clamp(column, -1, kColumns - 1);
  // The row is clamped to the grid's two rows; the result counts from -1, in front of the first
  // entry.
  const int32_t row = std::clamp((p.y - m_origin.y) / (h + 1), 0, 1);
  // Puts the marker in the gap in front of cell column+1, six pixels left and two up.
  if (m_insertMarker) m_insertMarker->SetPos((w + 1) * (column + 1) + m_origin.x - 6, (h + 1) * row + m_origin.y - 2);
  return column + kColumns * row;
}

bool CAutoHandelWaren::Inside(CPoint p) const {
  const CDrawable* screen = GetScreen();
  return screen && p.x >= 0 && p.y >= 0 && p.x < screen->Width() && p.y < screen->Height();
}

void CAutoHandelWaren::OnGoodClicked(int32_t good) {
  // Toggling only works while enabled; excluded flips between 0 and 1 and the icons are redrawn.
  if (!m_bToggleOnClick) return;
  for (SEntry& entry : m_entries)
    if (entry.good->good == good) {
      entry.good->excluded = entry.good->excluded ? 0 : 1;
      GoodToggled.emit(entry.good);
      Update();
      return;
    }
}

int32_t CAutoHandelWaren::OwnGoodAt(const NPlexa::CObject* target) const {
  for (const SEntry& entry : m_entries)
    if (static_cast<const NPlexa::CObject*>(entry.button) == target) return entry.good->good;
  return -1;
}

void CAutoHandelWaren::StartDrag(int32_t good) {
  if (!m_bDragEnabled && !m_bReorderable) return;
  CIconButton* button = GoodsButton(good);
  if (!button) return;
  m_drag = std::make_unique<NPlexa::CDragObject>("CIconButton", "myDragObject", button, good);
  // If the drag copy fails, the drag object is dropped and no flags are set.
  if (!m_drag->DragCopy()) {
    m_drag.reset();
    return;
  }
  if (auto* copy = dynamic_cast<CIconButton*>(m_drag->Drawable())) {
    // The copy gets the same tint in every look, so it stands apart from the button it was copied
    // from.
    copy->SetColorValue(kDragTint);
    for (int look = 0; look < CIconButton::kLooks; ++look) copy->SetStateColor(look, kDragTint);
  }
  m_bDragging = true;
  // Marked partners follow the mouse and take the drop; EndDrag clears the mark.
  for (CAutoHandelWaren* partner : m_partners) partner->m_bDropTarget = true;
}

void CAutoHandelWaren::DragOver(CPoint p) {
  if (!m_insertMarker) return;
  if (!Inside(p)) {
    m_insertMarker->Show(false);
    return;
  }
  // The index is capped at the last entry: with 3 entries, 7 becomes 2, which inserts after the
  // last one.
  const int32_t index = std::min(InsertIndexAt(p), int32_t(m_entries.size()) - 1);
  m_insertMarker->Show(m_bReorderable && index != -2);
}

bool CAutoHandelWaren::EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) {
  CDrawable* screen = GetScreen();
  if (!event || !screen || !screen->IsShown()) return false;
  const bool canDrag = m_bDragEnabled || m_bReorderable;
  if (event->Type() == NPlexa::EVENT_MOUSE_DOWN) {
    const auto* mouse = static_cast<NPlexa::CMouseEvent*>(event);
    // A press starts a drag only with the left button, when no drag is running and this window is
    // not a partner's drop target. The event is not consumed, so the button still gets its
    // release.
    if (!canDrag || m_bDragging || m_bDropTarget || !(mouse->Buttons() & NPlexa::MOUSE_LEFT)) return false;
    const int32_t good = OwnGoodAt(target);
    if (good >= 0) StartDrag(good);
    return false;
  }
  if (event->Type() == NPlexa::EVENT_MOUSE_MOVE && canDrag) {
    const auto* mouse = static_cast<NPlexa::CMouseEvent*>(event);
    if (m_bDropTarget || m_bDragging) {
      // The mouse point is turned into window coordinates.
      DragOver(mouse->Point() - screen->AbsPos());
      SetApplicationCursor(kDragCursor);
    } else if (mouse->Buttons() & NPlexa::MOUSE_LEFT) {
      NPlexa::CWindowManager* wm = screen->WindowManager();
      const int32_t good = OwnGoodAt(target);
      // A move with the left button held over one of the window's buttons starts a drag too,
      // unless the window manager is already dragging.
      if (good >= 0 && !(wm && wm->Dragging())) StartDrag(good);
    }
  }
  // The filter never consumes an event.
  return false;
}

void CAutoHandelWaren::MoveEntry(int32_t good, int32_t index) {
  auto moved = std::find_if(m_entries.begin(), m_entries.end(), [good](const SEntry& e) { return e.good->good == good; });
  if (moved == m_entries.end()) return;
  // An index of -1 or past the end gives no target, and the entry goes to the front; dropping an
  // entry on itself changes nothing.
  const CAutoTradeDraftGood* target = index >= 0 && size_t(index) < m_entries.size() ? m_entries[size_t(index)].good : nullptr;
  if (target == moved->good) return;
  const SEntry entry = *moved;
  m_entries.erase(moved);
  auto at = m_entries.begin();
  // Inserts after the target, looked up again after the erase because positions shifted. For A B C
  // with A moved to index 2 (C): erase gives B C, then insert gives B C A.
  if (target) at = std::find_if(m_entries.begin(), m_entries.end(), [target](const SEntry& e) { return e.good == target; }) + 1;
  m_entries.insert(at, entry);
  OrderChanged.emit();
}

void CAutoHandelWaren::HandleDrop(NPlexa::CEvent* event) {
  CDrawable* screen = GetScreen();
  // A hidden window (the collapsed orders) takes no drop, wherever its place lies.
  if (!event || event->Type() != NPlexa::EVENT_DROP || !screen || !screen->IsShown() || !(m_bDragging || m_bDropTarget))
    return;
  const auto* drop = static_cast<NPlexa::CDropEvent*>(event);
  NPlexa::CWindowManager* wm = screen->WindowManager();
  // The window manager's mouse position comes first; the drop's own point is used only without
  // one.
  const CPoint p = (wm ? wm->GetMousePos() : drop->Point()) - screen->AbsPos();
  const int32_t good = drop->Drag() ? drop->Drag()->Value() : -1;
  if (Inside(p) && good >= 0 && good < kGoods) {
    const int32_t index = std::min(InsertIndexAt(p), int32_t(m_entries.size()) - 1);
    if (HoldsGood(good)) {
      // A good already held can only be reordered, and only in a reorderable window.
      if (m_bReorderable) MoveEntry(good, index);
    } else if (m_bDragEnabled) {
      for (CAutoHandelWaren* partner : m_partners)
        if (partner->HoldsGood(good)) {
          // Only the first partner holding the good is asked. index+1 is the insert position in
          // this window: -1, in front, becomes 0.
          DropRequested.emit(this, partner, good, index + 1);
          break;
        }
    }
  }
  // The grid is laid out again even when the drop was ignored.
  Update();
}

void CAutoHandelWaren::EndDrag() {
  SetApplicationCursor(kNormalCursor);
  if (m_insertMarker) m_insertMarker->Show(false);
  m_bDragging = false;
  // Clears the drop target mark that StartDrag set on the partners.
  for (CAutoHandelWaren* partner : m_partners) partner->m_bDropTarget = false;
}

void CAutoHandelWaren::ResetControls() {
  for (SEntry& entry : m_entries)
    if (entry.button) entry.button->Show(false);
  m_entries.clear();
}

void CAutoHandelWaren::Close() {
  ResetControls();
  RemoveFilter();
  SetApplicationCursor(kNormalCursor);
  // A running drag is cancelled before its object is destroyed.
  if (m_bDragging && m_drag) m_drag->CancelDrag();
  m_drag.reset();
  m_bDragging = false;
  m_partners.clear();
  // The buttons are forgotten; Setup or CreateCopy has to bind them again before the next
  // SetGoods.
  m_buttons.fill(nullptr);
  m_insertMarker = nullptr;
  CBaseControl::Close();
}

void CAutoHandelWaren::ObjectGone(NPlexa::CObject* object) {
  CBaseControl::ObjectGone(object);
  for (CIconButton*& button : m_buttons) Forget(button, object);
  Forget(m_insertMarker, object);
  // Entries whose button is gone are dropped, so Update never reaches a destroyed button.
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                 [object](const SEntry& e) { return static_cast<const NPlexa::CObject*>(e.button) == object; }),
                  m_entries.end());
}
