/*
 * Tracks the in-game menu windows in a fixed slot table indexed by EMenuWindow and counts the open
 * and modal ones. It routes right clicks, Escape, Return and hotkeys to the topmost window that
 * may take them. Windows enter through AttachWindow and leave through CloseWindow, which also
 * stops room videos, drops the shared NPC dialog and raises a menu event for the scripts. Message
 * boxes live in a list whose optional owners are watched for their destruction, and closes asked
 * for mid-frame wait for UpdateFrame. The class also opens the in-game main menu over a paused
 * game, shows the bars, fencer panels and screen message, drives the sea-battle page in Update and
 * plays event videos through the map panel with a queue. Init binds the hotkeys, the NPC signals
 * and the event filter, and Shutdown releases them again.
 */
#include "Frontend2D/Ingame/GameMenu.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "Frontend2D/Drawables/GameStates.h"
#include "Base/TextFormat.h"
#include "Base/UserFiles.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Drawables/Windrose.h"
#include "Frontend2D/Ingame/GameMenuEvent.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/Logbook/ShipInfoManager.h"
#include "Frontend2D/Questions/BattleEncounterDialog.h"
#include "Frontend2D/Npc/NpcDialog.h"
#include "Frontend2D/SeaBattle/SeaBattlePages.h"
#include "Frontend2D/SeaBattle/SeaBattleScreen.h"
#include "Frontend2D/SeaBattle/SeaBattleView.h"
#include "SeaBattle/SeaBattle.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Options.h"
#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "missions/npc/NPC.h"
#include "kestrand/Exception.h"
#include "plexa/Button.h"
#include "plexa/StringManager.h"
#include "plexa/TTipManager.h"
#include "plexa/TextBoxEx.h"
#include "win/Keys.h"

namespace {
// Hotkey action numbers shared by Init's bindings and FilterHotkey's switch.
constexpr int32_t kActionLogbook = 10, kActionEscape = 15, kActionHelp = 25, kActionQuickSave = 26;
// The tab keys the script query reads.
constexpr int32_t kLogbookMissionsTab = 0x222, kWarehouseTab = 0x555B, kConvoyShipsTab = 22;
// Values compared with the game screen's GetViewMode; in the duel view ShowBars leaves the bars as
// they are.
constexpr int32_t kViewChart = 1, kViewTown = 2, kViewSeaBattle = 3, kViewHarbourBattle = 4, kViewDuel = 6;
// The sea-battle page: the leave tab's icon, the map panel's battle map, radians to degrees and
// the wind's 256 steps a turn to degrees.
constexpr int32_t kLeaveBattleIcon = 15, kBattleMap = 3;
// Worked: a wind byte of 64 gives 64 × 1.40625 = 90 degrees, and a heading of pi/2 radians gives
// 90 degrees.
constexpr float kInvPi = 0.3183098861837907f, kDegreesPerWindStep = 1.40625f;
// Video flags: the low byte is the panel's play flag, the high byte asks to queue while busy.
constexpr uint16_t kQueueRequest = 0x100;

// Gives null for a window that is no tab screen, so every caller checks the result before use.
CTabScreen* AsTabs(CBaseControl* window) { return dynamic_cast<CTabScreen*>(window); }
// A wanted value of -1 matches anything: Matches(-1, 7) is true, Matches(3, 7) is false.
bool Matches(int32_t wanted, int32_t actual) { return wanted == -1 || wanted == actual; }
}  // namespace

// A function-local static, built on the first call and shared by all callers. It holds the
// callables the front end supplies, and each one is tested for emptiness before it is called.
SGameMenuParts& GetGameMenuParts() {
  static SGameMenuParts parts;
  return parts;
}

// One row per EMenuWindow, in enum order: the name, whether the window is a tab window of the
// interface bar, whether it is modal, and the menu id raised to the scripts. An id of 0 raises no
// event, because FireEvent ignores ids that are not positive.
const CGameMenu::SWindowKind CGameMenu::kWindowKinds[MENU_WND_COUNT] = {
    {"logbook", false, false, 1},
    {"chronicle", false, false, 2},
    {"town info", false, true, 3},
    {"town inhabitants", false, true, 4},
    {"tavern", true, false, 5},
    {"governor's palace", true, false, 6},
    {"market", true, false, 7},
    {"church", true, false, 8},
    {"trade", true, true, 9},
    {"warehouse", true, false, 10},
    {"business menu", true, false, 11},
    {"residential menu", true, false, 12},
    {"shipyard", true, false, 13},
    {"transfer", true, false, 17},  // modal when opened so: its own background decides
    {"construction menu", true, false, 18},
    {"convoy list", false, false, 0},
    {"player palace", true, false, 0},
    {"rival warehouse", true, false, 0},
    {"special building", true, false, 0},
    {"political map", false, false, 0},
    {"pirate hideout", false, false, 0},
    {"artifacts", false, true, 0},
    {"battle end", false, true, 0},
    {"battle encounter", false, true, 0},
    {"town battle troops", false, true, 0},
    {"route files", false, true, 0},
    {"sea battle page", true, false, 0},
    {"help", false, false, 0},
};


CGameMenu::CGameMenu() : NPlexa::CObject("GameMenu") {}

// Shutdown closes every window and releases the hotkey guard and event filter; the trade page's
// connection is cut last.
CGameMenu::~CGameMenu() {
  Shutdown();
  m_tradeConnection.disconnect();
}

// --- counters and windows ------------------------------------------------------------------

void CGameMenu::ChangeOpenCount(bool up) { m_iOpenCount = up ? m_iOpenCount + 1 : std::max(0, m_iOpenCount - 1); }

// A null control is ignored. The count never drops below zero, so an unmatched release cannot make
// it negative; TakesRequest and FilterHotkey read it.
void CGameMenu::SetModal(CBaseControl* control, bool modal) {
  if (!control) return;
  control->SetModal(modal);
  m_iModalCount = modal ? m_iModalCount + 1 : std::max(0, m_iModalCount - 1);
}

// Windows whose row carries menu id 0 raise nothing on open or close.
void CGameMenu::FireEvent(int32_t id, int32_t value, bool open, int32_t handle1, int32_t handle2) const {
  if (id > 0) RaiseGameMenuEvent(id, value, open, handle1, handle2);
}

// A null window or an out-of-range slot is ignored. Anything already in the slot is closed first,
// and that close fires its own event. Pages are always owned by the slot. The window is owned only
// when it is not a bar tab, since the interface bar closes its tab windows. The modal argument
// counts only for modal kinds and for the transfer.
void CGameMenu::AttachWindow(EMenuWindow which, CBaseControl* window, std::vector<std::unique_ptr<CBaseControl>> pages,
                             int32_t handle1, int32_t handle2, bool fireOpen, bool modal) {
  if (!window || which < 0 || which >= MENU_WND_COUNT) return;
  CloseWindow(which);
  const SWindowKind& kind = kWindowKinds[which];
  SWindowSlot& slot = m_windows[which];
  slot.window = window;
  // Bar tab windows stay owned by the interface bar; the slot keeps only the pointer, and
  // CloseWindow hands them back through CloseTabWindow.
  if (!kind.barTab) slot.owned.reset(window);
  slot.pages = std::move(pages);
  slot.handle1 = handle1;
  slot.handle2 = handle2;
  ChangeOpenCount(true);
  if ((kind.modal || which == MENU_WND_TRANSFER) && modal) SetModal(window, true);
  if (fireOpen) FireEvent(kind.menuId, 0, true, handle1, handle2);
}

