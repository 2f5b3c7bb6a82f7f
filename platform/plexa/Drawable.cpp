#include "plexa/Drawable.h"

namespace NPlexa {

CPoint CDrawable::AbsPos() const {
  CPoint p = m_pos;
  for (CObject* o = Parent(); o; o = o->Parent()) {
    if (auto* d = dynamic_cast<CDrawable*>(o)) {
      p.x += d->m_pos.x;
      p.y += d->m_pos.y;
    }
  }
  return p;
}

void CDrawable::SetAbsPos(const CPoint& pos) {
  CPoint parent = AbsPos();
  parent.x -= m_pos.x;
  parent.y -= m_pos.y;
  m_pos = CPoint{pos.x - parent.x, pos.y - parent.y};
}

}  // namespace NPlexa
