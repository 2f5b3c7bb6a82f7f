#pragma once
// The running game's interface on the game's content for the game menu's tests and benchmark:
// a world with a town and the player, the game screen and the game menu bound to each other,
// the hotkey table with its default keys, and small stand-ins for the pieces other parts of
// the interface build (the in-game main menu, the control interface with the experience bar's
// marker, the map panel that plays videos, the message book), each recording what it is told.

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Base/EngineHost.h"
#include "Base/ExtLoader.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameMenuEvent.h"
#include "Frontend2D/Ingame/GameMenuParts.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/Captain.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "plexa/DrawableFactory.h"
#include "plexa/EngineLink.h"
#include "plexa/PlexaFile.h"
#include "Synchronisation/Synchronisation.h"
#include "support/ConvoyWorld.h"

namespace gamemenu {

inline NPlexa::CDrawable* LoadScreenText(const std::string& text, NPlexa::CObject* parent) {
  NPlexa::CPlexaFile file;
  if (!file.Parse(text, "gamemenu.screen")) return nullptr;
  NPlexa::CDrawable* d = NPlexa::g_pDrawableFab->CreateFromFile(parent, file);
  if (d) d->Create();
  return d;
}

// Every OnGameMenu raised from RecordEvents() on: {menu, value, open, handle 1, handle 2}.
using Event = std::tuple<int32_t, int32_t, bool, int32_t, int32_t>;
inline std::vector<Event>& Events() {
  static std::vector<Event> events;
  return events;
}
inline void RecordEvents() {
  Events().clear();
  SetGameMenuEventHook([](int32_t menu, int32_t value, bool open, int32_t h1, int32_t h2) {
    Events().emplace_back(menu, value, open, h1, h2);
  });
}

struct SLog {
  std::vector<std::string> calls;
  bool Has(const std::string& s) const {
    for (const auto& c : calls)
      if (c == s) return true;
    return false;
  }
};

class CTestMainMenu : public IInGameMainMenu {
 public:
  explicit CTestMainMenu(SLog& log) : m_log(log) {}
  void Open(bool inGame, bool save, bool load) override {
    m_log.calls.push_back(std::string("menu open ") + (inGame ? "1" : "0") + (save ? "1" : "0") + (load ? "1" : "0"));
  }
  void Close() override { m_log.calls.push_back("menu close"); }
  void Logic() override { m_log.calls.push_back("menu logic"); }
  bool IsCloseRequested() const override { return closeRequested; }
  static inline bool closeRequested = false;

