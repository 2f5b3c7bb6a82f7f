#pragma once
// The one object of the running game that owns every screen the player opens over the game
// view: the town and ship windows (own windows or the interface bar's tab window), the dialogs,
// the message boxes, the in-game main menu and the bars. It counts the open windows and the
// modal backgrounds, closes the topmost window on a right click or Escape, filters the hotkeys,
// pauses the game under the in-game main menu, quick-saves and plays the interior and event
// videos in the bar's map panel. The game screen drives it through IGameScreenMenu.

#include <sigc++/sigc++.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Frontend2D/Ingame/GameMenuParts.h"
#include "Frontend2D/Ingame/VideoFiles.h"
#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Simulation/Templates/Handles.h"
#include "plexa/Object.h"
#include "plexa/SigC.h"

class CBaseControl;
class CBattleEncounterDialog;
class CFencerPanelBase;
class CPirateHideoutInfo;
class CShipInfoManager;
class CGameScreen;
class CGenericDialog;
class CInterfaceBar;
class CNpcDialog;
class CTabScreen;
class CTopMenuBarBase;
class CTownBattleTroops;

// The game menu's windows, in the order of their slots.
enum EMenuWindow : int32_t {
  MENU_WND_LOGBOOK,
  MENU_WND_CHRONICLE,
  MENU_WND_TOWN_INFO,
  MENU_WND_TOWN_INHABITANTS,
  MENU_WND_TAVERN,
  MENU_WND_GOVERNOR,
  MENU_WND_MARKET,
  MENU_WND_CHURCH,
  MENU_WND_TRADE,
  MENU_WND_WAREHOUSE,
  MENU_WND_BUSINESS,
  MENU_WND_RESIDENTIAL,
  MENU_WND_SHIPYARD,
  MENU_WND_TRANSFER,
  MENU_WND_CONSTRUCTION,
  MENU_WND_CONVOY_LIST,
  MENU_WND_PLAYER_PALACE,
  MENU_WND_RIVAL_WAREHOUSE,
  MENU_WND_SPECIAL_BUILDING,
  MENU_WND_POLITICAL_MAP,
  MENU_WND_PIRATE_HIDEOUT,
  MENU_WND_ARTIFACTS,
  MENU_WND_BATTLE_END,
  MENU_WND_BATTLE_ENCOUNTER,
  MENU_WND_TOWN_BATTLE_TROOPS,
  MENU_WND_ROUTE_FILES,
  MENU_WND_SEA_BATTLE_PAGE,
  MENU_WND_HELP,
  MENU_WND_COUNT
};

class CGameMenu : public NPlexa::CObject, public virtual SigC::Object, public IGameScreenMenu {
 public:
  // What each window is: hosted by the bar's tab window or its own, modal, its OnGameMenu id.
  struct SWindowKind {
    const char* name;
    bool barTab;
    bool modal;
    int32_t menuId;  // 0: fires nothing
  };
  static const SWindowKind kWindowKinds[MENU_WND_COUNT];
  // A slot: the window (owned unless the bar hosts it), its pages, the handles its events carry.
  struct SWindowSlot {
    CBaseControl* window = nullptr;
    std::unique_ptr<CBaseControl> owned;
    std::vector<std::unique_ptr<CBaseControl>> pages;
    int32_t handle1 = -1, handle2 = -1;
  };
  struct SMessageBoxEntry {
    CGenericDialog* box;
    uint32_t closeWithMenus;
    // The page whose slots the box's buttons call, null for none: the box goes with it.
    const sigc::trackable* owner = nullptr;
  };
  static constexpr int32_t kVideoCount = kMenuVideoCount;
  static constexpr const SMenuVideo* kVideos = kMenuVideos;

  CGameMenu();
  ~CGameMenu() override;

  // Binding to the game screen: the hotkey actions, the hotkey filter, the right click.
  void Init(CGameScreen* screen);
  void Reset();
  void Shutdown();
  bool IsInitialised() const { return m_bInitialised; }
  CGameScreen* GetGameScreen() const { return m_pGameScreen; }

  // Counters.
  void ChangeOpenCount(bool up);
  void SetModal(CBaseControl* control, bool modal);
  int32_t GetOpenCount() const { return m_iOpenCount; }
  int32_t GetModalCount() const { return m_iModalCount; }

