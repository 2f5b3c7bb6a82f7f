/*
 * Drives the town view's 3D harbour through the engine's named scenes. Build loads the model
 * templates once into a permanent scene under a hidden node. Setup makes the per-view scene with a
 * visible node, a tower node and a light. PlaceTower and PlaceTree clone templates from the
 * permanent scene into the per-view scene at map cells. Lookups and creation act on whichever
 * scene is selected, so most methods select one by name and several restore the previous selection
 * afterwards. Each frame, Update steps the harbour sea at a fixed rate, loads the camera and
 * redraws the reflection when due. The Render methods draw the coast, water and objects with the
 * shared camera's matrices.
 */
#include "Frontend2D/TownView/Harbour/HarbourScene.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "Base/EngineHost.h"
#include "Frontend2D/SeaBattle/HarbourSea.h"
#include "Frontend2D/SeaBattle/WaterSurface.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Simulation/Options.h"
#include "skarnel/Node.h"
#include "skarnel/Renderer.h"
#include "skarnel/Renderer3D.h"
#include "skarnel/Scene.h"
#include "skarnel/TextureManager.h"
#include "vlkext/Features.h"
#include "win/Time.h"

namespace {
using NSkarnel::INode;
using NSkarnel::IScene;

// Tree templates by model index; PlaceTree rejects any model outside this table.
constexpr const char* kTreeNames[CHarbourScene::kTreeModels] = {"s01", "s02", "s03", "s04", "n01", "n02", "n03",
                                                                "t01", "t02", "t03", "f01", "f02", "f03"};
// Loaded in this order under the hidden node of the permanent scene.
constexpr const char* kModelFiles[] = {
    "Stadtansicht3D/Hafenturm.xml", "Stadtansicht3D/S01.xml", "Stadtansicht3D/S02.xml", "Stadtansicht3D/S03.xml",
    "Stadtansicht3D/S04.xml",       "Stadtansicht3D/N01.xml", "Stadtansicht3D/N02.xml", "Stadtansicht3D/N03.xml",
    "Stadtansicht3D/F01.xml",       "Stadtansicht3D/F02.xml", "Stadtansicht3D/F03.xml", "Stadtansicht3D/T01.xml",
    "Stadtansicht3D/T02.xml",       "Stadtansicht3D/T03.xml"};

void SetAllSearchPaths(const char* folder) {
  if (!g_pTextureMgr) return;
  // Points all 100 search slots at one folder, so model files and their textures resolve there.
  for (int slot = 0; slot < 100; ++slot) g_pTextureMgr->SetSearchPath(slot, folder);
}

INode* FindUnderRoot(const char* name) {
  return g_pScene ? g_pScene->FindNode(name, nullptr, IScene::kFindInScene) : nullptr;
}

// The engine's matrices are column-major; the tilted views' camera builds rows.
glm::mat4 Translation(float x, float y, float z) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)); }

NVlkExt::IShipScene* HarbourWater() { return GetHarbourSea().GetShipScene(); }
}  // namespace

CHarbourScene::CHarbourScene() = default;

// The ships list is emptied when the scene object goes away.
CHarbourScene::~CHarbourScene() { m_ships.Clear(); }

void CHarbourScene::Build() {
  if (!g_pScene) return;
  // Build switches scenes, so the current one is remembered and selected again at the end.
  const std::string previous = g_pScene->GetCurrentSceneName();
  // Once per game: a scene left from an earlier game is made anew.
  g_pScene->DeleteScene(kPermaScene);
  g_pScene->CreateScene(kPermaScene);
  g_pScene->SelectScene(kPermaScene);
  INode* invisible = g_pScene->CreateNode(g_pScene->GetRootNode(), kInvisible);
  SetAllSearchPaths(kFolder);
  for (const char* file : kModelFiles) g_pScene->LoadSceneFile(file, invisible);
  g_pScene->FinishScene();
  // The templates stay hidden; only their clones in the per-view scene show.
  if (invisible) invisible->SetVisible(false);
  m_bPermaBuilt = true;
  g_pScene->SelectScene(previous.c_str());
}

