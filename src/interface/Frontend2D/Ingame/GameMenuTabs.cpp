// What the game menu does when a tab of one of its windows is chosen, when a page reports a
// pick, when a character goes or changes, and on the repair and trade-amount keys.

#include "Base/SfxPlayer.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/Npc/NpcDialog.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"

namespace {
// Menu ids that this file passes as the first argument of FireEvent, for the trade, logbook and
// transfer windows.
constexpr int32_t kMenuTrade = 9, kMenuLog = 1, kMenuTransfer = 17;
// Submenu values passed as FireEvent's second argument by the logbook and transfer tab handlers;
// any other tab of those windows sends 0 or no event.
constexpr int32_t kSubmenuLogMissions = 4, kSubmenuTransferShips = 5, kSubmenuTransferGoods = 6;
// Trade: the warehouse with the town, the convoy with the town, the convoy with the warehouse,
// and the goods-or-cargo switch.
constexpr int32_t kTradeOfficeTown = 0x11, kTradeConvoyTown = 0x33, kTradeConvoyOffice = 0x22, kTradeSwitch = 0x44;
// Keys of the logbook's news and missions tabs. The news page is looked up under kNewsTab
// whichever of the two was picked, and its list mode is set from the key.
constexpr int32_t kNewsTab = 0x111, kMissionsTab = 0x222;
// Account category under which RepairConvoy books the repair price.
constexpr uint8_t kRepairCategory = 4;

// Reinterprets a handle's unsigned value as the signed int that FireEvent takes, so a value above
// 0x7FFFFFFF arrives negative.
int32_t Value(uint32_t handle) { return static_cast<int32_t>(handle); }
template <class THandleType>
THandleType FromUserData(void* data) {
  // Tab user data carries a handle's 32-bit value in the pointer itself; it is read back through
  // uintptr_t and cut to 32 bits, so a null pointer yields a handle of value 0.
  return THandleType(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)));
}
// Cycles the amount step 1 → 10 → 100 → 1, and any other step maps to itself. For example, 10
// gives 100, 100 gives 1 and 5 gives 5, so callers can leave an unknown step untouched by
// comparing the result with the input.
int32_t NextAmountStep(int32_t step) { return step == 1 ? 10 : step == 10 ? 100 : step == 100 ? 1 : step; }
}  // namespace

// --- trade -----------------------------------------------------------------------------------

void CGameMenu::OnTradeTabChanged(int32_t key) {
  // Both the page and its tab screen are required; without them neither CheckTradeTabs nor the
  // event runs.
  auto* page = PageAs<ITradeMenuPage>(MENU_WND_TRADE);
  CTabScreen* tabs = TabsOf(MENU_WND_TRADE);
  if (!page || !tabs) return;
  const CHaendlerHandle player = GetPlayerHandle();
  // With no game screen or no selection manager the convoy handle stays empty, which makes the two
  // convoy tabs return early below.
  const CSelectionManager* selection = m_pGameScreen ? m_pGameScreen->GetSelectionManager() : nullptr;
  const CConvoyHandle convoy = selection ? selection->GetFirstConvoy() : CConvoyHandle();
  const CStadtHandle town = page->GetTown();
  const CKontor* office = FindKontor(player, town);
  const bool cargo = page->IsCargoMode();
  // Defaults: an unknown key, or the switch while no partner tab is active, still fires the event,
  // but with value 0 and handles -1.
  int32_t value = 0, handle1 = -1, handle2 = -1;
  switch (key) {
    case kTradeOfficeTown:
      page->ClearPartners();
      // A missing partner returns after ClearPartners, so the page is left with no partners and
      // neither CheckTradeTabs nor the event runs.
      if (!office || !town.Get()) return;
      // Partner slot 0 holds the town (or the office), and slot 1 holds the other side. The
      // event's handles come in the reverse order, the non-town side first.
      page->SetPartner(0, ITradeMenuPage::kTown, town.GetValue());
      page->SetPartner(1, ITradeMenuPage::kOffice, office->GetHandle().GetValue());
      // Each pair fires a goods value and a cargo value: office–town 11/12, convoy–town 7/9,
      // convoy–office 8/10. For example, a convoy trading with the office in cargo mode fires 10
      // with the convoy's handle, then the office's.
      value = cargo ? 12 : 11;
      handle1 = Value(office->GetHandle().GetValue());
      handle2 = Value(town.GetValue());
      break;
    case kTradeConvoyTown:
      page->ClearPartners();
      if (!convoy.Get() || !town.Get()) return;
      page->SetPartner(0, ITradeMenuPage::kTown, town.GetValue());
      page->SetPartner(1, ITradeMenuPage::kConvoy, convoy.GetValue());
      value = cargo ? 9 : 7;
      handle1 = Value(convoy.GetValue());
      handle2 = Value(town.GetValue());
      break;
    case kTradeConvoyOffice:
      page->ClearPartners();
      if (!office || !convoy.Get()) return;
      page->SetPartner(0, ITradeMenuPage::kOffice, office->GetHandle().GetValue());
      page->SetPartner(1, ITradeMenuPage::kConvoy, convoy.GetValue());
      value = cargo ? 10 : 8;
      handle1 = Value(convoy.GetValue());
      handle2 = Value(office->GetHandle().GetValue());
      break;
    // Toggles the mode and re-fires the active tab's event. The partners are read back from the
    // page instead of from the selection, so the event keeps the pair chosen when the tab was
    // picked.
    case kTradeSwitch: {
      page->SetCargoMode(!cargo);
      // The mode is read back from the page after setting it, so the value sent follows what the
      // page actually holds.
      const bool now = page->IsCargoMode();
      switch (tabs->GetActiveTab()) {
        case kTradeConvoyTown:
          value = now ? 9 : 7;
          handle1 = Value(page->GetPartner(1, ITradeMenuPage::kConvoy));
          handle2 = Value(page->GetPartner(0, ITradeMenuPage::kTown));
          break;
        case kTradeConvoyOffice:
          value = now ? 10 : 8;
          handle1 = Value(page->GetPartner(1, ITradeMenuPage::kConvoy));
          handle2 = Value(page->GetPartner(0, ITradeMenuPage::kOffice));
          break;
        case kTradeOfficeTown:
          value = now ? 12 : 11;
          handle1 = Value(page->GetPartner(1, ITradeMenuPage::kOffice));
          handle2 = Value(page->GetPartner(0, ITradeMenuPage::kTown));
          break;
        default: break;
      }
      break;
    }
    default: break;
  }
  // Runs for every key that gets this far, including the switch and unknown keys.
  CheckTradeTabs(true);
  FireEvent(kMenuTrade, value, true, handle1, handle2);
}

