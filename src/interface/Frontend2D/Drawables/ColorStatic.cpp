/*
 * A static drawn as its picture tinted with its colour. A left press emits one signal and any
 * other button emits another. Hit testing can be switched off.
 */
#include "Frontend2D/Drawables/ColorStatic.h"

#include "plexa/RenderData.h"

const std::string& CColorStatic::StaticClassName() {
  static const std::string name = "CColorStatic";
  return name;
}

CColorStatic::CColorStatic(std::string name, NPlexa::CObject* parent, int id) : CStatic(std::move(name), parent, id) {}

bool CColorStatic::OnMouseDown(NPlexa::CMouseEvent* event) {
  if (event->Buttons() & NPlexa::MOUSE_LEFT)
    m_pressed.emit();
  else
    m_otherButton.emit();
  // Every mouse-down is consumed, whichever button was pressed.
  return true;
}

void CColorStatic::OnDraw(NPlexa::CRenderData& render) {
  NSkarnel::IRenderer2D* r = render.Renderer();
  if (!r) return;
  const uint32_t blend = r->SetBlendMode(BlendMode());
  // The animation starts on the first draw after it is loaded.
  if (Animation()->IsLoaded() && !Animation()->IsRunning()) Animation()->Start(true);
  DrawPicture(render, AbsRect(), GetColor());
  // The previous blend mode is restored so later drawing is unaffected.
  r->SetBlendMode(blend);
}

void CColorStatic::OnHit(NPlexa::CHitEvent* event) {
  // With m_hittable false the hit event never reaches CStatic.
  if (m_hittable) CStatic::OnHit(event);
}
