#pragma once
// A drawable that shows a wide text laid out by its own layout engine (CTextLayout: line
// breaks, word wrap with hyphenation, alignment, fonts and pictures by backslash codes). It
// reads nothing from a screen file: only the factory's copy makes one, and code sets its text,
// colour and origin.

#include <string>

#include "Frontend2D/Drawables/TextLayout.h"
#include "plexa/Drawable.h"
#include "plexa/SigC.h"

class CDrawText : public NPlexa::CDrawable, public virtual SigC::Object {
 public:
  static const std::string& StaticClassName();

  CDrawText(std::string name, NPlexa::CObject* parent, int id);
  ~CDrawText() override;
  const char* ClassName() const override { return StaticClassName().c_str(); }

  void SetText(const char16_t* text);
  const std::u16string& Text() const { return m_text; }
  void SetColor(uint32_t argb) { m_colour = argb; }
  uint32_t GetColor() const { return m_colour; }
  void SetOffset(const NPlexa::CPoint& offset) { m_offset = offset; }
  void SetOffset(int x, int y) { m_offset = NPlexa::CPoint{x, y}; }
  // Lays the text out at once for the rectangle's width.
  void LayoutForRect(const NPlexa::CRect& rect);
  CTextLayout& Layout() { return m_layout; }

  bool LoadProperties(NPlexa::CPlexaFile& file) override;
  bool SaveProperties(NPlexa::CPlexaFile& file) const override;
  void OnResize() override;
  void OnDraw(NPlexa::CRenderData& render) override;

 private:
  // Lays out for the width; a text naming a picture part that is not there shows nothing
  // (logged once per text) instead of failing the whole window's drawing.
  void LayoutSafely(int width);

  CTextLayout m_layout;
  std::u16string m_text;
  NPlexa::CPoint m_offset;
  bool m_dirty = false;
  uint32_t m_colour = 0xFF000000u;
};
