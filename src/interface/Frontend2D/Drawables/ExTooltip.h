#pragma once
// A tooltip window whose look comes from a template text box of a screen file: it copies the
// template into a child text box, sizes itself to the text and keeps the text inside a bounds
// rectangle (dropping below the pointer near the top).

#include <string>

#include "plexa/SigC.h"
#include "plexa/TTipDrawable.h"

namespace NPlexa {
class CTextBoxEx;
}

// The tooltips a player may switch off (the gameplay page's switch): those of the tabs and
// the close buttons.
inline constexpr const char* kOptionalTooltips = "TTGRP_OPTIONAL";

class CExTooltip : public NPlexa::CTTipDrawable, public virtual SigC::Object {
 public:
  static const std::string& StaticClassName();

  CExTooltip(std::string name, NPlexa::CObject* parent, int id);
  const char* ClassName() const override { return StaticClassName().c_str(); }

  void SetFromTemplate(NPlexa::CTextBoxEx* tmpl);
  // No adjustment while the bounds have no width or height.
  void SetBounds(const NPlexa::CRect& bounds) { m_bounds = bounds; }
  const NPlexa::CRect& Bounds() const { return m_bounds; }
  NPlexa::CTextBoxEx* TextBox() const { return m_textBox; }

  void AdjustSize() override;
  NPlexa::CPoint PlacementOffset() const override { return NPlexa::CPoint{}; }
  bool SaveProperties(NPlexa::CPlexaFile& file) const override;
  void OnClip(NPlexa::CRect& clip) override;
  void OnDraw(NPlexa::CRenderData& render) override;
  void OnMove() override;
  void OnHit(NPlexa::CHitEvent* event) override;

 private:
  // The text box at its offset from the pointer, inside the bounds.
  void PlaceTextBox();

  NPlexa::CTextBoxEx* m_textBox = nullptr;
  NPlexa::CRect m_bounds;
  int m_maxWidth = 0;
  int m_height = 0;
};