// One press advances the step on the trade page and on the transfer window's goods page, each only
// while that page exists and is on screen.
void CGameMenu::CycleTradeAmount() {
  const SWindowSlot& trade = m_windows[MENU_WND_TRADE];
  // The trade window's first page must have a screen, so a trade window that is not built is
  // skipped.
  if (auto* page = PageAs<ITradeMenuPage>(MENU_WND_TRADE); page && trade.pages.front()->GetScreen()) {
    const int32_t step = page->GetAmountStep();
    // Only a recognized step is changed; an unknown one stays as it is.
    if (NextAmountStep(step) != step) page->SetAmountStep(NextAmountStep(step));
  }
  CTabScreen* transfer = TabsOf(MENU_WND_TRANSFER);
  // The goods page is registered under 0xBBAA, the same key that the transfer code uses for its
  // goods tab.
  CBaseControl* goods = transfer ? transfer->GetTabPage(0xBBAA) : nullptr;
  if (auto* page = dynamic_cast<ITransferMenuPage*>(goods); page && goods->GetScreen()) {
    const int32_t step = page->GetAmountStep();
    if (NextAmountStep(step) != step) page->SetAmountStep(NextAmountStep(step));
  }
}

// --- the information windows -----------------------------------------------------------------

void CGameMenu::OnLogbookTabChanged(int32_t key) {
  CTabScreen* tabs = TabsOf(MENU_WND_LOGBOOK);
  auto* news = tabs ? dynamic_cast<INewsListPage*>(tabs->GetTabPage(kNewsTab)) : nullptr;
  if (news && key == kNewsTab) news->SetListMode(0);
  // The missions list takes mode 2 only when the page proposes 2; any other proposal becomes mode
  // 1.
  if (news && key == kMissionsTab) news->SetListMode(news->ProposeListMode() == 2 ? 2 : 1);
  // The event fires even when no news page exists and for keys other than the two tabs, which send
  // submenu 0.
  FireEvent(kMenuLog, key == kMissionsTab ? kSubmenuLogMissions : 0, true, -1, -1);
}

void CGameMenu::OnChronicleTabChanged(int32_t key) {
  CTabScreen* tabs = TabsOf(MENU_WND_CHRONICLE);
  // The statistics page is held under the first tab's key, 0xCC, and one page serves all three
  // tabs.
  auto* statistics = tabs ? dynamic_cast<IStatisticMenuPage*>(tabs->GetTabPage(0xCC)) : nullptr;
  if (!statistics) return;
  // Keys 0xCC, 0xDD and 0xEE select statistics 0, 1 and 2; any other key passes -1.
  statistics->SetStatistic(key == 0xCC ? 0 : key == 0xDD ? 1 : key == 0xEE ? 2 : -1);
}

