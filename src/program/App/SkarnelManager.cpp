/*
 * Implements the game-state server as a lazily created singleton, which a delayed initialization
 * registers as the "SkarnelManager" plugin and later tears down. States are registered by name and
 * get Init once the engine has started. SelectClient only records a pending switch. Update carries
 * the switch out after the frame has been painted: it leaves the old state, activates the device
 * for the new one, then enters it. ActivateClient builds the presentation parameters from the
 * state, creates the device once, resets it on later switches and sizes the window for the window
 * mode.
 */
#include "App/SkarnelManager.h"

#include <memory>
#include <ostream>

#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "kestrand/Core.h"
#include "win/Time.h"

namespace {
// A function-local static, so the pointer is constructed on its first use, before any static
// initializer that calls GetSkarnelManager reads it.
std::unique_ptr<CSkarnelManager>& Instance() {
  static std::unique_ptr<CSkarnelManager> instance;
  return instance;
}

// The plugin entry is removed before the object is destroyed, so the registry no longer refers to
// it at destruction.
const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream& out) {
      out << "SkarnelManager init...\n";
      NKestrand::PluginManager().Register<ISkarnelServer>("SkarnelManager", GetSkarnelManager());
    },
    [] {
      NKestrand::PluginManager().Remove("SkarnelManager");
      DestroySkarnelManager();
    },
    "SkarnelManager: Application");
}  // namespace

// After DestroySkarnelManager, a later call builds a fresh server with no registered states.
CSkarnelManager* GetSkarnelManager() {
  auto& instance = Instance();
  if (!instance) instance = std::make_unique<CSkarnelManager>();
  return instance.get();
}

void DestroySkarnelManager() { Instance().reset(); }

// Naming the current state does nothing. An unknown name gives a null state, which equals a null
// current state, so with no current state that call also does nothing. A second call before Update
// overwrites the first request.
void CSkarnelManager::SelectClient(const std::string& name) {
  CGameState* state = FindClient(name);
  if (state == m_current) return;
  m_pending = state;
  m_pendingName = name;
  m_switchPending = true;
}

// emplace keeps an existing entry, so registering a name twice does not replace the first state.
void CSkarnelManager::AddClient(const std::string& name, CGameState* state) { m_clients.emplace(name, state); }

// Unknown names are ignored. The state gets Exit before its entry is dropped.
void CSkarnelManager::RemoveClient(const std::string& name) {
  auto it = m_clients.find(name);
  if (it == m_clients.end()) return;
  it->second->Exit();
  m_clients.erase(it);
}

CGameState* CSkarnelManager::FindClient(const std::string& name) const {
  auto it = m_clients.find(name);
  return it == m_clients.end() ? nullptr : it->second;
}

// States are initialized only after the engine has started. If it fails to start, none is
// initialized and false is returned.
bool CSkarnelManager::Start(win::HWND window) {
  m_window = window;
  if (!StartEngine()) return false;
  for (auto& [name, state] : m_clients) state->Init();
  return true;
}

// The current state gets Leave before every state gets Exit. The flags are cleared so that a later
// activation creates the device again.
void CSkarnelManager::Shutdown() {
  if (m_current) m_current->Leave();
  for (auto& [name, state] : m_clients) state->Exit();
  m_clients.clear();
  m_current = nullptr;
  m_pending = nullptr;
  m_deviceReady = false;
  m_deviceCreated = false;
  m_switchPending = false;
  m_paintEnabled = false;
  // The extension's scenes live in the engine: they go before it.
  DestroyExtLoader();
  if (g_pRenderer) g_pRenderer->ReleaseDevice();
  StopEngine();
}

