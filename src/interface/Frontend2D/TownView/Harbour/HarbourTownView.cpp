/*
 * Connects the one harbour scene, the fire effects, the rain overlay and the bound harbour battle
 * to the town view and the ships through the one CHarbourTownView object. At delayed
 * initialization the scene is created and that object is hooked into the town view's harbour and
 * sea-battle seams and the ships' scenes seam. Most seam calls hand the view to the scene with
 * SetView and forward to CHarbourScene, NHarbourFire or the battle. SetupScene records the view in
 * m_pView, which the sea's town queries read; before that they answer with defaults (direction
 * 255, origin 0, no harbour battle).
 */
#include "Frontend2D/TownView/Harbour/HarbourTownView.h"

#include "Base/EngineHost.h"
#include <cmath>

#include "Frontend2D/SeaBattle/RainOverlay.h"
#include "Frontend2D/TownView/Harbour/HarbourFire.h"
#include "Frontend2D/TownView/Harbour/HarbourScene.h"
#include "Frontend2D/TownView/Harbour/SceneShip.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/TownLoading.h"
#include "SeaBattle/SeaBattle.h"
#include "Simulation/Battles/BaseElement.h"
#include "skarnel/Renderer2D.h"
#include "Simulation/Towns/TownNames.h"
#include "kestrand/Core.h"
#include "skarnel/Node.h"
#include "skarnel/Scene.h"

namespace {
// Object types the town view passes to PlaceObject, RemoveObject and RemovePreview; all three
// ignore any other type.
constexpr int32_t kTreeType = 5, kTowerType = 39;

// The second lambda undoes the connections, clearing a seam only while it still holds this object,
// so a seam that has since been connected to another object is left alone.
const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) {
      // The scene is made with the program, before any town is shown.
      GetHarbourScene();
      GetTownViewSeams().harbour = &GetHarbourTownView();
      GetTownViewSeams().seaBattle = &GetHarbourTownView();
      ConnectShipSeam<IHarbourScenes>(&SShipSeams::scenes, &GetHarbourTownView());
    },
    [] {
      if (GetTownViewSeams().harbour == &GetHarbourTownView()) GetTownViewSeams().harbour = nullptr;
      if (GetTownViewSeams().seaBattle == &GetHarbourTownView()) GetTownViewSeams().seaBattle = nullptr;
      DisconnectShipSeam<IHarbourScenes>(&SShipSeams::scenes, &GetHarbourTownView());
    },
    "HarbourScene: TownLoading");

// The town the loading has bound the view to; the town queries and ShownBattle read it.
CLightningBase& Bound() { return GetTownViewLoading().Base(); }
// Where the view shows a ship of the battle: a ship still waiting outside the arena where it
// will come in. False without a ship.
bool ShownAt(const CShipLocal* ship, float& x, float& y) {
  if (!ship) return false;
  // fabs drops the sign: a ship at (-300, 120) is reported at (300, 120).
  x = std::fabs(ship->GetX());
  y = std::fabs(ship->GetY());
  return true;
}
// The sea battle fought before the town the view shows, none outside harbour-battle mode.
CSeaBattle* ShownBattle(const CLightningView& view) { return view.IsHarbourBattle() ? Bound().seaBattle : nullptr; }
}  // namespace

// Outside harbour-battle mode, or with no battle bound, the scene gets mask 0, so no cannon
// position is shown in the water.
void CHarbourTownView::Update(CLightningView& view) {
  GetHarbourScene().SetView(&view);
  const CSeaBattle* battle = view.IsHarbourBattle() ? GetSeaBattle() : nullptr;
  GetHarbourScene().Update(battle ? battle->GetActiveTowerMask() : 0);
}
void CHarbourTownView::RenderCoast(CLightningView&) { GetHarbourScene().RenderCoast(); }
void CHarbourTownView::RenderWater(CLightningView&) { GetHarbourScene().RenderWater(); }
void CHarbourTownView::RenderObjects(CLightningView&) { GetHarbourScene().RenderObjects(); }
void CHarbourTownView::DrawFires(CLightningView& view) { NHarbourFire::DrawFires(view, view.GetFrameSeconds()); }

void CHarbourTownView::AddFire(CLightningView&, uint32_t id, float x, float y, float z, float base) {
  NHarbourFire::AddFire(id, x, y, z, base);
}
void CHarbourTownView::RemoveFire(CLightningView&, uint32_t id) { NHarbourFire::RemoveFire(id); }

// SetView comes first so that Build's placements use this view's map offset.
void CHarbourTownView::BuildScene(CLightningView& view) {
  GetHarbourScene().SetView(&view);
  GetHarbourScene().Build();
}