// which must be a valid slot index. An empty slot returns at once, so closing twice raises only
// one close event.
void CGameMenu::CloseWindow(EMenuWindow which) {
  SWindowSlot& slot = m_windows[which];
  if (!slot.window) return;
  const SWindowKind& kind = kWindowKinds[which];
  CBaseControl* window = slot.window;
  ChangeOpenCount(false);
  // The transfer is modal only when it was opened so.
  if (kind.modal || (which == MENU_WND_TRANSFER && window->GetModalBackground())) SetModal(window, false);
  // The governor, church and market tab screens have their page switch mode set back to 0 before
  // they go.
  if (which == MENU_WND_GOVERNOR || which == MENU_WND_CHURCH || which == MENU_WND_MARKET)
    if (CTabScreen* tabs = AsTabs(window)) tabs->SetPageSwitchMode(0);
  // The transfer lifts the game screen's key block when it closes.
  if (which == MENU_WND_TRANSFER && m_pGameScreen) m_pGameScreen->ClearKeyBlock();
  if (kind.barTab) {
    if (m_interfaceBar) m_interfaceBar->CloseTabWindow();
  } else {
    // An owned window is closed first and then destroyed by resetting its owner.
    window->Close();
    slot.owned.reset();
  }
  slot.window = nullptr;
  // The trade page's connection goes before the page does.
  if (which == MENU_WND_TRADE) m_tradeConnection.disconnect();
  // The pages are closed after their window and destroyed by the clear that follows.
  for (auto& page : slot.pages)
    if (page) page->Close();
  slot.pages.clear();
  // These rooms share one NPC dialog, which is closed and dropped with the room, whichever room
  // opened it.
  if (which == MENU_WND_TAVERN || which == MENU_WND_GOVERNOR || which == MENU_WND_CHURCH ||
      which == MENU_WND_MARKET || which == MENU_WND_CONSTRUCTION) {
    if (m_npcDialog) m_npcDialog->Close();
    m_npcDialog.reset();
    // The rooms' and the building master's interiors end with their window.
    StopVideo();
  }
  // The warehouse and shipyard stop the video only when the current one is among the numbers
  // listed, so a video started elsewhere keeps playing.
  if (which == MENU_WND_WAREHOUSE && m_iCurrentVideo == 5) StopVideo();
  if (which == MENU_WND_SHIPYARD && (m_iCurrentVideo == 1 || m_iCurrentVideo == 3)) StopVideo();
  // The town info, the business and residential menus and the shipyard tell the scripts which
  // town (and house) they showed; the others close with no handles.
  const bool withHandles = which == MENU_WND_TOWN_INFO || which == MENU_WND_BUSINESS ||
                           which == MENU_WND_RESIDENTIAL || which == MENU_WND_SHIPYARD;
  // The event is raised only after all teardown is done. The handles are reset afterwards, so a
  // later attach starts clean.
  FireEvent(kind.menuId, 0, false, withHandles ? slot.handle1 : -1, withHandles ? slot.handle2 : -1);
  slot.handle1 = slot.handle2 = -1;
}

// The old dialog is closed unless it is the very object passed in. A null argument just closes and
// drops the current one. A new dialog gets this menu as its back pointer.
void CGameMenu::SetSharedNpcDialog(std::unique_ptr<CNpcDialog> dialog) {
  if (m_npcDialog && m_npcDialog != dialog) m_npcDialog->Close();
  m_npcDialog = std::move(dialog);
  if (m_npcDialog) m_npcDialog->SetGameMenu(this);
}

// Only the first open bar tab window in slot order is closed, and that includes the sea-battle
// page. It returns false when none is open.
bool CGameMenu::CloseBarWindow() {
  for (int32_t which = 0; which < MENU_WND_COUNT; ++which)
    if (kWindowKinds[which].barTab && m_windows[which].window) {
      CloseWindow(static_cast<EMenuWindow>(which));
      return true;
    }
  return false;
}

// The order is fixed. The sea-battle page, the help, the battle encounter and the town battle
// troops are left open here. Only message boxes flagged closeWithMenus go, and the route editor
// stays when keepRouteEditor is set. The question and encounter flags are cleared either way.
void CGameMenu::CloseAll(bool keepRouteEditor) {
  static constexpr EMenuWindow kOrder[] = {
      MENU_WND_LOGBOOK,         MENU_WND_CHRONICLE,     MENU_WND_TAVERN,          MENU_WND_TRADE,
      MENU_WND_TOWN_INHABITANTS, MENU_WND_CONSTRUCTION,  MENU_WND_POLITICAL_MAP,   MENU_WND_BUSINESS,
      MENU_WND_RESIDENTIAL,     MENU_WND_SHIPYARD,      MENU_WND_TOWN_INFO,       MENU_WND_CONVOY_LIST,
      MENU_WND_WAREHOUSE,       MENU_WND_PLAYER_PALACE, MENU_WND_BATTLE_END,      MENU_WND_GOVERNOR,
      MENU_WND_MARKET,          MENU_WND_CHURCH,        MENU_WND_RIVAL_WAREHOUSE, MENU_WND_SPECIAL_BUILDING,
      MENU_WND_PIRATE_HIDEOUT,  MENU_WND_ARTIFACTS,     MENU_WND_TRANSFER,        MENU_WND_ROUTE_FILES};
  for (EMenuWindow which : kOrder) CloseWindow(which);
  CloseMessageBoxes(false);
  if (!keepRouteEditor && m_interfaceBar)
    if (CBarControlInterface* control = m_interfaceBar->GetControlInterface(); control && control->HasRouteEditor())
      control->CloseRouteEditor();
  m_bQuestionOpen = false;
  m_bEncounter = false;
}

// It goes beyond CloseAll: every message box is closed, front first, and so are the windows
// CloseAll keeps. Both bars are destroyed, so a later show must create them again.
void CGameMenu::CloseEverything() {
  CloseAll(false);
  while (!m_messageBoxes.empty()) CloseMessageBox(m_messageBoxes.front().box);
  CloseBattleEncounter();
  CloseTownBattleTroops();
  CloseSeaBattlePage();
  DestroyShipInfo();
  ShowHelp(false);
  if (m_interfaceBar) {
    m_interfaceBar->Close();
    m_interfaceBar.reset();
  }
  if (m_topMenuBar) {
    m_topMenuBar->Close();
    m_topMenuBar.reset();
  }
  HideFencerPanels();
  ShowScreenMessage(false, u"");
}

// --- message boxes -------------------------------------------------------------------------

CGenericDialog* CGameMenu::ShowMessageBox(const std::u16string& caption, const std::u16string& text, bool modal,
                                          bool closeWithMenus, const sigc::trackable* owner) {
  // The box counts as open before anything else happens; CloseMessageBox takes that count back.
  ChangeOpenCount(true);
  auto* box = new CGenericDialog;
  // Each box gets its own control prefix from its address in hex, cut to 32 bits.
  box->SetupCopy(FormatText("MsgBox_%x_", static_cast<uint32_t>(reinterpret_cast<uintptr_t>(box))), nullptr);
  box->ShowFootLine(false);
  if (NPlexa::CDrawable* screen = box->GetScreen()) screen->ToFront();
  // Only a box with a modal background counts as modal, when it opens as when it closes.
  if (modal) SetModal(box, true);
  box->SetMargin(20);
  // The box's own close request routes back here, and CloseMessageBox deletes the box.
  box->ConnectCloseRequest([this, box] { CloseMessageBox(box); });
  box->SetText(text);
  box->SetCaption(caption);
  // The box grows with its text and buttons: only a text too long for its largest height
  // scrolls.
  box->SetAutoHeight(true);
  PlaceDialog(box, false);
  // closeWithMenus is stored as 1 or 0. CloseAll and CloseMessageBoxes(false) close only flagged
  // boxes. CloseTopmost leaves an unflagged box open but still reports the request as taken.
  m_messageBoxes.push_back({box, closeWithMenus ? 1u : 0u, owner});
  if (owner) {
    // Each watch lives on the heap, so its address stays fixed while the vector grows. That
    // address is the key handed to the sigc destroy notification and looked up again in
    // CloseMessageBox.
    m_ownerWatches.push_back(std::make_unique<SOwnerWatch>(SOwnerWatch{this, box}));
    owner->add_destroy_notify_callback(m_ownerWatches.back().get(), &CGameMenu::OnOwnerGone);
  }
  // The returned pointer is valid only until the box closes, because CloseMessageBox deletes it.
  return box;
}

// Runs inside the owner's destruction: the box's slots, which call the owner, go unrun.
void* CGameMenu::OnOwnerGone(void* watch) {
  // The data pointer is the SOwnerWatch registered in ShowMessageBox; CloseMessageBox finds the
  // box by its address and removes that watch as well.
  const SOwnerWatch& gone = *static_cast<SOwnerWatch*>(watch);
  gone.menu->CloseMessageBox(gone.box);
  return nullptr;
}

