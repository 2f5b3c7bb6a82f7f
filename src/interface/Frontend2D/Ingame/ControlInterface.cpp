/*
 * Builds and drives the bar panel that follows a convoy, a ship, a harbour town or a sea battle.
 * Setup loads the screen, creates the five tab pages and the head controller, and hooks the tab
 * signals. SetConvoy, SetHarbourTown and SetSeaBattle each choose a head kind through SetHeadKind,
 * which rebuilds the head's layout, and each decides which tabs may be opened. Update then
 * refreshes the head and every page while the screen is visible. ResetControls and ObjectGone drop
 * the pages and the cached head controls in a set order.
 */
#include "Frontend2D/Ingame/ControlInterface.h"

#include "Frontend2D/AutoTrade/InterfaceAutoHandel.h"
#include "Frontend2D/Drawables/DynamicImg.h"
#include "Frontend2D/Drawables/Flag.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/ProgressBarEx.h"
#include "Frontend2D/Ingame/GameMenuEvent.h"
#include "Frontend2D/Ingame/InterfaceAttackModus.h"
#include "Frontend2D/Ingame/InterfaceCrewFracht.h"
#include "Frontend2D/Ingame/InterfaceSchiffe.h"
#include "Frontend2D/Ingame/InterfaceWaren.h"
#include "SeaBattle/SeaBattle.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Towns/Stadt.h"
#include "plexa/Button.h"
#include "plexa/Static.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"

namespace {
// One tab: its key, the string-table key of its tooltip and its icon number.
struct STab {
  int key;
  const char* tooltip;
  int icon;
};
// The order here must match the pages array in Setup, which is paired with this table by index:
// goods, ships, crew, automatic trade, attack.
constexpr STab kTabs[] = {{CControlInterface::kGoodsTab, "IDT_IFB_WARENLISTE", 0},
                          {CControlInterface::kShipsTab, "IDT_IFB_SCHIFFLISTE", 1},
                          {CControlInterface::kCrewTab, "IDT_IFB_CREW", 31},
                          {CControlInterface::kAutoTradeTab, "IDT_IFB_AUTOTRADE", 66},
                          {CControlInterface::kAttackTab, "IDT_IFB_ATTACKMODE", 4}};
}  // namespace

// Indexed by the head kind (kOwnConvoy 0 to kForeignConvoy 4), so the order must follow EHead.
const char* const CControlInterface::kHeadFiles[kHeadKinds] = {
    "INTERFACE_KONVOI_INFO_800x600.screen", "INTERFACE_KONVOI_HEADER_OWN_800x600.screen",
    "INTERFACE_SHIP_HEADER_HARBOUR_800x600.screen", "INTERFACE_SHIP_HEADER_SEABATTLE_800x600.screen",
    "INTERFACE_KONVOI_INFO_GEGNER_800x600.screen"};

// m_head does not exist yet, so ClearHead only resets the cached controls and handles here.
CControlInterface::CControlInterface() { ClearHead(); }

CControlInterface::~CControlInterface() {
  // Both signal connections are cut before the pages and the head are destroyed, so neither
  // handler fires into a half-torn-down panel.
  m_ammunitionConnection.disconnect();
  m_escortConnection.disconnect();
  RemoveAllTabs();
  ResetControls();
}

