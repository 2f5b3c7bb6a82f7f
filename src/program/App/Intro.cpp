/*
 * Plays the intro videos from kIntroVideos one after another as a client of the SkarnelManager
 * server, then switches that server to the "StartMenu" client. The single instance is made on
 * first use and is registered and added to the server by the delayed initialization; the matching
 * exit removes it and destroys it. Enter fills the playlist, turns off the server's painting and
 * hides and captures the cursor. Each Logic step then either draws the current video or moves on
 * to the next file. Leave undoes what Enter changed.
 */
#include "App/Intro.h"

#include <iterator>
#include <memory>
#include <ostream>

#include "App/Application.h"
#include "App/IntroVideos.h"
#include "App/SkarnelManager.h"
#include "Base/EngineHost.h"
#include "kestrand/Core.h"
#include "plexa/EngineLink.h"
#include "plexa/RenderData.h"
#include "skarnel/Exception.h"
#include "skarnel/Renderer.h"
#include "skarnel/Skarnel.h"
#include "win/Time.h"

namespace {
// A function-local static, so the instance can be reset by the exit callback and made again by a
// later GetIntro call.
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
  // Made lazily, so the registration lambda and any other caller get the same object.
  if (!instance) instance = std::make_unique<CIntro>();
  return instance.get();
}

CIntro::CIntro() = default;
CIntro::~CIntro() = default;

void CIntro::Setup(NSkarnel::PresentationParameters& params) {
  params.width = 1024;
  params.height = 768;
  params.windowMode = 2;
}

void CIntro::Enter() {
  CW32SkarnelClient::Enter();
  auto* app = NKestrand::PluginManager().Find<IApplication>("Corvala2");
  auto* server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager");
  // Refilled on every Enter, so entering the intro again plays every video again.
  m_playlist.assign(std::begin(kIntroVideos), std::end(kIntroVideos));
  if (app) app->SetBackdrop(nullptr);
  if (server) server->SetPaintEnabled(false);
  if (app && app->GetWindow()) {
    // The window's class cursor is saved and cleared so that no cursor shows over the video; Leave
    // puts the saved one back.
    m_savedCursor = reinterpret_cast<win::HCURSOR>(win::GetClassLongPtrA(app->GetWindow(), win::GCLP_HCURSOR));
    win::SetClassLongPtrA(app->GetWindow(), win::GCLP_HCURSOR, 0);
    win::SetCapture(app->GetWindow());
  }
  win::ShowCursor(win::FALSE);
}

void CIntro::Logic() {
  // Each step either draws, selects the start menu once the playlist is empty, or builds the front
  // file. The front file is popped even when BuildGraph fails, so a file that cannot be played is
  // skipped on the next step.
  if (!VideoFinished()) {
    DrawVideo();
    return;
  }
  if (m_playlist.empty()) {
    if (auto* server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager"))
      server->SelectClient("StartMenu");
    return;
  }
  if (BuildGraph(m_playlist.front())) StartGraph();
  m_playlist.pop_front();
}

bool CIntro::VideoFinished() {
  // With no player, the intro counts as finished, which lets Logic move on to the next file.
  if (!m_video) return true;
  m_video->Advance();
  // m_videoEnded is set only through OnVideoEnded, the handler connected to the player's ended
  // signal.
  if (!m_videoEnded) return false;
  m_video->Stop();
  return true;
}

bool CIntro::BuildGraph(const std::string& file) {
  // Releasing first means that a failed build leaves no player, so VideoFinished reports finished.
  ReleaseGraph();
  auto video = std::make_unique<NPlexa::CVideoSKS>("INTRO_Video");
  if (!video->SetVideo(file)) return false;
  video->SignalEnded.connect(sigc::mem_fun(*this, &CIntro::OnVideoEnded));
  m_video = std::move(video);
  m_playingFile = file;
  return true;
}

void CIntro::StartGraph() {
  // Over the whole picture, which the window shows over its whole client area.
  m_video->SetSize(DisplayXSize(), DisplayYSize());
  m_video->Play(false);
  DrawVideo();
}

void CIntro::OnVideoEnded(int32_t) { m_videoEnded = true; }

void CIntro::ReleaseGraph() {
  if (m_video) m_video->Stop();
  m_video.reset();
  m_playingFile.clear();
  m_videoEnded = false;
  // No frame has this number yet, so the first frame of a new video is always drawn.
  m_drawnFrame = UINT32_MAX;
}

void CIntro::DrawVideo() {
  // Drawing happens only when the video has reached a frame that has not been drawn yet.
  if (!m_video || m_video->CurrentFrame() == m_drawnFrame) return;
  auto* app = NKestrand::PluginManager().Find<IApplication>("Corvala2");
  const win::HWND window = app ? app->GetWindow() : nullptr;
  NSkarnel::IRenderer2D* renderer = NPlexa::Renderer2D();
  // Nothing is drawn while the window is hidden or minimized; m_drawnFrame stays unchanged, so the
  // same frame is tried again on the next step.
  if (!g_pRenderer || !renderer || !window || !win::IsWindowVisible(window) || win::IsIconic(window)) return;
  try {
    const float depth = 1.0f;
    g_pRenderer->BeginScene();
    g_pRenderer->Clear(NSkarnel::kClearTarget | NSkarnel::kClearZBuffer, 0, nullptr, 0xFF000000u, &depth, 0);
    NPlexa::CRenderData render(renderer, NPlexa::TextureMgr(), win::timeGetTime(), 0);
    renderer->Begin2D();
    m_video->Draw(render);
    renderer->End2D();
    g_pRenderer->EndScene();
    g_pRenderer->Present(nullptr, nullptr, window);
    // Recorded only after Present succeeds, so a frame whose drawing threw is tried again.
    m_drawnFrame = m_video->CurrentFrame();
  } catch (NSkarnel::IBaseException* e) {
    e->Handle();
  }
}

void CIntro::MsgLButtonUp(int, int, unsigned) {
  // Skipping empties the playlist and drops the player, so the next Logic step selects the start
  // menu.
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

// The steps mirror Enter: painting, backdrop and class cursor are restored. ShowCursor(TRUE)
// balances the ShowCursor(FALSE) from Enter.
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
