// The harbour control's rules: scene names, the fixed 40 ms steps, the gulls' times, the engine's
// current scene kept, absent features and missing nodes, on a small real device with a clock
// moved by hand.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "Frontend2D/Drawables/3DHarbourScene.h"
#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "support/EngineDevice.h"
#include "support/EngineSettings.h"
#include "vlkext/Features.h"
#include "vlkext/WaterSurface.h"

namespace {
// Fixture for the control on a 160 by 120 device; the control's clock reads device.now, so each
// test moves time by setting that value.
class HarbourScene : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda captures this, so TearDown clears the clock source before the fixture goes away.
    C3DHarbourScene::SetClockSource([this] { return device.now; });
    // Files the test replaces come first; the rest from the game's data.
    NSkarnel::SetFileReader([this](const char* name, std::string& data) {
      // Entries in replaced win over the archive; a name not in the map is read from the game's
      // data.
      auto it = replaced.find(name);
      if (it == replaced.end()) return NPlexa::ReadArchiveFile(name, data);
      data = it->second;
      return true;
    });
    // Size and position are set before any test calls OnCreate.
    harbour.SetSize(160, 120);
    harbour.SetPos({0, 0});
  }
  void TearDown() override {
    // Some tests have already destroyed the control or never built it, so this OnDestroy also runs
    // on a control without a scene.
    harbour.OnDestroy();
    C3DHarbourScene::SetClockSource({});
  }
  // The game's scene file (as replaced so far) with one more text replaced.
  void ReplaceInScene(const std::string& from, const std::string& to) {
    // operator[] adds an empty entry on the first call; an empty text means nothing is replaced
    // yet, so the archive copy is read. Later calls start from the replaced text, so the
    // replacements add up.
    std::string text = replaced["scenes/Hauptmenu.xml"];
    if (text.empty()) {
      ASSERT_TRUE(NPlexa::ReadArchiveFile("scenes/Hauptmenu.xml", text));
    }
    // Only the first occurrence of from is replaced.
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    replaced["scenes/Hauptmenu.xml"] = text.replace(at, from.size(), to);
  }
  // Gives 0 when there is no water or it is not a CWaterSurface, so the cases without water
  // compare as zero.
  uint32_t WaterTime() const {
    auto* water = dynamic_cast<NVlkExt::CWaterSurface*>(harbour.Water());
    return water ? water->Time() : 0;
  }
  // now is an absolute time, not an advance.
  void DrawAt(uint32_t now) {
    device.now = now;
    harbour.OnDraw();
  }

  CEngineSettings settings;
  CEngineDevice device{160, 120};
  std::map<std::string, std::string> replaced;
  C3DHarbourScene harbour{"STM_Harbour"};
};
}  // namespace

// Each OnCreate takes the next number after the prefix "C3DHarbourScene", whose 15 characters are
// skipped by substr(15).
TEST_F(HarbourScene, EveryBuildTakesTheNextName) {
  C3DHarbourScene second("STM_Second");
  harbour.OnCreate();
  second.OnCreate();
  ASSERT_TRUE(harbour.HasScene());
  ASSERT_EQ(harbour.SceneName().rfind("C3DHarbourScene", 0), 0u);
  const unsigned first = static_cast<unsigned>(std::stoul(harbour.SceneName().substr(15)));
  EXPECT_EQ(second.SceneName(), "C3DHarbourScene" + std::to_string(first + 1));
  // A build after a tear-down still takes a new name.
  second.OnDestroy();
  // The destroyed scene is gone from the engine, yet the rebuild takes first + 2 rather than
  // reusing first + 1.
  EXPECT_FALSE(g_pScene->SelectScene(("C3DHarbourScene" + std::to_string(first + 1)).c_str()));
  second.OnCreate();
  EXPECT_EQ(second.SceneName(), "C3DHarbourScene" + std::to_string(first + 2));
  second.OnDestroy();
}

