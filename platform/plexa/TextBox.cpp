/*
 * Implements the plain text box: its colour falls back to the font's, its properties are read,
 * written and copied, and drawing either places one measured line or hands several lines or
 * wrapping text to CTextLayout with markup off. The layout's pieces are drawn at once, not kept as
 * children.
 */
#include "plexa/TextBox.h"

#include "plexa/FontManager.h"
#include "plexa/PlexaFile.h"
#include "plexa/RenderData.h"
#include "plexa/Text.h"
#include "plexa/TextLayout.h"

namespace NPlexa {
namespace {
// Both return def for an unknown word; LoadProperties passes -1 to tell an unknown word apart.
int ParseAlign(const std::string& s, int def) { return s == "left" ? 0 : s == "center" ? 1 : s == "right" ? 2 : def; }
int ParseVAlign(const std::string& s, int def) {
  return s == "top" ? 0 : s == "middle" ? 1 : s == "bottom" ? 2 : def;
}
const char* const kAlignNames[] = {"left", "center", "right"};
const char* const kVAlignNames[] = {"top", "middle", "bottom"};
}  // namespace

CTextBox::CTextBox(std::string name, CObject* parent, int id) : CDrawable(std::move(name), parent, id) {}

CFont* CTextBox::GetFont() const { return g_pFontMgr->GetFont(m_font); }

uint32_t CTextBox::GetTextColor() const {
  if (m_textColor) return m_textColor;
  CFont* font = GetFont();
  // A colour of 0 always means the font's own, so it cannot be chosen explicitly; with no font
  // either, the text is opaque black.
  return font ? font->Color() : 0xFF000000u;
}

bool CTextBox::LoadProperties(CPlexaFile& file) {
  if (!CDrawable::LoadProperties(file)) return false;
  m_font = file.GetString("font", m_font);
  m_textColor = file.GetColor("textcolor", m_textColor);
  if (file.Has("align")) {
    const std::string a = file.GetString("align");
    // An unknown word leaves -1 in m_align and reports it through file.Error; the result then
    // rests on file.Failed().
    m_align = ParseAlign(a, -1);
    if (m_align < 0) file.Error("align takes left, center or right, not '" + a + "'");
  }
  if (file.Has("valign")) {
    const std::string a = file.GetString("valign");
    m_valign = ParseVAlign(a, -1);
    if (m_valign < 0) file.Error("valign takes top, middle or bottom, not '" + a + "'");
  }
  m_wrap = file.GetBool("wrap", m_wrap);
  // SetText is virtual, so a derived box reacts to the loaded text here, before its own properties
  // are read.
  if (file.Has("text")) SetText(file.GetText("text"));
  return !file.Failed();
}

bool CTextBox::SaveProperties(CPlexaFile& file) const {
  CDrawable::SaveProperties(file);
  file.Set("font", m_font);
  // Written only when set, so a box that follows its font's colour still does after reloading.
  if (m_textColor) file.Set("textcolor", FormatColor(m_textColor));
  file.Set("align", kAlignNames[m_align]);
  file.Set("valign", kVAlignNames[m_valign]);
  file.Set("wrap", m_wrap ? "1" : "0");
  if (!m_text.empty()) file.Set("text", Utf16ToUtf8(m_text));
  return true;
}

void CTextBox::Copy(CDrawable* target) const {
  CDrawable::Copy(target);
  // A target of another drawable class gets only the base properties.
  auto* t = dynamic_cast<CTextBox*>(target);
  if (!t) return;
  t->m_font = m_font;
  t->m_textColor = m_textColor;
  t->m_align = m_align;
  t->m_valign = m_valign;
  t->m_wrap = m_wrap;
  // The text goes last, through the virtual SetText, so a derived target lays out with the font
  // and alignment already copied.
  t->SetText(m_text);
}

void CTextBox::OnDraw(CRenderData& render) {
  if (m_text.empty()) return;
  CFont* font = GetFont();
  if (!font) return;
  const CRect box = AbsRect();
  const uint32_t colour = GetTextColor();
  if (!m_wrap && m_text.find(u'\n') == std::u16string::npos) {
    // The common case: one line, measured once.
    const int w = font->LineWidth(m_text), h = font->Height();
    const int x = box.left + (m_align == ALIGN_CENTER ? (box.Width() - w) / 2 : m_align == ALIGN_RIGHT ? box.Width() - w : 0);
    const int y = box.top + (m_valign == VALIGN_MIDDLE ? (box.Height() - h) / 2 : m_valign == VALIGN_BOTTOM ? box.Height() - h : 0);
    font->Draw(render, m_text, CPoint{x, y}, colour);
    return;
  }
  // Several lines: the layout of the rich text boxes, without their markup.
  STextStyle style;
  style.font = m_font;
  style.color = colour;
  style.align = m_align;
  // Markup is off and no picture sizer is given, so each '<' is drawn as text and every piece uses
  // this box's font.
  const STextLayout layout = CTextLayout::Layout(m_text, style, box.Width(), m_wrap, {}, false);
  const int top = box.top + (m_valign == VALIGN_MIDDLE ? (box.Height() - layout.height) / 2
                             : m_valign == VALIGN_BOTTOM ? box.Height() - layout.height
                                                         : 0);
  for (const STextPiece& p : layout.pieces)
    font->Draw(render, p.text, CPoint{box.left + p.rect.left, top + p.rect.top}, colour);
}

}  // namespace NPlexa