void CHarbourScene::Setup() {
  if (!g_pScene) return;
  // A second Setup first removes the previous per-view nodes.
  if (m_bBuilt) Release();
  g_pScene->DeleteScene(kScene);
  g_pScene->CreateScene(kScene);
  g_pScene->SelectScene(kScene);
  INode* root = g_pScene->GetRootNode();
  INode* visible = g_pScene->CreateNode(root, kVisible);
  // The tower node starts empty and is filled by PlaceTower.
  g_pScene->CreateNode(root, kTowers);
  SetAllSearchPaths(kFolder);
  g_pScene->LoadSceneFile("Stadtansicht3D/sp.xml", visible);
  if (NSkarnel::ILight* light =
          g_pScene->CreateLight(visible, kLight, glm::vec4(0, 200, 0, 0), glm::vec4(2000, 500, 2000, 0))) {
    light->SetColours(glm::vec4(0.7f, 0.7f, 0.7f, 1.0f), glm::vec4(1.0f));
    light->SetDirection(glm::vec4(1.0f, -1.0f, 0.0f, 0.0f));
  }
  g_pScene->FinishScene();
  m_bBuilt = true;
}

void CHarbourScene::Release() {
  if (!g_pScene) return;
  // Deletion happens only when the per-view scene can be selected; the built flag is cleared in
  // either case.
  if (g_pScene->SelectScene(kScene)) {
    if (INode* towers = FindUnderRoot(kTowers)) g_pScene->DeleteObject(towers);
    if (INode* visible = FindUnderRoot(kVisible)) g_pScene->DeleteObject(visible);
    g_pScene->DeleteScene(kScene);
  }
  m_bBuilt = false;
}

void CHarbourScene::OnSeaSetUp(int reflectionMode) {
  m_iReflectionMode = reflectionMode;
  // The new water shows no cannon position yet: the next update switches on every active one.
  m_uCannonMask = 0;
  // A refresh counter of 0 makes the next Update redraw the reflection. The zeroed matrix also
  // makes the next comparison differ unless the new product is all zeros.
  m_iRefresh = 0;
  m_lastViewProjection.fill(0.0f);
}

void CHarbourScene::ReleaseCoast() {
  // The water, the reflection, the harbour water's items, the coast and the sea's scene go
  // with the sea (it selects "Scene_Dravinel" and does nothing when it was not set up).
  GetHarbourSea().ReleaseCoast();
}

// ---------------------------------------------------------------------------------------------
// Towers and trees

void CHarbourScene::CellPoint(int32_t column, int32_t row, float& x, float& y) const {
  // The cell's map position, shifted by the view's map offset when a view is attached.
  CLightningView::CellToMapPos(column, row, x, y);
  if (m_pView) {
    const NPlexa::CPoint offset = m_pView->GetMapOffset();
    x += float(offset.x);
    y += float(offset.y);
  }
}

void CHarbourScene::Seed(uint32_t seed) {
  if (m_pView)
    m_pView->SeedRandom(seed);
  else
    m_random.Seed(seed);
}

int32_t CHarbourScene::NextRandom() { return m_pView ? m_pView->NextRandom() : m_random.Next(); }

