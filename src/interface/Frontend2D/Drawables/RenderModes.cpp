/*
 * Translates the numbered render modes into the renderer's drawing and blend modes, saves and
 * restores renderer state around drawing, and fills flat rectangles.
 */
#include "Frontend2D/Drawables/RenderModes.h"

void SetRenderMode(NSkarnel::IRenderer2D* r, int mode) {
  r->SetDrawMode(NSkarnel::kDrawPicture);
  switch (mode) {
    case 3: r->SetBlendMode(NSkarnel::kBlendAdd); break;
    case 2: r->SetBlendMode(NSkarnel::kBlendOverlay); break;
    // Every mode other than 3 and 2, 7 and 6 among them, blends by alpha.
    default: r->SetBlendMode(NSkarnel::kBlendAlpha); break;
  }
}

CRenderStateGuard::CRenderStateGuard(NSkarnel::IRenderer2D* r)
    : m_r(r), m_colour(r->GetColor()), m_mode(r->GetDrawMode()), m_blend(r->GetBlendMode()), m_texture(r->GetTexture()) {}

CRenderStateGuard::~CRenderStateGuard() {
  m_r->SetColor(m_colour);
  m_r->SetDrawMode(m_mode);
  m_r->SetBlendMode(m_blend);
  m_r->SetTexture(m_texture);
}

void FillFlat(NSkarnel::IRenderer2D* r, int x, int y, int width, int height, uint32_t argb) {
  if (width <= 0 || height <= 0) return;
  r->SetTexture(0);
  r->SetColor(argb);
  r->DrawRect(NSkarnel::FRect{float(x), float(y), float(x + width), float(y + height)});
}
