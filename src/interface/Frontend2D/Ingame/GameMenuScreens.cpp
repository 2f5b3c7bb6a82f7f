// The game menu's openers: the information windows in tab windows of their own or as single
// dialogs, and the town's buildings and characters in the interface bar's tab window. Each is
// a form (own tab window, bar tab window, dialog) and a table: its tabs with their keys, texts,
// pages and icons, its layout template, its first tab and its event.

#include <algorithm>
#include <span>
#include <utility>

#include "Base/DateText.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameMenuEvent.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/Logbook/ShipInfoManager.h"
#include "Frontend2D/Npc/NpcDialog.h"
#include "Frontend2D/Questions/BattleEncounterDialog.h"
#include "Frontend2D/Questions/PirateHideoutInfo.h"
#include "Frontend2D/Questions/TownBattleTroops.h"
#include "Frontend2D/SeaBattle/SeaBattlePages.h"
#include "Frontend2D/SeaBattle/SeaBattleScreen.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldTexts.h"
#include "kestrand/Logging.h"
#include "missions/npc/NPCHandler.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"
#include "plexa/TextBoxEx.h"

namespace {
// Screen file of the narrow own tab window; MakeOwnTabWindow loads the wide file instead when
// asked for the wide variant.
constexpr const char* kTabControlFile = "TAB_CONTROL_800x600.screen";
constexpr const char* kWideTabControlFile = "TAB_CONTROL_WIDE_800x600.screen";
constexpr const char* kSpecialBuildingFile = "SPEZIALGEBAEUDE_INFO_800x600.screen";
constexpr const char* kRivalWarehouseFile = "LAGERHAUS_GEGNER_800x600.screen";
// Icon id passed to every CreateCloseButton call in this file.
constexpr int32_t kCloseIcon = 15;
// Update interval given to SetUpdateInterval by the logbook, chronicle, warehouse, palace,
// shipyard, construction and building windows.
constexpr int32_t kPageInterval = 2000;
// Interior videos: the small and the large shipyard, the warehouse, the gambler.
constexpr int32_t kVideoSmallShipyard = 1, kVideoLargeShipyard = 3, kVideoWarehouse = 5, kVideoGambler = 7;
// Portrait value meaning the character has none: no video is bound to the master tab, and
// OnNpcTabChanging stops the running video instead of playing one.
constexpr uint8_t kNoPortrait = 255;
// Second argument of PlayVideo for every interior video started in this file.
constexpr uint16_t kInterior = 1;
// The page area of an own tab window, right of its tab column; the bar's window has its tab
// buttons in the bar's button panel.
constexpr NPlexa::CPoint kOwnPagePosition{60, 10};
// Pages of the bar's tab window sit at its origin.
constexpr NPlexa::CPoint kBarPagePosition{0, 0};
// House kind OpenPub searches the town's house list for to find the tavern.
constexpr uint8_t kTavernType = 27;
// Bound on the NPC rooms' tabs: the market stops once four entries are listed, the pub once the
// gambling tab and three characters are counted.
constexpr int32_t kMaxTabs = 4;

// A tab of a window's table: its key, tooltip text key, icon and the index of its page among
// the window's pages.
struct SMenuTab {
  int32_t key;
  const char* tooltip;
  int32_t icon;
  // Index into SPages::byIndex; several tabs may share one page, as the logbook's news and
  // missions tabs both use page 0.
  size_t page;
};

// Eight tabs over seven pages: table order is display order, and each tab's page field names the
// slot made from the same position in kLogbookPageKeys.
constexpr SMenuTab kLogbookTabs[] = {
    {0x111, "IDT_LOG_NACHRICHTEN", 32, 0}, {0x222, "IDT_LOG_MISSIONEN", 45, 0}, {0x333, "IDT_LOG_UNTERNEHMEN", 35, 1},
    {0x444, "IDT_LOG_BILANZ", 37, 2},      {0x555, "IDT_LOG_PROBLEME", 38, 3},  {0x666, "IDT_LOG_ERFOLGE", 49, 4},
    {0x777, "IDT_LOG_HANDELSROUTE", 33, 5}, {0x888, "IDT_LOG_KARTENTEILE", 53, 6}};
// The key each logbook page is registered under (its first tab).
constexpr int32_t kLogbookPageKeys[] = {0x111, 0x333, 0x444, 0x555, 0x666, 0x777, 0x888};
// 0x555 is the fourth key of kLogbookPageKeys, so its page is byIndex[3], the slot OpenLogbook
// casts to ITownPickPage.
constexpr int32_t kNewsTab = 0x111, kMissionsTab = 0x222, kProductionPageKey = 0x555;

// The chronicle keeps the table's order: the town list before the statistics.
constexpr SMenuTab kChronicleTabs[] = {
    {0x99, "IDT_CHR_EREIGNISSE", 54, 0}, {0xAA, "IDT_CHR_NATIONEN", 44, 1}, {0xBB, "IDT_CHR_PIRATEN", 36, 2},
    {0xFF, "IDT_CHR_STADTLISTE", 90, 3}, {0xCC, "IDT_CHR_EINWOHNER", 48, 4}, {0xDD, "IDT_CHR_STAEDTE", 47, 4},
    {0xEE, "IDT_CHR_WAREN", 43, 4}};
// Five page slots; the three statistics tabs 0xCC, 0xDD and 0xEE all point to slot 4, the page
// registered under 0xCC.
constexpr int32_t kChroniclePageKeys[] = {0x99, 0xAA, 0xBB, 0xFF, 0xCC};

// The convoy list's six sort tabs on the one page; 136 stands before 135.
constexpr SMenuTab kConvoyListTabs[] = {{133, "IDT_KLST_NAME", 55, 0},       {134, "IDT_KLST_SCHIFFSZAHL", 56, 0},
                                        {136, "IDT_KLST_KANONEN", 4, 0},     {135, "IDT_KLST_CREW", 2, 0},
                                        {137, "IDT_KLST_KAPAZITAET", 0, 0},  {138, "IDT_KLST_CAPTAINS", 60, 0}};

// Three tabs on one page; OnRouteFilesTabChanged passes a tab's index in this table to the page's
// SetMenuMode.
constexpr SMenuTab kRouteFilesTabs[] = {
    {161, "IDT_AH_SPEICHERN", 89, 0}, {162, "IDT_AH_LADEN", 88, 0}, {163, "IDT_AH_DELETE", 46, 0}};

// Trade: three partner tabs on the trade page; the switch 68 is a push button of its own.
constexpr SMenuTab kTradeTabs[] = {
    {17, "IDT_TRD_MITLAGER", 16, 0}, {51, "IDT_TRD_MITSCHIFF", 1, 0}, {34, "IDT_TRD_TRANSFER", 17, 0}};
// The switch 68 is not in kTradeTabs: OpenTrade adds it on its own, without a page, after the
// three table tabs.
constexpr int32_t kTradeWarehouseTab = 17, kTradeConvoyTab = 51, kTradeTransferTab = 34, kTradeSwitchTab = 68;

// The buy and sell tabs share slot 2, the manager page; OpenWarehouse gives every tab the office's
// handle value as user data.
constexpr SMenuTab kWarehouseTabs[] = {{0x555B, "IDT_LAG_UEBERSICHT", 31, 0}, {0x9999, "IDT_LAG_WARENBESTAND", 0, 1},
                                       {0x9911, "IDT_LAG_KAUFEN", 41, 2},     {0x9900, "IDT_LAG_VERKAUFEN", 42, 2}};
// Same slot layout as the warehouse, with slot 0 the palace page instead of the overview.
constexpr SMenuTab kPalaceTabs[] = {{0x9999, "IDT_LAG_UEBERSICHT", 31, 0}, {0x9998, "IDT_LAG_WARENBESTAND", 0, 1},
                                    {0x9997, "IDT_PAL_WARENEINKAUF", 41, 2}, {0x9996, "IDT_PAL_WARENVERKAUF", 42, 2}};
// The large shipyard's buy and sell tabs come first.
constexpr SMenuTab kShipyardTabs[] = {{0x5150, "IDT_HAF_KAUFEN", 41, 0}, {0x5250, "IDT_HAF_VERKAUFEN", 42, 0},
                                      {0x5350, "IDT_HAF_NAME", 62, 0},   {0x5450, "IDT_HAF_REPAIR", 9, 0}};
// A tab's index plus one is the category OnBuildTabChanged gives SetCategory (1 buildings, 2
// businesses, 3 special buildings), its index plus 14 the event value.
constexpr SMenuTab kBuildTabs[] = {
    {0x1234, "IDT_BAU_GEBAEUDE", 57, 0}, {0x4321, "IDT_BAU_BETRIEBE", 58, 0}, {0x9876, "IDT_BAU_SONDERGEB", 59, 0}};
// Key of the building master's tab, added by FillBuildTabs only when no licence is required and
// the master is a live character.
constexpr int32_t kMasterTab = 0xAFF3;

// Looks a key up in the string manager; an empty key yields an empty string without any lookup.
std::u16string Text(const char* key) { return *key ? NPlexa::g_pStringMgr->GetText(key) : std::u16string(); }

template <class THandleType>
THandleType FromUserData(void* data) {
  // Tab user data carries a 32-bit handle value inside the pointer itself; this casts it back into
  // a handle, the reverse of ToUserData.
  return THandleType(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)));
}
void* ToUserData(uint32_t value) { return reinterpret_cast<void*>(static_cast<uintptr_t>(value)); }
// Reinterprets a handle's unsigned value as the signed int32 that AttachWindow and FireEvent take
// as handles.
int32_t Value(uint32_t handle) { return static_cast<int32_t>(handle); }