  // The openers of the screens hand their window here: counted open, made modal when the
  // screen is, and OnGameMenu fired for an opening when asked. A bar window must be the bar's
  // tab window; another window is owned from now on.
  void AttachWindow(EMenuWindow which, CBaseControl* window, std::vector<std::unique_ptr<CBaseControl>> pages,
                    int32_t handle1 = -1, int32_t handle2 = -1, bool fireOpen = true, bool modal = true);
  const SWindowSlot& Slot(EMenuWindow which) const { return m_windows[which]; }
  bool IsOpen(EMenuWindow which) const { return m_windows[which].window != nullptr; }
  void CloseWindow(EMenuWindow which);
  // Closes the screen shown in the bar's tab window; false when none of them is.
  bool CloseBarWindow();
  void SetTradeConnection(sigc::connection connection) { m_tradeConnection = connection; }
  // The one conversation window of the NPC rooms (tavern, palace, church, market, construction
  // menu); closing any of them ends its conversation and deletes it. Its town map is modal here.
  void SetSharedNpcDialog(std::unique_ptr<CNpcDialog> dialog);
  CNpcDialog* GetSharedNpcDialog() const { return m_npcDialog.get(); }

  // The openers. Each opens nothing while its window is open or its conditions fail, and
  // leaves out the tabs whose page is not registered (GetGameMenuParts()); a window left
  // without a page opens nothing at all. The town's screens use the game screen's current town.
  // Information windows, own tab windows: the logbook, the chronicle, the convoy list and the
  // route files (for the convoy of the control interface's automatic-trade panel).
  void OpenLogbook();
  void OpenChronicle();
  CBaseControl* OpenConvoyList();
  void OpenRouteFiles();
  // Single pages as dialogs. A town handle that is no live town means the current town; with
  // neither nothing opens.
  void OpenTownInfo(CStadtHandle town) override;
  void OpenTownInhabitants();
  void OpenPoliticalMap() override;
  // The town's buildings, in the interface bar's tab window.
  void OpenTrade(CStadtHandle town) override;
  // A convoy that became visible gets its marker on the map panel.
  void AddMapPanelConvoy(CConvoyHandle convoy) override;
  void OpenWarehouse(CHouseHandle house) override;
  CBaseControl* OpenPlayerPalace() override;
  void OpenShipyard() override;
  void OpenConstructionMenu(bool needLicence) override;
  void OpenBusinessMenu(uint8_t kind, CHouseHandle house) override;
  void OpenResidentialMenu(CHouseHandle house) override;
  void OpenSpecialBuildingInfo(uint8_t kind, CHouseHandle house) override;
  void OpenRivalWarehouseInfo() override;
  // The NPC rooms: one tab per character present, all showing the shared conversation window.
  void OpenGovernorPalace() override;
  void OpenChurch() override;
  void OpenMarket() override;
  void OpenPub() override;

