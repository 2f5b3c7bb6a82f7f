/*
 * Routes input to drawables and defers their deletion. Every dispatch runs inside a CBusy, and
 * drawables queued for deletion in the meantime are deleted when the outermost CBusy ends. Mouse
 * events go to the capture holder, else to the drawable HitTest finds, else to the root. Keys and
 * characters go to the focus. The manager watches every CObject, so its hover, focus, capture,
 * pressed and drag pointers are cleared when their object goes.
 */
#include "plexa/WindowManager.h"

#include <algorithm>

#include "plexa/DragObject.h"
#include "plexa/PlexaFile.h"
#include "plexa/RenderData.h"
#include "plexa/TTipManager.h"

namespace NPlexa {
namespace {
// Depth of the events and drawing passes running now, and the drawables destroyed meanwhile:
// they are deleted once the outermost is done, so that a handler may close the screen whose
// button it runs for.
int g_busy = 0;
std::vector<CDrawable*>& PendingDeletes() {
  static auto* pending = new std::vector<CDrawable*>;  // outlives every drawable, as above
  return *pending;
}

void FlushDeletes() {
  // Each drawable leaves the list before it is deleted, so a destructor that calls ForgetPending
  // leaves the loop consistent.
  auto& pending = PendingDeletes();
  while (!pending.empty()) {
    CDrawable* d = pending.back();
    pending.pop_back();
    delete d;
  }
}

bool Live(const CDrawable* d) { return d && !(d->Flags() & CDrawable::FLAG_DESTROYED); }
}  // namespace

CWindowManager::CBusy::CBusy() { ++g_busy; }
CWindowManager::CBusy::~CBusy() {
  // Only the outermost CBusy flushes, so nested dispatches keep queued drawables until the whole
  // pass has unwound.
  if (--g_busy == 0) FlushDeletes();
}

CWindowManager::CWindowManager(CObject* client) : m_client(client), m_root("", nullptr) {
  CObject::AddWatcher(this);
  m_root.SetFlag(CDrawable::FLAG_CREATED, true);
  m_root.Register(this);
}

CWindowManager::~CWindowManager() {
  // The window's drawables go with it; their notices are of no use any more.
  while (!m_root.Children().empty()) delete m_root.Children().back();
  CObject::RemoveWatcher(this);
}

void CWindowManager::SetDisplaySize(int width, int height) { m_root.SetSize(width, height); }

bool CWindowManager::IsBusy() { return g_busy > 0; }

void CWindowManager::QueueDelete(CDrawable* drawable) {
  if (g_busy > 0)
    PendingDeletes().push_back(drawable);
  else
    delete drawable;
}

void CWindowManager::ForgetPending(CDrawable* drawable) {
  auto& pending = PendingDeletes();
  pending.erase(std::remove(pending.begin(), pending.end(), drawable), pending.end());
}

void CWindowManager::Register(CDrawable* d) {
  // The root, unnamed drawables and internal ones are not indexed; a drawable already listed under
  // its name is not counted twice.
  if (!d || d == &m_root || d->Name().empty() || (d->Flags() & CDrawable::FLAG_INTERNAL)) return;
  auto& list = m_names[d->Name()];
  if (std::find(list.begin(), list.end(), d) != list.end()) return;
  list.push_back(d);
  ++m_known;
}

void CWindowManager::Unregister(CDrawable* d) {
  if (!d) return;
  auto it = m_names.find(d->Name());
  if (it == m_names.end()) return;
  auto& list = it->second;
  auto found = std::find(list.begin(), list.end(), d);
  if (found == list.end()) return;
  list.erase(found);
  --m_known;
  // A name with no drawable left is dropped, so FindDrawable finds nothing under it.
  if (list.empty()) m_names.erase(it);
}

CDrawable* CWindowManager::FindDrawable(const std::string& name, int flags) const {
  auto it = m_names.find(name);
  if (it == m_names.end()) return nullptr;
  for (CDrawable* d : it->second)
    if (Live(d) && (!(flags & 1) || d->IsShown())) return d;
  return nullptr;
}

void CWindowManager::ObjectGone(CObject* object) {
  if (object == m_hover) m_hover = nullptr;
  if (object == m_focus) m_focus = nullptr;
  if (object == m_capture) m_capture = nullptr;
  if (object == m_pressed) m_pressed = nullptr;
  if (m_drag && object == m_drag) m_drag = nullptr;
}

CDrawable* CWindowManager::HitIn(CDrawable* d, CPoint point, const CRect& clip) const {
  if (!Live(d) || !d->IsVisible() || !d->IsEnabled()) return nullptr;
  const CRect own = d->AbsRect();
  // The clip narrows to this drawable's rectangle, so a child is hit only where it lies inside
  // every ancestor.
  const CRect inside{std::max(clip.top, own.top), std::max(clip.left, own.left), std::min(clip.bottom, own.bottom),
                     std::min(clip.right, own.right)};
  if (!inside.Contains(point)) return nullptr;
  const auto& children = d->Children();
  // Children are tried from last to first, and before the drawable itself, so the last matching
  // child in the list and the innermost drawable win.
  for (size_t i = children.size(); i-- > 0;) {
    auto* child = dynamic_cast<CDrawable*>(children[i]);
    if (child)
      if (CDrawable* hit = HitIn(child, point, inside)) return hit;
  }
  // FLAG_NO_HIT lets the children be hit but never this drawable; otherwise OnHit decides whether
  // the point counts.
  if (d->Flags() & CDrawable::FLAG_NO_HIT) return nullptr;
  CHitEvent hit(point);
  d->OnHit(&hit);
  return hit.IsHit() ? d : nullptr;
}

CDrawable* CWindowManager::HitTest(CPoint point) const {
  const auto& children = m_root.Children();
  const CRect all{-CPlexaFile::kMaxCoordinate, -CPlexaFile::kMaxCoordinate, CPlexaFile::kMaxCoordinate,
                  CPlexaFile::kMaxCoordinate};
  for (size_t i = children.size(); i-- > 0;) {
    auto* child = dynamic_cast<CDrawable*>(children[i]);
    if (child)
      if (CDrawable* hit = HitIn(child, point, all)) return hit;
  }
  return nullptr;
}

bool CWindowManager::Dispatch(CDrawable* target, CEvent* event) {
  CBusy busy;
  // The game state's FilterEvent and then its EventFilter may each consume the event before the
  // target sees it; a destroyed target gets nothing.
  if (m_client && (m_client->FilterEvent(target, event) || m_client->EventFilter(target, event))) return true;
  return Live(target) && target->SendEvent(event);
}

void CWindowManager::Notify(CDrawable* target, CEvent* event) {
  CBusy busy;
  // EventFilter runs only when FilterEvent did not consume the event; the target itself is never
  // sent it.
  if (m_client && !m_client->FilterEvent(target, event)) m_client->EventFilter(target, event);
}

void CWindowManager::Frame() {
  CEvent event(EVENT_FRAME);
  Dispatch(&m_root, &event);
}

void CWindowManager::UpdateHover() {
  // While a capture is held the hover stays where it was, so no enter or leave events fire until
  // it is released.
  CDrawable* hit = Capture() ? m_hover : HitTest(m_mouse);
  if (hit == m_hover) return;
  CDrawable* old = m_hover;
  m_hover = hit;
  if (Live(old)) {
    CEvent leave(EVENT_LEAVE);
    Dispatch(old, &leave);
  }
  if (Live(m_hover)) {
    CEvent enter(EVENT_ENTER);
    Dispatch(m_hover, &enter);
  }
}

void CWindowManager::MouseMove(CPoint point, uint32_t buttons, uint32_t keys) {
  CBusy busy;
  m_mouse = point;
  if (m_drag) m_drag->MoveTo(point);
  UpdateHover();
  if (m_tooltips) m_tooltips->MouseMoved(point, m_hover);
  CDrawable* target = Capture() ? Capture() : m_hover;
  CMouseEvent event(EVENT_MOUSE_MOVE, point, buttons, keys);
  Dispatch(target ? target : &m_root, &event);
}

void CWindowManager::MouseButton(int type, CPoint point, uint32_t button, uint32_t keys) {
  CBusy busy;
  m_mouse = point;
  UpdateHover();
  if (m_tooltips) m_tooltips->Hide();
  CDrawable* target;
  if (type == EVENT_MOUSE_UP) {
    target = Capture() ? Capture() : m_hover;
    m_buttons &= ~button;
  } else {
    target = m_capture ? m_capture : m_hover;
    // m_pressed is set only on the first button down and makes Capture return it until every
    // button is up. If left and then right go down, releasing left keeps it.
    if (m_buttons == 0) m_pressed = target;
    m_buttons |= button;
    if (target && (target->Flags() & CDrawable::FLAG_FOCUSABLE)) SetFocus(target);
  }
  if (type == EVENT_MOUSE_UP && m_drag) {
    CDragObject* drag = m_drag;
    // m_drag is cleared before Drop, so Drop may call EndDrag or BeginDrag.
    m_drag = nullptr;
    // What lies below the mouse, also while the button the drag began on holds the capture.
    drag->Drop(HitTest(point));
  }
  CMouseEvent event(type, point, button, keys);
  Dispatch(target ? target : &m_root, &event);
  if (type == EVENT_MOUSE_UP && m_buttons == 0) {
    m_pressed = nullptr;
    // The hover was frozen while the button held the capture, so it is found again now.
    UpdateHover();
  }
}

void CWindowManager::MouseWheel(CPoint point, int delta, uint32_t keys) {
  CBusy busy;
  m_mouse = point;
  UpdateHover();
  CMouseEvent event(EVENT_MOUSE_WHEEL, point, 0, keys, delta);
  Dispatch(m_hover ? m_hover : &m_root, &event);
}

void CWindowManager::Key(int type, int virtualKey, bool repeat) {
  CKeyEvent event(type, virtualKey, repeat);
  Dispatch(Live(m_focus) ? m_focus : &m_root, &event);
}

void CWindowManager::Char(char16_t ch) {
  CCharEvent event(ch);
  Dispatch(Live(m_focus) ? m_focus : &m_root, &event);
}

void CWindowManager::SetFocus(CDrawable* drawable) {
  if (drawable == m_focus) return;
  CBusy busy;
  CDrawable* old = m_focus;
  // m_focus changes before the notices go out, so handlers of the lost and gained events already
  // see the new focus.
  m_focus = drawable;
  if (Live(old)) {
    old->OnFocus(false);
    CEvent lost(EVENT_FOCUS_LOST);
    Dispatch(old, &lost);
  }
  if (Live(m_focus)) {
    m_focus->OnFocus(true);
    CEvent gained(EVENT_FOCUS_GAINED);
    Dispatch(m_focus, &gained);
  }
}

void CWindowManager::SetCapture(CDrawable* drawable) {
  if (m_capture == drawable) return;
  CDrawable* old = m_capture;
  m_capture = drawable;
  // Only the old holder is told; the new one gets no notice.
  if (Live(old)) old->OnCaptureLost();
}

void CWindowManager::ReleaseCapture(CDrawable* drawable) {
  if (m_capture != drawable) return;
  m_capture = nullptr;
  if (Live(drawable)) drawable->OnCaptureLost();
}

void CWindowManager::EndDrag(CDragObject* drag) {
  if (m_drag == drag) m_drag = nullptr;
}

void CWindowManager::Draw(CRenderData& render) {
  CBusy busy;
  m_root.Draw(render);
  // The dragged object is drawn after the root, over every drawable.
  if (m_drag) m_drag->DrawDragged(render);
}

void CWindowManager::RefreshToolTip() {
  if (m_tooltips) m_tooltips->Refresh();
}

}  // namespace NPlexa
