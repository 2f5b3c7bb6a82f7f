#pragma once
// The pieces of the running game's interface that the game menu and the interface bar hold but
// that other parts of the interface build: the in-game main menu, the bar's control interface,
// map panel, message book and land-battle panel, the top menu bar and the duel panels, and the
// pages the game menu's windows show. Each owner registers a creator in GetGameMenuParts() when
// it starts; while a creator is empty the game menu and the bar skip that piece.

#include <sigc++/sigc++.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenuPages.h"
#include "Simulation/Templates/Handles.h"

class CGameMenu;
class CSoldierWalker;
class CWindrose;

// The front end's menu opened over the paused game.
class IInGameMainMenu {
 public:
  virtual ~IInGameMainMenu() = default;
  virtual void Open(bool inGame, bool saveAllowed, bool loadAllowed) = 0;
  virtual void Close() = 0;
  // Once a frame while it is open.
  virtual void Logic() = 0;
  // The player went back to the game: the game menu closes it.
  virtual bool IsCloseRequested() const = 0;
};

// The bar's panel for the selected convoy or ship, with its tab pages.
class CBarControlInterface : public CTabScreen {
 public:
  virtual void SetConvoy(CConvoyHandle) {}
  virtual CConvoyHandle GetConvoy() const { return CConvoyHandle(); }
  virtual CSchiffHandle GetShip() const { return CSchiffHandle(); }
  // Chooses its tabs again for the convoy shown.
  virtual void RefreshConvoyTabs() {}
  virtual void SelectBattleChoice(int32_t /*choice*/) {}
  virtual void ReleaseFlagImages() {}
  // What its head shows (2 the harbour) and the harbour's town.
  virtual int32_t GetHeadKind() const { return 0; }
  virtual void SetHarbourTown(CStadtHandle) {}
  // A played sea battle (the harbour's with boarding disabled) shown with the player's ship.
  virtual void SetSeaBattle(CBattleHandle, bool /*boardingDisabled*/) {}
  // The route editor of its automatic-trade panel.
  virtual bool HasRouteEditor() const { return false; }
  virtual bool RouteEditorTakesRequest(int32_t /*modalCount*/) const { return false; }
  virtual void CloseRouteEditor() {}
};

// The bar's map panel: the minimap and the videos.
class CBarMapPanel : public CBaseControl {
 public:
  virtual void SetMapMode(int32_t) {}
  virtual int32_t GetMapMode() const { return 0; }
  // The convoy whose route the map draws (from its automatic trade route), whether it is
  // drawn and in which colour, and the route's line made again from the convoy's stations.
  virtual void SetRouteConvoy(CConvoyHandle) {}
  virtual void ShowConvoyRoute(bool /*show*/, uint32_t /*colour*/) {}
  virtual void BuildConvoyRoute() {}
  virtual void SetViewPosition(int32_t /*x*/, int32_t /*y*/) {}
  virtual void SetZoom(float) {}
  virtual void SetConvoyMarkerFlags(CConvoyHandle, uint32_t) {}
  virtual void SetShipMarkerFlags(CSchiffHandle, uint32_t) {}
  virtual void EnableModeSwitch(bool) {}
  virtual void ShowChartOutline(bool) {}
  // The outline of the main view on map 2 (the Caribbean) or 3 (the sea battle).
  virtual void SetViewVisible(int32_t /*map*/, bool /*visible*/) {}
  // A convoy that became visible on the chart gets its marker.
  virtual void AddConvoy(CConvoyHandle) {}
  virtual bool IsVideoActive() const { return false; }
  virtual void PlayVideo(const std::string& /*file*/, uint8_t /*playFlag*/) {}
  virtual void StopVideo() {}