  // The transfers in the bar's tab window. The goods transfer (a town's store and a convoy after
  // a battle at the town) and the ship transfer (the player's ships in the harbour and his
  // convoy) answer the open transfer when there is one; the convoy transfer (two convoys: mode 1
  // after a boarding, 2 two of the player's own) answers null then, and for modes 0 and 3. All
  // answer null when their pages are not registered.
  struct SConvoyTransfer {
    CConvoyHandle first, second;
    int32_t mode = 0;
    int32_t firstTab = 0;
  };
  CBaseControl* OpenGoodsTransfer(CStadtHandle town, CConvoyHandle convoy);
  CBaseControl* OpenShipTransfer(CStadtHandle town, CConvoyHandle convoy) override;
  CBaseControl* OpenConvoyTransfer(const SConvoyTransfer& request);
  // Whether the transfer may close now. After a boarding with goods left on the beaten side and
  // room on the player's convoy it asks first, and an overloaded convoy gets a notice: both keep
  // the transfer open (false).
  bool MayCloseTransfer();
  // The convoy transfer's close and the question's yes: with the question's box, the box and
  // the transfer close; without, the transfer closes when it may.
  void ConfirmTransferClose(CGenericDialog* box);
  // A convoy or ship of the harbour clicked in the town view; select is a plain selection click.
  void OnHarbourObjectClicked(uint32_t handle, bool select) override;
  // The notice that a repairing convoy cannot change its ships.
  void ShowRepairNotice() override;
  // The troop dialog before a land battle against a town (the question store's question 9):
  // the open one, or a new one over everything else, modal and placed, writing its figures
  // into the bar's land-battle panel when there is one. Closed only by the store.
  CTownBattleTroops* OpenTownBattleTroops(CStadtHandle town, CConvoyHandle convoy);
  CTownBattleTroops* GetTownBattleTroops() const;
  // The encounter dialog before a battle (the question store's, which adds its buttons): the
  // open one unchanged, or a new one over everything else, modal and placed. Mode 1 two convoys
  // at sea (the player's on the right), 2 a town attacked, 3 a pirates' hideout attacked, 4 a
  // smuggler met by a military convoy.
  CBattleEncounterDialog* OpenEncounterSea(CConvoyHandle other, CConvoyHandle player, bool playerAttacks);
  CBattleEncounterDialog* OpenEncounterSeaAlt(CConvoyHandle military, CConvoyHandle smuggler);
  CBattleEncounterDialog* OpenEncounterTown(CStadtHandle town, CConvoyHandle convoy);
  CBattleEncounterDialog* OpenEncounterTownAlt(CIslandHandle island, CConvoyHandle convoy);
  CBattleEncounterDialog* GetEncounterDialog() const;
  void SetEncounterFlag(bool on) { m_bEncounter = on; }
  bool GetEncounterFlag() const { return m_bEncounter; }
  // The window of a known pirates' hideout (the chart's hideout button): the open one, or a new
  // one, not modal, closed by its button at the next frame.
  CBaseControl* OpenPirateHideoutInfo(CIslandHandle island) override;
  CPirateHideoutInfo* GetPirateHideoutInfo() const;
  // The help window, shown while the help key is held; it pauses a running game.
  void ShowHelp(bool show);
  CBaseControl* GetHelpWindow() const { return m_windows[MENU_WND_HELP].window; }

  // What the windows' tabs and pages ask.
  void FillBuildTabs(bool needLicence);
  void OnBuildTabChanged(int32_t key);
  void FillBusinessMenu(uint8_t kind, CHouseHandle house);
  void FillResidentialMenu(CHouseHandle house, CStadtHandle town);
  void FillSpecialBuildingInfo(uint8_t kind);
  void UpdateRivalWarehouseText();
  void OnNpcTabChanging(int32_t key, int32_t previous);
  void OnTradeTabChanged(int32_t key);
  void UpdateTradeTabs();
  void CycleTradeAmount();
  void OnLogbookTabChanged(int32_t key);
  void OnChronicleTabChanged(int32_t key);
  void OnConvoyListTabChanged(int32_t key);
  void OnTransferTabChanged(int32_t key);
  void OnRouteFilesTabChanged(int32_t key);
  void OnWarehouseTabChanged(int32_t key);
  void OnPalaceTabChanged(int32_t key);
  void OnShipyardTabChanged(int32_t key);
  void OnConvoyPicked(CConvoyHandle convoy);
  void OnLogbookTownPicked(CStadtHandle town);
  void OnNpcDialogChanged(CNPCHandle npc);
  void OnNpcDestroyed(CNPCHandle npc);
  void RepairConvoy();
  void ShowLogbookWindow(bool show);
  // A page's own signal that closes or refills its window: done at the next frame, once the
  // signal has returned, so the page is not deleted inside it.
  void Later(std::function<void()> action) { m_later.push_back(std::move(action)); }
  // A window's close button or its page asks: closed at the next frame, outside the click.
  void RequestWindowClose(EMenuWindow which) { m_closeRequests |= 1u << which; }

