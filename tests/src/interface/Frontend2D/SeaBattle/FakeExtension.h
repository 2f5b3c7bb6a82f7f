/*
 * Gives each sea feature of the engine extension a fake that logs its calls into one log held by
 * CFakeExtension. CFakeExtension hands the fakes out by feature index, unless a feature is marked
 * absent. CFakeExtensionTest swaps the fake in as the game's loader for a fixture's lifetime and
 * then restores the previous one. Since() cuts the log from a given entry on. Tests steer failures
 * and answers through public fields such as setupResult, loadResult, missing, picked, vertices and
 * stride.
 */
#pragma once
// An engine extension of recording features for the sea's effects: every call is written to
// one log in the order it came, so a test reads what was set up, released and emitted, and in
// which order. The extension is installed as the game's loader while the fixture lives.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "Base/ExtLoader.h"
#include "vlkext/Extension.h"
#include "vlkext/Features.h"

namespace seatest {

using Log = std::vector<std::string>;

// Every argument travels as a double, so each conversion must be %g or another floating-point
// form; ints and bools are converted on the way, so Format("x %g", 3) gives "x 3". Conversions
// past the fifth have no argument, and output is cut at 159 characters.
inline std::string Format(const char* format, double a = 0, double b = 0, double c = 0, double d = 0, double e = 0) {
  char text[160];
  std::snprintf(text, sizeof text, format, a, b, c, d, e);
  return text;
}

class CFakeWater final : public NVlkExt::IWaterSurface {
 public:
  explicit CFakeWater(Log& log) : m_log(log) {}
  bool Setup(float size, int w, int h, const char* file, int flag) override {
    // The file name is spliced between two Format calls because Format passes only doubles.
    m_log.push_back(Format("water.Setup %g %g %g ", size, w, h) + file + Format(" %g", flag));
    // Lets a test make the water's setup fail after the call has been logged.
    return setupResult;
  }
  void Step() override { m_log.push_back("water.Step"); }
  // Only the texture id is logged; the matrix is ignored.
  void SetReflection(uint32_t texture, const glm::mat4&) override { m_log.push_back(Format("water.SetReflection %g", texture)); }
  void Release() override { m_log.push_back("water.Release"); }
  void SetDetail(bool on) override { m_log.push_back(Format("water.SetDetail %g", on)); }
  void SetColour(float r, float g, float b) override { m_log.push_back(Format("water.SetColour %g %g %g", r, g, b)); }
  void SetRipple(int slot, float x, float y, float z, float s) override {
    // The strength is logged with three decimals, unlike the other values, which use %g.
    m_log.push_back(Format("water.SetRipple %g %g %g %g %.3f", slot, x, y, z, s));
  }
  void Render() override { m_log.push_back("water.Render"); }
  // Not logged, so these calls never appear in the log.
  void SetCentre(float, float) override {}
  bool setupResult = true;

 private:
  Log& m_log;
};

class CFakeDefinition final : public NVlkExt::IParticleDefinition {
 public:
  CFakeDefinition(Log& log, std::string name) : m_log(log), name(std::move(name)) {}
  NVlkExt::IParticleEmitter* CreateEmitter(float x, float y, float z, float scale) override {
    m_log.push_back(name + Format(".Emit %g %g %g %g", x, y, z, scale));
    // Every emitter from one definition is the same address, that of the int member. The fake
    // never reads through it: HasEmitter answers true for any pointer, and RemoveEmitter does
    // nothing.
    return reinterpret_cast<NVlkExt::IParticleEmitter*>(&m_emitter);
  }
  bool HasEmitter(NVlkExt::IParticleEmitter*) override { return true; }
  void RemoveEmitter(NVlkExt::IParticleEmitter*) override {}
  bool AddMotion(NVlkExt::IParticleEmitter*, float dx, float dy, float dz) override {
    m_log.push_back(name + Format(".AddMotion %.3f %.3f %.3f", dx, dy, dz));
    return true;
  }

 private:
  Log& m_log;
  int m_emitter = 0;

