/*
 * Keeps a single load of the engine shared by all its users. StartEngine counts a use, and only
 * the first call runs the entry function, which fills the seven global interface pointers.
 * StopEngine drops a use; only when the count reaches zero does it call the exit function and
 * clear those pointers. The entry and exit default to the engine's own and can be swapped through
 * SetEngineEntry.
 */
#include "Base/EngineHost.h"

#include "plexa/ArchiveManager.h"
#include "plexa/EngineLink.h"
#include "skarnel/Files.h"
#include "skarnel/Renderer.h"

NSkarnel::IExceptionFactory* g_pSkarnelExceptions = nullptr;
NSkarnel::IRenderer* g_pRenderer = nullptr;
NSkarnel::IRenderer2D* g_pRenderer2D = nullptr;
NSkarnel::IRenderer3D* g_pRenderer3D = nullptr;
NSkarnel::ITextureManager* g_pTextureMgr = nullptr;
NSkarnel::IScene* g_pScene = nullptr;
NSkarnel::IUnused* g_pEngineUnused = nullptr;

namespace {
int g_useCount = 0;
bool g_loaded = false;
EngineEntry g_entry = NSkarnel::EnterSkarnel;
std::function<void()> g_exit = NSkarnel::ExitSkarnel;
}  // namespace

void SetEngineEntry(EngineEntry entry, std::function<void()> exit) {
  // An empty function restores the engine's default, so the stored entry and exit are never empty.
  g_entry = entry ? std::move(entry) : EngineEntry(NSkarnel::EnterSkarnel);
  g_exit = exit ? std::move(exit) : std::function<void()>(NSkarnel::ExitSkarnel);
}

int StartEngine(uint32_t keyA, uint32_t keyB, int flag1, int flag2, NSkarnel::IExceptionFactory** exceptions,
                NSkarnel::IRenderer** renderer, NSkarnel::IRenderer2D** renderer2D,
                NSkarnel::IRenderer3D** renderer3D, NSkarnel::ITextureManager** textures, NSkarnel::IScene** scene,
                NSkarnel::IUnused** unused, int flag3) {
  ++g_useCount;
  // Later calls only add a use and report success without touching the out-pointers.
  if (g_loaded) return 1;
  g_loaded = true;
  int result = 0;
  try {
    result = g_entry(keyA, keyB, flag1, flag2, exceptions, renderer, renderer2D, renderer3D, textures, scene, unused,
                     flag3);
  } catch (NSkarnel::IBaseException* e) {
    e->Release();
    result = 0;
  }
  // A failed load (0, or an engine exception) gives back the use just taken, which resets the
  // count and the loaded flag, so the next start tries a fresh load.
  if (result == 0) StopEngine();
  return result;
}

int StartEngine() {
  // The engine reads its scene files and meshes from the game's archives.
  NSkarnel::SetFileReader(NPlexa::ReadArchiveFile);
  const int result = StartEngine(ENGINE_KEY_A, ENGINE_KEY_B, 1, 0, &g_pSkarnelExceptions, &g_pRenderer, &g_pRenderer2D,
                                 &g_pRenderer3D, &g_pTextureMgr, &g_pScene, &g_pEngineUnused, 1);
  // The 2D library draws through the engine the program holds.
  if (result) NPlexa::SetEngine(g_pRenderer2D, g_pTextureMgr);
  return result;
}

void ClearEngineInterfaces() {
  g_pSkarnelExceptions = nullptr;
  g_pRenderer = nullptr;
  g_pRenderer2D = nullptr;
  g_pRenderer3D = nullptr;
  g_pTextureMgr = nullptr;
  g_pScene = nullptr;
  g_pEngineUnused = nullptr;
}

void StopEngine() {
  // A call with no use left still ends with the count at 0, not below.
  if (--g_useCount > 0) return;
  if (g_loaded) {
    // The 2D library is detached before the engine exits, so it never draws through interfaces
    // that are gone.
    NPlexa::SetEngine(nullptr, nullptr);
    try {
      g_exit();
    } catch (NSkarnel::IBaseException* e) {
      e->Release();
    }
    ClearEngineInterfaces();
  }
  g_useCount = 0;
  g_loaded = false;
}

int EngineUseCount() { return g_useCount; }
bool IsEngineLoaded() { return g_loaded; }

void ShowRenderFault(NSkarnel::IBaseException* fault) {
  const float depth = 1.0f;
  if (g_pRenderer)
    g_pRenderer->Clear(NSkarnel::kClearTarget | NSkarnel::kClearZBuffer | NSkarnel::kClearStencil, 0, nullptr,
                       0xFFFF0000u, &depth, 0);
  fault->Handle();
  fault->Release();
}
