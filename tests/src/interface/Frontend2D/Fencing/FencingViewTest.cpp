// The duel's view drawn for real under the offscreen driver from the committed content: the
// backdrop, both figures with their shadow, a spark and the pause sign, checked by their pixels;
// the set-up's choices of figures and backdrops, and a set-up after a release. A duel element
// under a battle that waits for its result: fought to its end with clip files missing, and lost
// at once when the duel cannot be shown.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include "Base/EngineHost.h"
#include "Frontend2D/Fencing/FencingView.h"
#include "Simulation/Battles/DuelBattle.h"
#include "plexa/ArchiveManager.h"
#include "plexa/RenderData.h"
#include "skarnel/Node.h"
#include "skarnel/Renderer2D.h"
#include "skarnel/Scene.h"
#include "support/BuildTree.h"
#include "support/ConvoyWorld.h"
#include "support/EngineDevice.h"
#include "support/TempTree.h"
#include "support/TownFight.h"

namespace {

class FencingView : public ::testing::Test {
 protected:
  void SetUp() override {
    device = std::make_unique<CEngineDevice>(1024, 768);
    ASSERT_TRUE(device->ready);
    CFencingView::SetClockSource([this] { return device->now; });
    view.SetPos({0, 0});
    view.SetSize(1024, 768);
    view.Show(true);
    ASSERT_TRUE(view.LoadResources());
  }
  void TearDown() override {
    view.ReleaseDuel();
    view.ReleaseResources();
    CFencingView::SetClockSource({});
  }
  // One frame after the time passed, read back.
  std::vector<uint32_t> Frame(uint32_t advance) {
    Draw(advance);
    return device->Read();
  }
  void Draw(uint32_t advance) {
    device->now += advance;
    g_pRenderer->BeginScene();
    const float depth = 1.0f;
    g_pRenderer->Clear(NSkarnel::kClearTarget | NSkarnel::kClearZBuffer, 0, nullptr, 0xFF000000u, &depth, 0);
    g_pRenderer2D->Begin2D();
    NPlexa::CRenderData render(g_pRenderer2D, g_pTextureMgr, device->now, 40);
    view.RenderFrame(render);
    g_pRenderer2D->End2D();
    g_pRenderer->EndScene();
  }
  // Where a point of the duel's scene lands on the view.
  glm::ivec2 OnScreen(const glm::vec3& p) {
    g_pScene->SelectScene(CFencingView::kSceneName);
    auto* camera = static_cast<NSkarnel::ICamera*>(g_pScene->FindObject(g_pScene->GetRootNode(), "cameraShape3", 13));
    const glm::vec4 clip = camera->GetProjectionMatrix() * camera->GetViewMatrix(0.1f) * glm::vec4(p, 1.0f);
    return {static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * 1024.0f),
            static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * 768.0f)};
  }
  glm::vec3 NodeAt(const char* figure, const char* bone) {
    g_pScene->SelectScene(CFencingView::kSceneName);
    NSkarnel::INode* root = g_pScene->GetRootNode()->FindNode(figure);
    return glm::vec3(root->FindNode(bone)->GetWorldTransform()[3]);
  }
  // The backdrop's own pixel, as the picture file has it.
  uint32_t Backdrop(int x, int y) {
    std::vector<uint32_t> argb(1024u * 768u);
    g_pTextureMgr->ReadPixels(view.Backdrop(), argb.data(), 1024 * 4);
    return argb[static_cast<size_t>(y) * 1024 + x] & 0xFFFFFF;
  }
  static int Brightness(uint32_t rgb) { return ((rgb >> 16) & 255) + ((rgb >> 8) & 255) + (rgb & 255); }
  static uint32_t At(const std::vector<uint32_t>& p, glm::ivec2 at) { return p[static_cast<size_t>(at.y) * 1024 + at.x]; }

  std::unique_ptr<CEngineDevice> device;
  CFencingView view{"FencingView"};
};

// A duel element under a battle at a town that waits for its result, and the duel's content
// copied where the test can take files away.
class FencingViewDuel : public FencingView {
 protected:
  void SetUp() override {
    FencingView::SetUp();
    duel = NewTownFightDuel(world.AddTownAt(1, CMapPos(1200, 900)).GetHandle(), parent);
    ASSERT_NE(duel.Get(), nullptr);
  }
  // The duel's content without the files named, read from now on.
  void ContentWithout(const std::vector<std::string>& missing) {
    namespace fs = std::filesystem;
    const auto options = fs::copy_options::recursive;
    fs::create_directories(content / "scenes");
    fs::copy(SourcePath("data/Fechtkampf"), content / "Fechtkampf", options);
    fs::copy(SourcePath("data/scenes/Fechtkampf"), content / "scenes/Fechtkampf", options);
    for (const std::string& file : missing) ASSERT_TRUE(fs::remove(content / file)) << file;
    NPlexa::g_pArchiveMgr->SetDiscFolder(content.Root().string());
  }
  // The element's own steps once its result is in: it closes and leaves the battle array.
  void StepDuelToItsEnd() {
    for (int i = 0; i < 3 && duel.Get(); ++i) duel.Get()->Step();
  }
  CDuelBattle& Element() { return *static_cast<CDuelBattle*>(duel.Get()); }