void CControlInterface::Setup(NPlexa::CObject* parent) {
  CreateFromFile(kScreenFile, parent);
  m_goods = std::make_unique<CInterfaceWaren>();
  m_shipList = std::make_unique<CInterfaceSchiffe>();
  m_autoTrade = std::make_unique<CInterfaceAutoHandel>();
  m_crew = std::make_unique<CInterfaceCrewFracht>();
  m_attack = std::make_unique<CInterfaceAttackModus>();
  m_shipList->SetHost(this);
  // The pages are placed at the subscreen placeholder; without it they sit at the origin.
  const NPlexa::CDrawable* place = FindDrawable("COI_Placeholder_Subscreen");
  const NPlexa::CPoint offset = place ? place->Pos() : NPlexa::CPoint{};
  CBaseControl* pages[] = {m_goods.get(), m_shipList.get(), m_crew.get(), m_autoTrade.get(), m_attack.get()};
  for (size_t i = 0; i < std::size(kTabs); ++i)
    AddTab(kTabs[i].key, pages[i], offset, NPlexa::g_pStringMgr->GetText(kTabs[i].tooltip), kTabs[i].icon, nullptr, true,
           false);
  m_head = std::make_unique<CBaseControl>();
  // A head kind chosen before Setup is rebuilt now that the screen and m_head exist; m_headKind is
  // reset first because SetHeadKind-style rebuilding compares against it.
  if (m_headKind != kNoHead) {
    m_headKind = kNoHead;
    ClearHead();
    CreateHead();
    Update();
  }
  // Only the player's own convoy keeps a remembered tab; foreign convoys and other modes never
  // overwrite it.
  if (IsPlayerConvoy()) m_rememberedTab = GetActiveTab();
  EnableTabs(false);
  CloseActivePage();
  ShowTabs(false);
  SignalTabChanged().connect(sigc::mem_fun(*this, &CControlInterface::OnTabChanged));
  SignalTabChanging().connect([](int, int) {});
  // Looked up last, after the tabs exist; SetConvoy and ClearHead use it to fill the head's place
  // when no head is shown.
  m_gapFiller = FindControl<NPlexa::CStatic>("COI_Lueckenfueller", "CStatic");
}

void CControlInterface::Close() {
  CTabScreen::Close();
  ResetControls();
}

void CControlInterface::ResetControls() {
  // The ship list lets go of the selection before the head it reaches goes.
  auto close = [](auto& page) {
    if (!page) return;
    if (page->GetScreen()) page->Close();
    page.reset();
  };
  close(m_goods);
  close(m_shipList);
  if (m_head) ClearHead();
  m_head.reset();
  // The route editor is closed before its page goes.
  if (m_autoTrade) m_autoTrade->CloseEditor();
  close(m_autoTrade);
  close(m_crew);
  close(m_attack);
  // This second ClearHead runs after m_head is gone, so it only cuts the connections, empties the
  // radio group and resets the handles and cached pointers.
  ClearHead();
  m_gapFiller = nullptr;
}

void CControlInterface::ObjectGone(NPlexa::CObject* object) {
  CTabScreen::ObjectGone(object);
  // Each cached head control is checked against the vanished object, so that no pointer to a
  // destroyed control is used later.
  Forget(m_gapFiller, object);
  Forget(m_h.health, object);
  Forget(m_h.load, object);
  Forget(m_h.playerFlag, object);
  Forget(m_h.flag, object);
  Forget(m_h.escort, object);
  for (NPlexa::CTextBox** box : {&m_h.crew, &m_h.cannons, &m_h.convoySpeed, &m_h.speed, &m_h.handWeapons, &m_h.upkeep,
                                 &m_h.capacity, &m_h.caption, &m_h.place, &m_h.activity, &m_h.repairTime,
                                 &m_h.boardingCount, &m_h.ammunition[0], &m_h.ammunition[1], &m_h.ammunition[2]})
    Forget(*box, object);
  for (auto& s : m_h.rank) Forget(s, object);
  for (auto& s : m_h.morale) Forget(s, object);
  for (auto& s : m_h.symbols) Forget(s, object);
  Forget(m_h.repair, object);
  for (auto& b : m_h.ammunitionButtons) Forget(b, object);
  Forget(m_h.boarding, object);
}

// --- subjects ------------------------------------------------------------------------------

bool CControlInterface::IsConvoyShowable(const CKonvoi* convoy) {
  if (!convoy) return false;
  // A convoy is shown when the player owns it or it has been seen; a null convoy is never shown.
  return convoy->GetOwner() == GetPlayerHandle() || convoy->GetSeen() != 0;
}

bool CControlInterface::IsPlayerConvoy() const {
  const CKonvoi* convoy = m_convoy.Get();
  return convoy && convoy->GetOwner() == GetPlayerHandle();
}

