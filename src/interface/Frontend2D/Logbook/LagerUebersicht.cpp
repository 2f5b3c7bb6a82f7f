/*
 * Drives two pages of the warehouse window. CLagerUebersicht loads its screen in Setup and binds
 * six value and cost rows, a caption, a demolish button and a production strip; each Update, while
 * shown, reads the office's buildings, store and enterprises and writes them out. Demolishing goes
 * through a yes/no message box whose answer calls back into AskDemolish. CLagerhausWarenbestand
 * shows barrels and daily growth per goods from the office's store. Both pages null their control
 * pointers in ResetControls and in ObjectGone, so each use of a control first checks its pointer.
 */
#include "Frontend2D/Logbook/LagerUebersicht.h"

#include <algorithm>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Logbook/PageFigures.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Names.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/House.h"
#include "Simulation/Towns/Stadt.h"
#include "plexa/Static.h"
#include "plexa/StringManager.h"
#include "plexa/TTipManager.h"
#include "plexa/TextBoxEx.h"

namespace {
constexpr int32_t kDemolishIcon = 46;
constexpr int32_t kMessageButton = 2;

// Finds the control whose name is the format filled with the row index, such as
// "LUE_IcnValue_%02d" with 3.
template <class T>
T* Indexed(const char* format, int32_t index, const char* className) {
  return FindControl<T>(FormatText(format, index), className);
}
// Saturates rather than wraps: a cost above the int32 range shows as INT32_MAX.
int32_t Clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
std::u16string Text(const char* key) { return NPlexa::g_pStringMgr->GetText(key); }
}  // namespace

CLagerUebersicht::CLagerUebersicht() { ResetControls(); }

CLagerUebersicht::~CLagerUebersicht() = default;

CKontor* CLagerUebersicht::Office() const { return m_office.Get(); }

// Counts pending warehouses together with finished ones; the demolish button and AskDemolish both
// need more than one of these.
int32_t CLagerUebersicht::StorageBuildings(const CKontor& office) {
  return int32_t(office.GetBuilding().GetWarehousesPending()) + office.GetBuilding().GetWarehouses();
}

// The mode argument is unused: this page has a single view.
void CLagerUebersicht::ShowOffice(CStadtHandle town, CKontorHandle office, int32_t) { SetKontor(office, town); }

void CLagerUebersicht::SetKontor(CKontorHandle office, CStadtHandle town) {
  m_office = office;
  m_town = town;
  // The caption is skipped before Setup has found it, or when the town handle no longer resolves.
  if (m_caption && town.Get()) m_caption->SetText(KeyText("IDCV_LUE_LAGER_CAP", {GetNames().GetTownName(town)}));
  // The strip is rebuilt for the new town's goods before the figures are refreshed at once.
  RebuildStrip();
  Update();
}

void CLagerUebersicht::Setup(NPlexa::CObject* parent) {
  // If the screen fails to load, every pointer stays null from the constructor's reset, and the
  // checks in Update and the handlers leave the page doing nothing.
  if (!SetupFromFile(parent, kScreenFile)) return;
  for (int32_t i = 0; i < kRows; ++i) {
    m_values[i] = Indexed<NPlexa::CTextBox>("LUE_IcnValue_%02d", i, "CTextBox");
    m_costs[i] = Indexed<NPlexa::CTextBoxEx>("LUE_Kosten_%02d", i, "CTextBoxEx");
  }
  m_caption = FindControl<NPlexa::CTextBox>("LUE_Caption", "CTextBox");
  m_posider = FindControl("LUE_Posider", "CDrawable");
  // The posider is hidden here and handed to the strip's Bind together with the hidden line
  // template.
  m_posider->Show(false);
  m_demolish = FindControl<CIconButton>("LUE_Destroy", CIconButton::StaticClassName().c_str());
  m_demolish->SetIcon(0, kDemolishIcon, nullptr, true, true);
  // A click only asks; the dialog's yes button is what calls AskDemolish(false).
  m_demolish->ConnectClicked([this] { AskDemolish(true); });
  m_lineTemplate = LoadHiddenScreen(kLineFile, GetScreen());
  m_strip.Bind(GetScreen(), m_posider, m_lineTemplate);
}

void CLagerUebersicht::Close() {
  // The question's buttons call this page: a page that closes first takes its question along.
  if (m_menu) m_menu->CloseMessageBoxesOf(this);
  ResetControls();
  CBaseControl::Close();
}

