/*
 * Drives the trade routes page. Setup loads the page's screen and three hidden parts placed at
 * marker controls, builds the convoy card on the upper part and binds the slider, detail buttons
 * and texts. Update matches the card's convoys to the player's convoys with an active route, keeps
 * the slider's range and position on the card shown, and FillFigures writes the route's figures
 * and, for the chosen detail mode, the open panel's texts. ApplyDataShortage and
 * ApplyNothingToShow remember their last state in m_shortage and m_nothing, kUnapplied until first
 * applied, and only show or hide controls when it changes. The minimap is set to mode 2 to draw
 * the chosen route and returned to mode 1 on hide or close when it was in mode 1 at Setup.
 */
#include "Frontend2D/Logbook/HandelsroutenPage.h"

#include <algorithm>
#include <vector>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/KonvoiAuswahl.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Frontend2D/Ingame/GameMenuParts.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/InterfaceBar.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "Simulation/Welt.h"
#include "Simulation/WorldTexts.h"
#include "kestrand/Core.h"
#include "plexa/Button.h"
#include "plexa/Slider.h"
#include "plexa/StringManager.h"
#include "plexa/TTipManager.h"
#include "plexa/TextBoxEx.h"

namespace {
using Figure = CAutoTradeLogic;
// The period index every circuit figure on this page is read for.
constexpr uint8_t kLast = CAutoTradeLogic::kPrevious;
// Game ticks per day: a duration in ticks divided by this gives whole days, so 600 ticks are 2
// days.
constexpr uint32_t kTicksPerDay = 256;

std::u16string Keyed(const char* key, std::vector<std::u16string> args = {}) {
  return NPlexa::g_pStringMgr->Format(key, args);
}

template <class T>
T* Named(const char* format, int index, const char* className) {
  return FindControl<T>(FormatText(format, index), className);
}

// The control of that name, which must be there when its state is applied.
NPlexa::CDrawable* Required(const std::string& name) {
  // Throws instead of returning null, so callers can use the result directly.
  NPlexa::CDrawable* d = FindAnyControl(name);
  if (!d) ThrowControlMissing(name);
  return d;
}

// Null when the convoy has no route; every caller checks.
const CAutoTradeLogic* RouteOf(const CKonvoi& convoy) { return convoy.FindAutoTradeRoute(); }
}  // namespace

CHandelsroutenPage::CHandelsroutenPage() = default;

CHandelsroutenPage::~CHandelsroutenPage() = default;

// The detail the player chose last, for the program run: the page opens on it in any game, and
// nothing of the game depends on it.
uint8_t& CHandelsroutenPage::DetailMode() {
  // A function-local static, so the choice outlives Close and the next Setup opens on it.
  static uint8_t mode = kDetailNone;
  return mode;
}

// Null when no game menu has been set, it has no interface bar, or the bar has no map panel.
CBarMapPanel* CHandelsroutenPage::Map() const {
  CInterfaceBar* bar = m_menu ? m_menu->GetInterfaceBar() : nullptr;
  return bar ? bar->GetMapPanel() : nullptr;
}

NPlexa::CDrawable* CHandelsroutenPage::CreatePart(const char* file, const char* marker) {
  // Loaded hidden; whether it shows is decided later by FillFigures, ApplyDetailMode and
  // ApplyNothingToShow.
  NPlexa::CDrawable* part = LoadHiddenScreen(file, GetScreen());
  part->SetPos(Required(marker)->Pos());
  return part;
}

