/*
 * Binds the in-game 2D interface to the rest of the game. Connect, run at delayed initialization,
 * registers this object as the screens and front-end service, fills the game menu's part factories
 * and installs the battle peer. Disconnect clears each of these again, but only where it still
 * points here. Open builds a game menu, which is kept across games, and a fresh game screen, links
 * them through the menu peer and the question store, and Close tears that down. The other methods
 * forward view switches, selection, load steps and frame updates to the screen and menu, and do
 * nothing while no screen is open. CGameScreenBattles adapts the sea-battle and fencing functions
 * to the battle peer.
 */
#include "Frontend2D/Ingame/InGameInterface.h"

#include <algorithm>

#include "Frontend2D/AutoTrade/AutoHandelSpeichernLaden.h"
#include "Frontend2D/Drawables/ExTooltip.h"
#include "Frontend2D/Drawables/GameStates.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Fencing/FencingInterface.h"
#include "Frontend2D/Fencing/FencingPages.h"
#include "Frontend2D/Ingame/ControlInterface.h"
#include "Frontend2D/Ingame/InterfaceMap.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Frontend2D/Ingame/InGameMainMenu.h"
#include "Frontend2D/Ingame/LandBattleInterface.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/Logbook/HandelsroutenPage.h"
#include "Frontend2D/Logbook/InfoPageParts.h"
#include "Frontend2D/Logbook/LogbookParts.h"
#include "Frontend2D/Questions/GameMenuQuestions.h"
#include "Frontend2D/Questions/QuestionStore.h"
#include "Frontend2D/Screens/Convoys/KonvoiListe.h"
#include "Frontend2D/Screens/Interface/TopMenuBar.h"
#include "Frontend2D/Screens/Shipyard/Werft.h"
#include "Frontend2D/Screens/Shipyard/SchiffsTransfer.h"
#include "Frontend2D/Screens/Trade/HandelsFenster.h"
#include "Frontend2D/Screens/Trade/WarenMengen.h"
#include "Frontend2D/Screens/Trade/WarenTransfer.h"
#include "Frontend2D/Screens/TownPageParts.h"
#include "Frontend2D/SeaBattle/SeaBattlePages.h"
#include "Frontend2D/SeaBattle/SeaBattleScreen.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Frontend2D/TownView/LightningView.h"
#include "SeaBattle/SeaBattle.h"
#include "Simulation/Battles/LandBattle.h"
#include "Simulation/Options.h"
#include "Simulation/Towns/Stadt.h"
#include "kestrand/Core.h"
#include "plexa/DrawableFactory.h"
#include "plexa/IniFile.h"
#include "plexa/TTipManager.h"

namespace {
// The icon of the logbook's trade routes tab (the automatic trade's).
constexpr int32_t kTradeRoutesIcon = 33;
// The running game's tooltip window.
constexpr const char* kGameTooltip = "Vorlune_Tooltip";
// The initializer of this namespace-scope constant does the registration during static
// initialization. Connect runs at the delayed initialization and Disconnect at its end.
const bool g_registered = NKestrand::RegisterDelayedInitialization([](std::ostream&) { GetInGameInterface().Connect(); },
                                                                    [] { GetInGameInterface().Disconnect(); },
                                                                    "InGameInterface: SkarnelManager, QuestionStore");
}  // namespace

CInGameInterface& GetInGameInterface() {
  // A function-local static, built on the first call. Every caller shares this one instance.
  static CInGameInterface instance;
  return instance;
}

