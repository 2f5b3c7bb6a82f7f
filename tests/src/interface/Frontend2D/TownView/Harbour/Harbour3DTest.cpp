// The town view's 3D harbour on the engine's null device with the game's own models and a
// recording engine extension: the permanent and the town's scenes, towers and trees on their
// cells, the tower preview, a tree's look by its cell, missing templates, the 40 ms step after a
// pause, and how often the reflection is drawn in the two modes.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <set>

#include "../../SeaBattle/FakeExtension.h"
#include "Base/EngineHost.h"
#include "Frontend2D/SeaBattle/HarbourSea.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/Harbour/HarbourScene.h"
#include "Frontend2D/TownView/Harbour/HarbourTownView.h"
#include "Frontend2D/TownView/LightningView.h"
#include "SeaBattle/SeaBattle.h"
#include "Simulation/Options.h"
#include "skarnel/Files.h"
#include "skarnel/Node.h"
#include "skarnel/Scene.h"
#include "skarnel/Skarnel.h"
#include "support/BuildTree.h"
#include "win/Time.h"

namespace {
using NSkarnel::INode;
using NSkarnel::IScene;

class TheTown : public IHarbourSeaTown {
 public:
  std::string GetTownStem() override { return "Havanna"; }
  int GetMapNumber() override { return 12; }
  uint8_t GetHarbourDirection() override { return 2; }
  void GetHarbourOrigin(int32_t& x, int32_t& y) override { x = y = 0; }
  bool IsHarbourBattle() override { return battle != nullptr; }
  CSeaBattle* GetSeaBattle() override { return battle; }
  uint32_t GetTownSeed() override { return 1; }
  CSeaBattle* battle = nullptr;
};

class Harbour3D : public seatest::CFakeExtensionTest {
 protected:
  void SetUp() override {
    NSkarnel::UseNullDevice(true);
    ASSERT_EQ(StartEngine(), 1);
    // The clock reads the fixture's now field, so a test moves time forward by raising it; now
    // starts at 50000 ms.
    win::SetTimeSource([this] { return now; });
    // Each file the engine asks for is recorded in reads before it is loaded from the source
    // tree's data folder; a file that does not open returns false. The tests use reads to check
    // which scene and sway files were requested.
    NSkarnel::SetFileReader([this](const char* name, std::string& data) {
      reads.insert(name);
      std::ifstream in(SourceDir() / "data" / name, std::ios::binary);
      if (!in) return false;
      data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      return true;
    });
    // The options are saved here and restored in TearDown. Every test runs with water detail 2.
    saved = GetOptions().Settings();
    GetOptions().Settings().waterDetail = 2;
    // The camera stands at the middle of the world: 4352 / 2 = 2176 and 2373 / 2 = 1186.5, at zoom
    // 1. The reflection test moves it away and then puts it back at this point.
    CViewCamera& camera = GetViewCamera();
    camera.SetViewport(1024, 768);
    camera.SetWorldSize(4352, 2373);
    camera.SetTilt(34, 21);
    camera.SetPosition(2176, 1186.5f);
    camera.SetZoom(1);
    camera.UpdateView();
  }
  void TearDown() override {
    // Teardown runs in the reverse order of SetUp: scene and coast are released before the engine
    // stops, and the null device is switched off only after StopEngine.
    scene.Release();
    scene.ReleaseCoast();
    GetOptions().Settings() = saved;
    NSkarnel::SetFileReader({});
    win::SetTimeSource({});
    StopEngine();
    NSkarnel::UseNullDevice(false);
  }
  // The scene built and set up for a town, after the sea's set-up.
  void SetUpTown(int reflectionMode = 0) {
    // Build loads the models, the coast is set up with the scene's ship container, OnSeaSetUp
    // takes the reflection mode, and Setup runs last. A second call rebuilds the scene and also
    // resets the water's cannon display, which the battle test relies on.
    scene.Build();
    GetHarbourSea().SetupCoast(town, &scene.Ships().Container());
    scene.OnSeaSetUp(reflectionMode);
    scene.Setup();
  }
  // Find leaves the named scene selected, so calling it changes the engine's current scene.
  INode* Find(const char* sceneName, const char* node) {
    g_pScene->SelectScene(sceneName);
    return g_pScene->FindNode(node, nullptr, IScene::kFindInScene);
  }
  // Column 3 of the world matrix holds the translation, so this is the node's world position.
  glm::vec3 Place(INode* node) { return glm::vec3(node->GetWorldTransform()[3]); }