void CHandelsroutenPage::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kScreenFile);
  // Both detail panels sit on the same marker, so ApplyDetailMode shows at most one of them.
  m_goodsDetail = CreatePart(kGoodsDetailFile, "LOH_UntererTeil");
  m_convoyDetail = CreatePart(kConvoyDetailFile, "LOH_UntererTeil");
  m_upper = CreatePart(kUpperFile, "LOH_ObererTeil");

  // The page owns the card and sets it up inside the upper part.
  m_chooser = std::make_unique<CKonvoiAuswahl>();
  m_chooser->Setup(m_upper);
  m_chooser->SignalSelection().connect(sigc::mem_fun(*this, &CHandelsroutenPage::OnConvoySelected));
  m_chooser->SignalClicked().connect(sigc::mem_fun(*this, &CHandelsroutenPage::OnConvoyActivated));
  m_chooser->Show(true);
  m_chooser->SetPos(Required("LOH_KonvoiChoise_Posider")->Pos());

  m_slider = FindControl<NPlexa::CSlider>("LOH_KonvoiChoise_Slider", "CSlider");
  m_slider->SignalValueChanged().connect(sigc::mem_fun(*this, &CHandelsroutenPage::OnSliderMoved));
  m_goodsButton = FindControl<NPlexa::CButton>("LOH_Warendetails", "CButton");
  m_convoyButton = FindControl<NPlexa::CButton>("LOH_KonvoiDetails", "CButton");
  m_goodsButton->ConnectClicked([this] { OnGoodsDetailClicked(); });
  m_convoyButton->ConnectClicked([this] { OnConvoyDetailClicked(); });
  m_goodsButton->ToFront();
  m_convoyButton->ToFront();

  for (int i = 0; i < 8; ++i) m_goodsTexts[i] = Named<NPlexa::CTextBoxEx>("LOH_Txt_%02d", i, "CTextBoxEx");
  for (int i = 0; i < 5; ++i) m_convoyTexts[i] = Named<NPlexa::CTextBoxEx>("LOH_D2_Val_%02d", i, "CTextBoxEx");
  for (int i = 0; i < 4; ++i) m_results[i] = Named<NPlexa::CTextBoxEx>("LOH_Result_%02d", i, "CTextBoxEx");
  for (int i = 0; i < 3; ++i) m_routeValues[i] = Named<NPlexa::CTextBox>("LOH_Route_Values_%02d", i, "CTextBox");
  m_warn = FindControl("LOH_Warn", "CStatic");
  m_warnSymbol = FindControl("LOH_WarnSymbol", "CStatic");
  m_warnText = FindControl<NPlexa::CTextBoxEx>("LOH_WarnText", "CTextBoxEx");
  m_warn->SetTTip(NPlexa::DEFAULT_TTIP_GROUP, NPlexa::g_pStringMgr->GetText("IDT_LOH_WARNUNG"));
  // Warnings, buttons and the warning icon stand over the detail panels made after them.
  for (NPlexa::CDrawable* d : {m_warn, m_warnSymbol, static_cast<NPlexa::CDrawable*>(m_warnText)}) d->ToFront();

  Update();
  CBarMapPanel* map = Map();
  // Read before the first convoy is chosen, since showing a route through ShowRoute sets mode 2.
  m_minimapWasMode1 = map && map->GetMapMode() == 1;
  m_chooser->SelectFirst();
}

void CHandelsroutenPage::Close() {
  if (m_minimapWasMode1)
    if (CBarMapPanel* map = Map()) map->SetMapMode(1);
  ResetControls();
  CBaseControl::Close();
}

void CHandelsroutenPage::ResetControls() {
  // The card is closed before it is destroyed.
  if (m_chooser) {
    m_chooser->Close();
    m_chooser.reset();
  }
  // Takes the chosen route off the minimap.
  if (CBarMapPanel* map = Map()) map->ShowConvoyRoute(false, kNoRouteColour);
  m_slider = nullptr;
  m_goodsButton = m_convoyButton = nullptr;
  m_goodsTexts.fill(nullptr);
  m_convoyTexts.fill(nullptr);
  m_results.fill(nullptr);
  m_routeValues.fill(nullptr);
  m_goodsDetail = m_convoyDetail = m_upper = nullptr;
  m_warn = m_warnSymbol = nullptr;
  m_warnText = nullptr;
  // Back to kUnapplied so the next Setup applies both states afresh instead of skipping on a stale
  // cached value.
  m_shortage = m_nothing = kUnapplied;
  CBaseControl::ResetControls();
}

void CHandelsroutenPage::ObjectGone(NPlexa::CObject* object) {
  Forget(m_slider, object);
  Forget(m_goodsButton, object);
  Forget(m_convoyButton, object);
  for (auto& t : m_goodsTexts) Forget(t, object);
  for (auto& t : m_convoyTexts) Forget(t, object);
  for (auto& t : m_results) Forget(t, object);
  for (auto& t : m_routeValues) Forget(t, object);
  Forget(m_goodsDetail, object);
  Forget(m_convoyDetail, object);
  Forget(m_upper, object);
  Forget(m_warn, object);
  Forget(m_warnSymbol, object);
  Forget(m_warnText, object);
  CBaseControl::ObjectGone(object);
}