// An empty list returns at once. A null box closes the newest box, the last entry. A box that is
// not in the list is ignored.
void CGameMenu::CloseMessageBox(CGenericDialog* box) {
  if (m_messageBoxes.empty()) return;
  auto entry = m_messageBoxes.end() - 1;
  if (box) {
    entry = std::find_if(m_messageBoxes.begin(), m_messageBoxes.end(), [box](const SMessageBoxEntry& e) { return e.box == box; });
    if (entry == m_messageBoxes.end()) return;
  }
  CGenericDialog* closing = entry->box;
  const sigc::trackable* owner = entry->owner;
  // The entry is erased before the box is closed, so a close asked for during Close does not find
  // it again.
  m_messageBoxes.erase(entry);
  // A close asked for later must not find another box made at the same address.
  std::erase(m_boxesToClose, closing);
  // The owner, alive while its box is open, no longer needs to tell of its end.
  if (owner) {
    // The watch is found by box address and deregistered from the owner, so the owner's later
    // destruction does not call back for a box that is gone.
    const auto watch = std::find_if(m_ownerWatches.begin(), m_ownerWatches.end(),
                                    [closing](const std::unique_ptr<SOwnerWatch>& w) { return w->box == closing; });
    if (watch != m_ownerWatches.end()) {
      owner->remove_destroy_notify_callback(watch->get());
      m_ownerWatches.erase(watch);
    }
  }
  ChangeOpenCount(false);
  // The modal count is released only for a box with a modal background, which ShowMessageBox gives
  // only to boxes opened modal.
  if (closing->GetModalBackground()) SetModal(closing, false);
  closing->Close();
  // The box is deleted here; any pointer to it is dead from now on.
  delete closing;
}

template <class FTest>
void CGameMenu::CloseMessageBoxesWhere(FTest test) {
  // The index does not advance after a close, because the erase shifts the next entry into
  // position i.
  for (size_t i = 0; i < m_messageBoxes.size();) {
    if (test(m_messageBoxes[i]))
      CloseMessageBox(m_messageBoxes[i].box);
    else
      ++i;
  }
}

void CGameMenu::CloseMessageBoxes(bool all) {
  // With all false, only boxes flagged closeWithMenus close; the others stay.
  CloseMessageBoxesWhere([all](const SMessageBoxEntry& e) { return all || e.closeWithMenus; });
}

void CGameMenu::CloseMessageBoxesOf(const sigc::trackable* owner) {
  // A null owner closes nothing, so boxes shown without an owner are never matched here.
  if (owner) CloseMessageBoxesWhere([owner](const SMessageBoxEntry& e) { return e.owner == owner; });
}

// --- right click, Escape and hotkeys -------------------------------------------------------

bool CGameMenu::TakesRequest(const CBaseControl* window) const {
  // Null never takes a request. While anything modal is open, only windows that carry a modal
  // background take one.
  return window && (m_iModalCount <= 0 || window->GetModalBackground());
}

const IGameMenuPage* CGameMenu::FirstPage(EMenuWindow which) const {
  const SWindowSlot& slot = m_windows[which];
  // Gives null when the slot has no pages or its first page is not an IGameMenuPage.
  return slot.pages.empty() ? nullptr : dynamic_cast<const IGameMenuPage*>(slot.pages.front().get());
}

// This is the close order for a right click or Escape. First comes the first message box that may
// take the request, then the battle end and pirate hideout without a modal check, then the listed
// windows, the transfer, the route files and last the route editor. It returns false only when
// nothing took the request.
bool CGameMenu::CloseTopmost() {
  for (const SMessageBoxEntry& entry : m_messageBoxes)
    if (TakesRequest(entry.box)) {
      // A box not flagged closeWithMenus stays open, yet the request stops here so nothing behind
      // it closes.
      if (entry.closeWithMenus) CloseMessageBox(entry.box);
      return true;
    }
  if (SWindowSlot& end = m_windows[MENU_WND_BATTLE_END]; end.window) {
    CloseWindow(MENU_WND_BATTLE_END);
    return true;
  }
  if (m_windows[MENU_WND_PIRATE_HIDEOUT].window) {
    CloseWindow(MENU_WND_PIRATE_HIDEOUT);
    return true;
  }
  static constexpr EMenuWindow kOrder[] = {
      MENU_WND_LOGBOOK,     MENU_WND_CHRONICLE,       MENU_WND_TAVERN,          MENU_WND_TRADE,
      MENU_WND_TOWN_INHABITANTS, MENU_WND_CONSTRUCTION, MENU_WND_POLITICAL_MAP,  MENU_WND_BUSINESS,
      MENU_WND_RESIDENTIAL, MENU_WND_SHIPYARD,        MENU_WND_TOWN_INFO,       MENU_WND_WAREHOUSE,
      MENU_WND_CONVOY_LIST, MENU_WND_PLAYER_PALACE,   MENU_WND_GOVERNOR,        MENU_WND_MARKET,
      MENU_WND_CHURCH,      MENU_WND_RIVAL_WAREHOUSE, MENU_WND_SPECIAL_BUILDING};
  for (EMenuWindow which : kOrder) {
    const SWindowSlot& slot = m_windows[which];
    if (!slot.window) continue;
    // The shipyard and the convoy list are asked through their page.
    const bool byPage = which == MENU_WND_SHIPYARD || which == MENU_WND_CONVOY_LIST;
    // A byPage window with no pages yields null, which TakesRequest rejects, so that window is
    // skipped.
    const CBaseControl* asked = byPage ? (slot.pages.empty() ? nullptr : slot.pages.front().get()) : slot.window;
    if (!TakesRequest(asked)) continue;
    // The tavern stays open while its first page still holds controls, and the search moves on to
    // the next window.
    if (which == MENU_WND_TAVERN)
      if (const IGameMenuPage* page = FirstPage(which); page && page->HoldsControls()) continue;
    CloseWindow(which);
    return true;
  }
  // The transfer takes the request even when MayCloseTransfer refuses, so nothing behind it
  // closes.
  if (TakesRequest(m_windows[MENU_WND_TRANSFER].window)) {
    if (MayCloseTransfer()) CloseTransfer();
    return true;
  }
  if (m_windows[MENU_WND_ROUTE_FILES].window) {
    CloseAutoTradeEditor();
    return true;
  }
  if (m_interfaceBar)
    if (CBarControlInterface* control = m_interfaceBar->GetControlInterface();
        control && control->HasRouteEditor() && control->RouteEditorTakesRequest(m_iModalCount)) {
      control->CloseRouteEditor();
      return true;
    }
  return false;
}

// Only the first message box that may take requests is asked, and the battle encounter dialog is
// asked only when no box qualifies. The matching button is clicked as if pressed. It returns false
// when no button answers the key.
bool CGameMenu::AnswerMessageBoxKey(int virtualKey) {
  CGenericDialog* asked = nullptr;
  for (const SMessageBoxEntry& entry : m_messageBoxes)
    if (TakesRequest(entry.box)) {
      asked = entry.box;
      break;
    }
  // The encounter dialog answers the keys as the box in its place would.
  if (!asked && m_windows[MENU_WND_BATTLE_ENCOUNTER].window) asked = GetEncounterDialog();
  NPlexa::CButton* button = asked ? asked->KeyButton(virtualKey) : nullptr;
  if (!button) return false;
  button->Click();
  return true;
}

// A return of true swallows the event, and false passes it on.
bool CGameMenu::EventFilter(NPlexa::CObject*, NPlexa::CEvent* event) {
  if (!event) return false;
  if (event->Type() == NPlexa::EVENT_MOUSE_UP) {
    // The release of a right press taken here is no right click of its own: what lay behind
    // the closed window would act on it (the town view opens the ships' transfer on a right
    // click), also once the last window is gone.
    const auto* mouse = static_cast<const NPlexa::CMouseEvent*>(event);
    // Only the release of a right press that was taken here is swallowed, and the flag clears so
    // each taken press swallows one release.
    if (!m_bRightUpTaken || (mouse->Buttons() & NPlexa::MOUSE_RIGHT) == 0) return false;
    m_bRightUpTaken = false;
    return true;
  }
  const bool rightPress = event->Type() == NPlexa::EVENT_MOUSE_DOWN &&
                          (static_cast<const NPlexa::CMouseEvent*>(event)->Buttons() & NPlexa::MOUSE_RIGHT) != 0;
  // A right press that is not taken keeps its release.
  if (rightPress) m_bRightUpTaken = false;
  // While the main menu is up or no window is counted open, every event passes through.
  if (m_mainMenu || m_iOpenCount < 1) return false;
  if (event->Type() == NPlexa::EVENT_KEY_DOWN) {
    const auto* key = static_cast<const NPlexa::CKeyEvent*>(event);
    // Return answers a message box only on its first press, not on auto-repeat.
    return key->Key() == win::VK_RETURN && !key->IsRepeat() && AnswerMessageBoxKey(win::VK_RETURN);
  }
  if (!rightPress) return false;
  m_bRightUpTaken = true;
  // While the construction page is placing something, the first right click cancels the placing
  // and leaves the window open.
  if (!m_windows[MENU_WND_CONSTRUCTION].pages.empty())
    if (auto* page = dynamic_cast<IGameMenuPage*>(m_windows[MENU_WND_CONSTRUCTION].pages.front().get());
        page && page->CancelPlacing())
      return true;
  // The right press is swallowed even when CloseTopmost finds nothing to close.
  CloseTopmost();
  return true;
}

