#include "App/MainGame.h"

#include <ostream>

#include "App/Application.h"
#include "App/CrashSave.h"
#include "App/SkarnelManager.h"
#include "App/StartMenu.h"
#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "Base/TextCache.h"
#include "Frontend2D/Drawables/DrawableTypes.h"
#include "Frontend2D/Ingame/MainGameServices.h"
#include "Frontend2D/MainMenu/LoadTimes.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Simulation/RTEventSystem.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldServices.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Core.h"
#include "skarnel/Skarnel.h"
#include "win/Window.h"

namespace {
// The instance lives until the plug-in's exit, or else until the process ends.
struct SInstance {
  CMainGame* pointer = nullptr;
  ~SInstance() { delete pointer; }
} g_Instance;
// Process-wide: the tooltips are set up once, and the sound effects count their time from
// the previous logic step of the main game, whenever that was.
bool g_bTooltipsInstalled = false;
bool g_bEffectsClockStarted = false;
uint32_t g_uPreviousLogicTime = 0;

const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream& out) {
      out << "CMainGame init...\n";
      if (auto* server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager"))
        server->AddClient("MainGame", GetMainGame());
      // A fault that ends the program saves a running game first.
      SetCrashSaveHooks([] { return GetWelt().GetGameTime(); }, &SaveCrashGame);
    },
    [] {
      if (auto* server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager"))
        server->RemoveClient("MainGame");
      DestroyMainGame();
    },
    "MainGame: SkarnelManager, Application");

uint32_t Now() { return GetSynchronisation().ReadClock(); }

// The interface reaches the main game as its main-game state.
const bool g_stateConnected =
    (GetGameStates().mainGame = []() -> IMainGameState* { return GetMainGame(); }, true);

// The main menu while it is open over the running game.
CMainMenu* InGameMenu() {
  CMainMenu* menu = GetStartMenu()->FrontEnd();
  return menu && menu->IsOpen() && menu->IsInGame() ? menu : nullptr;
}
}  // namespace

CMainGame*& GetMainGame() {
  if (!g_Instance.pointer) g_Instance.pointer = new CMainGame;
  return g_Instance.pointer;
}

void DestroyMainGame() {
  delete g_Instance.pointer;
  g_Instance.pointer = nullptr;
}

void SaveCrashGame(const char* name) {
  if (!GetSynchronisation().SaveGame(name))
    throw CException(0, NKestrand::FormatString("SaveCrashGame - the save '%s' was not written", name));
}

