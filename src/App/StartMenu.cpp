#include "App/StartMenu.h"

#include <memory>
#include <ostream>

#include "App/Application.h"
#include "App/ExtLoader.h"
#include "App/SkarnelManager.h"
#include "App/TextCache.h"
#include "kestrand/Core.h"
#include "kestrand/Exception.h"
#include "skarnel/Skarnel.h"

namespace {
std::unique_ptr<CStartMenu>& Instance() {
  static std::unique_ptr<CStartMenu> instance;
  return instance;
}

const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream& out) {
      out << "Startmenu init...\n";
      auto* server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager");
      auto* app = NKestrand::PluginManager().Find<IApplication>("Corvala2");
      if (!app || !app->LoadArchives()) throw CException(0, "Error loading archives!");
      NKestrand::PluginManager().Register<CStartMenu>("StartMenu", GetStartMenu());
      if (server) server->AddClient("StartMenu", GetStartMenu());
    },
    [] {
      NKestrand::PluginManager().Remove("StartMenu");
      if (auto* server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager"))
        server->RemoveClient("StartMenu");
      Instance().reset();
    },
    "StartMenu: Plexa, SkarnelExtension, Mission, WebInterface, SkarnelManager, Application");
}  // namespace

CStartMenu* GetStartMenu() {
  auto& instance = Instance();
  if (!instance) instance = std::make_unique<CStartMenu>();
  return instance.get();
}

void CStartMenu::Enter() {
  InitTextFormats();
  CW32SkarnelClient::Enter();
  if (auto* app = NKestrand::PluginManager().Find<IApplication>("Corvala2")) app->SetCursor(IDC_NORMAL);
  m_entered = true;
}

void CStartMenu::Leave() {
  CW32SkarnelClient::Leave();
  m_entered = false;
}

void CStartMenu::Setup(NSkarnel::PresentationParameters& params) {
  CW32SkarnelClient::Setup(params);
  params.width = 1024;
  params.height = 768;
  params.deviceFlags |= 1;
  params.windowed = g_iWindowMode != 0 ? 1 : 0;
  params.windowMode = static_cast<uint32_t>(g_iWindowMode);
}

void CStartMenu::OnExitResources() {
  CW32SkarnelClient::OnExitResources();
  if (CCV2ExtLoader* ext = GetExtLoader()) ext->ExitResources();
}

void CStartMenu::OnInitResources() {
  CW32SkarnelClient::OnInitResources();
  if (CCV2ExtLoader* ext = GetExtLoader()) ext->InitResources();
}