void CControlInterface::SetConvoy(CConvoyHandle convoy) {
  // The panel keeps the convoy only if it may be shown, but every page is still handed the handle
  // as given.
  m_convoy = IsConvoyShowable(convoy.Get()) ? convoy : CConvoyHandle();
  if (m_shipList) {
    m_shipList->SetConvoy(convoy);
    m_shipList->SetMode(CInterfaceSchiffe::kConvoyMode);
  }
  if (m_goods) m_goods->SetConvoy(convoy);
  if (m_attack) m_attack->SetConvoy(convoy);
  if (m_crew) m_crew->SetConvoy(convoy);
  if (m_autoTrade) m_autoTrade->SetConvoy(convoy);
  // The gap filler is visible exactly when no convoy is kept.
  if (m_gapFiller) m_gapFiller->Show(m_convoy.GetIndex() == NHandle::kNoIndex);
  RefreshConvoyTabs();
  Update();
  // Tells the mission scripts which convoy is now shown (the handle's value, or the empty
  // handle's).
  RaiseGameMenuEvent(MENU_CONVOY, 0, true, int32_t(m_convoy.GetValue()), -1);
}

void CControlInterface::LeaveTabs() {
  if (IsPlayerConvoy()) m_rememberedTab = GetActiveTab();
  EnableTabs(false);
  CloseActivePage();
}

void CControlInterface::OnlyShipList() {
  LeaveTabs();
  // The ship list is enabled again after LeaveTabs disabled every tab.
  EnableTab(kShipsTab, true);
  SelectTab(kShipsTab);
}

void CControlInterface::RefreshConvoyTabs() {
  const CKonvoi* convoy = m_convoy.Get();
  // Three cases: no convoy hides the head and the tabs; a foreign convoy gets its head and only
  // the ship list; the player's convoy gets every tab and returns to the remembered tab, or to
  // goods when none has been remembered yet (the initial -1).
  if (!convoy) {
    SetHeadKind(kNoHead);
    LeaveTabs();
    ShowTabs(false);
  } else if (convoy->GetOwner() != GetPlayerHandle()) {
    SetHeadKind(kForeignConvoy);
    ShowTabs(true);
    OnlyShipList();
  } else {
    SetHeadKind(kOwnConvoy);
    EnableTabs(true);
    SelectTab(m_rememberedTab > 0 ? m_rememberedTab : kGoodsTab);
    ShowTabs(true);
  }
}

bool CControlInterface::HasRouteEditor() const { return m_autoTrade && m_autoTrade->HasCentre(); }

bool CControlInterface::RouteEditorTakesRequest(int32_t modalCount) const {
  return m_autoTrade && m_autoTrade->TakesCloseRequest(modalCount);
}

void CControlInterface::CloseRouteEditor() {
  if (m_autoTrade) m_autoTrade->CloseEditor();
}

void CControlInterface::SetSeaBattle(CBattleHandle battle, bool boardingDisabled) {
  m_battle = battle;
  m_boardingDisabled = boardingDisabled;
  // The tabs are narrowed before the head switches, so the battle head is built with only the ship
  // list open.
  OnlyShipList();
  if (m_shipList) {
    m_shipList->SetBattle(battle);
    m_shipList->SetMode(CInterfaceSchiffe::kBattleMode);
  }
  SetHeadKind(kBattleShip);
}

void CControlInterface::SetHarbourTown(CStadtHandle town) {
  m_harbourTown = town;
  // A town without an object counts as no harbour and hides the head and tabs.
  if (town.Get()) {
    SetHeadKind(kHarbourShip);
    OnlyShipList();
  } else {
    SetHeadKind(kNoHead);
    LeaveTabs();
    ShowTabs(false);
  }
  if (m_shipList) {
    m_shipList->SetTown(town);
    m_shipList->SetMode(CInterfaceSchiffe::kTownMode);
  }
}

