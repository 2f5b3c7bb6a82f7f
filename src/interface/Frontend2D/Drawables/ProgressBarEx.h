#pragma once
// A horizontal bar showing a position of a number of steps as a length in pixels, in one of
// three looks: a stretched picture with a fixed end cap (texture), a texture-page part sliding
// in under a clip (part), or a flat coloured bar with a bevel. It can move smoothly to a new
// length (500 pixels a second) and pulse its colour. The convoy card's condition bar is one.

#include <cstdint>
#include <string>

#include "plexa/SigC.h"
#include "plexa/Static.h"
#include "plexa/TexturePage.h"
#include "plexa/EngineTexture.h"

class CProgressBarEx : public NPlexa::CStatic, public virtual SigC::Object {
 public:
  static constexpr uint32_t kPixelsPerSecond = 500;

  static const std::string& StaticClassName();

  CProgressBarEx(std::string name, NPlexa::CObject* parent, int id);
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // The number of positions (fewer than 2 count as 2); back to the first.
  void SetSteps(uint32_t steps);
  // The position (held below the number of steps); the length follows. Ignored until the bar
  // has a look. True when the bar moves there smoothly.
  bool SetPos(uint32_t step);
  void SetAnimated(bool animated);
  // The part look, from a part name of the part mapper; taken only once.
  void SetImage(const std::string& partName);
  // The texture look, from a picture; a picture that does not load leaves the bar as it was.
  void SetTexture(const std::string& textureName);
  // The bevel look in the colour, as wide as the control.
  void SetBevel(uint32_t barColour);
  // A further clip of the part look (screen coordinates); none while it has no area.
  void SetLimitRect(const NPlexa::CRect& rect) { m_limit = rect; }
  void SetPulse(bool on);
  // A flat bar in the colour (or the picture tinted by it); the bar takes the control's
  // rectangle. Gives the bar a look, so SetPos works.
  void SetColour(uint32_t argb);
  // Where the bar starts inside the control.
  void SetOffset(const NPlexa::CPoint& offset) { m_barPos = offset; }
  // A smooth move takes this long (milliseconds) whatever its length; 0 moves at
  // kPixelsPerSecond.
  void SetAnimDuration(uint32_t milliseconds) { m_animDuration = milliseconds; }
  bool HasColour() const { return m_colourOverride; }
  uint32_t OverrideColour() const { return m_overrideColour; }
  bool IsPulsing() const { return m_pulse; }
  void SetBarPos(const NPlexa::CPoint& position) { m_barPos = position; }

  uint32_t Steps() const { return m_steps; }
  uint32_t Step() const { return m_step; }
  uint32_t Value() const { return m_value; }
  uint32_t ShownValue() const { return m_shown; }
  bool HasImage() const { return m_hasImage; }
  bool IsPartLook() const { return m_partLook; }
  bool IsBevel() const { return m_bevel; }
  uint32_t Colour() const { return m_colour; }
  const NPlexa::CRect& BarRect() const { return m_barRect; }

  void Copy(NPlexa::CDrawable* target) const override;
  void OnDraw(NPlexa::CRenderData& render) override;

 private:
  void PulseStep(uint32_t frameTime);

  NPlexa::CEngineTexture m_texture;
  NPlexa::CTexturePageRef m_page;
  int m_part = 0;
  uint32_t m_steps = 100;
  uint32_t m_step = 0;
  NPlexa::CPoint m_barPos;
  NPlexa::CRect m_barRect;
  uint32_t m_value = 0;
  bool m_hasImage = false;
  bool m_partLook = false;
  std::string m_name;
  uint32_t m_colour = 0xFFFFFFFFu;
  bool m_pulse = false;
  bool m_pulseFalling = false;
  int16_t m_pulseLevel = 0;
  bool m_bevel = false;
  uint32_t m_barColour = 0xFF00C800u;
  bool m_animated = false;
  bool m_colourOverride = false;
  uint32_t m_overrideColour = 0xFFFFFFFFu;
  uint32_t m_animDuration = 0;
  uint32_t m_animStart = 0;
  uint32_t m_shown = 0;
  uint32_t m_animationTime = 0;
  NPlexa::CRect m_limit;
};
