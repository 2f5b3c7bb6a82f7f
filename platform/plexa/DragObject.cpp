#include "plexa/DragObject.h"

#include "plexa/DrawableFactory.h"
#include "plexa/RenderData.h"
#include "plexa/WindowManager.h"

namespace NPlexa {

CDragObject::CDragObject(const std::string& className, const std::string& name, CDrawable* owner, int value)
    : CObject(name, nullptr), m_className(className), m_owner(owner), m_value(value) {}

CDragObject::~CDragObject() { End(); }

bool CDragObject::DragCopy() {
  End();
  CWindowManager* wm = m_owner ? m_owner->WindowManager() : nullptr;
  if (!wm) return false;
  // The copy lives outside the window: drawn on top of everything and never hit.
  m_copy = g_pDrawableFab->CreateTypeCopy(m_className, Name(), nullptr, m_owner);
  if (!m_copy) return false;
  m_copy->SetFlag(CDrawable::FLAG_NO_HIT, true);
  m_copy->Show(true);
  const CPoint mouse = wm->GetMousePos();
  m_grab = mouse - m_owner->AbsPos();
  m_copy->SetPos(m_owner->AbsPos());
  m_target = nullptr;
  m_dragging = true;
  m_wm = wm;
  wm->BeginDrag(this);
  return true;
}

void CDragObject::End() {
  if (m_wm) m_wm->EndDrag(this);
  m_wm = nullptr;
  m_dragging = false;
  if (m_copy) {
    CWindowManager::QueueDelete(m_copy);
    m_copy = nullptr;
  }
}

void CDragObject::CancelDrag() { End(); }

CRect CDragObject::BoundingRect() const { return m_copy ? m_copy->AbsRect() : CRect{}; }

void CDragObject::MoveTo(CPoint point) {
  if (m_copy) m_copy->SetPos(point - m_grab);
}

void CDragObject::Drop(CDrawable* target) {
  m_target = target;
  if (m_dragging && m_wm) {
    // Through the window manager, so that the event filters of the screens see every drop;
    // a drop over nothing goes to the root.
    CDropEvent drop(this, m_copy ? m_copy->AbsPos() + m_grab : CPoint{});
    m_wm->Dispatch(target ? target : m_wm->Root(), &drop);
  }
  End();
}

void CDragObject::DrawDragged(CRenderData& render) {
  if (m_copy) m_copy->Draw(render);
}

}  // namespace NPlexa
