/*
 * Builds and tears down the harbour view's sea scene. It creates and selects a named scene, then
 * asks the extension loader for the coast, ship scene, reflection and sea environment features,
 * keeping each only if it exists and sets up. SetupCoast always calls ReleaseCoast first, and
 * ReleaseCoast undoes everything only after a setup. Step and Draw forward to the coast and the
 * ship scene. A file-level ship list feeds the ship scene when the town provides none.
 * GetHarbourSea holds the single function-static instance.
 */
#include "Frontend2D/SeaBattle/HarbourSea.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "Frontend2D/SeaBattle/BattleShipList.h"
#include "Frontend2D/SeaBattle/ParticleSet.h"
#include "Frontend2D/SeaBattle/WaterSurface.h"
#include "SeaBattle/SeaBattle.h"
#include "Simulation/Options.h"
#include "skarnel/Scene.h"
#include "vlkext/Features.h"

namespace {
// The harbour scene's ships as the ship scene reads them.
CBattleShipList g_HarbourShips;
// The tilt of the town view's camera: a chart pixel upwards is 34 / 21 units of the scene.
constexpr float kTiltRatio = 21.0f / 34.0f;
}  // namespace

void CHarbourSea::SetupCoast(IHarbourSeaTown& town, CShipContainer* ships) {
  ReleaseCoast();
  m_iSceneMode = 0;
  if (g_pScene) {
    g_pScene->CreateScene(kSceneName);
    g_pScene->SelectScene(kSceneName);
  }
  m_bSetUp = true;
  CCV2ExtLoader* loader = GetExtLoader();
  // Yields null for every feature when no loader exists, so each optional part is then skipped.
  const auto feature = [loader](int index) { return loader ? loader->GetFeature(index) : nullptr; };
  const SOptionsBlock& options = GetOptions().Settings();
  const int waterDetail = options.waterDetail;

  CSeaBattle* battle = town.GetSeaBattle();
  // Tower positions are read only for a harbour battle; otherwise all entries are zero.
  ReadCannonPositions(town.IsHarbourBattle() ? battle : nullptr);
  char coastFile[128];
  // The coast file name is built from the town's stem and truncated to 127 characters.
  std::snprintf(coastFile, sizeof coastFile, kCoastFormat, town.GetTownStem().c_str());
  m_pCoast = static_cast<NVlkExt::ICoast*>(feature(NVlkExt::kFeatureCoast));
  // A coast file that is missing or damaged leaves the harbour without its coast.
  if (m_pCoast && !m_pCoast->Load(coastFile, kSurfImage)) m_pCoast = nullptr;

  CreateWaterSurface(false, battle != nullptr, waterDetail > 1);

  m_pShipScene = static_cast<NVlkExt::IShipScene*>(feature(NVlkExt::kFeatureShipScene));
  if (m_pShipScene) {
    g_HarbourShips.SetContainer(ships);
    NVlkExt::IShipList* list = town.GetShipList();
    // The town's own ship list comes first. Otherwise the shared list walks the given container,
    // and with neither the scene gets no ships.
    m_pShipScene->SetShips(list ? list : ships ? &g_HarbourShips : nullptr);
    m_pShipScene->SetDetail(options.shipDetail);
  }

  // Reflection needs both the loader option and water detail above 1; a failed setup drops it.
  if (loader && loader->GetBoolOption("REFLECTION") && waterDetail > 1) {
    m_pReflection = static_cast<NVlkExt::IReflectionTarget*>(feature(NVlkExt::kFeatureReflection));
    if (m_pReflection && !m_pReflection->Setup(kReflectionWidth, kReflectionHeight)) m_pReflection = nullptr;
  }

  if (waterDetail > 0) {
    m_pEnvironment = static_cast<NVlkExt::ISeaEnvironment*>(feature(NVlkExt::kFeatureSeaEnvironment));
    if (m_pEnvironment) {
      int32_t ox = 0, oy = 0;
      town.GetHarbourOrigin(ox, oy);
      // Integer arithmetic throughout, as the tiles are counted; 64 bits keep a hostile origin
      // from overflowing.
      const int64_t tileX = -int64_t{ox} / 160;
      // Example: ox 500 gives tileX -3, and oy 210 gives 210 * 34 / 21 = 340, so tileY 2, since
      // each division truncates toward zero.
      const int64_t tileY = (int64_t{oy} * 34 / 21) / 160;
      m_pEnvironment->Init(NVlkExt::ISeaEnvironment::kHarbour, town.GetMapNumber(), 27, 24, static_cast<int>(tileX),
                           static_cast<int>(tileY));
    }
  }

  // The town is told the sea is ready before the particle systems load and before the battle coast
  // is built.
  town.OnSeaReady();
  m_bReady = true;
  m_bBattleItemsShown = false;
  LoadParticleSystems(battle);

  if (m_pCoast) {
    if (town.IsHarbourBattle()) {
      int32_t ox = 0, oy = 0;
      town.GetHarbourOrigin(ox, oy);
      // The battle's coast collision is built from the coast mesh at the harbour origin. Obstacles
      // are then placed from the town seed, and each shoal is marked as a ship scene item, highest
      // index first and capped at kObstacleItems.
      if (battle) {
        battle->GetCoast().Build(m_pCoast->GetVertices(), m_pCoast->GetVertexStride(), m_pCoast->GetVertexCount(),
                                 static_cast<float>(ox), static_cast<float>(oy), town.GetHarbourDirection());
        battle->PlaceCoastObstacles(town.GetTownSeed());
        if (m_pShipScene) {
          const CArenaShoals& shoals = battle->GetShoals();
          // The rocks keep to their own items: the cannon positions' feet follow them.
          for (int i = std::min<int>(shoals.GetCount(), NVlkExt::IShipScene::kObstacleItems) - 1; i >= 0; --i)
            m_pShipScene->SetItem(i, true, shoals.GetX(static_cast<uint8_t>(i)), 0.0f, shoals.GetY(static_cast<uint8_t>(i)));
        }
        m_bBattleItemsShown = true;
      }
      m_fCoastX = static_cast<float>(ox);
      // Depth follows the camera tilt: oy 210 gives a coast z of -210 * 34 / 21 = -340.
      m_fCoastZ = -static_cast<float>(oy) / kTiltRatio;
    } else {
      m_fCoastX = m_fCoastZ = 0.0f;
    }
    m_pCoast->Place(m_fCoastX, m_fCoastZ);
  }
  // The counter and block table start cleared for each new coast.
  m_uCounter = 0;
  std::memset(m_aBlock, 0, sizeof m_aBlock);
}

