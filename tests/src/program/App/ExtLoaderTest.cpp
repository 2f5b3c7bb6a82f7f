/*
 * Checks engine-side helpers: the extension loader's feature flags and options, an engine object
 * the engine does not create, and screenshot naming. Engine-bound tests hold an Engine for their
 * whole body, so the engine runs from its construction to its destruction.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "App/Application.h"
#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "support/TempTree.h"

namespace {
struct Engine {
  // The null device is chosen before the engine starts and cleared only after it stops, the
  // reverse order in the destructor.
  Engine() {
    NSkarnel::UseNullDevice(true);
    StartEngine();
  }
  ~Engine() {
    StopEngine();
    NSkarnel::UseNullDevice(false);
  }
};
}  // namespace

TEST(ExtLoader, FeaturesAreMarkedInUseOnlyWhenEnabledAndInRange) {
  Engine engine;
  CCV2ExtLoader loader;
  for (int i = 0; i < EXT_FEATURE_COUNT; ++i) EXPECT_TRUE(loader.IsFeatureEnabled(i));
  EXPECT_FALSE(loader.IsFeatureEnabled(14));
  EXPECT_FALSE(loader.IsFeatureEnabled(-1));
  EXPECT_EQ(loader.GetFeature(14), nullptr);

  loader.EnableFeature(3, false);
  EXPECT_EQ(loader.GetFeature(3), nullptr);
  EXPECT_FALSE(loader.IsFeatureInUse(3));

  // A feature asked for is in use (even when the extension lacks it) and keeps its flag.
  loader.GetFeature(5);
  EXPECT_TRUE(loader.IsFeatureInUse(5));
  loader.EnableFeature(5, false);
  EXPECT_TRUE(loader.IsFeatureEnabled(5));

  // The options the entry point asks for have desktop defaults.
  EXPECT_FALSE(loader.GetBoolOption("FULLSCREEN"));
  EXPECT_TRUE(loader.GetBoolOption("COLOR_CURSOR"));
}

TEST(EngineObjects, AnObjectTheEngineDoesNotMakeLeavesThePointerEmpty) {
  Engine engine;
  VlkAutoPtr<12, void> object("WaterPlane");
  EXPECT_FALSE(object);
}

TEST(Screenshots, TwoWithinOneSecondGetTheirOwnNames) {
  TempTree folder("shots");
  std::string dir = folder.Root().string() + "/";
  struct tm t {};
  t.tm_mday = 7;
  // tm_mon counts from zero, so 2 is written as 03 in the name, after the day 07.
  t.tm_mon = 2;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 3;
  std::string first = CApplication::ScreenshotPath(dir, t);
  EXPECT_EQ(first, dir + "screen_dump_07-03_09-05-03.jpg");
  // Each file already there pushes the name to the next suffix: with the plain name taken it gets
  // _2, then _3.
  folder.Write("screen_dump_07-03_09-05-03.jpg", "x");
  EXPECT_EQ(CApplication::ScreenshotPath(dir, t), dir + "screen_dump_07-03_09-05-03_2.jpg");
  folder.Write("screen_dump_07-03_09-05-03_2.jpg", "x");
  EXPECT_EQ(CApplication::ScreenshotPath(dir, t), dir + "screen_dump_07-03_09-05-03_3.jpg");
}