  CConvoyWorld world;
  TempTree content{"fencing_content"};
  CTownFight* parent = nullptr;
  CBattleHandle duel;
};

}  // namespace

TEST(FencingViewChoices, FiguresAndBackdrops) {
  // A pirate named "Jarvo Tesk" always wears the third pirate's look; appearance 5 gives it too.
  EXPECT_EQ(CFencingView::OpponentFile(0, 0, 1, u"Jarvo Tesk"), "Pirat_03.xml");
  EXPECT_EQ(CFencingView::OpponentFile(0, 0, 5, u"Red Hollis"), "Pirat_03.xml");
  EXPECT_EQ(CFencingView::OpponentFile(0, 0, 3, u"Red Hollis"), "Pirat_01.xml");
  EXPECT_EQ(CFencingView::OpponentFile(1, 2, 0, u""), "Freibeuter_HO.xml");
  EXPECT_EQ(CFencingView::OpponentFile(2, 3, 0, u""), "Stadtwache_SP.xml");
  EXPECT_EQ(CFencingView::OpponentFile(4, 1, 0, u""), "Stadtwache_FR.xml");
  EXPECT_EQ(CFencingView::OpponentFile(3, 0, 4, u""), "Haendler_02.xml");
  // A nation outside the four takes the first one's look, not the player's.
  EXPECT_EQ(CFencingView::OpponentFile(1, 4, 0, u""), "Freibeuter_EN.xml");
  EXPECT_EQ(CFencingView::OpponentFile(2, 200, 0, u""), "Stadtwache_EN.xml");
  // Place 0 a ship, 1 to 4 a town wall, anything else the first wall.
  EXPECT_EQ(CFencingView::BackdropFile(0, 7), "fechtkampf/background_ship_1.yor");
  EXPECT_EQ(CFencingView::BackdropFile(1, 7), "fechtkampf/background_wall_1.yor");
  EXPECT_EQ(CFencingView::BackdropFile(4, 8), "fechtkampf/background_wall_2.yor");
  EXPECT_EQ(CFencingView::BackdropFile(7, 8), "fechtkampf/background_wall_0.yor");
}

TEST_F(FencingView, SetUpLoadsEveryClipAndRebuildsAfterARelease) {
  // The scene current before (a sea battle's) is current again after the release.
  ASSERT_TRUE(g_pScene->CreateScene("Sea"));
  ASSERT_TRUE(g_pScene->SelectScene("Sea"));
  view.SetupDuel(CBattleHandle());
  ASSERT_TRUE(view.HasDuel());
  // The base clip and the 111 named ones; a PARRY_ clip shares its file with SPECIAL_PARRY_.
  EXPECT_EQ(view.Clips().Count(), 112u);
  for (int clip = 0; clip < CLIP_COUNT; ++clip) EXPECT_GT(view.Logic().clipLengths[static_cast<size_t>(clip)], 0.1f) << clip;
  EXPECT_EQ(view.Animator(0).BoneCount(), 12u);
  EXPECT_EQ(view.Animator(1).BoneCount(), 12u);
  // Without an element: the defaults, and a town guard of the first nation.
  EXPECT_EQ(view.Logic().level, 6);
  EXPECT_EQ(view.Logic().attackCost, 170);
  EXPECT_EQ(view.FigureFile(1), "Stadtwache_EN.xml");
  EXPECT_EQ(view.BackdropName().rfind("fechtkampf/background_ship_", 0), 0u);
  EXPECT_EQ(view.Logic().fighters[0].state, FIGHTER_START);

  view.ReleaseDuel();
  EXPECT_FALSE(view.HasDuel());
  EXPECT_EQ(view.Clips().Count(), 0u);
  EXPECT_EQ(view.Animator(0).BoneCount(), 0u);
  EXPECT_STREQ(g_pScene->GetCurrentSceneName(), "Sea");
  EXPECT_FALSE(g_pScene->SelectScene(CFencingView::kSceneName));

  view.SetupDuel(CBattleHandle());
  EXPECT_EQ(view.Clips().Count(), 112u);
  EXPECT_EQ(view.Animator(1).BoneCount(), 12u);
  EXPECT_EQ(view.Logic().fighters[1].state, FIGHTER_START);
  EXPECT_EQ(view.Logic().finished, 0);
}

