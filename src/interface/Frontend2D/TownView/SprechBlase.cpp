/*
 * Draws the speech bubble's frame and inner line under the text box's own drawing.
 */
#include "Frontend2D/TownView/SprechBlase.h"

#include "plexa/RenderData.h"

CSprechBlase::CSprechBlase(std::string name, NPlexa::CObject* parent, int id)
    : NPlexa::CTextBoxEx(std::move(name), parent, id) {}

void CSprechBlase::OnDraw(NPlexa::CRenderData& render) {
  const NPlexa::CRect box = AbsRect();
  if (m_frame) render.DrawFrame(box, m_frame, 1);
  // The line is inset one pixel on every side, and only for boxes wider and taller than 2 pixels,
  // so the rectangle never collapses.
  if (m_outline && box.Width() > 2 && box.Height() > 2)
    render.DrawFrame(NPlexa::CRect{box.top + 1, box.left + 1, box.bottom - 1, box.right - 1}, m_outline, 1);
  NPlexa::CTextBoxEx::OnDraw(render);
}