void CGameMenu::OnConvoyListTabChanged(int32_t key) {
  auto* list = PageAs<IConvoyListPage>(MENU_WND_CONVOY_LIST);
  if (!list) return;
  // The sort keys do not follow tab order. For example, tab 135 maps to index 2, giving key 4, and
  // tab 136 maps to key 3.
  static constexpr int32_t kSortKeys[] = {1, 2, 4, 3, 5, 6};  // tabs 133 to 138
  if (key >= 133 && key <= 138) list->SetSortKey(kSortKeys[key - 133]);
  // Scrolls to the selection even for keys outside 133–138, which leave the sort key unchanged.
  list->ScrollToSelection();
}

void CGameMenu::OnTransferTabChanged(int32_t key) {
  CTabScreen* tabs = TabsOf(MENU_WND_TRANSFER);
  if (!tabs) return;
  // The goods and cargo keys reach the same page object, since both tabs are registered with one
  // page; the views 1 and 2 tell them apart.
  CBaseControl* control = tabs->GetTabPage(key);
  auto* page = dynamic_cast<ITransferMenuPage*>(control);
  // Partner handles are -1 when the picked control is not a transfer page.
  const int32_t first = page ? Value(page->GetPartnerHandle(0)) : -1;
  const int32_t second = page ? Value(page->GetPartnerHandle(1)) : -1;
  switch (key) {
    case 0xBBAA:
      if (page) page->ShowView(1);
      FireEvent(kMenuTransfer, kSubmenuTransferGoods, true, first, second);
      break;
    // The cargo view fires no event.
    case 0xBBCC:
      if (page) page->ShowView(2);
      break;
    case 0xEE00:
      // Update is called on the control even when it is not a transfer page.
      if (control) control->Update();
      FireEvent(kMenuTransfer, kSubmenuTransferShips, true, first, second);
      break;
    default: break;
  }
}

// --- the town's buildings --------------------------------------------------------------------

void CGameMenu::OnWarehouseTabChanged(int32_t key) {
  CTabScreen* tabs = TabsOf(MENU_WND_WAREHOUSE);
  auto* page = tabs ? dynamic_cast<IOfficeMenuPage*>(tabs->GetTabPage(key)) : nullptr;
  if (!page) return;
  // The office comes from the tab's user data and the town from CurrentTown, so each tab can carry
  // its own office.
  const CKontorHandle office = FromUserData<CKontorHandle>(tabs->GetTabUserData(key));
  const CStadtHandle town = CurrentTown();
  switch (key) {
    case 0x555B: page->ShowOffice(town, office, -1); break;
    // Same office view as 0x555B, followed by an Update of the tab page.
    case 0x9999:
      page->ShowOffice(town, office, -1);
      tabs->GetTabPage(key)->Update();
      break;
    case 0x9900: page->ShowOffice(town, office, 0); break;
    case 0x9911: page->ShowOffice(town, office, 1); break;
    default: break;
  }
}

void CGameMenu::OnPalaceTabChanged(int32_t key) {
  CTabScreen* tabs = TabsOf(MENU_WND_PLAYER_PALACE);
  CBaseControl* control = tabs ? tabs->GetTabPage(key) : nullptr;
  if (!control) return;
  // Read for every key, though the town tab below does not use it.
  const CKontorHandle office = FromUserData<CKontorHandle>(tabs->GetTabUserData(key));
  const CStadtHandle town = CurrentTown();
  // Key 0x9999 here is the palace's town page, not an office page as in the warehouse window.
  if (key == 0x9999) {
    if (auto* palace = dynamic_cast<ITownMenuPage*>(control)) palace->SetTown(town);
    return;
  }
  auto* page = dynamic_cast<IOfficeMenuPage*>(control);
  if (!page) return;
  switch (key) {
    case 0x9998:
      page->ShowOffice(town, office, -1);
      // Update follows ShowOffice so that the page redraws with the new office.
      control->Update();
      break;
    case 0x9996: page->ShowOffice(town, office, 0); break;
    case 0x9997: page->ShowOffice(town, office, 1); break;
    default: break;
  }
}

void CGameMenu::OnShipyardTabChanged(int32_t key) {
  auto* page = PageAs<IShipyardMenuPage>(MENU_WND_SHIPYARD);
  // Nothing changes while the shipyard window is closed, even if its page exists.
  if (!page || !IsOpen(MENU_WND_SHIPYARD)) return;
  static constexpr int32_t kModes[][2] = {{0x5150, 0}, {0x5250, 1}, {0x5350, 2}, {0x5450, 3}};
  // A key outside the table sets no mode.
  for (const auto& [tab, mode] : kModes)
    if (tab == key) page->SetMode(mode);
  if (key != 0x5450) return;
  // The repair tab repairs the first selected convoy, else the first selected ship.
  const CSelectionManager* selection = m_pGameScreen ? m_pGameScreen->GetSelectionManager() : nullptr;
  // With no selection manager or an empty selection, the last branch passes kind 0 with an empty
  // convoy handle.
  if (selection && !selection->GetConvoys().empty())
    page->SetRepairTarget(0, selection->GetFirstConvoy().GetValue());
  else if (selection && !selection->GetShips().empty())
    page->SetRepairTarget(1, selection->GetFirstShip().GetValue());
  else
    page->SetRepairTarget(0, CConvoyHandle().GetValue());
}