// The pages of a window, made from their creators; a creator that is empty or makes nothing
// leaves its place null.
struct SPages {
  // Only the pages actually made; their ownership moves on to OpenBarWindow or AttachWindow.
  std::vector<std::unique_ptr<CBaseControl>> owned;
  // One entry per creator in creator order, null where nothing was made, so the tables' page
  // indices stay valid.
  std::vector<CBaseControl*> byIndex;
};
// A null pointer, an empty function or a null result each push null to byIndex and nothing to
// owned. Example: creators {a, empty, b} give byIndex {pa, null, pb} and owned {pa, pb}.
SPages MakePages(CGameMenu& menu, std::initializer_list<const FnMenuPage*> creators) {
  SPages pages;
  for (const FnMenuPage* create : creators) {
    std::unique_ptr<CBaseControl> page = create && *create ? (*create)(menu) : nullptr;
    pages.byIndex.push_back(page.get());
    if (page) pages.owned.push_back(std::move(page));
  }
  return pages;
}
// One slot per key, in key order; a key with no registered creator leaves its slot null. Each
// creator runs through MakePages singly, so the same null rules hold.
SPages MakeKeyedPages(CGameMenu& menu, const std::map<int32_t, SMenuPageCreator>& creators,
                      std::span<const int32_t> keys) {
  std::vector<const FnMenuPage*> list;
  for (int32_t key : keys) {
    const auto found = creators.find(key);
    list.push_back(found == creators.end() ? nullptr : &found->second.create);
  }
  SPages pages;
  for (const FnMenuPage* create : list) {
    SPages one = MakePages(menu, {create});
    pages.byIndex.push_back(one.byIndex.front());
    for (auto& page : one.owned) pages.owned.push_back(std::move(page));
  }
  return pages;
}
// True when at least one tab points to a made page; the openers check this before closing any
// other window, so an unregistered window leaves the screen as it was.
bool HasPageFor(std::span<const SMenuTab> tabs, const SPages& pages) {
  return std::any_of(tabs.begin(), tabs.end(),
                     [&](const SMenuTab& tab) { return tab.page < pages.byIndex.size() && pages.byIndex[tab.page]; });
}
// Adds the tabs whose page exists, in the table's order; gives the first key added (-1 none).
int32_t AddTabs(CTabScreen& window, std::span<const SMenuTab> tabs, const std::vector<CBaseControl*>& pages,
                const NPlexa::CPoint& pagePosition) {
  int32_t first = -1;
  for (const SMenuTab& tab : tabs) {
    // An index out of range or a null page skips the tab, so a missing page drops every tab that
    // shares it.
    CBaseControl* page = tab.page < pages.size() ? pages[tab.page] : nullptr;
    if (!page) continue;
    window.AddTab(tab.key, page, pagePosition, Text(tab.tooltip), tab.icon, nullptr, true, false);
    if (first == -1) first = tab.key;
  }
  return first;
}
// The wanted tab when the window has it, else its first tab.
void SelectTabOrFirst(CTabScreen& window, int32_t wanted) {
  // Falls back to the first added tab when the wanted key is absent, for instance because its page
  // was not registered; with no tabs nothing is selected.
  if (window.FindTab(wanted))
    window.SelectTab(wanted);
  else if (!window.Tabs().empty())
    window.SelectTab(window.Tabs().front()->key);
}

// The wide variant sets its own template names before its screen file loads; both then get the
// same tab layout. Callers check GetScreen() and give up when the file left the window without a
// screen.
std::unique_ptr<CTabScreen> MakeOwnTabWindow(bool wide) {
  auto window = std::make_unique<CTabScreen>();
  if (wide) window->SetTemplateNames("TBW_Templ", "TBW_UserTempl", "TBW_Close", "TBW_Panel", "TBW_BG");
  window->CreateFromFile(wide ? kWideTabControlFile : kTabControlFile, nullptr);
  window->SetTabLayout({0, 0}, nullptr, 4, nullptr, nullptr, nullptr);
  return window;
}

// The templates of the bar's panels lie on the bar, the others on the screen.
bool LiesOnTheBar(const char* layoutTemplate) { return std::string_view(layoutTemplate) == "TMPL_ControlInterface"; }
// Positions of bar templates are relative to the interface bar; adding the bar's position turns
// them into screen coordinates. Example: a panel at (10, 20) on a bar at (0, 500) gives (10, 520).
NPlexa::CPoint ScreenPos(const char* layoutTemplate) {
  NPlexa::CPoint at = GetLayoutPos(layoutTemplate);
  if (LiesOnTheBar(layoutTemplate)) {
    const NPlexa::CPoint bar = GetLayoutPos("TMPL_InterfaceBar");
    at = {at.x + bar.x, at.y + bar.y};
  }
  return at;
}

CHaendlerHandle Player() { return GetPlayerHandle(); }
// Null when the NPC handler knows no character for the handle; every opener here uses it as the
// test that a character exists.
CNPC* LiveNpc(CNPCHandle npc) { return GetNPCHandler()->GetElement(npc); }
}  // namespace

// --- shared steps ----------------------------------------------------------------------------

CTabScreen* CGameMenu::TabsOf(EMenuWindow which) const { return dynamic_cast<CTabScreen*>(m_windows[which].window); }

// An unset handle without a game screen, so callers' town.Get() checks fail and they return.
CStadtHandle CGameMenu::CurrentTown() const { return m_pGameScreen ? m_pGameScreen->GetCurrentTown() : CStadtHandle(); }

// Closes every open window, creates the bar on demand and opens its tab window at the template's
// screen position; withSize also takes the template's rectangle size. The pages and both handles
// go to AttachWindow under which; callers add the tabs afterwards.
CTabScreen* CGameMenu::OpenBarWindow(EMenuWindow which, const char* layoutTemplate, bool withSize,
                                     std::vector<std::unique_ptr<CBaseControl>> pages, int32_t handle1,
                                     int32_t handle2) {
  CloseAll(false);
  if (!m_interfaceBar) CreateInterfaceBar();
  CInterfaceBar::STabWindowRequest request;
  request.position = ScreenPos(layoutTemplate);
  if (withSize) {
    const NPlexa::CRect rect = GetLayoutRect(layoutTemplate);
    request.size = NPlexa::CPoint{rect.AbsWidth(), rect.AbsHeight()};
  }
  CTabScreen* tabs = m_interfaceBar->OpenTabWindow(request);
  m_interfaceBar->ShowTabWindow(true);
  // A window on the bar stands in front of the bar's planks, the experience bar in front of it.
  if (LiesOnTheBar(layoutTemplate) && tabs->GetScreen()) {
    tabs->GetScreen()->ToFront();
    m_interfaceBar->ShowXpBar(true);
  }
  AttachWindow(which, tabs, std::move(pages), handle1, handle2, false);
  return tabs;
}

// --- information windows ---------------------------------------------------------------------