INode* CHarbourScene::PlaceTower(int32_t column, int32_t row, bool preview) {
  if (!g_pScene || !g_pScene->SelectScene(kScene)) return nullptr;
  INode* towers = FindUnderRoot(kTowers);
  if (!towers) return nullptr;
  if (preview) {
    // A preview that already exists is only moved, not rebuilt.
    if (INode* existing = FindUnderRoot(kTowerPreview)) {
      PositionTower(existing, column, row);
      return existing;
    }
  }
  char name[48];
  if (preview)
    std::snprintf(name, sizeof name, "%s", kTowerPreview);
  else
    std::snprintf(name, sizeof name, "Kanonenturm_%d_%d", column, row);
  INode* node = g_pScene->CreateNode(towers, name);
  if (!node) return nullptr;
  // The templates of the permanent scene, each looked up under its root.
  if (!g_pScene->SelectScene(kPermaScene)) return nullptr;
  INode* spray = FindUnderRoot("Gischt");
  INode* body = FindUnderRoot("Turm");
  INode* scaffold1 = FindUnderRoot("Turm_Geruest01");
  INode* scaffold2 = FindUnderRoot("Turm_Geruest02");
  g_pScene->SelectScene(kScene);
  if (!spray || !body || !scaffold1 || !scaffold2) return nullptr;
  char clone[48];
  std::snprintf(clone, sizeof clone, "Object_%d_%d_3", column, row);
  if (INode* copy = g_pScene->CloneNode(spray, node, clone))
    if (INode* shape = g_pScene->FindNode("GischtShape", copy, IScene::kFindBelow)) shape->SetEngineValue(100);
  std::snprintf(clone, sizeof clone, "Object_%d_%d", column, row);
  g_pScene->CloneNode(body, node, clone);
  std::snprintf(clone, sizeof clone, "Object_%d_%d_1", column, row);
  g_pScene->CloneNode(scaffold1, node, clone);
  std::snprintf(clone, sizeof clone, "Object_%d_%d_2", column, row);
  g_pScene->CloneNode(scaffold2, node, clone);
  node->SetEngineFlag(0);
  PositionTower(node, column, row);
  return node;
}

void CHarbourScene::PositionTower(INode* node, int32_t column, int32_t row) {
  float x = 0, y = 0;
  CellPoint(column, row, x, y);
  // The tower stands 24 map pixels above the cell's point.
  y -= 24.0f;
  const CViewCamera& camera = GetViewCamera();
  const glm::mat4 world =
      Translation(camera.MapToWorldX(x), -2.0f, camera.MapToWorldY(y)) * glm::scale(glm::mat4(1.0f), glm::vec3(kTowerScale));
  node->SetEngineFlag(1);
  node->SetWorldTransform(world);
  node->SetVisible(true);
}

INode* CHarbourScene::PlaceTree(int32_t column, int32_t row, int32_t model, bool preview) {
  if (!g_pScene || !g_pScene->SelectScene(kScene)) return nullptr;
  INode* visible = FindUnderRoot(kVisible);
  if (!visible) return nullptr;
  // A tree's look depends on its cell alone.
  Seed(static_cast<uint32_t>(row * 31227 + column * 371));
  INode* node = nullptr;
  if (preview && (node = FindUnderRoot(kTreePreview)) != nullptr) {
    PositionTree(node, column, row);
    return node;
  }
  // Checked only after the preview reuse, so an existing preview still moves with an invalid
  // model.
  if (model < 0 || model >= kTreeModels) return nullptr;
  char name[48];
  if (preview)
    std::snprintf(name, sizeof name, "%s", kTreePreview);
  else
    std::snprintf(name, sizeof name, "Baum_%d_%d", column, row);
  node = g_pScene->CreateNode(visible, name);
  if (!node || !g_pScene->SelectScene(kPermaScene)) return nullptr;
  INode* templ = FindUnderRoot(kTreeNames[model]);
  g_pScene->SelectScene(kScene);
  if (!templ) return nullptr;
  char clone[48];
  std::snprintf(clone, sizeof clone, "Object_%d_%d", column, row);
  g_pScene->CloneNode(templ, node, clone);
  PositionTree(node, column, row);
  // The tree sways: its shape gets one of the four loops, by the cell's generator.
  node->SetEngineFlag(0);
  char shapeName[16];
  std::snprintf(shapeName, sizeof shapeName, "%sShape", kTreeNames[model]);
  INode* shape = g_pScene->FindNode(shapeName, node, IScene::kFindBelow);
  NSkarnel::IShapeAnimation* animation = shape ? g_pScene->RegisterShape(shape) : nullptr;
  if (animation && animation->GetTargetCount() > 0) {
    // The third value drawn after seeding, following PositionTree's two. The number of the sway
    // file is that value modulo 4, plus one.
    const int32_t k = NextRandom() % 4 + 1;
    // Slot 4 is pointed at the harbour folder so the sway file is found there.
    if (g_pTextureMgr) g_pTextureMgr->SetSearchPath(4, kFolder);
    char file[24];
    std::snprintf(file, sizeof file, "baumLerp%d.bsd", k);
    animation->PlaySwayLoop(file);
  }
  return node;
}

