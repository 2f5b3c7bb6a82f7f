/*
 * Builds the engine extension: one object that owns every render feature, builds them over the
 * engine's interfaces and the shared particle loader and renderer, reads the options, and hands
 * out features by slot number. GetFeature gives a slot only while the engine's interfaces are
 * present and the device serial is not 0. The reflection slot also follows its option on each
 * call. CV2Extension makes the object and ReleaseExtension frees it.
 */
#include "vlkext/Extension.h"

#include "skarnel/DrawContext.h"
#include "vlkext/Coast.h"
#include "vlkext/Features.h"
#include "vlkext/Options.h"
#include "vlkext/ParticleLoader.h"
#include "vlkext/ParticleRenderer.h"
#include "vlkext/ReflectionTarget.h"
#include "vlkext/SeaChartTiles.h"
#include "vlkext/SeaFeatures.h"
#include "vlkext/ShipScene.h"
#include "vlkext/WaterSurface.h"

namespace NVlkExt {
namespace {
class CExtension final : public IExtension {
 public:
  // Members are built in the order they are declared below, not the order listed here.
  // m_particleLoader comes before m_particles, and both come before m_balls, m_whitecaps and
  // m_coast, which hold references to them. Reordering the declarations would hand those features
  // references to objects not yet built.
  CExtension(NSkarnel::IRenderer* renderer, NSkarnel::IRenderer2D* renderer2D, NSkarnel::IRenderer3D* renderer3D,
             NSkarnel::ITextureManager* textures, NSkarnel::IScene* scene)
      : m_chart(renderer2D, textures),
        m_ships(scene, renderer, renderer3D),
        m_water(scene, renderer3D),
        m_reflection(renderer, renderer3D),
        m_particles(m_particleLoader, renderer3D),
        m_balls(m_particleLoader, m_particles),
        m_whitecaps(m_particles),
        m_environment(scene, renderer3D),
        m_fly(scene, renderer3D),
        m_coast(m_particles),
        m_drawable(renderer && renderer3D && scene) {
    // The options are read only after every feature is built, so no feature can see them while it
    // is being constructed.
    m_options.Load(COptions::DefaultPath());
  }
  ~CExtension() override = default;

  // The features draw: without a device that draws (or without the engine's interfaces) every
  // slot is empty. Reflection is also empty while the option "REFLECTION" is off.
  void* GetFeature(int index) override {
    // m_drawable needs renderer, renderer3D and scene; renderer2D and textures are not checked.
    // The device serial is checked on every call, so a serial of 0 empties every slot even after a
    // successful start.
    if (!m_drawable || NSkarnel::DeviceSerial() == 0) return nullptr;
    switch (index) {
      case kFeatureSeaChart:
        return static_cast<ISeaChart*>(&m_chart);
      case kFeatureShipScene:
        return static_cast<IShipScene*>(&m_ships);
      case kFeatureWater:
        return static_cast<IWaterSurface*>(&m_water);
      case kFeatureCoast:
        return static_cast<ICoast*>(&m_coast);
      case kFeatureFly:
        return static_cast<IFlyObject*>(&m_fly);
      case kFeatureSeaEnvironment:
        return static_cast<ISeaEnvironment*>(&m_environment);
      case kFeatureBallRenderer:
        return static_cast<IBallRenderer*>(&m_balls);
      case kFeatureWhitecaps:
        return static_cast<IWhitecaps*>(&m_whitecaps);
      case kFeatureReflection:
        // The option is read on each call, so switching it off empties the slot from the next call
        // on.
        return m_options.GetBool("REFLECTION") ? static_cast<IReflectionTarget*>(&m_reflection) : nullptr;
      case kFeatureParticles:
        return static_cast<IParticleRenderer*>(&m_particles);
      case kFeatureParticleLoader:
        return static_cast<IParticleLoader*>(&m_particleLoader);
      default:
        return nullptr;
    }
  }
  // The device's objects survive a reset of its size or mode: nothing to free or remake.
  void ExitResources() override {}
  void InitResources() override {}
  int GetIntOption(const char* name) override { return m_options.GetInt(name); }
  bool GetBoolOption(const char* name) override { return m_options.GetBool(name); }

 private:
  COptions m_options;
  CSeaChartTiles m_chart;
  CShipScene m_ships;
  CWaterSurface m_water;
  CReflectionTarget m_reflection;
  CParticleLoader m_particleLoader;
  CParticleRenderer m_particles;
  CBallRenderer m_balls;
  CWhitecaps m_whitecaps;
  CSeaEnvironment m_environment;
  CFlyObject m_fly;
  CCoast m_coast;
  bool m_drawable;
};
}  // namespace

IExtension* CV2Extension(NSkarnel::IExceptionFactory*, NSkarnel::IRenderer* renderer, NSkarnel::IRenderer2D* renderer2D,
                         NSkarnel::IRenderer3D* renderer3D, NSkarnel::ITextureManager* textures, NSkarnel::IScene* scene) {
  // The exception factory is not used; every call makes a new object.
  return new CExtension(renderer, renderer2D, renderer3D, textures, scene);
}

// The cast is needed because IExtension's destructor is protected, so only pointers that came from
// CV2Extension may be passed here.
void ReleaseExtension(IExtension* extension) { delete static_cast<CExtension*>(extension); }

}  // namespace NVlkExt