namespace {
// The game screen's battle pages: the sea battle's (Frontend2D/SeaBattle) and the duel's
// (Frontend2D/Fencing); the land battle at a town is found here.
class CGameScreenBattles : public IGameScreenBattle {
 public:
  // The global scope prefix reaches the free functions of the same name, which the member names
  // would otherwise hide.
  void ShowSeaBattlePage(bool show, CBattleHandle battle, CSelectionManager* selection) override {
    ::ShowSeaBattlePage(show, battle, selection);
  }
  void ShowSeaBattleView(bool show) override {
    if (CSeaBattleScreen* page = GetSeaBattlePage()) page->Show(show);
  }
  void DestroySeaBattlePage() override { ::DestroySeaBattlePage(); }
  CSchiffHandle GetPlayerShip(CBattleHandle battle) override { return GetSeaBattlePlayerShip(battle); }
  CSchiffHandle GetFirstOwnShip(CBattleHandle battle) override { return GetSeaBattleFirstOwnShip(battle); }
  void CentreOnPlayerShip() override {
    if (CSeaBattleScreen* page = GetSeaBattlePage()) page->CentreOnPlayerShip();
  }
  void CentreOnShip(uint8_t slot) override {
    if (CSeaBattleScreen* page = GetSeaBattlePage()) page->CentreOnShip(slot);
  }
  void MoveSeaBattleView(int16_t x, int16_t y) override {
    if (CSeaBattleScreen* page = GetSeaBattlePage()) page->MoveCamera(x, y);
  }
  void SetInputEnabled(bool enabled) override {
    if (CSeaBattleScreen* page = GetSeaBattlePage()) page->SetInputEnabled(enabled);
  }
  void ScrollBy(const NPlexa::CPoint& delta) override {
    // Drag scrolling only moves a page that exists and is shown.
    if (CSeaBattleScreen* page = GetSeaBattlePage(); page && page->IsShown()) page->ScrollBy(delta.x, delta.y);
  }
  // The fire key reaches the battle the game screen shows, at sea or before a town.
  void FirePlayerShip() override {
    const CGameScreen* screen = GetGameScreen();
    // Does nothing without a game screen, or when the shown battle has no sea battle.
    if (CSeaBattle* battle = screen ? GetSeaBattleOfBattle(screen->GetCurrentBattle()) : nullptr) battle->FirePlayerShip();
  }
  bool FindLandBattleAtTown(CStadtHandle town, CBattleHandle& landBattle) override {
    const CBaseElement* battle = ::FindLandBattleAtTown(town);
    // The out handle is always written. It is set to the unset handle when no land battle is
    // found, so callers never keep an old value.
    landBattle = battle ? battle->GetHandle() : CBattleHandle();
    return battle != nullptr;
  }
  // The duel's page (Frontend2D/Fencing).
  void ShowDuelPage(bool show, CBattleHandle battle) override { ShowFencingPage(show, battle); }
  bool IsDuelFinished() override { return IsFencingDuelFinished(); }
  void DestroyDuelPage() override { DestroyFencingPage(); }
  void ShowDuelView(bool show) override { ShowFencingView(show); }
  void BeginDuel() override { BeginFencingDuel(); }
  // This peer always reports a duel page, because the fencing functions are always reachable from
  // here.
  bool HasDuelPage() override { return true; }
};

// A static object whose address is installed as the battle peer. Disconnect removes it only if the
// peer still points at this object.
CGameScreenBattles g_battles;
}  // namespace

CInGameInterface::CInGameInterface() = default;
// Disconnected by the components' finalisation, before the 2D library goes.
CInGameInterface::~CInGameInterface() = default;

