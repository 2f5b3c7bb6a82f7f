/*
 * Runs the palace overview page for the player's own town. SetTown accepts only a founded town and
 * looks up the player's office there. Setup loads the screen, finds its controls, loads the hidden
 * line template and binds the production strip. Update fills four office figures with their daily
 * amounts, the soldier order state and the strip. The rename box's focus events, seen through an
 * event filter, take the game's input lock and hotkeys and give them back. Close, ResetControls
 * and ObjectGone keep the raw control pointers from outliving their controls.
 */
#include "Frontend2D/Screens/Buildings/SpielerPalast.h"

#include <algorithm>
#include <utility>

#include "Base/SfxPlayer.h"
#include "Simulation/WorldTexts.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/HotkeyTable.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Names.h"
#include "Simulation/Towns/Enterprise.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/House.h"
#include "Simulation/Towns/ProductionTables.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "plexa/Button.h"
#include "plexa/DrawableFactory.h"
#include "plexa/EditBox.h"
#include "plexa/StringManager.h"
#include "plexa/TTipManager.h"
#include "plexa/TextBoxEx.h"

using NPlexa::CDrawable;

namespace {


// Finds a control whose name is the format filled with the index, e.g. "PAL_IcnValue_%02d" and 2
// give "PAL_IcnValue_02".
template <class T>
T* Indexed(const char* format, int index, const char* className) {
  return FindControl<T>(FormatText(format, index), className);
}

// Enables or disables the button and tints it with the matching colour value; a null button is
// ignored.
void Usable(NPlexa::CButton* button, bool usable) {
  if (!button) return;
  button->Enable(usable);
  button->SetColorValue(usable ? CSpielerPalast::kUsable : CSpielerPalast::kUnusable);
}

}  // namespace

// Starts with every control pointer null.
CSpielerPalast::CSpielerPalast() { ResetControls(); }

CSpielerPalast::~CSpielerPalast() {
  // Detaches from the rename box if it is still known, so it no longer calls back into a destroyed
  // page.
  if (m_rename) m_rename->RemoveEventFilter(this);
}

CStadt* CSpielerPalast::Town() const { return m_town.Get(); }
CKontor* CSpielerPalast::Office() const { return m_office.Get(); }

std::u16string CSpielerPalast::CleanTownName(const std::u16string& typed) {
  std::u16string name = typed;
  // Removes every '<' and '>', e.g. u"A<b>c" becomes u"Abc".
  std::erase_if(name, [](char16_t c) { return c == u'<' || c == u'>'; });
  return name;
}

void CSpielerPalast::SetTown(CStadtHandle town) {
  const CStadt* t = town.Get();
  // A missing or unfounded town is ignored, and the page keeps its previous town.
  if (!t || !t->HasState(NTownState::kFounded)) return;
  m_town = town;
  const CKontor* office = FindKontor(GetPlayerHandle(), town);
  // The player may have no office in the town; the handle is then left empty and Update shows
  // nothing.
  m_office = office ? office->GetHandle() : CKontorHandle();
  ShowCaption();
  if (m_rename) m_rename->SetText(GetNames().GetTownName(town));
  Update();
}

void CSpielerPalast::ShowCaption() {
  if (m_caption && m_town.Get()) m_caption->SetText(KeyText("IDCV_PAL_HEAD", {GetNames().GetTownName(m_town)}));
}

void CSpielerPalast::Setup(NPlexa::CObject* parent) {
  // If the screen file cannot be loaded, no controls are looked up.
  if (!SetupFromFile(parent, kScreenFile)) return;
  for (int i = 0; i < 4; ++i) {
    m_values[i] = Indexed<NPlexa::CTextBox>("PAL_IcnValue_%02d", i, "CTextBox");
    m_amounts[i] = Indexed<NPlexa::CTextBoxEx>("PAL_Kosten_%02d", i, "CTextBoxEx");
  }
  m_caption = FindControl<NPlexa::CTextBox>("PAL_Caption", "CTextBox");
  m_rename = FindControl<NPlexa::CEditBox>("PAL_RenameEdit", "CEditBox");
  // Routes the box's events through EventFilter, which watches its focus.
  m_rename->InstallEventFilter(this);
  // Escape leaves the box, which gives the game its keys back.
  m_rename->KillFocusOnEscape();
  // The longest name the town's name slot keeps.
  m_rename->MaxLengthCh(CNames::kTownNameUnits - 1);
  m_renameButton = FindControl<NPlexa::CButton>("PAL_NameAendern", "CButton");
  m_renameButton->ConnectClicked([this] { OnRename(); });
  for (int i = 0; i < 2; ++i) {
    m_order[i] = Indexed<NPlexa::CButton>("PAL_Anfordern_%d", i, "CButton");
    m_order[i]->SetCaption(FormatNumber(kOrderSizes[i], true));
    NPlexa::CButton* button = m_order[i];
    // Each lambda keeps its own button pointer, so OnOrderSoldiers can tell the 10 order from the
    // 100 order.
    button->ConnectClicked([this, button] { OnOrderSoldiers(button); });
  }
  m_soldierPrice = FindControl<NPlexa::CTextBoxEx>("PAL_SoldatenKosten", "CTextBoxEx");
  m_orderState = FindControl<NPlexa::CTextBox>("PAL_SoldatenAnfordern", "CTextBox");
  m_soldiers = FindControl<NPlexa::CTextBox>("PAL_Soldatenstaerke", "CTextBox");
  m_posider = FindControl("PAL_Posider", "CDrawable");
  m_posider->Show(false);
  // The line template is created hidden under the page's screen; the strip copies it for each
  // good.
  m_lineTemplate = LoadHiddenScreen(kLineFile, GetScreen());
  m_strip.Bind(GetScreen(), m_posider, m_lineTemplate);
  ShowCaption();
}

