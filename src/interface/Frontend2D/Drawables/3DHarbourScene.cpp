#include "Frontend2D/Drawables/3DHarbourScene.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "Base/ExtLoader.h"
#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "kestrand/Logging.h"
#include "plexa/RenderData.h"
#include "vlkext/Features.h"
#include "win/Time.h"

namespace {
// Every harbour scene gets a name of its own, for the whole run.
uint32_t g_uSceneCounter = 0;
std::function<uint32_t()> g_fnClock;

const char* const kSceneFile = "Hauptmenu.xml";
const char* const kGullFile = "moeve/Moeve8.xml";
const char* const kFireFile = "CV2Particle/MainMenueFire.txt";
const char* const kWaterFile = "CV2Water/MainMenue.dat";

template <class T>
T* Feature(int index) {
  return static_cast<T*>(GetExtLoader()->GetFeature(index));
}

// The engine's current scene is changed for a while and then selected again.
class CSceneSwitch {
 public:
  explicit CSceneSwitch(const std::string& scene) : m_previous(g_pScene->GetCurrentSceneName()) {
    g_pScene->SelectScene(scene.c_str());
  }
  ~CSceneSwitch() { g_pScene->SelectScene(m_previous.c_str()); }
  CSceneSwitch(const CSceneSwitch&) = delete;
  CSceneSwitch& operator=(const CSceneSwitch&) = delete;

 private:
  std::string m_previous;
};
}  // namespace

const char* const C3DHarbourScene::kClassName = "C3DHarbourScene";

C3DHarbourScene::C3DHarbourScene(std::string name, NPlexa::CObject* parent, int id)
    : NPlexa::CStatic(std::move(name), parent, id) {}

C3DHarbourScene::~C3DHarbourScene() {
  // A control freed without its destroy event must not leave its scene in the engine.
  if (HasScene()) C3DHarbourScene::DestroyScene();
}

void C3DHarbourScene::SetClockSource(std::function<uint32_t()> clock) { g_fnClock = std::move(clock); }

uint32_t C3DHarbourScene::Now() { return g_fnClock ? g_fnClock() : win::GetTickCount(); }

void C3DHarbourScene::OnCreate() { CreateScene(); }

void C3DHarbourScene::OnDestroy() { DestroyScene(); }

void C3DHarbourScene::CreateScene() {
  if (HasScene()) DestroyScene();
  if (!g_pScene || !g_pRenderer3D) return;
  m_pGull = nullptr;
  m_sSceneName = "C3DHarbourScene" + std::to_string(g_uSceneCounter++);
  g_pScene->CreateScene(m_sSceneName.c_str());
  try {
    CSceneSwitch own(m_sSceneName);
    NSkarnel::INode* root = g_pScene->GetRootNode();
    // A damaged scene file leaves the control without a scene: the painted harbour shows.
    if (!g_pScene->LoadSceneFile(kSceneFile, root)) throw g_pSkarnelExceptions->CreateGenericText(
        10, "C3DHarbourScene::CreateScene - the scene file does not load", __FILE__, __LINE__);
    m_pCamera.Find(root, "cameraShape1");

    CCV2ExtLoader* ext = GetExtLoader();
    m_pWater = Feature<NVlkExt::IWaterSurface>(NVlkExt::kFeatureWater);
    if (m_pWater) {
      const bool compatible = ext->GetBoolOption("REFLECTION_COMPATIBILITY");
      const bool ready = compatible ? m_pWater->Setup(12.0f, 16, 16, kWaterFile, 1) : m_pWater->Setup(12.0f, 8, 8, kWaterFile, 0);
      // Water whose settings do not load is left out like missing water.
      if (!ready) m_pWater = nullptr;
    }
    if (ext->GetBoolOption("REFLECTION")) {
      m_pReflection = Feature<NVlkExt::IReflectionTarget>(NVlkExt::kFeatureReflection);
      if (m_pReflection && !m_pReflection->Setup(1024, 512)) m_pReflection = nullptr;
    }
    root->Prepare();
    g_pScene->UpdateObjects();

    m_pParticles = Feature<NVlkExt::IParticleRenderer>(NVlkExt::kFeatureParticles);
    if (m_pParticles && !m_pParticles->Init()) m_pParticles = nullptr;
    if (auto* loader = Feature<NVlkExt::IParticleLoader>(NVlkExt::kFeatureParticleLoader))
      m_pFireDefinition = loader->Load(kFireFile);
    VlkAutoPtr<NSkarnel::kInterfaceAnimated, NSkarnel::IAnimatedObject> beacon;
    beacon.Find(root, "leuchtfeuerShape");
    const glm::vec3 fire(beacon->GetWorldTransform()[3]);
    if (m_pFireDefinition) m_pFireEmitter = m_pFireDefinition->CreateEmitter(fire.x - 0.02f, fire.y + 0.05f, fire.z, 1.0f);

    m_uGullTime = Now();
    m_uStepClock = m_uGullTime;
    g_pRenderer3D->Prepare();
  } catch (NSkarnel::IBaseException* e) {
    // The report names where the engine raised it; the control goes on
    // without a scene instead of taking the menu down.
    e->Report(__FILE__, __LINE__);
    e->Release();
    DestroyScene();
  }
}

