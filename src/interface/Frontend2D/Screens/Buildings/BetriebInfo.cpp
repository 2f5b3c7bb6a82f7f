/*
 * Fills and drives the business window's page for one production building in one of five modes.
 * SetBusiness or the base class's SetBuilding stores the town, type, owner and house. Setup then
 * loads the mode's screen file and looks up its controls. While the page is shown, Update writes
 * the current figures or offer text, taken from the trader's office and its enterprise of that
 * type. The workforce buttons change the enterprise's percentage directly, and OK sells, buys or
 * tears down through the base class, which then emits changed or demolished for the game menu.
 */
#include "Frontend2D/Screens/Buildings/BetriebInfo.h"

#include <algorithm>

#include "Base/TextCache.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Towns/Enterprise.h"
#include "Simulation/Towns/Goods.h"
#include "Simulation/Towns/House.h"
#include "Simulation/Towns/ProductionTables.h"
#include "Simulation/Towns/Stadt.h"
#include "plexa/Button.h"
#include "plexa/StringManager.h"
#include "plexa/TextBoxEx.h"

using NPlexa::CDrawable;

namespace {
// Goods types below this value are raw materials with their own animation; the value itself is the
// start value that means none before GetRawMaterialNeed fills it.
constexpr uint8_t kNoRawMaterial = 20;
// Hold-to-repeat timing of the two workforce buttons: the delay before repeating starts, and the
// rate once it has.
constexpr uint32_t kRepeatRate = 200, kRepeatDelay = 250;


// The goods number is written with two digits, so goods 7 loads the animation ending in _07.
std::string GoodsAnimation(uint8_t goods) { return FormatText("scripts\\Cv2_Waren_Mittel_%02d.anim", goods); }

void Move(CDrawable* d, const NPlexa::CPoint& by) { d->SetPos(d->Pos() + by); }
}  // namespace

// ResetControls runs here so that the page starts with no business type and mode -1 until
// SetBusiness or SetBuilding fills it.
CBetriebInfo::CBetriebInfo() { ResetControls(); }
CBetriebInfo::~CBetriebInfo() = default;

// Stores only the subject: the mode comes from SetMode or SetBuilding, and nothing is loaded until
// Setup.
void CBetriebInfo::SetBusiness(CStadtHandle town, uint8_t type, CHaendlerHandle owner, CHouseHandle house) {
  m_town = town;
  m_type = type;
  m_owner = owner;
  m_house = house;
}

void CBetriebInfo::ResetControls() {
  CBuildingPage::ResetControls();
  m_type = kNoBusiness;
  m_buildings = nullptr;
  m_workers = m_costs = m_productInfo = m_rawInfo = m_percent = m_offer = nullptr;
  m_product = m_raw = nullptr;
  m_down = m_up = nullptr;
  m_caption = nullptr;
  m_ok = nullptr;
}

// Every control pointer the page holds is handed to Forget with the object that is going, before
// the base class handles its own.
void CBetriebInfo::ObjectGone(NPlexa::CObject* object) {
  Forget(m_buildings, object);
  for (NPlexa::CTextBoxEx** text : {&m_workers, &m_costs, &m_productInfo, &m_rawInfo, &m_percent, &m_offer})
    Forget(*text, object);
  Forget(m_product, object);
  Forget(m_raw, object);
  Forget(m_down, object);
  Forget(m_up, object);
  Forget(m_caption, object);
  Forget(m_ok, object);
  CBuildingPage::ObjectGone(object);
}

