#pragma once
// A soldier of the town battle: a figure of a nation, animated from its sheet (37 x 37 frames,
// ten to a row) in front of a background of its side, moving on by a frame every 200 ms while
// it runs, and fading in or out over a second.

#include <sigc++/sigc++.h>

#include <cstdint>

#include "plexa/Drawable.h"
#include "plexa/SigC.h"
#include "plexa/EngineTexture.h"

class CStadtSchlachtAnim : public NPlexa::CDrawable, public virtual SigC::Object {
 public:
  static constexpr int kFrameSize = 37;
  static constexpr int kFramesPerRow = 10;
  static constexpr uint32_t kFrameTime = 200;
  static const char* const kSheets[4];
  static const char* const kBackgrounds[2];
  // First and last frame of each animation, left side and right side.
  static const int kAnimations[8][2][2];

  static const std::string& StaticClassName();

  CStadtSchlachtAnim(std::string name, NPlexa::CObject* parent, int id);
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // 0 England, 1 France, 2 Holland, 3 Spain load that sheet; other values are only kept.
  void SetNation(uint8_t nation);
  uint8_t GetNation() const { return m_nation; }
  // The left (true) or right side: its background, and the animation's first frame there.
  void SetSide(bool left);
  void SetAnimation(int animation);
  int GetAnimation() const { return m_animation; }
  int Frame() const { return m_frame; }
  void SetRunning(bool running);
  bool IsRunning() const { return m_timer != 0; }
  void FadeOut();
  void FadeIn();
  uint8_t Alpha() const { return m_alpha; }
  void SetFadeDuration(uint16_t milliseconds) { m_fadeDuration = milliseconds; }
  sigc::signal<void()>& SignalAnimationFinished() { return m_animationFinished; }
  sigc::signal<void()>& SignalFadeFinished() { return m_fadeFinished; }

  void OnTimer(NPlexa::CTimerEvent* event) override;
  void OnBeginDraw(NPlexa::CRenderData& render) override;
  void OnDraw(NPlexa::CRenderData& render) override;
  void OnDestroy() override;

 private:
  // The first frame of the current animation on the current side, -1 when none is chosen.
  int FirstFrame() const;
  int LastFrame() const;

  sigc::signal<void()> m_animationFinished, m_fadeFinished;
  NPlexa::CEngineTexture m_sheet, m_background;
  int m_frame = -1;
  int m_animation = -1;
  uint8_t m_nation = 4;
  uint8_t m_side = 0;
  uint8_t m_fadeState = 0;  // 0 none, 1 fading out, 2 fading in
  uint8_t m_alpha = 255;
  uint16_t m_fadeDuration = 1000;
  uint32_t m_timer = 0;
};