void CGameMenu::OpenLogbook() {
  if (IsOpen(MENU_WND_LOGBOOK)) return;
  SPages pages = MakeKeyedPages(*this, GetGameMenuParts().logbookPages, kLogbookPageKeys);
  // With no logbook tab backed by a page, nothing is closed or built.
  if (!HasPageFor(kLogbookTabs, pages)) return;
  CloseAll(false);
  std::unique_ptr<CTabScreen> window = MakeOwnTabWindow(false);
  // A window whose screen did not load is dropped here; the pages made above are destroyed with
  // their SPages.
  if (!window->GetScreen()) return;
  if (auto* production = dynamic_cast<ITownPickPage*>(pages.byIndex[3]))
    production->SignalTownPicked().connect([this](CStadtHandle town) { Later([this, town] { OnLogbookTownPicked(town); }); });
  AddTabs(*window, kLogbookTabs, pages.byIndex, kOwnPagePosition);
  window->CreateCloseButton(kCloseIcon);
  window->ConnectCloseClicked([this] { RequestWindowClose(MENU_WND_LOGBOOK); });
  window->SignalTabChanged().connect([this](int key, int) { OnLogbookTabChanged(key); });
  window->SetUpdateInterval(kPageInterval);
  window->CenterOnScreen();
  CTabScreen* tabs = window.get();
  // AttachWindow takes over the released window together with the owned pages; tabs stays a
  // non-owning pointer to it.
  AttachWindow(MENU_WND_LOGBOOK, window.release(), std::move(pages.owned), -1, -1, false);
  // The news list proposes the list of the player's latest letter: the missions for 1 or 2.
  int32_t first = kNewsTab;
  if (auto* news = dynamic_cast<INewsListPage*>(pages.byIndex[0])) {
    const int32_t proposed = news->ProposeListMode();
    // Only modes 1 and 2 switch the list; 0 or any other value keeps the news tab. Example:
    // proposed 2 sets list mode 2 and selects 0x222, which shows the same page 0.
    if (proposed == 1 || proposed == 2) {
      news->SetListMode(proposed);
      first = kMissionsTab;
    }
  }
  SelectTabOrFirst(*tabs, first);
}

void CGameMenu::OpenChronicle() {
  if (IsOpen(MENU_WND_CHRONICLE)) return;
  SPages pages = MakeKeyedPages(*this, GetGameMenuParts().chroniclePages, kChroniclePageKeys);
  if (!HasPageFor(kChronicleTabs, pages)) return;
  CloseAll(false);
  std::unique_ptr<CTabScreen> window = MakeOwnTabWindow(false);
  if (!window->GetScreen()) return;
  AddTabs(*window, kChronicleTabs, pages.byIndex, kOwnPagePosition);
  window->CreateCloseButton(kCloseIcon);
  window->ConnectCloseClicked([this] { RequestWindowClose(MENU_WND_CHRONICLE); });
  window->SignalTabChanged().connect([this](int key, int) { OnChronicleTabChanged(key); });
  CTabScreen* tabs = window.get();
  AttachWindow(MENU_WND_CHRONICLE, window.release(), std::move(pages.owned), -1, -1, false);
  // 0x99 is the events tab; when its page is missing the first added tab is selected instead.
  SelectTabOrFirst(*tabs, 0x99);
  tabs->SetUpdateInterval(kPageInterval);
  tabs->CenterOnScreen();
  // The chronicle raises the open event for its window kind with value 0 and no handles.
  FireEvent(kWindowKinds[MENU_WND_CHRONICLE].menuId, 0, true, -1, -1);
}

CBaseControl* CGameMenu::OpenConvoyList() {
  // When open already, the open window is returned rather than null.
  if (IsOpen(MENU_WND_CONVOY_LIST)) return m_windows[MENU_WND_CONVOY_LIST].window;
  SPages pages = MakePages(*this, {&GetGameMenuParts().convoyList});
  // The list page must answer IConvoyListPage; without one nothing is closed or opened and null is
  // returned.
  auto* list = dynamic_cast<IConvoyListPage*>(pages.byIndex[0]);
  if (!list) return nullptr;
  CloseAll(false);
  std::unique_ptr<CTabScreen> window = MakeOwnTabWindow(true);
  if (!window->GetScreen()) return nullptr;
  // Deferred with Later, so the pick is handled after the list's own signal has returned.
  list->SignalConvoyPicked().connect([this](CConvoyHandle convoy) { Later([this, convoy] { OnConvoyPicked(convoy); }); });
  // Both the page's close request and the window's close button go through RequestWindowClose.
  pages.byIndex[0]->ConnectCloseRequest([this] { RequestWindowClose(MENU_WND_CONVOY_LIST); });
  AddTabs(*window, kConvoyListTabs, pages.byIndex, kOwnPagePosition);
  window->CreateCloseButton(kCloseIcon);
  window->ConnectCloseClicked([this] { RequestWindowClose(MENU_WND_CONVOY_LIST); });
  window->SignalTabChanged().connect([this](int key, int) { OnConvoyListTabChanged(key); });
  window->CenterOnScreen();
  CTabScreen* tabs = window.get();
  AttachWindow(MENU_WND_CONVOY_LIST, window.release(), std::move(pages.owned), -1, -1, false);
  // 133 is the name sort tab, the first of the six.
  tabs->SelectTab(133);
  return tabs;
}

// Needs a registered creator and a convoy shown in the bar's control interface; the page is made
// for that convoy. This opener does not close the windows already open.
void CGameMenu::OpenRouteFiles() {
  const auto& create = GetGameMenuParts().routeFiles;
  CBarControlInterface* control = m_interfaceBar ? m_interfaceBar->GetControlInterface() : nullptr;
  const CConvoyHandle convoy = control ? control->GetConvoy() : CConvoyHandle();
  // A null convoy.Get() covers both no convoy shown and one that no longer exists.
  if (!create || !convoy.Get()) return;
  std::unique_ptr<CTabScreen> window = MakeOwnTabWindow(false);
  if (!window->GetScreen()) return;
  std::unique_ptr<CBaseControl> page = create(*this, convoy);
  if (!page) return;
  // The one page serves all three tabs, since each tab's page index is 0.
  AddTabs(*window, kRouteFilesTabs, {page.get()}, kOwnPagePosition);
  window->CreateCloseButton(kCloseIcon);
  window->ConnectCloseClicked([this] { RequestWindowClose(MENU_WND_ROUTE_FILES); });
  page->ConnectCloseRequest([this] { RequestWindowClose(MENU_WND_ROUTE_FILES); });
  window->SignalTabChanged().connect([this](int key, int) { OnRouteFilesTabChanged(key); });
  window->CenterOnScreen();
  CTabScreen* tabs = window.get();
  std::vector<std::unique_ptr<CBaseControl>> pages;
  pages.push_back(std::move(page));
  AttachWindow(MENU_WND_ROUTE_FILES, window.release(), std::move(pages), -1, -1, false);
  tabs->SelectTab(kRouteFilesTabs[0].key);
}

// Turns the selected key into its table index and hands it to the page as its mode; a key not in
// the table changes nothing.
void CGameMenu::OnRouteFilesTabChanged(int32_t key) {
  auto* page = PageAs<IGameMenuPage>(MENU_WND_ROUTE_FILES);
  for (size_t i = 0; i < std::size(kRouteFilesTabs); ++i)
    if (page && kRouteFilesTabs[i].key == key) page->SetMenuMode(int32_t(i));
}

void CGameMenu::OpenTownInfo(CStadtHandle town) {
  // An unset town falls back to the town currently shown.
  if (!town.Get()) town = CurrentTown();
  OpenTownDialog(MENU_WND_TOWN_INFO, GetGameMenuParts().townInfo, town);
}

void CGameMenu::OpenTownInhabitants() {
  OpenTownDialog(MENU_WND_TOWN_INHABITANTS, GetGameMenuParts().townInhabitants, CurrentTown());
}

void CGameMenu::OpenTownDialog(EMenuWindow which, const FnMenuPage& create, CStadtHandle town) {
  // Without a live town there is nothing to show: a dialog counted open and modal with no
  // screen would be left.
  if (IsOpen(which) || !town.Get()) return;
  // The dialog is the page itself, not a tab window holding it.
  SPages pages = MakePages(*this, {&create});
  auto* info = dynamic_cast<ITownMenuPage*>(pages.byIndex[0]);
  if (!info) return;
  CloseAll(false);
  CBaseControl* dialog = pages.byIndex[0];
  info->SetTown(town);
  dialog->Setup(nullptr);
  PlaceDialog(dialog, false);
  dialog->ConnectCloseRequest([this, which] { RequestWindowClose(which); });
  // Ownership leaves pages here: the page is attached as the window itself, with an empty page
  // list. byIndex[0] being non-null means owned holds it as its first entry.
  pages.owned.front().release();
  // The town's value becomes the window's first handle.
  AttachWindow(which, dialog, {}, Value(town.GetValue()), -1, true);
}

