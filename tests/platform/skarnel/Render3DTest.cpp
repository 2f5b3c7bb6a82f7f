// The 3D renderer on a real device: a node tree drawn with the view and projection set, what
// lies outside the view skipped once the tree is prepared, the clip plane, and a mirrored view.

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <string>
#include <vector>

#include "skarnel/Depth.h"
#include "skarnel/DrawContext.h"
#include "skarnel/EngineAccess.h"
#include "skarnel/EngineRenderer3D.h"
#include "skarnel/Mesh.h"
#include "skarnel/Renderer2D.h"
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
    ASSERT_EQ(EnterSkarnel(1, 2, 1, 0, nullptr, &renderer, &renderer2D, &renderer3D, nullptr, &scene, nullptr, 1), 1);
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
  IRenderer2D* renderer2D = nullptr;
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

namespace {
// A left-handed orthographic projection with row vectors, depth 0 to 1 over -d .. d, as the
// tilted views' camera builds it: element (row r, column c) at m[c][r].
glm::mat4 OrthoRows(float width, float height, float d) {
  glm::mat4 m(0.0f);
  m[0][0] = 2.0f / width;
  m[1][1] = 2.0f / height;
  m[2][2] = 1.0f / (2.0f * d);
  m[2][3] = 0.5f;
  m[3][3] = 1.0f;
  return m;
}
}  // namespace

TEST_F(Render3D, RowTransformsOfALeftHandedViewDrawFrontsAndShareTheSpritesDepth) {
  // The square turned to face -z, the direction a left-handed camera looks from; at z = 2 of
  // d = 10 its depth is 2 / 20 + 0.5 = 0.6.
  files["scenes/test.xml"] = R"(<scene><environment sun="0 0 1" sunColour="1 1 1" ambient="0 0 0"/>
      <node name="facing" mesh="square.mesh" pos="0 0 2" rot="0 180 0"/>
      <node name="away" mesh="square.mesh" pos="0 0 4" scale="4"/></scene>)";
  ASSERT_TRUE(scene->LoadSceneFile("test.xml", scene->GetRootNode()));
  renderer->BeginScene();
  const float far = 1.0f;
  renderer->Clear(kClearTarget | kClearZBuffer, 0, nullptr, 0xFF000000, &far, 0);
  renderer3D->SetRowTransform(kTransformView, glm::mat4(1.0f));
  renderer3D->SetRowTransform(kTransformProjection, OrthoRows(8.0f, 8.0f, 10.0f));
  renderer3D->RenderNodeTree(scene->GetRootNode());
  // The square that turns its back to the camera is culled; the facing one fills the middle
  // quarter of the picture (2 of 8 units each way).
  EXPECT_EQ(RunningRenderer3D()->DrawnMeshes(), 2u);
  // Sprites a hair in front of and behind the square's depth, each over half of it.
  TextureDesc d;
  d.width = d.height = 1;
  ITextureManager* textures = nullptr;
  EnterSkarnel(1, 2, 1, 0, nullptr, nullptr, nullptr, nullptr, &textures, nullptr, nullptr, 1);
  const TextureHandle white = textures->CreateTexture("white", kTextureKindPicture, d);
  const uint32_t pixel = 0xFFFFFFFFu;
  textures->WritePixels(white, &pixel, 4);
  renderer2D->Begin2D();
  renderer2D->SetTexture(white);
  renderer2D->DrawDepthRect(0, 0, 0.598f, kSize / 2, kSize, 0.0f, 0, 0, 1, 1);
  renderer2D->DrawDepthRect(kSize / 2, 0, 0.602f, kSize / 2, kSize, 0.0f, 0, 0, 1, 1);
  renderer2D->End2D();
  FinishDrawing();
  std::vector<uint32_t> picture(kSize * kSize);
  glReadPixels(0, 0, kSize, kSize, GL_BGRA, GL_UNSIGNED_BYTE, picture.data());
  renderer->EndScene();
  textures->ReleaseTexture(white);
  const int row = kSize / 2;
  EXPECT_EQ(picture[row * kSize + kSize / 2 - 4] & 0xFFFFFF, 0xFFFFFFu);  // in front of the square
  EXPECT_TRUE(Red(picture[row * kSize + kSize / 2 + 4]));                // behind it
  EXPECT_EQ(picture[row * kSize + 2] & 0xFFFFFF, 0xFFFFFFu);              // where there is no square
  EXPECT_EQ(picture[row * kSize + kSize - 3] & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(Render3D, ShadowsFallAlongTheSunAtTheScenesStrength) {
  // A dim red floor at y = 0 and, one unit above it, a bright red tile; the sun travels down and
  // along +x, so the tile's shadow lies one unit further along x.
  files["scenes/test.xml"] = R"(<scene><environment sun="1 -1 0" sunColour="0.5 0.5 0.5" ambient="0.5 0.5 0.5"/>
      <camera name="cam" pos="0 10 0.5" target="0 0 0" fov="60" near="1" far="30"/>
      <node name="floor" mesh="square.mesh" rot="-90 0 0" scale="5" colour="0.6 0.6 0.6"/>
      <node name="tile" mesh="square.mesh" pos="0 1 0" rot="-90 0 0" scale="0.5"/></scene>)";
  ASSERT_TRUE(scene->LoadSceneFile("test.xml", scene->GetRootNode()));
  camera = static_cast<ICamera*>(scene->FindObject(scene->GetRootNode(), "cam", kInterfaceCamera));
  const auto at = [&](const glm::vec3& p) {
    const glm::vec4 clip = camera->GetProjectionMatrix() * camera->GetViewMatrix(-100.0f) * glm::vec4(p, 1.0f);
    const int x = int((clip.x / clip.w * 0.5f + 0.5f) * kSize), y = int((clip.y / clip.w * 0.5f + 0.5f) * kSize);
    return y * kSize + x;  // rows from the bottom, as GL reads them
  };
  const auto red = [](uint32_t argb) { return int((argb >> 16) & 0xFF); };
  EXPECT_EQ(scene->GetShadowStrength(), 0.0f);
  std::vector<uint32_t> lit = Draw(camera->GetViewMatrix(-100.0f));
  EXPECT_EQ(RunningRenderer3D()->DrawnShadows(), 0u);
  scene->SetShadowStrength(0.9f);
  std::vector<uint32_t> shaded = Draw(camera->GetViewMatrix(-100.0f));
  EXPECT_EQ(RunningRenderer3D()->DrawnShadows(), 2u);
  const int shadow = at({1.25f, 0.0f, 0.0f}), beside = at({-1.25f, 0.0f, 0.0f});
  EXPECT_GT(red(lit[shadow]), 60);
  // The shadow takes the sun from the floor and keeps the sky's light: darker, never black.
  EXPECT_LT(red(shaded[shadow]), red(lit[shadow]) * 3 / 4);
  EXPECT_GT(red(shaded[shadow]), red(lit[shadow]) / 2);
  EXPECT_EQ(shaded[beside], lit[beside]);
  EXPECT_EQ(shaded[at({0.0f, 1.0f, 0.0f})], lit[at({0.0f, 1.0f, 0.0f})]);  // the tile over its own shadow
  // Out of range: clamped to 1, none below 0; no scene current: nothing to keep.
  scene->SetShadowStrength(7.0f);
  EXPECT_EQ(scene->GetShadowStrength(), 1.0f);
  scene->SetShadowStrength(-1.0f);
  EXPECT_EQ(scene->GetShadowStrength(), 0.0f);
  scene->SelectScene("");
  scene->SetShadowStrength(0.5f);
  EXPECT_EQ(scene->GetShadowStrength(), 0.0f);
}
