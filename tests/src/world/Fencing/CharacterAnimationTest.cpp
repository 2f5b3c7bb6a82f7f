// The figures' animation on the engine's scene (null device): clips in the library, bones bound
// to scene nodes, the engine calling the bone controllers as it renders, stretch and clip ends.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "Base/EngineHost.h"
#include "Fencing/CharacterAnimation.h"
#include "skarnel/Exception.h"
#include "skarnel/Files.h"
#include "skarnel/Renderer3D.h"
#include "skarnel/Scene.h"
#include "skarnel/Skarnel.h"

namespace {

uint32_t g_now = 0;

class CListener : public IClipListener {
 public:
  void OnClipNotice(int code, const std::string& clip) override { notices.push_back(std::to_string(code) + clip); }
  std::vector<std::string> notices;
};

// A track turning the bone about y: (time, angle) keys.
CAnimationTrack TurnTrack(const std::string& bone, const std::vector<std::pair<float, float>>& keys) {
  CAnimationTrack t;
  t.name = bone;
  t.flags = kTrackRotation;
  t.keyCount = static_cast<uint32_t>(keys.size());
  for (const auto& [time, angle] : keys) {
    const float k[] = {time, 0.0f, std::sin(angle / 2), 0.0f, std::cos(angle / 2)};
    t.keys.insert(t.keys.end(), std::begin(k), std::end(k));
  }
  return t;
}

class CharacterAnimation : public ::testing::Test {
 protected:
  void SetUp() override {
    NSkarnel::UseNullDevice(true);
    NSkarnel::SetClockSource([] { return g_now; });
    ASSERT_EQ(NSkarnel::EnterSkarnel(1, 2, 1, 0, &g_pSkarnelExceptions, nullptr, nullptr, &g_pRenderer3D, nullptr,
                                     &g_pScene, nullptr, 1),
              1);
    NSkarnel::SetFileReader([](const char* name, std::string& data) {
      if (std::string(name) != "scenes/Figur/figure.xml") return false;
      data = R"(<scene><node name="vorne"><node name="Huefte" pos="0 1 0"><node name="Arm" pos="0.5 0 0" rot="0 90 0"/>
                </node></node></scene>)";
      return true;
    });
    NSkarnel::SetSearchPath(7, "Figur\\");
    ASSERT_TRUE(g_pScene->CreateScene("Test"));
    ASSERT_TRUE(g_pScene->SelectScene("Test"));
    ASSERT_TRUE(g_pScene->LoadSceneFile("figure.xml", g_pScene->GetRootNode()));
    figure = g_pScene->GetRootNode()->FindNode("vorne");
    ASSERT_NE(figure, nullptr);
    library.AddLoaded("TURN", Clip({TurnTrack("Arm", {{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 2.0f}})}));
    library.AddLoaded("ONE", Clip({TurnTrack("Arm", {{0.5f, 0.7f}})}));
    animator.Bind(figure, &library);
    animator.SetListener(&listener);
    animator.AddBone("Arm");
    animator.AddBone("Huefte");
  }
  void TearDown() override {
    animator.RemoveAllBones();
    NSkarnel::SetSearchPath(7, "");
    NSkarnel::SetFileReader({});
    NSkarnel::ExitSkarnel();
    NSkarnel::SetClockSource({});
    NSkarnel::UseNullDevice(false);
    g_pScene = nullptr;
    g_pRenderer3D = nullptr;
  }
  static std::unique_ptr<CAnimationClip> Clip(std::vector<CAnimationTrack> tracks) {
    auto clip = std::make_unique<CAnimationClip>();
    clip->Tracks() = std::move(tracks);
    return clip;
  }
  // One rendering at the time: the engine calls the controllers.
  void RenderAt(uint32_t ms) {
    g_now = ms;
    g_pRenderer3D->RenderNodeTree(g_pScene->GetRootNode());
  }
  // The arm's turn about y from its local matrix.
  float ArmAngle() {
    const glm::mat4 m = figure->FindNode("Arm")->GetTransform();
    return std::atan2(m[2][0], m[0][0]);
  }

  NSkarnel::INode* figure = nullptr;
  CClipLibrary library;
  CharacterAnimator animator;
  CListener listener;
};

}  // namespace