// With windows open, the Escape button of a message box answers first, and otherwise the topmost
// window closes. With none open, Escape opens the in-game main menu.
void CGameMenu::OnEscape() {
  if (m_iOpenCount > 0) {
    if (!AnswerMessageBoxKey(win::VK_ESCAPE)) CloseTopmost();
  } else {
    Lock();
  }
}

// The result decides whether the action's bound slot runs. Before Init everything passes, and
// while the help is shown only the help key does. A key whose window is open closes it and returns
// false, so the slot does not open it again.
bool CGameMenu::FilterHotkey(int32_t action) {
  if (!m_bInitialised) return true;
  if (m_windows[MENU_WND_HELP].window) return action == kActionHelp;
  const int32_t view = m_pGameScreen ? m_pGameScreen->GetViewMode() : 0;
  // Windows open only while input is not locked, nothing modal is counted and the main menu is not
  // up.
  const bool free = !(m_pGameScreen && m_pGameScreen->IsInputLocked()) && m_iModalCount <= 0 && !m_mainMenu;
  auto toggle = [this](EMenuWindow which) {
    if (!m_windows[which].window) return false;
    CloseWindow(which);
    return true;
  };
  switch (action) {
    // Action 0 follows the fast-forward flag that UpdateSeaBattlePage clears while a ship is on
    // its way.
    case 0: return m_bFastForwardAllowed;
    // Action 1, bound to RepairConvoy in Init, passes only on the chart or in town.
    case 1: return view == kViewChart || view == kViewTown;
    case 2:
      if (toggle(MENU_WND_TRADE)) return false;
      // On the chart the key opens trade itself, for the town the selected convoy lies in.
      if (free && view == kViewChart) {
        const CSelectionManager* selection = m_pGameScreen ? m_pGameScreen->GetSelectionManager() : nullptr;
        const CKonvoi* convoy = selection ? selection->GetFirstConvoy().Get() : nullptr;
        // Trade opens only for a convoy of the player's that lies in a town; either way false
        // keeps the slot's OpenTrade with an empty town from running too.
        if (convoy && convoy->GetTown() && convoy->GetOwner() == GetPlayerHandle()) OpenTrade(convoy->GetTownHandle());
        return false;
      }
      return free && view == kViewTown;
    case 3:
      if (toggle(MENU_WND_SHIPYARD)) return false;
      return free && view == kViewTown;
    case 4:
    case 5: {
      // Either key closes its own window or an open player palace first.
      if (toggle(action == 4 ? MENU_WND_GOVERNOR : MENU_WND_WAREHOUSE) || toggle(MENU_WND_PLAYER_PALACE)) return false;
      if (!free || view != kViewTown) return false;
      // In the player's own town both keys open his palace instead.
      const CStadt* town = m_pGameScreen ? m_pGameScreen->GetCurrentTown().Get() : nullptr;
      // Where the town lacks the founded state, true lets the slot open the governor's palace or
      // the warehouse. Where it has it, the palace opens here and the slot is stopped.
      if (!town || !town->HasState(NTownState::kFounded)) return true;
      OpenPlayerPalace();
      return false;
    }
    case 6:
      if (toggle(MENU_WND_CONVOY_LIST)) return false;
      return free && view != kViewSeaBattle;
    case 7:
      if (toggle(MENU_WND_MARKET)) return false;
      return free && view == kViewTown;
    case 8:
      if (toggle(MENU_WND_TAVERN)) return false;
      return free && view == kViewTown;
    case 9:
      if (toggle(MENU_WND_CHRONICLE)) return false;
      return free && view != kViewSeaBattle;
    case 10:
      if (toggle(MENU_WND_LOGBOOK)) return false;
      return free && view != kViewSeaBattle;
    case 11:
      if (toggle(MENU_WND_CONSTRUCTION)) return false;
      return free && view == kViewTown;
    case 12:
      if (toggle(MENU_WND_CHURCH)) return false;
      return free && view == kViewTown;
    // Quick save passes only with no window open, no main menu and the chart or town view shown.
    case kActionQuickSave: return !m_mainMenu && m_iOpenCount <= 0 && (view == kViewChart || view == kViewTown);
    // Every other action passes unfiltered.
    default: return true;
  }
}

// --- the in-game main menu -----------------------------------------------------------------

void CGameMenu::Lock() {
  // A second Lock while the menu is up does nothing.
  if (m_mainMenu) return;
  // Without the front end's menu there is nothing to open over the game.
  const auto& create = GetGameMenuParts().mainMenu;
  if (!create) return;
  // The menu shows a picture of the last frame drawn: one that showed a tooltip (the mouse on a
  // control as Escape or the menu button was pressed) is drawn again without it first.
  IMainGameState* game = GetMainGameState();
  if (game && game->GetTTipManager().ShownInLastFrame()) game->RedrawWithoutTooltip();
  ShowBars(false);
  CloseAll(false);
  CHotkeyTable* hotkeys = GetHotkeyTable();
  if (hotkeys) hotkeys->ReleaseAll();
  // The game's running state is recorded before pausing: a game that was already paused stays
  // paused after Unlock.
  m_bResume = !game || !game->IsGameRunning();
  if (game) game->PauseGame();
  if (hotkeys) hotkeys->Enable(false);
  m_mainMenu = create();
  // The second argument tells the menu whether saving is allowed now.
  if (m_mainMenu) m_mainMenu->Open(true, GetWelt().CanSaveGame(), true);
  if (m_pGameScreen) {
    m_pGameScreen->ShowCurrentPage(false);
    // The named lock is pushed only when input is not locked already; Unlock pops it only when
    // input is locked.
    if (!m_pGameScreen->IsInputLocked()) m_pGameScreen->PushInputLock("lock");
  }
}

// It undoes Lock in reverse: bars, menu, input lock, page, hotkeys. The game resumes only if it
// was running when Lock ran.
void CGameMenu::Unlock() {
  if (!m_mainMenu) return;
  ShowBars(true);
  m_mainMenu->Close();
  m_mainMenu.reset();
  if (m_pGameScreen) {
    if (m_pGameScreen->IsInputLocked()) m_pGameScreen->PopInputLock("lock");
    m_pGameScreen->ShowCurrentPage(true);
  }
  if (CHotkeyTable* hotkeys = GetHotkeyTable()) hotkeys->Enable(true);
  if (IMainGameState* game = GetMainGameState(); game && !m_bResume) game->ResumeGame();
}

void CGameMenu::UpdateMainMenu() {
  if (!m_mainMenu) return;
  // The menu's close request is polled here once per frame rather than acted on when it is made.
  if (m_mainMenu->IsCloseRequested())
    Unlock();
  else
    m_mainMenu->Logic();
}

// This runs the deferred work once per frame. Each list or mask is swapped out before it is worked
// through, so closes and actions queued meanwhile wait for the next frame. The close mask holds
// one bit per slot: a mask of 0b101 closes the windows in slots 0 and 2.
void CGameMenu::UpdateFrame() {
  UpdateMainMenu();
  if (m_interfaceBar) m_interfaceBar->HandleCloseRequest();
  for (CGenericDialog* box : std::exchange(m_boxesToClose, {})) CloseMessageBox(box);
  const uint32_t requests = std::exchange(m_closeRequests, 0u);
  for (int32_t which = 0; which < MENU_WND_COUNT; ++which)
    if (requests & (1u << which)) CloseWindow(static_cast<EMenuWindow>(which));
  for (const std::function<void()>& action : std::exchange(m_later, {})) action();
}