void CGameMenu::OpenPoliticalMap() {
  if (IsOpen(MENU_WND_POLITICAL_MAP)) return;
  SPages pages = MakePages(*this, {&GetGameMenuParts().politicalMap});
  auto* map = dynamic_cast<IPoliticalMapPage*>(pages.byIndex[0]);
  if (!map) return;
  CloseAll(false);
  CBaseControl* page = pages.byIndex[0];
  // The map is set up as a screen of its own and attached as the window itself, like the town
  // dialogs.
  page->Setup(nullptr);
  page->ConnectCloseRequest([this] { RequestWindowClose(MENU_WND_POLITICAL_MAP); });
  map->ShowTownLayer(true);
  // Entering the town closes the map: after the map's own click has returned.
  map->SignalTownClicked().connect([this](CStadtHandle town) {
    Later([this, town] {
      if (m_pGameScreen) m_pGameScreen->EnterTown(town);
    });
  });
  page->SetPos(GetLayoutPos("TMPL_PoliticalMap"));
  map->CreateTooltip();
  // Ownership passes with the window in AttachWindow, as in OpenTownDialog.
  pages.owned.front().release();
  AttachWindow(MENU_WND_POLITICAL_MAP, page, {}, -1, -1, false);
}

// --- trade -----------------------------------------------------------------------------------

namespace {
// The first selected convoy counts as docked in the town when it is the player's and lies in
// that town's harbour (state 2).
bool IsDockedIn(CConvoyHandle convoy, CStadtHandle town) {
  const CKonvoi* k = convoy.Get();
  // Every test must hold: a null convoy, a rival's convoy, one in another town's harbour or one
  // not in state 2 all give false.
  return k && k->GetTown() && k->GetOwner() == Player() && k->GetTownHandle() == town && k->GetState() == 2;
}
bool MayTradeIn(const CStadt& town) {
  const CHaendler* player = Player().Get();
  // False without a player trader; otherwise the player's permission for the town's nation
  // decides.
  return player && player->MayTradeInNation(town.GetNation());
}
}  // namespace

// Opens only when the player has an office in the town or a first selected convoy docked there,
// and may trade with the town's nation. Example: a docked convoy and no office selects the convoy
// tab, and UpdateTradeTabs then disables the warehouse and transfer tabs.
void CGameMenu::OpenTrade(CStadtHandle town) {
  if (IsOpen(MENU_WND_TRADE)) return;
  // An unset town falls back to the town currently shown.
  if (town == CStadtHandle()) town = CurrentTown();
  const CStadt* t = town.Get();
  if (!t) return;
  const CSelectionManager* selection = m_pGameScreen ? m_pGameScreen->GetSelectionManager() : nullptr;
  const bool docked = selection && IsDockedIn(selection->GetFirstConvoy(), town);
  const bool office = FindKontor(Player(), town) != nullptr;
  if ((!office && !docked) || !MayTradeIn(*t)) return;
  SPages pages = MakePages(*this, {&GetGameMenuParts().tradePage});
  auto* trade = dynamic_cast<ITradeMenuPage*>(pages.byIndex[0]);
  if (!trade) return;
  // pages.byIndex stays usable after the move: it holds plain pointers to pages the window now
  // owns.
  CTabScreen* tabs = OpenBarWindow(MENU_WND_TRADE, "TMPL_HandelsScreen", false, std::move(pages.owned));
  trade->SetTown(town);
  AddTabs(*tabs, kTradeTabs, pages.byIndex, kBarPagePosition);
  tabs->AddTab(kTradeSwitchTab, nullptr, kBarPagePosition, Text("IDT_TSF_UMSCHALTER"), 18, nullptr, false, true);
  tabs->CreateCloseButton(kCloseIcon);
  tabs->SignalTabChanged().connect([this](int key, int) { OnTradeTabChanged(key); });
  // The convoy tab is chosen whenever a convoy is docked, even when an office exists too.
  tabs->SelectTab(docked ? kTradeConvoyTab : kTradeWarehouseTab);
  trade->ShowView(0);
  if (CSelectionManager* selected = m_pGameScreen ? m_pGameScreen->GetSelectionManager() : nullptr)
    SetTradeConnection(selected->SignalConvoySelected.connect([this](CConvoyHandle convoy) {
      if (auto* page = PageAs<ITradeMenuPage>(MENU_WND_TRADE)) page->OnConvoySelected(convoy);
    }));
  // Applies the partner tabs' enabled state at once.
  UpdateTradeTabs();
}

void CGameMenu::UpdateTradeTabs() { CheckTradeTabs(false); }

// Updates the first page, then tests OpenTrade's conditions again for the page's own town. When
// they fail the window closes; otherwise the warehouse tab follows the office, the convoy tab the
// docking, and the transfer tab needs both.
void CGameMenu::CheckTradeTabs(bool closeLater) {
  CTabScreen* tabs = TabsOf(MENU_WND_TRADE);
  auto* page = PageAs<ITradeMenuPage>(MENU_WND_TRADE);
  if (!tabs || !page) return;
  m_windows[MENU_WND_TRADE].pages.front()->Update();
  const CStadtHandle town = page->GetTown();
  const CStadt* t = town.Get();
  const bool office = FindKontor(Player(), town) != nullptr;
  const CSelectionManager* selection = m_pGameScreen ? m_pGameScreen->GetSelectionManager() : nullptr;
  const bool docked = selection && IsDockedIn(selection->GetFirstConvoy(), town);
  if ((!office && !docked) || !t || !MayTradeIn(*t)) {
    // Inside the window's own tab signal the window goes at the next frame.
    if (closeLater)
      RequestWindowClose(MENU_WND_TRADE);
    else
      CloseTrade();
    return;
  }
  tabs->EnableTab(kTradeWarehouseTab, office);
  tabs->EnableTab(kTradeConvoyTab, docked);
  tabs->EnableTab(kTradeTransferTab, docked && office);
}

// --- the town's buildings --------------------------------------------------------------------

void CGameMenu::OpenWarehouse(CHouseHandle house) {
  // Requires an office of the player in the current town.
  if (IsOpen(MENU_WND_WAREHOUSE)) return;
  const CStadtHandle town = CurrentTown();
  const CKontor* office = FindKontor(Player(), town);
  if (!office) return;
  const SGameMenuParts& parts = GetGameMenuParts();
  SPages pages = MakePages(*this, {&parts.warehouseOverview, &parts.warehouseStock, &parts.warehouseManager});
  if (!HasPageFor(kWarehouseTabs, pages)) return;
  // The office's handle value is the window's first handle, every tab's user data and the open
  // event's handle.
  const uint32_t officeValue = office->GetHandle().GetValue();
  CTabScreen* tabs = OpenBarWindow(MENU_WND_WAREHOUSE, "TMPL_WarehouseTabCtrl", false, std::move(pages.owned),
                                   Value(officeValue), -1);
  tabs->SignalTabChanged().connect([this](int key, int) { OnWarehouseTabChanged(key); });
  // The house is given to the overview page before the tabs are added.
  if (auto* overview = dynamic_cast<IOfficeMenuPage*>(pages.byIndex[0])) overview->SetHouse(house);
  AddTabs(*tabs, kWarehouseTabs, pages.byIndex, kBarPagePosition);
  for (const SMenuTab& tab : kWarehouseTabs) tabs->SetTabUserData(tab.key, ToUserData(officeValue));
  tabs->CreateCloseButton(kCloseIcon);
  tabs->SetUpdateInterval(kPageInterval);
  // 0x555B is the overview tab.
  SelectTabOrFirst(*tabs, 0x555B);
  PlayVideo(kVideoWarehouse, kInterior);
  FireEvent(kWindowKinds[MENU_WND_WAREHOUSE].menuId, 0, true, Value(officeValue), -1);
}

// Returns the open window when open already. The palace window gets no handles and raises no event
// here, though its tabs still carry the office's value as user data.
CBaseControl* CGameMenu::OpenPlayerPalace() {
  if (IsOpen(MENU_WND_PLAYER_PALACE)) return m_windows[MENU_WND_PLAYER_PALACE].window;
  const CKontor* office = FindKontor(Player(), CurrentTown());
  if (!office) return nullptr;
  const SGameMenuParts& parts = GetGameMenuParts();
  SPages pages = MakePages(*this, {&parts.palacePage, &parts.warehouseStock, &parts.warehouseManager});
  if (!HasPageFor(kPalaceTabs, pages)) return nullptr;
  const uint32_t officeValue = office->GetHandle().GetValue();
  CTabScreen* tabs = OpenBarWindow(MENU_WND_PLAYER_PALACE, "TMPL_WarehouseTabCtrl", false, std::move(pages.owned));
  tabs->SignalTabChanged().connect([this](int key, int) { OnPalaceTabChanged(key); });
  AddTabs(*tabs, kPalaceTabs, pages.byIndex, kBarPagePosition);
  for (const SMenuTab& tab : kPalaceTabs) tabs->SetTabUserData(tab.key, ToUserData(officeValue));
  tabs->CreateCloseButton(kCloseIcon);
  tabs->SetUpdateInterval(kPageInterval);
  SelectTabOrFirst(*tabs, 0x9999);
  return tabs;
}

