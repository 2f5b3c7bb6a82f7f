// Named scenes, node trees, scene files, key-frame paths and named engine objects, on the null
// device with files served from memory and a clock moved by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>
#include <map>
#include <string>

#include "skarnel/Mesh.h"
#include "skarnel/Skarnel.h"

using namespace NSkarnel;

namespace {
// A one-triangle mesh file.
std::string TriangleMesh() {
  // Only vertices 1 and 2 get positions; vertex 0 keeps its default one, and the three indices
  // make the one triangle that Write turns into file bytes.
  CMesh mesh;
  mesh.Vertices().resize(3);
  mesh.Vertices()[1].position = {1, 0, 0};
  mesh.Vertices()[2].position = {0, 1, 0};
  mesh.Indices() = {0, 1, 2};
  return mesh.Write();
}

// Each test enters the engine on the null device, with time taken from the member now and files
// served from the map, so nothing is read from disk and time moves only when a test or the
// engine's wait moves it.
class Scenes : public ::testing::Test {
 protected:
  void SetUp() override {
    UseNullDevice(true);
    // The wait callback adds to the same now that the clock returns, so a wait inside the engine
    // advances test time without real sleeping; both lambdas capture this.
    SetClockSource([this] { return now; }, [this](uint32_t ms) { now += ms; });
    // Only the exception factory and the scene are asked for; EnterSkarnel gives 1 on success.
    ASSERT_EQ(EnterSkarnel(1, 2, 1, 0, &factory, nullptr, nullptr, nullptr, nullptr, &scene, nullptr, 1), 1);
    // Scene files name the mesh "tri.mesh" and are loaded as "test.xml", while the map holds
    // "scenes/…" keys, so the loader reads its files under the "scenes/" prefix.
    files["scenes/tri.mesh"] = TriangleMesh();
    // A name not in the map reads as a failure, which is how the missing-file cases are made.
    SetFileReader([this](const char* name, std::string& data) {
      auto it = files.find(name);
      if (it == files.end()) return false;
      data = it->second;
      return true;
    });
  }
  // Reader and clock are cleared after ExitSkarnel, so neither can call into a fixture that is
  // gone, and a later test starts with neither set.
  void TearDown() override {
    ExitSkarnel();
    SetFileReader({});
    SetClockSource({});
    UseNullDevice(false);
  }
  // Loads a scene text as "scenes/test.xml" into the current root.
  bool Load(const std::string& body) {
    // Each call replaces the previous file, so a load sees only this body, and its first line
    // shares a line with "<scene>".
    files["scenes/test.xml"] = "<scene>" + body + "</scene>";
    // With no current scene the root is null and the load fails.
    return scene->LoadSceneFile("test.xml", scene->GetRootNode());
  }
  // The text of the exception FindObject raises, or "" when it finds the node.
  std::string FindFails(INode* root, const char* name, int id) {
    // FindObject reports a failure by throwing an IBaseException pointer; the text is copied
    // before Release, which the catcher must call.
    try {
      scene->FindObject(root, name, id);
    } catch (IBaseException* e) {
      std::string text = e->GetText();
      e->Release();
      return text;
    }
    // Reaching here means nothing was thrown; the returned object is not looked at.
    return "";
  }

  // Milliseconds as the engine sees them.
  uint32_t now = 5000;
  IExceptionFactory* factory = nullptr;
  IScene* scene = nullptr;
  std::map<std::string, std::string> files;
};
}  // namespace