// Null with no card or when the card's current handle no longer resolves.
CKonvoi* CHandelsroutenPage::ChosenConvoy() const { return m_chooser ? m_chooser->Current().Get() : nullptr; }

void CHandelsroutenPage::ShowRoute(CConvoyHandle convoy) {
  CBarMapPanel* map = Map();
  if (!map) return;
  // Mode 2 is the mode the route is drawn in; Close and OnHide return it to mode 1 if it was so at
  // Setup.
  map->SetMapMode(2);
  map->SetRouteConvoy(convoy);
  map->ShowConvoyRoute(true, kRouteColour);
}

void CHandelsroutenPage::OnShow() {
  // Draws the chosen convoy's route again when the page is shown once more.
  if (CKonvoi* convoy = ChosenConvoy()) ShowRoute(convoy->GetHandle());
}

void CHandelsroutenPage::OnHide() {
  CBarMapPanel* map = Map();
  if (!map) return;
  if (m_minimapWasMode1) map->SetMapMode(1);
  // The route is taken off only while the card exists, between Setup and ResetControls.
  if (m_chooser) map->ShowConvoyRoute(false, kNoRouteColour);
}

void CHandelsroutenPage::Update() {
  if (!IsShown() || !m_chooser) return;
  // Convoys that went or whose route was switched off leave the card.
  std::vector<CConvoyHandle> gone;
  // Gone handles are gathered first and removed afterwards, so the candidate list does not change
  // while it is walked.
  for (CConvoyHandle handle : m_chooser->Candidates()) {
    const CKonvoi* convoy = handle.Get();
    if (!convoy || !convoy->HasActiveAutoTradeRoute()) gone.push_back(handle);
  }
  for (CConvoyHandle handle : gone) m_chooser->RemoveKonvoi(handle);
  // Newly routed ones come last, so the order the player steps through stays.
  if (const CHaendler* player = GetPlayerHandle().Get())
    for (CConvoyHandle handle : player->GetConvoys()) {
      const CKonvoi* convoy = handle.Get();
      if (convoy && convoy->HasActiveAutoTradeRoute()) m_chooser->AddKonvoi(handle.GetValue());
    }
  CKonvoi* convoy = ChosenConvoy();
  // With no convoy to show, the page switches to the no-problems image and message and writes no
  // figures.
  if (!convoy) {
    ApplyNothingToShow(true);
    return;
  }
  ApplyNothingToShow(false);
  m_chooser->Update();
  // The slider spans 0 to count − 1, held at 0 for an empty card: 4 convoys give 0..3. It is reset
  // only when the range differs.
  const int maximum = std::max<int>(0, static_cast<int>(m_chooser->Candidates().size()) - 1);
  if (m_slider && (m_slider->Min() != 0 || m_slider->Max() != maximum)) m_slider->SetRange(0, maximum);
  // The slider stands at the card shown, also after a convoy before it left.
  const auto& offered = m_chooser->Candidates();
  const auto shown = std::find(offered.begin(), offered.end(), m_chooser->Current());
  if (m_slider && shown != offered.end() && m_slider->Value() != shown - offered.begin())
    m_slider->SetValue(static_cast<int>(shown - offered.begin()));
  FillFigures(*convoy);
  UpdateWarning();
}

// An amount of 0 or less, or a tick of -1, shows the amount alone. Otherwise the days since the
// tick: now 5000 and tick 4200 give 800 / 256 = 3 days; 0 or 1 day uses the one-day text.
std::u16string CHandelsroutenPage::LastCostText(int32_t amount, int32_t tick, uint32_t now) {
  if (amount <= 0 || tick == -1) return FormatGold(amount, false);
  const uint32_t days = (now - static_cast<uint32_t>(tick)) / kTicksPerDay;
  if (days <= 1) return Keyed("IDCV_LOH_REPCOST_1DAY", {FormatGold(amount, false)});
  return Keyed("IDCV_LOH_REPCOST", {FormatGold(amount, false), FormatNumber(static_cast<int32_t>(days), true)});
}

