// The town's rain overlay: its five-second fades, the grey veil at alpha intensity x 100, and
// streaks only once the intensity passes 2/7.

#include <gtest/gtest.h>

#include <vector>

#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Frontend2D/SeaBattle/RainOverlay.h"
#include "support/BuildTree.h"
#include "support/OffscreenEngine.h"
#include "support/Renderer2DState.h"
#include "win/Rand.h"

namespace {

// Records each rectangle together with the colour current when it was drawn (m_colour from the
// base state), and each triangle call as one streak. Its assertions require every streak to arrive
// as exactly three vertices and three indices.
class CRainRecorder : public CRenderer2DState {
 public:
  void DrawRect(const NSkarnel::FRect& r, const NSkarnel::FRect*) override {
    rects.push_back(r);
    veilColours.push_back(m_colour);
  }
  void DrawIndexedTriangles(const NSkarnel::FVertex* v, uint32_t n, const uint16_t*, uint32_t indices) override {
    ASSERT_EQ(n, 3u);
    ASSERT_EQ(indices, 3u);
    streaks.push_back({v[0], v[1], v[2]});
  }
  std::vector<NSkarnel::FRect> rects;
  std::vector<uint32_t> veilColours;
  struct Streak {
    NSkarnel::FVertex a, b, tip;
  };
  std::vector<Streak> streaks;
};

// The fade moves 0.2 of intensity per second of frame time, so five 1-second draws after Start
// reach 1.0, and further time holds it there.
TEST(RainOverlay, FadesInAndOutOverFiveSecondsAndStopsMidFadeFromWhereItIs) {
  CRainOverlay rain;
  CRainRecorder r;
  EXPECT_FALSE(rain.IsActive());
  rain.Draw(&r, 1.0f, 800, 600);
  EXPECT_TRUE(r.rects.empty());

  rain.Start();
  for (int i = 0; i < 5; ++i) rain.Draw(&r, 1.0f, 800, 600);
  EXPECT_FLOAT_EQ(rain.GetIntensity(), 1.0f);
  rain.Draw(&r, 0.5f, 800, 600);
  EXPECT_EQ(rain.GetState(), CRainOverlay::RAIN_ON);
  EXPECT_FLOAT_EQ(rain.GetIntensity(), 1.0f);

  rain.Stop();
  for (int i = 0; i < 5; ++i) rain.Draw(&r, 1.0f, 800, 600);
  EXPECT_TRUE(rain.IsActive());
  const size_t drawn = r.rects.size();
  // The tenth second of fading out ends the fade, so no veil is added on that frame.
  rain.Draw(&r, 0.1f, 800, 600);
  EXPECT_FALSE(rain.IsActive());
  EXPECT_EQ(r.rects.size(), drawn) << "the frame that ends the fade draws nothing";

  rain.Start();
  // Two seconds of fade-in give 0.4. Stop then takes 0.2 off over the next second, leaving 0.2, so
  // fading out begins from the current intensity rather than from full.
  rain.Draw(&r, 2.0f, 800, 600);
  rain.Stop();
  rain.Draw(&r, 1.0f, 800, 600);
  EXPECT_NEAR(rain.GetIntensity(), 0.2f, 1e-6f);
  EXPECT_EQ(rain.GetState(), CRainOverlay::RAIN_FADING_OUT);

  rain.Reset();
  EXPECT_FALSE(rain.IsActive());
  EXPECT_EQ(rain.GetIntensity(), 0.0f);
}

TEST(RainOverlay, TheVeilCoversTheViewAndStreaksBeginAboveTwoSevenths) {
  // The boundary value 2/7 itself yields no streaks; a full intensity of 1.0 yields 100.
  EXPECT_EQ(CRainOverlay::StreakCount(2.0f / 7.0f), 0);
  EXPECT_EQ(CRainOverlay::StreakCount(0.0f), 0);
  EXPECT_EQ(CRainOverlay::StreakCount(0.3f), 2);
  EXPECT_EQ(CRainOverlay::StreakCount(1.0f), 100);

  CRainOverlay rain;
  CRainRecorder r;
  rain.Start();
  rain.Draw(&r, 1.4f, 640, 480);  // 0.28: below 2/7
  ASSERT_EQ(r.rects.size(), 1u);
  // The veil spans the whole view given to Draw, here 640 by 480.
  EXPECT_EQ(r.rects[0].right, 640.0f);
  EXPECT_EQ(r.rects[0].bottom, 480.0f);
  EXPECT_EQ(r.veilColours[0], 0x1C505050u);  // alpha 28
  EXPECT_TRUE(r.streaks.empty());

  // Seeding the interface random and a separate CRand alike lets the test replay streak 0's three
  // draws: x modulo width, y modulo height, and k in 0..31.
  InterfaceRandom().Seed(9);
  win::CRand copy(9);
  // 1.4 plus 3.6 makes five seconds, so the intensity is full.
  rain.Draw(&r, 3.6f, 640, 480);  // full
  EXPECT_EQ(r.veilColours[1], 0x64505050u);
  ASSERT_EQ(r.streaks.size(), 100u);
  const float x = float(copy.Next() % 640), y = float(copy.Next() % 480), k = float(copy.Next() & 31);
  const auto& s = r.streaks[0];
  EXPECT_EQ(s.a.x, x);
  EXPECT_EQ(s.a.y, y);
  EXPECT_EQ(s.b.x, x + 1);
  EXPECT_EQ(s.a.argb, 0xFF101E20u);
  // With k = 0 the tip lies 21 units right of and 70 above the streak's start.
  EXPECT_FLOAT_EQ(s.tip.x, x + (k + 70) * 0.3f);
  EXPECT_EQ(s.tip.y, y - 70 - k);
  EXPECT_EQ(s.tip.argb, 0u);
}

// On the device: the town's colours greyed at alpha intensity x 100, dark streaks over them.
TEST(RainOverlay, GreysThePictureAndDrawsStreaksOnTheDevice) {
  OffscreenEngine engine(320, 240);
  ASSERT_TRUE(engine.Ready());
  CRainOverlay rain;
  rain.Start();
  // One second after Start the intensity is 0.2, so the veil's alpha is 20 over the white clear
  // colour.
  engine.Frame2D([&](NSkarnel::IRenderer2D& r) { rain.Draw(&r, 1.0f, 320, 240); }, 0xFFFFFFFFu);
  auto thin = engine.Snapshot();
  ASSERT_TRUE(thin);
  // Intensity 0.2: alpha 20 of 0x505050 over white, and no streaks yet.
  const int grey20 = 255 - (255 - 0x50) * 20 / 255;
  for (int y = 0; y < 240; y += 7)
    for (int x = 0; x < 320; x += 7) ASSERT_TRUE(ColourNear(thin->At(x, y), uint32_t(grey20 * 0x010101), 3)) << x << "," << y;
  // Five seconds of draws with no renderer bring the fade to full before the captured frame.
  for (int i = 0; i < 5; ++i) rain.Draw(nullptr, 1.0f, 320, 240);
  engine.Frame2D([&](NSkarnel::IRenderer2D& r) { rain.Draw(&r, 0.04f, 320, 240); }, 0xFFFFFFFFu);
  auto full = engine.Snapshot(BinaryPath("screens/town-rain.png"));
  ASSERT_TRUE(full);
  // 175 * 100 / 255 = 68, so grey100 = 187.
  const int grey100 = 255 - (255 - 0x50) * 100 / 255;
  int veil = 0, dark = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const uint32_t c = full->At(x, y);
      veil += ColourNear(c, uint32_t(grey100 * 0x010101), 3);
      // A green channel below 140 is well under the veil's 187, so only streak pixels count as
      // dark.
      dark += ((c >> 8) & 0xFF) < 140;
    }
  // More than 80% of the pixels must match the veil, leaving room for the streaks.
  EXPECT_GT(veil, 320 * 240 * 8 / 10);
  EXPECT_GT(dark, 100) << "a hundred streaks";
}

}  // namespace
