// What the town view's 3D harbour asks of the engine: nodes found by name in the two modes,
// made, cloned from another scene, hidden, placed by world matrix; a made light; sway loops
// played and their files refused when damaged.

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <string>

#include "skarnel/Files.h"
#include "skarnel/Mesh.h"
#include "skarnel/Skarnel.h"
#include "skarnel/SwayLoop.h"

using namespace NSkarnel;

namespace {
std::string TriangleMesh() {
  CMesh mesh;
  mesh.Vertices().resize(3);
  mesh.Vertices()[1].position = {1, 0, 0};
  mesh.Vertices()[2].position = {0, 1, 0};
  mesh.Indices() = {0, 1, 2};
  return mesh.Write();
}

std::string Loop() {
  return CSwayLoop::Write({{0, 0.0f, 0.0f}, {1000, 0.1f, -0.05f}, {2000, 0.0f, 0.0f}});
}

class HarbourNodes : public ::testing::Test {
 protected:
  void SetUp() override {
    UseNullDevice(true);
    SetClockSource([this] { return now; }, [this](uint32_t ms) { now += ms; });
    ASSERT_EQ(EnterSkarnel(1, 2, 1, 0, &factory, nullptr, nullptr, nullptr, nullptr, &scene, nullptr, 1), 1);
    files["scenes/tri.mesh"] = TriangleMesh();
    files["scenes/Stadtansicht3D/tree.xml"] =
        "<scene><node name=\"s01\"><node name=\"s01Shape\" mesh=\"tri.mesh\"/></node></scene>";
    files["scenes/Stadtansicht3D/baumLerp1.bsd"] = Loop();
    SetFileReader([this](const char* name, std::string& data) {
      auto it = files.find(name);
      if (it == files.end()) return false;
      data = it->second;
      return true;
    });
  }
  void TearDown() override {
    for (int slot = 0; slot < kSearchPathSlots; ++slot) SetSearchPath(slot, "");
    ExitSkarnel();
    SetFileReader({});
    SetClockSource({});
    UseNullDevice(false);
  }

  uint32_t now = 5000;
  IExceptionFactory* factory = nullptr;
  IScene* scene = nullptr;
  std::map<std::string, std::string> files;
};

TEST_F(HarbourNodes, FindsMakesClonesAndPlacesAcrossScenes) {
  ASSERT_TRUE(scene->CreateScene("Perma"));
  ASSERT_TRUE(scene->SelectScene("Perma"));
  INode* hold = scene->CreateNode(scene->GetRootNode(), "Invisible");
  ASSERT_NE(hold, nullptr);
  EXPECT_EQ(hold->GetTransform(), glm::mat4(1.0f));
  ASSERT_TRUE(scene->LoadSceneFile("Stadtansicht3D/tree.xml", hold));
  INode* templ = scene->FindNode("s01", nullptr, IScene::kFindInScene);
  ASSERT_NE(templ, nullptr);
  // Mode 17 looks only below its start; a missing name is null, not an exception.
  EXPECT_EQ(scene->FindNode("s01Shape", templ, IScene::kFindBelow)->GetName(), std::string("s01Shape"));
  EXPECT_EQ(scene->FindNode("nothing", nullptr, IScene::kFindInScene), nullptr);
  EXPECT_EQ(scene->FindNode("s01", nullptr, 5), nullptr);

  ASSERT_TRUE(scene->CreateScene("Town"));
  ASSERT_TRUE(scene->SelectScene("Town"));
  INode* parent = scene->CreateNode(scene->GetRootNode(), "Baum_3_4");
  parent->SetTransform(glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0)));
  INode* copy = scene->CloneNode(templ, parent, "Object_3_4");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::string(copy->GetName()), "Object_3_4");
  EXPECT_NE(scene->FindNode("s01Shape", copy, IScene::kFindBelow), nullptr);
  // The template stays where it was, in its own scene.
  EXPECT_EQ(scene->FindNode("s01", nullptr, IScene::kFindInScene), nullptr);

  // A world matrix takes the parent's placement out.
  const glm::mat4 world = glm::translate(glm::mat4(1.0f), glm::vec3(25, -2, 7));
  copy->SetWorldTransform(world);
  EXPECT_EQ(copy->GetWorldTransform(), world);
  copy->SetVisible(false);
  EXPECT_FALSE(copy->IsVisible());
  copy->SetEngineFlag(1);
  copy->SetEngineValue(100);
  EXPECT_EQ(copy->GetEngineFlag(), 1);
  EXPECT_EQ(copy->GetEngineValue(), 100);
  // A node of another scene is no parent here.
  EXPECT_EQ(scene->CreateNode(templ, "x"), nullptr);
}