TEST_F(FencingView, AFrameShowsBackdropFiguresShadowSparkAndPause) {
  view.SetupDuel(CBattleHandle());
  // The first frame after the set-up advances nothing and shows the pause sign.
  std::vector<uint32_t> frame = Frame(300);
  EXPECT_FLOAT_EQ(view.Logic().fighters[0].clipTimer, view.Logic().fighters[0].clipLength);
  const uint32_t pause = At(frame, {21 + 48, 273 + 48});
  EXPECT_GT((pause >> 16) & 255, 140u) << std::hex << pause;
  EXPECT_LT(pause & 255, 90u) << std::hex << pause;

  // Then the countdown, a second of fighting stance, and a hit spark.
  view.SetStartCountdown();
  for (int i = 0; i < 30; ++i) frame = Frame(40);
  EXPECT_LT(view.Logic().refusalCooldown, 0.0f);
  // A hit spark, moved to open sky to be seen clearly.
  view.Logic().ShowSpark(1, 4, 1);
  EXPECT_EQ(view.Logic().sparkX, 736 - 3);
  EXPECT_EQ(view.Logic().sparkY, 403 - 22);
  const glm::ivec2 spark{900, 150};
  view.Logic().sparkX = spark.x;
  view.Logic().sparkY = spark.y;
  frame = Frame(40);
  // Hidden for its first 0.2 s.
  EXPECT_EQ(At(frame, spark), Backdrop(spark.x, spark.y));
  for (int i = 0; i < 6; ++i) frame = Frame(40);
  EXPECT_GT(Brightness(At(frame, spark)), Brightness(Backdrop(spark.x, spark.y)) + 60);
  // A new spark replaces it, hidden again.
  view.Logic().ShowSpark(3, 0, 0);
  view.Logic().sparkX = spark.x;
  view.Logic().sparkY = spark.y;
  frame = Frame(40);
  EXPECT_EQ(At(frame, spark), Backdrop(spark.x, spark.y));
  for (int i = 0; i < 6; ++i) frame = Frame(40);

  // The backdrop where nothing stands; both figures' chests; the player's shadow on the deck.
  EXPECT_EQ(At(frame, {1000, 20}), Backdrop(1000, 20));
  for (const char* figure : {"vorne", "hinten"}) {
    const glm::ivec2 chest = OnScreen(NodeAt(figure, "Koerper") + glm::vec3(0.0f, 0.3f, 0.0f));
    EXPECT_NE(At(frame, chest), Backdrop(chest.x, chest.y)) << figure;
  }
  // The shadow falls along the light (towards +x and away): the deck beside the player's feet
  // is darker than the picture there.
  const glm::ivec2 feet = OnScreen(NodeAt("vorne", "Huefte") * glm::vec3(1.0f, 0.0f, 1.0f));
  int darker = 0;
  for (int y = feet.y - 70; y < feet.y; y += 2)
    for (int x = feet.x + 40; x < feet.x + 220; x += 2)
      darker += Brightness(At(frame, {x, y})) < Brightness(Backdrop(x, y)) - 60 ? 1 : 0;
  EXPECT_GT(darker, 400);

  ASSERT_TRUE(device->SavePng(frame, BinaryPath("screens/duel_view.png")));
}

TEST_F(FencingView, ASpecialAttackLeavesATrailThatFadesBackToTheBackdrop) {
  ASSERT_TRUE(view.HasTrail());
  view.SetupDuel(CBattleHandle());
  Frame(300);
  view.SetStartCountdown();
  for (int i = 0; i < 30; ++i) Frame(40);
  const glm::ivec2 chest = OnScreen(NodeAt("vorne", "Koerper") + glm::vec3(0.0f, 0.3f, 0.0f));
  const uint32_t backdrop = Backdrop(chest.x, chest.y);
  // During the special attack the player's figure goes into the trail every frame.
  view.Logic().playerSpecial = 1;
  for (int i = 0; i < 3; ++i) Frame(40);
  view.Logic().playerSpecial = 0;
  // The figure taken out of sight: where it stood its after-image still shows ...
  g_pScene->SelectScene(CFencingView::kSceneName);
  NSkarnel::INode* front = g_pScene->GetRootNode()->FindNode("vorne");
  ASSERT_NE(front, nullptr);
  front->SetTransform(glm::translate(front->GetTransform(), glm::vec3(0.0f, -100.0f, 0.0f)));
  std::vector<uint32_t> frame = Frame(40);
  EXPECT_GT(std::abs(Brightness(At(frame, chest)) - Brightness(backdrop)), 60) << std::hex << At(frame, chest);
  ASSERT_TRUE(device->SavePng(frame, BinaryPath("screens/duel_trail.png")));
  // ... and fades back to the backdrop over the following frames, to within what a blend of
  // 0x30 can still move an 8-bit channel (255 / 48).
  for (int i = 0; i < 40; ++i) frame = Frame(40);
  for (int shift : {0, 8, 16})
    EXPECT_NEAR(int(At(frame, chest) >> shift & 255), int(backdrop >> shift & 255), 6) << shift;
}

