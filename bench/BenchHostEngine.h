#pragma once
// The engine host's interfaces for the benchmarks that bring up the game screen: the engine
// entered as the program enters it (the chart's tiles come through its extension), the
// resolution's layout loaded; all of it taken down again.

#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "skarnel/Skarnel.h"

namespace benchdisplay {

struct SHostEngine {
  SHostEngine() {
    NSkarnel::EnterSkarnel(1, 2, 1, 0, &g_pSkarnelExceptions, &g_pRenderer, &g_pRenderer2D, &g_pRenderer3D,
                           &g_pTextureMgr, &g_pScene, nullptr, 1);
    DestroyExtLoader();
    LoadResolutionLayout(0);
  }
  ~SHostEngine() {
    UnloadLayoutTemplates();
    DestroyExtLoader();
    ClearEngineInterfaces();
  }
  SHostEngine(const SHostEngine&) = delete;
  SHostEngine& operator=(const SHostEngine&) = delete;
};

}  // namespace benchdisplay