  sigc::signal<void(CStadtHandle)> SignalTownClicked;
  sigc::signal<void(CStadtHandle)> SignalTownOrder;
  sigc::signal<void(int16_t, int16_t)> SignalChartView;
  sigc::signal<void(int16_t, int16_t)> SignalBattleView;
  // A map point of the sea and the button (1 left, 2 right).
  sigc::signal<void(NPlexa::CPoint, int32_t)> SignalSeaClicked;
  sigc::signal<void()> SignalVideoFinished;
};

// The message book of the bar.
class CBarMessageBox : public CBaseControl {
 public:
  virtual void AddMessage(int32_t /*id*/, const std::u16string& /*text*/, int32_t /*link*/, int32_t /*flag1*/,
                          int32_t /*flag2*/) {}
  // 0 the chart and town, 1 a land battle, 2 and 3 the sea battles.
  virtual int32_t GetDisplayMode() const { return 0; }
  virtual void SetDisplayMode(int32_t) {}
  virtual void SetMissionLine(const std::u16string&) {}
  virtual void BringFrontElementsToFront() {}
  // The land battle's hourglass and its big countdown number.
  virtual void SetHourglassMaximum(int32_t) {}
  virtual int32_t GetHourglassMaximum() const { return 0; }
  virtual void SetHourglassValue(int32_t) {}
  virtual int32_t GetHourglassValue() const { return 0; }
  virtual void RunSand(bool) {}
  virtual void ShowBigNumber(bool /*show*/, const std::u16string& /*text*/, uint32_t /*fadeMs*/) {}
  // The wind rose of the sea-battle modes, null when the book has none.
  virtual CWindrose* GetWindrose() const { return nullptr; }
  // Empties the page: how 0 at once, 2 scrolled away; keepPending keeps the messages not yet
  // begun.
  virtual void Clear(int32_t /*how*/, bool /*keepPending*/) {}

  // The two entry links: a handle, a convoy.
  sigc::signal<void(uint32_t)> SignalHandleClicked;
  sigc::signal<void(uint32_t)> SignalConvoyPicked;
};

// The panel shown in place of the control interface during a land battle.
class CBarLandBattle : public CTabScreen {
 public:
  virtual void SetBattle(CBattleHandle) {}
  virtual void CreateCommandButtons() {}
  // One side's figures in the strength panel (side 0 the attackers, 1 the town): units and
  // men with sabres and with muskets.
  virtual void SetStrengthPanel(int32_t /*side*/, int32_t /*sabreUnits*/, int32_t /*musketUnits*/,
                                int32_t /*sabreHealth*/, int32_t /*musketHealth*/) {}
  // A unit's panel double-clicked: the bar centres the town view on its soldier.
  sigc::signal<void(CSoldierWalker*)> SignalUnitActivated;
};

// The top menu bar over the game view. The game menu that makes it is its owner.
class CTopMenuBarBase : public CBaseControl {
 public:
  virtual void SetOwner(CGameMenu*) {}
  virtual void ReleaseFlagImage() {}
  virtual void RefreshTooltips() {}
};

// The town panel of the top bar while a town is shown: the town's figures, the player's
// standing and two buttons; its signals ask for the town's demand page and its information.
class CTownPanelBase : public CBaseControl {
 public:
  virtual void SetTown(CStadtHandle) {}
  virtual void EnableButtons(bool) {}
  virtual void StopAnimation() {}
  virtual void ReleaseFlags() {}
  sigc::signal<void()> SignalConsumption;
  sigc::signal<void()> SignalTown;
};

// A duel status panel.
class CFencerPanelBase : public CBaseControl {
 public:
  virtual void Fill(CBattleHandle /*battle*/, int32_t /*side*/) {}
};

// What the game menu asks of the pages of its windows (the first page of a window answers).
class IGameMenuPage {
 public:
  virtual ~IGameMenuPage() = default;
  // The page's mode (the trade page's goods or cargo mode, the construction page's list).
  virtual int32_t GetMenuMode() const { return 0; }
  // The handles the page shows (trade: 0 the town or office side, 1 the convoy or office side).
  virtual int32_t GetMenuHandle(int /*index*/) const { return -1; }
  // The gambling page keeps its controls while a game runs; the build page while it places.
  virtual bool HoldsControls() const { return false; }
  virtual bool CancelPlacing() { return false; }
  virtual bool MayClose() const { return true; }
  // The mode the window's tabs choose (the route files' save, load or delete).
  virtual void SetMenuMode(int32_t) {}
};

