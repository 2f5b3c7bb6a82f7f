#pragma once
// A plain bar showing a value against a maximum, filled from the left or from the right.

#include "plexa/Drawable.h"
#include "plexa/SigC.h"

class CShipLoadProgress : public NPlexa::CDrawable, public virtual SigC::Object {
 public:
  static constexpr uint32_t kBackground = 0xA0000000u, kBar = 0xA0C80000u;

  CShipLoadProgress(std::string name, NPlexa::CObject* parent, int id);

  void SetMaximum(int32_t maximum) { m_maximum = maximum; }
  // A value above the maximum is ignored.
  void SetValue(int32_t value) {
    if (value <= m_maximum) m_value = value;
  }
  void SetFromRight(bool fromRight) { m_fromRight = fromRight; }
  int32_t GetMaximum() const { return m_maximum; }
  int32_t GetValue() const { return m_value; }
  bool IsFromRight() const { return m_fromRight; }
  // The filled part as (left, width) within the bar's width; width 0 when nothing is drawn.
  static void FilledPart(int32_t width, int32_t value, int32_t maximum, bool fromRight, int32_t& left, int32_t& filled);

  // Maximum, value and colours go with a copy; which way it fills does not.
  void Copy(NPlexa::CDrawable* target) const override;
  void OnDraw(NPlexa::CRenderData& render) override;

 private:
  int32_t m_maximum = 0;
  int32_t m_value = 0;
  uint32_t m_background = kBackground;
  uint32_t m_bar = kBar;
  bool m_fromRight = false;
};
