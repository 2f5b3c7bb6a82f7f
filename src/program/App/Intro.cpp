#include "App/Intro.h"

#include <memory>
#include <ostream>

#include "App/Application.h"
#include "App/SkarnelManager.h"
#include "kestrand/Core.h"
#include "skarnel/Skarnel.h"

namespace {
std::unique_ptr<CIntro>& Instance() {
  static std::unique_ptr<CIntro> instance;
  return instance;
}

const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream&) {
      auto* server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager");
      NKestrand::PluginManager().Register<CIntro>("Intro", GetIntro());
      if (server) server->AddClient("Intro", GetIntro());
    },
    [] {
      NKestrand::PluginManager().Remove("Intro");
      if (auto* server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager"))
        server->RemoveClient("Intro");
      Instance().reset();
    },
    "Intro: Plexa, SkarnelManager, Application");
}  // namespace

CIntro* GetIntro() {
  auto& instance = Instance();
  if (!instance) instance = std::make_unique<CIntro>();
  return instance.get();
}

void CIntro::Setup(NSkarnel::PresentationParameters& params) {
  params.width = 1024;
  params.height = 768;
  params.windowMode = 2;
}

void CIntro::Enter() {
  CW32SkarnelClient::Enter();
  auto* app = NKestrand::PluginManager().Find<IApplication>("Corvala2");
  auto* server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager");
  m_playlist = {"videos/kestrand.wmv", "videos/publisher.wmv", "videos/nvidia.wmv"};
  if (app) app->SetBackdrop(nullptr);
  if (server) server->SetPaintEnabled(false);
  if (app && app->GetWindow()) {
    m_savedCursor = reinterpret_cast<win::HCURSOR>(win::GetClassLongPtrA(app->GetWindow(), win::GCLP_HCURSOR));
    win::SetClassLongPtrA(app->GetWindow(), win::GCLP_HCURSOR, 0);
    win::SetCapture(app->GetWindow());
  }
  win::ShowCursor(win::FALSE);
}

void CIntro::Logic() {
  if (!VideoFinished()) return;
  if (m_playlist.empty()) {
    if (auto* server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager"))
      server->SelectClient("StartMenu");
    return;
  }
  BuildGraph(m_playlist.front());
  m_playlist.pop_front();
}

bool CIntro::VideoFinished() { return !m_playing; }

bool CIntro::BuildGraph(const std::string&) {
  ReleaseGraph();
  return false;  // no video decoder in this build: the file is skipped
}

void CIntro::ReleaseGraph() { m_playing = false; }

void CIntro::MsgLButtonUp(int, int, unsigned) {
  m_playlist.clear();
  ReleaseGraph();
}

void CIntro::MsgKeyUp(int) {
  m_playlist.clear();
  ReleaseGraph();
}

bool CIntro::EventFilter(NPlexa::CObject*, NPlexa::CEvent* event) {
  return event && event->Type() == NPlexa::EVENT_MOUSE_UP;
}

void CIntro::Leave() {
  auto* app = NKestrand::PluginManager().Find<IApplication>("Corvala2");
  auto* server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager");
  ReleaseGraph();
  if (server) server->SetPaintEnabled(true);
  if (app) {
    app->SetBackdrop("backdrop.bmp");
    if (app->GetWindow())
      win::SetClassLongPtrA(app->GetWindow(), win::GCLP_HCURSOR, reinterpret_cast<uintptr_t>(m_savedCursor));
  }
  win::ShowCursor(win::TRUE);
  win::ReleaseCapture();
  CW32SkarnelClient::Leave();
}
