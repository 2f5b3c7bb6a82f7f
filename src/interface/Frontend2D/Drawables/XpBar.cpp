/*
 * Draws the experience bar. SetValue sizes the static's animation and the highlight to the value's
 * share of the width, at least the animation's minimum width. StartBlink arms a sequence that
 * BlinkStep advances on every OnDraw by elapsed time, moving an alpha between 255 and a floor that
 * rises after each dip. OnDraw draws the highlight only while blinking, then the bar tinted with
 * that alpha.
 */
#include "Frontend2D/Drawables/XpBar.h"

#include <algorithm>

#include "plexa/RenderData.h"
#include "win/Time.h"

const std::string& CXpBar::StaticClassName() {
  static const std::string name = "CXpBar";
  return name;
}

CXpBar::CXpBar(std::string name, NPlexa::CObject* parent, int id) : CStatic(std::move(name), parent, id) {}

void CXpBar::SetMaximum(uint32_t maximum) {
  m_maximum = maximum;
  SetValue(m_value);
}

void CXpBar::SetValue(uint32_t value) {
  m_value = std::min(value, m_maximum);
  const uint32_t minimum = uint32_t(Animation()->GetMinSize().AbsWidth());
  // The 64-bit product avoids overflow: width 200, value 30 and maximum 120 give 50.
  const uint32_t share = m_maximum == 0 ? 0 : uint32_t(uint64_t(Width()) * m_value / m_maximum);
  m_barWidth = std::max(share, minimum);
  for (NPlexa::CAnimation* a : {Animation(), &m_highlight})
    if (a->IsLoaded()) a->SetSize(int(m_barWidth), a->GetSize().AbsHeight());
}

bool CXpBar::SetHighlightAnimation(const std::string& file) {
  if (!m_highlight.Load(file)) return false;
  m_highlight.SetSize(Width(), Height());
  m_highlight.Start(true);
  return true;
}

void CXpBar::StartBlink(uint32_t halfBlinks) {
  // Nothing to blink: a sequence of no half-blinks would never end.
  if (halfBlinks == 0) {
    StopBlink();
    return;
  }
  m_blinking = true;
  m_falling = false;
  m_alpha = 255;
  m_halfBlinksDone = 0;
  m_halfBlinksWanted = halfBlinks;
  m_lowest = 0;
  m_blinkTime = win::timeGetTime();
}

void CXpBar::StopBlink() {
  m_blinking = false;
  m_falling = false;
  m_alpha = 0;
  m_halfBlinksDone = 0;
  m_halfBlinksWanted = 0;
  m_blinkColor = 0xFFFFFFFFu;
  m_blinkTime = 0;
}

void CXpBar::BlinkStep(uint32_t now) {
  // Speed scales with the remaining range, so each half-blink lasts about the period whatever its
  // floor. With floor 0 and 1000 ms, 16 ms gives 4. A step of 0 leaves the timestamp, so short
  // frames accumulate.
  const uint32_t step = uint32_t(uint64_t(now - m_blinkTime) * (255u - m_lowest) / m_halfBlinkDuration);
  if (step == 0) return;
  m_blinkTime = now;
  // The cap keeps the move within the 16-bit alpha's range.
  const int32_t move = int32_t(std::min<uint32_t>(step, 0x7FFF));
  if (!m_falling) {
    if (m_alpha + move > 255) {
      m_falling = true;
      m_alpha = 255;
      ++m_halfBlinksDone;
    } else {
      m_alpha = int16_t(m_alpha + move);
    }
  } else if (m_alpha - move < m_lowest) {
    // Each dip stops higher than the one before.
    const uint8_t lowest = uint8_t(uint32_t(m_halfBlinksDone) * 200u / m_halfBlinksWanted);
    ++m_halfBlinksDone;
    m_falling = false;
    m_lowest = lowest;
    m_alpha = lowest;
  } else {
    m_alpha = int16_t(m_alpha - move);
  }
  if (uint32_t(m_halfBlinksDone) == m_halfBlinksWanted)
    StopBlink();
  else
    m_blinkColor = uint32_t(m_alpha & 0xFF) << 24 | 0xFFFFFFu;
}

void CXpBar::OnDraw(NPlexa::CRenderData& render) {
  NSkarnel::IRenderer2D* r = render.Renderer();
  // Blink timing advances even when there is no renderer.
  if (m_blinking) BlinkStep(win::timeGetTime());
  if (!r) return;
  const uint32_t blend = r->SetBlendMode(NSkarnel::kBlendOverlay);
  const uint32_t colour = r->GetColor();
  r->SetColor(0xFFFFFFFFu);
  CDrawable::OnDraw(render);
  NPlexa::CAnimation* bar = Animation();
  if (bar->IsLoaded() && !bar->IsRunning()) bar->Start(true);
  const NPlexa::CPoint o = render.Origin();
  // The highlight goes under the bar, and only while blinking; the bar itself takes the blink
  // colour's alpha.
  if (m_blinking) m_highlight.DrawAt(render, o.x, o.y);
  r->SetColor(m_blinkColor);
  bar->DrawAt(render, o.x, o.y);
  r->SetColor(colour);
  r->SetBlendMode(blend);
}
