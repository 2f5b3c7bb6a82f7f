/*
 * Creates the start-menu state on first use and wires it into start-up. A delayed initialisation
 * first requires the application plugin to load its archives, then registers the menu as a plugin
 * and as a client of the game-state server and builds the hotkey table; its teardown undoes these
 * in reverse and drops the instance. Init installs the default hotkeys, connects the options file
 * to that table and loads the options. Enter and Leave track whether the state is entered, and
 * Logic drives the loading sequence. The text-format hooks measure lines in a font and name keys
 * through the hotkey table.
 */
#include "App/StartMenu.h"

#include <memory>
#include <ostream>

#include "App/Application.h"
#include "App/ExtLoader.h"
#include "App/SkarnelManager.h"
#include "App/TextCache.h"
#include "App/TextFormat.h"
#include "Frontend2D/Drawables/DrawableTypes.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/FrontEnd/LoadingSequence.h"
#include "Simulation/Options.h"
#include "kestrand/Core.h"
#include "kestrand/Exception.h"
#include "plexa/FontManager.h"
#include "skarnel/Skarnel.h"

namespace {
// Owns the single start menu; GetStartMenu creates it lazily, and the teardown lambda resets it.
std::unique_ptr<CStartMenu>& Instance() {
  static std::unique_ptr<CStartMenu> instance;
  return instance;
}

// Registers a set-up lambda and a teardown lambda with the kestrand core at static-initialisation
// time; the bool is kept only so that the call runs.
const bool g_registered = NKestrand::RegisterDelayedInitialization(
    [](std::ostream& out) {
      out << "Startmenu init...\n";
      auto* server = NKestrand::PluginManager().Find<ISkarnelServer>("SkarnelManager");
      auto* app = NKestrand::PluginManager().Find<IApplication>("Corvala2");
      // Without the application plugin or its archives, set-up stops with an exception before
      // anything is registered.
      if (!app || !app->LoadArchives()) throw CException(0, "Error loading archives!");
      NKestrand::PluginManager().Register<CStartMenu>("StartMenu", GetStartMenu());
      // The game-state server is optional here; when it is absent, the menu is registered only as
      // a plugin.
      if (server) server->AddClient("StartMenu", GetStartMenu());
      CreateHotkeyTable();
    },
    [] {
      DestroyHotkeyTable();
      NKestrand::PluginManager().Remove("StartMenu");
      // Teardown looks the server up again rather than keeping the pointer from set-up.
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

void ConnectTextFormatHooks() {
  STextFormatHooks& hooks = TextFormatHooks();
  hooks.measureText = [](const NPlexa::CFont* font, std::u16string_view text) -> int32_t {
    // A null font falls back to the font manager's default; with neither font, the width is 0.
    if (!font) font = NPlexa::g_pFontMgr->GetFont(NPlexa::CFontManager::kDefaultFont);
    return font ? font->LineWidth(text) : 0;
  };
  hooks.keyName = [](int32_t action) {
    const CHotkeyTable* table = GetHotkeyTable();
    // Until the hotkey table exists, key names come back empty.
    return table ? table->GetKeyName(action) : std::u16string();
  };
}

void CStartMenu::Init() {
  CW32SkarnelClient::Init();
  win::ShowCursor(win::TRUE);
  RegisterStartMenuDrawables();
  ConnectTextFormatHooks();
  // Everything hotkey-related, including the options hooks, is skipped when there is no table.
  if (CHotkeyTable* hotkeys = GetHotkeyTable()) {
    hotkeys->Reset();
    hotkeys->Install();
    // Each action from 0 below HOTKEY_ACTION_COUNT takes its default key from g_DefaultHotkeys, so
    // that table needs one entry per action.
    for (int action = 0; action < HOTKEY_ACTION_COUNT; ++action)
      hotkeys->AddHotkey(action, g_DefaultHotkeys[action], nullptr, nullptr);
    // The options file keeps the keys of the actions.
    SOptionsHooks& hooks = COptions::Hooks();
    hooks.getHotkey = [](int action) -> std::optional<int32_t> {
      const CHotkeyTable* table = GetHotkeyTable();
      const CHotkeyEntry* entry = table ? table->Find(action) : nullptr;
      // An action with no entry yields nullopt rather than a key.
      return entry ? std::optional<int32_t>(entry->key) : std::nullopt;
    };
    hooks.setHotkey = [](int action, int32_t key) {
      if (CHotkeyTable* table = GetHotkeyTable()) table->SetKey(action, key);
    };
  }
  COptions& options = GetOptions();
  // Options are loaded only after the hotkey hooks are set, and they are applied only when loading
  // succeeds.
  if (options.Load()) options.Apply();
}

void CStartMenu::Enter() {
  // Text formats are prepared before the base client enters.
  InitTextFormats();
  CW32SkarnelClient::Enter();
  if (auto* app = NKestrand::PluginManager().Find<IApplication>("Corvala2")) app->SetCursor(IDC_NORMAL);
  m_entered = true;
}

void CStartMenu::Logic() {
  CW32SkarnelClient::Logic();
  GetLoadingSequence().Step();
}

void CStartMenu::Leave() {
  CW32SkarnelClient::Leave();
  m_entered = false;
}

void CStartMenu::Setup(NSkarnel::PresentationParameters& params) {
  CW32SkarnelClient::Setup(params);
  // The start menu always asks for a 1024 by 768 device; any non-zero g_iWindowMode selects
  // windowed output and is also passed on as the window mode.
  params.width = 1024;
  params.height = 768;
  params.deviceFlags |= 1;
  params.windowed = g_iWindowMode != 0 ? 1 : 0;
  params.windowMode = static_cast<uint32_t>(g_iWindowMode);
}

void CStartMenu::OnExitResources() {
  CW32SkarnelClient::OnExitResources();
  // Extension resources are released after the base client's resources and, in OnInitResources,
  // created after them.
  if (CCV2ExtLoader* ext = GetExtLoader()) ext->ExitResources();
}

void CStartMenu::OnInitResources() {
  CW32SkarnelClient::OnInitResources();
  if (CCV2ExtLoader* ext = GetExtLoader()) ext->InitResources();
}