void C3DHarbourScene::DestroyScene() {
  RemoveGull();
  if (m_pFireDefinition) {
    if (m_pFireEmitter && m_pFireDefinition->HasEmitter(m_pFireEmitter)) m_pFireDefinition->RemoveEmitter(m_pFireEmitter);
    if (auto* loader = Feature<NVlkExt::IParticleLoader>(NVlkExt::kFeatureParticleLoader)) loader->Release(m_pFireDefinition);
  }
  m_pFireDefinition = nullptr;
  m_pFireEmitter = nullptr;
  if (m_pWater) m_pWater->Release();
  m_pWater = nullptr;
  if (m_pReflection) m_pReflection->Release();
  m_pReflection = nullptr;
  if (HasScene() && g_pScene) {
    { CSceneSwitch own(m_sSceneName); }
    m_pCamera.Reset();
    g_pScene->DeleteScene(m_sSceneName.c_str());
  }
  m_pCamera.Reset();
  m_sSceneName.clear();
  if (m_pParticles) m_pParticles->Release();
  m_pParticles = nullptr;
}

void C3DHarbourScene::SpawnGull() {
  CSceneSwitch own(m_sSceneName);
  char path[16];
  std::snprintf(path, sizeof path, "moeve_0%d", InterfaceRandom().Next() % 5);
  try {
    VlkAutoPtr<NSkarnel::kInterfaceAnimated, NSkarnel::IAnimatedObject> pathNode;
    pathNode.Find(g_pScene->GetRootNode(), path);
    const glm::mat4 identity(1.0f);
    VlkAutoPtr<NSkarnel::kInterfaceAnimated, NSkarnel::IAnimatedObject> gull;
    gull.CreateNamed("moevenanimation", static_cast<NSkarnel::INode*>(pathNode.Get()), &identity, &identity);
    m_pGull = gull.Get();
    if (m_pGull) g_pScene->LoadSceneFile(kGullFile, m_pGull);
    m_uGullTime = Now();
    pathNode->SetLoop(1);
    pathNode->Play(1);
  } catch (NSkarnel::IBaseException* e) {
    // A missing path means no gull this time; the next one is due a gull's life later.
    e->Report(__FILE__, __LINE__);
    e->Release();
    m_uGullTime = Now();
  }
}

void C3DHarbourScene::RemoveGull() {
  if (m_pGull && g_pScene && HasScene()) {
    CSceneSwitch own(m_sSceneName);
    g_pScene->DeleteObject(m_pGull);
  }
  m_pGull = nullptr;
}

void C3DHarbourScene::OnDraw(NPlexa::CRenderData& render) {
  NPlexa::CDrawable::OnDraw(render);
  if (!HasScene() || !g_pRenderer) return;
  NSkarnel::IRenderer2D* renderer2D = render.Renderer();
  // What the 2D renderer has batched must reach the device before the scene draws over it.
  renderer2D->End2D();
  NSkarnel::Viewport screen;
  g_pRenderer->GetViewport(&screen);
  struct SRestart {
    NSkarnel::Viewport screen;
    NSkarnel::IRenderer2D* renderer2D;
    ~SRestart() {
      g_pRenderer->SetViewport(screen);
      renderer2D->Begin2D();
    }
  } restart{screen, renderer2D};
  OnDraw();
}

void C3DHarbourScene::OnDraw() {
  if (!HasScene() || !g_pScene || !g_pRenderer || !g_pRenderer3D) return;
  const NPlexa::CPoint at = AbsPos();
  NSkarnel::Viewport viewport;
  viewport.x = static_cast<uint32_t>(std::max(0, at.x));
  viewport.y = static_cast<uint32_t>(std::max(0, at.y));
  viewport.width = static_cast<uint32_t>(std::abs(Rect().Width()));
  viewport.height = static_cast<uint32_t>(std::abs(Rect().Height()));
  viewport.minZ = 0.0f;
  viewport.maxZ = 1.0f;

  // Water and fire advance in fixed steps of 40 ms; a backlog of more than a second is dropped.
  const uint32_t now = Now();
  for (;;) {
    const uint32_t behind = now - m_uStepClock;
    if (static_cast<int32_t>(behind) <= static_cast<int32_t>(kStepMilliseconds)) break;
    if (behind > kMaxBacklog) m_uStepClock = now;
    m_uStepClock += kStepMilliseconds;
    if (m_pWater) m_pWater->Step();
    if (m_pParticles) m_pParticles->Step();
  }

  // A gull flies a gull's life; the next one follows after a random moment.
  if (Now() - m_uGullTime > kGullLife && m_pGull) RemoveGull();
  const uint32_t gap = static_cast<uint32_t>(InterfaceRandom().Next() & 255);
  if (static_cast<int32_t>(now - (m_uGullTime + kGullLife + gap)) > 0) SpawnGull();

  g_pRenderer->SetViewport(viewport);
  // Only the depth: where the scene has no geometry the painted harbour stays.
  const float far = 1.0f;
  g_pRenderer->Clear(NSkarnel::kClearZBuffer, 0, nullptr, 0, &far, 0);
  try {
    CSceneSwitch own(m_sSceneName);
    g_pRenderer3D->SetTransform(NSkarnel::kTransformView, m_pCamera->GetViewMatrix(0.1f));
    g_pRenderer3D->SetTransform(NSkarnel::kTransformProjection, m_pCamera->GetProjectionMatrix());
    if (m_pReflection) {
      m_pReflection->BeginPass(glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
      g_pRenderer3D->RenderNodeTree(g_pScene->GetRootNode());
      m_pReflection->EndPass();
      if (m_pWater && m_pReflection->GetTexture())
        m_pWater->SetReflection(m_pReflection->GetTexture(), m_pReflection->GetTextureMatrix());
    }
    g_pRenderer3D->RenderFromCamera(m_pCamera.Get());
    if (m_pParticles) m_pParticles->Render();
  } catch (NSkarnel::IBaseException* e) {
    e->AddLocation(__FILE__, __LINE__);
    throw;
  }
}