void CHarbourTownView::SetupScene(CLightningView& view) {
  m_pView = &view;
  CHarbourScene& scene = GetHarbourScene();
  scene.SetView(&view);
  CHarbourSea& sea = GetHarbourSea();
  // Before a harbour battle the towers stand where the shifted town map puts them, and the
  // water carries the battle's ships instead of the ships at the berths.
  CSeaBattle* battle = ShownBattle(view);
  // The towers are shifted before the sea's set-up so that they stand on the shifted map when the
  // coast is built.
  if (battle) battle->OffsetTowers(float(view.GetMapOffset().x), float(view.GetMapOffset().y));
  // The sea's set-up releases the previous one (through ReleaseCoast) and builds anew.
  sea.SetupCoast(*this, battle ? &battle->GetShipContainer() : &scene.Ships().Container());
  // Reflection mode 1 only in harbour-battle mode with a sea that has a reflection; otherwise 0.
  scene.OnSeaSetUp(view.IsHarbourBattle() && sea.GetReflection() ? 1 : 0);
  // The scene's Setup must follow the sea's set-up.
  scene.Setup();
  // The previous town's fires are cleared before the fire animation is loaded for this one.
  NHarbourFire::ClearFires();
  NHarbourFire::LoadFireAnimation();
}

// Fires go first, then the scene, then the sea's set-up.
void CHarbourTownView::ReleaseScene(CLightningView&) {
  NHarbourFire::ClearFires();
  CHarbourScene& scene = GetHarbourScene();
  scene.Release();
  scene.ReleaseCoast();
}

// SetView here keeps cell points on the current view's map offset.
void CHarbourTownView::PlaceObject(CLightningView& view, int32_t type, int32_t column, int32_t row, int32_t variant,
                                   bool preview) {
  CHarbourScene& scene = GetHarbourScene();
  scene.SetView(&view);
  if (type == kTowerType) scene.PlaceTower(column, row, preview);
  if (type == kTreeType) scene.PlaceTree(column, row, variant, preview);
}

// Never touches the preview node; RemovePreview does that.
void CHarbourTownView::RemoveObject(CLightningView&, int32_t type, int32_t column, int32_t row) {
  if (type == kTowerType) GetHarbourScene().RemoveTower(column, row, false);
  if (type == kTreeType) GetHarbourScene().RemoveTree(column, row, false);
}

void CHarbourTownView::AddSmoke(CLightningView&, float x, float y, float z, uint32_t startColour, uint32_t endColour) {
  NHarbourFire::AddSmoke(x, y, z, startColour, endColour);
}
void CHarbourTownView::AddDustCloud(CLightningView&, float x, float y) { NHarbourFire::AddDustCloud(x, y); }

// False without an engine scene; true only while the town's scene or the sea's scene is selected.
bool CHarbourTownView::DrawsCurrentScene() const {
  if (!g_pScene) return false;
  const std::string current = g_pScene->GetCurrentSceneName();
  return current == CHarbourScene::kScene || current == CHarbourScene::kSeaScene;
}

// Selects the town's scene, finds the object node in it and the named part below that, sets the
// part's visibility and selects the previous scene again; if the town's scene cannot be selected
// nothing changes, and a missing object or part still restores the previous scene.
void CHarbourTownView::SetSceneNodeVisible(CLightningView&, const char* object, const char* node, bool visible) {
  if (!g_pScene || !object || !node) return;
  const std::string previous = g_pScene->GetCurrentSceneName();
  if (!g_pScene->SelectScene(CHarbourScene::kScene)) return;
  NSkarnel::INode* clone = g_pScene->FindNode(object, nullptr, NSkarnel::IScene::kFindInScene);
  if (NSkarnel::INode* part = clone ? g_pScene->FindNode(node, clone, NSkarnel::IScene::kFindBelow) : nullptr)
    part->SetVisible(visible);
  g_pScene->SelectScene(previous.c_str());
}

void CHarbourTownView::RemovePreview(CLightningView&, int32_t type) {
  // Previews are removed with preview true and cell (0, 0).
  if (type == kTowerType) GetHarbourScene().RemoveTower(0, 0, true);
  if (type == kTreeType) GetHarbourScene().RemoveTree(0, 0, true);
}

void CHarbourTownView::SetSceneShipSelection(CStadtHandle, uint32_t shipOrConvoy, int32_t state) {
  // An id the manager does not know is ignored.
  if (CSceneShip* ship = GetHarbourScene().Ships().FindShip(shipOrConvoy)) ship->SetSelection(state);
}