void CBetriebInfo::Setup(NPlexa::CObject* parent) {
  // Nothing loads without a mode, without a town that still exists, or for a business type above
  // 15.
  if (m_mode == MODE_NONE || !m_town.Get() || m_type > 15) return;
  static constexpr const char* kFiles[] = {kOwnFile, kRivalFile, kTradeFile, kTradeFile, kDemolishFile};
  // The range check keeps the mode a valid index into kFiles, in which sale and purchase share one
  // screen.
  if (m_mode < MODE_OWN || m_mode > MODE_DEMOLISH) return;
  if (!SetupFromFile(parent, kFiles[m_mode])) return;
  // Each mode looks up only the controls its screen has and the others stay null, which is why the
  // refresh methods test each pointer.
  switch (m_mode) {
    case MODE_OWN: SetupOwn(); break;
    case MODE_RIVAL:
      m_caption = FindControl<NPlexa::CTextBox>("BIG_Caption", "CTextBox");
      m_buildings = FindControl<NPlexa::CTextBox>("BIG_BetriebeTxt", "CTextBox");
      m_workers = FindControl<NPlexa::CTextBoxEx>("BIG_ArbeiterTxt", "CTextBoxEx");
      break;
    case MODE_SELL:
    case MODE_BUY:
      m_caption = FindControl<NPlexa::CTextBox>("BIS_Caption", "CTextBox");
      m_caption->SetText(BusinessName(m_type));
      m_offer = FindControl<NPlexa::CTextBoxEx>("BIS_VerkaufsText", "CTextBoxEx");
      m_ok = FindControl<NPlexa::CButton>("BIS_Ok", "CButton");
      m_ok->ConnectClicked([this] { OnOk(); });
      break;
    // The demolition text is set once here, because Update has no refresh for this mode; a farm's
    // field house gets its own text.
    case MODE_DEMOLISH: {
      m_caption = FindControl<NPlexa::CTextBox>("BID_Caption", "CTextBox");
      m_caption->SetText(BusinessName(m_type));
      m_offer = FindControl<NPlexa::CTextBoxEx>("BID_VerkaufsText", "CTextBoxEx");
      const CHouse* house = FindHouse();
      m_offer->SetText(KeyText(house && IsFieldBusiness(*house) ? "IDCV_BID_SUPER_ABREISSEN" : "IDCV_BID_ABREISSEN"));
      m_ok = FindControl<NPlexa::CButton>("BID_Ok", "CButton");
      m_ok->ConnectClicked([this] { OnOk(); });
      break;
    }
    default: break;
  }
}

void CBetriebInfo::SetupOwn() {
  m_buildings = FindControl<NPlexa::CTextBox>("BIO_BetriebeTxt", "CTextBox");
  m_workers = FindControl<NPlexa::CTextBoxEx>("BIO_ArbeiterTxt", "CTextBoxEx");
  m_costs = FindControl<NPlexa::CTextBoxEx>("BIO_KostenTxt", "CTextBoxEx");
  m_productInfo = FindControl<NPlexa::CTextBoxEx>("BIO_Ware1Info", "CTextBoxEx");
  m_rawInfo = FindControl<NPlexa::CTextBoxEx>("BIO_Ware2Info", "CTextBoxEx");
  m_product = FindControl<NPlexa::CStatic>("BIO_Ware1", "CStatic");
  m_raw = FindControl<NPlexa::CStatic>("BIO_Ware2", "CStatic");
  m_percent = FindControl<NPlexa::CTextBoxEx>("BIO_AuslastungTxt", "CTextBoxEx");
  m_down = FindControl<CIconButton>("BIO_AuslastungBtn_Dec", CIconButton::StaticClassName().c_str());
  m_up = FindControl<CIconButton>("BIO_AuslastungBtn_Inc", CIconButton::StaticClassName().c_str());
  m_caption = FindControl<NPlexa::CTextBox>("BIO_Caption", "CTextBox");
  m_down->ConnectClicked([this] { OnWorkforceDown(); });
  m_up->ConnectClicked([this] { OnWorkforceUp(); });
  // Both buttons repeat while held, so holding one walks the percentage in steps of kPercentStep.
  for (CIconButton* button : {m_down, m_up}) {
    button->Repeat(true);
    button->RepeatRate(kRepeatRate);
    button->RepeatDelay(kRepeatDelay);
  }
  m_product->LoadAnimation(GoodsAnimation(m_type));
  const uint8_t raw = NProduction::GetRawGoods(m_type);
  // With a raw material its icon is loaded and the full layout is kept; without one, Compact
  // removes the raw line.
  if (raw < kNoRawMaterial) {
    m_raw->LoadAnimation(GoodsAnimation(raw));
    return;
  }
  Compact();
}