// A step happens only while the clock is more than 40 ms ahead of StepClock. At 100: 100 > 40
// gives 40, 60 > 40 gives 80, and 20 stops. With 5020 ms behind, past the one-second limit, one
// step runs and StepClock becomes now + 40.
TEST_F(HarbourScene, StepsFortyMillisecondsAtATimeAndDropsABacklogOverASecond) {
  const uint32_t built = device.now;
  harbour.OnCreate();
  ASSERT_NE(harbour.Water(), nullptr);
  ASSERT_NE(harbour.Particles(), nullptr);
  struct Frame {
    uint32_t at, stepClock, waterTime;
  } frames[] = {
      {built + 40, built, 0},            // exactly 40 behind: not yet
      {built + 100, built + 80, 80},     // two steps, 20 ms left over
      {built + 5100, built + 5140, 120}, // a 5 s stall: one step from the present
      {built + 5180, built + 5140, 120}, // 40 behind
      {built + 5181, built + 5180, 160},
      {built + 5300, built + 5260, 240},
  };
  // The rows depend on each other: each starts from the StepClock the row before left.
  for (const Frame& f : frames) {
    SCOPED_TRACE(f.at - built);
    DrawAt(f.at);
    EXPECT_EQ(harbour.StepClock(), f.stepClock);
    EXPECT_EQ(WaterTime(), f.waterTime);
  }
  // A clock that runs back does not step.
  DrawAt(built + 1000);
  EXPECT_EQ(harbour.StepClock(), built + 5260);
}

TEST_F(HarbourScene, AGullStartsAfterAGullsLifeAndFliesOneOfTheFivePaths) {
  // The seed fixes the chance part of the gull's start time.
  InterfaceRandom().Seed(7);
  const uint32_t built = device.now;
  harbour.OnCreate();
  // Before any gull, GullTime holds the build time.
  ASSERT_EQ(harbour.GullTime(), built);
  DrawAt(built + 9600);
  EXPECT_EQ(harbour.Gull(), nullptr);
  // 9.6 s plus at most 255 ms of chance.
  DrawAt(built + 9600 + 256);
  ASSERT_NE(harbour.Gull(), nullptr);
  const uint32_t started = harbour.GullTime();
  // GullTime takes the time of the frame that started the gull, 9600 + 256, not an earlier
  // scheduled moment.
  EXPECT_EQ(started, built + 9856);
  // It sets off from the first key of one of the paths.
  const glm::vec3 at(harbour.Gull()->GetWorldTransform()[3]);
  int onPath = 0;
  for (int i = 0; i < 5; ++i) {
    const std::string name = "moeve_0" + std::to_string(i);
    // FindNode works on the current scene's root, so the harbour's scene is selected and Default
    // restored afterwards.
    g_pScene->SelectScene(harbour.SceneName().c_str());
    NSkarnel::INode* path = g_pScene->GetRootNode()->FindNode(name.c_str());
    ASSERT_NE(path, nullptr) << name;
    if (glm::distance(glm::vec3(path->GetWorldTransform()[3]), at) < 1e-4f) ++onPath;
  }
  g_pScene->SelectScene("Default");
  EXPECT_EQ(onPath, 1);
  // It flies for a gull's life, then goes; the next one follows as soon as chance allows.
  DrawAt(started + 9600);
  EXPECT_EQ(harbour.GullTime(), started);
  EXPECT_NE(harbour.Gull(), nullptr);
  DrawAt(started + 9601);
  // At 9601 the old gull is gone; if the chance came to zero, a new one started in the same frame.
  EXPECT_TRUE(harbour.Gull() == nullptr || harbour.GullTime() == started + 9601);
  DrawAt(started + 9600 + 256);
  EXPECT_NE(harbour.Gull(), nullptr);
  EXPECT_GT(harbour.GullTime(), started);
}

TEST_F(HarbourScene, LeavesTheEnginesCurrentSceneAsItFoundIt) {
  ASSERT_TRUE(g_pScene->CreateScene("Menu"));
  ASSERT_TRUE(g_pScene->SelectScene("Menu"));
  harbour.OnCreate();
  EXPECT_STREQ(g_pScene->GetCurrentSceneName(), "Menu");
  // Each draw adds t to the clock it already moved, so the gaps grow by 700 ms and run through
  // several gull lifetimes.
  for (uint32_t t = 100; t <= 20000; t += 700) {
    DrawAt(device.now + t);
    ASSERT_STREQ(g_pScene->GetCurrentSceneName(), "Menu");
  }
  harbour.OnDestroy();
  EXPECT_STREQ(g_pScene->GetCurrentSceneName(), "Menu");
  EXPECT_FALSE(harbour.HasScene());
}

