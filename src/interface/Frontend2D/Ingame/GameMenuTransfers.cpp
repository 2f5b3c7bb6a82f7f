// The game menu's transfers in the interface bar's tab window (goods between a town and a
// convoy, ships between the harbour and a convoy, goods and ships between two convoys), their
// closing after a boarding, the clicks on the harbour's convoys and ships, and the help window
// shown while the help key is held.

#include <utility>

#include "Base/KeyName.h"
#include "Frontend2D/Drawables/GameStates.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"

namespace {
// The goods and cargo tabs share one page (views 1 and 2 in OnTransferTabChanged). kShipsTab is
// the convoy-to-convoy ships page, and kHarbourShipsTab is the harbour ships page.
constexpr int32_t kGoodsTab = 0xBBAA, kCargoTab = 0xBBCC, kShipsTab = 0xEE00, kHarbourShipsTab = 1;
constexpr int32_t kCloseIcon = 15;
// Every message-box button here uses this id; the buttons are told apart by their callbacks.
constexpr int32_t kMiddleButton = 1;
// Modes set on the transfer pages. MayCloseTransfer asks questions only in kBoardedMode, and
// OpenConvoyTransfer refuses mode 0 and kHarbourMode, which only OpenShipTransfer sets.
constexpr int32_t kBoardedMode = 1, kTogetherMode = 2, kHarbourMode = 3;
constexpr const char* kTransferTemplate = "TMPL_TransferTabCtrl";
constexpr const char* kHelpFile = "INGAME_HILFE_FENSTER_800x600.screen";
// Every tab page sits at the window's origin.
constexpr NPlexa::CPoint kPagePosition{0, 0};

// The hotkey actions' names in the help, by action.
constexpr const char* kActionTexts[] = {
    "IDCV_SCUT_FAST",    "IDCV_SCUT_REPAIR",  "IDCV_SCUT_TRADE",         "IDCV_SCUT_DOCK",
    "IDCV_SCUT_GOUV",    "IDCV_SCUT_LAGER",   "IDCV_SCUT_KONVOILISTE",   "IDCV_SCUT_MARKET",
    "IDCV_SCUT_PUB",     "IDCV_SCUT_CHRONIK", "IDCV_SCUT_LOGBUCH",       "IDCV_SCUT_BAUMEISTER",
    "IDCV_SCUT_CHURCH",  "IDCV_SCUT_STADT_VERLASSEN", "IDCV_SCUT_FIRE"};
// The town's keys listed in the town help, in their order.
constexpr int32_t kTownActions[] = {1, 2, 3, 4, 5, 7, 8, 11, 12, 13};
// Indices into kActionTexts. kActionGameMenu is past its last entry and is used only with
// KeyNameOf.
constexpr int32_t kActionFast = 0, kActionConvoyList = 6, kActionChronicle = 9, kActionLogbook = 10,
                  kActionFire = 14, kActionGameMenu = 15;

// Localized text for a key, from the global string manager.
std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }
// Signed view of a handle's value for the calls that take int32_t; a value above 0x7FFFFFFF comes
// out negative.
int32_t Value(uint32_t handle) { return static_cast<int32_t>(handle); }
// The key bound to the action; an action without one gives the name of key code 0.
std::u16string KeyNameOf(int32_t action) {
  const CHotkeyTable* hotkeys = GetHotkeyTable();
  // Without a hotkey table every action also gets the name of key code 0.
  return hotkeys ? hotkeys->GetKeyName(action) : KeyName(0);
}

// A convoy counts as the player's only when its owner equals the player's handle.
bool IsPlayers(const CKonvoi& convoy) { return convoy.GetOwner() == GetPlayerHandle(); }
}  // namespace

// --- the transfer window ---------------------------------------------------------------------

