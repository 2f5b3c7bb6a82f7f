/*
 * One-line text entry built on the text box. A typed character must pass three checks before it is
 * inserted at the caret: the character filter in Accepts, the length limit, and the pixel width
 * test in FitsWith. m_caret is an index into m_text in UTF-16 units, kept between 0 and the text's
 * size by every editing path. SetText, LoadProperties and Copy all go through the length limit, so
 * existing text is cut as well. OnDraw adds a blinking one-pixel caret on top of the text box's
 * drawing.
 */
#include "plexa/EditBox.h"

#include "plexa/FontManager.h"
#include "plexa/PlexaFile.h"
#include "plexa/RenderData.h"
#include "win/Keys.h"

namespace NPlexa {

CEditBox::CEditBox(std::string name, CObject* parent, int id) : CTextBox(std::move(name), parent, id) {
  SetFlag(FLAG_FOCUSABLE, true);
  m_valign = VALIGN_MIDDLE;
}

void CEditBox::SetText(const std::u16string& text) {
  // Cuts to the limit and puts the caret at the end; with a limit of 5, "abcdefg" becomes "abcde"
  // and the caret is 5.
  m_text = m_maxLength ? text.substr(0, m_maxLength) : text;
  m_caret = m_text.size();
}

void CEditBox::MaxLengthCh(size_t length) {
  m_maxLength = length;
  // Runs the current text through SetText again so that a lowered limit cuts it, which also moves
  // the caret to the end.
  if (m_maxLength && m_text.size() > m_maxLength) SetText(m_text);
}

bool CEditBox::Accepts(char16_t ch) const {
  // Rejects the C0 controls below 0x20 and DEL together with the C1 controls from 0x7F to 0x9F.
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return false;
  if (!m_allowed.empty() && m_allowed.find(ch) == std::u16string::npos) return false;
  return m_forbidden.find(ch) == std::u16string::npos;
}

bool CEditBox::FitsWith(char16_t ch) const {
  if (!m_maxWidth) return true;
  const CFont* font = GetFont();
  if (!font) return true;
  std::u16string longer = m_text;
  // Measures the text as it would be after the insertion, so kerning with the neighbours counts
  // toward the width.
  longer.insert(m_caret, 1, ch);
  return font->LineWidth(longer) <= m_maxWidth;
}

bool CEditBox::OnChar(CCharEvent* event) {
  if (!IsEnabled()) return false;
  const char16_t ch = event->Char();
  if (ch == u'\b') {
    // Backspace at the start is consumed without a change or a signal.
    if (m_caret == 0) return true;
    m_text.erase(--m_caret, 1);
    m_changed.emit();
    return true;
  }
  if (ch == u'\r' || ch == u'\n') {
    m_enter.emit();
    return true;
  }
  // A refused printable character is still consumed, so it reaches no other handler; a control
  // character is passed on.
  if (!Accepts(ch) || (m_maxLength && m_text.size() >= m_maxLength) || !FitsWith(ch)) return ch >= 0x20;
  m_text.insert(m_caret++, 1, ch);
  m_changed.emit();
  return true;
}

bool CEditBox::OnKeyDown(CKeyEvent* event) {
  switch (event->Key()) {
    case win::VK_LEFT:
      if (m_caret > 0) --m_caret;
      return true;
    case win::VK_RIGHT:
      if (m_caret < m_text.size()) ++m_caret;
      return true;
    case win::VK_HOME: m_caret = 0; return true;
    case win::VK_END: m_caret = m_text.size(); return true;
    case win::VK_ESCAPE:
      // Escape is consumed only when something is connected to the signal; otherwise it is left to
      // other handlers.
      if (!m_escape.empty()) {
        m_escape.emit();
        return true;
      }
      return false;
    case win::VK_DELETE:
      if (m_caret < m_text.size()) {
        m_text.erase(m_caret, 1);
        m_changed.emit();
      }
      return true;
    default: return false;
  }
}

bool CEditBox::OnMouseDown(CMouseEvent*) {
  // A click always puts the caret at the end; the click position is not used.
  m_caret = m_text.size();
  return true;
}

bool CEditBox::LoadProperties(CPlexaFile& file) {
  if (!CTextBox::LoadProperties(file)) return false;
  m_allowed = file.GetText("allowed", m_allowed);
  m_forbidden = file.GetText("forbidden", m_forbidden);
  // The current limit is the default, and 0 and 4096 are passed as the bounds; going through
  // MaxLengthCh cuts text already set.
  MaxLengthCh(size_t(file.GetInt("maxlength", int(m_maxLength), 0, 4096)));
  return !file.Failed();
}

void CEditBox::Copy(CDrawable* target) const {
  CTextBox::Copy(target);
  if (auto* t = dynamic_cast<CEditBox*>(target)) {
    t->m_allowed = m_allowed;
    t->m_forbidden = m_forbidden;
    t->MaxLengthCh(m_maxLength);
    t->m_maxWidth = m_maxWidth;
  }
}

void CEditBox::OnDraw(CRenderData& render) {
  CTextBox::OnDraw(render);
  if (!HasFocus()) return;
  CFont* font = GetFont();
  if (!font) return;
  // A caret that blinks twice a second.
  if ((render.Now() / 500) % 2) return;
  const CRect box = AbsRect();
  const int before = font->LineWidth(std::u16string_view(m_text).substr(0, m_caret));
  const int width = font->LineWidth(m_text);
  const int x = box.left + (m_align == ALIGN_CENTER ? (box.Width() - width) / 2 : m_align == ALIGN_RIGHT ? box.Width() - width : 0) + before;
  const int y = box.top + (box.Height() - font->Height()) / 2;
  // A one-pixel-wide bar one font line high; CRect takes top, left, bottom, right. For a centred
  // box 100 wide, text 40 wide and 12 pixels before the caret, x is left + 30 + 12.
  render.FillRect(CRect{y, x, y + font->Height(), x + 1}, GetTextColor());
}

}  // namespace NPlexa