  // The close operations of the screens.
  void CloseLogbook() { CloseWindow(MENU_WND_LOGBOOK); }
  void CloseChronicle() { CloseWindow(MENU_WND_CHRONICLE); }
  void CloseTownInfo() { CloseWindow(MENU_WND_TOWN_INFO); }
  void CloseTownInhabitants() { CloseWindow(MENU_WND_TOWN_INHABITANTS); }
  void ClosePub() { CloseWindow(MENU_WND_TAVERN); }
  void CloseGovernorPalace() { CloseWindow(MENU_WND_GOVERNOR); }
  void CloseMarket() { CloseWindow(MENU_WND_MARKET); }
  void CloseChurch() { CloseWindow(MENU_WND_CHURCH); }
  void CloseTrade() { CloseWindow(MENU_WND_TRADE); }
  void CloseWarehouse() { CloseWindow(MENU_WND_WAREHOUSE); }
  void CloseBusinessMenu() { CloseWindow(MENU_WND_BUSINESS); }
  void CloseResidentialMenu() { CloseWindow(MENU_WND_RESIDENTIAL); }
  void CloseShipyard() { CloseWindow(MENU_WND_SHIPYARD); }
  void CloseTransfer() { CloseWindow(MENU_WND_TRANSFER); }
  void CloseConstructionMenu() { CloseWindow(MENU_WND_CONSTRUCTION); }
  void CloseConvoyList() { CloseWindow(MENU_WND_CONVOY_LIST); }
  void ClosePlayerPalace() { CloseWindow(MENU_WND_PLAYER_PALACE); }
  void CloseRivalWarehouse() { CloseWindow(MENU_WND_RIVAL_WAREHOUSE); }
  void CloseSpecialBuildingInfo() { CloseWindow(MENU_WND_SPECIAL_BUILDING); }
  void ClosePoliticalMap() { CloseWindow(MENU_WND_POLITICAL_MAP); }
  void ClosePirateHideoutInfo() { CloseWindow(MENU_WND_PIRATE_HIDEOUT); }
  void CloseArtifacts() { CloseWindow(MENU_WND_ARTIFACTS); }
  void CloseBattleEndDialog() { CloseWindow(MENU_WND_BATTLE_END); }
  void CloseBattleEncounter() { CloseWindow(MENU_WND_BATTLE_ENCOUNTER); }
  void CloseTownBattleTroops() { CloseWindow(MENU_WND_TOWN_BATTLE_TROOPS); }
  void CloseAutoTradeEditor() { CloseWindow(MENU_WND_ROUTE_FILES); }
  // The bar's tab window closes with the page, and the notice of the next ship; fast forward is
  // allowed again whether a page was open or not.
  void CloseSeaBattlePage() override;
  void CloseAll(bool keepRouteEditor) override;
  void CloseEverything();

  // Message boxes. A box asked by a page (its owner) belongs to it: when the page is destroyed
  // its boxes close with it, without their buttons' slots, which would call the page.
  CGenericDialog* ShowMessageBox(const std::u16string& caption, const std::u16string& text, bool modal,
                                 bool closeWithMenus, const sigc::trackable* owner = nullptr);
  void CloseMessageBox(CGenericDialog* box);
  // Closes every box the owner asked.
  void CloseMessageBoxesOf(const sigc::trackable* owner);
  // For the box's own buttons: closed at the next frame, so the button is not deleted inside
  // its click.
  void CloseMessageBoxLater(CGenericDialog* box) { m_boxesToClose.push_back(box); }
  void CloseMessageBoxes(bool all);
  const std::vector<SMessageBoxEntry>& MessageBoxes() const { return m_messageBoxes; }

  // Right click, Escape and the hotkeys.
  bool CloseTopmost();
  // Return and Escape answer the message box a right click would reach with its first or its
  // cancel button, as a click on it does; true when a button answered.
  bool AnswerMessageBoxKey(int virtualKey);
  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;
  void OnEscape();
  bool FilterHotkey(int32_t action);

  // The in-game main menu over the paused game.
  void Lock() override;
  void Unlock();
  void UpdateMainMenu();
  // Every painted frame: the in-game main menu's step and the bar's pending close.
  void UpdateFrame();
  bool IsLocked() const { return m_mainMenu != nullptr; }
  IInGameMainMenu* GetMainMenu() const { return m_mainMenu.get(); }

  // Bars, panels and overlays.
  void CreateInterfaceBar();
  void ShowInterfaceBar(bool show) override;
  void CreateTopMenuBar();
  void ShowTopMenuBar(bool show) override;
  void ShowBars(bool show);
  void ShowFencerPanels(CBattleHandle battle) override;
  void HideFencerPanels() override;
  void ShowScreenMessage(bool show, const std::u16string& text);
  void ShowScreenMessage(const char* key) override;
  void RefreshPlayerLogo();
  void QuickSave();
  // A line in the bar's message book (none while the bar has no book): without an id, so it
  // always goes in, written before the messages still waiting, a separator after it.
  void AddMessage(const std::u16string& text);
  void RefreshShortcutTooltips();
  void ReloadLayout();
  CInterfaceBar* GetInterfaceBar() const { return m_interfaceBar.get(); }
  CTopMenuBarBase* GetTopMenuBar() const { return m_topMenuBar.get(); }
  CBaseControl* GetScreenMessage() const { return m_screenMessage.get(); }

