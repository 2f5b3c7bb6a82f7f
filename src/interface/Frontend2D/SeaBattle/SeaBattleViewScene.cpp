// The engine's side of the sea-battle view: the extension objects it makes for the bound battle,
// steps on the 40 ms clock, draws in the reflection and the main pass, and releases. Every
// extension object is optional: a feature the extension does not offer leaves its part out.

#include <algorithm>
#include <glm/vec3.hpp>

#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "Frontend2D/SeaBattle/BattleShipList.h"
#include "Frontend2D/SeaBattle/ParticleSet.h"
#include "Frontend2D/SeaBattle/SeaBattleView.h"
#include "Frontend2D/SeaBattle/WaterSurface.h"
#include "SeaBattle/SeaBattle.h"
#include "Simulation/Options.h"
#include "skarnel/Renderer3D.h"
#include "vlkext/Features.h"

struct CSeaBattleView::SScene {
  NVlkExt::IShipScene* ships = nullptr;
  NVlkExt::IFlyObject* fly = nullptr;
  NVlkExt::IReflectionTarget* reflection = nullptr;
  NVlkExt::ISeaEnvironment* environment = nullptr;
  NVlkExt::IWhitecaps* whitecaps = nullptr;
  CBattleShipList shipList;
};

namespace {
template <class T>
T* Feature(int index) {
  CCV2ExtLoader* ext = GetExtLoader();
  return ext ? static_cast<T*>(ext->GetFeature(index)) : nullptr;
}
// The obstacle items the ship scene shows (the shoals and rocks of the arena).
constexpr int kItems = 8;
}  // namespace

void CSeaBattleView::SetupScene(CSeaBattle* battle) {
  ReleaseScene();
  m_scene = new SScene;
  SScene& s = *m_scene;
  const int waterDetail = GetOptions().Settings().waterDetail;
  CCV2ExtLoader* ext = GetExtLoader();
  if (ext && ext->GetBoolOption("REFLECTION") && waterDetail > 1) {
    s.reflection = Feature<NVlkExt::IReflectionTarget>(NVlkExt::kFeatureReflection);
    if (s.reflection && !s.reflection->Setup(kReflectionWidth, kReflectionHeight)) s.reflection = nullptr;
  }
  CreateWaterSurface(true, true, waterDetail > 1);
  s.ships = Feature<NVlkExt::IShipScene>(NVlkExt::kFeatureShipScene);
  if (s.ships) {
    if (battle) s.shipList.SetContainer(&battle->GetShipContainer());
    s.ships->SetShips(&s.shipList);
    s.ships->SetDetail(GetOptions().Settings().shipDetail);
  }
  if (waterDetail > 0) {
    s.environment = Feature<NVlkExt::ISeaEnvironment>(NVlkExt::kFeatureSeaEnvironment);
    if (s.environment) s.environment->Init(battle ? battle->GetSeaVariant() : 0, -1, 0, 0, 0, 0);
  }
  LoadParticleSystems(battle);
  if (waterDetail > 0) {
    s.whitecaps = Feature<NVlkExt::IWhitecaps>(NVlkExt::kFeatureWhitecaps);
    if (s.whitecaps) s.whitecaps->Init(5, 15, 5);
  }
  if (battle && s.ships) {
    const CArenaShoals& shoals = battle->GetShoals();
    for (int i = std::min<int>(shoals.GetCount(), kItems) - 1; i >= 0; --i)
      s.ships->SetItem(i, true, shoals.GetX(uint8_t(i)), 0.0f, shoals.GetY(uint8_t(i)));
  }
}

void CSeaBattleView::ReleaseScene() {
  if (!m_scene) return;
  SScene& s = *m_scene;
  if (s.ships) {
    for (int i = 0; i < kItems; ++i) s.ships->SetItem(i, false, 0.0f, 0.0f, 0.0f);
    s.ships->ReleaseScene();
  }
  ReleaseWaterSurface();
  if (s.reflection) s.reflection->Release();
  if (s.fly) s.fly->Release();
  if (s.environment) s.environment->Release();
  if (s.whitecaps) s.whitecaps->Release();
  ReleaseParticleSystems();
  delete m_scene;
  m_scene = nullptr;
}

void CSeaBattleView::StartFlyObject() {
  if (!m_scene || m_scene->fly) return;
  m_scene->fly = Feature<NVlkExt::IFlyObject>(NVlkExt::kFeatureFly);
  if (m_scene->fly) m_scene->fly->Start();
}

void CSeaBattleView::StepScene() {
  if (CWaterSurface* water = GetWaterSurface()) water->Step();
  if (m_scene && m_scene->fly) m_scene->fly->Step();
  StepParticles();
  if (m_scene && m_scene->whitecaps) m_scene->whitecaps->Step();
}

void CSeaBattleView::RenderScene(bool) {
  if (!m_scene) return;
  SScene& s = *m_scene;
  CWaterSurface* water = GetWaterSurface();
  if (s.reflection && g_pRenderer3D) {
    s.reflection->BeginPass(glm::vec3(0, 0, 0), glm::vec3(0, 1, 0));
    if (s.ships) {
      // The mirrored ships only where the water is: the hulls' mask first, then the mirror.
      if (water) water->PrepareReflection();
      NSkarnel::IRenderer3D& r = *g_pRenderer3D;
      const uint32_t zFunc = r.GetRenderState(NSkarnel::kStateZFunc);
      const uint32_t stencilFunc = r.GetRenderState(NSkarnel::kStateStencilFunc);
      r.SetRenderState(NSkarnel::kStateZFunc, NSkarnel::kCmpGreaterEqual);
      r.SetRenderState(NSkarnel::kStateStencilEnable, 1);
      r.SetRenderState(NSkarnel::kStateStencilPass, NSkarnel::kStencilReplace);
      r.SetRenderState(NSkarnel::kStateStencilRef, 1);
      s.ships->RenderPass(NVlkExt::IShipScene::kPassMask, 1);
      r.SetRenderState(NSkarnel::kStateZFunc, zFunc);
      r.SetRenderState(NSkarnel::kStateStencilFunc, NSkarnel::kCmpEqual);
      s.ships->RenderPass(NVlkExt::IShipScene::kPassMask, 1);
      r.SetRenderState(NSkarnel::kStateStencilEnable, 0);
      r.SetRenderState(NSkarnel::kStateStencilFunc, stencilFunc);
      r.SetRenderState(NSkarnel::kStateStencilRef, 0);
      r.SetRenderState(NSkarnel::kStateZFunc, NSkarnel::kCmpAlways);
      r.SetRenderState(NSkarnel::kStateCullMode, NSkarnel::kCullClockwise);
      s.ships->RenderPass(NVlkExt::IShipScene::kPassMirrored, 1);
      r.SetRenderState(NSkarnel::kStateCullMode, NSkarnel::kCullCounterClockwise);
      DrawParticles();
      r.SetRenderState(NSkarnel::kStateZFunc, zFunc);
    }
    s.reflection->EndPass();
  }
  if (s.environment) s.environment->Render();
  if (water) water->Draw(s.reflection);
  // The see-through rings over the sea they lie on (the frame's colour is not always cleared).
  if (s.ships) s.ships->RenderPass(NVlkExt::IShipScene::kPassMarkers, 0);
  // The whitecaps are see-through foam lying on the water: drawn before it, the opaque sea
  // would cover them.
  if (s.whitecaps) s.whitecaps->Render();
  if (s.ships) s.ships->RenderPass(NVlkExt::IShipScene::kPassShips, 0);
  if (s.fly) s.fly->Render();
  DrawParticles();
}
