#pragma once
// The extended text box: wide text with the markup of TextLayout.h, laid out into pieces (a
// plain text box for each run of one font and colour, the drawables of each inline picture),
// which the box keeps as its own internal children. The text wraps at the box's width unless
// wrapping is off.

#include "plexa/TextBox.h"
#include "plexa/TextLayout.h"

namespace NPlexa {

class CTextBoxEx : public CTextBox {
 public:
  CTextBoxEx(std::string name = "", CObject* parent = nullptr, int id = ID_NONE);
  const char* ClassName() const override { return "CTextBoxEx"; }

  // Sets the text and lays it out.
  void SetText(const std::u16string& text) override;
  // Lays the text out into the pieces now.
  void FuncCreateSubDrawables();
  // Removes the pieces; the text is laid out again when next needed.
  void DeleteDrawables();
  // Counts the times the pieces were removed: who keeps pointers to pieces sees by it that
  // they went (a new text, a new width).
  uint32_t LayoutSerial() const { return m_layoutSerial; }
  // Height of the laid-out text, and the width of its widest line.
  int GetTextHeight();
  int GetWidth();
  // The base colour of the text (markup may colour runs otherwise).
  void SetColor(uint32_t argb) { SetTextColor(argb); }
  uint32_t GetColor() const { return GetTextColor(); }
  void SetWrapping(bool wrap);
  void SetLineSpacing(int pixels) { m_lineSpacing = pixels; }

  bool LoadProperties(CPlexaFile& file) override;
  bool SaveProperties(CPlexaFile& file) const override;
  void Copy(CDrawable* target) const override;
  void OnDraw(CRenderData& render) override;
  void OnResize() override;
  void OnCreate() override;

 private:
  void EnsureLayout();

  bool m_laidOut = false;
  uint32_t m_layoutSerial = 0;
  int m_textHeight = 0, m_textWidth = 0;
  int m_layoutWidth = -1;
  int m_lineSpacing = 0;
  int m_tabWidth = 48;
};

}  // namespace NPlexa
