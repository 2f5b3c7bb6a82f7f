#pragma once
// Drag and drop: a drag object carries a value and a copy of a drawable (made as a class of
// the factory) that follows the mouse from where it was grabbed. Letting go sends the drop
// event (28) through the window manager (the screens' event filters see it first) to the
// drawable below, or to the root over nothing; the drag then ends. The owner keeps the object.

#include <string>

#include "plexa/Drawable.h"

namespace NPlexa {

class CRenderData;
class CWindowManager;

class CDragObject : public CObject {
 public:
  // className: the factory class the dragged copy is made as; owner: the drawable dragged.
  CDragObject(const std::string& className, const std::string& name, CDrawable* owner, int value);
  ~CDragObject() override;
  const char* ClassName() const override { return "CDragObject"; }

  // Starts the drag at the mouse position; false without a window or a copy.
  bool DragCopy();
  bool IsDragging() const { return m_dragging; }
  void CancelDrag();
  CDrawable* Drawable() const { return m_copy; }
  CDrawable* Owner() const { return m_owner; }
  int Value() const { return m_value; }
  // The dragged copy's rectangle on the screen.
  CRect BoundingRect() const;
  CDrawable* DropTarget() const { return m_target; }

  // For the window manager.
  void MoveTo(CPoint point);
  void Drop(CDrawable* target);
  void DrawDragged(CRenderData& render);

 private:
  void End();

  std::string m_className;
  CDrawable* m_owner;
  int m_value;
  CWindowManager* m_wm = nullptr;
  CDrawable* m_copy = nullptr;
  CDrawable* m_target = nullptr;
  CPoint m_grab;
  bool m_dragging = false;
};

}  // namespace NPlexa
