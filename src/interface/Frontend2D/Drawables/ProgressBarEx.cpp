/*
 * Draws a progress bar in one of four looks: a flat fill in an override colour, a texture, a
 * mapped part or a drawn bevel. SetSteps and SetPos turn a step into a pixel width, m_value,
 * across the bar rectangle. With animation on, OnDraw moves the shown width m_shown toward it,
 * either linearly over a set duration or at a fixed pixel speed. SetImage, SetTexture, SetBevel
 * and SetColour choose the look and the bar rectangle, and until one has run nothing is drawn and
 * SetPos does nothing. Pulsing tints only the texture look, through PulseStep once per frame.
 */
#include "Frontend2D/Drawables/ProgressBarEx.h"

#include <algorithm>

#include "Base/Refusals.h"
#include "kestrand/Logging.h"
#include "plexa/PartMapper.h"
#include "plexa/RenderData.h"
#include "win/Time.h"

const std::string& CProgressBarEx::StaticClassName() {
  static const std::string name = "CProgressBarEx";
  return name;
}

CProgressBarEx::CProgressBarEx(std::string name, NPlexa::CObject* parent, int id) : CStatic(std::move(name), parent, id) {}

void CProgressBarEx::SetSteps(uint32_t steps) {
  // A new step count resets the step but not the drawn width m_value, which changes only at the
  // next SetPos.
  m_steps = steps;
  m_step = 0;
}

bool CProgressBarEx::SetPos(uint32_t step) {
  if (!m_hasImage && !m_bevel && !m_colourOverride) return false;
  // One step fewer than the count divides the width: fewer than two would divide by zero.
  const uint32_t steps = std::max<uint32_t>(m_steps, 2);
  m_step = std::min(step, steps - 1);
  const uint32_t previous = m_value;
  // Each step is the bar width over steps - 1. A bar 200 wide with 5 steps gives 200 * 2 / 4 = 100
  // at step 2, and step 9 clamps to 4 and gives 200. With 0 or 1 steps the bar is empty at step 0
  // and full at any other step.
  m_value = uint32_t(uint64_t(m_barRect.AbsWidth()) * m_step / (steps - 1));
  // An animated bar moves from the width it had, with the clock restarted; the return value tells
  // whether OnDraw will animate.
  if (m_animated) {
    m_shown = previous;
    m_animStart = previous;
    m_animationTime = 0;
  }
  return m_animated;
}

void CProgressBarEx::SetColour(uint32_t argb) {
  m_colourOverride = true;
  m_overrideColour = argb;
  // The bar rectangle becomes the whole control.
  m_barRect = Rect();
}

void CProgressBarEx::SetAnimated(bool animated) {
  // Switching snaps the shown width to the current value, so no move is left pending.
  m_shown = m_value;
  m_animationTime = 0;
  m_animated = animated;
}

void CProgressBarEx::SetImage(const std::string& partName) {
  // Only the first image is taken; later calls keep it.
  if (m_hasImage) return;
  NPlexa::CTexturePage* page = nullptr;
  int index = 0;
  NPlexa::g_pPartMapper->MapPartToTex(partName, page, index);
  NPlexa::CTexturePageRef held;
  // held takes the page, so a throw below leaves the bar's page and look as they were.
  held.Adopt(page);
  try {
    const NPlexa::CRect& part = held->GetPartRect(index);
    m_barRect = NPlexa::CRect{0, 0, part.AbsHeight(), part.AbsWidth()};
  } catch (const CException& e) {
    NKestrand::Log().Printf(0, "CProgressBarEx '%s': the bar '%s' does not load: %s\n", Name().c_str(), partName.c_str(),
                            e.Text().c_str());
    static CRefusal s_NotLoaded("CProgressBarEx", "its bar picture did not load");
    s_NotLoaded.Note(partName);
    return;
  }
  // Only a part that yielded a rectangle becomes the look, and it replaces the bevel.
  m_page = held;
  m_part = index;
  m_partLook = true;
  m_hasImage = true;
  m_name = partName;
  m_bevel = false;
}