 private:
  SLog& m_log;
};

// The control interface: a panel with the experience bar's marker and a route editor.
class CTestControl : public CBarControlInterface {
 public:
  void Setup(NPlexa::CObject* parent) override {
    SetScreen(LoadScreenText("CScreen TEST_CONTROL 0 0 524 142\n"
                             "\tCStatic TC_Bg 0 0 524 142 image=images/interface/page_bg.yor border=16\n"
                             "\tCDrawable COI_XpBar_Posider 150 8 200 14\n",
                             parent));
  }
  void SetConvoy(CConvoyHandle convoy) override { shown = convoy; }
  CConvoyHandle GetConvoy() const override { return shown; }
  void SetHarbourTown(CStadtHandle town) override {
    harbour = town;
    ++harbourTold;
  }
  bool HasRouteEditor() const override { return editor; }
  void CloseRouteEditor() override { editor = false; }
  void SetSeaBattle(CBattleHandle battle, bool noBoarding) override {
    seaBattle = battle;
    boardingDisabled = noBoarding;
  }
  CConvoyHandle shown;
  CBattleHandle seaBattle;
  bool boardingDisabled = false;
  CStadtHandle harbour;
  int harbourTold = 0;
  bool editor = false;
};

class CTestMap : public CBarMapPanel {
 public:
  void Setup(NPlexa::CObject* parent) override {
    SetScreen(LoadScreenText("CScreen TEST_MAP 0 0 168 142\n\tCDrawable TM_Sea 4 4 160 134 color=0xFF2A5C7A\n", parent));
  }
  bool IsVideoActive() const override { return !playing.empty(); }
  void PlayVideo(const std::string& file, uint8_t) override { playing = file; }
  void StopVideo() override { playing.clear(); }
  void SetConvoyMarkerFlags(CConvoyHandle, uint32_t flags) override { markerFlags = flags; }
  void SetViewPosition(int32_t x, int32_t y) override { view = {x, y}; }
  void SetZoom(float z) override { zoom = z; }
  std::string playing;
  uint32_t markerFlags = 0;
  NPlexa::CPoint view{-1, -1};
  float zoom = 0;
};

class CTestBook : public CBarMessageBox {
 public:
  void Setup(NPlexa::CObject* parent) override {
    SetScreen(LoadScreenText("CScreen TEST_BOOK 0 0 248 142\n\tCDrawable TB_Page 4 4 240 134 color=0xFFE8D8B0\n", parent));
  }
  void AddMessage(int32_t id, const std::u16string& text, int32_t, int32_t, int32_t) override {
    entries.emplace_back(id, text);
  }
  int32_t GetDisplayMode() const override { return mode; }
  void SetDisplayMode(int32_t m) override { mode = m; }
  void SetHourglassMaximum(int32_t m) override { maximum = m; }
  int32_t GetHourglassMaximum() const override { return maximum; }
  void SetHourglassValue(int32_t v) override { value = v; }
  int32_t GetHourglassValue() const override { return value; }
  void ShowBigNumber(bool show, const std::u16string& text, uint32_t) override {
    bigShown = show;
    bigText = text;
  }
  std::vector<std::pair<int32_t, std::u16string>> entries;
  int32_t mode = 0, maximum = 0, value = 0;
  bool bigShown = false;
  std::u16string bigText;
};

// The game screen's other peers: the town view and the battles record; the sound is silent.
class CQuietPeers : public IGameScreenSound, public IGameScreenTown, public IGameScreenBattle {
 public:
  void StopMusic(int g, int s, bool) override { log.calls.push_back("stop " + std::to_string(g) + "," + std::to_string(s)); }
  void StopAllMusic(bool) override {}
  int GetMusicMode() override { return 0; }
  void StartMusicMode(int) override {}
  bool IsMusicPlaying(int, int) override { return false; }
  void PlayMusic(int g, int s) override { log.calls.push_back("play " + std::to_string(g) + "," + std::to_string(s)); }
  void SetEffectScene(int) override {}
  bool HasPage() override { return false; }
  void ShowPage(bool, CStadtHandle, CSelectionManager*) override {}
  void DestroyPage() override {}
  void Activate(CStadtHandle) override {}
  void ClearTransparency() override {}
  void Repopulate() override {}
  void SetInputEnabled(bool on) override { townInput = on; }
  bool FindLandBattleAtTown(CStadtHandle, CBattleHandle& battle) override {
    battle = landBattle;
    return landBattle != CBattleHandle();
  }
  void CentreOnMapPos(float x, float y) override { centres.emplace_back(x, y); }
  CBattleHandle GetPageBattle() override { return pageBattle; }
  SLog log;
  bool townInput = true;
  // The land battle the town view shows, and where the view was centred; the harbour battle its
  // page shows.
  CBattleHandle landBattle, pageBattle;
  std::vector<std::pair<float, float>> centres;
};

// The whole of it, built in the current game state's window.
struct SGameMenuWorld {
  SLog log;
  CQuietPeers peers;
  std::unique_ptr<CConvoyWorld> world;
  CStadtHandle town;
  CHaendlerHandle player;
  std::unique_ptr<CGameMenu> menu;
  std::unique_ptr<CGameScreen> screen;
  CTestControl* control = nullptr;
  CTestMap* map = nullptr;
  CTestBook* book = nullptr;