TEST_F(CharacterAnimation, BindTakesTheRestPoseAndABoneWithoutTrackHolds) {
  RenderAt(1000);
  // Bound at 90 degrees about y; no clip plays yet, so nothing moves it.
  EXPECT_NEAR(ArmAngle(), 1.5707964f, 1e-4f);
  EXPECT_EQ(animator.BoneCount(), 2u);
  bool thrown = false;
  try {
    animator.AddBone("Kopf");
  } catch (NSkarnel::IGenericException* e) {
    thrown = true;
    e->Release();
  }
  EXPECT_TRUE(thrown);
  // A bone the clip has no track for holds its pose.
  EXPECT_TRUE(animator.Play("TURN", 1.0f));
  EXPECT_EQ(animator.Bone("Huefte")->Track(), nullptr);
  EXPECT_NE(animator.Bone("Arm")->Track(), nullptr);
}

TEST_F(CharacterAnimation, KeysBlendAndTheClipEndsOnceWithStretch) {
  g_now = 10000;
  animator.Play("TURN", 2.0f);
  RenderAt(11000);  // half way between the first two keys, stretched
  EXPECT_NEAR(ArmAngle(), 0.5f, 1e-3f);
  RenderAt(13000);
  EXPECT_NEAR(ArmAngle(), 1.5f, 1e-3f);
  EXPECT_TRUE(listener.notices.empty());
  RenderAt(14001);  // past twice the natural length of 2 s
  ASSERT_EQ(listener.notices, std::vector<std::string>{"0TURN"});
  EXPECT_TRUE(animator.Bone("Arm")->AtEnd());
  EXPECT_NEAR(ArmAngle(), 2.0f, 1e-3f);
  RenderAt(20000);  // the last key holds
  EXPECT_EQ(listener.notices.size(), 1u);
  EXPECT_NEAR(ArmAngle(), 2.0f, 1e-3f);

  // Stop, then Play the same clip again: from its first key.
  animator.Stop();
  EXPECT_FALSE(animator.IsPlaying());
  animator.Play("TURN", 1.0f);
  RenderAt(20000);
  EXPECT_NEAR(ArmAngle(), 0.0f, 1e-3f);
  EXPECT_FALSE(animator.Bone("Arm")->AtEnd());
}

TEST_F(CharacterAnimation, ASingleKeyEndsAtOnceAndHoldsIt) {
  g_now = 5000;
  animator.Play("ONE", 1.0f);
  RenderAt(5000);  // not past the key yet: its pose
  EXPECT_NEAR(ArmAngle(), 0.7f, 1e-3f);
  EXPECT_TRUE(listener.notices.empty());
  RenderAt(5001);
  EXPECT_EQ(listener.notices, std::vector<std::string>{"0ONE"});
  EXPECT_EQ(animator.Bone("Arm")->CurrentKey(), 0);
  EXPECT_EQ(animator.Bone("Arm")->NextKey(), 0);
  EXPECT_NEAR(ArmAngle(), 0.7f, 1e-3f);
}

TEST_F(CharacterAnimation, SuspendedEngineHoldsAndDeletedControllersLeaveTheScene) {
  g_now = 1000;
  animator.Play("TURN", 1.0f);
  g_pScene->SetSuspended(true);
  RenderAt(1500);
  EXPECT_NEAR(ArmAngle(), 1.5707964f, 1e-4f);
  g_pScene->SetSuspended(false);
  RenderAt(1500);
  EXPECT_NEAR(ArmAngle(), 0.5f, 1e-3f);
  // Controllers gone before the scene, and the scene gone before controllers: neither is called.
  animator.RemoveAllBones();
  RenderAt(1800);
  EXPECT_NEAR(ArmAngle(), 0.5f, 1e-3f);
  animator.AddBone("Arm");
  g_pScene->DeleteScene("Test");
  animator.RemoveAllBones();
}

TEST(ClipSlerp, NearlyEqualKeysGiveTheFirst) {
  const float a[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  const float b[4] = {0.0f, std::sin(0.0004f), 0.0f, std::cos(0.0004f)};
  for (float u : {0.0f, 0.3f, 1.0f}) {
    float q[4];
    NClipFormat::Slerp(a, b, u, q);
    EXPECT_EQ(q[1], 0.0f);
    EXPECT_EQ(q[3], 1.0f);
  }
}