void CHandelsroutenPage::FillFigures(CKonvoi& convoy) {
  if (CBarMapPanel* map = Map()) map->BuildConvoyRoute();
  const CAutoTradeLogic* route = RouteOf(convoy);
  if (!route) return;
  // Without valid statistics both panels close, DetailMode is reset to none for every later page
  // as well, the buttons are disabled and the data shortage state is shown.
  const bool circuit = route->IsStatisticsValid();
  if (DetailMode() != kDetailNone && circuit) {
    ApplyDetailMode(DetailMode());
  } else {
    m_goodsDetail->Show(false);
    m_convoyDetail->Show(false);
    DetailMode() = kDetailNone;
    m_goodsButton->SetChecked(false);
    m_convoyButton->SetChecked(false);
    UpdateWarning();
  }
  m_goodsButton->Enable(circuit);
  m_convoyButton->Enable(circuit);
  ApplyDataShortage(!circuit);

  m_routeValues[0]->SetText(Keyed("IDCV_LOH_KAPAZITAET", {FormatNumber(convoy.GetLoad(), true),
                                                          FormatNumber(convoy.GetCargoCapacity(), true)}));
  m_routeValues[1]->SetText(FormatNumber(route->GetStationCount(), true));
  // Whole days of the last circuit: 300 ticks give 1 and the singular text, 200 ticks give 0 and
  // the plural text with 0.
  const int32_t days = route->GetFigure(Figure::kTicks, kLast) / int32_t{kTicksPerDay};
  m_routeValues[2]->SetText(days == 1 ? Keyed("IDCV_LOH_REISE_TAG")
                                      : Keyed("IDCV_LOH_REISE_TAGE", {FormatNumber(days, true)}));
  // Results and panel texts need valid statistics; ApplyDataShortage has hidden the result boxes
  // otherwise.
  if (!circuit) return;
  const int32_t results[4] = {route->GetLastTradeBalance(), route->GetLastOfficeBalance(), route->GetLastCosts(),
                              route->GetLastProfit()};
  for (int i = 0; i < 4; ++i) m_results[i]->SetText(FormatGold(results[i], false));

  if (DetailMode() == kDetailGoods) {
    const Figure::EFigure gold[4] = {Figure::kPurchases, Figure::kSales, Figure::kTakenValue, Figure::kStoredValue};
    for (int i = 0; i < 4; ++i) m_goodsTexts[i]->SetText(FormatGold(route->GetFigure(gold[i], kLast), false));
    const Figure::EFigure barrels[3] = {Figure::kLoaded, Figure::kUnloaded, Figure::kCargo};
    for (int i = 0; i < 3; ++i) m_goodsTexts[4 + i]->SetText(FormatBarrels(route->GetFigure(barrels[i], kLast), false));
    // The best fill is in 256ths and becomes a percentage: 192 gives 192 × 100 / 256 = 75.
    m_goodsTexts[7]->SetText(Keyed("IDCV_LOH_MAX_AUSLASTUNG_VALUE",
                                   {FormatPercent(route->GetBestFill(kLast) * 100 / 256),
                                    TownName(route->GetBestFillTown(kLast))}));
  } else if (DetailMode() == kDetailConvoy) {
    const uint32_t now = GetWelt().GetGameTime();
    m_convoyTexts[0]->SetText(FormatGold(route->GetRunningCosts(), false));
    m_convoyTexts[1]->SetText(LastCostText(route->GetLastRepairAmount(), route->GetLastRepairTime(), now));
    m_convoyTexts[2]->SetText(LastCostText(route->GetLastReequipAmount(), route->GetLastReequipTime(), now));
    const std::u16string daily = FormatGold(route->GetProfitPerDay(), false);
    // Whole days the closed circuits took, shown with the profit per day; 0 or 1 day uses the
    // one-day text.
    const int32_t totalDays = route->GetClosedTicks() / int32_t{kTicksPerDay};
    m_convoyTexts[3]->SetText(totalDays <= 1 ? Keyed("IDCV_LOH_BILANZ_1_TAG", {daily})
                                             : Keyed("IDCV_LOH_BILANZ_1", {FormatNumber(totalDays, true), daily}));
    const int32_t battle = route->GetLastBattleTime();
    // A battle time of 0 or less counts as no battle recorded.
    if (battle <= 0) {
      m_convoyTexts[4]->SetText(Keyed("IDCV_LOH_NO_BATTLE"));
    } else {
      // Whole days since the battle; 0 uses the same-day text.
      const uint32_t since = (now - static_cast<uint32_t>(battle)) / kTicksPerDay;
      m_convoyTexts[4]->SetText(since == 0 ? Keyed("IDCV_LOH_BILANZ_2_TAG")
                                           : Keyed("IDCV_LOH_BILANZ_2", {FormatNumber(static_cast<int32_t>(since), true)}));
    }
  }
}

