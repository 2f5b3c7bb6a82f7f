#pragma once
// The way-point cross of the sea chart: a static that plays its animation each time it is
// shown, writes its label centred over it and tells when the animation has run through.

#include <sigc++/sigc++.h>

#include <string>

#include "plexa/SigC.h"
#include "plexa/Static.h"

class CSeekarteKreuz : public NPlexa::CStatic, public virtual SigC::Object {
 public:
  static constexpr const char* kLabelFont = "fonts/Zarared_black1212aaah.res";
  static const std::string& StaticClassName();

  CSeekarteKreuz(std::string name, NPlexa::CObject* parent, int id);
  const char* ClassName() const override { return StaticClassName().c_str(); }

  void SetText(const std::u16string& text);
  const std::u16string& GetText() const { return m_label; }
  // Where the label's bottom-left corner lies relative to the cross (before the (6, 3) nudge).
  NPlexa::CPoint LabelOffset() const { return m_labelOffset; }
  sigc::signal<void()>& SignalAnimationFinished() { return m_finished; }

  void OnCreate() override;
  void OnShow() override;
  void OnBeginDraw(NPlexa::CRenderData& render) override;
  void OnDraw(NPlexa::CRenderData& render) override;

 private:
  void CenterText();

  sigc::signal<void()> m_finished;
  bool m_labelChanged = false;
  std::u16string m_label;
  NPlexa::CPoint m_labelOffset;
};