void CControlInterface::SetShip(CSchiffHandle ship, CShipBase* battleShip) {
  m_ship = ship;
  // The battle place is cleared first; it is set again only when the ship really belongs to a sea
  // battle with an owner.
  m_battleShipBattle = CBattleHandle();
  // Slot 255 marks that the shown ship has no place in a battle.
  m_battleShipSlot = 255;
  if (CShipLocal* local = battleShip ? battleShip->GetShip() : nullptr) {
    if (const CSeaBattle* battle = local->GetSeaBattle(); battle && battle->GetOwner()) {
      m_battleShipBattle = battle->GetOwner()->GetHandle();
      m_battleShipSlot = local->GetSlot();
    }
  }
  UpdateShipHead();
  RaiseGameMenuEvent(MENU_SHIP, 0, true, int32_t(m_ship.GetValue()), -1);
}

CShipLocal* CControlInterface::GetBattleShip() const {
  const CSeaBattle* battle = GetSeaBattleOfBattle(m_battleShipBattle);
  CShipLocal* ship = battle ? battle->GetShip(m_battleShipSlot) : nullptr;
  // The slot may have been taken by another ship after a load.
  return ship && ship->GetShipHandle() == m_ship ? ship : nullptr;
}

void CControlInterface::SetHeadKind(int32_t kind) {
  // An unchanged kind keeps the current layout and its bound controls.
  if (kind == m_headKind) return;
  m_headKind = kind;
  ClearHead();
  CreateHead();
  Update();
}

void CControlInterface::SelectBattleChoice(int32_t index) {
  if (m_headKind != kBattleShip) return;
  // The index is cut to a byte, so 259 becomes choice 3; a choice not present in the radio group
  // is ignored.
  const int choice = uint8_t(index);
  if (choice >= m_ammunition.GetCount()) return;
  m_ammunition.Select(choice);
  ApplyBattleChoice(choice);
}

void CControlInterface::ReleaseFlagImages() {
  if (m_h.playerFlag) m_h.playerFlag->ReleaseTexture();
  if (m_h.flag) m_h.flag->Unload();
  // The ship list also gives up its captain portraits here.
  if (m_shipList) m_shipList->ReleasePortraits();
}

// --- tabs and the frame --------------------------------------------------------------------

void CControlInterface::OnTabChanged(int newKey, int oldKey) {
  // Leaving the ship list drops its selection.
  if (oldKey == kShipsTab && m_shipList) m_shipList->DeselectEntry();
  // The route editor and the route files window belong to the automatic-trade page: they go
  // with it (its ResetControls closes both, with the modal background and the window count).
  if (newKey != kAutoTradeTab && m_autoTrade) m_autoTrade->ResetControls();
  // The tab is remembered only while the player's own convoy is shown.
  if (IsPlayerConvoy()) m_rememberedTab = newKey;
  // The scripts are told, under flag 1, when the ship list closes and when it opens.
  if (oldKey == kShipsTab) RaiseGameMenuEvent(MENU_CONVOY, 1, false, int32_t(m_convoy.GetValue()), -1);
  if (newKey == kShipsTab) RaiseGameMenuEvent(MENU_CONVOY, 1, true, int32_t(m_convoy.GetValue()), -1);
}

void CControlInterface::Update() {
  // Nothing is refreshed while the panel's screen is missing or hidden.
  if (!GetScreen() || !GetScreen()->IsVisible()) return;
  // The convoy head is refreshed only when a convoy is kept and a convoy layout is shown; the
  // three ship layouts take the ship head instead.
  if (m_convoy.GetIndex() != NHandle::kNoIndex && (m_headKind == kOwnConvoy || m_headKind == kForeignConvoy))
    UpdateConvoyHead();
  else if (m_headKind == kOwnShip || m_headKind == kHarbourShip || m_headKind == kBattleShip)
    UpdateShipHead();
  CBaseControl* pages[] = {m_shipList.get(), m_goods.get(), m_crew.get(), m_autoTrade.get(), m_attack.get()};
  for (CBaseControl* page : pages)
    if (page) page->Update();
}
