#include "App/StartMenu.h"

#include <memory>
#include <ostream>
#include <utility>

#include "App/Application.h"
#include "App/SkarnelManager.h"
#include "App/SoundHost.h"
#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/DrawableTypes.h"
#include "Frontend2D/Drawables/GameStates.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/MainMenu/FrontEndServices.h"
#include "Frontend2D/MainMenu/MainMenu.h"
#include "Simulation/Options.h"
#include "kestrand/Core.h"
#include "kestrand/Exception.h"
#include "plexa/FontManager.h"
#include "plexa/IniFile.h"
#include "skarnel/Skarnel.h"
#include "win/Folders.h"
#include "win/Time.h"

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
      CreateHotkeyTable();
    },
    [] {
      // A run that ends without the server's shutdown (a fault reached the entry point) ends
      // the state here: its Exit writes the options while the hotkey table still holds them.
      NKestrand::PluginManager().Remove("StartMenu");
      if (auto* server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager"))
        server->RemoveClient("StartMenu");
      DestroyHotkeyTable();
      Instance().reset();
    },
    "StartMenu: Plexa, SkarnelExtension, Mission, WebInterface, SkarnelManager, Application");

// The game menu opens the start menu's main menu over the running game.
const bool g_frontEndConnected = (GetGameStates().frontEnd = []() -> CMainMenu* {
  CStartMenu* start = GetStartMenu();
  return start ? start->FrontEnd() : nullptr;
}, true);
}  // namespace

namespace {
// The picture a previous run left for the logo chooser.
void DeleteLeftLogo() {
  const std::string run = GetUserFiles().FilePath(USERFILE_RUN);
  if (!run.empty()) win::DeleteFileA((run + "1.bmp").c_str());
}
}  // namespace

CStartMenu::CStartMenu() = default;
CStartMenu::~CStartMenu() = default;

CStartMenu* GetStartMenu() {
  auto& instance = Instance();
  if (!instance) instance = std::make_unique<CStartMenu>();
  return instance.get();
}

void ConnectTextFormatHooks() {
  STextFormatHooks& hooks = TextFormatHooks();
  hooks.measureText = [](const NPlexa::CFont* font, std::u16string_view text) -> int32_t {
    if (!font) font = NPlexa::g_pFontMgr->GetFont(NPlexa::CFontManager::kDefaultFont);
    return font ? font->LineWidth(text) : 0;
  };
  hooks.keyName = [](int32_t action) {
    const CHotkeyTable* table = GetHotkeyTable();
    return table ? table->GetKeyName(action) : std::u16string();
  };
}

void CStartMenu::Init() {
  CW32SkarnelClient::Init();
  win::ShowCursor(win::TRUE);
  RegisterStartMenuDrawables();
  ConnectTextFormatHooks();
  // The engine's device blends dot products and bump environment maps in its shaders: the
  // graphics page offers every water detail while the engine runs, none without it.
  COptions::Hooks().getDisplayCaps = [](bool& dotProduct, bool& bumpEnvMap) {
    if (!g_pRenderer) return false;
    dotProduct = bumpEnvMap = true;
    return true;
  };
  if (CHotkeyTable* hotkeys = GetHotkeyTable()) {
    hotkeys->Reset();
    hotkeys->Install();
    for (int action = 0; action < HOTKEY_ACTION_COUNT; ++action)
      hotkeys->AddHotkey(action, g_DefaultHotkeys[action], nullptr, nullptr);
    // The options file keeps the keys of the actions.
    ConnectHotkeyOptions();
  }
  // The music and effect set-ups, and the effects' volume of the music ini.
  NPlexa::CIniFile music;
  music.Load(kMusicConfigFile);
  if (IFrontEndSound* sound = GetFrontEndServices().sound)
    sound->LoadSetups(music.GetPrivateProfileIntA("DefaultVol", "Sound", 80));
  // Saved keys replace the default ones; a file that does not read changes nothing.
  COptions& options = GetOptions();
  if (options.Load()) options.Apply();
  m_optionsInForce = true;
  DeleteLeftLogo();
}

void CStartMenu::Exit() {
  // The menu's pages go first: leaving an options page writes what it changed.
  m_frontEnd.reset();
  // Written on every end of a run whose settings were in force, also when nothing changed;
  // never from a start that failed before reading them, and once only: a second Exit (the
  // shutdown broken off by a fault) would find the table and the sound set-ups gone.
  if (std::exchange(m_optionsInForce, false)) {
    COptions& options = GetOptions();
    options.Gather();
    options.Save();
  }
  if (IFrontEndSound* sound = GetFrontEndServices().sound) sound->ReleaseSetups();
  UnloadLayoutTemplates();
  DeleteLeftLogo();
  CW32SkarnelClient::Exit();
}

void CStartMenu::Enter() {
  InitTextFormats();
  CW32SkarnelClient::Enter();
  LoadResolutionLayout(GetResolutionIndex());
  if (!m_frontEnd) m_frontEnd = std::make_unique<CMainMenu>();
  if (auto* app = NKestrand::PluginManager().Find<IApplication>("Corvala2")) app->SetCursor(IDC_NORMAL);
  // Left open over a game that was left.
  m_frontEnd->Close();
  m_frontEnd->Open(false, true, true);
  m_entered = true;
}

void CStartMenu::Leave() {
  UnloadLayoutTemplates();
  if (m_frontEnd) m_frontEnd->Destroy();
  CW32SkarnelClient::Leave();
  m_entered = false;
}

void CStartMenu::Logic() {
  if (m_frontEnd) m_frontEnd->Logic();
  IFrontEndSound* sound = GetFrontEndServices().sound;
  if (sound) sound->UpdateMusic();
  const uint32_t now = win::timeGetTime();
  if (!m_effectsClockStarted) {
    m_effectsClockStarted = true;
    m_previousLogicTime = now;
  }
  if (sound) sound->UpdateEffects(now - m_previousLogicTime);
  m_previousLogicTime = now;
  CW32SkarnelClient::Logic();
}

void CStartMenu::Render() {
  try {
    CW32SkarnelClient::Render();
  } catch (NSkarnel::IBaseException* e) {
    ShowRenderFault(e);
  }
}

void CStartMenu::Setup(NSkarnel::PresentationParameters& params) {
  CW32SkarnelClient::Setup(params);
  const bool large = GetResolutionIndex() == 1;
  params.width = large ? 1280 : 1024;
  params.height = large ? 1024 : 768;
  params.deviceFlags |= 1;
  params.windowed = g_iWindowMode != 0 ? 1 : 0;
  params.windowMode = static_cast<uint32_t>(g_iWindowMode);
}

void CStartMenu::OnExitResources() {
  CW32SkarnelClient::OnExitResources();
  if (CCV2ExtLoader* ext = GetExtLoader()) ext->ExitResources();
}

void CStartMenu::OnStartup() { InitSound(); }

void CStartMenu::OnShutdown() { ExitSound(); }

void CStartMenu::OnInitResources() {
  CW32SkarnelClient::OnInitResources();
  if (CCV2ExtLoader* ext = GetExtLoader()) ext->InitResources();
}
