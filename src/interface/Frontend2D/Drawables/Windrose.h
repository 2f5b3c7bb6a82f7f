#pragma once
// The wind rose of the sea battle: the static draws the rose, a ball runs round its circle to
// show where the wind comes from and turns the short way to a new direction at 45 degrees a
// second, and a needle turned about its pivot shows the ship's heading.

#include "plexa/Animation.h"
#include "plexa/SigC.h"
#include "plexa/Static.h"
#include "skarnel/TextureManager.h"

class CWindrose : public NPlexa::CStatic, public virtual SigC::Object {
 public:
  static constexpr float kTurnSpeed = 45.0f;  // degrees a second

  static const std::string& StaticClassName();

  CWindrose(std::string name, NPlexa::CObject* parent, int id);
  ~CWindrose() override;
  const char* ClassName() const override { return StaticClassName().c_str(); }

  // Animated: turns from the current direction the short way to the new one, unless a turn is
  // still running (then the call is dropped). Not animated: only the target changes; the
  // next frames turn towards it in the sense chosen last.
  void SetDirection(float degrees, bool animated);
  float CurrentDirection() const { return m_current; }
  float TargetDirection() const { return m_target; }
  bool IsTurningUp() const { return m_turningUp; }
  // The heading the needle shows, degrees clockwise on the screen.
  void SetNeedleAngle(float degrees) { m_needleAngle = degrees; }
  float NeedleAngle() const { return m_needleAngle; }
  // The alpha of everything the rose draws.
  void SetAlpha(uint8_t alpha) { m_alpha = alpha; }
  uint8_t Alpha() const { return m_alpha; }
  // Where the ball is drawn this frame, relative to the control (its top-left corner).
  NPlexa::CPoint BallPosition() const;
  NSkarnel::TextureHandle NeedleTexture() const { return m_needle; }

  void OnCreate() override;
  void OnDraw(NPlexa::CRenderData& render) override;

 private:
  void Turn(uint32_t now);
  void DrawNeedle(NPlexa::CRenderData& render);
  void ReleaseNeedle();

  NPlexa::CPoint m_ballCentre;
  int32_t m_ballRadius = 0;
  NPlexa::CAnimation m_ball;
  float m_needleAngle = 0;
  float m_target = 0;
  float m_current = 0;
  float m_ballAngle = 0;  // the current direction at the start of the frame
  bool m_turningUp = false;
  // An animated turn through the seam at +-180 degrees reaches its target only after the
  // seam: until then the target lies behind the ball.
  bool m_seamAhead = false;
  NSkarnel::TextureHandle m_needle = 0;
  NSkarnel::ITextureManager* m_needleOwner = nullptr;
  float m_needleScale = 1.0f;
  NPlexa::CPoint m_pivot{64, 103};
  uint8_t m_alpha = 255;
  uint32_t m_turnTime = 0;
};