void CHarbourScene::PositionTree(INode* node, int32_t column, int32_t row) {
  float x = 0, y = 0;
  CellPoint(column, row, x, y);
  // The tree stands 9 pixels right of and 15 above the cell's point.
  x += 9.0f;
  y -= 15.0f;
  const CViewCamera& camera = GetViewCamera();
  const float angle = float(NextRandom()) * 0.00419174f;
  // The size is 0.7 times one plus a small random share.
  const float scale = (float(NextRandom()) * 0.0000152f + 1.0f) * 0.7f;
  // Rotation, then scale, then translation (applied to a point in that order).
  const glm::mat4 world = Translation(camera.MapToWorldX(x), 0.0f, camera.MapToWorldY(y)) *
                          glm::scale(glm::mat4(1.0f), glm::vec3(scale)) *
                          glm::rotate(glm::mat4(1.0f), angle, glm::vec3(0.0f, 1.0f, 0.0f));
  node->SetEngineFlag(1);
  node->SetWorldTransform(world);
  node->SetVisible(true);
}

void CHarbourScene::RemoveTower(int32_t column, int32_t row, bool preview) {
  if (!g_pScene || !g_pScene->SelectScene(kScene)) return;
  char name[48];
  if (preview)
    std::snprintf(name, sizeof name, "%s", kTowerPreview);
  else
    std::snprintf(name, sizeof name, "Kanonenturm_%d_%d", column, row);
  // A name that is not found leaves the scene unchanged.
  if (INode* node = FindUnderRoot(name)) g_pScene->DeleteObject(node);
}

void CHarbourScene::RemoveTree(int32_t column, int32_t row, bool preview) {
  if (!g_pScene || !g_pScene->SelectScene(kScene)) return;
  char name[48];
  if (preview)
    std::snprintf(name, sizeof name, "%s", kTreePreview);
  else
    std::snprintf(name, sizeof name, "Baum_%d_%d", column, row);
  if (INode* node = FindUnderRoot(name)) g_pScene->DeleteObject(node);
}

// ---------------------------------------------------------------------------------------------
// The frame

bool CHarbourScene::SetCamera(bool compare) {
  const CViewCamera& camera = GetViewCamera();
  const glm::mat4 view = ToEngine(camera.View());
  const glm::mat4 projection = ToEngine(camera.Projection());
  if (g_pRenderer3D) {
    g_pRenderer3D->SetRowTransform(NSkarnel::kTransformView, view);
    g_pRenderer3D->SetRowTransform(NSkarnel::kTransformProjection, projection);
  }
  // Without comparing, the result is always false and the stored product is left as it was.
  if (!compare) return false;
  // Row-vector matrices: view x projection is applied in that order.
  const glm::mat4 product = projection * view;
  std::array<float, 16> now{};
  std::memcpy(now.data(), &product[0][0], sizeof(float) * 16);
  // A bitwise comparison: any change in the floats, however small, counts as a camera change.
  const bool changed = std::memcmp(now.data(), m_lastViewProjection.data(), sizeof(float) * 16) != 0;
  m_lastViewProjection = now;
  return changed;
}

void CHarbourScene::DrawTowers() {
  if (!g_pScene || !g_pRenderer3D || !g_pScene->SelectScene(kScene)) return;
  if (INode* towers = FindUnderRoot(kTowers)) {
    // Made visible before rendering.
    towers->SetVisible(true);
    g_pRenderer3D->RenderNodeTree(towers);
  }
}

