/*
 * Draws the shipyard's ship picture. OnDraw first advances the fade animator. While the fade is
 * above zero and the extension offers its ship feature, OnDraw ends the 2D batch, has the
 * extension draw the ship into a viewport over the control, and resumes 2D drawing. The frame
 * loaded in OnCreate and released in OnDestroy is then blitted on top with alpha 255 minus the
 * fade, so ship and frame cross-fade. FadeIn and FadeOut start the animator and report its end
 * through the fade signal.
 */
#include "Frontend2D/Drawables/WerftSchiff.h"

#include <algorithm>

#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "plexa/RenderData.h"
#include "vlkext/Features.h"

const std::string& CWerftSchiff::StaticClassName() {
  static const std::string name = "CWerftSchiff";
  return name;
}

CWerftSchiff::CWerftSchiff(std::string name, NPlexa::CObject* parent, int id) : CDrawable(std::move(name), parent, id) {}

void CWerftSchiff::OnCreate() {
  CDrawable::OnCreate();
  m_frame.Load(kFrameFile);
}

void CWerftSchiff::OnDestroy() {
  m_frame.Release();
  CDrawable::OnDestroy();
}

void CWerftSchiff::FadeIn() {
  // A fade already running the same way is left alone, so it does not restart from its far end.
  if (m_fade.State() == CValueAnimator::STATE_RISING) return;
  m_fade.Start(0, 255, kFadeTime, false, 0);
  m_fade.SignalFinished().connect([this] { m_fadeFinished.emit(true); });
}

void CWerftSchiff::FadeOut() {
  if (m_fade.State() == CValueAnimator::STATE_FALLING) return;
  m_fade.Start(255, 0, kFadeTime, false, 0);
  m_fade.SignalFinished().connect([this] { m_fadeFinished.emit(false); });
}

void CWerftSchiff::OnDraw(NPlexa::CRenderData& render) {
  if (m_fade.State() != CValueAnimator::STATE_IDLE) m_fade.Update();
  NSkarnel::IRenderer2D* r = render.Renderer();
  if (!r) return;
  const int32_t fade = std::clamp(m_fade.Current(), 0, 255);
  if (fade > 0 && m_shipType < NVlkExt::IShipScene::kShipTypes && g_pRenderer) {
    auto* ships = static_cast<NVlkExt::IShipScene*>(GetExtLoader()->GetFeature(NVlkExt::kFeatureShipScene));
    if (ships) {
      // What the 2D renderer has batched must reach the device before the ship draws over it.
      r->End2D();
      const NPlexa::CPoint at = AbsPos();
      NSkarnel::Viewport viewport;
      // A control reaching past the left or top edge gets a viewport clamped to 0, with the
      // control's full size kept.
      viewport.x = uint32_t(std::max(0, at.x));
      viewport.y = uint32_t(std::max(0, at.y));
      viewport.width = uint32_t(Width());
      viewport.height = uint32_t(Height());
      ships->DrawShipPicture(m_shipType, m_nation, viewport);
      r->Begin2D();
      // A new pass starts without the drawable's clip.
      render.PushClip(render.Clip());
      render.PopClip();
    }
  }
  if (!m_frame || m_frame.Owner() != render.Textures()) return;
  const uint32_t colour = r->GetColor(), mode = r->GetDrawMode();
  const NSkarnel::TextureHandle texture = r->GetTexture();
  r->SetDrawMode(NSkarnel::kDrawPicture);
  // Fade 0 shows the frame opaque, fade 128 gives it alpha 127, and at 255 it vanishes.
  r->SetColor(uint32_t(255 - fade) << 24 | 0x00FFFFFFu);
  r->SetTexture(m_frame.Get());
  const NPlexa::CPoint o = render.Origin();
  r->Blit(o.x, o.y);
  r->SetTexture(texture);
  r->SetColor(colour);
  r->SetDrawMode(mode);
}