// Hides the raw line and its frame, then shifts two groups by one offset each so that their
// spacing is kept. The product group moves by the offset from the product icon to the first
// posider, and the workforce group by the offset from the fifth decoration to the second posider.
// With the icon at (40,120) and the posider at (40,150), d0 is (0,30), so the icon, its info text
// and the second decoration each move 30 down.
void CBetriebInfo::Compact() {
  CDrawable* frame = FindControl("BIO_Ware2_Frame", "CStatic");
  CDrawable* posider0 = FindControl("BIO_Posider0", "CDrawable");
  CDrawable* posider1 = FindControl("BIO_Posider1", "CDrawable");
  CDrawable* decoration2 = FindControl("BIO_Noname_02", "CStatic");
  CDrawable* decoration5 = FindControl("BIO_Noname_05", "CStatic");
  CDrawable* label6 = FindControl("BIO_Noname_06", "CTextBox");
  m_raw->Show(false);
  m_rawInfo->Show(false);
  frame->Show(false);
  const NPlexa::CPoint d0 = posider0->Pos() - m_product->Pos();
  const NPlexa::CPoint d1 = posider1->Pos() - decoration5->Pos();
  for (CDrawable* d : {static_cast<CDrawable*>(m_product), static_cast<CDrawable*>(m_productInfo), decoration2})
    Move(d, d0);
  for (CDrawable* d : {decoration5, static_cast<CDrawable*>(m_percent), label6, static_cast<CDrawable*>(m_down),
                       static_cast<CDrawable*>(m_up)})
    Move(d, d1);
}

// The office is written out even when null, so a caller can tell a missing office from a missing
// enterprise; the first enterprise of the page's type in the office's list is returned.
CEnterprise* CBetriebInfo::FindEnterprise(CHaendlerHandle trader, CKontor** office) const {
  CKontor* kontor = FindKontor(trader, m_town);
  if (office) *office = kontor;
  if (!kontor) return nullptr;
  for (CEnterprise* e = kontor->GetEnterprises().GetFirst(); e; e = e->GetNext())
    if (e->GetKind() == m_type) return e;
  return nullptr;
}

// Nothing is written while the page is hidden, and modes -1 and 4 have no live figures.
void CBetriebInfo::Update() {
  if (!IsShown()) return;
  switch (m_mode) {
    case MODE_OWN: RefreshOwn(); break;
    case MODE_RIVAL: RefreshRival(); break;
    case MODE_SELL:
    case MODE_BUY: RefreshOffer(); break;
    default: break;
  }
}

namespace {
// Buildings of the enterprise: those standing (its jobs by the workers a building takes) and
// all with those under way.
struct SBuildings {
  int32_t standing = 0, all = 0;
};
// Standing buildings come from the jobs by integer division: a capacity of 25 with 10 workers a
// building gives 2 standing, and 1 pending makes 3 in all. A type with no workers per building
// counts 0 standing, which also avoids a division by zero.
SBuildings CountBuildings(const CEnterprise& e) {
  const uint8_t perBuilding = NProduction::GetWorkersPerEnterprise(e.GetKind());
  SBuildings b;
  b.standing = perBuilding ? e.GetCapacity() / perBuilding : 0;
  b.all = b.standing + e.GetPending();
  return b;
}

// Stock is counted in units; dividing by the barrel size gives barrels with a fraction, so one and
// a half barrel sizes show as 1.5.
float Barrels(int64_t amount) { return float(double(amount) / double(NGoods::GetBarrelSize())); }
}  // namespace

// The enterprise, the office and the town are all needed; if any is missing, the page keeps its
// last figures.
void CBetriebInfo::RefreshOwn() {
  CKontor* office = nullptr;
  const CEnterprise* e = FindEnterprise(GetPlayerHandle(), &office);
  const CStadt* town = m_town.Get();
  if (!e || !office || !town) return;
  const SBuildings b = CountBuildings(*e);
  if (m_buildings) m_buildings->SetText(RelationText(b.standing, b.all));
  if (m_workers) m_workers->SetText(RelationText(e->GetWorkers(), e->GetCapacity()));
  const int64_t wages = CKontor::Wages(town, e->GetWorkers());
  // Daily costs are the upkeep of every building, standing or pending, plus wages: 3 buildings and
  // 420 in wages give 150 + 420 = 570. The sum is built in 64 bits and capped at INT32_MAX before
  // it is narrowed.
  if (m_costs) m_costs->SetText(FormatGold(int32_t(std::min<int64_t>(int64_t{b.all} * kUpkeep + wages, INT32_MAX)), false));
  const std::u16string& plus = GetTextCache().symbols[INTEXT_PLUS];
  const std::u16string& minus = GetTextCache().symbols[INTEXT_MINUS];
  const CWarenLager& store = office->GetStore();
  const int64_t production = store.GetDailyProduction(m_type);
  if (m_productInfo)
    m_productInfo->SetText(KeyText("IDCV_BIO_PRODUKTION", {FormatBarrels(store.GetUnits(m_type), false), plus,
                                                         FormatBarrelsDecimal(Barrels(production), 1)}));
  // raw starts at the no-raw value, so the raw line is written only when GetRawMaterialNeed yields
  // a goods type below it.
  uint8_t raw = kNoRawMaterial;
  int64_t need = 0;
  e->GetRawMaterialNeed(production, raw, need);
  if (raw < kNoRawMaterial && m_rawInfo)
    m_rawInfo->SetText(
        KeyText("IDCV_BIO_PRODUKTION", {FormatBarrels(store.GetUnits(raw), false), minus, FormatBarrelsDecimal(Barrels(need), 1)}));
  ShowPercent(e->GetPercent());
  if (m_caption) m_caption->SetText(BusinessName(m_type));
}