void CGameMenu::OpenShipyard() {
  if (IsOpen(MENU_WND_SHIPYARD)) return;
  const CStadtHandle town = CurrentTown();
  const CStadt* t = town.Get();
  // Needs the town's open-shipyard state.
  if (!t || !t->HasState(NTownState::kShipyardOpen)) return;
  SPages pages = MakePages(*this, {&GetGameMenuParts().shipyardPage});
  auto* shipyard = dynamic_cast<IShipyardMenuPage*>(pages.byIndex[0]);
  if (!shipyard) return;
  // The seats of a governor or a viceroy have the large shipyard, which also buys and sells.
  const bool large = t->HasFlags(NTownFlags::kSeat);
  CTabScreen* tabs =
      OpenBarWindow(MENU_WND_SHIPYARD, "TMPL_WerftTabCtrl", false, std::move(pages.owned), Value(town.GetValue()), -1);
  shipyard->SetTown(town);
  // subspan(2) drops buy and sell for a small shipyard, leaving name and repair; all four tabs
  // show page 0.
  AddTabs(*tabs, std::span(kShipyardTabs).subspan(large ? 0 : 2), pages.byIndex, kBarPagePosition);
  tabs->CreateCloseButton(kCloseIcon);
  tabs->SignalTabChanged().connect([this](int key, int) { OnShipyardTabChanged(key); });
  tabs->SetUpdateInterval(kPageInterval);
  // A large shipyard opens on buy; a small one opens on repair, not on its first tab, name.
  tabs->SelectTab(large ? 0x5150 : 0x5450);
  PlayVideo(large ? kVideoLargeShipyard : kVideoSmallShipyard, kInterior);
  // The event's handle is the town read back from the shipyard page.
  FireEvent(kWindowKinds[MENU_WND_SHIPYARD].menuId, 0, true, Value(shipyard->GetTown().GetValue()), -1);
}

// With needLicence the menu opens only when the town's trade counter holds a licence; without it
// the menu opens anyway and may also offer the building master.
void CGameMenu::OpenConstructionMenu(bool needLicence) {
  if (IsOpen(MENU_WND_CONSTRUCTION)) return;
  const CStadtHandle town = CurrentTown();
  const CStadt* t = town.Get();
  if (!t || (needLicence && !t->GetTradeCounter().HoldsLicence())) return;
  SPages pages = MakePages(*this, {&GetGameMenuParts().buildPage});
  auto* build = dynamic_cast<IBuildMenuPage*>(pages.byIndex[0]);
  if (!build) return;
  CTabScreen* tabs = OpenBarWindow(MENU_WND_CONSTRUCTION, "TMPL_ConstructionMenu", true, std::move(pages.owned));
  tabs->SetPagePlacementMode(1);
  build->SetTown(town);
  FillBuildTabs(needLicence);
  tabs->SetUpdateInterval(kPageInterval);
}

// Rebuilds every tab from scratch: the three build tabs all show the one build page and are
// enabled only while the town holds a licence. The master tab shares the menu's NPC dialog, made
// here when none exists.
void CGameMenu::FillBuildTabs(bool needLicence) {
  CTabScreen* tabs = TabsOf(MENU_WND_CONSTRUCTION);
  CStadt* t = CurrentTown().Get();
  auto* build = PageAs<IBuildMenuPage>(MENU_WND_CONSTRUCTION);
  if (!tabs || !t || !build) return;
  tabs->RemoveAllTabs();
  tabs->SignalTabChanged().connect([this](int key, int) { OnBuildTabChanged(key); });
  AddTabs(*tabs, kBuildTabs, {m_windows[MENU_WND_CONSTRUCTION].pages.front().get()}, kBarPagePosition);
  if (!needLicence) {
    const CNPCHandle master = t->GetBuildingMaster();
    if (const CNPC* npc = LiveNpc(master)) {
      if (!m_npcDialog) SetSharedNpcDialog(std::make_unique<CNpcDialog>());
      tabs->AddTab(kMasterTab, m_npcDialog.get(), kBarPagePosition, Text("IDT_BAU_BAUMEISTER"), 61, nullptr, true, false);
      // A master without a portrait gets no video when its tab is activated.
      if (const uint8_t portrait = npc->GetPortrait(); portrait != kNoPortrait)
        tabs->ConnectTabActivated(kMasterTab, [this, portrait] { PlayVideo(portrait, kInterior); });
      // The master's handle rides in the tab's user data, read back by OnBuildTabChanged.
      tabs->SetTabUserData(kMasterTab, ToUserData(master.GetValue()));
    }
  }
  tabs->CreateCloseButton(kCloseIcon);
  tabs->SelectTab(kBuildTabs[0].key);
  const bool licence = t->GetTradeCounter().HoldsLicence();
  for (const SMenuTab& tab : kBuildTabs) tabs->EnableTab(tab.key, licence);
}

// Build tab i gives category i+1 and event value 14+i; the master tab gives category 0 and value
// 13. Example: 0x4321, index 1, gives category 2 and value 15. Any other key raises the event with
// value 0.
void CGameMenu::OnBuildTabChanged(int32_t key) {
  CTabScreen* tabs = TabsOf(MENU_WND_CONSTRUCTION);
  auto* build = PageAs<IBuildMenuPage>(MENU_WND_CONSTRUCTION);
  if (!tabs || !build) return;
  // The building master's two videos stop when the player turns to the building lists.
  constexpr int32_t kMasterVideo = 4, kEmptyMasterVideo = 63;
  int32_t value = 0;
  for (size_t i = 0; i < std::size(kBuildTabs); ++i)
    if (key == kBuildTabs[i].key) {
      // Only the master's two videos are stopped; any other running video keeps playing.
      if (m_iCurrentVideo == kMasterVideo || m_iCurrentVideo == kEmptyMasterVideo) StopVideo();
      build->SetCategory(int32_t(i) + 1);
      value = 14 + int32_t(i);
    }
  if (key == kMasterTab) {
    const CNPCHandle npc = FromUserData<CNPCHandle>(tabs->GetTabUserData(kMasterTab));
    // The dialog is closed and reset before it is set up for the master stored in the tab, so that
    // character is shown afresh.
    if (LiveNpc(npc) && m_npcDialog) {
      m_npcDialog->Close();
      m_npcDialog->ResetControls();
      ShowNpcDialog(npc, *tabs);
    }
    build->SetCategory(0);
    value = 13;
  }
  FireEvent(kWindowKinds[MENU_WND_CONSTRUCTION].menuId, value, true, Value(build->GetTown().GetValue()), -1);
}

// Binds the shared dialog to the character and the tab window's screen and gives it the screen's
// height instead of an automatic one; without a screen the height stays as it was. m_npcDialog
// must exist.
void CGameMenu::ShowNpcDialog(CNPCHandle npc, CTabScreen& tabs) {
  m_npcDialog->SetNPC(npc, tabs.GetScreen());
  m_npcDialog->SetAutoHeight(false);
  if (tabs.GetScreen()) m_npcDialog->SetHeight(tabs.GetScreen()->Height());
}

// --- business and residential menus ------------------------------------------------------------

namespace {
// Base tab keys of the two menus; the info, trade and demolish tabs add 0, 1 and 2.
constexpr int32_t kBusinessKeys = 0xEFF0, kResidentialKeys = 0xAFF0;
}  // namespace

void CGameMenu::OpenBusinessMenu(uint8_t kind, CHouseHandle house) {
  OpenBuildingMenu(MENU_WND_BUSINESS, GetGameMenuParts().businessPage, kind, house);
}

void CGameMenu::OpenResidentialMenu(CHouseHandle house) {
  // Residential houses have no kind, so 0 is passed.
  OpenBuildingMenu(MENU_WND_RESIDENTIAL, GetGameMenuParts().residentialPage, 0, house);
}

void CGameMenu::OpenBuildingMenu(EMenuWindow which, const FnMenuPage& create, uint8_t kind, CHouseHandle house) {
  // A menu with no town to show would stand empty, counted open.
  const CStadtHandle town = CurrentTown();
  if (!town.Get()) return;
  // Three pages from the one creator: info, trade and demolish, in that order. All three must
  // answer IBuildingMenuPage, or nothing opens.
  SPages pages = MakePages(*this, {&create, &create, &create});
  for (CBaseControl* page : pages.byIndex)
    if (!dynamic_cast<IBuildingMenuPage*>(page)) return;
  CTabScreen* tabs = OpenBarWindow(which, "TMPL_ControlInterface", true, std::move(pages.owned), Value(town.GetValue()),
                                   Value(house.GetValue()));
  tabs->SetPagePlacementMode(1);
  FillBuildingMenu(which, kind, house, town);
  tabs->SetUpdateInterval(kPageInterval);
  // The open event carries both the town's and the house's values.
  FireEvent(kWindowKinds[which].menuId, 0, true, Value(town.GetValue()), Value(house.GetValue()));
}