void CSkarnelManager::ActivateClient(CGameState* state) {
  // Reset on each activation, so nothing from the previous state's parameters carries over before
  // Setup and SetupChange fill them.
  m_params = NSkarnel::PresentationParameters{};
  m_params.window = m_window;
  if (state) {
    state->Setup(m_params);
    state->SetupChange(m_params);
  }
  // The device is created on the first activation only. windowMode 0 gives a full-screen device;
  // modes 1 and 2 give a windowed one.
  if (!m_deviceCreated) {
    m_params.windowed = m_params.windowMode != 0 ? 1 : 0;
    g_pRenderer->CreateDevice(1, m_window, &m_params, 128, 0, 0);
    m_deviceCreated = true;
  }
  // The state frees its device resources, the device is reset with the new parameters, and the
  // resources are rebuilt. While this runs, m_resetting makes any ResetDevice call skip a second
  // OnExitResources.
  if (state && !m_resetting) {
    state->OnExitResources();
    m_resetting = true;
    g_pRenderer->ResetDevice(&m_params);
    state->OnInitResources();
    m_resetting = false;
  }

  win::RECT client;
  win::GetClientRect(m_window, &client);
  // A zero size from the state means the window's current client area; a 1024x768 client area
  // gives a width of 1024 and a height of 768.
  if (m_params.width == 0) m_params.width = static_cast<uint32_t>(client.right - client.left);
  if (m_params.height == 0) m_params.height = static_cast<uint32_t>(client.bottom - client.top);
  const int width = static_cast<int>(m_params.width), height = static_cast<int>(m_params.height);

  switch (m_params.windowMode) {
    case 1: {
      // AdjustWindowRect grows the rectangle by the frame and caption of the current style. A
      // 1024x768 request therefore sizes the outer window so that its client area is 1024x768.
      win::RECT r{0, 0, width, height};
      win::AdjustWindowRect(&r, static_cast<win::DWORD>(win::GetWindowLongA(m_window, win::GWL_STYLE)), win::FALSE);
      win::SetWindowPos(m_window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                        win::SWP_NOMOVE | win::SWP_NOZORDER);
      if (width > 0 && height > 0) {
        NSkarnel::Viewport vp{};
        g_pRenderer->GetViewport(&vp);
        vp.x = 0;
        vp.y = 0;
        vp.width = m_params.width;
        vp.height = m_params.height;
        g_pRenderer->SetViewport(vp);
      }
      win::InvalidateRect(m_window, nullptr, win::TRUE);
      break;
    }
    case 0:
      win::SetWindowPos(m_window, nullptr, 0, 0, width, height, win::SWP_NOZORDER);
      win::ShowWindow(m_window, win::SW_SHOW);
      win::ShowWindow(m_window, win::SW_SHOWMAXIMIZED);
      win::SetForegroundWindow(m_window);
      break;
    case 2:
      if (win::GetMenu(m_window)) win::SetMenu(m_window, nullptr);
      // The style is rewritten only when it differs, so repeated activations do not show the
      // window again.
      if (static_cast<win::DWORD>(win::GetWindowLongA(m_window, win::GWL_STYLE)) != win::WS_POPUP) {
        win::SetWindowLongA(m_window, win::GWL_STYLE, static_cast<win::LONG>(win::WS_POPUP));
        win::ShowWindow(m_window, win::SW_SHOWNOACTIVATE);
        win::UpdateWindow(m_window);
      }
      win::SetWindowPos(m_window, nullptr, 0, 0, win::GetSystemMetrics(win::SM_CXSCREEN),
                        win::GetSystemMetrics(win::SM_CYSCREEN), win::SWP_NOZORDER);
      break;
    default: break;
  }
  // The state draws in back-buffer pixels, whatever the window's size (the picture is
  // letterboxed into it).
  if (m_current) m_current->OnSizeChange(width, height);
  m_deviceReady = true;
}

void CSkarnelManager::Update() {
  // Runs every logic step that is due before painting once, so a late frame catches up on logic
  // rather than on rendering.
  while (g_pScene->IsLogicStepDue())
    if (m_current) m_current->Logic();
  g_pScene->Update();
  if (m_current)
    Paint(m_current);
  else
    win::InvalidateRect(m_window, nullptr, win::TRUE);

  if (!m_switchPending) return;
  // Cleared first, so a Paint during the switch does not render.
  m_deviceReady = false;
  if (m_current) {
    m_current->Leave();
    win::InvalidateRect(m_window, nullptr, win::TRUE);
  }
  m_current = m_pending;
  // m_switchPending stays set, so each later Update repeats this step until a SelectClient names
  // an existing state.
  if (!m_current) {
    m_currentName = "no client";
    return;
  }
  try {
    ActivateClient(m_current);
  } catch (NSkarnel::IBaseException* e) {
    // The switch stays pending and is tried again at the next update. The state never
    // entered, so it is not current: it must get neither Logic nor Leave before its Enter.
    m_current = nullptr;
    e->Handle();
    return;
  }
  // Enter follows a successful activation only. The name and the flag change after it.
  m_current->Enter();
  m_currentName = m_pendingName;
  m_switchPending = false;
}

void CSkarnelManager::ResetDevice(CGameState* state) {
  // Inside ActivateClient's reset, the resources have already been freed.
  if (!m_resetting) state->OnExitResources();
  m_params.windowed = m_params.windowMode != 0 ? 1 : 0;
  g_pRenderer->ResetDevice(&m_params);
  state->OnInitResources();
  m_deviceReady = true;
}

void CSkarnelManager::Paint(CGameState* state) {
  // BeginPaint failing marks the device not ready, which sends the next paint down the recovery
  // path.
  if (!m_paintEnabled) return;
  win::PAINTSTRUCT ps;
  if (!win::BeginPaint(m_window, &ps)) {
    m_deviceReady = false;
    return;
  }
  // Sleeping 100 ms keeps a hidden or minimized window from spinning through updates.
  if (!win::IsWindowVisible(m_window) || win::IsIconic(m_window)) {
    m_deviceReady = false;
    win::Sleep(100);
    win::EndPaint(m_window, &ps);
    return;
  }
  if (m_deviceReady) {
    try {
      const float depth = 1.0f;
      g_pRenderer->BeginScene();
      state->OnBeginScene();
      // Clears with a depth value of 1.0 before the state renders between its own begin-scene and
      // end-scene hooks.
      g_pRenderer->Clear(3, 0, nullptr, 0, &depth, 0);
      state->Render();
      state->OnEndScene();
      g_pRenderer->EndScene();
      g_pRenderer->Present(nullptr, nullptr, m_window);
    } catch (NSkarnel::IBaseException* e) {
      m_deviceReady = false;
      e->Handle();
    }
    win::EndPaint(m_window, &ps);
    return;
  }
  // The device was lost or the window hidden: recover once the window has the focus again.
  win::Sleep(100);
  // A reset is tried only while the window has the focus. When the reset throws, m_deviceReady
  // stays false, so the next paint tries again.
  if (win::GetFocus() == m_window) {
    try {
      ResetDevice(state);
    } catch (NSkarnel::IBaseException* e) {
      e->Handle();
    }
  }
  win::EndPaint(m_window, &ps);
}