// Reports the water-plane coordinates, position[0] and position[2]; position[1] is the height.
// False for an unknown convoy.
bool CHarbourTownView::GetSceneShipPosition(CStadtHandle, CConvoyHandle convoy, float& x, float& z) {
  CSceneShip* ship = GetHarbourScene().Ships().FindShip(convoy.GetValue());
  if (!ship) return false;
  float position[4];
  ship->GetPosition(position);
  x = position[0];
  z = position[2];
  return true;
}

std::unique_ptr<ISceneShipManager> CHarbourTownView::CreateShipList() {
  return std::make_unique<CSceneShipHandle>(GetHarbourScene().Ships());
}

std::string CHarbourTownView::GetTownStem() {
  const CLightningBase& bound = Bound();
  // Empty when the loading is unbound or the name table gives no name.
  const char* name = bound.townNumber == CLightningBase::kUnbound ? nullptr : NTownNames::GetName(bound.townNumber);
  return name ? name : "";
}

int CHarbourTownView::GetMapNumber() { return static_cast<int>(Bound().TableIndex()); }

// 255 until SetupScene has recorded a view.
uint8_t CHarbourTownView::GetHarbourDirection() { return m_pView ? m_pView->GetHarbourDirection() : 255; }

void CHarbourTownView::GetHarbourOrigin(int32_t& x, int32_t& y) {
  x = y = 0;
  if (!m_pView) return;
  x = m_pView->GetMapOffset().x;
  y = m_pView->GetMapOffset().y;
}

bool CHarbourTownView::IsHarbourBattle() { return m_pView && m_pView->IsHarbourBattle(); }
CSeaBattle* CHarbourTownView::GetSeaBattle() { return Bound().seaBattle; }
uint32_t CHarbourTownView::GetTownSeed() { return Bound().townHandle.GetValue(); }
// Null while the view shows a harbour battle with a battle bound; otherwise the scene's manager,
// also before any view is recorded.
NVlkExt::IShipList* CHarbourTownView::GetShipList() {
  // A harbour battle's ships are read from the battle's own container.
  return m_pView && ShownBattle(*m_pView) ? nullptr : &GetHarbourScene().Ships();
}

void CHarbourTownView::ResetRain() { GetRainOverlay().Reset(); }
void CHarbourTownView::StartRain() { GetRainOverlay().Start(); }
void CHarbourTownView::StopRain() { GetRainOverlay().Stop(); }
bool CHarbourTownView::IsRainActive() { return GetRainOverlay().IsActive(); }
void CHarbourTownView::DrawRain(CLightningView& view, float seconds) {
  GetRainOverlay().Draw(g_pRenderer2D, seconds, view.Width(), view.Height());
}

void CHarbourTownView::OnLeftPress(CLightningView& view, const NPlexa::CPoint&) {
  // Only in harbour-battle mode with a battle bound; otherwise the press does nothing.
  if (CSeaBattle* battle = ShownBattle(view)) battle->FirePlayerShip();
}

void CHarbourTownView::SetSteeringTarget(CLightningView& view, float worldX, float worldY) {
  if (CSeaBattle* battle = ShownBattle(view)) battle->SteerPlayerShip(worldX, worldY);
}

void CHarbourTownView::FollowView(CLightningView& view, float worldX, float worldY, float zoom) {
  if (CSeaBattle* battle = ShownBattle(view)) battle->GetSoundAnchor().SetAnchor(worldX, worldY, zoom);
}

bool CHarbourTownView::GetPlayerShipPosition(CBattleHandle handle, float& x, float& y) {
  // The battle is looked up by the given handle, not through the bound town; a missing battle or
  // ship gives false.
  const CSeaBattle* battle = GetSeaBattleOfBattle(handle);
  return ShownAt(battle ? battle->GetPlayerShip() : nullptr, x, y);
}

bool CHarbourTownView::GetShipPosition(CBattleHandle handle, uint8_t slot, float& x, float& y) {
  const CSeaBattle* battle = GetSeaBattleOfBattle(handle);
  return ShownAt(battle ? battle->GetShip(slot) : nullptr, x, y);
}

void CHarbourTownView::SelectShip(CBattleHandle handle, CSchiffHandle ship) {
  if (CSeaBattle* battle = GetSeaBattleOfBattle(handle)) battle->TakeControl(ship);
}

// Function-local static, created on first call; the delayed initialization above makes that call.
CHarbourTownView& GetHarbourTownView() {
  static CHarbourTownView view;
  return view;
}