void CGameMenu::FillBusinessMenu(uint8_t kind, CHouseHandle house) {
  FillBuildingMenu(MENU_WND_BUSINESS, kind, house, CurrentTown());
}

void CGameMenu::FillResidentialMenu(CHouseHandle house, CStadtHandle town) {
  FillBuildingMenu(MENU_WND_RESIDENTIAL, 0, house, town);
}

// Rebuilds the tabs for one house: info always; outside a town founded by the player, a sell tab
// for an owned house or a buy tab otherwise; and demolish for an owned house. Example: an owned
// house in the player's founded town gets info and demolish only.
void CGameMenu::FillBuildingMenu(EMenuWindow which, uint8_t kind, CHouseHandle house, CStadtHandle town) {
  CTabScreen* tabs = TabsOf(which);
  CStadt* t = town.Get();
  auto* info = PageAs<IBuildingMenuPage>(which, 0);
  auto* trade = PageAs<IBuildingMenuPage>(which, 1);
  auto* demolish = PageAs<IBuildingMenuPage>(which, 2);
  if (!tabs || !t || !info || !trade || !demolish) return;
  const bool business = which == MENU_WND_BUSINESS;
  const int32_t keys = business ? kBusinessKeys : kResidentialKeys;
  tabs->RemoveAllTabs();
  const CHouse* h = t->GetHouseList().Get(house);
  const CKontor* office = h ? h->GetOffice().Get() : nullptr;
  const CHaendlerHandle owner = office ? office->GetOwner() : CHaendlerHandle();
  // Owned means the house's owner class is the player's office; a house missing from the list
  // counts as not owned.
  const bool owned = h && h->GetOwnerClass() == CHouse::kPlayerOffice;
  // In the player's own town houses are neither bought nor sold.
  const bool ownTown = t->HasState(NTownState::kFounded);
  // Info mode 0 for an owned house, 1 otherwise; the trade page below gets 2 to sell or 3 to buy.
  info->SetBuilding(owned ? 0 : 1, town, owner, house, kind);
  // A purchase, sale or demolition refills or closes the menu once the page's signal returned.
  if (!ownTown) {
    trade->SetBuilding(owned ? 2 : 3, town, owner, house, kind);
    // The old handlers are cleared first, so a refill leaves one connection, not two.
    trade->SignalDone().clear();
    trade->SignalDone().connect([this, which, kind, house, town] {
      // Deferred: the refill removes and re-adds the tabs, which is kept out of the page's own
      // signal.
      Later([this, which, kind, house, town] { FillBuildingMenu(which, kind, house, town); });
    });
  }
  if (owned) {
    demolish->SetBuilding(4, town, owner, house, kind);
    demolish->SignalDone().clear();
    // A demolition closes the menu at the next frame instead of refilling it.
    demolish->SignalDone().connect([this, which] { RequestWindowClose(which); });
  }
  const auto& pages = m_windows[which].pages;
  // The tab key is the menu's base key plus offset; page is the slot among the window's three
  // pages.
  auto add = [&](int32_t offset, const char* tooltip, int32_t icon, size_t page) {
    tabs->AddTab(keys + offset, pages[page].get(), kBarPagePosition, Text(tooltip), icon, nullptr, true, false);
  };
  add(0, "IDT_FAC_BETRIEB_INFO", 47, 0);
  if (owned) {
    if (!ownTown) add(1, "IDT_FAC_VERKAUFEN", 42, 1);
    add(2, "IDT_FAC_DESTROY", 46, 2);
  } else if (!ownTown) {
    add(1, "IDT_FAC_KAUFEN", 41, 1);
    if (business) {
      const CKontor* own = FindKontor(Player(), town);
      // A business can be bought only while the player's office in this town has at least one
      // warehouse; otherwise the buy tab stays but is disabled.
      tabs->EnableTab(keys + 1, own && own->GetBuilding().GetWarehouses() != 0);
    }
  }
  tabs->CreateCloseButton(kCloseIcon);
  // The info tab, base key plus 0, is always present and opens first.
  tabs->SelectTab(keys);
}

// --- special buildings and the rivals' warehouses ---------------------------------------------

CBaseControl* CGameMenu::OpenPlainPageWindow(EMenuWindow which, const char* screenFile) {
  // One page is loaded from the screen file into the tab window's screen and shown under tab key
  // 1, with no tooltip.
  CTabScreen* tabs = OpenBarWindow(which, "TMPL_ControlInterface", true, {});
  tabs->SetPagePlacementMode(1);
  auto page = std::make_unique<CBaseControl>();
  page->SetupFromFile(tabs->GetScreen(), screenFile);
  CBaseControl* shown = page.get();
  // Pushed into the attached window's page list after OpenBarWindow, so the window owns the page.
  m_windows[which].pages.push_back(std::move(page));
  tabs->AddTab(1, shown, kBarPagePosition, std::u16string(), 47, nullptr, true, false);
  tabs->CreateCloseButton(kCloseIcon);
  tabs->SelectTab(1);
  return shown;
}

void CGameMenu::OpenSpecialBuildingInfo(uint8_t kind, CHouseHandle) {
  // The house handle is not used; only the kind decides the text.
  OpenPlainPageWindow(MENU_WND_SPECIAL_BUILDING, kSpecialBuildingFile);
  FillSpecialBuildingInfo(kind);
}

// Only the school and the hospital get text; any other kind leaves the page as loaded. The text is
// formatted from the player's trader name, the build date and that date's year.
void CGameMenu::FillSpecialBuildingInfo(uint8_t kind) {
  constexpr uint8_t kSchool = 23, kHospital = 24;
  const CStadt* t = CurrentTown().Get();
  if (!IsOpen(MENU_WND_SPECIAL_BUILDING) || m_windows[MENU_WND_SPECIAL_BUILDING].pages.empty() || !t) return;
  auto* caption = FindControl<NPlexa::CTextBox>("SGB_Caption", "CTextBox");
  auto* text = FindControl<NPlexa::CTextBoxEx>("SGB_Text", "CTextBoxEx");
  if (kind != kSchool && kind != kHospital) return;
  caption->SetText(Text(kind == kHospital ? "IDCV_GEBAEUDE_SPITAL" : "IDCV_GEBAEUDE_SCHULE"));
  // CalcDate turns the town's stored school or hospital time into a day, month and year.
  const SDate built = CWelt::CalcDate(kind == kHospital ? t->GetHospitalTime() : t->GetSchoolTime());
  text->SetText(NPlexa::g_pStringMgr->Format(kind == kHospital ? "IDCV_SGB_SPITAL" : "IDCV_SGB_SCHULE",
                                             {FormatTraderName(Player()), FormatDate(built.day, built.month, built.year),
                                              FormatNumber(built.year, false)}));
  text->FuncCreateSubDrawables();
}

void CGameMenu::OpenRivalWarehouseInfo() {
  if (IsOpen(MENU_WND_RIVAL_WAREHOUSE)) return;
  OpenPlainPageWindow(MENU_WND_RIVAL_WAREHOUSE, kRivalWarehouseFile);
  UpdateRivalWarehouseText();
}

void CGameMenu::UpdateRivalWarehouseText() {
  auto& pages = m_windows[MENU_WND_RIVAL_WAREHOUSE].pages;
  const CStadt* t = CurrentTown().Get();
  if (pages.empty() || !t) return;
  // Without the named text box on the loaded page the text stays unchanged.
  auto* box = dynamic_cast<NPlexa::CTextBox*>(pages.front()->FindNamedChild("LG_LagerhausTxt"));
  if (!box) return;
  // The warehouses of every office in the town that is not the player's, built and pending.
  int32_t total = 0;
  const CHaendlerHandle player = Player();
  CKontor::ForEachInTown(*t, [&](const CKontor& office) {
    if (office.GetOwner() != player)
      total += office.GetBuilding().GetWarehouses() + office.GetBuilding().GetWarehousesPending();
  });
  // Example: two rivals with 2 built and 1 pending, and 3 built, show 6.
  box->SetText(FormatNumber(total, true));
}

// --- the NPC rooms -----------------------------------------------------------------------------

