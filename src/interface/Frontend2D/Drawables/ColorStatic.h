#pragma once
// A static drawn in a colour of its own (the static's tint) and in the blend mode its screen
// file gives, that can be made transparent to the mouse and reports presses of the first
// button and of the others apart: tinted markers and coloured regions of composite screens.

#include "plexa/SigC.h"
#include "plexa/Static.h"

class CColorStatic : public NPlexa::CStatic, public virtual SigC::Object {
 public:
  static const std::string& StaticClassName();

  CColorStatic(std::string name, NPlexa::CObject* parent, int id);
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // Whether the control takes the mouse at all.
  void SetHittable(bool hittable) { m_hittable = hittable; }
  bool IsHittable() const { return m_hittable; }
  void ConnectPressed(const sigc::slot<void()>& slot) { m_pressed.connect(slot); }
  void ConnectOtherButton(const sigc::slot<void()>& slot) { m_otherButton.connect(slot); }

  bool OnMouseDown(NPlexa::CMouseEvent* event) override;
  void OnDraw(NPlexa::CRenderData& render) override;
  void OnHit(NPlexa::CHitEvent* event) override;

 private:
  sigc::signal<void()> m_pressed;
  sigc::signal<void()> m_otherButton;
  bool m_hittable = true;
};