TEST_F(HarbourScene, RunsWithoutEveryFeatureTheExtensionLacks) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    bool water, reflection, particles, fire;
  } cases[] = {
      {"all there", [] {}, true, true, true, true},
      {"no water", [] { GetExtLoader()->EnableFeature(NVlkExt::kFeatureWater, false); }, false, true, true, true},
      {"no reflection target",
       [] { GetExtLoader()->EnableFeature(NVlkExt::kFeatureReflection, false); }, true, false, true, true},
      {"reflection off",
       [this] { settings.WriteOptions("[Options]\nREFLECTION=0\n"); },
       true, false, true, true},
      {"no particles", [] { GetExtLoader()->EnableFeature(NVlkExt::kFeatureParticles, false); }, true, true, false, true},
      {"no particle loader",
       [] { GetExtLoader()->EnableFeature(NVlkExt::kFeatureParticleLoader, false); }, true, true, true, false},
      {"water settings missing", [this] { replaced["CV2Water/MainMenue.dat"] = "[Water]\nOpacity = 7\n"; }, false, true,
       true, true},
      {"fire file damaged", [this] { replaced["CV2Particle/MainMenueFire.txt"] = "[Fire]\nRate = -1\n"; }, true, true,
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with a fresh extension loader, no replaced files and an empty options file.
    // Without this, the feature switched off in one case would carry into the next.
    DestroyExtLoader();
    replaced.clear();
    settings.WriteOptions("");
    // prepare runs after the reset, so "reflection off" writes its options over the empty file.
    c.prepare();
    harbour.OnCreate();
    ASSERT_TRUE(harbour.HasScene());
    EXPECT_EQ(harbour.Water() != nullptr, c.water);
    EXPECT_EQ(harbour.Reflection() != nullptr, c.reflection);
    EXPECT_EQ(harbour.Particles() != nullptr, c.particles);
    EXPECT_EQ(harbour.FireEmitter() != nullptr, c.fire);
    // Eight draws 1500 ms apart, 12 s in all. Each gap is past the one-second limit, so each draw
    // takes one step, and the run passes the 9.6 s of a gull's life.
    for (uint32_t t = 0; t < 12000; t += 1500) DrawAt(device.now + 1500);
    harbour.OnDestroy();
  }
}

// A renamed camera, a camera turned into a plain node, a renamed beacon, or a position with two
// values: each makes the whole build fail with a log entry, and Default stays the current scene.
TEST_F(HarbourScene, AMissingNodeOrADamagedFileLeavesThePaintedHarbour) {
  struct Case {
    const char* what;
    const char* from;
    const char* to;
  } cases[] = {
      {"no camera", "name=\"cameraShape1\"", "name=\"kamera\""},
      {"a node that is no camera", "<camera name=\"cameraShape1\"", "<node name=\"cameraShape1\""},
      {"no beacon", "name=\"leuchtfeuerShape\"", "name=\"feuer\""},
      {"damaged", "<node name=\"kai\"", "<node name=\"kai\" pos=\"1 2\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    replaced.clear();
    ReplaceInScene(c.from, c.to);
    // Only the build's output is captured.
    testing::internal::CaptureStderr();
    harbour.OnCreate();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(harbour.HasScene());
    EXPECT_FALSE(log.empty());
    EXPECT_STREQ(g_pScene->GetCurrentSceneName(), "Default");
    // Drawing without a scene draws nothing and fails nothing.
    DrawAt(device.now + 40);
    harbour.OnDestroy();
  }
  // The engine's search text for a missing node reaches the log.
  replaced.clear();
  ReplaceInScene("name=\"leuchtfeuerShape\"", "name=\"feuer\"");
  testing::internal::CaptureStderr();
  harbour.OnCreate();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Searchname: leuchtfeuerShape\nSearchroot: C3DHarbourScene"),
            std::string::npos);
}

TEST_F(HarbourScene, AMissingGullPathMeansNoGullThisTime) {
  // All five gull paths are renamed. The build still succeeds because the paths are looked up only
  // when a gull starts.
  for (int i = 0; i < 5; ++i) ReplaceInScene("name=\"moeve_0" + std::to_string(i) + "\"", "name=\"weg\"");
  const uint32_t built = device.now;
  harbour.OnCreate();
  ASSERT_TRUE(harbour.HasScene());
  testing::internal::CaptureStderr();
  DrawAt(built + 9600 + 256);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Searchname: moeve_0"), std::string::npos);
  EXPECT_EQ(harbour.Gull(), nullptr);
  // The next try is a gull's life later, not in every frame.
  EXPECT_EQ(harbour.GullTime(), built + 9856);
  testing::internal::CaptureStderr();
  DrawAt(built + 9856 + 9000);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