TEST_F(Scenes, AreMadeSelectedAndDeletedByName) {
  EXPECT_STREQ(scene->GetCurrentSceneName(), "Default");
  EXPECT_TRUE(scene->CreateScene("Harbour"));
  // A taken name or an empty one is refused, and creating a scene does not make it current.
  EXPECT_FALSE(scene->CreateScene("Harbour"));
  EXPECT_FALSE(scene->CreateScene(""));
  EXPECT_STREQ(scene->GetCurrentSceneName(), "Default");
  INode* defaultRoot = scene->GetRootNode();
  EXPECT_TRUE(scene->SelectScene("Harbour"));
  EXPECT_NE(scene->GetRootNode(), defaultRoot);
  // A scene's root node carries the scene's name.
  EXPECT_STREQ(scene->GetRootNode()->GetName(), "Harbour");
  EXPECT_FALSE(scene->SelectScene("Nowhere"));
  EXPECT_STREQ(scene->GetCurrentSceneName(), "Harbour");
  // Deleting the current scene makes the default one current; deleting that leaves none, and
  // the empty name selects none.
  EXPECT_TRUE(scene->DeleteScene("Harbour"));
  // The scene is gone, so a second delete fails.
  EXPECT_FALSE(scene->DeleteScene("Harbour"));
  EXPECT_STREQ(scene->GetCurrentSceneName(), "Default");
  EXPECT_EQ(scene->GetRootNode(), defaultRoot);
  EXPECT_TRUE(scene->DeleteScene("Default"));
  EXPECT_STREQ(scene->GetCurrentSceneName(), "");
  EXPECT_EQ(scene->GetRootNode(), nullptr);
  // No current scene means a null root, so nothing can be loaded.
  EXPECT_FALSE(Load("<node name='a'/>"));
  EXPECT_TRUE(scene->CreateScene("Default"));
  EXPECT_TRUE(scene->SelectScene("Default"));
  EXPECT_TRUE(scene->SelectScene(""));
  EXPECT_EQ(scene->GetRootNode(), nullptr);
}

