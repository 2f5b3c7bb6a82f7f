/*
 * Draws a town-view walker inside a 2D control, and widens the control's clip on every side so the
 * figure can reach outside it.
 */
#include "Frontend2D/Drawables/InterfaceCreature.h"

#include "plexa/RenderData.h"

const std::string& CInterfaceCreature::StaticClassName() {
  static const std::string name = "CInterfaceCreature";
  return name;
}

CInterfaceCreature::CInterfaceCreature(std::string name, NPlexa::CObject* parent, int id)
    : CDrawable(std::move(name), parent, id) {}

void CInterfaceCreature::OnClip(NPlexa::CRect& clip) {
  // Each side grows by kOverhang, so the clip becomes 100 pixels wider and taller.
  clip.top -= kOverhang;
  clip.left -= kOverhang;
  clip.bottom += kOverhang;
  clip.right += kOverhang;
}

void CInterfaceCreature::OnDraw(NPlexa::CRenderData& render) {
  CDrawable::OnDraw(render);
  if (!m_walker) return;
  // The offset is added twice: an offset of (3, 4) draws at the corner plus (6, 6 + 2).
  const NPlexa::CPoint at = render.Origin() + m_offset + m_offset;
  m_walker->DrawAt(render, at.x, at.y);
}