// --- bars, panels and overlays -------------------------------------------------------------

void CGameMenu::CreateInterfaceBar() {
  // The bar is created once and placed by its layout template; CloseEverything destroys it.
  if (m_interfaceBar) return;
  m_interfaceBar = std::make_unique<CInterfaceBar>();
  m_interfaceBar->SetOwner(this);
  m_interfaceBar->Setup(nullptr);
  m_interfaceBar->SetPos(GetLayoutPos("TMPL_InterfaceBar"));
}

// Showing creates the bar if needed. Under the main menu it is prepared but kept hidden, and
// Unlock shows it later through ShowBars.
void CGameMenu::ShowInterfaceBar(bool show) {
  if (show && !m_interfaceBar) CreateInterfaceBar();
  if (!m_interfaceBar) return;
  // A view shown under the in-game main menu (a load over the game) makes its bar ready; the bar
  // comes with Unlock, not over the menu.
  const bool visible = show && !m_mainMenu;
  m_interfaceBar->Show(visible);
  if (show) {
    m_interfaceBar->ShowControlInterface(true);
    m_interfaceBar->ShowMessageBox(true);
    if (NPlexa::CDrawable* screen = m_interfaceBar->GetScreen()) screen->ToFront();
  }
  // The experience bar follows the visibility, not the show argument, so it also stays hidden
  // under the main menu.
  m_interfaceBar->ShowXpBar(visible);
}

void CGameMenu::CreateTopMenuBar() {
  // Without a factory from the front end there is no top bar, and every later call on it is
  // skipped.
  if (m_topMenuBar || !GetGameMenuParts().topMenuBar) return;
  m_topMenuBar = GetGameMenuParts().topMenuBar();
  if (!m_topMenuBar) return;
  m_topMenuBar->SetOwner(this);
  m_topMenuBar->Setup(nullptr);
  m_topMenuBar->SetPos(GetLayoutPos("TMPL_TopMenuBar"));
}

void CGameMenu::ShowTopMenuBar(bool show) {
  if (show && !m_topMenuBar) CreateTopMenuBar();
  if (!m_topMenuBar) return;
  // The bar stays hidden under the main menu even when show is true.
  m_topMenuBar->Show(show && !m_mainMenu);
  if (show)
    if (NPlexa::CDrawable* screen = m_topMenuBar->GetScreen()) screen->ToFront();
}

void CGameMenu::ShowBars(bool show) {
  // In the duel view the bars are left exactly as they are.
  if (m_pGameScreen && m_pGameScreen->GetViewMode() == kViewDuel) return;
  if (m_interfaceBar) {
    m_interfaceBar->Show(show);
    // The experience bar lies in a screen of its own: it goes and comes with the bar.
    m_interfaceBar->ShowXpBar(show);
  }
  if (m_topMenuBar) m_topMenuBar->Show(show);
}

// Both panels are made or neither: if either factory call fails, both are dropped. A second call
// while they are shown does nothing. They are filled with sides 0 and 1 of the battle.
void CGameMenu::ShowFencerPanels(CBattleHandle battle) {
  if (m_playerFencer || m_enemyFencer || !GetGameMenuParts().fencerPanel) return;
  m_playerFencer = GetGameMenuParts().fencerPanel();
  m_enemyFencer = GetGameMenuParts().fencerPanel();
  if (!m_playerFencer || !m_enemyFencer) {
    m_playerFencer.reset();
    m_enemyFencer.reset();
    return;
  }
  m_playerFencer->SetupCopy("FencerPlayer_", nullptr);
  m_enemyFencer->SetupCopy("FencerEnemy_", nullptr);
  m_playerFencer->SetPos(GetLayoutPos("TMPL_FencerInfoPlayer"));
  m_enemyFencer->SetPos(GetLayoutPos("TMPL_FencerInfoEnemy"));
  m_playerFencer->Fill(battle, 0);
  m_enemyFencer->Fill(battle, 1);
}

void CGameMenu::HideFencerPanels() {
  for (auto* panel : {&m_playerFencer, &m_enemyFencer}) {
    if (!*panel) continue;
    (*panel)->Close();
    panel->reset();
  }
}

// With show false the message is closed and destroyed. With show true it is created on first use,
// then its text is set.
void CGameMenu::ShowScreenMessage(bool show, const std::u16string& text) {
  if (!m_screenMessage || !show) {
    if (!show) {
      if (m_screenMessage) {
        m_screenMessage->Close();
        m_screenMessage.reset();
      }
      return;
    }
    m_screenMessage = std::make_unique<CBaseControl>();
    m_screenMessage->SetupFromFile(nullptr, "SCREEN_MESSAGE_800x600.screen");
    m_screenMessage->SetPos(GetLayoutPos("TMPL_Schlacht_Start"));
  }
  auto* box = FindControl<NPlexa::CTextBoxEx>("SMSG_Txt", "CTextBoxEx");
  // The sea-battle page shows its notice every update: the same text is not laid out again.
  if (box->Text() == text) return;
  box->SetText(text);
  box->FuncCreateSubDrawables();
}

void CGameMenu::ShowScreenMessage(const char* key) {
  // A null key hides the message; any other key shows its text from the string manager.
  if (!key)
    ShowScreenMessage(false, u"");
  else
    ShowScreenMessage(true, NPlexa::g_pStringMgr->GetText(key));
}

// The flag images of the control interface and of the top bar are released.
void CGameMenu::RefreshPlayerLogo() {
  if (m_interfaceBar)
    if (CBarControlInterface* control = m_interfaceBar->GetControlInterface()) control->ReleaseFlagImages();
  if (m_topMenuBar) m_topMenuBar->ReleaseFlagImage();
}

void CGameMenu::QuickSave() {
  // Nothing happens while the world does not allow saving.
  if (!GetWelt().CanSaveGame()) return;
  // A save that was not written says so where the notice of a written one goes, in the words
  // of the save page.
  const bool saved = GetSynchronisation().QuickSave();
  // The outcome is reported either way, as a line in the interface bar's message box.
  AddMessage(NPlexa::g_pStringMgr->GetText(saved ? "IDCV_MM_SPIEL_GESPEICHERT" : "IDCV_SOG_SPEICHERN_MISSLUNGEN"));
}

void CGameMenu::AddMessage(const std::u16string& text) {
  // Without the interface bar or its message box the text is dropped.
  if (m_interfaceBar)
    if (CBarMessageBox* box = m_interfaceBar->GetMessageBox()) box->AddMessage(-1, text, 0, 1, 1);
}

void CGameMenu::RefreshShortcutTooltips() {
  if (m_topMenuBar) m_topMenuBar->RefreshTooltips();
}

void CGameMenu::ReloadLayout() {
  if (IMainGameState* game = GetMainGameState()) {
    const int size = game->GetDisplaySize();
    // Only display sizes 0 and 1 load a layout; any other size keeps the current one.
    if (size == 0 || size == 1) LoadResolutionLayout(size);
  }
}

// --- what the game screen drives -----------------------------------------------------------

void CGameMenu::SetMinimapMode(int mode) {
  // This and the calls that follow forward to the interface bar and do nothing without it.
  if (m_interfaceBar) m_interfaceBar->SetMinimapMode(mode);
}

void CGameMenu::EnableMinimapSwitch(bool enable) {
  if (CBarMapPanel* map = m_interfaceBar ? m_interfaceBar->GetMapPanel() : nullptr) map->EnableModeSwitch(enable);
}

void CGameMenu::AddMapPanelConvoy(CConvoyHandle convoy) {
  if (CBarMapPanel* map = m_interfaceBar ? m_interfaceBar->GetMapPanel() : nullptr) map->AddConvoy(convoy);
}

void CGameMenu::ShowChartOutline(bool show) {
  if (CBarMapPanel* map = m_interfaceBar ? m_interfaceBar->GetMapPanel() : nullptr) map->ShowChartOutline(show);
}

void CGameMenu::SetMessageBoxMode(int mode) {
  if (CBarMessageBox* box = m_interfaceBar ? m_interfaceBar->GetMessageBox() : nullptr) box->SetDisplayMode(mode);
}

int CGameMenu::GetControlHeadKind() {
  CBarControlInterface* control = m_interfaceBar ? m_interfaceBar->GetControlInterface() : nullptr;
  // Gives 0 when there is no bar or control interface.
  return control ? control->GetHeadKind() : 0;
}