CTabScreen* CGameMenu::OpenTransferWindow(std::initializer_list<const FnMenuPage*> creators, int32_t handle1,
                                          int32_t handle2, std::vector<CBaseControl*>& shown) {
  std::vector<std::unique_ptr<CBaseControl>> pages;
  for (const FnMenuPage* create : creators) {
    // An empty creator yields no page and fails the check below.
    std::unique_ptr<CBaseControl> page = *create ? (*create)(*this) : nullptr;
    // Returning here destroys the pages built so far with the vector; callers use `shown` only
    // after a non-null result.
    if (!dynamic_cast<ITransferMenuPage*>(page.get())) return nullptr;
    // A page's request closes the window at the next frame, outside the page's own signal.
    page->ConnectCloseRequest([this] { RequestWindowClose(MENU_WND_TRANSFER); });
    // `shown` keeps the pages in creator order, so pages[0] is the first creator's page, while
    // ownership moves into OpenBarWindow.
    shown.push_back(page.get());
    pages.push_back(std::move(page));
  }
  return OpenBarWindow(MENU_WND_TRANSFER, kTransferTemplate, false, std::move(pages), handle1, handle2);
}

ITransferMenuPage* CGameMenu::GoodsTransferPage() const {
  CTabScreen* tabs = TabsOf(MENU_WND_TRANSFER);
  return tabs ? dynamic_cast<ITransferMenuPage*>(tabs->GetTabPage(kGoodsTab)) : nullptr;
}

CBaseControl* CGameMenu::OpenGoodsTransfer(CStadtHandle town, CConvoyHandle convoy) {
  // An open transfer window is returned as it is, without being given this town and convoy.
  if (IsOpen(MENU_WND_TRANSFER)) return m_windows[MENU_WND_TRANSFER].window;
  // Fails before anything is closed when no goods page creator exists.
  if (!GetGameMenuParts().goodsTransferPage) return nullptr;
  CloseAll(false);
  CloseSeaBattlePage();
  if (m_interfaceBar) m_interfaceBar->CloseLandBattleInterface();
  std::vector<CBaseControl*> pages;
  CTabScreen* tabs = OpenTransferWindow({&GetGameMenuParts().goodsTransferPage}, Value(town.GetValue()),
                                        Value(convoy.GetValue()), pages);
  if (!tabs) return nullptr;
  if (m_pGameScreen) m_pGameScreen->SetKeyBlock();
  // The cast cannot fail, since OpenTransferWindow returns null for any page that is not a
  // transfer page.
  auto* goods = dynamic_cast<ITransferMenuPage*>(pages[0]);
  goods->SetMode(kTogetherMode);
  goods->SetTownAndConvoy(town, convoy);
  tabs->AddTab(kGoodsTab, pages[0], kPagePosition, Text("IDT_TSF_WAREN"), 0, nullptr, true, false);
  tabs->AddTab(kCargoTab, pages[0], kPagePosition, Text("IDT_TSF_FRACHT"), 4, nullptr, true, false);
  tabs->CreateCloseButton(kCloseIcon);
  // Connected before SelectTab, so selecting the goods tab runs OnTransferTabChanged. That shows
  // view 1 and fires the goods submenu event after the window event above.
  tabs->SignalTabChanged().connect([this](int key, int) { OnTransferTabChanged(key); });
  // This close button skips MayCloseTransfer, unlike the convoy transfer's button.
  tabs->ConnectCloseClicked([this] { RequestWindowClose(MENU_WND_TRANSFER); });
  FireEvent(kWindowKinds[MENU_WND_TRANSFER].menuId, 0, true, Value(town.GetValue()), Value(convoy.GetValue()));
  tabs->SelectTab(kGoodsTab);
  return tabs;
}

// Unlike the goods transfer, this neither closes other windows nor blocks keys, and it has no
// tab-changed handler, so selecting the harbour tab fires no submenu event.
CBaseControl* CGameMenu::OpenShipTransfer(CStadtHandle town, CConvoyHandle convoy) {
  if (IsOpen(MENU_WND_TRANSFER)) return m_windows[MENU_WND_TRANSFER].window;
  std::vector<CBaseControl*> pages;
  CTabScreen* tabs = OpenTransferWindow({&GetGameMenuParts().shipTransferPage}, Value(town.GetValue()),
                                        Value(convoy.GetValue()), pages);
  if (!tabs) return nullptr;
  auto* ships = dynamic_cast<ITransferMenuPage*>(pages[0]);
  ships->SetMode(kHarbourMode);
  ships->SetTownAndConvoy(town, convoy);
  tabs->AddTab(kHarbourShipsTab, pages[0], kPagePosition, Text("IDT_TSF_SCHIFFE"), 56, nullptr, true, false);
  tabs->CreateCloseButton(kCloseIcon);
  tabs->ConnectCloseClicked([this] { RequestWindowClose(MENU_WND_TRANSFER); });
  FireEvent(kWindowKinds[MENU_WND_TRANSFER].menuId, 0, true, Value(town.GetValue()), Value(convoy.GetValue()));
  tabs->SelectTab(kHarbourShipsTab);
  return tabs;
}

