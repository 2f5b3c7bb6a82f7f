#pragma once
// Points and rectangles of the 2D library. Rectangles hold top, left, bottom and right;
// all tests include the edges. Widths and heights are taken as absolute differences where
// a rectangle may be given reversed.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace NPlexa {

struct CPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const CPoint&) const = default;
  CPoint operator+(const CPoint& o) const { return CPoint{x + o.x, y + o.y}; }
  CPoint operator-(const CPoint& o) const { return CPoint{x - o.x, y - o.y}; }
};

struct CRect {
  int32_t top = 0;
  int32_t left = 0;
  int32_t bottom = 0;
  int32_t right = 0;

  // A rectangle at (x, y) of the size.
  static CRect At(int32_t x, int32_t y, int32_t width, int32_t height) { return CRect{y, x, y + height, x + width}; }
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  int32_t AbsWidth() const { return std::abs(right - left); }
  int32_t AbsHeight() const { return std::abs(bottom - top); }
  // Moves the rectangle by the point: x to left and right, y to top and bottom.
  void Offset(const CPoint& p) {
    left += p.x;
    right += p.x;
    top += p.y;
    bottom += p.y;
  }
  CRect Offsetted(const CPoint& p) const {
    CRect r = *this;
    r.Offset(p);
    return r;
  }
  bool Contains(const CPoint& p) const { return top <= p.y && p.y <= bottom && left <= p.x && p.x <= right; }
  // No area: right not beyond left or bottom not below top.
  bool IsEmpty() const { return right <= left || bottom <= top; }
  CRect Intersect(const CRect& o) const {
    CRect r{std::max(top, o.top), std::max(left, o.left), std::min(bottom, o.bottom), std::min(right, o.right)};
    if (r.IsEmpty()) r = CRect{r.top, r.left, r.top, r.left};
    return r;
  }
  bool operator==(const CRect&) const = default;
};

}  // namespace NPlexa
