/*
 * Implements the drawable: geometry relative to the parent, state flags, screen-file properties,
 * dispatch of events to virtual handlers, clipped back-to-front drawing, z-order, focus and
 * capture. A drawable reaches a window manager only through Create, which takes the parent's
 * manager or the current game state's, puts a parentless drawable under the root and registers the
 * whole subtree. Focus, capture and naming then go through that manager. Destroy takes a subtree
 * down in two passes and leaves the deletion to the manager's queue. The destructor deletes the
 * children first and then unregisters.
 */
#include "plexa/Drawable.h"

#include <algorithm>

#include "plexa/ContextObject.h"
#include "plexa/PlexaFile.h"
#include "plexa/RenderData.h"
#include "plexa/Text.h"
#include "plexa/WindowManager.h"

namespace NPlexa {
namespace {
// Casts to a drawable, so a drawable constructed under a non-drawable object starts without a
// parent.
CObject* DrawableParent(CObject* parent) { return dynamic_cast<CDrawable*>(parent); }
}  // namespace

CDrawable::CDrawable(std::string name, CObject* parent, int id)
    : CObject(std::move(name), DrawableParent(parent)), m_id(id) {}

CDrawable::~CDrawable() {
  // Children go while this is still a drawable, so they can reach it as one.
  while (!Children().empty()) delete Children().back();
  CWindowManager::ForgetPending(this);
  NotifyGone();
  // Unregister recurses, but the children were already deleted above, so here it only removes this
  // drawable.
  Unregister();
}

CDrawable* CDrawable::ParentDrawable() const { return static_cast<CDrawable*>(Parent()); }

void CDrawable::Create() {
  // Creating twice or after Destroy does nothing. The created flag is kept per drawable, so in a
  // subtree that was partly created earlier OnCreate runs only on the rest.
  if (IsCreated() || (m_flags & FLAG_DESTROYED)) return;
  CDrawable* parent = ParentDrawable();
  // A registered parent passes on its own manager, so a subtree joins its parent's window rather
  // than whatever state is current. With no manager at all, the drawable is still marked created
  // but stays unregistered and without a parent.
  CWindowManager* wm = parent && parent->m_wm ? parent->m_wm : CContextObject::WindowManager();
  if (!parent && wm) SetParent(wm->Root());
  if (wm) Register(wm);
  // A generic lambda cannot name itself, so it receives itself as self in order to recurse.
  // OnCreate runs on a parent before its children, and the index loop tolerates children that
  // OnCreate adds.
  auto create = [](auto&& self, CDrawable* d) -> void {
    if (d->IsCreated()) return;
    d->SetFlag(FLAG_CREATED, true);
    d->OnCreate();
    for (size_t i = 0; i < d->Children().size(); ++i)
      if (auto* c = dynamic_cast<CDrawable*>(d->Children()[i])) self(self, c);
  };
  create(create, this);
}

// Sets the manager on the whole subtree, so every descendant can reach focus, capture and name
// lookup.
void CDrawable::Register(CWindowManager* wm) {
  m_wm = wm;
  if (wm) wm->Register(this);
  for (CObject* child : Children())
    if (auto* c = dynamic_cast<CDrawable*>(child)) c->Register(wm);
}

void CDrawable::Unregister() {
  if (m_wm) m_wm->Unregister(this);
  for (CObject* child : Children())
    if (auto* c = dynamic_cast<CDrawable*>(child)) c->Unregister();
}

void CDrawable::SetName(const std::string& name) {
  // Only this drawable leaves and rejoins, so the manager's entry follows the new name. A drawable
  // not yet created, or already destroyed, stays out.
  if (m_wm) m_wm->Unregister(this);
  CObject::SetName(name);
  if (m_wm && IsCreated() && !(m_flags & FLAG_DESTROYED)) m_wm->Register(this);
}

bool CDrawable::LoadProperties(CPlexaFile& file) {
  // Position and size come from the parsed line; without a current node both keep their values.
  if (const SScreenNode* n = file.Current()) {
    m_pos = CPoint{n->x, n->y};
    m_rect = CRect{0, 0, n->height, n->width};
  }
  if (file.HasFlag("hidden")) SetFlag(FLAG_VISIBLE, false);
  if (file.HasFlag("disabled")) SetFlag(FLAG_ENABLED, false);
  if (file.HasFlag("nohit")) SetFlag(FLAG_NO_HIT, true);
  m_fill = file.GetColor("color", m_fill);
  // Passes 0 and 7 as bounds and the current mode as the default.
  m_blend = uint32_t(file.GetInt("blend", int(m_blend), 0, 7));
  // The group is read only together with a tooltip, so a ttgroup line without a tooltip stays
  // unread, and the factory's Build then rejects the line.
  if (file.Has("tooltip")) {
    m_ttipGroup = file.GetString("ttgroup", "DEFAULT_TTIP_GROUP");
    m_ttipText = file.GetText("tooltip");
  }
  // Any failed read above makes the whole load fail.
  return !file.Failed();
}

bool CDrawable::SaveProperties(CPlexaFile& file) const {
  // Writes only what differs from DefaultProperties (visible, enabled, hittable, no fill, blend
  // 1), so a default drawable saves little more than its geometry.
  if (SScreenNode* n = file.Writing()) {
    n->x = m_pos.x;
    n->y = m_pos.y;
    n->width = Width();
    n->height = Height();
  }
  if (!IsVisible()) file.SetFlag("hidden");
  if (!IsEnabled()) file.SetFlag("disabled");
  if (m_flags & FLAG_NO_HIT) file.SetFlag("nohit");
  if (m_fill) file.Set("color", FormatColor(m_fill));
  if (m_blend != 1) file.Set("blend", std::to_string(m_blend));
  if (!m_ttipText.empty()) {
    file.Set("tooltip", Utf16ToUtf8(m_ttipText));
    file.Set("ttgroup", m_ttipGroup);
  }
  return true;
}

void CDrawable::DefaultProperties() {
  // Clears the three user-facing bits and sets visible and enabled again. Created, internal,
  // focusable and the other bits keep their values.
  m_flags = (m_flags & ~(FLAG_VISIBLE | FLAG_ENABLED | FLAG_NO_HIT)) | FLAG_VISIBLE | FLAG_ENABLED;
  m_fill = 0;
  m_blend = 1;
}

void CDrawable::Copy(CDrawable* target) const {
  if (!target || target == this) return;
  // Goes through SetRect and SetPos, so the target's OnResize and OnMove run when the values
  // differ.
  target->SetRect(m_rect);
  target->SetPos(m_pos);
  // Only these bits cross over. Created, internal, destroyed and initialized stay the target's
  // own, and the id, name and type name are not copied.
  constexpr uint32_t kCopied = FLAG_VISIBLE | FLAG_ENABLED | FLAG_FOCUSABLE | FLAG_NO_HIT;
  target->m_flags = (target->m_flags & ~kCopied) | (m_flags & kCopied);
  target->m_fill = m_fill;
  target->m_blend = m_blend;
  target->m_ttipGroup = m_ttipGroup;
  target->m_ttipText = m_ttipText;
}

bool CDrawable::OnMouseMove(CMouseEvent*) { return false; }
bool CDrawable::OnMouseWheel(CMouseEvent*) { return false; }
bool CDrawable::OnMouseDown(CMouseEvent*) { return false; }
bool CDrawable::OnMouseUp(CMouseEvent*) { return false; }
bool CDrawable::OnMouseDoubleClick(CMouseEvent*) { return false; }
bool CDrawable::OnKeyDown(CKeyEvent*) { return false; }
bool CDrawable::OnKeyUp(CKeyEvent*) { return false; }
bool CDrawable::OnChar(CCharEvent*) { return false; }
void CDrawable::OnEnter() {}
void CDrawable::OnLeave() {}
void CDrawable::OnClip(CRect&) {}
void CDrawable::OnBeginDraw(CRenderData&) {}
void CDrawable::OnDraw(CRenderData&) {}
void CDrawable::OnFinishDraw(CRenderData&) {}
void CDrawable::OnFocus(bool) {}
void CDrawable::OnCreate() {}
void CDrawable::OnDestroy() {}
void CDrawable::OnResize() {}
void CDrawable::OnMove() {}
void CDrawable::OnShow() {}
void CDrawable::OnHide() {}
void CDrawable::OnEnable() {}
void CDrawable::OnDisable() {}
bool CDrawable::OnDrop(CDropEvent*) { return false; }
void CDrawable::OnCaptureLost() {}

// Tests against the absolute rectangle, so the event's point is taken as a screen position.
void CDrawable::OnHit(CHitEvent* event) {
  if (AbsRect().Contains(event->Point())) event->SetHit(true);
}

// A null event is not handled. Enter and leave are always reported as handled, and any unlisted
// type goes to the object's own handler.
bool CDrawable::EventHandler(CEvent* event) {
  if (!event) return false;
  switch (event->Type()) {
    case EVENT_MOUSE_MOVE: return OnMouseMove(static_cast<CMouseEvent*>(event));
    case EVENT_MOUSE_WHEEL: return OnMouseWheel(static_cast<CMouseEvent*>(event));
    case EVENT_MOUSE_DOWN: return OnMouseDown(static_cast<CMouseEvent*>(event));
    case EVENT_MOUSE_UP: return OnMouseUp(static_cast<CMouseEvent*>(event));
    case EVENT_MOUSE_DOUBLE_CLICK: return OnMouseDoubleClick(static_cast<CMouseEvent*>(event));
    case EVENT_KEY_DOWN: return OnKeyDown(static_cast<CKeyEvent*>(event));
    case EVENT_KEY_UP: return OnKeyUp(static_cast<CKeyEvent*>(event));
    case EVENT_CHAR: return OnChar(static_cast<CCharEvent*>(event));
    case EVENT_ENTER: OnEnter(); return true;
    case EVENT_LEAVE: OnLeave(); return true;
    case EVENT_DROP: return OnDrop(static_cast<CDropEvent*>(event));
    default: return CObject::EventHandler(event);
  }
}

void CDrawable::Draw(CRenderData& render) {
  // Starts from a clip spanning the whole coordinate range, so the subtree is limited only by its
  // own rectangles.
  const CRect all{-CPlexaFile::kMaxCoordinate, -CPlexaFile::kMaxCoordinate, CPlexaFile::kMaxCoordinate,
                  CPlexaFile::kMaxCoordinate};
  CPoint parentAbs;
  // Adding the parent's absolute position makes a subtree drawn on its own land where it would in
  // the full tree.
  if (CDrawable* parent = ParentDrawable()) parentAbs = parent->AbsPos();
  DrawTree(render, all, parentAbs);
}

void CDrawable::DrawTree(CRenderData& render, const CRect& parentClip, CPoint parentAbs) {
  if (!IsVisible() || (m_flags & FLAG_DESTROYED)) return;
  // For example, parentAbs (10, 20) and m_pos (5, 5) give abs (15, 25); own is then the
  // width-by-height rectangle moved there.
  const CPoint abs = parentAbs + m_pos;
  const CRect own = CRect{0, 0, Height(), Width()}.Offsetted(abs);
  CRect clip = parentClip.Intersect(own);
  OnClip(clip);
  // A drawable may draw past its own rectangle, never past its parent's.
  clip = clip.Intersect(parentClip);
  // An empty clip skips this drawable's handlers and its whole subtree.
  if (clip.IsEmpty()) return;
  render.SetPlace(abs, clip);
  OnBeginDraw(render);
  if (m_fill) render.FillRect(own, m_fill);
  OnDraw(render);
  // By index: a handler may add children while the tree is drawn.
  for (size_t i = 0; i < Children().size(); ++i)
    if (auto* child = dynamic_cast<CDrawable*>(Children()[i])) child->DrawTree(render, clip, abs);
  // The children moved the place to their own, so it is set back before OnFinishDraw.
  render.SetPlace(abs, clip);
  OnFinishDraw(render);
}

void CDrawable::SetRect(const CRect& rect) {
  // An unchanged rectangle does not call OnResize; SetPos below does the same for OnMove.
  if (rect == m_rect) return;
  m_rect = rect;
  OnResize();
}

void CDrawable::SetPos(const CPoint& pos) {
  if (pos == m_pos) return;
  m_pos = pos;
  OnMove();
}

CPoint CDrawable::AbsPos() const {
  CPoint p = m_pos;
  // Sums the positions up to the root. For example, (5, 5) under (10, 20) under (0, 0) gives (15,
  // 25).
  for (const CDrawable* d = ParentDrawable(); d; d = d->ParentDrawable()) p = p + d->m_pos;
  return p;
}

void CDrawable::SetAbsPos(const CPoint& pos) {
  // A parent at (100, 50) and a wanted screen position of (130, 60) give the relative position
  // (30, 10).
  const CPoint parent = AbsPos() - m_pos;
  SetPos(pos - parent);
}

void CDrawable::Show(bool visible) {
  // Handlers run only on an actual change; Enable below works the same way.
  if (visible == IsVisible()) return;
  SetFlag(FLAG_VISIBLE, visible);
  if (visible)
    OnShow();
  else
    OnHide();
}

bool CDrawable::IsShown() const {
  // Walks up to the root; one hidden or destroyed drawable on the way hides everything below it.
  for (const CDrawable* d = this; d; d = d->ParentDrawable())
    if (!d->IsVisible() || (d->m_flags & FLAG_DESTROYED)) return false;
  return true;
}

void CDrawable::Enable(bool enabled) {
  if (enabled == IsEnabled()) return;
  SetFlag(FLAG_ENABLED, enabled);
  if (enabled)
    OnEnable();
  else
    OnDisable();
}

void CDrawable::Destroy() {
  // A second Destroy, or one on a drawable inside an already destroyed subtree, does nothing.
  if (m_flags & FLAG_DESTROYED) return;
  // A drawable that was never created still sends its notices through the current game state's
  // manager.
  CWindowManager* wm = m_wm ? m_wm : CContextObject::WindowManager();
  // The notices first, while the whole subtree still stands.
  auto notify = [wm](auto&& self, CDrawable* d) -> void {
    // Without any manager no notice goes out, but the subtree is still taken down below.
    if (wm) {
      CEvent notice(EVENT_DESTROY);
      wm->Notify(d, &notice);
    }
    for (size_t i = 0; i < d->Children().size(); ++i)
      if (auto* c = dynamic_cast<CDrawable*>(d->Children()[i])) self(self, c);
  };
  notify(notify, this);
  auto take = [](auto&& self, CDrawable* d) -> void {
    // Stops at a subtree destroyed earlier, so its OnDestroy does not run twice.
    if (d->m_flags & FLAG_DESTROYED) return;
    d->OnDestroy();
    d->m_flags |= FLAG_DESTROYED;
    // Clearing visible makes DrawTree and IsShown skip the subtree until it is deleted.
    d->m_flags &= ~FLAG_VISIBLE;
    d->NotifyGone();
    for (size_t i = 0; i < d->Children().size(); ++i)
      if (auto* c = dynamic_cast<CDrawable*>(d->Children()[i])) self(self, c);
  };
  take(take, this);
  // Removes the whole subtree from the manager in one step, after every OnDestroy has run.
  Unregister();
  CWindowManager::QueueDelete(this);
}

void CDrawable::ToFront() {
  // The index past the last child puts the drawable on top, since later siblings are drawn over
  // earlier ones.
  if (CDrawable* p = ParentDrawable()) p->MoveChild(this, p->Children().size());
}

void CDrawable::ToBack() {
  if (CDrawable* p = ParentDrawable()) p->MoveChild(this, 0);
}

void CDrawable::PlaceBeside(CDrawable* other, size_t after) {
  // Refuses to move a drawable beside itself or under one of its own descendants, which would make
  // a cycle.
  if (!other || other == this || IsAncestorOf(other)) return;
  CDrawable* p = other->ParentDrawable();
  if (!p) return;
  SetParent(p);
  // From the end, so that taking this out does not move the other one.
  p->MoveChild(this, p->Children().size());
  const auto& c = p->Children();
  // With siblings A, B, C and other B, the drawable takes B's index 1 for after 0, giving A, this,
  // B, C, or index 2 for after 1, giving A, B, this, C.
  p->MoveChild(this, size_t(std::find(c.begin(), c.end(), other) - c.begin()) + after);
}

void CDrawable::InsertAfter(CDrawable* other) { PlaceBeside(other, 0); }

void CDrawable::ArrangeChildren(const std::vector<CDrawable*>& order) {
  // Widens the pointers to the base type and lets the object's own arrangement do the work.
  CObject::ArrangeChildren(std::vector<CObject*>(order.begin(), order.end()));
}
void CDrawable::InsertBefore(CDrawable* other) { PlaceBeside(other, 1); }

void CDrawable::SetFocus() {
  // Without a manager, as before Create, focus and capture requests do nothing and the queries
  // report false.
  if (m_wm) m_wm->SetFocus(this);
}

void CDrawable::KillFocus() {
  // Clears the focus only when this drawable holds it, so another drawable's focus is left alone.
  if (m_wm && m_wm->Focus() == this) m_wm->SetFocus(nullptr);
}

bool CDrawable::HasFocus() const { return m_wm && m_wm->Focus() == this; }

void CDrawable::SetCapture() {
  if (m_wm) m_wm->SetCapture(this);
}

void CDrawable::ReleaseCapture() {
  if (m_wm) m_wm->ReleaseCapture(this);
}

bool CDrawable::HasCapture() const { return m_wm && m_wm->Capture() == this; }

void CDrawable::SetTTip(const std::string& group, const std::u16string& text) {
  m_ttipGroup = group;
  m_ttipText = text;
}

void CDrawable::RemoveTTip() {
  m_ttipGroup.clear();
  m_ttipText.clear();
}

}  // namespace NPlexa