  void Build(bool withParts = true) {
    Prepare();
    world = std::make_unique<CConvoyWorld>();
    town = world->AddTownAt(0, CMapPos(400, 400)).GetHandle();
    player = world->AddPlayer().GetHandle();
    SGameMenuParts& parts = GetGameMenuParts();
    if (withParts) {
      parts.mainMenu = [this] { return std::make_unique<CTestMainMenu>(log); };
      parts.controlInterface = [this] {
        auto c = std::make_unique<CTestControl>();
        control = c.get();
        return c;
      };
      parts.mapPanel = [this] {
        auto m = std::make_unique<CTestMap>();
        map = m.get();
        return m;
      };
      parts.messageBox = [this] {
        auto b = std::make_unique<CTestBook>();
        book = b.get();
        return b;
      };
    }
    BindMenu();
  }
  // Built with the game menu's events recorded, the bar shown and the town's view: the town's
  // screens can open. TearInTown takes it down with the recording.
  void BuildInTown() {
    RecordEvents();
    Build();
    GetWelt().SetTime(100);
    menu->ShowInterfaceBar(true);
    screen->SetCurrentTown(town);
    screen->SetViewMode(CGameScreen::VIEW_TOWN);
  }
  void TearInTown() {
    Tear();
    SetGameMenuEventHook(nullptr);
    GetSynchronisation().Pause();
  }
  // The layout templates and the hotkey table with its default keys.
  void Prepare() {
    LoadResolutionLayout(0);
    CreateHotkeyTable();
    for (int32_t action = 0; action < HOTKEY_ACTION_COUNT; ++action)
      GetHotkeyTable()->AddHotkey(action, g_DefaultHotkeys[action], nullptr, nullptr);
  }
  // The game menu and the game screen bound to each other, over the world that stands (this
  // one's, or a test's own).
  void BindMenu() {
    menu = std::make_unique<CGameMenu>();
    screen = std::make_unique<CGameScreen>();
    SetGameScreen(screen.get());
    GetGameScreenPeers() = SGameScreenPeers{&peers, menu.get(), nullptr, &peers, &peers};
    menu->Init(screen.get());
    screen->Init(nullptr);
  }

  // Built on the engine's interfaces (the chart's tiles come from its extension), showing the
  // chart over Cuba with the bar.
  void BuildOnChart() {
    NSkarnel::EnterSkarnel(1, 2, 1, 0, &g_pSkarnelExceptions, &g_pRenderer, &g_pRenderer2D, &g_pRenderer3D,
                           &g_pTextureMgr, &g_pScene, nullptr, 1);
    DestroyExtLoader();
    Build();
    screen->SetViewMode(CGameScreen::VIEW_CHART);
    screen->GetSeaChartPage()->SetViewOrigin(1500, 1300);
    onEngine = true;
  }
  bool onEngine = false;

  // The convoy sails an automatic route through the town, switched on, with a captain able to
  // run one.
  void SwitchOnRoute(CKonvoi& convoy) {
    convoy.GetCaptainHandle().Get()->SetLevels(2, 2, 1);
    CAutoTradeLogic& route = *convoy.GetAutoTradeRoute();
    route.AddStation(town);
    route.SetActive(true, 0);
  }

  void Tear() {
    // The menu lets go of its windows while the game screen they reach still stands.
    if (menu) menu->Shutdown();
    screen.reset();
    menu.reset();
    SetGameScreen(nullptr);
    GetGameScreenPeers() = SGameScreenPeers{};
    GetGameMenuParts() = SGameMenuParts{};
    CTestMainMenu::closeRequested = false;
    world.reset();
    DestroyHotkeyTable();
    UnloadLayoutTemplates();
    // The sea chart asks for the engine's extension on its making: without an engine it is
    // made over no device, and would stay so for an engine a later test starts.
    DestroyExtLoader();
    if (onEngine) {
      ClearEngineInterfaces();
      onEngine = false;
    }
  }
};

}  // namespace gamemenu
