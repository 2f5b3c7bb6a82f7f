/*
 * Runs the rain overlay's fade and drawing. Draw first moves the state machine: fading in raises
 * the intensity until it is clamped at 1 (on), and fading out lowers it until it reaches 0 (off).
 * It then paints a translucent veil over the whole view and adds random streaks whose number grows
 * with the intensity.
 */
#include "Frontend2D/SeaBattle/RainOverlay.h"

#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "skarnel/Renderer2D.h"

int CRainOverlay::StreakCount(float intensity) {
  const int count = static_cast<int>(140.0f * intensity) - 40;
  return count > 0 ? count : 0;
}

void CRainOverlay::Draw(NSkarnel::IRenderer2D* renderer, float seconds, int width, int height) {
  switch (m_iState) {
    case RAIN_FADING_IN:
      // At 0.2 per second the fade takes 5 s from 0 to 1.
      m_fIntensity += seconds * kFadePerSecond;
      if (m_fIntensity > 1.0f) {
        m_fIntensity = 1.0f;
        m_iState = RAIN_ON;
      }
      break;
    case RAIN_ON:
      m_fIntensity = 1.0f;
      break;
    case RAIN_FADING_OUT:
      m_fIntensity -= seconds * kFadePerSecond;
      if (m_fIntensity < 0.0f) {
        m_fIntensity = 0.0f;
        m_iState = RAIN_OFF;
        // The frame that reaches 0 ends the rain without drawing.
        return;
      }
      break;
    default:
      return;
  }
  // The fade advances even when nothing can be drawn; a positive width and height are also needed
  // by the modulos below.
  if (!renderer || width <= 0 || height <= 0) return;

  // Intensity 1 gives alpha 100, so the veil colour becomes 0x64505050.
  const uint32_t alpha = static_cast<uint32_t>(m_fIntensity * 100.0f);
  renderer->SetTexture(0);
  renderer->SetDrawMode(NSkarnel::kDrawFlat);
  renderer->SetBlendMode(NSkarnel::kBlendAlpha);
  renderer->SetColor(alpha << 24 | kVeilColour);
  renderer->DrawRect(NSkarnel::FRect{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)});

  const int streaks = StreakCount(m_fIntensity);
  if (streaks <= 0) return;
  // Each streak is a thin triangle from two dark corners at the bottom to a clear tip up the
  // wind; its chance is the interface's own, never the game's.
  win::CRand& random = InterfaceRandom();
  static constexpr uint16_t kIndices[3] = {0, 1, 2};
  renderer->SetColor(0xFFFFFFFFu);
  for (int i = 0; i < streaks; ++i) {
    // Three draws per streak; r of 0 .. 31 tilts and lengthens it. With r = 10, the tip lies 24
    // pixels right of and 80 pixels above the base, where it turns fully transparent.
    const float x = static_cast<float>(random.Next() % width);
    const float y = static_cast<float>(random.Next() % height);
    const float r = static_cast<float>(random.Next() & 31);
    const NSkarnel::FVertex corners[3] = {
        {x, y, 0, 0, kStreakColour},
        {x + 1.0f, y, 0, 0, kStreakColour},
        {x + (r + 70.0f) * 0.3f, y - 70.0f - r, 0, 0, 0x00000000u},
    };
    renderer->DrawIndexedTriangles(corners, 3, kIndices, 3);
  }
}

CRainOverlay& GetRainOverlay() {
  static CRainOverlay overlay;
  return overlay;
}