CBaseControl* CGameMenu::OpenConvoyTransfer(const SConvoyTransfer& request) {
  // An open window gives null here, where the other two openers return it.
  if (IsOpen(MENU_WND_TRANSFER) || request.mode == 0 || request.mode == kHarbourMode) return nullptr;
  const SGameMenuParts& parts = GetGameMenuParts();
  if (!parts.goodsTransferPage || !parts.shipTransferPage) return nullptr;
  // The sea battle page is closed before CloseAll, the reverse of the goods transfer's order.
  CloseSeaBattlePage();
  CloseAll(false);
  std::vector<CBaseControl*> pages;
  // Handles -1 go to OpenBarWindow, and no window event is fired for this transfer.
  CTabScreen* tabs = OpenTransferWindow({&parts.goodsTransferPage, &parts.shipTransferPage}, -1, -1, pages);
  if (!tabs) return nullptr;
  if (m_pGameScreen) m_pGameScreen->SetKeyBlock();
  for (CBaseControl* page : pages) {
    auto* transfer = dynamic_cast<ITransferMenuPage*>(page);
    // Both pages receive the same mode and the same pair of convoys.
    transfer->SetMode(request.mode);
    transfer->SetConvoys(request.first, request.second);
  }
  tabs->AddTab(kGoodsTab, pages[0], kPagePosition, Text("IDT_TSF_WAREN"), 0, nullptr, true, false);
  tabs->AddTab(kCargoTab, pages[0], kPagePosition, Text("IDT_TSF_FRACHT"), 4, nullptr, true, false);
  tabs->AddTab(kShipsTab, pages[1], kPagePosition, Text("IDT_TSF_SCHIFFE"), 1, nullptr, true, false);
  tabs->CreateCloseButton(kCloseIcon);
  tabs->SignalTabChanged().connect([this](int key, int) { OnTransferTabChanged(key); });
  // Closing goes through MayCloseTransfer, which may ask first.
  tabs->ConnectCloseClicked([this] { ConfirmTransferClose(nullptr); });
  // The first tab comes from the request, and selecting it runs OnTransferTabChanged.
  tabs->SelectTab(request.firstTab);
  return tabs;
}

// --- closing -----------------------------------------------------------------------------------

bool CGameMenu::MayCloseTransfer() {
  const ITransferMenuPage* goods = GoodsTransferPage();
  const auto* page = dynamic_cast<const IGameMenuPage*>(goods);
  // Any mode but boarded, or no goods page, closes without asking.
  if (!page || page->GetMenuMode() != kBoardedMode) return true;
  // The boarded convoy is taken from the goods page's partner slot 1.
  const CKonvoi* convoy = CConvoyHandle(goods->GetPartnerHandle(1)).Get();
  if (!convoy) return true;
  const int32_t load = convoy->GetLoad(), capacity = convoy->GetCargoCapacity();
  // Goods left behind while the convoy still has room prompt the question. For example, with load
  // 80, capacity 100 and goods left, the player is asked. With load equal to capacity nothing is
  // asked; "yes" closes the window and "no" closes only the box.
  if (goods->HasGoods(1) && load < capacity) {
    CGenericDialog* box =
        ShowMessageBox(Text("IDCV_POP_TRANSFER_BEENDEN"), Text("IDCV_POP_TRANSFER_BEENDEN_TXT"), true, false);
    box->AddButton(kMiddleButton, Text("IDCV_JA"), true, [this, box] { ConfirmTransferClose(box); });
    box->AddButton(kMiddleButton, Text("IDCV_NEIN"), true, [this, box] { CloseMessageBoxLater(box); });
    box->SetCancelButton(1);
    return false;
  }
  // An overloaded convoy, say load 120 with capacity 100, cannot close; only an OK notice appears.
  if (load > capacity) {
    CGenericDialog* box = ShowMessageBox(Text("IDCV_POP_TRANSFER_UEBERLADEN_HDR"),
                                         Text("IDCV_POP_TRANSFER_UEBERLADEN_TXT"), true, false);
    box->AddButton(kMiddleButton, Text("IDCV_OK"), true, [this, box] { CloseMessageBoxLater(box); });
    box->SetCancelButton(0);
    return false;
  }
  return true;
}