void CGameMenu::SetControlConvoy(CConvoyHandle convoy) {
  if (CBarControlInterface* control = m_interfaceBar ? m_interfaceBar->GetControlInterface() : nullptr)
    control->SetConvoy(convoy);
}

// It returns when the page is already open or there is no bar. The slot stores the bar's tab
// screen without owning it. A harbour battle takes the game screen's battle, and a sea battle
// takes the page's. If no tab screen comes back the slot stays empty, so a later call tries again.
void CGameMenu::OpenSeaBattlePage(bool harbour) {
  SWindowSlot& slot = m_windows[MENU_WND_SEA_BATTLE_PAGE];
  if (slot.window || !m_interfaceBar) return;
  CTabScreen* tabs = m_interfaceBar->OpenTabWindow({2, std::nullopt, std::nullopt});
  m_interfaceBar->ShowTabWindow(true);
  // Before a town the game screen's battle, without boarding; at sea the page's.
  CBattleHandle battle;
  if (harbour) {
    if (m_pGameScreen) battle = m_pGameScreen->GetCurrentBattle();
  } else if (const CSeaBattleScreen* page = GetSeaBattlePage()) {
    battle = page->GetBattle();
  }
  if (CBarControlInterface* control = m_interfaceBar->GetControlInterface()) {
    control->SetSeaBattle(battle, harbour);
    control->ShowTabs(false);
  }
  m_interfaceBar->ShowXpBar(true);
  if (!tabs) return;
  slot.window = tabs;
  // Only the battle at sea gets the leave tab; a harbour battle returns here.
  if (harbour) return;
  CIconButton* leave = tabs->AddTab(kLeaveBattleTab, nullptr, {0, 0}, NPlexa::g_pStringMgr->GetText("IDT_SEA_X"),
                                    kLeaveBattleIcon, nullptr, false, false);
  if (!leave) return;
  tabs->SetTabUserData(kLeaveBattleTab, nullptr);
  // The page is looked up at the click: it may have been made again since.
  tabs->ConnectTabActivated(kLeaveBattleTab, [] {
    if (CSeaBattleScreen* page = GetSeaBattlePage()) page->AskLeave(nullptr);
  });
  // The leave button starts disabled; UpdateSeaBattlePage enables it once the battle has no
  // engagement.
  leave->Enable(false);
}

void CGameMenu::UpdateSeaBattlePage() {
  CTabScreen* tabs = AsTabs(m_windows[MENU_WND_SEA_BATTLE_PAGE].window);
  if (!tabs || !m_interfaceBar) return;
  CBarMessageBox* book = m_interfaceBar->GetMessageBox();
  CWindrose* rose = book ? book->GetWindrose() : nullptr;
  const int32_t bookMode = book ? book->GetDisplayMode() : 0;
  // The page updates only while the message box shows display mode 2 or 3 with a windrose.
  if (!rose || (bookMode != 2 && bookMode != 3)) return;
  // The battle is looked up afresh: one that ended since the last frame gives none.
  const int32_t view = m_pGameScreen ? m_pGameScreen->GetViewMode() : 0;
  const CSeaBattleScreen* page = GetSeaBattlePage();
  CBattleHandle battle;
  // Views other than the sea and harbour battles update nothing here.
  if (view == kViewSeaBattle) {
    if (page) battle = page->GetBattle();
  } else if (view == kViewHarbourBattle) {
    if (IGameScreenTown* town = GetGameScreenPeers().town) battle = town->GetPageBattle();
  } else {
    return;
  }
  const CSeaBattle* sea = GetSeaBattleOfBattle(battle);
  if (!sea) return;
  if (const CShipLocal* ship = sea->GetPlayerShip()) rose->SetDirection(ship->GetHeading() * 180.0f * kInvPi, true);
  rose->SetNeedleAngle(float(sea->GetWindByte()) * kDegreesPerWindStep);
  const IMainGameState* game = GetMainGameState();
  if (game && game->IsGameRunning()) {
    // While a ship is on its way fast forward stays off, so the player sees it come.
    if (const uint32_t seconds = sea->GetSelectSecondsLeft(); seconds > 0) {
      ShowScreenMessage(true, KeyText("IDCV_SMGS_ANOTHER_SHIP", {FormatNumber(int32_t(seconds), false)}));
      GetSynchronisation().SetFastForward(false);
      m_bFastForwardAllowed = false;
    } else {
      ShowScreenMessage(false, u"");
      m_bFastForwardAllowed = true;
    }
  } else if (sea->GetBattleTicks() != 0) {
    // Before the first step the battle's opening message stays over the paused game.
    ShowScreenMessage(false, u"");
  }
  // Leaving is possible only while the battle has no engagement.
  if (CIconButton* leave = tabs->GetTabButton(kLeaveBattleTab)) leave->Enable(sea->IsNoEngagement());
  if (page)
    if (CBarMapPanel* map = m_interfaceBar->GetMapPanel()) {
      const CSeaBattleView* battleView = page->View();
      // The battle map panel hides while the battle view is flying or the right button is held.
      const bool busy = battleView && (battleView->IsFlying() || battleView->IsRightButtonHeld());
      map->SetViewVisible(kBattleMap, !busy);
    }
}

// The fast-forward flag is set back to allowed even when no page was open.
void CGameMenu::CloseSeaBattlePage() {
  SWindowSlot& slot = m_windows[MENU_WND_SEA_BATTLE_PAGE];
  if (m_interfaceBar && slot.window) {
    m_interfaceBar->CloseTabWindow();
    slot.window = nullptr;
    ShowScreenMessage(false, u"");
  }
  m_bFastForwardAllowed = true;
}

void CGameMenu::SetControlHarbourTown(CStadtHandle town) {
  if (CBarControlInterface* control = m_interfaceBar ? m_interfaceBar->GetControlInterface() : nullptr)
    control->SetHarbourTown(town);
}

bool CGameMenu::HasBarTabWindow() { return m_interfaceBar && m_interfaceBar->GetTabWindow(); }

void CGameMenu::SelectBattleChoice(int32_t choice) {
  if (CBarControlInterface* control = m_interfaceBar ? m_interfaceBar->GetControlInterface() : nullptr)
    control->SelectBattleChoice(choice);
}

void CGameMenu::ShowLandBattleInterface(CBattleHandle battle) {
  if (m_interfaceBar) m_interfaceBar->ShowLandBattleInterface(battle);
}

void CGameMenu::CloseLandBattleInterface() {
  if (m_interfaceBar) m_interfaceBar->CloseLandBattleInterface();
}

// --- videos and the per-frame update -------------------------------------------------------

void CGameMenu::StopVideoSound(int32_t video) {
  // An out-of-range video or one with sound -1 is ignored. Sounds below 7 stop on channel 5 and
  // the rest on channel 7, then the music resumes: sound 3 stops channel 5 with the last argument
  // true.
  if (video < 0 || video >= kVideoCount || kVideos[video].sound == -1) return;
  if (IGameScreenSound* sound = GetGameScreenPeers().sound) {
    const int32_t number = kVideos[video].sound;
    sound->StopMusic(number < 7 ? 5 : 7, -1, number < 7);
    sound->ResumeMusic();
  }
}

void CGameMenu::PlayVideo(int32_t video, uint16_t flags) {
  // Nothing plays while videos are off in the options, when the video is already current or when
  // the number is out of range.
  if (!GetOptions().Settings().videos || video == m_iCurrentVideo || video < 0 || video >= kVideoCount) return;
  // The map panel plays the videos: without it there is nothing to play them in.
  CBarMapPanel* map = m_interfaceBar ? m_interfaceBar->GetMapPanel() : nullptr;
  if (!map) return;
  const int32_t view = m_pGameScreen ? m_pGameScreen->GetViewMode() : 0;
  IGameScreenSound* sound = GetGameScreenPeers().sound;
  if (flags & kQueueRequest) {
    // A queued request waits in the queue while another video plays or outside the chart and town
    // views.
    if (map->IsVideoActive() || (view != kViewChart && view != kViewTown)) {
      QueueVideo(video);
      return;
    }
  } else {
    // A direct request cuts the current video and both music channels at once.
    map->StopVideo();
    if (sound) {
      sound->StopMusic(5, -1, false);
      sound->StopMusic(7, -1, false);
    }
  }
  m_iCurrentVideo = video;
  m_uVideoFlags = flags;
  // Only the low byte of the flags reaches the panel; the high byte stays here in m_uVideoFlags.
  map->PlayVideo(kVideos[video].file, static_cast<uint8_t>(flags & 0xFF));
  // The sound starts on channel 7 for numbers of 7 and up and on channel 5 below that, the same
  // split StopVideoSound uses.
  if (const int32_t number = kVideos[video].sound; number != -1 && sound) sound->PlayMusic(number >= 7 ? 7 : 5, number);
}

