#pragma once
// The program's side of the 3D engine: loading and unloading it with a use count, the seven
// interfaces it hands out, and the pointer through which engine objects are created.

#include <cstdint>
#include <functional>

#include "skarnel/Exception.h"
#include "skarnel/Node.h"
#include "skarnel/Skarnel.h"

// The engine's interfaces, in the order the engine fills them; null while it is not loaded.
extern NSkarnel::IExceptionFactory* g_pSkarnelExceptions;
extern NSkarnel::IRenderer* g_pRenderer;
extern NSkarnel::IRenderer2D* g_pRenderer2D;
extern NSkarnel::IRenderer3D* g_pRenderer3D;
extern NSkarnel::ITextureManager* g_pTextureMgr;
extern NSkarnel::IScene* g_pScene;
extern NSkarnel::IUnused* g_pEngineUnused;

// The two constants of this deployment that the engine is started with.
constexpr uint32_t ENGINE_KEY_A = 0x43563230;  // "CV20"
constexpr uint32_t ENGINE_KEY_B = 0x00020000;

// Takes one use of the engine, loading it on the first; 1 on success, 0 on failure.
int StartEngine(uint32_t keyA, uint32_t keyB, int flag1, int flag2, NSkarnel::IExceptionFactory** exceptions,
                NSkarnel::IRenderer** renderer, NSkarnel::IRenderer2D** renderer2D,
                NSkarnel::IRenderer3D** renderer3D, NSkarnel::ITextureManager** textures, NSkarnel::IScene** scene,
                NSkarnel::IUnused** unused, int flag3);
// The call every user of the engine makes: the fixed constants and the global interfaces.
int StartEngine();
// Drops one use; the last one unloads the engine.
void StopEngine();
// Forgets the interfaces the engine handed out (they went with it).
void ClearEngineInterfaces();
int EngineUseCount();
bool IsEngineLoaded();

// An engine fault while a frame is drawn: the frame becomes plain red, and the fault is handled
// (logged) and released, so one bad frame never ends the program.
void ShowRenderFault(NSkarnel::IBaseException* fault);

// The engine's entry and exit; replaceable so that tests can play a failing engine.
using EngineEntry = std::function<int(uint32_t, uint32_t, int, int, NSkarnel::IExceptionFactory**,
                                      NSkarnel::IRenderer**, NSkarnel::IRenderer2D**, NSkarnel::IRenderer3D**,
                                      NSkarnel::ITextureManager**, NSkarnel::IScene**, NSkarnel::IUnused**, int)>;
void SetEngineEntry(EngineEntry entry, std::function<void()> exit);

// An engine object of one interface id: made through the scene interface, or found by name
// below a root node. An object that does not support the id raises the engine's generic
// exception (code 12); no object leaves the pointer empty.
template <int InterfaceId, class T>
class VlkAutoPtr {
 public:
  VlkAutoPtr() = default;
  explicit VlkAutoPtr(const char* name, const void* args = nullptr) { Create(name, args); }
  void Create(const char* name, const void* args = nullptr) {
    m_object = nullptr;
    if (!g_pScene) return;
    void* object = g_pScene->CreateObject(InterfaceId, name, args);
    if (!object) return;
    if (!g_pScene->SupportsInterface(object, InterfaceId)) {
      g_pScene->DeleteObject(static_cast<NSkarnel::INode*>(object));
      throw g_pSkarnelExceptions->CreateGeneric(12, "VlkAutoPtr", 67);
    }
    m_object = static_cast<T*>(static_cast<NSkarnel::INode*>(object)->QueryInterface(InterfaceId));
  }
  // A new object of the engine class with three creation arguments (a node is passed as an
  // NSkarnel::INode*).
  void CreateNamed(const char* className, const void* arg1, const void* arg2, const void* arg3) {
    NSkarnel::SCreateArgs args;
    args.arg[0] = arg1;
    args.arg[1] = arg2;
    args.arg[2] = arg3;
    Create(className, &args);
  }
  // The node of the name below root; raises the engine's generic exception when it is missing
  // or lacks the interface.
  void Find(NSkarnel::INode* root, const char* name) {
    m_object = nullptr;
    if (g_pScene) m_object = static_cast<T*>(g_pScene->FindObject(root, name, InterfaceId));
  }
  void Reset() { m_object = nullptr; }
  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }

 private:
  T* m_object = nullptr;
};
