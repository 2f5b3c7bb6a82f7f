/*
 * Extends a static picture with mouse signals, a hover picture and cursor, a pause between
 * animation runs, and an alpha fade or tinted overlay. OnCreate hooks the animation's finished
 * handler, which stops the animation and sets a restart time. OnDraw waits for that time before
 * starting the animation again. OnDraw either draws the hover picture, centred, while the mouse is
 * inside, or the normal picture in m_drawColor. The alpha of m_drawColor follows m_fade while
 * m_fade runs, and with an overlay a second tinted pass follows.
 */
#include "Frontend2D/Drawables/StaticEx.h"

#include "Base/ProgramObjects.h"
#include "kestrand/Exception.h"
#include "plexa/Event.h"
#include "plexa/PartMapper.h"
#include "plexa/RenderData.h"
#include "win/Time.h"

const std::string& CStaticEx::StaticClassName() {
  static const std::string name = "CStaticEx";
  return name;
}

CStaticEx::CStaticEx(std::string name, NPlexa::CObject* parent, int id) : CStatic(std::move(name), parent, id) {}

CStaticEx::~CStaticEx() = default;

void CStaticEx::SetHoverImage(const std::string& partName) {
  try {
    NPlexa::CTexturePage* page = nullptr;
    int index = 0;
    // The page and index are held in a local reference, and the members change only after
    // GetPartRect returns. A throw therefore leaves the previous hover picture in place.
    NPlexa::g_pPartMapper->MapPartToTex(partName, page, index);
    NPlexa::CTexturePageRef held;
    held.Adopt(page);
    const NPlexa::CRect& part = page->GetPartRect(index);
    m_hoverPage = held;
    m_hoverPart = index;
    // Only the part's size is kept; OnDraw uses it to centre the part.
    m_hoverSize = NPlexa::CRect{0, 0, part.AbsHeight(), part.AbsWidth()};
  } catch (CException& e) {
    // Adds context and rethrows the same exception object.
    e.AddInfo("CStaticEx::SetHoverImage", NKestrand::FormatString("Hover-Textur '%s' konnte nicht geladen werden!", partName.c_str()));
    throw;
  }
}

void CStaticEx::SetRepeatPause(int32_t milliseconds) {
  m_repeatPause = milliseconds;
  // A negative pause lets the animation loop itself and drops any pending restart. A pause of 0
  // restarts the animation at the next draw after it ends.
  Animation()->Repeat(milliseconds < 0);
  if (milliseconds < 0) m_nextStart = 0;
}

void CStaticEx::SetOverlay(bool on, uint32_t colour) {
  m_overlay = on;
  m_overlayColor = colour;
  // Any change of the overlay resets the draw colour to opaque white.
  m_drawColor = 0xFFFFFFFFu;
  if (!on) m_fade.Reset();
}

void CStaticEx::OnCreate() {
  CStatic::OnCreate();
  Animation()->AddAnimFinishedHandler(sigc::mem_fun(*this, &CStaticEx::OnAnimationFinished));
}

void CStaticEx::OnAnimationFinished() {
  if (m_repeatPause > 0) {
    // For example, a pause of 500 ending at time 10000 restarts at the first draw at or after
    // 10500. Zero or negative means no waiting.
    m_nextStart = win::timeGetTime() + uint32_t(m_repeatPause);
    Animation()->Stop();
  } else {
    m_nextStart = 0;
  }
}

bool CStaticEx::OnMouseDown(NPlexa::CMouseEvent*) {
  m_clicked.emit();
  return true;
}

bool CStaticEx::OnMouseDoubleClick(NPlexa::CMouseEvent*) {
  m_doubleClicked.emit();
  return true;
}

void CStaticEx::OnEnter() {
  CStatic::OnEnter();
  m_inside = true;
  m_entered.emit();
  // The cursor is set only when a hover cursor is configured and not already shown.
  if (m_hoverCursor && m_hoverCursor != m_cursorShown) {
    SetApplicationCursor(m_hoverCursor);
    m_cursorShown = m_hoverCursor;
  }
}

void CStaticEx::OnLeave() {
  CStatic::OnLeave();
  m_inside = false;
  m_left.emit();
  if (m_hoverCursor) {
    // Goes back to the normal cursor only if a hover cursor was configured.
    SetApplicationCursor(IDC_NORMAL);
    m_cursorShown = 0;
  }
}

void CStaticEx::OnHit(NPlexa::CHitEvent* event) {
  if (m_bHittable)
    CStatic::OnHit(event);
  else
    event->SetHit(false);
}

void CStaticEx::OnDraw(NPlexa::CRenderData& render) {
  if (m_fade.State() != CValueAnimator::STATE_IDLE) {
    m_fade.Update();
    // While the fade runs, its value, cut to 8 bits, replaces the alpha of the draw colour and
    // keeps its RGB.
    m_drawColor = (m_drawColor & 0x00FFFFFFu) | uint32_t(uint8_t(m_fade.Current())) << 24;
  }
  NSkarnel::IRenderer2D* r = render.Renderer();
  uint32_t colour = 0, blend = 0;
  if (r) {
    colour = r->GetColor();
    // Overlay blending and the draw colour apply to the whole draw. The previous colour and blend
    // mode are restored at the end.
    blend = r->SetBlendMode(NSkarnel::kBlendOverlay);
    r->SetColor(m_drawColor);
  }
  // The hover picture replaces the normal one, and while it shows the animation is neither
  // advanced nor restarted.
  if (m_inside && m_hoverPart >= 0 && m_hoverPage) {
    NPlexa::CDrawable::OnDraw(render);
    if (r) {
      const uint32_t mode = r->GetDrawMode();
      r->SetDrawMode(NSkarnel::kDrawPicture);
      // Centred: a control 100 wide with a 60-wide part draws the part 20 in.
      const NPlexa::CPoint at = render.Origin() + NPlexa::CPoint{(Width() - m_hoverSize.AbsWidth()) / 2,
                                                                 (Height() - m_hoverSize.AbsHeight()) / 2};
      m_hoverPage->DrawPart(r, m_hoverPart, at.x, at.y);
      r->SetDrawMode(mode);
    }
  } else {
    NPlexa::CDrawable::OnDraw(render);
    NPlexa::CAnimation* animation = Animation();
    // Moved on here as well as where it is drawn, so its end and pause keep time without a
    // renderer too.
    if (IsAnimated()) animation->Update(render.Now() ? render.Now() : win::timeGetTime());
    if (IsAnimated() && !animation->IsRunning() &&
        (m_nextStart == 0 || int32_t(win::timeGetTime() - m_nextStart) >= 0)) {
      m_nextStart = 0;
      animation->Start(true);
    }
    // With an overlay, the base pass is opaque white and the tint pass carries the fade's alpha.
    DrawPicture(render, AbsRect(), m_overlay ? 0xFFFFFFFFu : m_drawColor);
    if (m_overlay) {
      const uint32_t tint = (m_overlayColor & 0x00FFFFFFu) | uint32_t(uint8_t(m_fade.Current())) << 24;
      DrawPicture(render, AbsRect(), tint);
    }
  }
  if (r) {
    r->SetColor(colour);
    r->SetBlendMode(blend);
  }
}