CTabScreen* CGameMenu::OpenNpcRoom(EMenuWindow which, const char* layoutTemplate) {
  CloseAll(false);
  // Every room gets a new shared NPC dialog, replacing any earlier one, before the bar window
  // opens with no pages.
  SetSharedNpcDialog(std::make_unique<CNpcDialog>());
  CTabScreen* tabs = OpenBarWindow(which, layoutTemplate, true, {});
  tabs->SetPagePlacementMode(1);
  // The rooms share one page: a tab left closes it, the next sets it up for its character.
  tabs->SetPageSwitchMode(1);
  // Each tab change runs OnNpcTabChanging, which binds the dialog to the new tab's character.
  tabs->SignalTabChanging().connect([this](int key, int previous) { OnNpcTabChanging(key, previous); });
  return tabs;
}

void CGameMenu::AddNpcTab(CTabScreen& tabs, CNPCHandle npc, const std::u16string& tooltip, int32_t icon,
                          const NPlexa::CPoint* iconPosition) {
  // The tab key and its user data are both the character's handle value; every tab shows the same
  // dialog.
  const int32_t key = Value(npc.GetValue());
  tabs.AddTab(key, m_npcDialog.get(), kBarPagePosition, tooltip, icon, iconPosition, true, false);
  tabs.SetTabUserData(key, ToUserData(npc.GetValue()));
}

// Selects the first tab when there is any and raises the open event with handle1; with no tabs the
// room still opens, empty.
void CGameMenu::FinishNpcRoom(EMenuWindow which, CTabScreen& tabs, int32_t handle1) {
  tabs.CreateCloseButton(kCloseIcon);
  if (!tabs.Tabs().empty()) tabs.SelectTab(tabs.Tabs().front()->key);
  FireEvent(kWindowKinds[which].menuId, 0, true, handle1, -1);
}

void CGameMenu::OpenGovernorPalace() {
  if (IsOpen(MENU_WND_GOVERNOR)) return;
  CStadt* t = CurrentTown().Get();
  if (!t) return;
  CNPCHandle first = t->GetGovernor();
  const char* firstTooltip = "IDT_GOV_GOUVERNEUR";
  // The viceroy stands in when there is no live governor.
  if (!LiveNpc(first)) {
    first = t->GetViceroy();
    firstTooltip = "IDT_GOV_VIZEKOENIG";
  }
  // A seat without its governor or viceroy: nothing opens (the window half made would reach
  // the crash report from a click).
  if (!LiveNpc(first) && t->HasFlags(NTownFlags::kSeat)) {
    NKestrand::Log().Printf(1, "CGameMenu::OpenGovernorPalace - No governor or viceroy present!\n");
    return;
  }
  CTabScreen* tabs = OpenNpcRoom(MENU_WND_GOVERNOR, "TMPL_Gouverneur");
  if (LiveNpc(first)) AddNpcTab(*tabs, first, Text(firstTooltip), 81);
  if (const CNPCHandle treasurer = t->GetTreasurer(); LiveNpc(treasurer))
    AddNpcTab(*tabs, treasurer, Text("IDT_GOV_SCHATZMEISTER"), 79);
  if (const CNPCHandle general = t->GetGeneral(); LiveNpc(general)) AddNpcTab(*tabs, general, Text("IDT_GOV_GENERAL"), 80);
  const CNPCHandle family = t->GetGovernorFamilyNPC();
  // The family character counts only when live and available; its tooltip depends on whether the
  // player has a live wife.
  if (CNPC* npc = LiveNpc(family); npc && npc->IsAvailable()) {
    const CHaendler* player = Player().Get();
    const bool married = player && LiveNpc(player->GetWife());
    AddNpcTab(*tabs, family, Text(married ? "IDT_GOV_HAUSDRACHE" : "IDT_GOV_TOCHTER"), 78);
  }
  FinishNpcRoom(MENU_WND_GOVERNOR, *tabs, -1);
}

void CGameMenu::OpenChurch() {
  if (IsOpen(MENU_WND_CHURCH)) return;
  CStadt* t = CurrentTown().Get();
  // Needs the town's church-open state; each of the three characters adds a tab only when live,
  // two of them at their own icon positions.
  if (!t || !t->HasState(NTownState::kChurchOpen)) return;
  static constexpr NPlexa::CPoint kPrayIcon{1, 2}, kDonateIcon{8, 8};
  CTabScreen* tabs = OpenNpcRoom(MENU_WND_CHURCH, "TMPL_Church");
  if (const CNPCHandle pray = t->GetChurchPrayNPC(); LiveNpc(pray))
    AddNpcTab(*tabs, pray, Text("IDT_CHU_BETEN"), 76, &kPrayIcon);
  if (const CNPCHandle bless = t->GetChurchBlessNPC(); LiveNpc(bless)) AddNpcTab(*tabs, bless, Text("IDT_CHU_SEGNEN"), 75);
  if (const CNPCHandle donate = t->GetChurchDonateNPC(); LiveNpc(donate))
    AddNpcTab(*tabs, donate, Text("IDT_CHU_SPENDEN"), 77, &kDonateIcon);
  FinishNpcRoom(MENU_WND_CHURCH, *tabs, -1);
}

void CGameMenu::OpenMarket() {
  if (IsOpen(MENU_WND_MARKET)) return;
  const CStadt* t = CurrentTown().Get();
  if (!t) return;
  // The tabs first: a market without anyone to meet opens nothing and leaves no trace.
  struct STab {
    CNPCHandle npc;
    std::u16string tooltip;
    int32_t icon;
  };
  std::vector<STab> list;
  if (const CNPCHandle festival = t->GetFestivalNPC(); LiveNpc(festival))
    list.push_back({festival, Text("IDT_MRK_FEST"), 34});
  for (CNPCHandle handle : t->GetNpcs()) {
    if (int32_t(list.size()) >= kMaxTabs) break;
    const CNPC* npc = LiveNpc(handle);
    // Only characters with activity 2 get tabs; the festival type is skipped because the festival
    // character was taken above.
    if (!npc || npc->GetActivity() != 2 || npc->GetType() == CStadt::kFestival) continue;
    std::u16string name;
    npc->GetName(name);
    // Icons count up from 49 by list position. Example: festival first, then two characters get 50
    // and 51.
    list.push_back({handle, name, 49 + int32_t(list.size())});
  }
  if (list.empty()) return;
  CTabScreen* tabs = OpenNpcRoom(MENU_WND_MARKET, "TMPL_Market");
  for (const STab& tab : list) AddNpcTab(*tabs, tab.npc, tab.tooltip, tab.icon);
  FinishNpcRoom(MENU_WND_MARKET, *tabs, -1);
}

void CGameMenu::OpenPub() {
  if (IsOpen(MENU_WND_TAVERN)) return;
  const CStadtHandle town = CurrentTown();
  const CStadt* t = town.Get();
  if (!t) return;
  const CHouse* tavern = t->GetHouseList().Get(t->GetHouseList().FindFirst(kTavernType));
  // Needs a tavern house that is built.
  if (!tavern || !tavern->IsBuilt()) return;
  SPages pages = MakePages(*this, {&GetGameMenuParts().gamblingPage});
  CloseAll(false);
  CTabScreen* tabs = OpenBarWindow(MENU_WND_TAVERN, "TMPL_Pub", true, std::move(pages.owned));
  tabs->SetPagePlacementMode(1);
  // A gambling page that is missing or not an ITownMenuPage adds no gambling tab, but the room
  // still opens for its characters.
  if (auto* gambling = dynamic_cast<ITownMenuPage*>(pages.byIndex[0])) {
    gambling->SetTown(town);
    tabs->AddTab(0xF9F9, pages.byIndex[0], kBarPagePosition, Text("IDT_PUB_GLUECKSSPIEL"), 71, nullptr, true, false);
    tabs->ConnectTabActivated(0xF9F9, [this] { PlayVideo(kVideoGambler, kInterior); });
  }
  // The pub sets up the shared dialog and tab switching itself, as OpenNpcRoom does, after its
  // gambling tab.
  SetSharedNpcDialog(std::make_unique<CNpcDialog>());
  tabs->SetPageSwitchMode(1);
  tabs->SignalTabChanging().connect([this](int key, int previous) { OnNpcTabChanging(key, previous); });
  // At most three characters besides the gambling table; only the first captain sits here.
  int32_t count = 1, missions = 0;
  bool captain = false;
  for (CNPCHandle handle : t->GetNpcs()) {
    if (count >= kMaxTabs) break;
    CNPC* npc = LiveNpc(handle);
    // Only characters with activity 3 get tabs here.
    if (!npc || npc->GetActivity() != 3) continue;
    switch (npc->GetType()) {
      case CStadt::kCaptain:
        // A second captain skips without counting against the limit.
        if (captain) continue;
        captain = true;
        AddNpcTab(*tabs, handle, Text("IDT_PUB_CAPTAIN"), 72);
        break;
      case CStadt::kPirate: AddNpcTab(*tabs, handle, Text("IDT_PUB_PIRAT"), 73); break;
      case CStadt::kTavernCharacter: {
        std::u16string name;
        npc->GetName(name);
        // Tavern characters get their own name and icons counting up from 50.
        AddNpcTab(*tabs, handle, name, 50 + missions++);
        break;
      }
      // Any other type gets a tab with no tooltip and icon -1.
      default: AddNpcTab(*tabs, handle, std::u16string(), -1); break;
    }
    ++count;
  }
  // The town's value is the event's first handle, unlike the other rooms' -1.
  FinishNpcRoom(MENU_WND_TAVERN, *tabs, Value(town.GetValue()));
}