void CProgressBarEx::SetTexture(const std::string& textureName) {
  NPlexa::CEngineTexture loaded;
  const NSkarnel::TextureHandle texture = loaded.Load(textureName.c_str());
  // A texture that does not load leaves the bar unchanged.
  if (!texture) return;
  NSkarnel::ITextureManager* textures = loaded.Owner();
  m_texture.Share(loaded);
  m_hasImage = true;
  m_name = textureName;
  // The bar rectangle takes the texture's pixel size.
  m_barRect = NPlexa::CRect{0, 0, int(textures->GetHeight(texture)), int(textures->GetWidth(texture))};
  m_bevel = false;
}

void CProgressBarEx::SetBevel(uint32_t barColour) {
  m_bevel = true;
  m_barColour = barColour;
  m_barRect = Rect();
}

void CProgressBarEx::SetPulse(bool on) {
  m_pulse = on;
  if (!on) {
    // Switching off restores full level and plain white, so the texture look draws untinted.
    m_pulseLevel = 255;
    m_pulseFalling = false;
    m_colour = 0xFFFFFFFFu;
  }
}

void CProgressBarEx::Copy(NPlexa::CDrawable* target) const {
  auto* t = dynamic_cast<CProgressBarEx*>(target);
  if (!t) {
    CStatic::Copy(target);
    return;
  }
  CStatic::Copy(t);
  // Cleared so that the target's SetImage does not return early; the look is then loaded again by
  // its name.
  t->m_hasImage = false;
  if (m_partLook)
    t->SetImage(m_name);
  else if (!m_bevel && !m_name.empty())
    t->SetTexture(m_name);
  if (m_texture) t->m_texture.Share(m_texture);
  t->m_page = m_page;
  t->m_part = m_part;
  t->m_steps = m_steps;
  t->m_step = m_step;
  t->m_barPos = m_barPos;
  t->m_barRect = m_barRect;
  t->m_value = m_value;
  t->m_bevel = m_bevel;
  t->m_barColour = m_barColour;
  t->m_animated = m_animated;
  t->m_shown = m_shown;
}

void CProgressBarEx::PulseStep(uint32_t frameTime) {
  // Half the frame time, capped at 0x7FFF, is the level change for this frame; the level bounces
  // between 0 and 255.
  const int s = int(std::min<uint32_t>(frameTime / 2, 0x7FFF));
  int level = m_pulseLevel;
  if (!m_pulseFalling) {
    level += s;
    if (level >= 256) {
      level = 255;
      m_pulseFalling = true;
    }
  } else {
    level -= s;
    if (level < 0) {
      level = 0;
      m_pulseFalling = false;
    }
  }
  m_pulseLevel = int16_t(level);
  const uint32_t l = uint32_t(level);
  // Alpha follows the level and red stays full; green drops by half the level and blue by all of
  // it. Level 255 gives 0xFFFF8000, and level 0 gives 0x00FFFFFF.
  m_colour = l << 24 | 0xFFu << 16 | (255u - l / 2) << 8 | (255u - l);
}