void CInGameInterface::Connect() {
  GetMainGameServices().screens = this;
  GetFrontEndServices().game = this;
  SGameMenuParts& parts = GetGameMenuParts();
  // Each part is a factory that the game menu calls when it needs that screen. This object owns
  // none of the results.
  parts.mainMenu = [] { return std::make_unique<CInGameMainMenu>(); };
  parts.controlInterface = [] { return std::make_unique<CControlInterface>(); };
  parts.mapPanel = [] { return std::make_unique<CInterfaceMap>(); };
  // The trade-routes tab is keyed by the page's own tab key. Each new page is bound to the menu
  // that asked for it.
  parts.logbookPages[CHandelsroutenPage::kTabKey] = {CHandelsroutenPage::kTabCaption, kTradeRoutesIcon,
                                                     [](CGameMenu& menu) {
                                                       auto page = std::make_unique<CHandelsroutenPage>();
                                                       page->SetGameMenu(&menu);
                                                       return page;
                                                     }};
  RegisterLogbookPages(parts);
  parts.routeFiles = [](CGameMenu& menu, CConvoyHandle convoy) {
    auto page = std::make_unique<CAutoHandelSpeichernLaden>();
    page->SetGameMenu(&menu);
    page->SetConvoy(convoy);
    return page;
  };
  // The shipyard, the convoy list and the top menu bar.
  parts.shipyardPage = [](CGameMenu&) { return std::make_unique<CWerft>(); };
  parts.convoyList = [](CGameMenu& menu) {
    auto list = std::make_unique<CKonvoiListe>();
    list->SetGameMenu(&menu);
    return list;
  };
  parts.topMenuBar = [] { return std::make_unique<CTopMenuBar>(); };
  // Trade, the two transfers and the goods panel of the missions' goods popups.
  parts.tradePage = MakeTradePageCreator();
  parts.goodsTransferPage = MakeGoodsTransferPageCreator();
  parts.shipTransferPage = MakeShipTransferPageCreator();
  // The goods-panel hook is set only when a question store exists at connect time.
  if (CQuestionStore* store = GetQuestionStore())
    store->Hooks().makeGoodsPanel = [] { return std::make_unique<CWarenMengen>(); };
  RegisterTownPages(parts);
  RegisterInfoPages(parts);
  parts.landBattle = [] { return std::make_unique<CLandBattleInterface>(); };
  parts.landBattleTime = [](CBattleHandle battle, int32_t& limit, int32_t& elapsed) {
    return GetLandBattleTime(battle, limit, elapsed);
  };
  parts.fencerPanel = [] { return std::make_unique<CFencingInterface>(); };
  // Leaves alone a battle peer that another owner has already registered.
  if (!GetGameScreenPeers().battle) GetGameScreenPeers().battle = &g_battles;
  CGameInfo::SetView(this);
}

void CInGameInterface::Disconnect() {
  // Closes any open game first. Each registration below is then cleared only where it still refers
  // to this object, so a newer owner's entry survives.
  Close();
  if (GetMainGameServices().screens == this) GetMainGameServices().screens = nullptr;
  if (GetFrontEndServices().game == this) GetFrontEndServices().game = nullptr;
  SGameMenuParts& parts = GetGameMenuParts();
  parts.mainMenu = nullptr;
  parts.controlInterface = nullptr;
  parts.mapPanel = nullptr;
  parts.logbookPages.erase(CHandelsroutenPage::kTabKey);
  UnregisterLogbookPages(parts);
  parts.routeFiles = nullptr;
  parts.shipyardPage = nullptr;
  parts.convoyList = nullptr;
  parts.topMenuBar = nullptr;
  parts.tradePage = nullptr;
  parts.goodsTransferPage = nullptr;
  parts.shipTransferPage = nullptr;
  if (CQuestionStore* store = GetQuestionStore()) store->Hooks().makeGoodsPanel = nullptr;
  UnregisterTownPages(parts);
  UnregisterInfoPages(parts);
  parts.landBattle = nullptr;
  parts.landBattleTime = nullptr;
  parts.fencerPanel = nullptr;
  if (GetGameScreenPeers().battle == &g_battles) GetGameScreenPeers().battle = nullptr;
  CGameInfo::SetView(nullptr);
  // The menu is released last. Close keeps it, so it lives until this point.
  m_menu.reset();
}

void CInGameInterface::Init() { CreateTownView(); }

void CInGameInterface::Exit() {
  // Closes the game, then detaches the tooltip window from the tooltip manager before destroying
  // it, so the manager never holds a destroyed drawable.
  Close();
  if (IMainGameState* game = GetMainGameState())
    if (NPlexa::CDrawable* tooltip = game->GetWindowManager().FindDrawable(kGameTooltip, 0)) {
      game->GetTTipManager().SetTooltipDrawable(nullptr);
      tooltip->Destroy();
    }
  DestroyTownView();
  UnloadLayoutTemplates();
}