  // Videos and the per-frame update.
  void PlayVideo(int32_t video, uint16_t flags);
  void QueueVideo(int32_t video);
  void StopVideo();
  void OnVideoFinished();
  int32_t GetCurrentVideo() const { return m_iCurrentVideo; }
  const std::deque<int32_t>& VideoQueue() const { return m_videoQueue; }
  void Update();

  // Scripts.
  bool IsMenuOpen(int32_t id, int32_t submenu, int32_t value1, int32_t value2) const;

  // Flags.
  void SetFastForwardAllowed(bool allowed) { m_bFastForwardAllowed = allowed; }
  bool IsFastForwardAllowed() const { return m_bFastForwardAllowed; }
  void SetQuestionOpen(bool open) { m_bQuestionOpen = open; }
  bool IsQuestionOpen() const { return m_bQuestionOpen; }
  void SetHelpPaused(bool paused) { m_bHelpPaused = paused; }
  bool IsHelpPaused() const { return m_bHelpPaused; }

  // IGameScreenMenu: what the game screen drives when its view changes.
  // The ship information panels of the game screen's view mode (3 and 4 the battle's ships, 2
  // the player's ships in the town's harbour; none in another mode): the existing manager, or a
  // new one, with the sea-battle page following its ships.
  void CreateShipInfo(CBattleHandle battle) override;
  void DestroyShipInfo() override;
  // The panels' clicks (the manager as the main game's event filter).
  void ActivateShipInfo(bool active) override;
  // The panels' per-frame step (the battle and town pages call it before their view draws).
  void RefreshShipInfo();
  CShipInfoManager* GetShipInfoManager() const { return m_shipInfo.get(); }
  void SetMinimapMode(int mode) override;
  void EnableMinimapSwitch(bool enable) override;
  void ShowChartOutline(bool show) override;
  void SetMessageBoxMode(int mode) override;
  int GetControlHeadKind() override;
  void SetControlConvoy(CConvoyHandle convoy) override;
  void SetControlHarbourTown(CStadtHandle town) override;
  // The battle's page: the bar's tab window over the control interface, which shows the battle
  // (before a town: without boarding), and at sea the leave tab. Not counted as a window; a
  // second call keeps the first page.
  void OpenSeaBattlePage(bool harbour) override;
  // Every frame while the page is open: the wind rose turned to the player's ship and the wind,
  // the notice of the next ship with fast forward held off until it has come, the leave tab
  // enabled while the battle lets the player leave, and the minimap's view outline.
  void UpdateSeaBattlePage();
  static constexpr int32_t kLeaveBattleTab = 0xAEAE;
  void ShowLandBattleInterface(CBattleHandle battle) override;
  void CloseLandBattleInterface() override;
  int32_t GetOpenWindowCount() override { return m_iOpenCount; }
  bool HasBarTabWindow() override;
  void SelectBattleChoice(int32_t choice) override;