void CGameMenu::QueueVideo(int32_t video) {
  // The current video, a video already queued and out-of-range numbers are never queued, so the
  // queue holds each video at most once.
  if (video < 0 || video >= kVideoCount || video == m_iCurrentVideo) return;
  if (std::find(m_videoQueue.begin(), m_videoQueue.end(), video) != m_videoQueue.end()) return;
  m_videoQueue.push_back(video);
}

void CGameMenu::StopVideo() {
  CBarMapPanel* map = m_interfaceBar ? m_interfaceBar->GetMapPanel() : nullptr;
  // When no video is active, m_iCurrentVideo is left as it is.
  if (!map || !map->IsVideoActive()) return;
  StopVideoSound(m_iCurrentVideo);
  map->StopVideo();
  m_iCurrentVideo = -1;
}

void CGameMenu::OnVideoFinished() {
  // A video played with a nonzero panel flag keeps its sound and stays current when it finishes.
  if (m_uVideoFlags & 0xFF) return;
  StopVideoSound(m_iCurrentVideo);
  m_iCurrentVideo = -1;
}

void CGameMenu::Update() {
  // Nothing updates while the main menu is up.
  if (m_mainMenu) return;
  if (m_interfaceBar) m_interfaceBar->Update();
  if (m_topMenuBar) m_topMenuBar->Update();
  auto updatePages = [this](EMenuWindow which) {
    if (CTabScreen* tabs = AsTabs(m_windows[which].window)) tabs->UpdatePages(false);
  };
  auto updateFirstPage = [this](EMenuWindow which) {
    if (!m_windows[which].pages.empty() && m_windows[which].pages.front()) m_windows[which].pages.front()->Update();
  };
  updateFirstPage(MENU_WND_CONVOY_LIST);
  for (EMenuWindow which : {MENU_WND_CHRONICLE, MENU_WND_LOGBOOK, MENU_WND_WAREHOUSE}) updatePages(which);
  // The town dialogs are windows of their own, without pages.
  if (CBaseControl* inhabitants = m_windows[MENU_WND_TOWN_INHABITANTS].window) inhabitants->Update();
  // The building tabs follow the licence, which the player may buy while the menu is open.
  if (CTabScreen* tabs = AsTabs(m_windows[MENU_WND_CONSTRUCTION].window))
    if (const CStadt* town = CurrentTown().Get()) {
      const bool licence = town->GetTradeCounter().HoldsLicence();
      // The three building tabs are enabled or disabled together, following the licence.
      for (int32_t key : {0x1234, 0x4321, 0x9876}) tabs->EnableTab(key, licence);
    }
  for (EMenuWindow which : {MENU_WND_CONSTRUCTION, MENU_WND_BUSINESS, MENU_WND_SHIPYARD}) updatePages(which);
  if (CBaseControl* info = m_windows[MENU_WND_TOWN_INFO].window) {
    info->Update();
    info->Update();
  }
  for (EMenuWindow which : {MENU_WND_PLAYER_PALACE, MENU_WND_RIVAL_WAREHOUSE}) updatePages(which);
  UpdateRivalWarehouseText();
  for (auto* panel : {m_playerFencer.get(), m_enemyFencer.get()})
    if (panel) panel->Update();
  if (CBaseControl* map = m_windows[MENU_WND_POLITICAL_MAP].window) map->Update();
  // The transfer pages' step is the check that their partners still lie where the page expects
  // them; the ship page's Update rebuilds its cards, which would take a dragged card from under
  // the mouse every frame.
  for (auto& page : m_windows[MENU_WND_TRANSFER].pages)
    if (auto* transfer = dynamic_cast<ITransferMenuPage*>(page.get())) transfer->CheckPartners();
  UpdateTradeTabs();
  UpdateSeaBattlePage();
  // The front end's question hook, if set, runs every frame.
  if (GetGameMenuParts().openQuestion) GetGameMenuParts().openQuestion();
  // A queued event video starts at the first free frame on the chart or in town.
  const int32_t view = m_pGameScreen ? m_pGameScreen->GetViewMode() : 0;
  CBarMapPanel* map = m_interfaceBar ? m_interfaceBar->GetMapPanel() : nullptr;
  // At most one queued video starts per frame. It is played as a queued request, so PlayVideo
  // checks again and may queue it back.
  if (!m_videoQueue.empty() && map && !map->IsVideoActive() && (view == kViewChart || view == kViewTown)) {
    const int32_t next = m_videoQueue.front();
    m_videoQueue.pop_front();
    PlayVideo(next, kQueueRequest);
  }
}

// --- lifecycle -----------------------------------------------------------------------------

void CGameMenu::Init(CGameScreen* screen) {
  // Init runs once; a second call returns until Shutdown clears m_bInitialised.
  if (m_bInitialised) return;
  m_pGameScreen = screen;
  if (CHotkeyTable* hotkeys = GetHotkeyTable()) {
    const sigc::slot<int()> escape = [this] {
      OnEscape();
      return 1;
    };
    const sigc::slot<int()> quickSave = [this] {
      QuickSave();
      return 1;
    };
    // Escape runs on its press and quick save on its release: the two slot positions follow help's
    // pairing of show on press and hide on release.
    hotkeys->SetSlots(kActionEscape, &escape, nullptr);
    hotkeys->SetSlots(kActionQuickSave, nullptr, &quickSave);
    // The help shows while its key is held.
    const sigc::slot<int()> helpOn = [this] {
      ShowHelp(true);
      return 1;
    };
    const sigc::slot<int()> helpOff = [this] {
      ShowHelp(false);
      return 1;
    };
    hotkeys->SetSlots(kActionHelp, &helpOn, &helpOff);
    // The keys of the screens, the repair and the trade amount, on their press.
    const std::pair<int32_t, std::function<void()>> pressed[] = {
        {1, [this] { RepairConvoy(); }},
        {2, [this] { OpenTrade(CStadtHandle()); }},
        {3, [this] { OpenShipyard(); }},
        {4, [this] { OpenGovernorPalace(); }},
        {5, [this] { OpenWarehouse(CHouseHandle()); }},
        {6, [this] { OpenConvoyList(); }},
        {7, [this] { OpenMarket(); }},
        {8, [this] { OpenPub(); }},
        {9, [this] { OpenChronicle(); }},
        {kActionLogbook, [this] { OpenLogbook(); }},
        {11, [this] { OpenConstructionMenu(false); }},
        {12, [this] { OpenChurch(); }},
        {24, [this] { CycleTradeAmount(); }},
    };
    // Each action in the table gets a press slot that runs its function and returns 1.
    for (const auto& [action, run] : pressed) {
      const sigc::slot<int()> slot = [run] {
        run();
        return 1;
      };
      hotkeys->SetSlots(action, &slot, nullptr);
    }
    // The guard is registered under this object's address, and Shutdown removes it by the same
    // key. m_bGuardAdded records that it was added.
    hotkeys->AddGuard([this](int32_t action) { return FilterHotkey(action); }, this);
    m_bGuardAdded = true;
  }
  // The NPC signals stay connected until Shutdown disconnects them.
  m_npcRemoved = GetNPCRemovedSignal().connect([this](CNPCHandle npc) { OnNpcDestroyed(npc); });
  m_npcChanged = GetNPCChangedSignal().connect([this](CNPCHandle npc) { OnNpcDialogChanged(npc); });
  if (IMainGameState* game = GetMainGameState()) {
    // The filter sends the game's events to EventFilter; the flag lets Shutdown remove it only
    // when it was installed.
    game->InstallEventFilter(this);
    m_bFilterInstalled = true;
  }
  m_bInitialised = true;
}

