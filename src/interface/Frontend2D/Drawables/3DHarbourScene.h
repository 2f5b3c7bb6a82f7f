#pragma once
// The live 3D harbour behind the start menu: an engine scene drawn inside the control's
// rectangle over the painted harbour, with water that mirrors it, a beacon fire of particles and
// now and then a gull flying across. The control builds its own engine scene when it is created
// and tears it down when it goes.

#include <cstdint>
#include <functional>
#include <string>

#include "Base/EngineHost.h"
#include "plexa/Static.h"

namespace NVlkExt {
class IWaterSurface;
class IReflectionTarget;
class IParticleRenderer;
class IParticleDefinition;
class IParticleEmitter;
}  // namespace NVlkExt

class C3DHarbourScene : public NPlexa::CStatic {
 public:
  static const char* const kClassName;  // "C3DHarbourScene"
  static constexpr uint32_t kStepMilliseconds = 40;
  static constexpr uint32_t kMaxBacklog = 1000;
  static constexpr uint32_t kGullLife = 9600;

  explicit C3DHarbourScene(std::string name = "", NPlexa::CObject* parent = nullptr,
                           int id = NPlexa::CDrawable::ID_NONE);
  ~C3DHarbourScene() override;

  const char* ClassName() const override { return kClassName; }
  // The library's draw event: the 2D drawing so far reaches the device, the scene draws over
  // it, and the 2D drawing starts again on the viewport it had. The static's own image is
  // not drawn.
  void OnDraw(NPlexa::CRenderData& render) override;
  // Draws the scene into the control's rectangle. An engine exception raised while drawing
  // passes on with the control's source location added.
  void OnDraw();
  void OnCreate() override;
  void OnDestroy() override;
  void OnDeviceReset() {}

  // Builds the engine scene. A scene file that does not load or a node that is missing leaves
  // the control without a scene (the painted harbour shows); the fault is in the log.
  virtual void CreateScene();
  virtual void DestroyScene();

  bool HasScene() const { return !m_sSceneName.empty(); }
  const std::string& SceneName() const { return m_sSceneName; }
  NSkarnel::IAnimatedObject* Gull() const { return m_pGull; }
  uint32_t GullTime() const { return m_uGullTime; }
  uint32_t StepClock() const { return m_uStepClock; }
  NVlkExt::IWaterSurface* Water() const { return m_pWater; }
  NVlkExt::IReflectionTarget* Reflection() const { return m_pReflection; }
  NVlkExt::IParticleRenderer* Particles() const { return m_pParticles; }
  NVlkExt::IParticleEmitter* FireEmitter() const { return m_pFireEmitter; }
  NSkarnel::ICamera* Camera() const { return m_pCamera.Get(); }

  // The millisecond clock (GetTickCount unless a test replaces it; empty restores it).
  static void SetClockSource(std::function<uint32_t()> clock);

 private:
  void SpawnGull();
  void RemoveGull();
  static uint32_t Now();

  VlkAutoPtr<NSkarnel::kInterfaceCamera, NSkarnel::ICamera> m_pCamera;
  NVlkExt::IWaterSurface* m_pWater = nullptr;
  NVlkExt::IReflectionTarget* m_pReflection = nullptr;
  uint32_t m_uStepClock = 0;
  std::string m_sSceneName;
  NVlkExt::IParticleRenderer* m_pParticles = nullptr;
  NVlkExt::IParticleDefinition* m_pFireDefinition = nullptr;
  NVlkExt::IParticleEmitter* m_pFireEmitter = nullptr;
  NSkarnel::IAnimatedObject* m_pGull = nullptr;
  uint32_t m_uGullTime = 0;
};