void CHarbourScene::DrawReflection() {
  CHarbourSea& sea = GetHarbourSea();
  NVlkExt::IReflectionTarget* target = sea.GetReflection();
  NVlkExt::IShipScene* water = HarbourWater();
  const glm::vec3 origin(0.0f), up(0.0f, 1.0f, 0.0f);
  ++m_uReflectionDraws;
  // In mode 0, Update then redraws every third call: the refresh counter is set to 3, then goes
  // down to 2, 1 and 0 before the next redraw.
  if (m_iReflectionMode == 0) {
    m_iRefresh = 3;
    // Update calls this only when the sea has a reflection target.
    target->BeginPass(origin, up);
    const float one = 1.0f;
    // Clears only the depth buffer, to 1.0.
    if (g_pRenderer) g_pRenderer->Clear(NSkarnel::kClearZBuffer, 0, nullptr, 0, &one, 0);
    DrawTowers();
    if (g_pScene) g_pScene->SelectScene(kSeaScene);
    if (water) water->RenderPass(NVlkExt::IShipScene::kPassMirrored, 1);
    sea.Draw();
    target->EndPass();
    return;
  }
  target->BeginPass(origin, up);
  if (water) {
    // In the other modes a redraw comes every second Update. Without harbour water the counter is
    // not set, so the reflection is redrawn every Update.
    m_iRefresh = 2;
    if (CWaterSurface* surface = GetWaterSurface()) surface->PrepareReflection();
    DrawTowers();
    if (g_pScene) g_pScene->SelectScene(kSeaScene);
    if (NSkarnel::IRenderer3D* r = g_pRenderer3D) {
      using namespace NSkarnel;
      const uint32_t zFunc = r->GetRenderState(kStateZFunc);
      // The battle's water marks the stencil where it lies in front; the mirrored ships show
      // only there.
      r->SetRenderState(kStateZFunc, kCmpGreaterEqual);
      r->SetRenderState(kStateStencilEnable, 1);
      r->SetRenderState(kStateStencilPass, kStencilReplace);
      r->SetRenderState(kStateStencilRef, 1);
      water->RenderPass(NVlkExt::IShipScene::kPassMask, 1);
      r->SetRenderState(kStateZFunc, zFunc);
      r->SetRenderState(kStateStencilFunc, kCmpEqual);
      water->RenderPass(NVlkExt::IShipScene::kPassMask, 1);
      r->SetRenderState(kStateStencilEnable, 0);
      r->SetRenderState(kStateStencilFunc, kCmpAlways);
      r->SetRenderState(kStateStencilRef, 0);
      r->SetRenderState(kStateZFunc, kCmpAlways);
      // The mirrored ships are drawn with their winding reversed, then the usual culling is
      // restored before the sea.
      r->SetRenderState(kStateCullMode, kCullClockwise);
      water->RenderPass(NVlkExt::IShipScene::kPassMirrored, 1);
      r->SetRenderState(kStateCullMode, kCullCounterClockwise);
      sea.Draw();
      r->SetRenderState(kStateZFunc, zFunc);
    }
  }
  target->EndPass();
}

void CHarbourScene::ApplyCannonMask(uint16_t mask) {
  // Bits beyond the number of cannon positions are dropped.
  mask &= (1u << CHarbourSea::kCannonPositions) - 1;
  // For example, an old mask 0b101 and a new mask 0b110 give 0b011: item 0 is switched off and
  // item 1 on. Unchanged items are not sent.
  const uint16_t changed = mask ^ m_uCannonMask;
  if (NVlkExt::IShipScene* water = HarbourWater())
    for (int i = 0; i < CHarbourSea::kCannonPositions; ++i)
      if (changed & (1u << i)) {
        const float* at = GetHarbourSea().GetCannonPosition(i);
        water->SetItem(NVlkExt::IShipScene::kFirstCannonItem + i, (mask & (1u << i)) != 0, at[0], 0.0f, at[1]);
      }
  m_uCannonMask = mask;
}

