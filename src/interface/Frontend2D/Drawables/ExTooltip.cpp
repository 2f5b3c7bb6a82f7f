/*
 * Copies a screen's template text box into a child text box, which it creates the first time it is
 * needed. Each AdjustSize then fits that box to the tooltip text and gives the tooltip the box's
 * size. PlaceTextBox moves the child relative to the tooltip so that it stays inside the bounds,
 * and it runs after every resize and every move. The tooltip itself draws nothing, takes no hits
 * and saves nothing. It widens its clip so that the shifted text box is not cut off.
 */
#include "Frontend2D/Drawables/ExTooltip.h"

#include <algorithm>

#include "plexa/DrawableFactory.h"
#include "plexa/Font.h"
#include "plexa/TextBoxEx.h"
#include "plexa/TextLayout.h"

using NPlexa::CPoint;
using NPlexa::CRect;

const std::string& CExTooltip::StaticClassName() {
  static const std::string name = "CExTooltip";
  return name;
}

CExTooltip::CExTooltip(std::string name, NPlexa::CObject* parent, int id) : CTTipDrawable(std::move(name), parent, id) {}

void CExTooltip::SetFromTemplate(NPlexa::CTextBoxEx* tmpl) {
  if (!tmpl) return;
  // The child is made once and reused for every later template.
  if (!m_textBox) {
    m_textBox = static_cast<NPlexa::CTextBoxEx*>(
        NPlexa::g_pDrawableFab->CreateTypeRaw("CTextBoxEx", "CExTooltipTextBoxEx", this));
    if (!m_textBox) return;
    m_textBox->Create();
  }
  tmpl->Show(true);
  tmpl->Copy(m_textBox);
  // The mouse reaches what lies under the tooltip: its control keeps it when the tooltip, kept on
  // the screen at an edge, comes to lie under the mouse.
  m_textBox->SetFlag(NPlexa::CDrawable::FLAG_NO_HIT, true);
  // The template's size gives the widest the box may grow and its height for a single line.
  m_maxWidth = tmpl->Width();
  m_height = tmpl->Height();
}

void CExTooltip::AdjustSize() {
  if (!m_textBox) return;
  const std::u16string& text = TTipText();
  m_textBox->SetSize(m_maxWidth, m_height);
  m_textBox->SetText(text);
  int width, height;
  // The box measures its text itself when the text is taller than that height or holds a '<'. It
  // then takes the unwrapped width, capped at the template's width, and the text height plus 4.
  // With a cap of 200 and a natural width of 340 the box is 200 wide, and wrapping is back as it
  // was.
  if (m_textBox->GetTextHeight() > m_height || text.find(u'<') != std::u16string::npos) {
    const bool wrap = m_textBox->IsWrap();
    m_textBox->SetWrapping(false);
    const int natural = m_textBox->GetWidth();
    m_textBox->SetWrapping(wrap);
    width = std::min(m_maxWidth, natural);
    height = m_textBox->GetTextHeight() + 4;
  } else {
    NPlexa::CFont* font = m_textBox->GetFont();
    // A short plain text is sized by the font: its width plus 8, or just 8 without a font.
    width = (font ? font->GetStrSize(text).x : 0) + 8;
    height = m_height;
  }
  m_textBox->SetSize(width, height);
  // The text is set again after the final size, so that its layout follows that size.
  m_textBox->SetText(text);
  SetSize(m_textBox->Width(), m_textBox->Height());
  // A new text shown at the place of the last one is kept inside the bounds by its own size.
  PlaceTextBox();
}

bool CExTooltip::SaveProperties(NPlexa::CPlexaFile&) const { return false; }

void CExTooltip::OnClip(CRect& clip) {
  // The clip grows by 100 pixels upwards and by 200 to the left, the right and downwards.
  clip.top -= 100;
  clip.left -= 200;
  clip.right += 200;
  clip.bottom += 200;
}

void CExTooltip::OnDraw(NPlexa::CRenderData&) {}

void CExTooltip::OnMove() { PlaceTextBox(); }

void CExTooltip::PlaceTextBox() {
  if (!m_textBox) return;
  // The box starts 5 pixels above the tooltip's position.
  CPoint offset{0, -5};
  if (m_bounds.Width() > 0 && m_bounds.Height() > 0) {
    const CPoint q = AbsPos() + offset;
    // If the box would pass the right edge, it is moved back by the overshoot. At x 600 with width
    // 150 and a right bound of 700, it moves 50 to the left.
    if (q.x + m_textBox->Width() > m_bounds.right) offset.x -= q.x + m_textBox->Width() - m_bounds.right;
    if (q.y + m_textBox->Height() > m_bounds.bottom) offset.y -= q.y + m_textBox->Height() - m_bounds.bottom;
    // The test uses the first offset. A box above the top bound is put 35 pixels below instead,
    // and any shift up from the bottom test is dropped.
    if (q.y < m_bounds.top) offset.y = 35;
  }
  m_textBox->SetPos(offset);
}

void CExTooltip::OnHit(NPlexa::CHitEvent*) {}