  uint32_t now = 50000;
  std::set<std::string> reads;
  SOptionsBlock saved;
  TheTown town;
  CHarbourScene scene;
};

TEST_F(Harbour3D, BuildsThePermanentModelsHiddenAndTheTownsSceneWithItsLight) {
  SetUpTown();
  INode* invisible = Find(CHarbourScene::kPermaScene, CHarbourScene::kInvisible);
  ASSERT_NE(invisible, nullptr);
  EXPECT_FALSE(invisible->IsVisible());
  for (const char* name : {"Turm", "Turm_Geruest01", "Turm_Geruest02", "Gischt", "GischtShape", "s01Shape", "n03", "t02",
                           "f01Shape"})
    EXPECT_NE(Find(CHarbourScene::kPermaScene, name), nullptr) << name;
  EXPECT_TRUE(scene.IsBuilt());
  for (const char* name : {CHarbourScene::kVisible, CHarbourScene::kTowers, CHarbourScene::kLight, "Steg"})
    EXPECT_NE(Find(CHarbourScene::kScene, name), nullptr) << name;
  // The town scene's description file comes through the recording reader.
  EXPECT_TRUE(reads.count("scenes/Stadtansicht3D/sp.xml"));
  scene.Release();
  EXPECT_FALSE(scene.IsBuilt());
  // Selecting the town scene fails after Release, so Release removes the scene rather than hiding
  // it.
  EXPECT_FALSE(g_pScene->SelectScene(CHarbourScene::kScene));
}

// The town view's own scene renders skip the harbour's scene, which draws its objects itself:
// drawn by both, every object was drawn three times a frame and its shadows stacked nearly black.
TEST_F(Harbour3D, TheTownViewLeavesTheHarbourSceneToTheHarbourAndDrawsAnyOther) {
  SetUpTown();
  const CHarbourTownView harbour;
  ASSERT_STREQ(g_pScene->GetCurrentSceneName(), CHarbourScene::kScene);
  EXPECT_TRUE(harbour.DrawsCurrentScene());
  ASSERT_TRUE(g_pScene->SelectScene("Default"));
  EXPECT_FALSE(harbour.DrawsCurrentScene());
}

TEST_F(Harbour3D, ATowerStandsOnItsCellWithItsFourPartsAndThePreviewMovesOneNode) {
  SetUpTown();
  INode* tower = scene.PlaceTower(60, 120, false);
  ASSERT_NE(tower, nullptr);
  // The tower node's name is built from its cell, column first: 60 and 120 give
  // Kanonenturm_60_120.
  EXPECT_EQ(std::string(tower->GetName()), "Kanonenturm_60_120");
  float x = 0, y = 0;
  CLightningView::CellToMapPos(60, 120, x, y);
  const glm::vec3 at = Place(tower);
  EXPECT_NEAR(at.x, GetViewCamera().MapToWorldX(x), 1e-3f);
  // Towers stand at height -2. Their depth comes from the map y moved up by 24 before it is turned
  // into world coordinates.
  EXPECT_NEAR(at.y, -2.0f, 1e-4f);
  EXPECT_NEAR(at.z, GetViewCamera().MapToWorldY(y - 24.0f), 1e-2f);
  // The length of the first matrix column is the tower's scale.
  EXPECT_NEAR(glm::length(glm::vec3(tower->GetWorldTransform()[0])), CHarbourScene::kTowerScale, 1e-3f);
  // Towers carry engine flag 1; a tree carries 0.
  EXPECT_EQ(tower->GetEngineFlag(), 1);
  for (const char* part : {"Object_60_120", "Object_60_120_1", "Object_60_120_2", "Object_60_120_3"})
    EXPECT_NE(g_pScene->FindNode(part, tower, IScene::kFindBelow), nullptr) << part;
  // The spray shape inside a tower carries engine value 100.
  EXPECT_EQ(g_pScene->FindNode("GischtShape", tower, IScene::kFindBelow)->GetEngineValue(), 100);

  INode* preview = scene.PlaceTower(10, 20, true);
  ASSERT_NE(preview, nullptr);
  // Only one preview node exists: placing the preview again moves the same node instead of making
  // a second one.
  EXPECT_EQ(scene.PlaceTower(11, 21, true), preview);
  CLightningView::CellToMapPos(11, 21, x, y);
  EXPECT_NEAR(Place(preview).x, x, 1e-3f);
  INode* towers = Find(CHarbourScene::kScene, CHarbourScene::kTowers);
  // The towers group now holds two children, the placed tower and the preview.
  EXPECT_EQ(towers->GetChildCount(), 2);
  // The preview is removed even though its cell, 11 and 21, is not the 0 and 0 given here, so the
  // cell does not pick the preview.
  scene.RemoveTower(0, 0, true);
  scene.RemoveTower(60, 120, false);
  EXPECT_EQ(towers->GetChildCount(), 0);
}

TEST_F(Harbour3D, ATreeCellAlwaysGivesTheSameTurnScaleAndSway) {
  SetUpTown();
  INode* first = scene.PlaceTree(30, 40, 0, false);
  ASSERT_NE(first, nullptr);
  const glm::mat4 look = first->GetTransform();
  std::set<std::string> sways;
  // A tree loads its sway from a file whose name contains baumLerp, and the first tree reads
  // exactly one such file.
  for (const std::string& r : reads)
    if (r.find("Stadtansicht3D/baumLerp") != std::string::npos) sways.insert(r);
  ASSERT_EQ(sways.size(), 1u);
  scene.RemoveTree(30, 40, false);
  // Other trees before it change nothing.
  for (int i = 0; i < 5; ++i) ASSERT_NE(scene.PlaceTree(31 + i, 40, i % 13, false), nullptr);
  reads.clear();
  INode* again = scene.PlaceTree(30, 40, 0, false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetTransform(), look);
  // The same cell reads the same sway file again, so the choice of file depends on the cell and
  // not on how many trees came before.
  EXPECT_TRUE(reads.count(*sways.begin())) << *sways.begin();
  // A tree's scale lies within 0.7 to 0.7 x 1.5.
  const float scale = glm::length(glm::vec3(look[0]));
  EXPECT_GE(scale, 0.7f);
  EXPECT_LE(scale, 0.7f * 1.5f);
  EXPECT_EQ(again->GetEngineFlag(), 0);
}

TEST_F(Harbour3D, AMissingNodeOrTemplateGivesNone) {
  // No town scene yet.
  EXPECT_EQ(scene.PlaceTower(1, 2, false), nullptr);
  EXPECT_EQ(scene.PlaceTree(1, 2, 0, false), nullptr);
  // A town scene but no models.
  GetHarbourSea().SetupCoast(town, &scene.Ships().Container());
  scene.Setup();
  // After Setup but before Build the models are missing, so placing still gives none.
  EXPECT_EQ(scene.PlaceTower(1, 2, false), nullptr);
  EXPECT_EQ(scene.PlaceTree(1, 2, 4, false), nullptr);
  scene.Build();
  // Tree kind 13 has no template after Build, while kind 12 does.
  EXPECT_EQ(scene.PlaceTree(1, 2, 13, false), nullptr);
  EXPECT_NE(scene.PlaceTree(1, 2, 12, false), nullptr);
}

TEST_F(Harbour3D, AfterAPauseOfMoreThanASecondTheStepRunsOncePerFortyMillisecondsFromNow) {
  SetUpTown();
  // The first update sets the baseline count of steps.
  scene.Update();
  const uint32_t steps = scene.GetSteps();
  // A 5000 ms gap is longer than a second, so only one step is counted for it, and the next step
  // is due 40 ms after the new now.
  now += 5000;
  scene.Update();
  EXPECT_EQ(scene.GetSteps(), steps + 1);
  EXPECT_EQ(scene.GetNextStepTime(), now + 40);
  // From then on one step for each 40 ms that are due, none before.
  now += 120;
  // Traced with T as the time after the pause: the next step is due at T + 40. Moving to T + 120
  // counts two steps (T + 40 and T + 80). Moving on to T + 159 counts one more. A second update at
  // the same time counts none.
  scene.Update();
  EXPECT_EQ(scene.GetSteps(), steps + 3);
  now += 39;
  scene.Update();
  EXPECT_EQ(scene.GetSteps(), steps + 4);
  scene.Update();
  EXPECT_EQ(scene.GetSteps(), steps + 4);
}

TEST_F(Harbour3D, AnUnchangedCameraRedrawsTheReflectionEveryThirdFrameInModeZeroAndEverySecondInModeOne) {
  for (int mode : {0, 1}) {
    SetUpTown(mode);
    ASSERT_NE(GetHarbourSea().GetReflection(), nullptr);
    const uint32_t first = scene.GetReflectionDraws();
    std::string drawn;
    for (int frame = 0; frame < 7; ++frame) {
      const uint32_t before = scene.GetReflectionDraws();
      scene.Update();
      // One character per frame: x where the update drew the reflection, a dot where it did not.
      drawn += scene.GetReflectionDraws() > before ? 'x' : '.';
    }
    // Mode 0 draws on frames 0, 3 and 6. Mode 1 draws on frames 0, 2, 4 and 6.
    EXPECT_EQ(drawn, mode == 0 ? "x..x..x" : "x.x.x.x") << mode;
    EXPECT_GT(scene.GetReflectionDraws(), first);
    // A moved camera draws it at once.
    const uint32_t before = scene.GetReflectionDraws();
    GetViewCamera().SetPosition(2000, 1000);
    GetViewCamera().UpdateView();
    scene.Update();
    EXPECT_EQ(scene.GetReflectionDraws(), before + 1);
    // The camera is put back so that the next mode starts from the same unchanged view.
    GetViewCamera().SetPosition(2176, 1186.5f);
    GetViewCamera().UpdateView();
  }
}

TEST_F(Harbour3D, TheObjectsPassSetsItsStateTable) {
  SetUpTown();
  // Default is selected first so the test can check that RenderObjects leaves it selected
  // afterwards.
  g_pScene->SelectScene("Default");
  scene.RenderObjects();
  using namespace NSkarnel;
  IRenderer3D& r = *g_pRenderer3D;
  EXPECT_EQ(r.GetRenderState(kStateZFunc), kCmpLessEqual);
  EXPECT_EQ(r.GetRenderState(kStateSrcBlend), kBlendOne);
  EXPECT_EQ(r.GetRenderState(kStateDestBlend), kBlendZero);
  EXPECT_EQ(r.GetRenderState(kStateFillMode), kFillSolid);
  EXPECT_EQ(r.GetRenderState(kStateSpecularMaterialSource), 2u);
  EXPECT_EQ(r.GetTextureStageState(0, kStageColourOp), kTopModulate);
  EXPECT_EQ(r.GetTextureStageState(1, kStageColourOp), kTopDisable);
  EXPECT_EQ(r.GetTextureStageState(0, kStageMipLodBias), 0xBF800000u);
  EXPECT_EQ(r.GetTextureStageState(5, kStageTexCoordIndex), 5u);
  EXPECT_EQ(r.GetTextureStageState(8, kStageColourOp), 0u);
  // The current scene is the one before.
  EXPECT_STREQ(g_pScene->GetCurrentSceneName(), "Default");
}
TEST_F(Harbour3D, AHarbourBattlesActiveCannonPositionsShowInTheWaterAndOnlyChangedOnesSwitch) {
  CSeaBattle battle;
  battle.SetupArena(true, 2, 0);
  SCannonTower towers[2] = {{10, 20}, {30, 41}};
  for (SCannonTower& t : towers) battle.AddTower(t);
  // Slots follow the order in which towers are added, so the second tower gets slot 1.
  ASSERT_EQ(towers[1].slot, 1);
  // The battle is set before SetUpTown, so the town reports a harbour battle while the coast is
  // set up.
  town.battle = &battle;
  SetUpTown(1);
  const float* first = GetHarbourSea().GetCannonPosition(0);
  EXPECT_EQ(first[0], battle.GetShip(0)->GetX());
  EXPECT_EQ(first[1], battle.GetShip(0)->GetY());
  // A slot without a tower keeps a zero position.
  EXPECT_EQ(GetHarbourSea().GetCannonPosition(2)[0], 0.0f) << "a slot without a tower";
  const auto item = [&](int position, bool on) {
    const float* at = GetHarbourSea().GetCannonPosition(position);
    // The expected log line gives the item as kFirstCannonItem plus the position, then the on
    // flag, the x, 0 and the y.
    return seatest::Format("ships.SetItem %g %g %g 0 %g", NVlkExt::IShipScene::kFirstCannonItem + position, on, at[0], at[1]);
  };
  const auto switched = [&] {
    seatest::Log items;
    for (const std::string& line : ext.log)
      if (line.rfind("ships.SetItem", 0) == 0) items.push_back(line);
    return items;
  };
  const int obstacles = battle.GetShoals().GetCount();
  // The shoals take items below kFirstCannonItem, so there must not be more of them than that
  // index.
  ASSERT_LE(obstacles, NVlkExt::IShipScene::kFirstCannonItem) << "the rocks keep their own items";

  ext.log.clear();
  // Both towers active make mask 3 (bits 0 and 1), and both positions are switched on.
  scene.Update(battle.GetActiveTowerMask());
  EXPECT_EQ(switched(), (seatest::Log{item(0, true), item(1, true)}));
  EXPECT_EQ(scene.GetCannonMask(), 3);
  // Unchanged: nothing is switched; the first tower gone: only it goes.
  ext.log.clear();
  scene.Update(3);
  EXPECT_TRUE(switched().empty());
  // Going from mask 3 to mask 2 changes only bit 0, so only position 0 is switched off.
  scene.Update(2);
  EXPECT_EQ(switched(), (seatest::Log{item(0, false)}));
  // Bits above the fifteen positions are no positions; the battle gone, every one goes.
  ext.log.clear();
  // 0xFFFE kept to the fifteen positions drops bit 15 and leaves 0x7FFE, which is bits 1 to 14.
  scene.Update(0xFFFE);
  EXPECT_EQ(scene.GetCannonMask(), 0x7FFE);
  ext.log.clear();
  scene.Update(0);
  // Going from 0x7FFE to 0 switches off the fourteen positions 1 to 14.
  EXPECT_EQ(switched().size(), 14u);
  // A new set-up starts with water that shows none: the next update shows the active ones again.
  SetUpTown(1);
  ext.log.clear();
  scene.Update(2);
  // After the new set-up the water starts with nothing shown, so mask 2 switches on only position
  // 1.
  EXPECT_EQ(switched(), (seatest::Log{item(1, true)}));
  // The battle is a local variable of this test while the town lives in the fixture, so the
  // pointer is cleared before the battle goes out of scope.
  town.battle = nullptr;
}

}  // namespace