void CInGameInterface::InstallTooltips() {
  IMainGameState* game = GetMainGameState();
  if (!game) return;
  NPlexa::CTTipManager& tooltips = game->GetTTipManager();
  tooltips.AddTTipGroup(kOptionalTooltips);
  // Reuses the tooltip window found by name and creates one only if there is none. If creation
  // fails it returns before any tooltip group is enabled.
  auto* tooltip = dynamic_cast<CExTooltip*>(game->GetWindowManager().FindDrawable(kGameTooltip, 0));
  if (!tooltip) {
    tooltip = dynamic_cast<CExTooltip*>(NPlexa::g_pDrawableFab->CreateTypeRaw("CExTooltip", kGameTooltip, nullptr));
    if (!tooltip) return;
    tooltip->Create();
    SetupExtendedTooltip(tooltip);
    tooltip->SetFloating(true);
  }
  NPlexa::CIniFile ini;
  ini.Load("scripts\\game.ini");
  // Outside input: a delay past a minute would be no tooltip at all.
  tooltip->SetTTipDelay(uint32_t(std::clamp(ini.GetPrivateProfileIntA("Interface", "TooltipDelay", 1000), 0, 60000)));
  tooltips.SetTooltipDrawable(tooltip);
  tooltips.EnableTTGroup(NPlexa::DEFAULT_TTIP_GROUP, true);
  // The default group is always on. The optional group follows the player's tooltip setting.
  tooltips.EnableTTGroup(kOptionalTooltips, GetOptions().Settings().tooltips != 0);
}

void CInGameInterface::Open(ISkarnelServer*, int displaySize) {
  // A second Open first closes the running game, so only one game screen exists at a time.
  Close();
  // The layout templates of the display size; 800 x 600 has none of its own.
  if (displaySize == 0 || displaySize == 1) LoadResolutionLayout(displaySize);
  // The menu is made once and reused, while the screen is always new. The screen is registered and
  // the menu peer set before either Init runs.
  if (!m_menu) m_menu = std::make_unique<CGameMenu>();
  m_screen = std::make_unique<CGameScreen>();
  SetGameScreen(m_screen.get());
  GetGameScreenPeers().menu = m_menu.get();
  m_menu->Init(m_screen.get());
  m_screen->Init(nullptr);
  // The tooltips the player switched off stay off in every game.
  if (IMainGameState* game = GetMainGameState())
    game->GetTTipManager().EnableTTGroup(kOptionalTooltips, GetOptions().Settings().tooltips != 0);
  // The question store is connected last, to the new menu. Close undoes this first.
  ConnectQuestionStore(m_menu.get(), GetQuestionStore());
}

void CInGameInterface::ShowTown(CStadtHandle town) {
  if (!m_screen) return;
  // Until the town view comes, the player's town is shown on the chart.
  const CStadt* place = town.Get();
  // Without a town peer, a town that resolves is only centred on the chart, and the current town
  // stays unchanged. A handle that does not resolve falls through to the town view.
  if (!GetGameScreenPeers().town && place) {
    m_screen->SetViewMode(CGameScreen::VIEW_CHART);
    if (CSeaChartScreen* chart = m_screen->GetSeaChartPage()) chart->CenterOn(place->GetPos().x, place->GetPos().y);
    return;
  }
  m_screen->SetCurrentTown(town);
  m_screen->SetViewMode(CGameScreen::VIEW_TOWN);
}

void CInGameInterface::ShowSeaChart(uint16_t x, uint16_t y) {
  if (!m_screen) return;
  m_screen->SetViewMode(CGameScreen::VIEW_CHART);
  // The origin is set after the switch to the chart, on the chart page if one exists.
  if (CSeaChartScreen* chart = m_screen->GetSeaChartPage()) chart->SetViewOrigin(x, y);
}

void CInGameInterface::SelectConvoy(CConvoyHandle convoy) {
  if (m_screen && m_screen->GetSelectionManager()) m_screen->GetSelectionManager()->SelectConvoy(convoy);
}