 private:
  bool TakesRequest(const CBaseControl* window) const;
  void FireEvent(int32_t id, int32_t value, bool open, int32_t handle1, int32_t handle2) const;
  int32_t ActiveTab(EMenuWindow which) const;
  const IGameMenuPage* FirstPage(EMenuWindow which) const;
  void StopVideoSound(int32_t video);
  // The page of a window's slot as the interface of its kind, null when it has none.
  template <class TPage>
  TPage* PageAs(EMenuWindow which, size_t index = 0) const {
    const SWindowSlot& slot = m_windows[which];
    return index < slot.pages.size() ? dynamic_cast<TPage*>(slot.pages[index].get()) : nullptr;
  }
  CTabScreen* TabsOf(EMenuWindow which) const;
  CStadtHandle CurrentTown() const;
  // Closes every box the test picks, from the oldest; the walk goes on at the box that took the
  // closed one's place.
  template <class FTest>
  void CloseMessageBoxesWhere(FTest test);
  // What an owner's end needs to close its box: one for every open box that has an owner,
  // registered with the owner until the box closes.
  struct SOwnerWatch {
    CGameMenu* menu;
    CGenericDialog* box;
  };
  static void* OnOwnerGone(void* watch);
  // The bar's tab window placed at the layout template (with its size when asked), counted open
  // in the window's slot with its pages; no opening event.
  CTabScreen* OpenBarWindow(EMenuWindow which, const char* layoutTemplate, bool withSize,
                            std::vector<std::unique_ptr<CBaseControl>> pages, int32_t handle1 = -1,
                            int32_t handle2 = -1);
  // The NPC rooms: the shared conversation window made anew, the window's page modes and slots.
  CTabScreen* OpenNpcRoom(EMenuWindow which, const char* layoutTemplate);
  void AddNpcTab(CTabScreen& tabs, CNPCHandle npc, const std::u16string& tooltip, int32_t icon,
                 const NPlexa::CPoint* iconPosition = nullptr);
  void FinishNpcRoom(EMenuWindow which, CTabScreen& tabs, int32_t handle1);
  void OpenTownDialog(EMenuWindow which, const FnMenuPage& create, CStadtHandle town);
  void OpenBuildingMenu(EMenuWindow which, const FnMenuPage& create, uint8_t kind, CHouseHandle house);
  void FillBuildingMenu(EMenuWindow which, uint8_t kind, CHouseHandle house, CStadtHandle town);
  // The shared conversation window set up for the character inside the tab window.
  void ShowNpcDialog(CNPCHandle npc, CTabScreen& tabs);
  // UpdateTradeTabs; inside the trade window's own tab signal a close waits for the next frame.
  void CheckTradeTabs(bool closeLater);
  CBaseControl* OpenPlainPageWindow(EMenuWindow which, const char* screenFile);
  // The transfer window in the bar's tab window with the pages of the creators (given in
  // `shown`), counted, modal; null, with nothing opened, when a page is not registered.
  CTabScreen* OpenTransferWindow(std::initializer_list<const FnMenuPage*> creators, int32_t handle1, int32_t handle2,
                                 std::vector<CBaseControl*>& shown);
  ITransferMenuPage* GoodsTransferPage() const;
  void FillHelp();

  CGameScreen* m_pGameScreen = nullptr;
  std::unique_ptr<CInterfaceBar> m_interfaceBar;
  std::unique_ptr<CTopMenuBarBase> m_topMenuBar;
  std::unique_ptr<IInGameMainMenu> m_mainMenu;
  std::unique_ptr<CFencerPanelBase> m_playerFencer, m_enemyFencer;
  std::unique_ptr<CBaseControl> m_screenMessage;
  std::unique_ptr<CShipInfoManager> m_shipInfo;
  bool m_bInitialised = false;
  std::array<SWindowSlot, MENU_WND_COUNT> m_windows;
  std::vector<SMessageBoxEntry> m_messageBoxes;
  std::vector<std::unique_ptr<SOwnerWatch>> m_ownerWatches;
  int32_t m_iOpenCount = 0;
  std::unique_ptr<CNpcDialog> m_npcDialog;
  sigc::connection m_tradeConnection;
  std::deque<int32_t> m_videoQueue;
  int32_t m_iCurrentVideo = -1;
  uint16_t m_uVideoFlags = 0;
  bool m_bResume = false;
  int32_t m_iModalCount = 0;
  bool m_bFastForwardAllowed = true;
  bool m_bHelpPaused = false;
  bool m_bQuestionOpen = false;
  bool m_bEncounter = false;
  bool m_bGuardAdded = false;
  bool m_bFilterInstalled = false;
  // A right press taken here (it closed the topmost window or ended the build menu's
  // placement): its release is taken too.
  bool m_bRightUpTaken = false;
  uint32_t m_closeRequests = 0;
  std::vector<CGenericDialog*> m_boxesToClose;
  std::vector<std::function<void()>> m_later;
  sigc::connection m_npcRemoved, m_npcChanged;
};

// The image of the flag of a convoy's owner, "" when it has none.
std::string GetOwnerFlagImage(CConvoyHandle convoy);
