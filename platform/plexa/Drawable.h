#pragma once
// A drawable: an object with a rectangle relative to its parent, a visibility and an
// absolute position on the screen.

#include "plexa/Geometry.h"
#include "plexa/Object.h"

namespace NPlexa {

class CDrawable : public CObject {
 public:
  explicit CDrawable(std::string name = "", CDrawable* parent = nullptr) : CObject(std::move(name), parent) {}
  const char* ClassName() const override { return "CDrawable"; }

  // The rectangle, sized from 0,0 (its position is kept apart).
  const CRect& Rect() const { return m_rect; }
  void SetSize(int width, int height) { m_rect = CRect{0, 0, height, width}; }
  const CPoint& Pos() const { return m_pos; }
  void SetPos(const CPoint& pos) { m_pos = pos; }
  // The position on the screen: the own position plus every parent's.
  CPoint AbsPos() const;
  void SetAbsPos(const CPoint& pos);
  bool IsVisible() const { return m_visible; }
  void Show(bool visible) { m_visible = visible; }

 private:
  CRect m_rect;
  CPoint m_pos;
  bool m_visible = true;
};

}  // namespace NPlexa