// --- slots of the pages and the characters -----------------------------------------------------

void CGameMenu::OnConvoyPicked(CConvoyHandle convoy) {
  if (!m_pGameScreen) return;
  if (CSelectionManager* selection = m_pGameScreen->GetSelectionManager()) selection->SelectConvoy(convoy);
  // The view mode is read again after the switch, so a convoy picked in the town view is also
  // centered on the chart. In any other view the view is kept and nothing is centered, but the
  // list still closes.
  if (m_pGameScreen->GetViewMode() == CGameScreen::VIEW_TOWN) m_pGameScreen->SetViewMode(CGameScreen::VIEW_CHART);
  if (m_pGameScreen->GetViewMode() == CGameScreen::VIEW_CHART) m_pGameScreen->CenterOnConvoy(convoy);
  CloseConvoyList();
}

void CGameMenu::OnLogbookTownPicked(CStadtHandle town) {
  if (!m_pGameScreen || !m_pGameScreen->CanEnterTown(town)) return;
  // The logbook is read in the battle and duel views too; a pick there must not leave a
  // battle to run on unseen, nor a duel that only its own view ends.
  const int32_t view = m_pGameScreen->GetViewMode();
  // Returns before CloseLogbook, so in those views the logbook stays open and nothing changes.
  if (view != CGameScreen::VIEW_CHART && view != CGameScreen::VIEW_TOWN) return;
  // The logbook is closed before the town is entered.
  CloseLogbook();
  m_pGameScreen->EnterTown(town);
}

void CGameMenu::OnNpcDialogChanged(CNPCHandle npc) {
  // Changes to any NPC other than the one in the open dialog are dropped.
  if (m_npcDialog && m_npcDialog->GetNPC() == npc) m_npcDialog->OnNPCChanged(npc);
}

void CGameMenu::OnNpcDestroyed(CNPCHandle npc) {
  CTabScreen* tabs = m_interfaceBar ? m_interfaceBar->GetTabWindow() : nullptr;
  if (!tabs) return;
  for (const CTabEntry* tab : tabs->Tabs()) {
    const CNPCHandle held = FromUserData<CNPCHandle>(tab->userData);
    // The empty-handle check keeps tabs that hold no NPC from matching an empty argument. Only the
    // first match is disabled, and it stays in the bar.
    if (held != CNPCHandle() && held == npc) {
      tabs->EnableTab(tab->key, false);
      return;
    }
  }
}

void CGameMenu::RepairConvoy() {
  const CSelectionManager* selection = m_pGameScreen ? m_pGameScreen->GetSelectionManager() : nullptr;
  CKonvoi* convoy = selection ? selection->GetFirstConvoy().Get() : nullptr;
  if (!convoy) return;
  // A convoy at sea has no town and is refused below with the negative sound.
  const CStadt* town = convoy->GetTown();
  // Another trader's convoy, selectable from the harbour, the chart and the bar, is not the
  // player's to repair or to hold in port.
  if (convoy->GetOwner() != GetPlayerHandle() || !town || !town->HasState(NTownState::kShipyardOpen)) {
    PlaySfx(SFX_TYP_INTERFACE_NEGATIV);
    return;
  }
  // The quote is asked for only after ownership and the open shipyard are confirmed.
  const SRepairQuote quote = town->QuoteConvoyRepair(convoy->GetHandle());
  CHaendler* player = GetPlayerHandle().Get();
  // The convoy takes the harbour wait only while it lies in the town or guards it.
  const bool lying = convoy->GetState() == SHIPSTATE_TOWN || convoy->GetState() == SHIPSTATE_GUARD;
  // A zero-tick quote, a missing player, money below the price, or a convoy neither in town nor
  // guarding it are all refused. Money equal to the price is enough.
  if (quote.ticks == 0 || !player || player->GetMoney() < quote.price || !lying) {
    PlaySfx(SFX_TYP_INTERFACE_NEGATIV);
    return;
  }
  // The delay is set first, then the price is booked as a negative amount, an expense, under the
  // repair category.
  convoy->SetHarbourDelay(quote.ticks);
  player->GetAccount().Book(-quote.price, kRepairCategory);
}

void CGameMenu::ShowLogbookWindow(bool show) {
  // Only shows or hides an existing logbook window; if none is built, nothing happens.
  if (CBaseControl* logbook = m_windows[MENU_WND_LOGBOOK].window) logbook->Show(show);
}