// A rival's page shows the total of its buildings, pending ones included, rather than standing
// against all.
void CBetriebInfo::RefreshRival() {
  const CEnterprise* e = FindEnterprise(m_owner, nullptr);
  if (!e) return;
  if (m_buildings) m_buildings->SetText(FormatNumber(CountBuildings(*e).all, true));
  if (m_workers) m_workers->SetText(RelationText(e->GetWorkers(), e->GetCapacity()));
  if (m_caption) m_caption->SetText(BusinessName(m_type));
}

// A sale shows the house's value and leaves the OK button as it was loaded. A purchase needs both
// the town's licence and a player office there; otherwise the page shows the hint and hides OK.
void CBetriebInfo::RefreshOffer() {
  const CHouse* house = FindHouse();
  const CStadt* town = m_town.Get();
  if (!house || !town || !m_offer) return;
  const bool field = IsFieldBusiness(*house);
  if (m_mode == MODE_SELL) {
    m_offer->SetText(
        KeyText(field ? "IDCV_BIS_SUPER_VERKAUFEN" : "IDCV_BIS_VERKAUFEN", {FormatGold(town->GetHouseValue(m_house), true)}));
    return;
  }
  const bool mayBuy = town->GetTradeCounter().HoldsLicence() && FindKontor(GetPlayerHandle(), m_town);
  if (mayBuy)
    m_offer->SetText(KeyText(field ? "IDCV_BIS_SUPER_KAUFEN" : "IDCV_BIS_KAUFEN", {FormatGold(town->GetHousePrice(m_house), true)}));
  else
    m_offer->SetText(KeyText("IDCV_GEBAEUDEKAUF_HINWEIS"));
  OfferOk(m_ok, mayBuy);
}

void CBetriebInfo::ShowPercent(uint8_t percent) {
  if (m_percent) m_percent->SetText(KeyText("IDCV_BIO_AUSLASTUNG", {FormatNumber(percent, true)}));
}

// The new percentage is capped at 100: 97 steps up to 100, not 102.
void CBetriebInfo::OnWorkforceUp() {
  CEnterprise* e = FindEnterprise(GetPlayerHandle(), nullptr);
  if (!e || e->GetPercent() >= 100) return;
  e->SetPercent(std::min(e->GetPercent() + kPercentStep, 100));
  ShowPercent(e->GetPercent());
}

void CBetriebInfo::OnWorkforceDown() {
  CEnterprise* e = FindEnterprise(GetPlayerHandle(), nullptr);
  // Values below one step are left alone so that the unsigned subtraction cannot wrap: 3 stays 3,
  // while 5 goes to 0.
  if (!e || e->GetPercent() < kPercentStep) return;
  e->SetPercent(uint32_t(e->GetPercent() - kPercentStep));
  // The surplus workers left for the town: its offices' figures are counted again.
  const uint8_t percent = e->GetPercent();
  if (CStadt* town = m_town.Get()) town->RecountHousing();
  ShowPercent(percent);
}

// OK needs the house, the player and the town. A sale is booked at the house's value and a
// purchase at its price. A failed trade returns without a signal; a completed one refreshes the
// page and emits changed so that the game menu fills the window again.
void CBetriebInfo::OnOk() {
  const CHouse* house = FindHouse();
  const CStadt* town = m_town.Get();
  if (!house || !GetPlayerHandle().Get() || !town) return;
  if (m_mode == MODE_DEMOLISH) {
    DemolishHouse();
    return;
  }
  const int32_t price = m_mode == MODE_SELL ? town->GetHouseValue(m_house) : town->GetHousePrice(m_house);
  if (!TradeHouse(price)) return;
  Update();
  m_changed.emit();
}