CMainGame::CMainGame() : m_pServer(NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager")) {}

void CMainGame::Init() {
  CW32SkarnelClient::Init();
  RegisterMainGameDrawables();
  if (IMainGameScreens* screens = GetMainGameServices().screens) screens->Init();
  win::ShowCursor(win::TRUE);
}

void CMainGame::Exit() {
  if (IMainGameScreens* screens = GetMainGameServices().screens) screens->Exit();
  // The tooltip went with the screens: a main game started again in this process (a program
  // brought up again) sets it up anew.
  g_bTooltipsInstalled = false;
  CW32SkarnelClient::Exit();
}

void CMainGame::Setup(NSkarnel::PresentationParameters& params) {
  CW32SkarnelClient::Setup(params);
  if (m_iDisplaySize == 0) {
    params.width = 1024;
    params.height = 768;
  } else if (m_iDisplaySize == 1) {
    params.width = 1280;
    params.height = 1024;
  }
  params.deviceFlags |= 1;
  params.windowed = g_iWindowMode != 0 ? 1 : 0;
  params.windowMode = static_cast<uint32_t>(g_iWindowMode);
}

void CMainGame::Enter() {
  CW32SkarnelClient::Enter();
  if (auto* app = NKestrand::PluginManager().Find<IApplication>("Corvala2")) app->SetCursor(kCursor);
  if (!g_bTooltipsInstalled) {
    g_bTooltipsInstalled = true;
    if (IMainGameScreens* screens = GetMainGameServices().screens) screens->InstallTooltips();
  }
  OpenGameScreen();
  // The switch of states and the game screen (the start menu left, the device made ready).
  GetLoadTimes().GameShown();
  m_bEntered = true;
}

void CMainGame::OpenGameScreen() {
  InitTextFormats();
  IMainGameScreens* screens = GetMainGameServices().screens;
  IWorldGame* game = GetWorldServices().game;
  CWelt& world = GetWelt();
  if (screens) {
    screens->Open(m_pServer, m_iDisplaySize);
    const CStadtHandle town(static_cast<uint32_t>(game ? game->GetTown() : -1));
    if (world.Towns().IsLive(town)) {
      screens->ShowTown(town);
    } else {
      uint16_t x = 0, y = 0;
      if (game) game->GetViewPosition(x, y);
      screens->ShowSeaChart(x, y);
    }
    IWorldTraders* traders = GetWorldServices().traders;
    const CConvoyHandle convoy = game ? game->GetSelectedConvoy() : CConvoyHandle();
    if (traders && world.Traders().IsLive(traders->GetPlayerHandle()) && world.Convoys().IsLive(convoy))
      screens->SelectConvoy(convoy);
  }
  ResumeGame();
}

void CMainGame::Leave() {
  CW32SkarnelClient::Leave();
  CloseGameScreen();
  m_bEntered = false;
}

void CMainGame::CloseGameScreen() {
  SMainGameServices& services = GetMainGameServices();
  PauseGame();
  if (services.sound) services.sound->StopAllMusic();
  if (services.screens) services.screens->Close();
  GetSynchronisation().ResetGame();
  if (services.screens) {
    services.screens->ResetHotkeys();
    services.screens->ReleaseFrontEndFeature();
  }
}

void CMainGame::ResumeGame() { GetSynchronisation().Resume(); }

void CMainGame::PauseGame() {
  GetSynchronisation().SetFastForward(false);
  GetSynchronisation().Pause();
}

bool CMainGame::IsGameRunning() const { return GetSynchronisation().IsRunning(); }

void CMainGame::RedrawWithoutTooltip() {
  GetTTipManager().Hide();
  if (!g_pRenderer) return;
  // As a frame is painted, without the steps that move the game and the screens on.
  const float depth = 1.0f;
  g_pRenderer->BeginScene();
  g_pRenderer->Clear(3, 0, nullptr, 0, &depth, 0);
  DrawWindow();
  g_pRenderer->EndScene();
}

void CMainGame::Logic() {
  if (m_bEntered) {
    CSynchronisation& synchronisation = GetSynchronisation();
    SMainGameServices& services = GetMainGameServices();
    synchronisation.Step();
    synchronisation.UpdateScene();
    if (CMainMenu* menu = InGameMenu()) menu->Logic();
    GetRTEventSystem().RunDue();
    if (services.sound) services.sound->UpdateMusic();
    const uint32_t now = Now();
    if (!g_bEffectsClockStarted) {
      g_bEffectsClockStarted = true;
      g_uPreviousLogicTime = now;
    }
    if (services.sound) services.sound->UpdateEffects(now - g_uPreviousLogicTime);
    g_uPreviousLogicTime = now;
  }
  CW32SkarnelClient::Logic();
}

void CMainGame::Render() {
  IMainGameScreens* screens = GetMainGameServices().screens;
  if (screens) screens->UpdateScreenFrame();
  const uint32_t now = Now();
  const uint32_t gameTime = GetWelt().GetGameTime();
  if (now - m_uLastRefreshClock > kRefreshInterval || gameTime != m_uLastRefreshGameTime) {
    m_uLastRefreshClock = now;
    m_uLastRefreshGameTime = gameTime;
    if (screens) screens->RefreshMenuScreens();
  }
  if (screens) screens->UpdateMenuFrame();
  try {
    CW32SkarnelClient::Render();
  } catch (NSkarnel::IBaseException* e) {
    ShowRenderFault(e);
  }
  // The first frame after entering, or after a load over the running game.
  GetLoadTimes().FirstFrame();
}

void CMainGame::OnExitResources() {
  CW32SkarnelClient::OnExitResources();
  if (CCV2ExtLoader* ext = GetExtLoader()) ext->ExitResources();
}

void CMainGame::OnInitResources() {
  CW32SkarnelClient::OnInitResources();
  if (CCV2ExtLoader* ext = GetExtLoader()) ext->InitResources();
}
