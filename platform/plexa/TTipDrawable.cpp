/*
 * Draws a tooltip as a filled, framed box with the text inside, one line for each '\n'-separated
 * part, and sizes the box to the text plus kPadding on every side. The drawable never takes hits:
 * the flag is set in the constructor and again after loading properties, and OnHit does nothing.
 */
#include "plexa/TTipDrawable.h"

#include "plexa/FontManager.h"
#include "plexa/PlexaFile.h"
#include "plexa/RenderData.h"
#include "plexa/Text.h"

namespace NPlexa {
namespace {
constexpr int kPadding = 4;
}

CTTipDrawable::CTTipDrawable(std::string name, CObject* parent, int id) : CDrawable(std::move(name), parent, id) {
  SetFlag(FLAG_NO_HIT, true);
}

void CTTipDrawable::SetTTipText(const std::u16string& text) {
  m_text = text;
  AdjustSize();
}

void CTTipDrawable::AdjustSize() {
  CFont* font = g_pFontMgr->GetFont(m_font);
  // Without the font the size is estimated at 7 pixels per character and 14 high: a 10-character
  // text gives a 78 by 22 box.
  const CPoint size = font ? font->GetStrSize(m_text) : CPoint{int(m_text.size()) * 7, 14};
  SetSize(size.x + 2 * kPadding, size.y + 2 * kPadding);
}

bool CTTipDrawable::LoadProperties(CPlexaFile& file) {
  if (!CDrawable::LoadProperties(file)) return false;
  m_font = file.GetString("font", m_font);
  m_textColor = file.GetColor("textcolor", m_textColor);
  m_background = file.GetColor("background", m_background);
  m_delay = uint32_t(file.GetInt("delay", int(m_delay), 0, 60000));
  // The file stores "fixed" only for tooltips that do not float, so an absent flag means floating.
  m_floating = !file.HasFlag("fixed");
  // Set again after the base properties are loaded, so the tooltip stays out of hit testing
  // whatever they contain.
  SetFlag(FLAG_NO_HIT, true);
  return !file.Failed();
}

bool CTTipDrawable::SaveProperties(CPlexaFile& file) const {
  CDrawable::SaveProperties(file);
  file.Set("font", m_font);
  file.Set("textcolor", FormatColor(m_textColor));
  file.Set("background", FormatColor(m_background));
  file.Set("delay", std::to_string(m_delay));
  if (!m_floating) file.SetFlag("fixed");
  return true;
}

void CTTipDrawable::Copy(CDrawable* target) const {
  CDrawable::Copy(target);
  if (auto* t = dynamic_cast<CTTipDrawable*>(target)) {
    t->m_font = m_font;
    t->m_textColor = m_textColor;
    t->m_background = m_background;
    t->m_floating = m_floating;
    t->m_delay = m_delay;
    t->m_text = m_text;
  }
}

void CTTipDrawable::OnDraw(CRenderData& render) {
  const CRect box = AbsRect();
  render.FillRect(box, m_background);
  render.DrawFrame(box, 0xFF8C7450u);
  CFont* font = g_pFontMgr->GetFont(m_font);
  // Without the font only the box is drawn.
  if (!font) return;
  int y = box.top + kPadding;
  size_t start = 0;
  // Letting i reach the size treats the end like a line break, so the last line, or an empty text,
  // is drawn once; a trailing '\n' adds an empty last line. Each line starts one font height below
  // the last.
  for (size_t i = 0; i <= m_text.size(); ++i)
    if (i == m_text.size() || m_text[i] == u'\n') {
      font->Draw(render, std::u16string_view(m_text).substr(start, i - start), CPoint{box.left + kPadding, y},
                 m_textColor);
      y += font->Height();
      start = i + 1;
    }
}

void CTTipDrawable::OnHit(CHitEvent*) {}

}  // namespace NPlexa