TEST_F(Scenes, FileBuildsTheTreeAndLookUpRaisesTheSearchTextForAMissingNode) {
  ASSERT_TRUE(Load(R"(
    <environment sun="0 -1 0" fog="2 10"/>
    <camera name="cam" pos="0 1 5" target="0 1 0" fov="50"/>
    <node name="quay" mesh="tri.mesh" pos="1 2 3" rot="0 90 0" scale="2">
      <node name="beacon" pos="0 1 0"/>
    </node>)"));
  INode* root = scene->GetRootNode();
  ASSERT_EQ(root->GetChildCount(), 2);
  // Indices outside 0 to count-1 give null.
  EXPECT_EQ(root->GetChild(2), nullptr);
  EXPECT_EQ(root->GetChild(-1), nullptr);
  auto* camera = static_cast<ICamera*>(scene->FindObject(root, "cam", kInterfaceCamera));
  ASSERT_NE(camera, nullptr);
  const glm::mat4 view = camera->GetViewMatrix(0.0f);
  // The camera looks along -z from (0, 1, 5): the origin lies 5 in front of it.
  const glm::vec4 seen = view * glm::vec4(0, 1, 0, 1);
  EXPECT_NEAR(seen.z, -5.0f, 1e-4f);
  // Its eye is held above the water plane when asked to.
  EXPECT_NEAR(glm::inverse(camera->GetViewMatrix(3.0f))[3].y, 3.0f, 1e-4f);

  auto* beacon = static_cast<IAnimatedObject*>(scene->FindObject(root, "beacon", kInterfaceAnimated));
  ASSERT_NE(beacon, nullptr);
  // A 90-degree turn about y leaves (0, 1, 0) unchanged, the scale of 2 makes it (0, 2, 0), and
  // the offset (1, 2, 3) gives (1, 4, 3).
  const glm::mat4 world = beacon->GetWorldTransform();
  // (0, 1, 0) below a node scaled 2 and turned 90 degrees, placed at (1, 2, 3).
  EXPECT_NEAR(world[3].x, 1.0f, 1e-4f);
  EXPECT_NEAR(world[3].y, 4.0f, 1e-4f);
  EXPECT_NEAR(world[3].z, 3.0f, 1e-4f);

  // The text names the searched name and the scene name of the root, one per line.
  EXPECT_EQ(FindFails(root, "leuchtfeuerShape", kInterfaceAnimated), "Searchname: leuchtfeuerShape\nSearchroot: Default");
  // The node is found, but it lacks the asked interface, which gives another text.
  EXPECT_NE(FindFails(root, "quay", kInterfaceCamera).find("no interface 13"), std::string::npos);
  // Every node answers to the node interface.
  EXPECT_EQ(FindFails(root, "quay", kInterfaceNode), "");
}

TEST_F(Scenes, DamagedFilesAreToldWithFileAndLineAndLeaveTheTreeAlone) {
  struct Case {
    const char* body;
    int line;
  } cases[] = {
      {"<node name='a'/>\n<node name='b' mesh='missing.mesh'/>", 2},
      {"\n\n<node name='a' pos='1 2'/>", 3},
      {"<node name='a' pos='1 2 nan'/>", 1},
      {"<node name='a' pos='1e30 0 0'/>", 1},
      {"<node name='a'>\n<key t='100'/>\n<key t='100'/></node>", 3},
      {"<node name='a' colour='1 1 1 9'/>", 1},
      {"<node name='a' mesh='../secret.mesh'/>", 1},
      {"<node name='a' play='loop'/>", 1},
      {"<camera name='c' pos='0 0 0' target='0 5 0'/>", 1},
      {"<camera name='c' near='1' far='0.5'/>", 1},
      {"\n<bogus/>", 2},
      {"<node name='a' size='3'/>", 1},
      {"<node name='a'>\n<node name='b'>", 2},
      {"<environment fog='5 1'/>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The loader writes its faults to stderr as "file:line:".
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Load(c.body));
    const std::string log = testing::internal::GetCapturedStderr();
    // The reported name is the full "scenes/test.xml", not the name passed to LoadSceneFile.
    EXPECT_NE(log.find("scenes/test.xml:" + std::to_string(c.line) + ":"), std::string::npos) << log;
    EXPECT_EQ(scene->GetRootNode()->GetChildCount(), 0);
  }
  // A missing file and a node of no current scene are refused too.
  EXPECT_FALSE(scene->LoadSceneFile("none.xml", scene->GetRootNode()));
  EXPECT_FALSE(scene->LoadSceneFile("test.xml", nullptr));
  std::string deep;
  for (int i = 0; i < 40; ++i) deep += "<node>";
  for (int i = 0; i < 40; ++i) deep += "</node>";
  // Forty nested, unnamed nodes are refused as well.
  EXPECT_FALSE(Load(deep));
}

TEST_F(Scenes, PathsPlayFromTheirFirstKeyLoopAndStopAtTheirEnd) {
  ASSERT_TRUE(Load(R"(<node name="path">
      <key t="0" pos="0 0 0"/><key t="1000" pos="10 0 0"/><key t="2000" pos="10 0 10"/></node>)"));
  auto* path = static_cast<IAnimatedObject*>(scene->FindObject(scene->GetRootNode(), "path", kInterfaceAnimated));
  // The duration is the time of the last key.
  EXPECT_EQ(path->GetDuration(), 2000u);
  EXPECT_FALSE(path->IsPlaying());
  // Play starts the path at the current clock; its transform follows the time since then.
  path->Play(1);
  EXPECT_NEAR(path->GetWorldTransform()[3].x, 0.0f, 1e-4f);
  now += 1000;
  EXPECT_NEAR(path->GetWorldTransform()[3].x, 10.0f, 1e-4f);
  now += 500;
  // At 1500 ms it is halfway between (10, 0, 0) and (10, 0, 10).
  EXPECT_GT(path->GetWorldTransform()[3].z, 2.0f);
  // Without looping the path holds its last key and stops at the next update.
  now += 1000;
  EXPECT_FALSE(path->IsPlaying());
  // The update puts the held last key into the node's own transform.
  scene->UpdateObjects();
  EXPECT_NEAR(path->GetTransform()[3].z, 10.0f, 1e-4f);
  // Looped, it starts over.
  path->SetLoop(1);
  path->Play(1);
  // 2500 ms into a 2000 ms loop is 500 ms into the path, halfway from (0, 0, 0) to (10, 0, 0): x
  // near 5, z near 0.
  now += 2500;
  EXPECT_TRUE(path->IsPlaying());
  EXPECT_NEAR(path->GetWorldTransform()[3].x, 5.0f, 0.7f);
  EXPECT_NEAR(path->GetWorldTransform()[3].z, 0.0f, 0.7f);
  // Play(0) stops the path where it is; later time does not move it.
  path->Play(0);
  const float stopped = path->GetWorldTransform()[3].x;
  now += 300;
  EXPECT_EQ(path->GetWorldTransform()[3].x, stopped);
}

TEST_F(Scenes, TheGullClassFollowsItsPathAndGoesWithDeleteObject) {
  ASSERT_TRUE(Load(R"(<node name="moeve_00"><key t="0" pos="0 1 0"/><key t="1000" pos="4 1 0"/></node>)"));
  INode* root = scene->GetRootNode();
  auto* path = static_cast<IAnimatedObject*>(scene->FindObject(root, "moeve_00", kInterfaceAnimated));
  // The gull is given the path node and two matrices; lift raises it 2 units.
  const glm::mat4 lift = glm::translate(glm::mat4(1.0f), glm::vec3(0, 2, 0));
  const glm::mat4 identity(1.0f);
  SCreateArgs args;
  args.arg[0] = static_cast<INode*>(path);
  args.arg[1] = &lift;
  args.arg[2] = &identity;
  // The object is made by class name and becomes a second child of the root.
  void* made = scene->CreateObject(kInterfaceAnimated, "moevenanimation", &args);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(scene->SupportsInterface(made, kInterfaceAnimated));
  EXPECT_FALSE(scene->SupportsInterface(made, kInterfaceCamera));
  auto* gull = static_cast<INode*>(made);
  EXPECT_EQ(root->GetChildCount(), 2);
  path->Play(1);
  now += 500;
  // At 500 ms the path is at (2, 1, 0); the lift adds 2 to y, giving (2, 3, 0).
  EXPECT_NEAR(gull->GetWorldTransform()[3].x, 2.0f, 1e-3f);
  EXPECT_NEAR(gull->GetWorldTransform()[3].y, 3.0f, 1e-3f);
  // Things can be loaded into it.
  EXPECT_TRUE(scene->LoadSceneFile("test.xml", gull));
  EXPECT_EQ(gull->GetChildCount(), 1);
  // The gull and what was loaded into it leave the root.
  scene->DeleteObject(gull);
  EXPECT_EQ(root->GetChildCount(), 1);
  // Unknown classes, and a path that is no node of the current scene, make nothing.
  EXPECT_EQ(scene->CreateObject(kInterfaceAnimated, "WaterPlane", &args), nullptr);
  args.arg[0] = nullptr;
  EXPECT_EQ(scene->CreateObject(kInterfaceAnimated, "moevenanimation", &args), nullptr);
  // Deleting the root or a stale pointer does nothing.
  scene->DeleteObject(root);
  scene->DeleteObject(gull);
  EXPECT_EQ(scene->GetRootNode(), root);
}

TEST_F(Scenes, LoopingNodesOfAFileStartPlayingWhenLoaded) {
  // play="loop" starts the path at load, and looping keeps it playing after 10000 ms, which is 25
  // rounds of 400.
  ASSERT_TRUE(Load(R"(<node name="wing" play="loop"><key t="0" rot="0 0 0"/><key t="400" rot="40 0 0"/></node>)"));
  auto* wing = static_cast<IAnimatedObject*>(scene->FindObject(scene->GetRootNode(), "wing", kInterfaceAnimated));
  EXPECT_TRUE(wing->IsPlaying());
  now += 10000;
  EXPECT_TRUE(wing->IsPlaying());
}