void CProgressBarEx::OnDraw(NPlexa::CRenderData& render) {
  // This is the same guard as in SetPos: with no look there is nothing to draw, not even the
  // static base.
  if (!m_hasImage && !m_bevel && !m_colourOverride) return;
  CStatic::OnDraw(render);
  if (m_pulse) PulseStep(render.FrameTime());
  NSkarnel::IRenderer2D* r = render.Renderer();
  if (m_animated && m_shown != m_value) {
    const uint32_t now = win::timeGetTime();
    // An animation time of 0 marks a move not yet timed, so the first frame of a move starts the
    // clock.
    if (m_animationTime == 0) m_animationTime = now;
    if (m_animDuration > 0) {
      // The whole way in the set time.
      const uint64_t elapsed = std::min<uint64_t>(now - m_animationTime, m_animDuration);
      const int64_t way = int64_t(m_value) - int64_t(m_animStart);
      m_shown = uint32_t(int64_t(m_animStart) + way * int64_t(elapsed) / int64_t(m_animDuration));
    }
    // Without a duration the bar moves at kPixelsPerSecond in whole pixels. The clock restarts
    // only when at least one pixel was due, so short frames add up.
    const uint32_t d = uint32_t(uint64_t(now - m_animationTime) * kPixelsPerSecond / 1000);
    if (m_animDuration == 0 && d > 0) {
      m_animationTime = now;
      // The step never overshoots m_value in either direction.
      m_shown = m_shown < m_value ? std::min(m_value, m_shown + d) : (m_shown - m_value > d ? m_shown - d : m_value);
    }
  }
  if (!r) return;
  // The drawn width is capped at 1 << 20 so that it fits an int.
  const int v = int(std::min<uint32_t>(m_animated ? m_shown : m_value, 1u << 20));
  const NPlexa::CPoint o = render.Origin();
  const int x0 = o.x + m_barPos.x, y0 = o.y + m_barPos.y;
  const int W = m_barRect.AbsWidth(), H = m_barRect.AbsHeight(), Hc = Height();
  const uint32_t colour = r->GetColor(), mode = r->GetDrawMode();
  r->SetDrawMode(NSkarnel::kDrawPicture);
  // A colour set without an image draws a flat fill of the drawn width and the full control
  // height.
  if (m_colourOverride && !m_hasImage) {
    if (v > 0 && Hc > 0) render.FillRect(NPlexa::CRect{y0, x0, y0 + Hc, x0 + v}, m_overrideColour);
  } else if (!m_bevel && !m_partLook) {
    // The texture is drawn only when it belongs to the render's current texture manager; otherwise
    // this look draws nothing.
    if (m_texture && m_texture.Owner() == render.Textures()) {
      r->SetColor(m_colourOverride ? m_overrideColour : m_colour);
      const NSkarnel::TextureHandle previous = r->GetTexture();
      r->SetTexture(m_texture.Get());
      // The body takes v - 3 pixels from the texture's left and the last up to 3 pixels come from
      // its right end, which keeps the end cap. With v 50 and W 200, source 0 to 47 fills x0 to x0
      // + 47, and source 197 to 200 fills x0 + 47 to x0 + 50.
      if (v > 3) {
        const NSkarnel::FRect s{0, 0, float(v - 3), float(H)};
        r->DrawRect(NSkarnel::FRect{float(x0), float(y0), float(x0 + v - 3), float(y0 + H)}, &s);
      }
      if (v > 0) {
        const int n = std::min(v, 3);
        const NSkarnel::FRect s{float(W - n), 0, float(W), float(H)};
        r->DrawRect(NSkarnel::FRect{float(x0 + v - n), float(y0), float(x0 + v), float(y0 + H)}, &s);
      }
      // The renderer's previous texture is put back.
      r->SetTexture(previous);
    }
  } else if (!m_bevel) {
    NPlexa::CRect clip{y0, x0, y0 + H, x0 + W};
    // A non-empty m_limit narrows the clip to its overlap with the bar rectangle.
    if (m_limit.Width() != 0 && m_limit.Height() != 0)
      clip = NPlexa::CRect{std::max(clip.top, m_limit.top), std::max(clip.left, m_limit.left),
                           std::min(clip.bottom, m_limit.bottom), std::min(clip.right, m_limit.right)};
    if (m_page && !clip.IsEmpty()) {
      render.PushClip(clip);
      // The part is drawn W - v pixels to the left so that its right end falls at x0 + v, and the
      // clip hides whatever lies left of x0.
      m_page->DrawPart(r, m_part, x0 - W + v, y0);
      render.PopClip();
    }
  } else {
    auto fill = [&](int x, int y, int w, int h, uint32_t argb) {
      if (w > 0 && h > 0) render.FillRect(NPlexa::CRect{y, x, y + h, x + w}, argb);
    };
    // The bevel fills the drawn width at full opacity, then adds three rings, each one pixel
    // further in. Shadows go on the bottom and right edges with alpha 150, 75 and 50, and white
    // light goes on the top and left with alpha 125, 100 and 75.
    fill(x0, y0, v, Hc, m_barColour | 0xFF000000u);
    for (int k = 0; k < 3; ++k) {
      const uint32_t shadow = uint32_t(150 / (k + 1)) << 24;
      fill(x0, y0 + Hc - 1 - k, v, 1, shadow);
      fill(x0 + v - k - 1, y0 + k, 1, Hc - 2 * k, shadow);
      const uint32_t light = uint32_t((5 - k) * 25) << 24 | 0x00FFFFFFu;
      fill(x0, y0 + k, v - k, 1, light);
      fill(x0 + k, y0 + k + 1, 1, Hc - 2 * k - 2, light);
    }
  }
  // Restores the draw mode and colour saved before the look was chosen.
  r->SetDrawMode(mode);
  r->SetColor(colour);
}
