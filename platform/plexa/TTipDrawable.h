#pragma once
// The tooltip window: a text in a small box. The tooltip manager gives it the text of the
// drawable under the mouse; AdjustSize fits the box to the text whenever the text changes.

#include <string>

#include "plexa/Drawable.h"

namespace NPlexa {

class CTTipDrawable : public CDrawable {
 public:
  CTTipDrawable(std::string name = "", CObject* parent = nullptr, int id = ID_NONE);
  const char* ClassName() const override { return "CTTipDrawable"; }

  void SetTTipText(const std::u16string& text);
  const std::u16string& TTipText() const { return m_text; }
  // A floating tooltip follows the mouse while shown.
  bool Floating() const { return m_floating; }
  void SetFloating(bool floating) { m_floating = floating; }
  // Milliseconds the mouse rests before the tooltip shows.
  uint32_t TTipDelay() const { return m_delay; }
  void SetTTipDelay(uint32_t milliseconds) { m_delay = milliseconds; }
  // Fits the box to the text.
  virtual void AdjustSize();
  // Where the tooltip is put relative to the mouse.
  virtual CPoint PlacementOffset() const { return CPoint{12, 20}; }

  bool LoadProperties(CPlexaFile& file) override;
  bool SaveProperties(CPlexaFile& file) const override;
  void Copy(CDrawable* target) const override;
  void OnDraw(CRenderData& render) override;
  void OnHit(CHitEvent* event) override;

 protected:
  std::string m_font = "FONT_TOOLTIP";
  uint32_t m_textColor = 0xFFF4E9C8u;
  uint32_t m_background = 0xE0201810u;

 private:
  std::u16string m_text;
  bool m_floating = true;
  uint32_t m_delay = 600;
};

}  // namespace NPlexa