// Also run by the constructor, so every control pointer starts out null.
void CLagerUebersicht::ResetControls() {
  m_strip.Reset();
  std::fill(std::begin(m_values), std::end(m_values), nullptr);
  std::fill(std::begin(m_costs), std::end(m_costs), nullptr);
  m_caption = nullptr;
  m_demolish = nullptr;
  m_posider = nullptr;
  m_lineTemplate = nullptr;
  CBaseControl::ResetControls();
}

// Each member pointer is handed to Forget with the destroyed object, and the strip gets the same
// notice, before the base class does.
void CLagerUebersicht::ObjectGone(NPlexa::CObject* object) {
  for (auto& value : m_values) Forget(value, object);
  for (auto& cost : m_costs) Forget(cost, object);
  Forget(m_caption, object);
  Forget(m_demolish, object);
  Forget(m_posider, object);
  Forget(m_lineTemplate, object);
  m_strip.ObjectGone(object);
  CBaseControl::ObjectGone(object);
}

void CLagerUebersicht::RebuildStrip() {
  // Without a resolvable town the strip keeps its previous lines.
  if (const CStadt* town = m_town.Get()) m_strip.Rebuild(town->GetGoodsMask());
}

void CLagerUebersicht::Update() {
  const CKontor* office = Office();
  const CStadt* town = m_town.Get();
  // Nothing is written while hidden or when either handle no longer resolves.
  if (!IsShown() || !office || !town) return;
  const CKontorGewerbe& b = office->GetBuilding();
  const int32_t storage = StorageBuildings(*office), houses = b.GetResidential(), residents = b.GetResidents();
  const int32_t businesses = b.GetEnterprises();
  const int32_t employed = office->GetEnterprises().GetWorkers(), vacant = office->GetEnterprises().GetFreeJobs();
  const int64_t barrel = NGoods::GetBarrelSize();
  // Rounds the load up to whole barrels: with a barrel size of 10, a load of 21 gives (21 + 9) /
  // 10 = 3. The sum is done in 64 bits so adding barrel - 1 cannot overflow.
  const int32_t units = Clamp32((int64_t{office->GetStore().GetTotalLoad()} + barrel - 1) / barrel);
  // Rows in screen order: storage buildings, barrels against capacity, houses, residents against
  // houses times kResidentsPerHouse, businesses, and workers against all jobs (vacant plus
  // employed).
  const std::u16string values[kRows] = {
      FormatNumber(storage, true),         RelationText(units, b.GetCapacity()),
      FormatNumber(houses, true),          RelationText(residents, houses * int32_t(CKontorGewerbe::kResidentsPerHouse)),
      FormatNumber(businesses, true),      RelationText(employed, vacant + employed)};
  // Each row's daily cost: kUpkeep per building for the three building rows, the office's
  // overload, the resident count itself, and the daily wages. For example, 3 storage buildings
  // cost 3 × 50 = 150.
  const int64_t costs[kRows] = {int64_t{storage} * kUpkeep, office->GetOverload(), int64_t{houses} * kUpkeep,
                                residents, int64_t{businesses} * kUpkeep, office->GetDailyWages()};
  for (int32_t i = 0; i < kRows; ++i) {
    if (m_values[i]) m_values[i]->SetText(values[i]);
    const std::u16string cost = FormatGold(Clamp32(costs[i]), false);
    // A cost text is set only when it differs, while the value texts are set on every pass.
    if (m_costs[i] && m_costs[i]->Text() != cost) m_costs[i]->SetText(cost);
  }
  // Rebuilt on each pass so a change in the town's goods mask reaches the strip; clicking a line
  // opens that goods' business.
  RebuildStrip();
  m_strip.Refresh(*office, [this](uint8_t goods) { OpenBusiness(goods); });
  // With a single storage building there is nothing to demolish: one warehouse and none pending
  // disables the button.
  if (m_demolish) m_demolish->Enable(storage > 1);
}

void CLagerUebersicht::OpenBusiness(uint8_t goods) {
  const CStadt* town = m_town.Get();
  if (!town || !m_menu) return;
  // Takes the first house listed for these goods with the kPlayerOffice kind; if none resolves,
  // the click does nothing.
  const CHouseHandle house = town->GetHouseList().FindFirst(goods, CHouse::kPlayerOffice);
  if (!town->GetHouseList().Get(house)) return;
  // The business window replaces the warehouse's: it opens once this click has returned.
  CGameMenu* menu = m_menu;
  // The lambda captures the menu, not this, so the deferred call touches nothing of the page.
  menu->Later([menu, goods, house] { menu->OpenBusinessMenu(goods, house); });
}