// Called from the buttons that ask it (the window's close button, the question's yes): what
// closes goes at the next frame, once the button's click has returned.
void CGameMenu::ConfirmTransferClose(CGenericDialog* box) {
  // A box means the question's "yes": the box and the window close without checking again.
  if (box) {
    CloseMessageBoxLater(box);
    RequestWindowClose(MENU_WND_TRANSFER);
    return;
  }
  // Without a box, this is the close button's path, and the checks decide.
  if (MayCloseTransfer()) RequestWindowClose(MENU_WND_TRANSFER);
}

void CGameMenu::ShowRepairNotice() {
  CGenericDialog* box =
      ShowMessageBox(Text("IDCV_MSG_HEAD_HAFENTRANSFER"), Text("IDCV_MSG_HAFENTRANSFER_REP"), true, false);
  box->AddButton(kMiddleButton, Text("IDCV_OK"), true, [this, box] { CloseMessageBoxLater(box); });
  box->SetCancelButton(0);
}

// --- clicks in the harbour ---------------------------------------------------------------------

void CGameMenu::OnHarbourObjectClicked(uint32_t handle, bool select) {
  // Clicks are handled only in the town view.
  if (!m_pGameScreen || m_pGameScreen->GetViewMode() != CGameScreen::VIEW_TOWN) return;
  CSelectionManager* selection = m_pGameScreen->GetSelectionManager();
  const CStadtHandle here = CurrentTown();
  // The handle is tried as a convoy first, then as a ship.
  if (CKonvoi* clicked = CConvoyHandle(handle).Get()) {
    const CConvoyHandle clickedHandle = clicked->GetHandle();
    if (select) {
      if (selection) selection->SelectConvoy(clickedHandle);
      return;
    }
    const CKonvoi* selected = selection ? selection->GetFirstConvoy().Get() : nullptr;
    // A click on the already selected convoy falls through to the single-convoy case below.
    if (selected && selected != clicked) {
      const int32_t state = selected->GetState();
      // The selected convoy must be the player's and lying in this town, in town, town-repair or
      // landing state. The clicked convoy's town is not checked in this branch.
      const bool qualifies = IsPlayers(*selected) && selected->GetTown() && selected->GetTownHandle() == here &&
                             (state == SHIPSTATE_TOWN || state == SHIPSTATE_TOWNREP || state == SHIPSTATE_LANDUNG);
      if (!IsPlayers(*clicked) || !qualifies) return;
      // Only two convoys that are both in town open the transfer, with the clicked one as the
      // first and the ships tab shown. If either is in repair, the notice is shown; any other
      // pair, such as a landing one with one in town, does nothing.
      if (clicked->GetState() == SHIPSTATE_TOWN && state == SHIPSTATE_TOWN)
        OpenConvoyTransfer({clickedHandle, selected->GetHandle(), kTogetherMode, kShipsTab});
      else if (clicked->GetState() == SHIPSTATE_TOWNREP || state == SHIPSTATE_TOWNREP)
        ShowRepairNotice();
      return;
    }
    if (!IsPlayers(*clicked) || !clicked->GetTown() || clicked->GetTownHandle() != here) return;
    // A lone own convoy in this town opens the harbour ship transfer, or the notice if it is under
    // repair; other states do nothing.
    if (clicked->GetState() == SHIPSTATE_TOWN)
      OpenShipTransfer(clicked->GetTownHandle(), clickedHandle);
    else if (clicked->GetState() == SHIPSTATE_TOWNREP)
      ShowRepairNotice();
    return;
  }
  const CSchiff* ship = CSchiffHandle(handle).Get();
  // Ships react only to a select click on a player's ship, and only with an interface bar.
  if (!ship || ship->GetOwner() != GetPlayerHandle() || !select || !m_interfaceBar) return;
  // Convoys are cleared before the ship is selected, so the ship stands alone in the selection.
  if (selection) selection->ClearConvoys(true);
  SetControlHarbourTown(here);
  if (selection) selection->SelectShip(CSchiffHandle(handle));
}