void CHarbourScene::Update(uint16_t cannonMask) {
  if (!g_pScene) return;
  const std::string previous = g_pScene->GetCurrentSceneName();
  CHarbourSea& sea = GetHarbourSea();
  g_pScene->SelectScene(kSeaScene);
  ApplyCannonMask(cannonMask);
  // The fixed step: a backlog of more than a second is dropped.
  const uint32_t now = win::GetTickCount();
  // The signed difference keeps the test right when the tick count wraps around.
  while (int32_t(m_uNextStep - now) < 0) {
    // More than a second behind, the schedule restarts at now, so that gap yields one step instead
    // of a burst.
    if (int32_t(now - m_uNextStep) > 1000) m_uNextStep = now;
    m_uNextStep += kStepMilliseconds;
    ++m_uSteps;
    if (CWaterSurface* surface = GetWaterSurface()) surface->Step();
    sea.Step();
  }
  g_pScene->SelectScene(kSeaScene);
  const bool changed = SetCamera(true);
  if (sea.GetReflection()) {
    // Redrawn when the counter has run out or the camera moved; the counter goes down on every
    // Update.
    if (m_iRefresh <= 0 || changed) DrawReflection();
    --m_iRefresh;
  }
  if (CWaterSurface* surface = GetWaterSurface()) surface->Draw(sea.GetReflection());
  g_pScene->SelectScene(previous.c_str());
}

void CHarbourScene::RenderCoast() {
  if (!g_pScene) return;
  const std::string previous = g_pScene->GetCurrentSceneName();
  g_pScene->SelectScene(kSeaScene);
  SetCamera(false);
  if (NVlkExt::ICoast* coast = GetHarbourSea().GetCoast()) coast->Render();
  g_pScene->SelectScene(previous.c_str());
}

void CHarbourScene::RenderWater() {
  if (!g_pScene) return;
  const std::string previous = g_pScene->GetCurrentSceneName();
  g_pScene->SelectScene(kSeaScene);
  SetCamera(false);
  if (NVlkExt::IShipScene* water = HarbourWater())
    water->RenderPass(m_iReflectionMode == 1 ? NVlkExt::IShipScene::kPassShips : NVlkExt::IShipScene::kPassMirrored, 0);
  g_pScene->SelectScene(previous.c_str());
}