// Reads the new tab's character from its user data and leaves the dialog untouched when no live
// character is found. The event value is 2 for a captain, 3 for any other type, with the
// character's town and handle.
void CGameMenu::OnNpcTabChanging(int32_t key, int32_t) {
  CTabScreen* tabs = m_interfaceBar ? m_interfaceBar->GetTabWindow() : nullptr;
  if (!tabs || !m_npcDialog) return;
  const CNPCHandle handle = FromUserData<CNPCHandle>(tabs->GetTabUserData(key));
  const CNPC* npc = LiveNpc(handle);
  if (!npc) return;
  const int32_t value = npc->GetType() == CStadt::kCaptain ? 2 : 3;
  m_npcDialog->ResetControls();
  ShowNpcDialog(handle, *tabs);
  // No portrait stops any running video; otherwise the portrait's video plays.
  if (const uint8_t portrait = npc->GetPortrait(); portrait == kNoPortrait)
    StopVideo();
  else
    PlayVideo(portrait, kInterior);
  FireEvent(kWindowKinds[MENU_WND_TAVERN].menuId, value, true, Value(npc->GetTown().GetValue()), Value(handle.GetValue()));
}

// --- the troop dialog of a town battle --------------------------------------------------------

CTownBattleTroops* CGameMenu::GetTownBattleTroops() const {
  // Null when the slot holds no window or one of another type.
  return dynamic_cast<CTownBattleTroops*>(m_windows[MENU_WND_TOWN_BATTLE_TROOPS].window);
}

// Returns the open dialog when there is one. Otherwise closes all, sets up a new dialog in front,
// hands it the bar's land-battle panel, and lets it distribute the convoy's troops for the town
// before it is attached and placed.
CTownBattleTroops* CGameMenu::OpenTownBattleTroops(CStadtHandle town, CConvoyHandle convoy) {
  if (CTownBattleTroops* open = GetTownBattleTroops()) return open;
  CloseAll(false);
  auto dialog = std::make_unique<CTownBattleTroops>();
  dialog->Setup(nullptr);
  if (NPlexa::CDrawable* screen = dialog->GetScreen()) screen->ToFront();
  if (m_interfaceBar) dialog->SetLandBattleInterface(m_interfaceBar->GetLandBattleInterface());
  dialog->DistributeTroops(convoy, town);
  CTownBattleTroops* shown = dialog.get();
  AttachWindow(MENU_WND_TOWN_BATTLE_TROOPS, dialog.release(), {});
  PlaceDialog(shown, false);
  return shown;
}

// --- the encounter dialog before a battle and the hideout window -------------------------------

CBattleEncounterDialog* CGameMenu::GetEncounterDialog() const {
  return dynamic_cast<CBattleEncounterDialog*>(m_windows[MENU_WND_BATTLE_ENCOUNTER].window);
}

namespace {
// Shared by the four encounter openers: the mode is set before Setup, then the dialog is filled
// with two handle values and the attack flag. An open encounter is returned as it is, whatever its
// mode.
CBattleEncounterDialog* OpenEncounter(CGameMenu& menu, int32_t mode, uint32_t first, uint32_t second, uint8_t attacks) {
  if (CBattleEncounterDialog* open = menu.GetEncounterDialog()) return open;
  menu.CloseAll(false);
  auto dialog = std::make_unique<CBattleEncounterDialog>();
  dialog->SetMode(mode);
  dialog->Setup(nullptr);
  dialog->Fill(first, second, attacks);
  CBattleEncounterDialog* shown = dialog.get();
  menu.AttachWindow(MENU_WND_BATTLE_ENCOUNTER, dialog.release(), {});
  PlaceDialog(shown, false);
  if (NPlexa::CDrawable* screen = shown->GetScreen()) screen->ToFront();
  return shown;
}
}  // namespace

CBattleEncounterDialog* CGameMenu::OpenEncounterSea(CConvoyHandle other, CConvoyHandle player, bool playerAttacks) {
  // attacks is 1 when the player attacks, 0 otherwise.
  return OpenEncounter(*this, CBattleEncounterDialog::kSea, other.GetValue(), player.GetValue(), playerAttacks ? 1 : 0);
}

CBattleEncounterDialog* CGameMenu::OpenEncounterSeaAlt(CConvoyHandle military, CConvoyHandle smuggler) {
  return OpenEncounter(*this, CBattleEncounterDialog::kSmuggler, military.GetValue(), smuggler.GetValue(), 0);
}

CBattleEncounterDialog* CGameMenu::OpenEncounterTown(CStadtHandle town, CConvoyHandle convoy) {
  // Town and island encounters always pass 1.
  return OpenEncounter(*this, CBattleEncounterDialog::kTown, town.GetValue(), convoy.GetValue(), 1);
}

CBattleEncounterDialog* CGameMenu::OpenEncounterTownAlt(CIslandHandle island, CConvoyHandle convoy) {
  return OpenEncounter(*this, CBattleEncounterDialog::kIsland, island.GetValue(), convoy.GetValue(), 1);
}

CPirateHideoutInfo* CGameMenu::GetPirateHideoutInfo() const {
  return dynamic_cast<CPirateHideoutInfo*>(m_windows[MENU_WND_PIRATE_HIDEOUT].window);
}

CBaseControl* CGameMenu::OpenPirateHideoutInfo(CIslandHandle island) {
  // Returns an open one; other windows are not closed.
  if (CPirateHideoutInfo* open = GetPirateHideoutInfo()) return open;
  auto window = std::make_unique<CPirateHideoutInfo>();
  window->Setup(nullptr);
  window->SetIsland(island);
  window->Update();
  // Its close button: the window goes at the next frame, outside the button's click.
  window->ConnectCloseRequest([this] { RequestWindowClose(MENU_WND_PIRATE_HIDEOUT); });
  CPirateHideoutInfo* shown = window.get();
  AttachWindow(MENU_WND_PIRATE_HIDEOUT, window.release(), {});
  PlaceDialog(shown, false);
  return shown;
}

// --- the ship information panels ---------------------------------------------------------------

void CGameMenu::CreateShipInfo(CBattleHandle battle) {
  // Made once. The view mode picks the setup: a sea battle with the sea-battle page's view, a
  // harbour battle or a town with the lightning view; any other mode, or no game screen, leaves
  // m_shipInfo unset.
  if (m_shipInfo) return;
  auto manager = std::make_unique<CShipInfoManager>();
  manager->SetGameMenu(this);
  const int32_t mode = m_pGameScreen ? m_pGameScreen->GetViewMode() : CGameScreen::VIEW_NONE;
  CSeaBattleScreen* page = GetSeaBattlePage();
  switch (mode) {
    case CGameScreen::VIEW_SEA_BATTLE:
      manager->SetupForSeaBattle(battle, page ? page->View() : nullptr);
      break;
    case CGameScreen::VIEW_HARBOUR_BATTLE: manager->SetupForSceneBattle(battle, GetLightningView()); break;
    // m_pGameScreen is set here: without it the mode is VIEW_NONE and the default case returns.
    case CGameScreen::VIEW_TOWN: manager->SetupForTown(m_pGameScreen->GetCurrentTown(), GetLightningView()); break;
    default: return;
  }
  m_shipInfo = std::move(manager);
  // Only in a sea battle is the page connected to the ship information; DestroyShipInfo
  // disconnects it.
  if (mode == CGameScreen::VIEW_SEA_BATTLE && page) page->ConnectShipInfo(this);
}

void CGameMenu::DestroyShipInfo() {
  if (!m_shipInfo) return;
  // The sea-battle page is disconnected before the manager is freed.
  if (CSeaBattleScreen* page = GetSeaBattlePage()) page->DisconnectShipInfo();
  m_shipInfo.reset();
}

void CGameMenu::ActivateShipInfo(bool active) {
  // Both calls do nothing while no manager exists.
  if (m_shipInfo) m_shipInfo->SetFiltering(active);
}

void CGameMenu::RefreshShipInfo() {
  if (m_shipInfo) m_shipInfo->Refresh();
}
