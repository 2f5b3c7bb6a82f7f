/*
 * Moves the container's scrolled children by an offset along one axis, relative to the home places
 * recorded for them, and hides those that fall outside its own extent. SetScrollParameters sets
 * axis, range, offset and speed. StoreChildPositions or StorePositionsOf records the homes; only
 * children with a home are moved. StartScrolling sets a direction, then each OnDraw turns the time
 * passed into pixels for ScrollStep. ScrollStep moves the children, emits scrolled and, once the
 * offset reaches an end of the range, clamps it and calls StopScrolling, which emits finished only
 * if a direction was running.
 */
#include "Frontend2D/Drawables/ScrollObject.h"

#include <algorithm>
#include <cstdlib>

#include "win/Time.h"

using NPlexa::CDrawable;
using NPlexa::CPoint;

const std::string& CScrollObject::StaticClassName() {
  static const std::string name = "CScrollObject";
  return name;
}

CScrollObject::CScrollObject(std::string name, NPlexa::CObject* parent, int id)
    : CDrawable(std::move(name), parent, id) {}

void CScrollObject::SetScrollParameters(int axis, int range, int offset, uint32_t frequency) {
  m_axis = axis;
  m_range = range;
  m_offset = offset;
  m_frequency = frequency;
  // Going idle here emits nothing; the next scroll needs StartScrolling.
  m_direction = DIRECTION_IDLE;
}

namespace {
// The children that scroll: drawables the library did not make for itself.
template <class F>
void ForScrolledChildren(CDrawable& parent, F f) {
  for (size_t i = 0; i < parent.Children().size(); ++i) {
    auto* child = dynamic_cast<CDrawable*>(parent.Children()[i]);
    if (child && !(child->Flags() & CDrawable::FLAG_INTERNAL)) f(*child);
  }
}
}  // namespace

void CScrollObject::StoreChildPositions(bool all) {
  // Homes from an earlier call are dropped, so a child left out now keeps both its place and its
  // visibility while the list scrolls.
  m_home.clear();
  ForScrolledChildren(*this, [&](CDrawable& child) {
    if (all || child.IsVisible()) m_home[child.Name()] = child.Pos();
  });
}

void CScrollObject::StorePositionsOf(const std::vector<CDrawable*>& drawables) {
  m_home.clear();
  for (CDrawable* d : drawables)
    if (d) m_home[d->Name()] = d->Pos();
}

void CScrollObject::StartScrolling(int direction) {
  if (direction == DIRECTION_IDLE) return;
  m_direction = direction;
  m_lastStep = win::timeGetTime();
  // A fraction left over from an earlier run must not add to the first frame of this one.
  m_carry = 0;
}

void CScrollObject::ScrollTo(int offset) {
  m_offset = offset;
  m_direction = DIRECTION_IDLE;
  // With the direction idle, the step takes the offset as it stands instead of adding the count.
  ScrollStep(1);
}

void CScrollObject::StopScrolling() {
  m_lastStep = 0;
  if (m_direction != DIRECTION_IDLE) {
    m_direction = DIRECTION_IDLE;
    m_finished.emit();
  }
}

void CScrollObject::ScrollStep(uint32_t count) {
  // Caps the count so that it fits in an int before it is added to the offset.
  const int n = int(std::min<uint32_t>(count, 1u << 24));
  int dx = 0, dy = 0;
  switch (m_direction) {
    // Example: offset 10, three pixels up: the offset becomes 7 and the children sit 7 below their
    // homes.
    case DIRECTION_UP: dy = m_offset -= n; break;
    case DIRECTION_DOWN: dy = m_offset += n; break;
    case DIRECTION_LEFT: dx = m_offset -= n; break;
    case DIRECTION_RIGHT: dx = m_offset += n; break;
    default:
      if (m_axis == AXIS_VERTICAL)
        dy = m_offset;
      else if (m_axis == AXIS_HORIZONTAL)
        dx = m_offset;
      break;
  }
  // Into the range's interval: [0, R - 1] for R > 0, [R + 1, 0] otherwise.
  auto clamp = [this](int v) {
    // Example: range 100 keeps values in [0, 99], and range -100 keeps them in [-99, 0].
    if (m_range > 0) return std::min(std::max(v, 0), m_range - 1);
    return std::max(std::min(v, 0), m_range + 1);
  };
  dx = clamp(dx);
  dy = clamp(dy);
  const bool vertical = m_axis == AXIS_VERTICAL;
  const int ownExtent = vertical ? Height() : Width();
  ForScrolledChildren(*this, [&](CDrawable& child) {
    auto home = m_home.find(child.Name());
    if (home == m_home.end()) return;
    const CPoint place{home->second.x + dx, home->second.y + dy};
    child.SetPos(place);
    const int p = vertical ? place.y : place.x;
    const int extent = vertical ? child.Height() : child.Width();
    // A child stays shown while any part of it overlaps the container. Example: for a container
    // 200 high and a child 30 high, the child is shown for y from -29 to 199.
    child.Show(-extent < p && p < ownExtent);
  });
  // Emitted on every step, the last one included, before the end check.
  m_scrolled.emit();
  if (m_range > 0) {
    // Example: with range 100, offset 50 keeps running, while 0 or 99 ends the scroll. A run that
    // starts at an end stops on its first step if it moves outward.
    if (m_offset > 0 && m_offset < m_range - 1) return;
    if (m_offset < 0) m_offset = 0;
    if (m_offset >= m_range - 1) m_offset = m_range - 1;
  } else {
    if (m_offset > m_range + 1 && m_offset < 0) return;
    if (m_offset > 0) m_offset = 0;
    if (m_offset <= m_range + 1) m_offset = m_range + 1;
  }
  StopScrolling();
}

void CScrollObject::OnDraw(NPlexa::CRenderData&) {
  // StopScrolling zeroes the last step time, so a stopped scroll does no more steps here.
  if (m_direction == DIRECTION_IDLE || m_lastStep == 0) return;
  const uint32_t now = win::timeGetTime();
  // The pixels due, with the fraction of a pixel carried to the next frame, so the speed is
  // the same at every frame rate (rounding each frame's share would run 10 ms frames at
  // 50 pixels a second as fast as 100).
  m_carry += uint64_t(uint32_t(now - m_lastStep)) * m_frequency;
  m_lastStep = now;
  const uint64_t n = m_carry / 1000;
  if (n == 0) return;
  m_carry -= n * 1000;
  ScrollStep(uint32_t(std::min<uint64_t>(n, 1u << 24)));
}

bool CScrollObject::SaveProperties(NPlexa::CPlexaFile&) const { return false; }

// Only the four scroll parameters are copied. The target keeps its own homes, direction and signal
// connections.
void CScrollObject::Copy(CDrawable* target) const {
  CDrawable::Copy(target);
  if (auto* t = dynamic_cast<CScrollObject*>(target)) {
    t->m_axis = m_axis;
    t->m_range = m_range;
    t->m_offset = m_offset;
    t->m_frequency = m_frequency;
  }
}