// The creator of a page of the game menu's windows (GameMenuPages.h says what each kind of page
// answers). Empty while its owner has not registered it: the tabs of that page are left out.
using FnMenuPage = std::function<std::unique_ptr<CBaseControl>(CGameMenu&)>;

// A page of one of the game menu's tab windows: the caption key and icon of its tab, and its
// creator.
struct SMenuPageCreator {
  const char* caption = "";
  int32_t icon = 0;
  std::function<std::unique_ptr<CBaseControl>(CGameMenu&)> create;
};

struct SGameMenuParts {
  std::function<std::unique_ptr<IInGameMainMenu>()> mainMenu;
  std::function<std::unique_ptr<CBarControlInterface>()> controlInterface;
  std::function<std::unique_ptr<CBarMapPanel>()> mapPanel;
  std::function<std::unique_ptr<CBarMessageBox>()> messageBox;
  std::function<std::unique_ptr<CBarLandBattle>()> landBattle;
  std::function<std::unique_ptr<CTopMenuBarBase>()> topMenuBar;
  // The top bar's town panel, made by the bar on its first show.
  std::function<std::unique_ptr<CTownPanelBase>()> townPanel;
  std::function<std::unique_ptr<CFencerPanelBase>()> fencerPanel;
  // A land battle's time limit and elapsed time; false when the handle is no land battle.
  std::function<bool(CBattleHandle, int32_t& limit, int32_t& elapsed)> landBattleTime;
  // The message system's next new message: false when none is waiting; it is taken.
  std::function<bool(std::u16string& text, int32_t& link, int32_t& kind, int32_t& video)> nextMessage;
  // The question store's step that shows the next pending question.
  std::function<void()> openQuestion;
  // The logbook window's pages by the key of their first tab (the news list 0x111 serves the
  // missions tab 0x222 too); the logbook's own table gives the tabs' captions and icons.
  std::map<int32_t, SMenuPageCreator> logbookPages;
  // The chronicle's pages the same way (the statistics page 0xCC serves 0xDD and 0xEE).
  std::map<int32_t, SMenuPageCreator> chroniclePages;
  // The route files window's page for a convoy's route.
  std::function<std::unique_ptr<CBaseControl>(CGameMenu&, CConvoyHandle)> routeFiles;
  // The pages of the town's buildings, by the interface each answers.
  FnMenuPage tradePage;            // ITradeMenuPage, IGameMenuPage
  FnMenuPage goodsTransferPage;    // ITransferMenuPage, IGameMenuPage
  FnMenuPage shipTransferPage;     // ITransferMenuPage
  FnMenuPage warehouseOverview;    // IOfficeMenuPage
  FnMenuPage warehouseStock;       // IOfficeMenuPage
  FnMenuPage warehouseManager;     // IOfficeMenuPage
  FnMenuPage palacePage;           // ITownMenuPage
  FnMenuPage shipyardPage;         // IShipyardMenuPage
  FnMenuPage buildPage;            // IBuildMenuPage, IGameMenuPage
  FnMenuPage businessPage;         // IBuildingMenuPage (three are made)
  FnMenuPage residentialPage;      // IBuildingMenuPage (three are made)
  FnMenuPage gamblingPage;         // ITownMenuPage, IGameMenuPage
  // The information windows.
  FnMenuPage convoyList;           // IConvoyListPage
  FnMenuPage townInfo;             // ITownMenuPage
  FnMenuPage townInhabitants;      // ITownMenuPage
  FnMenuPage politicalMap;         // IPoliticalMapPage
};

SGameMenuParts& GetGameMenuParts();