 public:
  std::string name;
};

class CFakeLoader final : public NVlkExt::IParticleLoader {
 public:
  explicit CFakeLoader(Log& log) : m_log(log) {}
  NVlkExt::IParticleDefinition* Load(const char* file) override {
    m_log.push_back(std::string("loader.Load ") + file);
    // The request is logged before the check, so a missing file still shows as a load.
    if (missing == file) return nullptr;
    std::string name = file;
    // The name is the text after the first '/' up to the first '.', so
    // "CV2Particle/Explosion1.txt" gives "Explosion1". Without a '/', find returns npos, and npos
    // + 1 wraps to 0, keeping the whole name.
    name = name.substr(name.find('/') + 1);
    name = name.substr(0, name.find('.'));
    // The loader owns each definition until the loader itself is destroyed. Release only logs, so
    // a released definition stays usable.
    m_definitions.push_back(std::make_unique<CFakeDefinition>(m_log, name));
    return m_definitions.back().get();
  }
  void Release(NVlkExt::IParticleDefinition* d) override {
    // Assumes the definition came from this loader's Load.
    m_log.push_back("loader.Release " + static_cast<CFakeDefinition*>(d)->name);
  }
  std::string missing;

 private:
  Log& m_log;
  std::vector<std::unique_ptr<CFakeDefinition>> m_definitions;
};

class CFakeParticles final : public NVlkExt::IParticleRenderer {
 public:
  explicit CFakeParticles(Log& log) : m_log(log) {}
  // The comma operator logs first, then returns true.
  bool Init() override { return m_log.push_back("particles.Init"), true; }
  void Step() override { m_log.push_back("particles.Step"); }
  void Render() override { m_log.push_back("particles.Render"); }
  void Release() override { m_log.push_back("particles.Release"); }

 private:
  Log& m_log;
};

class CFakeBalls final : public NVlkExt::IBallRenderer {
 public:
  explicit CFakeBalls(Log& log) : m_log(log) {}
  bool Init(const char* file, NVlkExt::IBallList* list) override {
    // Keeps the list handed in so a test can reach it later.
    balls = list;
    return m_log.push_back(std::string("balls.Init ") + file), true;
  }
  void Render() override { m_log.push_back("balls.Render"); }
  void Release() override { m_log.push_back("balls.Release"); }
  NVlkExt::IBallList* balls = nullptr;

 private:
  Log& m_log;
};

class CFakeShipScene final : public NVlkExt::IShipScene {
 public:
  explicit CFakeShipScene(Log& log) : m_log(log) {}
  bool DrawShipPicture(int, int, const NSkarnel::Viewport&) override { return false; }
  void StepBattle() override {}
  void SetShips(NVlkExt::IShipList* list) override {
    ships = list;
    // Logs only whether a list or a null pointer was passed.
    m_log.push_back(list ? "ships.SetShips list" : "ships.SetShips none");
  }
  void SetDetail(int level) override { m_log.push_back(Format("ships.SetDetail %g", level)); }
  void SetItem(int i, bool visible, float x, float h, float y) override {
    // The visibility flag prints as 0 or 1 through %g.
    m_log.push_back(Format("ships.SetItem %g %g %g %g %g", i, visible, x, h, y));
  }
  void RenderPass(int pass, int reflection) override { m_log.push_back(Format("ships.RenderPass %g %g", pass, reflection)); }
  void ReleaseScene() override { m_log.push_back("ships.ReleaseScene"); }
  // Answers the test's pick (picked: the id under every point) and keeps the point asked.
  bool PickObject(int x, int y, uint32_t& id) override {
    // The asked point is kept even when nothing is picked, and the id is left untouched in that
    // case.
    pickedAt = {x, y};
    if (picked) id = *picked;
    return picked.has_value();
  }
  NVlkExt::IShipList* ships = nullptr;
  std::optional<uint32_t> picked;
  std::pair<int, int> pickedAt{-1, -1};

 private:
  Log& m_log;
};

class CFakeCoast final : public NVlkExt::ICoast {
 public:
  explicit CFakeCoast(Log& log) : m_log(log) {}
  bool Load(const char* coast, const char* surf) override {
    m_log.push_back(std::string("coast.Load ") + coast + " " + surf);
    return loadResult;
  }
  void Place(float x, float z) override { m_log.push_back(Format("coast.Place %g %g", x, z)); }
  // Returns null when there are no vertices. The count divides by the stride with integer
  // division, so 216 floats at stride 3 give 72 vertices.
  const float* GetVertices() override { return vertices.empty() ? nullptr : vertices.data(); }
  uint32_t GetVertexStride() override { return stride; }
  uint32_t GetVertexCount() override { return static_cast<uint32_t>(vertices.size() / stride); }
  void Step() override { m_log.push_back("coast.Step"); }
  void Render() override {}
  void Release() override { m_log.push_back("coast.Release"); }
  bool loadResult = true;
  std::vector<float> vertices;
  uint32_t stride = 3;