void CInGameInterface::Close() {
  if (!m_screen) return;
  // The questions go before the menu closes their screens, which would answer them.
  ConnectQuestionStore(nullptr, GetQuestionStore());
  // The screen shuts down before the menu. The menu peer is cleared only if it is still this menu,
  // and the screen is unregistered before it is destroyed.
  m_screen->Shutdown();
  if (m_menu) m_menu->Shutdown();
  if (GetGameScreenPeers().menu == m_menu.get()) GetGameScreenPeers().menu = nullptr;
  SetGameScreen(nullptr);
  m_screen.reset();
}

void CInGameInterface::RefreshMenuScreens() {
  if (m_screen && m_menu) m_menu->Update();
}

void CInGameInterface::UpdateMenuFrame() {
  if (m_screen && m_menu) m_menu->UpdateFrame();
}

void CInGameInterface::ResetHotkeys() {
  if (CHotkeyTable* table = GetHotkeyTable()) table->ClearSlots();
}

void CInGameInterface::UpdateScreenFrame() {
  if (m_screen) m_screen->Update();
}

bool CInGameInterface::GetShownTown(CStadtHandle& town) {
  // Returns false outside the town view and leaves the out handle untouched in that case.
  if (!m_screen || m_screen->GetViewMode() != CGameScreen::VIEW_TOWN) return false;
  town = m_screen->GetCurrentTown();
  return true;
}

void CInGameInterface::GetSeaChartPosition(uint16_t& x, uint16_t& y) {
  const CSeaChartScreen* chart = m_screen ? m_screen->GetSeaChartPage() : nullptr;
  // Without a screen or chart page the origin is (0, 0). The coordinates are cut to 16 bits.
  const NPlexa::CPoint origin = chart ? chart->GetViewOrigin() : NPlexa::CPoint{};
  x = uint16_t(origin.x);
  y = uint16_t(origin.y);
}

CConvoyHandle CInGameInterface::GetSelectedConvoy() {
  return m_screen && m_screen->GetSelectionManager() ? m_screen->GetSelectionManager()->GetFirstConvoy() : CConvoyHandle();
}

// Returns 0 while no screen is open.
uint32_t CInGameInterface::GetViewMode() { return m_screen ? uint32_t(m_screen->GetViewMode()) : 0; }

void CInGameInterface::AddMessage(const std::u16string& text) {
  if (m_menu) m_menu->AddMessage(text);
}

void CInGameInterface::PrepareLoad() {
  if (!m_screen) return;
  // The view goes to none first. Then the selection is cleared (with false, unlike the click
  // handlers), the menu is reset, and the chart, town and sea-battle pages are destroyed.
  // ShowLoadedGame builds the chart page again.
  m_screen->SetViewMode(CGameScreen::VIEW_NONE);
  if (CSelectionManager* selection = m_screen->GetSelectionManager()) selection->ClearConvoys(false);
  if (m_menu) m_menu->Reset();
  m_screen->DestroySeaChartPage();
  SGameScreenPeers& peers = GetGameScreenPeers();
  if (peers.town) peers.town->DestroyPage();
  if (peers.battle) peers.battle->DestroySeaBattlePage();
}

void CInGameInterface::ShowLoadedGame(CStadtHandle town, uint16_t viewX, uint16_t viewY, CConvoyHandle convoy) {
  if (!m_screen) return;
  m_screen->CreateSeaChartPage();
  // A town that resolves is shown through ShowTown, and otherwise the chart opens at the saved
  // origin. The convoy is selected only after the view is set.
  if (town.Get())
    ShowTown(town);
  else
    ShowSeaChart(viewX, viewY);
  if (convoy.Get()) SelectConvoy(convoy);
}

// After a load, only the player's logo is refreshed, both in the menu and on the chart.
void CInGameInterface::RefreshAfterLoad() { RefreshPlayerLogo(); }

void CInGameInterface::RefreshPlayerLogo() {
  if (m_menu) m_menu->RefreshPlayerLogo();
  // Without a screen or chart page, only the menu's logo is refreshed.
  if (CSeaChartScreen* chart = m_screen ? m_screen->GetSeaChartPage() : nullptr) chart->ReleasePlayerLogos();
}

void CInGameInterface::RefreshShortcutTooltips() {
  if (m_menu) m_menu->RefreshShortcutTooltips();
}
