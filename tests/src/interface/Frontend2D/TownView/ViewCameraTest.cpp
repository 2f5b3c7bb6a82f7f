// The camera of the tilted views: its defaults, the tilt, the conversions between map and
// world, the projection's zoom and depth range, the view matrix, and the sprite depth.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Frontend2D/TownView/Camera/ViewCamera.h"

namespace {
float At(const CMatrix4& m, int row, int column) { return m[column][row]; }
}  // namespace

TEST(ViewCamera, ANewCameraSitsAboveTheMiddleOfItsViewport) {
  const CViewCamera camera;
  EXPECT_FLOAT_EQ(camera.PositionX(), 320.0f);
  EXPECT_FLOAT_EQ(camera.PositionY(), 760.0f);
  EXPECT_NEAR(camera.PositionZ(), 967.71f, 0.01f);
  EXPECT_NEAR(camera.DepthFar(), 1305.17f, 0.01f);
  EXPECT_FLOAT_EQ(camera.DepthNear(), -camera.DepthFar());
  EXPECT_NEAR(camera.Tilt(), 0.66575f, 1e-5f);
  EXPECT_NEAR(camera.TanTilt(), 0.785355f, 1e-5f);
  EXPECT_NEAR(camera.SecTilt(), 1.271528f, 1e-5f);
  EXPECT_EQ(camera.View(), CMatrix4(1.0f));  // until the first UpdateView
  // The projection: 2 / 640, 2 / 480, 1 / 2d, and depth 0.5 in the middle of the range.
  EXPECT_FLOAT_EQ(At(camera.Projection(), 0, 0), 2.0f / 640.0f);
  EXPECT_FLOAT_EQ(At(camera.Projection(), 1, 1), 2.0f / 480.0f);
  EXPECT_FLOAT_EQ(At(camera.Projection(), 2, 2), 1.0f / (2.0f * camera.DepthFar()));
  EXPECT_FLOAT_EQ(At(camera.Projection(), 3, 2), 0.5f);
  EXPECT_FLOAT_EQ(At(camera.Projection(), 3, 3), 1.0f);
}

TEST(ViewCamera, TiltConversionsZoomAndTheStaleView) {
  CViewCamera camera;
  // (1, sin phi) tilts by phi.
  for (const float phi : {0.1f, 0.5f, 1.2f}) {
    camera.SetTilt(1.0f, std::sin(phi));
    EXPECT_NEAR(camera.Tilt(), phi, 1e-5f);
    EXPECT_NEAR(camera.TanTilt(), std::tan(phi), 1e-4f);
    EXPECT_NEAR(camera.SecTilt(), 1.0f / std::cos(phi), 1e-4f);
  }
  // Lengths outside 0 <= b < a keep the last tilt: no NaN reaches the matrices.
  const float kept = camera.Tilt();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const auto& [a, b] : {std::pair{1.0f, 1.0f}, {1.0f, 2.0f}, {1.0f, -0.1f}, {nan, 0.5f}, {1.0f, nan}}) {
    camera.SetTilt(a, b);
    EXPECT_EQ(camera.Tilt(), kept) << a << ", " << b;
    EXPECT_FALSE(std::isnan(camera.DepthFar()));
  }

  camera.SetTilt(34.0f, 21.0f);
  camera.SetWorldSize(4352.0f, 2373.0f);
  for (const float y : {-50.0f, 0.0f, 1186.5f, 2373.0f, 3000.0f}) {
    EXPECT_NEAR(camera.WorldToMapY(camera.MapToWorldY(y)), y, 1e-3f) << y;
    EXPECT_NEAR(camera.MapToWorldY(camera.WorldToMapY(y)), y, 1e-2f) << y;
  }
  EXPECT_EQ(camera.MapToWorldX(123.5f), 123.5f);
  EXPECT_EQ(camera.WorldToMapX(-7.0f), -7.0f);

  // Zoom 2 doubles the visible width and height and raises d by sec * H * 0.5.
  camera.SetViewport(1024.0f, 768.0f);
  const float d1 = camera.DepthFar(), width1 = 2.0f / At(camera.Projection(), 0, 0),
              height1 = 2.0f / At(camera.Projection(), 1, 1);
  camera.SetZoom(2.0f);
  EXPECT_FLOAT_EQ(2.0f / At(camera.Projection(), 0, 0), 2.0f * width1);
  EXPECT_FLOAT_EQ(2.0f / At(camera.Projection(), 1, 1), 2.0f * height1);
  EXPECT_NEAR(camera.DepthFar() - d1, camera.SecTilt() * 768.0f * 0.5f, 1e-2f);

  // The view: the transposed rotation and the negated position in the fourth row.
  camera.SetPosition(2176.0f, 1186.5f);
  camera.UpdateView();
  const CMatrix4 before = camera.View();
  const float c = std::cos(camera.Tilt()), s = std::sin(camera.Tilt());
  EXPECT_FLOAT_EQ(At(before, 1, 1), c);
  EXPECT_FLOAT_EQ(At(before, 1, 2), -s);
  EXPECT_FLOAT_EQ(At(before, 2, 1), s);
  EXPECT_FLOAT_EQ(At(before, 2, 2), c);
  EXPECT_FLOAT_EQ(At(before, 3, 0), -2176.0f);
  EXPECT_FLOAT_EQ(At(before, 3, 1), -(2373.0f - 1186.5f));
  EXPECT_FLOAT_EQ(At(before, 3, 2), -(2373.0f - 1186.5f) / camera.TanTilt());
  // A new position without UpdateView leaves the matrix describing the old one.
  camera.SetPosition(100.0f, 200.0f);
  EXPECT_EQ(camera.View(), before);
  camera.UpdateView();
  EXPECT_FLOAT_EQ(At(camera.View(), 3, 0), -100.0f);
}

TEST(ViewCamera, SpriteDepthFallsWithHeightAndRisesUpTheScreen) {
  CViewCamera camera;
  camera.SetViewport(1024.0f, 768.0f);
  for (const float zoom : {0.5f, 1.0f, 3.0f}) {
    camera.SetZoom(zoom);
    for (const float y : {0.0f, 300.0f, 767.0f}) {
      EXPECT_LT(camera.GetSpriteDepth(y, 40.0f), camera.GetSpriteDepth(y, 0.0f)) << zoom << " " << y;
      EXPECT_GT(camera.GetSpriteDepth(y - 10.0f, 0.0f), camera.GetSpriteDepth(y, 0.0f)) << zoom << " " << y;
      const float depth = camera.GetSpriteDepth(y, 20.0f);
      EXPECT_GT(depth, 0.0f);
      EXPECT_LT(depth, 1.0f);
    }
  }
}