void CHarbourScene::RenderObjects() {
  if (!g_pScene || !g_pRenderer3D) return;
  const std::string previous = g_pScene->GetCurrentSceneName();
  if (!g_pScene->SelectScene(kScene)) return;
  using namespace NSkarnel;
  IRenderer3D& r = *g_pRenderer3D;
  struct SState {
    uint32_t state, value;
  };
  // Every state the objects rely on is set explicitly, whatever earlier passes left behind.
  static constexpr SState kStates[] = {
      {kStateZEnable, 1},           {kStateZWriteEnable, 1},      {kStateZFunc, kCmpLessEqual},
      {kStateFillMode, kFillSolid}, {kStateShadeMode, kShadeGouraud}, {kStateCullMode, kCullCounterClockwise},
      {kStateAlphaBlendEnable, 0},  {kStateSrcBlend, kBlendOne},  {kStateDestBlend, kBlendZero},
      {kStateBlendOp, kBlendOpAdd}, {kStateAlphaFunc, kCmpAlways}, {kStateDitherEnable, 0},
      {kStateFogEnable, 0},         {kStateRangeFogEnable, 0},    {kStateSpecularEnable, 0},
      {kStateZBias, 0},             {kStateFogColour, 0},         {kStateFogTableMode, 0},
      {kStateLighting, 1},          {kStateDiffuseMaterialSource, 1}, {kStateSpecularMaterialSource, 2},
      {kStateAmbientMaterialSource, 2}};
  for (const SState& s : kStates) r.SetRenderState(s.state, s.value);
  constexpr uint32_t kMipBias = 0xBF800000u;  // -1.0f
  for (uint32_t stage = 0; stage < 2; ++stage) {
    // Stage 0 modulates the texture by the current colour and takes alpha from the texture. Stage
    // 1 is disabled, which ends the cascade there.
    r.SetTextureStageState(stage, kStageColourOp, stage == 0 ? kTopModulate : kTopDisable);
    r.SetTextureStageState(stage, kStageAlphaOp, stage == 0 ? kTopSelectArg1 : kTopDisable);
    r.SetTextureStageState(stage, kStageColourArg1, kArgTexture);
    r.SetTextureStageState(stage, kStageColourArg2, kArgCurrent);
    r.SetTextureStageState(stage, kStageAlphaArg1, kArgTexture);
    r.SetTextureStageState(stage, kStageAlphaArg2, kArgCurrent);
    r.SetTextureStageState(stage, kStageColourArg0, kArgCurrent);
    r.SetTextureStageState(stage, kStageAlphaArg0, kArgCurrent);
    r.SetTextureStageState(stage, kStageResultArg, kArgCurrent);
    r.SetTextureStageState(stage, kStageAddressU, kAddressWrap);
    r.SetTextureStageState(stage, kStageAddressV, kAddressWrap);
    r.SetTextureStageState(stage, kStageAddressW, kAddressWrap);
    r.SetTextureStageState(stage, kStageMagFilter, kFilterLinear);
    r.SetTextureStageState(stage, kStageMinFilter, kFilterLinear);
    r.SetTextureStageState(stage, kStageMipFilter, kFilterPoint);
    r.SetTextureStageState(stage, kStageMipLodBias, kMipBias);
    r.SetTextureStageState(stage, kStageTransformFlags, 0);
    for (uint32_t bump : {kStageBumpEnvMat00, kStageBumpEnvMat01, kStageBumpEnvMat10, kStageBumpEnvMat11,
                          kStageBumpEnvLScale, kStageBumpEnvLOffset})
      r.SetTextureStageState(stage, bump, 0);
  }
  // Stages 2 and 3 are disabled as well.
  for (uint32_t stage = 2; stage < 4; ++stage) {
    r.SetTextureStageState(stage, kStageColourOp, kTopDisable);
    r.SetTextureStageState(stage, kStageAlphaOp, kTopDisable);
  }
  // Each stage reads its own texture coordinate set.
  for (uint32_t stage = 0; stage < kTextureStages; ++stage) r.SetTextureStageState(stage, kStageTexCoordIndex, stage);
  SetCamera(false);
  const CViewCamera& camera = GetViewCamera();
  const float centreX = m_pView ? m_pView->GetCentreX() : camera.PositionX();
  // Without a view, the centre comes from the camera: its x and the map y of its depth position.
  const float centreY = m_pView ? m_pView->GetCentreY() : camera.WorldToMapY(camera.PositionZ());
  const float zoom = camera.Zoom();
  // A sine that is not positive counts as 1, so the box size below cannot divide by zero.
  const float sinTilt = camera.SinTilt() > 0.0f ? camera.SinTilt() : 1.0f;
  // Half-extents of the culling box. With the defaults these are 640*0.5 + 100 = 420 across and
  // 480/0.618*0.5 + 100 = 488 deep.
  g_pScene->SetVisibleBox(glm::vec3(centreX, 0.0f, camera.MapToWorldY(centreY)),
                          glm::vec3(camera.ViewportWidth() * zoom * 0.5f + 100.0f, 100.0f,
                                    camera.ViewportHeight() / sinTilt * zoom * 0.5f + 100.0f));
  r.RenderNodeTree(g_pScene->GetRootNode());
  // The ships of the harbour.
  GetHarbourSea().Draw();
  g_pScene->SelectScene(previous.c_str());
}

CHarbourScene& GetHarbourScene() {
  // Made on first use and shared by every caller.
  static CHarbourScene scene;
  return scene;
}