 private:
  Log& m_log;
};

class CFakeReflection final : public NVlkExt::IReflectionTarget {
 public:
  explicit CFakeReflection(Log& log) : m_log(log) {}
  // The call is logged first; setupResult then decides whether setup succeeds.
  bool Setup(int w, int h) override { return m_log.push_back(Format("reflection.Setup %g %g", w, h)), setupResult; }
  void BeginPass(const glm::vec3&, const glm::vec3&) override {}
  void EndPass() override {}
  // A fixed texture id of 7 and an identity texture matrix.
  uint32_t GetTexture() override { return 7; }
  glm::mat4 GetTextureMatrix() override { return glm::mat4(1.0f); }
  void Release() override { m_log.push_back("reflection.Release"); }
  bool setupResult = true;

 private:
  Log& m_log;
};

class CFakeEnvironment final : public NVlkExt::ISeaEnvironment {
 public:
  explicit CFakeEnvironment(Log& log) : m_log(log) {}
  bool Init(int v, int t, int c, int r, int x, int y) override {
    // The line is split into two Format calls because one call takes only five values.
    m_log.push_back(Format("environment.Init %g %g %g %g %g", v, t, c, r, x) + Format(" %g", y));
    return true;
  }
  void Render() override {}
  void Release() override { m_log.push_back("environment.Release"); }

 private:
  Log& m_log;
};

class CFakeExtension final : public NVlkExt::IExtension {
 public:
  void* GetFeature(int index) override {
    // An index out of range, or one marked absent, gives null; valid indices without a fake fall
    // to the default case and also give null.
    if (index < 0 || index >= NVlkExt::kFeatureCount || absent[index]) return nullptr;
    switch (index) {
      case NVlkExt::kFeatureShipScene: return static_cast<NVlkExt::IShipScene*>(&ships);
      case NVlkExt::kFeatureWater: return static_cast<NVlkExt::IWaterSurface*>(&water);
      case NVlkExt::kFeatureCoast: return static_cast<NVlkExt::ICoast*>(&coast);
      case NVlkExt::kFeatureReflection: return static_cast<NVlkExt::IReflectionTarget*>(&reflection);
      case NVlkExt::kFeatureSeaEnvironment: return static_cast<NVlkExt::ISeaEnvironment*>(&environment);
      case NVlkExt::kFeatureParticles: return static_cast<NVlkExt::IParticleRenderer*>(&particles);
      case NVlkExt::kFeatureBallRenderer: return static_cast<NVlkExt::IBallRenderer*>(&balls);
      case NVlkExt::kFeatureParticleLoader: return static_cast<NVlkExt::IParticleLoader*>(&loader);
      default: return nullptr;
    }
  }
  void ExitResources() override {}
  void InitResources() override {}
  int GetIntOption(const char*) override { return 0; }
  // Only the "REFLECTION" option can be true, and only while reflectionOption is set; every
  // integer option reads 0.
  bool GetBoolOption(const char* name) override { return reflectionOption && std::string(name) == "REFLECTION"; }

  // Declared before the fakes, so it is constructed before they bind their references to it.
  Log log;
  // Indexed by feature number; all features are present until a test marks one absent.
  bool absent[NVlkExt::kFeatureCount] = {};
  bool reflectionOption = true;
  CFakeWater water{log};
  CFakeParticles particles{log};
  CFakeLoader loader{log};
  CFakeBalls balls{log};
  CFakeShipScene ships{log};
  CFakeCoast coast{log};
  CFakeReflection reflection{log};
  CFakeEnvironment environment{log};
};

// Installs a fake extension as the game's loader for the test's life.
class CFakeExtensionTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so ext exists before m_loader wraps it. The current
  // loader is saved into m_saved before it is replaced.
  CFakeExtensionTest() : m_loader(&ext), m_saved(GetExtLoader()) { GetExtLoader() = &m_loader; }
  ~CFakeExtensionTest() override { GetExtLoader() = m_saved; }
  // The log from the first entry that starts with the prefix on, or all of it.
  Log Since(const std::string& prefix) const {
    // rfind(prefix, 0) == 0 tests whether an entry starts with the prefix. When no entry matches,
    // the result is empty.
    for (size_t i = 0; i < ext.log.size(); ++i)
      if (ext.log[i].rfind(prefix, 0) == 0) return Log(ext.log.begin() + static_cast<long>(i), ext.log.end());
    return {};
  }

  CFakeExtension ext;

 private:
  CCV2ExtLoader m_loader;
  // The loader that was installed before this fixture, put back by the destructor.
  CCV2ExtLoader* m_saved;
};

}  // namespace seatest