// Reset clears the game's windows and state but keeps Init's hotkey slots, guard, signals and
// filter.
void CGameMenu::Reset() {
  CloseEverything();
  m_iOpenCount = m_iModalCount = 0;
  m_bFastForwardAllowed = true;
  m_videoQueue.clear();
  m_iCurrentVideo = -1;
  m_bQuestionOpen = false;
  m_bEncounter = false;
  m_later.clear();
}

// Shutdown undoes Init after closing everything. If the main menu was up, it closes and the
// hotkeys come back on. A second call finds the flags cleared and only repeats the closes.
void CGameMenu::Shutdown() {
  CloseEverything();
  m_bInitialised = false;
  m_pGameScreen = nullptr;
  m_bResume = false;
  m_bRightUpTaken = false;
  m_iModalCount = m_iOpenCount = 0;
  if (m_mainMenu) {
    m_mainMenu->Close();
    m_mainMenu.reset();
    // A game left from the in-game main menu ends under it: the keys it switched off come back
    // for the next game.
    if (CHotkeyTable* hotkeys = GetHotkeyTable()) hotkeys->Enable(true);
  }
  m_videoQueue.clear();
  m_iCurrentVideo = -1;
  m_later.clear();
  m_npcRemoved.disconnect();
  m_npcChanged.disconnect();
  if (m_bGuardAdded) {
    if (CHotkeyTable* hotkeys = GetHotkeyTable()) hotkeys->RemoveGuard(this);
    m_bGuardAdded = false;
  }
  if (m_bFilterInstalled) {
    if (IMainGameState* game = GetMainGameState()) game->RemoveEventFilter(this);
    m_bFilterInstalled = false;
  }
}

// --- scripts -------------------------------------------------------------------------------

int32_t CGameMenu::ActiveTab(EMenuWindow which) const {
  const CTabScreen* tabs = dynamic_cast<const CTabScreen*>(m_windows[which].window);
  // Gives -1 when the slot is empty or holds no tab screen.
  return tabs ? tabs->GetActiveTab() : -1;
}

// id follows the menu ids of kWindowKinds, plus 14 for the control interface's convoy and 16 for
// the selected ship. Any value passed as -1 matches everything.
bool CGameMenu::IsMenuOpen(int32_t id, int32_t submenu, int32_t value1, int32_t value2) const {
  auto open = [this](EMenuWindow which) { return m_windows[which].window != nullptr; };
  switch (id) {
    case 1: return open(MENU_WND_LOGBOOK) && (submenu != 4 || ActiveTab(MENU_WND_LOGBOOK) == kLogbookMissionsTab);
    case 2: return open(MENU_WND_CHRONICLE);
    case 3: return open(MENU_WND_TOWN_INFO) && Matches(value1, m_windows[MENU_WND_TOWN_INFO].handle1);
    case 4: return open(MENU_WND_TOWN_INHABITANTS) && Matches(value1, m_windows[MENU_WND_TOWN_INHABITANTS].handle1);
    case 5: {
      if (!open(MENU_WND_TAVERN)) return false;
      const int32_t town = m_pGameScreen ? static_cast<int32_t>(m_pGameScreen->GetCurrentTown().GetValue()) : -1;
      return Matches(value1, town) && Matches(value2, ActiveTab(MENU_WND_TAVERN));
    }
    case 6: return open(MENU_WND_GOVERNOR);
    case 7: return open(MENU_WND_MARKET);
    case 8: return open(MENU_WND_CHURCH);
    case 9: {
      if (!open(MENU_WND_TRADE) || m_windows[MENU_WND_TRADE].pages.empty()) return false;
      if (submenu < 7 || submenu > 12) return true;
      const IGameMenuPage* page = FirstPage(MENU_WND_TRADE);
      if (!page) return false;
      // Submenus 7 to 12 fix a trade tab and a page mode: 7 means tab 0x33 in mode 0, 10 means tab
      // 0x22 in mode 1, and 12 means tab 0x11 in mode 1.
      const int32_t tab = submenu == 7 || submenu == 9 ? 0x33 : submenu == 8 || submenu == 10 ? 0x22 : 0x11;
      const int32_t mode = submenu == 7 || submenu == 8 || submenu == 11 ? 0 : 1;
      return ActiveTab(MENU_WND_TRADE) == tab && page->GetMenuMode() == mode && Matches(value1, page->GetMenuHandle(1)) &&
             Matches(value2, page->GetMenuHandle(0));
    }
    case 10: {
      if (!open(MENU_WND_WAREHOUSE)) return false;
      const CTabScreen* tabs = dynamic_cast<const CTabScreen*>(m_windows[MENU_WND_WAREHOUSE].window);
      // The warehouse tab's user data holds an integer stored in the pointer; an empty slot or a
      // non-tab window compares -1.
      const int32_t stored = tabs ? static_cast<int32_t>(reinterpret_cast<intptr_t>(tabs->GetTabUserData(kWarehouseTab))) : -1;
      return Matches(value1, stored);
    }
    case 11:
    case 12: {
      const EMenuWindow which = id == 11 ? MENU_WND_BUSINESS : MENU_WND_RESIDENTIAL;
      const SWindowSlot& slot = m_windows[which];
      return slot.window && !slot.pages.empty() && Matches(value1, slot.handle1) && Matches(value2, slot.handle2);
    }
    case 13: return open(MENU_WND_SHIPYARD);
    case 14: {
      const CBarControlInterface* control = m_interfaceBar ? m_interfaceBar->GetControlInterface() : nullptr;
      if (!control || !control->IsShown() || !control->GetConvoy().Get()) return false;
      return Matches(value1, static_cast<int32_t>(control->GetConvoy().GetValue())) &&
             (submenu != 1 || control->GetActiveTab() == kConvoyShipsTab);
    }
    case 16: {
      const CSelectionManager* selection = m_pGameScreen ? m_pGameScreen->GetSelectionManager() : nullptr;
      CSchiffHandle ship = selection ? selection->GetFirstShip() : CSchiffHandle();
      // With no ship selected, the control interface's ship is used; with neither there is no
      // match.
      if (!ship.Get()) {
        const CBarControlInterface* control = m_interfaceBar ? m_interfaceBar->GetControlInterface() : nullptr;
        ship = control ? control->GetShip() : CSchiffHandle();
        if (!ship.Get()) return false;
      }
      return Matches(value1, static_cast<int32_t>(ship.GetValue()));
    }
    case 17: return open(MENU_WND_TRANSFER);
    case 18: {
      const IGameMenuPage* page = FirstPage(MENU_WND_CONSTRUCTION);
      if (!page || !Matches(value1, page->GetMenuHandle(0)) || !Matches(value2, page->GetMenuHandle(1))) return false;
      // Submenus 13 to 16 also demand a page mode of submenu minus 13: 15 needs mode 2. Other
      // submenus match on the handles alone.
      return submenu < 13 || submenu > 16 || page->GetMenuMode() == submenu - 13;
    }
    default: return false;
  }
}

// --- flags ---------------------------------------------------------------------------------

std::string GetOwnerFlagImage(CConvoyHandle convoy) {
  // A null convoy gives an empty path. Nations 0 to 3 have an image each, nation 5 uses a user
  // file, nation 4 follows the pirate rules below, and any other nation gives an empty path.
  CKonvoi* k = convoy.Get();
  if (!k) return "";
  const uint8_t nation = k->GetNationByte();
  // Worked: nation 2 gives images\interface\nation02.yor.
  if (nation <= 3) return FormatText("images\\interface\\nation%02d.yor", int32_t(nation));
  if (nation == 5) return GetUserFiles().FilePath(USERFILE_RUN) + "0.bmp";
  if (nation != 4) return "";
  const int32_t type = k->CConvoyEnlisted::GetType();
  // Convoy types 7 and 8 use one fixed pirate image, whatever their island.
  if (type == 7 || type == 8) return "images\\interface\\piraten\\spielerpirat.yor";
  IShipIslands* islands = GetShipSeams().islands;
  if (!islands) return "";
  CIslandHandle island = k->GetOwnerIsland();
  if (!islands->GetHarbour(island)) {
    island = islands->FindNearest(k->GetPos());
    // A pirate with no island anywhere has no flag.
    if (!islands->GetHarbour(island)) return "";
    // The nearest island with a harbour is stored on the convoy as its pirate island, so later
    // calls find it directly.
    k->SetPirateIsland(island);
  }
  return FormatText("images\\interface\\piraten\\pirat%02d.yor", int32_t(islands->GetPirateNameIndex(island)));
}
