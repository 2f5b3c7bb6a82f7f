#pragma once
// A text box: plain wide text in one font and colour, aligned in its rectangle, broken at
// line breaks and, with wrapping on, at blanks to fit the width.

#include <string>

#include "plexa/Drawable.h"

namespace NPlexa {

class CFont;

class CTextBox : public CDrawable {
 public:
  enum EAlign { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2 };
  enum EVAlign { VALIGN_TOP = 0, VALIGN_MIDDLE = 1, VALIGN_BOTTOM = 2 };

  CTextBox(std::string name = "", CObject* parent = nullptr, int id = ID_NONE);
  const char* ClassName() const override { return "CTextBox"; }

  virtual void SetText(const std::u16string& text) { m_text = text; }
  const std::u16string& Text() const { return m_text; }
  void SetFontName(const std::string& font) { m_font = font; }
  const std::string& FontName() const { return m_font; }
  CFont* GetFont() const;
  // The text colour; 0 takes the font's own.
  void SetTextColor(uint32_t argb) { m_textColor = argb; }
  uint32_t GetTextColor() const;
  void SetAlign(int align) { m_align = align; }
  int Align() const { return m_align; }
  void SetVAlign(int align) { m_valign = align; }
  void SetWrap(bool wrap) { m_wrap = wrap; }
  bool IsWrap() const { return m_wrap; }

  bool LoadProperties(CPlexaFile& file) override;
  bool SaveProperties(CPlexaFile& file) const override;
  void Copy(CDrawable* target) const override;
  void OnDraw(CRenderData& render) override;

 protected:
  std::u16string m_text;
  std::string m_font = "FONT_DEFAULT";
  uint32_t m_textColor = 0;
  int m_align = ALIGN_LEFT, m_valign = VALIGN_TOP;
  bool m_wrap = false;
};

}  // namespace NPlexa
