#include <gtest/gtest.h>

#include "skarnel/Letterbox.h"

using namespace NSkarnel;

TEST(Letterbox, MapsWindowPointsToTheBackBufferShownUnderThem) {
  struct Case {
    int windowW, windowH, bufferW, bufferH;
    win::POINT in, out;
  } cases[] = {
      {800, 600, 800, 600, {123, 456}, {123, 456}},    // same size
      {1600, 1200, 800, 600, {801, 599}, {400, 299}},  // doubled
      {1000, 600, 800, 600, {100, 0}, {0, 0}},         // bars left and right of 100
      {1000, 600, 800, 600, {899, 599}, {799, 599}},
      {1000, 600, 800, 600, {99, 300}, {-1, 300}},  // on the bar: left of the picture
      {800, 1000, 800, 600, {400, 200}, {400, 0}},  // bars above and below of 200
      {0, 0, 800, 600, {5, 6}, {5, 6}},             // no window size: unchanged
  };
  for (const Case& c : cases) {
    win::POINT p = WindowToBackBuffer(c.in, c.windowW, c.windowH, c.bufferW, c.bufferH);
    EXPECT_EQ(p.x, c.out.x) << c.windowW << "x" << c.windowH << " at " << c.in.x << "," << c.in.y;
    EXPECT_EQ(p.y, c.out.y) << c.windowW << "x" << c.windowH << " at " << c.in.x << "," << c.in.y;
  }
  PixelRect fit = Letterbox(1000, 600, 800, 600);
  EXPECT_EQ(fit.x, 100);
  EXPECT_EQ(fit.width, 800);
  EXPECT_EQ(fit.height, 600);
}