// Only slots holding a ship in the tower state give a position; every other slot is set to 0, 0.
void CHarbourSea::ReadCannonPositions(const CSeaBattle* battle) {
  for (int i = 0; i < kCannonPositions; ++i) {
    const CShipLocal* ship = battle ? battle->GetShip(static_cast<uint8_t>(i)) : nullptr;
    const bool tower = ship && ship->GetState() == SEASHIP_TOWER;
    m_aCannons[i][0] = tower ? ship->GetX() : 0.0f;
    m_aCannons[i][1] = tower ? ship->GetY() : 0.0f;
  }
}

// Selects the scene before releasing its parts. It clears every ship scene item (kItems, not just
// the obstacles) and detaches the shared list from the container. The scene is deleted last.
void CHarbourSea::ReleaseCoast() {
  if (!m_bSetUp) return;
  if (g_pScene) g_pScene->SelectScene(kSceneName);
  ReleaseWaterSurface();
  ReleaseParticleSystems();
  if (m_pReflection) m_pReflection->Release();
  if (m_pEnvironment) m_pEnvironment->Release();
  if (m_pShipScene) {
    for (int i = 0; i < NVlkExt::IShipScene::kItems; ++i) m_pShipScene->SetItem(i, false, 0, 0, 0);
    m_pShipScene->ReleaseScene();
  }
  if (m_pCoast) m_pCoast->Release();
  g_HarbourShips.SetContainer(nullptr);
  m_pReflection = nullptr;
  m_pEnvironment = nullptr;
  m_pShipScene = nullptr;
  m_pCoast = nullptr;
  m_bReady = m_bBattleItemsShown = m_bSetUp = false;
  if (g_pScene) g_pScene->DeleteScene(kSceneName);
}

void CHarbourSea::Step() {
  if (m_pCoast) m_pCoast->Step();
}

void CHarbourSea::Draw() {
  if (m_pShipScene) m_pShipScene->RenderPass(NVlkExt::IShipScene::kPassShips, 0);
}

// Built on first call and shared by every caller afterwards.
CHarbourSea& GetHarbourSea() {
  static CHarbourSea sea;
  return sea;
}
