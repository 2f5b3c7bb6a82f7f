// The 3D renderer on a real device: a node tree drawn with the view and projection set, what
// lies outside the view skipped once the tree is prepared, the clip plane, and a mirrored view.

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <string>
#include <vector>

#include "skarnel/DrawContext.h"
#include "skarnel/EngineAccess.h"
#include "skarnel/EngineRenderer3D.h"
#include "skarnel/Mesh.h"
#include "skarnel/Skarnel.h"
#include "support/DeviceWindow.h"
#include "win/Window.h"

using namespace NSkarnel;

namespace {
constexpr int kSize = 64;

// A red square of 2 x 2 units around its origin, facing +z.
std::string Square() {
  CMesh mesh;
  mesh.Vertices().resize(4);
  const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; ++i) {
    mesh.Vertices()[i].position = {corners[i][0], corners[i][1], 0.0f};
    mesh.Vertices()[i].colour[1] = mesh.Vertices()[i].colour[2] = 0;
  }
  mesh.Indices() = {0, 1, 2, 0, 2, 3};
  return mesh.Write();
}

class Render3D : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    support::StartVideo();
  }
  void SetUp() override {
    UseNullDevice(false);
    ASSERT_EQ(EnterSkarnel(1, 2, 1, 0, nullptr, &renderer, nullptr, &renderer3D, nullptr, &scene, nullptr, 1), 1);
    SetFileReader([this](const char* name, std::string& data) {
      auto it = files.find(name);
      if (it == files.end()) return false;
      data = it->second;
      return true;
    });
    files["scenes/square.mesh"] = Square();
    window = support::CreateHiddenWindow(kSize, kSize);
    ASSERT_TRUE(support::CreateDeviceOn(renderer, window, kSize, kSize));
  }
  void TearDown() override {
    renderer->ReleaseDevice();
    ExitSkarnel();
    SetFileReader({});
    win::DestroyWindow(window);
  }
  // The scene: one square in front of a camera at the origin looking along -z, one behind it.
  void Build(const std::string& extra = "") {
    files["scenes/test.xml"] = R"(<scene><environment sun="0 0 -1" sunColour="1 1 1" ambient="0 0 0"/>
        <camera name="cam" pos="0 0 0" rot="0 0 0" fov="90" near="0.1" far="100"/>
        <node name="front" mesh="square.mesh" pos="0 0 -3"/>
        <node name="behind" mesh="square.mesh" pos="0 0 5"/>)" + extra + "</scene>";
    ASSERT_TRUE(scene->LoadSceneFile("test.xml", scene->GetRootNode()));
    camera = static_cast<ICamera*>(scene->FindObject(scene->GetRootNode(), "cam", kInterfaceCamera));
  }
  // Clears, draws the whole tree with the camera's transforms and reads the picture back.
  std::vector<uint32_t> Draw(const glm::mat4& view) {
    renderer->BeginScene();
    const float far = 1.0f;
    renderer->Clear(kClearTarget | kClearZBuffer, 0, nullptr, 0xFF000000, &far, 0);
    renderer3D->SetTransform(kTransformView, view);
    renderer3D->SetTransform(kTransformProjection, camera->GetProjectionMatrix());
    renderer3D->RenderNodeTree(scene->GetRootNode());
    FinishDrawing();
    std::vector<uint32_t> pixels(kSize * kSize);
    glReadPixels(0, 0, kSize, kSize, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
  static bool Red(uint32_t argb) { return ((argb >> 16) & 0xFF) > 100 && (argb & 0xFFFF) == 0; }

  IRenderer* renderer = nullptr;
  IRenderer3D* renderer3D = nullptr;
  IScene* scene = nullptr;
  ICamera* camera = nullptr;
  win::HWND window = nullptr;
  std::map<std::string, std::string> files;
};
}  // namespace

TEST_F(Render3D, DrawsTheTreeWithItsTransformsAndSkipsWhatLiesOutsideTheView) {
  Build();
  // A square 3 in front, 2 wide, seen with 90 degrees: a third of the picture, in its middle.
  std::vector<uint32_t> picture = Draw(camera->GetViewMatrix(-100.0f));
  EXPECT_TRUE(Red(picture[kSize / 2 * kSize + kSize / 2]));
  EXPECT_FALSE(Red(picture[2 * kSize + 2]));
  EXPECT_EQ(RunningRenderer3D()->DrawnMeshes(), 2u);  // not prepared: everything goes to the device
  scene->GetRootNode()->Prepare();
  picture = Draw(camera->GetViewMatrix(-100.0f));
  EXPECT_TRUE(Red(picture[kSize / 2 * kSize + kSize / 2]));
  EXPECT_EQ(RunningRenderer3D()->DrawnMeshes(), 1u);
  // Moved after the preparation, the node is drawn where it went.
  scene->GetRootNode()->FindNode("behind")->SetTransform(glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, -4)));
  Draw(camera->GetViewMatrix(-100.0f));
  EXPECT_EQ(RunningRenderer3D()->DrawnMeshes(), 2u);
}

TEST_F(Render3D, TheClipPlaneCutsAndAMirroredViewStillShowsTheFronts) {
  Build();
  // Only the upper half stays above the plane y = 0.
  renderer3D->SetClipPlane(true, glm::vec4(0, 1, 0, 0));
  std::vector<uint32_t> picture = Draw(camera->GetViewMatrix(-100.0f));
  renderer3D->SetClipPlane(false, glm::vec4(0));
  const int lower = kSize / 2 - 4, upper = kSize / 2 + 4;  // rows from the bottom, as GL reads them
  EXPECT_FALSE(Red(picture[lower * kSize + kSize / 2]));
  EXPECT_TRUE(Red(picture[upper * kSize + kSize / 2]));
  // Mirrored in the plane x = 0 the square still faces the camera and is drawn.
  const glm::mat4 mirror = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
  picture = Draw(camera->GetViewMatrix(-100.0f) * mirror);
  EXPECT_TRUE(Red(picture[kSize / 2 * kSize + kSize / 2]));
}