void CHandelsroutenPage::ApplyDetailMode(uint8_t mode) {
  m_goodsDetail->Show(mode == kDetailGoods);
  m_convoyDetail->Show(mode == kDetailConvoy);
  DetailMode() = mode;
  m_goodsButton->SetChecked(mode == kDetailGoods);
  m_convoyButton->SetChecked(mode == kDetailConvoy);
  UpdateWarning();
}

void CHandelsroutenPage::UpdateWarning() {
  const CKonvoi* convoy = ChosenConvoy();
  if (!convoy || !m_warn) return;
  const CAutoTradeLogic* route = RouteOf(*convoy);
  // No warning while the nothing-to-show state is applied.
  const bool warning = route && route->IsCargoShareHigh() && m_nothing != 1;
  // Symbol and text show only with no panel open; m_warn shows only on the goods panel.
  const bool goods = m_goodsDetail->IsVisible(), details = goods || m_convoyDetail->IsVisible();
  m_warnSymbol->Show(warning && !details);
  m_warnText->Show(warning && !details);
  m_warn->Show(warning && goods && !m_convoyDetail->IsVisible());
}

void CHandelsroutenPage::ApplyDataShortage(bool shortage) {
  // Skips when this state is already applied; the first call always applies because m_shortage
  // starts at kUnapplied.
  if (m_shortage == uint8_t(shortage)) return;
  // The controls LOH_Stuff_06 to LOH_Stuff_09 are shown only when there is data.
  for (int i = 6; i <= 9; ++i) Required(FormatText("LOH_Stuff_%02d", i))->Show(!shortage);
  for (NPlexa::CTextBoxEx* result : m_results) result->Show(!shortage);
  Required("LOH_Datenmangel")->Show(shortage);
  m_shortage = uint8_t(shortage);
}

void CHandelsroutenPage::ApplyNothingToShow(bool nothing) {
  // Skips when this state is already applied; m_nothing starts at kUnapplied, so the first call
  // always applies.
  if (m_nothing == uint8_t(nothing)) return;
  for (NPlexa::CDrawable* d : {m_warnSymbol, static_cast<NPlexa::CDrawable*>(m_warnText), m_warn, m_goodsDetail,
                               m_convoyDetail, m_upper, static_cast<NPlexa::CDrawable*>(m_goodsButton),
                               static_cast<NPlexa::CDrawable*>(m_convoyButton)})
    d->Show(!nothing);
  Required("LOH_NoProblems_Image")->Show(nothing);
  Required("LOH_MsgTxtEx")->Show(nothing);
  m_nothing = uint8_t(nothing);
}

void CHandelsroutenPage::OnConvoySelected(CConvoyHandle convoy) {
  ShowRoute(convoy);
  Update();
}

void CHandelsroutenPage::OnConvoyActivated(CConvoyHandle convoy) {
  CGameScreen* screen = GetGameScreen();
  if (CSelectionManager* selection = screen ? screen->GetSelectionManager() : nullptr) selection->SelectConvoy(convoy);
}

void CHandelsroutenPage::OnSliderMoved(int index) {
  // An index outside the card's convoys is ignored.
  if (!m_chooser || index < 0 || size_t(index) >= m_chooser->Candidates().size()) return;
  m_chooser->SelectIndex(size_t(index));
  // Refills the figures directly instead of calling Update, so the card's convoys are not matched
  // again on a slider move.
  if (CKonvoi* convoy = ChosenConvoy()) FillFigures(*convoy);
}

void CHandelsroutenPage::OnGoodsDetailClicked() {
  // Clicking the button of the open panel closes it; Update then shows the new mode through
  // FillFigures, but only when the route has valid statistics.
  DetailMode() = DetailMode() == kDetailGoods ? kDetailNone : kDetailGoods;
  Update();
}

void CHandelsroutenPage::OnConvoyDetailClicked() {
  DetailMode() = DetailMode() == kDetailConvoy ? kDetailNone : kDetailConvoy;
  Update();
}