TEST_F(HarbourNodes, MadeLightSetsTheScenesSun) {
  ASSERT_TRUE(scene->CreateScene("Town"));
  ASSERT_TRUE(scene->SelectScene("Town"));
  ILight* light = scene->CreateLight(scene->GetRootNode(), "Harlo_MainLight", glm::vec4(0, 200, 0, 0),
                                     glm::vec4(2000, 500, 2000, 0));
  ASSERT_NE(light, nullptr);
  light->SetDirection(glm::vec4(1, -1, 0, 0));
  const glm::vec3 d = light->GetDirection();
  EXPECT_NEAR(d.x, std::sqrt(0.5f), 1e-5f);
  EXPECT_NEAR(d.y, -std::sqrt(0.5f), 1e-5f);
  // A zero direction keeps the last one.
  light->SetDirection(glm::vec4(0.0f));
  EXPECT_NEAR(light->GetDirection().x, std::sqrt(0.5f), 1e-5f);
}

TEST_F(HarbourNodes, ShapeSwaysAlongItsLoopAndStandsStillWithoutOne) {
  ASSERT_TRUE(scene->CreateScene("Town"));
  ASSERT_TRUE(scene->SelectScene("Town"));
  ASSERT_TRUE(scene->LoadSceneFile("Stadtansicht3D/tree.xml", scene->GetRootNode()));
  INode* shape = scene->FindNode("s01Shape", nullptr, IScene::kFindInScene);
  IShapeAnimation* animation = scene->RegisterShape(shape);
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->GetTargetCount(), 1);
  // Found through search path slot 4, as the harbour sets it.
  EXPECT_FALSE(animation->PlaySwayLoop("baumLerp1.bsd"));
  SetSearchPath(4, "Stadtansicht3D\\");
  ASSERT_TRUE(animation->PlaySwayLoop("baumLerp1.bsd"));
  EXPECT_EQ(shape->GetTransform(), glm::mat4(1.0f));
  now += 1000;  // the peak of the loop
  const glm::mat4 peak = shape->GetTransform();
  EXPECT_NE(peak, glm::mat4(1.0f));
  now += 2000;  // once round: the same pose
  EXPECT_EQ(shape->GetTransform(), peak);
  EXPECT_FALSE(animation->PlaySwayLoop("baumLerp9.bsd"));
}

TEST(SwayLoop, ReadsItsKeysAndBlendsBetweenThem) {
  CSwayLoop loop;
  std::string error;
  ASSERT_TRUE(loop.Parse(Loop(), &error)) << error;
  EXPECT_EQ(loop.Length(), 2000u);
  EXPECT_EQ(loop.Evaluate(500), loop.Evaluate(2500));
  const glm::mat4 half = loop.Evaluate(500);
  // Half-way to a 0.1 tilt about x: y axis turned by 0.05.
  EXPECT_NEAR(half[1][2], std::sin(0.05f), 1e-3f);
}

TEST(SwayLoop, RefusesDamagedFilesWithTheOffset) {
  const std::string good = Loop();
  struct SCase {
    const char* what;
    size_t at;
    uint8_t value;
  };
  const SCase cases[] = {
      {"magic", 0, 'X'},         {"version", 4, 2},          {"flags", 6, 1},
      {"count too high", 9, 1},  {"count too low", 8, 1},    {"first key not at 0", 12, 5},
      {"times fall", 37, 0},     {"tilt beyond", 19, 0x40},  {"tilt not a number", 19, 0x7F},
  };
  for (const SCase& c : cases) {
    std::string bytes = good;
    bytes[c.at] = static_cast<char>(c.value);
    if (std::string(c.what) == "tilt not a number") bytes[18] = static_cast<char>(0xC0);
    CSwayLoop loop;
    std::string error;
    EXPECT_FALSE(loop.Parse(bytes, &error)) << c.what;
    EXPECT_NE(error.find("byte"), std::string::npos) << c.what;
  }
  CSwayLoop loop;
  std::string error;
  EXPECT_FALSE(loop.Parse(good.substr(0, good.size() - 1), &error));
  EXPECT_FALSE(loop.Parse(good + "x", &error));
  // Every truncation and every single-byte change either reads or is refused; none crashes,
  // and a loop that reads stays within its limits.
  for (size_t i = 0; i < good.size(); ++i) {
    EXPECT_FALSE(loop.Parse(good.substr(0, i), &error));
    for (int v : {0x00, 0x7F, 0x80, 0xFF}) {
      std::string bytes = good;
      bytes[i] = static_cast<char>(v);
      CSwayLoop mutated;
      if (mutated.Parse(bytes, &error)) {
        EXPECT_LE(mutated.Length(), CSwayLoop::kMaxLength);
        (void)mutated.Evaluate(12345);
      }
    }
  }
}
}  // namespace