void CLagerUebersicht::CloseNewestBox() {
  // Closes the most recent message box, whichever page opened it, through the menu's deferred
  // close rather than inside the button's own callback.
  if (m_menu && !m_menu->MessageBoxes().empty()) m_menu->CloseMessageBoxLater(m_menu->MessageBoxes().back().box);
}

void CLagerUebersicht::AskDemolish(bool ask) {
  CKontor* office = Office();
  CStadt* town = m_town.Get();
  if (!office || !town) return;
  // If the count has dropped to one while the question was open, a yes only closes the box.
  if (StorageBuildings(*office) <= 1) {
    CloseNewestBox();
    return;
  }
  if (ask) {
    if (!m_menu) return;
    CGenericDialog* box = m_menu->ShowMessageBox(Text("IDCV_LUE_LAGER_ABREISSEN"),
                                                 Text("IDCV_LUE_LAGER_ABREISSEN_TXT"), true, false, this);
    if (!box) return;
    box->AddButton(kMessageButton, Text("IDCV_JA"), true, [this] { AskDemolish(false); });
    box->AddButton(kMessageButton, Text("IDCV_NEIN"), true, [this] { CloseNewestBox(); });
    return;
  }
  // The yes answer tears down the town's player warehouse, then rechecks the button against the
  // new count.
  const CHouseHandle warehouse = town->GetPlayerWarehouse();
  if (!town->GetHouseList().Get(warehouse)) return;
  town->TearDownHouse(warehouse);
  if (m_demolish) m_demolish->Enable(StorageBuildings(*office) > 1);
  CloseNewestBox();
}

// --- the goods stock ---------------------------------------------------------------------------

CLagerhausWarenbestand::CLagerhausWarenbestand() { ResetControls(); }

// Town and mode are unused; the stock page needs only the office.
void CLagerhausWarenbestand::ShowOffice(CStadtHandle, CKontorHandle office, int32_t) { SetKontor(office); }

void CLagerhausWarenbestand::Setup(NPlexa::CObject* parent) {
  if (!SetupFromFile(parent, kScreenFile)) return;
  for (int32_t i = 0; i < kRows; ++i) {
    m_totals[i] = Indexed<NPlexa::CTextBoxEx>("LWB_Fass_Gesamt_%02d", i, "CTextBoxEx");
    m_changes[i] = Indexed<NPlexa::CTextBoxEx>("LWB_Fass_Aenderung%02d", i, "CTextBoxEx");
    // Each goods icon gets its name as a tooltip once, at setup; the icon pointer is not kept.
    Indexed<NPlexa::CStatic>("LWB_WarenIcon_%02d", i, "CStatic")->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, GoodsName(i));
  }
  // The rising and falling colours are read from sample controls on the screen and passed to
  // SetGrowthText for every row.
  m_rising = TakeSampleColour("LWB_Color1");
  m_falling = TakeSampleColour("LWB_Color2");
}

void CLagerhausWarenbestand::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CLagerhausWarenbestand::ResetControls() {
  std::fill(std::begin(m_totals), std::end(m_totals), nullptr);
  std::fill(std::begin(m_changes), std::end(m_changes), nullptr);
  CBaseControl::ResetControls();
}

void CLagerhausWarenbestand::ObjectGone(NPlexa::CObject* object) {
  for (auto& total : m_totals) Forget(total, object);
  for (auto& change : m_changes) Forget(change, object);
  CBaseControl::ObjectGone(object);
}

void CLagerhausWarenbestand::Update() {
  const CKontor* office = m_office.Get();
  // Nothing is written while hidden or without an office.
  if (!IsShown() || !office) return;
  for (int32_t i = 0; i < kRows; ++i) {
    const int32_t units = office->GetStore().GetUnits(uint8_t(i));
    // An empty stock shows a blank cell rather than zero.
    if (m_totals[i]) m_totals[i]->SetText(units <= 0 ? std::u16string() : FormatBarrels(units, false));
    if (m_changes[i]) SetGrowthText(*m_changes[i], DailyGrowth(office->GetStore(), uint8_t(i)), m_rising, m_falling);
  }
}