TEST(FencingViewWithoutTarget, ADeviceThatDrawsIntoNoTextureGivesNoTrail) {
  NSkarnel::UseNullDevice(true);
  ASSERT_EQ(StartEngine(), 1);
  NSkarnel::PresentationParameters params;
  params.width = 1024;
  params.height = 768;
  ASSERT_TRUE(g_pRenderer->CreateDevice(1, nullptr, &params, 0, 0, 0));
  const size_t textures = g_pTextureMgr->TextureCount();
  {
    CFencingView view{"FencingView"};
    ASSERT_TRUE(view.LoadResources());
    EXPECT_FALSE(view.HasTrail());
    EXPECT_EQ(view.TrailTarget(), 0u);
  }
  EXPECT_EQ(g_pTextureMgr->TextureCount(), textures);
  g_pRenderer->ReleaseDevice();
  StopEngine();
  NSkarnel::UseNullDevice(false);
}

TEST_F(FencingViewDuel, WithItsWinningClipsMissingTheDuelIsFoughtToItsEnd) {
  ASSERT_NO_FATAL_FAILURE(ContentWithout({"Fechtkampf/Animations/win_00.cla", "Fechtkampf/Animations/win_01.cla",
                                          "Fechtkampf/Animations/win_02.cla"}));
  Element().SetOpponentHealth(10);  // one hit decides
  view.SetupDuel(duel);
  ASSERT_TRUE(view.HasDuel());
  EXPECT_EQ(view.Clips().Count(), 109u);
  EXPECT_EQ(view.Logic().clipLengths[CLIP_WINNING], 0.0f);
  Draw(0);
  view.SetStartCountdown();
  // The player attacks the middle cell whenever he stands idle; the frames run the rest.
  for (int frame = 0; frame < 1200 && !view.IsFinished(); ++frame) {
    if (view.Logic().fighters[0].state == FIGHTER_IDLE) view.OnMouseInput({700, 380}, 0);
    Draw(100);
  }
  ASSERT_TRUE(view.IsFinished());
  const int winner = view.Logic().fighters[1].health == 0 ? 0 : 1;
  EXPECT_EQ(view.Logic().fighters[winner].state, FIGHTER_WINNING);
  EXPECT_EQ(parent->results, std::vector<int32_t>{winner});
  Draw(100);
  EXPECT_EQ(parent->results.size(), 1u);
  StepDuelToItsEnd();
  EXPECT_EQ(duel.Get(), nullptr);
}

TEST_F(FencingViewDuel, ADuelWhoseSceneIsMissingIsLostAtOnce) {
  ASSERT_NO_FATAL_FAILURE(ContentWithout({"scenes/Fechtkampf/scene.xml"}));
  view.SetupDuel(duel);
  // Nothing of the duel stays set up, and the battle hears the loss once.
  EXPECT_FALSE(view.HasDuel());
  EXPECT_EQ(view.Clips().Count(), 0u);
  EXPECT_FALSE(g_pScene->SelectScene(CFencingView::kSceneName));
  EXPECT_TRUE(view.IsFinished());
  EXPECT_EQ(parent->results, std::vector<int32_t>{1});
  Draw(100);
  EXPECT_EQ(parent->results.size(), 1u);
  StepDuelToItsEnd();
  EXPECT_EQ(duel.Get(), nullptr);
}

TEST(FencingViewWithoutEngine, ADuelWithoutASceneInterfaceIsLostAtOnce) {
  ASSERT_EQ(g_pScene, nullptr);
  CConvoyWorld world;
  CTownFight* fight = nullptr;
  const CBattleHandle duel = NewTownFightDuel(CStadtHandle(), fight);
  CFencingView view{"FencingView"};
  view.SetupDuel(duel);
  EXPECT_FALSE(view.HasDuel());
  EXPECT_TRUE(view.IsFinished());
  EXPECT_EQ(fight->results, std::vector<int32_t>{1});
}
