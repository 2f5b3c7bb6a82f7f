/*
 * A way-point cross on the sea chart. SetText stores the label and marks it for centring, and each
 * OnBeginDraw recomputes its offset. OnDraw writes the label over the static's own drawing. The
 * animation's finished handler, added in OnCreate, forwards to the cross's own signal.
 */
#include "Frontend2D/Drawables/SeekarteKreuz.h"

#include "Frontend2D/Drawables/RenderModes.h"
#include "plexa/Font.h"
#include "plexa/FontManager.h"
#include "plexa/RenderData.h"

const std::string& CSeekarteKreuz::StaticClassName() {
  static const std::string name = "CSeekarteKreuz";
  return name;
}

CSeekarteKreuz::CSeekarteKreuz(std::string name, NPlexa::CObject* parent, int id) : CStatic(std::move(name), parent, id) {}

void CSeekarteKreuz::SetText(const std::u16string& text) {
  m_label = text;
  m_labelChanged = true;
}

void CSeekarteKreuz::OnCreate() {
  CStatic::OnCreate();
  Animation()->AddAnimFinishedHandler([this] { m_finished.emit(); });
}

void CSeekarteKreuz::OnShow() {
  CStatic::OnShow();
  // A running animation is left alone, so showing the cross again does not restart it.
  if (!Animation()->IsRunning()) Animation()->Start(true);
}

void CSeekarteKreuz::CenterText() {
  const NPlexa::CFont* font = NPlexa::g_pFontMgr->GetFont(kLabelFont);
  // Without the font the size is zero, and the label's corner falls on the cross's centre.
  const NPlexa::CPoint size = font ? font->GetStrSize(m_label) : NPlexa::CPoint{};
  // Example: a 64 by 64 cross with a 40 by 12 label gives (12, 38). The label's top is then 26,
  // which centres it.
  m_labelOffset = NPlexa::CPoint{(Width() - size.x) / 2, (Height() + size.y) / 2};
}

void CSeekarteKreuz::OnBeginDraw(NPlexa::CRenderData& render) {
  CStatic::OnBeginDraw(render);
  // At every draw while there is a label: a resized cross keeps it centred.
  if (m_labelChanged) CenterText();
}

void CSeekarteKreuz::OnDraw(NPlexa::CRenderData& render) {
  CStatic::OnDraw(render);
  NSkarnel::IRenderer2D* r = render.Renderer();
  const NPlexa::CFont* font = NPlexa::g_pFontMgr->GetFont(kLabelFont);
  if (!r || !font || m_label.empty()) return;
  CRenderStateGuard guard(r);
  SetRenderMode(r, 6);
  // The offset names the label's bottom-left corner; the font draws from the top left.
  const NPlexa::CPoint bottomLeft = render.Origin() + m_labelOffset + NPlexa::CPoint{6, 3};
  font->Draw(render, m_label, bottomLeft - NPlexa::CPoint{0, font->GetStrSize(m_label).y}, 0xFFFFFFFFu);
}
