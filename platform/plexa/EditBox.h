#pragma once
// A one-line text entry. It takes the focus when clicked and then the typed characters:
// printable characters are inserted at the caret (only those in the allowed set, when one is
// given, and none of the forbidden set), Backspace and Delete remove, the arrows, Home and End
// move the caret, Enter emits the Enter signal and Escape the Escape signal. Every change of
// the text emits the change signal.

#include <string>

#include "plexa/SigC.h"
#include "plexa/TextBox.h"

namespace NPlexa {

class CEditBox : public CTextBox {
 public:
  CEditBox(std::string name = "", CObject* parent = nullptr, int id = ID_NONE);
  const char* ClassName() const override { return "CEditBox"; }

  void SetText(const std::u16string& text) override;
  // Characters that may be typed (empty: all printable ones) and that may not.
  void AllowedChars(const std::u16string& chars) { m_allowed = chars; }
  void NAllowedChars(const std::u16string& chars) { m_forbidden = chars; }
  // The longest text in characters (0: no limit).
  void MaxLengthCh(size_t length);
  // The widest text in pixels of its font (0: no limit); a character that would make the text
  // wider is not taken.
  void MaxLengthPx(int pixels) { m_maxWidth = pixels > 0 ? pixels : 0; }
  size_t Caret() const { return m_caret; }

  sigc::signal<void()>& SignalChanged() { return m_changed; }
  sigc::signal<void()>& SignalEnter() { return m_enter; }
  sigc::signal<void()>& SignalEscape() { return m_escape; }
  // Escape lets go of the focus: a box whose owner holds the game's keys while it is focused
  // gives them back.
  void KillFocusOnEscape() { m_escape.connect([this] { KillFocus(); }); }

  bool LoadProperties(CPlexaFile& file) override;
  void Copy(CDrawable* target) const override;
  bool OnChar(CCharEvent* event) override;
  bool OnKeyDown(CKeyEvent* event) override;
  bool OnMouseDown(CMouseEvent* event) override;
  void OnDraw(CRenderData& render) override;

 private:
  bool Accepts(char16_t ch) const;
  bool FitsWith(char16_t ch) const;

  std::u16string m_allowed, m_forbidden;
  size_t m_maxLength = 0;
  size_t m_caret = 0;
  int m_maxWidth = 0;
  sigc::signal<void()> m_changed, m_enter, m_escape;
};

}  // namespace NPlexa