// --- the help window ---------------------------------------------------------------------------

void CGameMenu::ShowHelp(bool show) {
  SWindowSlot& slot = m_windows[MENU_WND_HELP];
  // Showing an open help, or hiding a closed one, does nothing; this also keeps the hide path from
  // touching a null window.
  if (show == (slot.window != nullptr)) return;
  IMainGameState* game = GetMainGameState();
  if (!show) {
    // The game resumes only if this help paused it, so a pause from elsewhere survives the help
    // closing.
    if (m_bHelpPaused) {
      m_bHelpPaused = false;
      if (game) game->ResumeGame();
    }
    slot.window->Close();
    slot.owned.reset();
    slot.window = nullptr;
    return;
  }
  m_bHelpPaused = false;
  // Only a running game is paused, and the flag records it for the hide path.
  if (game && game->IsGameRunning()) {
    m_bHelpPaused = true;
    game->PauseGame();
  }
  // The help is no window of the closing order: it is not counted, and it goes with its key.
  slot.owned = std::make_unique<CBaseControl>();
  slot.window = slot.owned.get();
  slot.window->SetupFromFile(nullptr, kHelpFile);
  slot.window->SetPos(GetLayoutPos("TMPL_Help"));
  if (NPlexa::CDrawable* screen = slot.window->GetScreen()) screen->ToFront();
  // Filled after the window is built from its file, since FillHelp finds its text boxes by name in
  // the screen.
  FillHelp();
}

void CGameMenu::FillHelp() {
  const CBaseControl* window = m_windows[MENU_WND_HELP].window;
  const NPlexa::CDrawable* screen = window ? window->GetScreen() : nullptr;
  // Without a built help screen nothing is filled.
  if (!screen) return;
  auto box = [screen](const char* name) { return FindChildControl<NPlexa::CTextBoxEx>(*screen, name, "CTextBoxEx"); };
  // The sub-drawables are rebuilt after each SetText so the box shows the new text.
  auto show = [](NPlexa::CTextBoxEx* textBox, const std::u16string& text) {
    textBox->SetText(text);
    textBox->FuncCreateSubDrawables();
  };
  NPlexa::CTextBoxEx* town = box("HLP_Content_04");
  std::u16string keys = Text("IDCV_HLP_STADT_CONTENT");
  // Each town action adds one line after the header: a font tag, the key's name, another font tag,
  // the literal "<t>", the action's text and the literal "<n>".
  for (int32_t action : kTownActions)
    keys += Text("FONT_BLACK_14_TAG") + KeyNameOf(action) + Text("FONT_BOLD_14_TAG") + u"<t>" +
            Text(kActionTexts[action]) + u"<n>";
  show(town, keys);
  const NPlexa::CStringManager& strings = *NPlexa::g_pStringMgr;
  // The key names fill the format's arguments in the order listed: first the game menu key, then
  // the fast key.
  show(box("HLP_Content_07"),
       strings.Format("IDCV_HLP_ALLGEMEIN_CONTENT", {KeyNameOf(kActionGameMenu), KeyNameOf(kActionFast)}));
  show(box("HLP_Content_08"), strings.Format("IDCV_HLP_DIALOGE_CONTENT", {KeyNameOf(kActionChronicle),
                                                                           KeyNameOf(kActionLogbook),
                                                                           KeyNameOf(kActionConvoyList)}));
  // The sea battle help takes one argument, the fire key's name.
  show(box("HLP_Content_05"), strings.Format("IDCV_HLP_SEESCHLACHTEN_CONTENT", {KeyNameOf(kActionFire)}));
}