void CSpielerPalast::Close() {
  // Releases the keys and detaches the filter while m_rename still holds the box; ResetControls
  // nulls it afterwards.
  GiveKeysBack();
  if (m_rename) m_rename->RemoveEventFilter(this);
  ResetControls();
  CBaseControl::Close();
}

void CSpielerPalast::ResetControls() {
  // Resets the strip first, so its line copies are destroyed before the pointers it was bound to
  // are cleared.
  m_strip.Reset();
  std::fill(std::begin(m_values), std::end(m_values), nullptr);
  std::fill(std::begin(m_amounts), std::end(m_amounts), nullptr);
  std::fill(std::begin(m_order), std::end(m_order), nullptr);
  m_caption = m_orderState = m_soldiers = nullptr;
  m_rename = nullptr;
  m_renameButton = nullptr;
  m_soldierPrice = nullptr;
  m_posider = nullptr;
  m_lineTemplate = nullptr;
  CBaseControl::ResetControls();
}

void CSpielerPalast::ObjectGone(NPlexa::CObject* object) {
  for (auto& value : m_values) Forget(value, object);
  for (auto& amount : m_amounts) Forget(amount, object);
  for (auto& order : m_order) Forget(order, object);
  Forget(m_caption, object);
  Forget(m_orderState, object);
  Forget(m_soldiers, object);
  Forget(m_rename, object);
  Forget(m_renameButton, object);
  Forget(m_soldierPrice, object);
  Forget(m_posider, object);
  Forget(m_lineTemplate, object);
  m_strip.ObjectGone(object);
  CBaseControl::ObjectGone(object);
}

bool CSpielerPalast::EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) {
  // Acts only on the rename box's events while the page is shown.
  if (!IsShown() || !m_rename || target != m_rename) return false;
  // m_keysTaken guards against pushing the input lock twice when focus is gained again without
  // being lost.
  if (event->Type() == NPlexa::EVENT_FOCUS_GAINED && !m_keysTaken) {
    if (CGameScreen* screen = GetGameScreen()) screen->PushInputLock(kInputLock);
    if (CHotkeyTable* hotkeys = GetHotkeyTable()) hotkeys->Enable(false);
    m_keysTaken = true;
  } else if (event->Type() == NPlexa::EVENT_FOCUS_LOST) {
    GiveKeysBack();
  }
  // Always returns false, so the box still handles the event itself.
  return false;
}

void CSpielerPalast::GiveKeysBack() {
  // Does nothing unless the keys were taken, so each pop matches exactly one push.
  if (!m_keysTaken) return;
  if (CGameScreen* screen = GetGameScreen()) screen->PopInputLock(kInputLock);
  if (CHotkeyTable* hotkeys = GetHotkeyTable()) hotkeys->Enable(true);
  m_keysTaken = false;
}

// --- the figures ------------------------------------------------------------------------------

void CSpielerPalast::Update() {
  // Needs both the town and the player's office; without either the page keeps its old figures.
  if (!IsShown()) return;
  CStadt* town = Town();
  const CKontor* office = Office();
  if (!town || !office) return;
  const int32_t dwellings = office->GetResidentialHouses(), residents = office->GetResidents();
  const int32_t businesses = office->GetBuilding().GetEnterprises();
  const int32_t workers = office->GetEnterprises().GetWorkers(), vacant = office->GetEnterprises().GetFreeJobs();
  // Residents are shown against room for 120 a dwelling, e.g. 3 dwellings hold 360. Workers are
  // shown against all jobs, workers plus vacant.
  const std::u16string values[4] = {FormatNumber(dwellings, true),
                                    RelationText(residents, dwellings * kResidentsPerDwelling),
                                    FormatNumber(businesses, true), RelationText(workers, vacant + workers)};
  // Computed in 64 bits and capped at INT32_MAX before narrowing. Example: 3 dwellings cost 150 a
  // day. The residents' amount, times 256 over 256, equals the resident count.
  const int64_t amounts[4] = {int64_t{dwellings} * kUpkeep, int64_t{residents} * 256 / 256,
                              int64_t{businesses} * kUpkeep, office->GetDailyWages()};
  for (int i = 0; i < 4; ++i) {
    if (m_values[i]) m_values[i]->SetText(values[i]);
    if (m_amounts[i]) m_amounts[i]->SetText(FormatGold(int32_t(std::min<int64_t>(amounts[i], INT32_MAX)), false));
  }
  if (m_soldierPrice) m_soldierPrice->SetText(KeyText("IDCV_PAL_SOLDATEN_KOSTEN", {FormatGold(kSoldierPrice, false)}));
  RefreshSoldiers(*town);
  if (m_soldiers) m_soldiers->SetText(FormatNumber(town->GetSoldiers(), true));
  m_strip.Rebuild(town->GetGoodsMask());
  m_strip.Refresh(*office, [this](uint8_t goods) { OnProductionLineClicked(goods); });
}

