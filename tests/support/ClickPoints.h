#pragma once
// Where a control can be clicked: the points of its visible rectangle that the window's hit
// testing gives to it. The play harness clicks there; an interface test asks whether a control
// can be reached at all.

#include <optional>

#include "plexa/Drawable.h"
#include "plexa/Geometry.h"
#include "plexa/WindowManager.h"

namespace play {

// The part of the drawable that lies inside all its parents and the display, absolute.
inline NPlexa::CRect VisibleRect(const NPlexa::CDrawable& control, const NPlexa::CRect& display) {
  NPlexa::CRect r = control.AbsRect().Intersect(display);
  for (const NPlexa::CDrawable* p = control.ParentDrawable(); p; p = p->ParentDrawable())
    if (p->ParentDrawable()) r = r.Intersect(p->AbsRect());  // the window's root has no size of its own
  return r;
}

// Whether the drawable is the control or lies inside it.
inline bool IsPartOf(const NPlexa::CDrawable* hit, const NPlexa::CDrawable& control) {
  for (const NPlexa::CDrawable* d = hit; d; d = d->ParentDrawable())
    if (d == &control) return true;
  return false;
}

// A point of the control's visible rectangle that the window's hit testing gives to the
// control: its middle when that does, else the first of a grid over the rectangle, row by
// row. None when no point does (the control is covered, hidden, disabled or off the display).
inline std::optional<NPlexa::CPoint> ClickPoint(const NPlexa::CWindowManager& window, const NPlexa::CDrawable& control,
                                                const NPlexa::CRect& display) {
  const NPlexa::CRect r = VisibleRect(control, display);
  if (r.IsEmpty()) return std::nullopt;
  const NPlexa::CPoint middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  if (IsPartOf(window.HitTest(middle), control)) return middle;
  for (int y = r.top; y < r.bottom; y += 2)
    for (int x = r.left; x < r.right; x += 2)
      if (IsPartOf(window.HitTest(NPlexa::CPoint{x, y}), control)) return NPlexa::CPoint{x, y};
  return std::nullopt;
}

}  // namespace play
