#include "skarnel/Skarnel.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "kestrand/Logging.h"
#include "skarnel/EngineAccess.h"
#include "skarnel/EngineException.h"
#include "skarnel/EngineRenderer.h"
#include "skarnel/EngineRenderer2D.h"
#include "skarnel/EngineRenderer3D.h"
#include "skarnel/EngineScene.h"
#include "skarnel/EngineTextureManager.h"
#include "skarnel/FrameDrawing.h"
#include "win/Window.h"

namespace NSkarnel {
namespace {
// The interfaces whose operations are still to come.
class CEngineUnused final : public IUnused {};

struct Engine {
  explicit Engine(bool nullDevice)
      : renderer(nullDevice), textures(factory), renderer2D(renderer, textures), scene(&factory, [this] {
          Viewport v;
          renderer.GetViewport(&v);
          return v;
        }),
        renderer3D(scene) {
    renderer.SetTextures(&textures);
  }
  CEngineExceptionFactory factory;
  CEngineRenderer renderer;
  CEngineTextureManager textures;
  CEngineRenderer2D renderer2D;
  CEngineScene scene;
  CEngineRenderer3D renderer3D;
  CEngineUnused unused;
};

// Deliberately not a static object: a host that ends without ExitSkarnel (after a crash
// report) must not have the device torn down at exit, after the window layer is gone.
Engine* g_engine = nullptr;
bool g_nullDevice = false;
bool g_framesDrawn = true;
std::function<uint32_t()> g_clock;
std::function<void(uint32_t)> g_sleep;

template <class T>
void HandOut(T** out, T* object) {
  if (out) *out = object;
}
}  // namespace

int EnterSkarnel(uint32_t, uint32_t, int, int, IExceptionFactory** factory, IRenderer** renderer,
                 IRenderer2D** renderer2D, IRenderer3D** renderer3D, ITextureManager** textures, IScene** scene,
                 IUnused** unused, int) {
  if (!g_engine) {
    if (!g_nullDevice && !win::InitVideo()) {
      NKestrand::Log().Printf(0, "Skarnel: no video: %s\n", win::VideoError().c_str());
      return 0;
    }
    g_engine = new Engine(g_nullDevice);
    g_engine->scene.Clock().SetSource(g_clock, g_sleep);
  }
  Engine& e = *g_engine;
  HandOut<IExceptionFactory>(factory, &e.factory);
  HandOut<IRenderer>(renderer, &e.renderer);
  HandOut<IRenderer2D>(renderer2D, &e.renderer2D);
  HandOut<IRenderer3D>(renderer3D, &e.renderer3D);
  HandOut<ITextureManager>(textures, &e.textures);
  HandOut<IScene>(scene, &e.scene);
  HandOut<IUnused>(unused, &e.unused);
  return 1;
}

void ExitSkarnel() {
  delete g_engine;  // the renderer releases a device still held
  g_engine = nullptr;
  CEngineException::FreeHandled();
}

CEngineRenderer* RunningRenderer() { return g_engine ? &g_engine->renderer : nullptr; }
CEngineScene* RunningScene() { return g_engine ? &g_engine->scene : nullptr; }
CEngineRenderer3D* RunningRenderer3D() { return g_engine ? &g_engine->renderer3D : nullptr; }

void UseNullDevice(bool on) { g_nullDevice = on; }

// CORVALA_DRAW_EVERY_FRAME=1 keeps every frame drawn: the way to tell whether a test's fault
// comes from the frames it does not draw.
void SetFramesDrawn(bool on) {
  static const bool s_always = [] {
    const char* value = std::getenv("CORVALA_DRAW_EVERY_FRAME");
    return value && *value && std::string(value) != "0";
  }();
  g_framesDrawn = on || s_always;
}
bool FramesDrawn() { return g_framesDrawn; }

void SetClockSource(std::function<uint32_t()> clock, std::function<void(uint32_t)> sleep) {
  g_clock = std::move(clock);
  g_sleep = std::move(sleep);
  if (g_engine) g_engine->scene.Clock().SetSource(g_clock, g_sleep);
}

}  // namespace NSkarnel
