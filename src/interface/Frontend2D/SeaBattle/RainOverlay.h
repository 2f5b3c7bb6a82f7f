#pragma once
// The rain over the town view: a grey veil that fades in and out over five seconds, with rain
// streaks once it is thick enough. The town view starts and stops it with its weather.

#include <cstdint>

namespace NSkarnel {
class IRenderer2D;
}

class CRainOverlay {
 public:
  enum EState : int32_t { RAIN_OFF = 0, RAIN_FADING_IN = 1, RAIN_ON = 2, RAIN_FADING_OUT = 3 };
  static constexpr float kFadePerSecond = 0.2f;
  static constexpr uint32_t kVeilColour = 0x505050, kStreakColour = 0xFF101E20;

  void Reset() {
    m_iState = RAIN_OFF;
    m_fIntensity = 0.0f;
  }
  void Start() { m_iState = RAIN_FADING_IN; }
  void Stop() { m_iState = RAIN_FADING_OUT; }
  bool IsActive() const { return m_iState != RAIN_OFF; }

  // Advances the fade by the frame's seconds and draws over the view's width x height pixels.
  void Draw(NSkarnel::IRenderer2D* renderer, float seconds, int width, int height);

  int32_t GetState() const { return m_iState; }
  float GetIntensity() const { return m_fIntensity; }
  // The streaks drawn at an intensity: 140 x intensity - 40, none below 1.
  static int StreakCount(float intensity);

 private:
  int32_t m_iState = RAIN_OFF;
  float m_fIntensity = 0.0f;
};

// The town's single overlay.
CRainOverlay& GetRainOverlay();