void CSpielerPalast::RefreshSoldiers(CStadt& town) {
  // With no room left for recruits, both buttons show their base size and are disabled.
  const int64_t allowed = town.GetRecruitCapacity();
  if (allowed < 1) {
    if (m_orderState) m_orderState->SetText(KeyText("IDCV_PAL_MAX_SOLDIERS"));
    for (int i = 0; i < 2; ++i) {
      if (m_order[i]) m_order[i]->SetCaption(FormatNumber(kOrderSizes[i], true));
      Usable(m_order[i], false);
    }
    return;
  }
  // Soldiers already ordered are the growth fund over the price, e.g. a fund of 25,500 gives 25.
  const int64_t ordered = town.GetCounters().GetGrowthFund() / kSoldierPrice;
  if (m_orderState)
    m_orderState->SetText(ordered < 1 ? KeyText("IDCV_PAL_NO_SOLDIERS_ORDERED")
                                      : KeyText("IDCV_PAL_ORDER_SOLDIERS", {FormatNumber(int32_t(ordered), true)}));
  const CHaendler* player = GetPlayerHandle().Get();
  const int64_t cash = player ? player->GetMoney() : 0;
  // Cash must strictly exceed the order's full cost, 10,000 for 10 soldiers. The 100 order also
  // needs capacity for 100.
  Usable(m_order[0], int64_t{kOrderSizes[0]} * kSoldierPrice < cash);
  Usable(m_order[1], allowed >= kOrderSizes[1] && int64_t{kOrderSizes[1]} * kSoldierPrice < cash);
}

void CSpielerPalast::OnOrderSoldiers(NPlexa::CButton* button) {
  CStadt* town = Town();
  if (!town) return;
  const int32_t size = button == m_order[1] ? kOrderSizes[1] : kOrderSizes[0];
  // The order shrinks to the remaining capacity. Example: capacity 7 on the 10 button buys 7
  // soldiers for 7,000.
  const int64_t amount = std::min<int64_t>(town->GetRecruitCapacity(), size);
  const int64_t cost = amount * kSoldierPrice;
  CHaendler* player = GetPlayerHandle().Get();
  // The cost is paid into the town's growth fund only when it is below the player's money;
  // otherwise a negative interface sound plays.
  if (player && cost < player->GetMoney())
    player->SpendInTown(m_town, int32_t(cost), CHaendler::kGrowthFund);
  else
    PlaySfx(SFX_TYP_INTERFACE_NEGATIV);
  Update();
}

void CSpielerPalast::OnRename() {
  if (!m_rename || !Town()) return;
  const std::u16string name = CleanTownName(m_rename->Text());
  // A name that is empty after cleaning is ignored, and the old name stays.
  if (name.empty()) return;
  GetNames().SetCustomTownName(m_town, name);
  // The sea chart marker gets the name read back from the names table rather than the typed text.
  const std::u16string stored = GetNames().GetTownName(m_town);
  if (CGameScreen* screen = GetGameScreen())
    if (CSeaChartScreen* chart = screen->GetSeaChartPage()) chart->SetTownMarkerName(m_town, stored);
  ShowCaption();
}

// --- the production lines ---------------------------------------------------------------------

void CSpielerPalast::OnProductionLineClicked(uint8_t goods) {
  const CStadt* town = Town();
  if (!town || !m_menu) return;
  // Looks for the first house of this good that belongs to the player's office; with none, the
  // click does nothing.
  const CHouseHandle house = town->GetHouseList().FindFirst(goods, CHouse::kPlayerOffice);
  if (!town->GetHouseList().Get(house)) return;
  // The business window replaces this one: it opens once this click has returned.
  CGameMenu* menu = m_menu;
  // Captures the menu pointer rather than the page, so the deferred call does not go through this
  // page.
  menu->Later([menu, goods, house] { menu->OpenBusinessMenu(goods, house); });
}
