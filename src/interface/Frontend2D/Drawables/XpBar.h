#pragma once
// The experience bar of the in-game interface: the static's animation drawn as wide as the
// value's share of the maximum, which can blink a number of times, each dip shallower than
// the one before, over a highlight drawn beneath it while it blinks. Registered with the
// factory as "CXPBar"; its class name is "CXpBar".

#include "plexa/Animation.h"
#include "plexa/SigC.h"
#include "plexa/Static.h"

class CXpBar : public NPlexa::CStatic, public virtual SigC::Object {
 public:
  static constexpr uint32_t kHalfBlinkDuration = 1000;

  static const std::string& StaticClassName();

  CXpBar(std::string name, NPlexa::CObject* parent, int id);
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // Stores the maximum and applies the value again.
  void SetMaximum(uint32_t maximum);
  // The value (at most the maximum) and the bar's width; with a maximum of 0 the bar has its
  // smallest width.
  void SetValue(uint32_t value);
  uint32_t Value() const { return m_value; }
  uint32_t Maximum() const { return m_maximum; }
  uint32_t BarWidth() const { return m_barWidth; }
  // Loads the highlight drawn beneath the bar while it blinks; false when it does not load.
  bool SetHighlightAnimation(const std::string& file);
  // Blinks the number of half-blinks (a fall and a rise are two); 0 does not blink.
  void StartBlink(uint32_t halfBlinks);
  void StopBlink();
  // Milliseconds of one half-blink; 0 keeps the default.
  void SetBlinkPeriod(uint32_t milliseconds) { m_halfBlinkDuration = milliseconds ? milliseconds : kHalfBlinkDuration; }
  bool IsBlinking() const { return m_blinking; }
  // Falling towards the floor of the current dip (LowestAlpha).
  bool IsFalling() const { return m_falling; }
  int16_t BlinkAlpha() const { return m_alpha; }
  uint32_t BlinkColor() const { return m_blinkColor; }
  uint8_t LowestAlpha() const { return m_lowest; }

  void OnDraw(NPlexa::CRenderData& render) override;

 private:
  void BlinkStep(uint32_t now);

  uint32_t m_maximum = 0;
  uint32_t m_value = 0;
  uint32_t m_barWidth = 0;
  bool m_blinking = false;
  bool m_falling = false;
  int32_t m_halfBlinksDone = 0;
  int16_t m_alpha = 0;
  uint32_t m_blinkColor = 0xFFFFFFFFu;
  uint32_t m_halfBlinksWanted = 0;
  uint32_t m_blinkTime = 0;
  uint32_t m_halfBlinkDuration = kHalfBlinkDuration;
  uint8_t m_lowest = 255;
  NPlexa::CAnimation m_highlight;
};
