#pragma once
// A picture or animation with mouse feedback: it reports presses, double clicks, entering and
// leaving, can show a hover picture (a part of a texture page, centred) and a hover cursor while
// the mouse is over it, can let the mouse through, can pause between runs of its animation, and
// can be faded or pulsed by a value animator driving its alpha, optionally as a second, tinted
// pass over itself. The sea chart's markers and selector and the duel's red overlay use it.

#include <sigc++/sigc++.h>

#include "Frontend2D/Drawables/ValueAnimator.h"
#include "plexa/SigC.h"
#include "plexa/Static.h"
#include "plexa/TexturePage.h"

class CStaticEx : public NPlexa::CStatic, public virtual SigC::Object {
 public:
  static const std::string& StaticClassName();

  CStaticEx(std::string name, NPlexa::CObject* parent, int id);
  ~CStaticEx() override;
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // The picture shown while the mouse is inside: a part name of the part mapper. An unknown
  // name throws the texture page's exception with the info "CStaticEx::SetHoverImage".
  void SetHoverImage(const std::string& partName);
  bool HasHoverImage() const { return m_hoverPart >= 0; }
  // The hover picture off until the mouse comes in again (an owner covers the control).
  void HideHover() { m_inside = false; }
  void SetHoverCursor(int cursor) { m_hoverCursor = cursor; }
  // Milliseconds between runs of the animation; below 0 the animation repeats by itself.
  void SetRepeatPause(int32_t milliseconds);
  // A second pass in the colour, its alpha from the fade; off resets the fade.
  void SetOverlay(bool on, uint32_t colour);
  bool IsInside() const { return m_inside; }
  uint32_t DrawColor() const { return m_drawColor; }
  // The colour the picture is drawn in (a fade changes its alpha).
  void SetDrawColor(uint32_t argb) { m_drawColor = argb; }
  uint32_t NextStart() const { return m_nextStart; }

  sigc::signal<void()>& SignalClicked() { return m_clicked; }
  sigc::signal<void()>& SignalDoubleClicked() { return m_doubleClicked; }
  sigc::signal<void()>& SignalEntered() { return m_entered; }
  sigc::signal<void()>& SignalLeft() { return m_left; }

  bool OnMouseDown(NPlexa::CMouseEvent* event) override;
  bool OnMouseDoubleClick(NPlexa::CMouseEvent* event) override;
  void OnEnter() override;
  void OnLeave() override;
  void OnClip(NPlexa::CRect&) override {}
  void OnBeginDraw(NPlexa::CRenderData&) override {}
  void OnDraw(NPlexa::CRenderData& render) override;
  void OnCreate() override;
  void OnHit(NPlexa::CHitEvent* event) override;

  // Owners clear it for decorations: the mouse then reaches what lies below.
  bool m_bHittable = true;
  // Its value is the alpha of the picture while it runs (a fade, or a pulse back and forth).
  CValueAnimator m_fade;

 private:
  void OnAnimationFinished();

  sigc::signal<void()> m_clicked, m_doubleClicked, m_entered, m_left;
  int m_hoverCursor = 0;
  int m_cursorShown = 0;
  NPlexa::CTexturePageRef m_hoverPage;
  NPlexa::CRect m_hoverSize;
  bool m_inside = false;
  int m_hoverPart = -1;
  uint32_t m_drawColor = 0xFFFFFFFFu;
  int32_t m_repeatPause = 0;
  uint32_t m_nextStart = 0;
  bool m_overlay = false;
  uint32_t m_overlayColor = 0;
};
