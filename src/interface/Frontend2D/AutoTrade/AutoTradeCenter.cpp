/*
 * Coordinates the autotrade route editor's screens (console, route map, goods selection, manual
 * quantities and captain trade) around one route draft of a convoy. The draft is filled from the
 * convoy's route by LoadDraftFromRoute. The screens edit the draft and report back through sigc
 * signals, and ApplyChanges/ApplyRoute write the draft into the route. m_shownStation and the
 * manual screen's rows point into the draft's records, so those screens are closed before records
 * are rebuilt or removed. The game is paused while the editor is open and resumed once the console
 * and the route map are both closed.
 */
#include "Frontend2D/AutoTrade/AutoTradeCenter.h"

#include <string>

#include "Base/TextFormat.h"
#include "Frontend2D/AutoTrade/AutoHandelConsole.h"
#include "Frontend2D/AutoTrade/AutoHandelKarte.h"
#include "Frontend2D/AutoTrade/AutoHandelWaren.h"
#include "Frontend2D/AutoTrade/AutoHandelWarenAuswahl.h"
#include "Frontend2D/AutoTrade/AutoHandelWarenManuell.h"
#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Drawables/GameStates.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Ingame/GameMenu.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Options.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "Simulation/Towns/Stadt.h"
#include "kestrand/Exception.h"
#include "plexa/StringManager.h"


namespace {
// Closes a screen the centre owns and deletes it.
template <class T>
void CloseAndDelete(T*& screen) {
  // The member is nulled before Close, so a signal that reaches the centre during Close finds no
  // screen and cannot close or delete it a second time. Close is only called when the control has
  // built a screen.
  if (!screen) return;
  T* gone = screen;
  screen = nullptr;
  if (gone->GetScreen()) gone->Close();
  delete gone;
}

// Moving out empties the member for the duration of Close; the screen is deleted when `gone`
// leaves scope.
template <class T>
void CloseAndDelete(std::unique_ptr<T>& screen) {
  if (!screen) return;
  std::unique_ptr<T> gone = std::move(screen);
  if (gone->GetScreen()) gone->Close();
}

// A control without a screen is left where it is; otherwise it is moved to the position its layout
// template gives.
void PlaceAt(CBaseControl& control, const char* layoutTemplate) {
  if (NPlexa::CDrawable* screen = control.GetScreen()) {
    const NPlexa::CPoint pos = GetLayoutPos(layoutTemplate);
    screen->SetPos(pos);
  }
}
}  // namespace

CAutoTradeCenter::CAutoTradeCenter() = default;

CAutoTradeCenter::~CAutoTradeCenter() {
  // The screens' signals reach this centre: they go first.
  CloseAllScreens();
}

// kUnset becomes 0, and any other negative value becomes kAsManyAsPossible. Positive amounts are
// capped at kMaxOrderValue, so an amount above the cap is sent as the cap.
int16_t CAutoTradeCenter::OrderAmount(int32_t amount) {
  if (amount == CAutoTradeDraftGood::kUnset) return 0;
  if (amount < 0) return int16_t(CAutoTradeDraftGood::kAsManyAsPossible);
  return int16_t(amount > kMaxOrderValue ? kMaxOrderValue : amount);
}

// Clamps a price limit into 0..kMaxOrderValue; for example, a negative price becomes 0.
int32_t CAutoTradeCenter::OrderPrice(int32_t price) {
  return price < 0 ? 0 : (price > kMaxOrderValue ? kMaxOrderValue : price);
}

// Throws a CException naming the caller when the draft has no convoy or the convoy has no
// autotrade logic. Callers that accept a missing convoy check GetConvoy first.
CAutoTradeLogic* CAutoTradeCenter::RouteOrThrow(const char* where) const {
  CKonvoi* convoy = m_draft.GetConvoy().Get();
  CAutoTradeLogic* route = convoy ? convoy->GetAutoTradeRoute() : nullptr;
  if (!route) throw CException(0, std::string("CAutoTradeCenter::") + where + " - convoy has no autotrade logic");
  return route;
}

// --- pausing -------------------------------------------------------------------------------

void CAutoTradeCenter::PauseForEditor() {
  // Nothing happens unless the pause option is set.
  if (!GetOptions().Settings().pauseGame) return;
  IMainGameState* game = GetMainGameState();
  // A game the player paused himself stays his to resume.
  if (!game || !game->IsGameRunning()) return;
  game->PauseGame();
  // Records that the editor made this pause, so ResumeAfterEditor only resumes a pause of its own.
  m_pausedGame = true;
}

void CAutoTradeCenter::ResumeAfterEditor() {
  // Only resumes once both the console and the route map are gone; the goods screens do not keep
  // the game paused.
  if (!m_pausedGame || m_console || m_routeMap) return;
  m_pausedGame = false;
  if (IMainGameState* game = GetMainGameState()) game->ResumeGame();
}

// --- the panel's side ----------------------------------------------------------------------

void CAutoTradeCenter::SetConvoy(CConvoyHandle convoy) {
  m_draft.SetConvoy(convoy);
  // Both goods screens are closed before LoadDraftFromRoute replaces the records they point into.
  CloseGoodsSelection();
  // Its rows point into the draft's records, which are made anew.
  CloseManualScreen();
  // Throws before the draft is reloaded when the new convoy has no route logic.
  RouteOrThrow("SetConvoy");
  LoadDraftFromRoute();
  if (m_console) m_console->Fill(m_draft);
  RedrawRouteMap();
  m_draft.SetRebuild(0);
}

void CAutoTradeCenter::OpenEditor() {
  // Reset closes every screen and empties the draft, so the console opens on a blank draft until a
  // convoy is set.
  Reset();
  OpenConsole();
}

void CAutoTradeCenter::OpenConsole() {
  // The console and its signal connections are made once; each later call only refills it and
  // pauses again.
  if (!m_console) {
    m_console = std::make_unique<CAutoHandelConsole>();
    m_console->Setup(nullptr);
    PlaceAt(*m_console, kConsoleTemplate);
    m_console->StationRemoved.connect(sigc::mem_fun(*this, &CAutoTradeCenter::DeleteStation));
    m_console->StationMoved.connect(sigc::mem_fun(*this, &CAutoTradeCenter::OnStationMoved));
    m_console->GoodsButtonClicked.connect(sigc::mem_fun(*this, &CAutoTradeCenter::ToggleCaptainTrade));
    m_console->StationSelected.connect(sigc::mem_fun(*this, &CAutoTradeCenter::OnStationSelected));
    m_console->StationDeselected.connect(sigc::mem_fun(*this, &CAutoTradeCenter::CloseGoodsSelection));
    m_console->StationEditRefused.connect(sigc::hide_return(sigc::mem_fun(*this, &CAutoTradeCenter::RefuseStationEdit)));
  }
  m_console->Fill(m_draft);
  PauseForEditor();
}

void CAutoTradeCenter::OpenRouteMap(bool editable) {
  CloseCaptainTrade();
  CloseGoodsSelection();
  CloseManualScreen();
  PauseForEditor();
  // Even with the map already open, the goods screens are closed and the pause is requested.
  if (m_routeMap) return;
  m_routeMap = new CAutoHandelKarte();
  m_routeMap->Setup(nullptr);
  PlaceAt(*m_routeMap, kMapTemplate);
  m_routeMap->CreateTooltip();
  m_routeMap->TownClicked.connect(sigc::mem_fun(*this, &CAutoTradeCenter::OnMapTownClicked));
  m_routeMap->DeleteLastClicked.connect(sigc::mem_fun(*this, &CAutoTradeCenter::OnDeleteLastStation));
  m_routeMap->SetEditable(editable);
  RedrawRouteMap();
}

void CAutoTradeCenter::CloseRouteMap() {
  if (!m_routeMap) return;
  CloseAndDelete(m_routeMap);
  ResumeAfterEditor();
}

void CAutoTradeCenter::ConnectRouteMapClose(const sigc::slot<void()>& slot) {
  if (m_routeMap) m_routeMap->ConnectCloseRequest(slot);
}

void CAutoTradeCenter::RedrawRouteMap() {
  if (m_routeMap) m_routeMap->DrawRoute(m_draft.Towns());
}

void CAutoTradeCenter::ActivateCurrentRoute(bool on) {
  // Switching on is refused for a draft with no stations; switching off is always passed on.
  if (on && m_draft.StationCount() == 0) return;
  if (!m_draft.GetConvoy().Get()) return;
  RouteOrThrow("ActivateCurrentRoute")->SetActive(on, 0);
}

void CAutoTradeCenter::Undo() {
  CloseCaptainTrade();
  CloseRouteMap();
  CloseManualScreen();
  CloseGoodsSelection();
  if (!m_draft.GetConvoy().Get()) return;
  // Clears the convoy's route itself and then reloads the draft from it, so the console and map
  // show the cleared route.
  RouteOrThrow("Undo")->ClearRoute();
  LoadDraftFromRoute();
  if (m_console) m_console->Fill(m_draft);
  RedrawRouteMap();
}

void CAutoTradeCenter::Update() {
  if (!m_console || !m_draft.GetConvoy().Get()) return;
  const CAutoTradeLogic* route = RouteOrThrow("Update");
  const uint8_t current = route->GetCurrentStation();
  // The console highlights the route's current station only while the route runs and its index
  // lies within the draft; -1 removes the highlight.
  const bool shown = route->IsActive() && current < m_draft.StationCount();
  m_console->SelectStation(shown ? m_draft.Stations()[current]->id : -1);
}

void CAutoTradeCenter::Reset() {
  CloseAllScreens();
  m_draft.Clear();
}

void CAutoTradeCenter::CloseAllScreens() {
  CloseCaptainTrade();
  CloseRouteMap();
  CloseManualScreen();
  CloseGoodsSelection();
  // The console goes after the goods screens, and ResumeAfterEditor runs last, once it and the map
  // are both gone.
  CloseAndDelete(m_console);
  ResumeAfterEditor();
}

// --- draft and route -----------------------------------------------------------------------

void CAutoTradeCenter::LoadDraftFromRoute() {
  // The convoy handle is kept across Clear and set again after LoadFromRoute. A convoy without a
  // route leaves an empty draft that still has its convoy.
  const CConvoyHandle convoy = m_draft.GetConvoy();
  m_draft.Clear();
  m_draft.SetConvoy(convoy);
  if (const CKonvoi* k = convoy.Get())
    if (const CAutoTradeLogic* route = k->FindAutoTradeRoute()) {
      m_draft.LoadFromRoute(*route);
      m_draft.SetConvoy(convoy);
    }
}

void CAutoTradeCenter::ApplyChanges(int32_t rebuild) {
  // Returns while a rebuild is in progress, so nested calls from signals during a rebuild do
  // nothing. A non-rebuild call stores 0 and is not guarded.
  if (m_draft.GetRebuild()) return;
  m_draft.SetRebuild(uint8_t(rebuild != 0));
  try {
    ApplyRoute();
  } catch (...) {
    // The flag is cleared on failure too; otherwise every later ApplyChanges would return at once.
    m_draft.SetRebuild(0);
    throw;
  }
  m_draft.SetRebuild(0);
}

void CAutoTradeCenter::ApplyRoute() {
  if (!m_draft.GetConvoy().Get()) return;
  CAutoTradeLogic* route = RouteOrThrow("ApplyRoute");
  // A rebuild stops the route with kStopEdited and does not restart it here. Only a running route
  // whose edit needs no rebuild is switched on again at the end.
  const bool restart = route->IsActive() && !m_draft.GetRebuild();
  if (m_draft.GetRebuild()) {
    // The reequip setting is read before ClearRoute and written back after it.
    const bool reequip = route->GetReequip();
    route->SetActive(false, CAutoTradeLogic::kStopEdited);
    route->ClearRoute();
    route->SetReequip(reequip);
    for (const auto& station : m_draft.Stations()) route->AddStation(station->town);
  }
  for (const CAutoTradeDraftGood& good : m_draft.RouteGoods()) route->SetGoodEnabled(uint8_t(good.good), !good.excluded);
  const auto& stations = m_draft.Stations();
  for (size_t i = 0; i < stations.size(); ++i) {
    // Draft station i is written into route station i; this depends on the rebuild having added
    // the stations in the draft's order.
    CAutoTradeStation* target = route->GetStation(uint8_t(i));
    // A town the route refused: the rest is not applied and the route stays off.
    if (!target) return;
    const CAutoTradeDraftStation& station = *stations[i];
    target->SetRepair(station.mode == CAutoTradeDraftStation::kModeRepair);
    target->SetSkip(station.mode == CAutoTradeDraftStation::kModeSkip);
    for (const CAutoTradeDraftGood* record : station.automaticList)
      target->SetGoodState(uint8_t(record->good), AUTOTRADE_GOOD_AUTOMATIC, route->GetGoodsMask());
    for (const CAutoTradeDraftGood* record : station.excludedList)
      target->SetGoodState(uint8_t(record->good), AUTOTRADE_GOOD_EXCLUDED, 0);
    // A good that gets its first order joins the end of the ordered goods: each is put at its
    // place in the list, so the route trades them in the order the editor shows.
    uint8_t position = 0;
    for (const CAutoTradeDraftGood* record : station.orderedList) {
      const uint8_t good = uint8_t(record->good);
      // Each side is either a market order with a price limit or a transfer to or from the office
      // without one.
      if (record->unloadAtMarket)
        target->SetUnloadOrder(good, OrderAmount(record->unloadAmount), OrderPrice(record->unloadPrice));
      else
        target->SetUnloadToOffice(good, OrderAmount(record->unloadAmount));
      if (record->loadAtMarket)
        target->SetLoadOrder(good, OrderAmount(record->loadAmount), OrderPrice(record->loadPrice));
      else
        target->SetLoadFromOffice(good, OrderAmount(record->loadAmount));
      target->MoveGood(good, position++);
    }
  }
  if (restart) route->SetActive(true, 0);
}

// --- stations ------------------------------------------------------------------------------

bool CAutoTradeCenter::RefuseStationEdit() {
  // Editing is allowed when no stations are hidden. Otherwise the edit is refused, and a message
  // shows the total count; for example, 3 shown and 2 hidden stations give 5.
  if (m_draft.HiddenStations() == 0) return false;
  if (m_gameMenu) {
    const size_t stations = m_draft.StationCount() + m_draft.HiddenStations();
    const std::u16string text =
        NPlexa::g_pStringMgr->Format("IDCV_AHC_STATIONEN_FEST_TXT", {FormatNumber(int32_t(stations), true)});
    if (CGenericDialog* box =
            m_gameMenu->ShowMessageBox(NPlexa::g_pStringMgr->GetText("IDCV_AHC_STATIONEN_FEST_HDR"), text, true, false)) {
      CGameMenu* menu = m_gameMenu;
      // The box is closed through CloseMessageBoxLater because the request comes from the box's
      // own button callback.
      box->AddButton(2, NPlexa::g_pStringMgr->GetText("IDCV_OK"), true, [menu, box] { menu->CloseMessageBoxLater(box); });
    }
  }
  return true;
}

void CAutoTradeCenter::OnMapTownClicked(CStadtHandle town) {
  if (RefuseStationEdit()) return;
  // A full draft takes no further stations.
  if (m_draft.StationCount() >= CAutoTradeRouteDraft::kMaxStations) return;
  // Only a town the route can sail for becomes a station.
  if (!town.Get()) return;
  CAutoTradeDraftStation* station = m_draft.AddStation(m_draft.NextFreeId(), town, true);
  if (!station) return;
  // The first station of a route is set to repair mode.
  if (m_draft.StationCount() == 1) station->mode = CAutoTradeDraftStation::kModeRepair;
  if (m_console) {
    m_console->AddStation(station->id, town);
    m_console->SetStationMode(station->id, station->mode);
  }
  RedrawRouteMap();
  // Adding a station changes the route's station list, so the route is rebuilt.
  ApplyChanges(1);
}

void CAutoTradeCenter::DeleteStation(int32_t id) {
  if (RefuseStationEdit()) return;
  // When the deleted station is the one shown, the screens holding pointers into its records close
  // before RemoveStation.
  if (m_shownStation && m_shownStation->id == id) {
    CloseGoodsSelection();
    CloseRouteMap();
    CloseManualScreen();
  }
  m_draft.RemoveStation(id);
  if (m_console) m_console->RemoveStation(id);
  RedrawRouteMap();
  ApplyChanges(1);
}

void CAutoTradeCenter::OnDeleteLastStation() {
  if (m_draft.StationCount() > 0) DeleteStation(m_draft.Stations().back()->id);
}

void CAutoTradeCenter::OnStationMoved(int32_t afterId, int32_t movedId) {
  // A move the draft refuses changes nothing. After a move, Update re-highlights the current
  // station because the indices have shifted, and the route is rebuilt.
  if (RefuseStationEdit() || !m_draft.MoveStation(afterId, movedId)) return;
  Update();
  ApplyChanges(1);
}

// --- goods screens -------------------------------------------------------------------------

void CAutoTradeCenter::OnStationSelected(int32_t id) {
  CloseCaptainTrade();
  CloseRouteMap();
  CAutoTradeDraftStation* station = m_draft.FindStation(id);
  if (!station) return;
  // The selection screen is made once and then switched to the chosen station. It opens expanded
  // only when the station has ordered goods, and OnManuellTradeUpdate then builds the quantity
  // rows.
  if (!m_goodsSelection) {
    m_goodsSelection = new CAutoHandelWarenAuswahl();
    m_goodsSelection->Setup(nullptr);
    PlaceAt(*m_goodsSelection, kSelectionTemplate);
    m_goodsSelection->ManualListChanged.connect(sigc::mem_fun(*this, &CAutoTradeCenter::OnManuellTradeUpdate));
    m_goodsSelection->StationModeChanged.connect(sigc::mem_fun(*this, &CAutoTradeCenter::OnTownAction));
    m_goodsSelection->GoodsChanged.connect(sigc::mem_fun(*this, &CAutoTradeCenter::ApplyChanges));
  }
  m_shownStation = station;
  m_goodsSelection->SetStation(*station);
  m_goodsSelection->RefreshModeButtons();
  m_goodsSelection->SetExpanded(!station->orderedList.empty());
  OnManuellTradeUpdate();
}

void CAutoTradeCenter::CloseGoodsSelection() {
  // The pointer is cleared first, so handlers running during the close see no shown station.
  m_shownStation = nullptr;
  CloseAndDelete(m_goodsSelection);
  // The quantities are those of the station shown: they go with it, before its records can.
  CloseManualScreen();
}

void CAutoTradeCenter::CloseManualScreen() {
  CloseAndDelete(m_manual);
}

void CAutoTradeCenter::OnManuellTradeUpdate() {
  if (!m_goodsSelection || !m_shownStation) return;
  CAutoTradeDraftStation& station = *m_shownStation;
  // With no ordered goods the manual screen is closed. Otherwise it is made once, or its town and
  // convoy are updated when it is reused.
  if (station.orderedList.empty()) {
    CloseManualScreen();
    return;
  }
  if (!m_manual) {
    m_manual = new CAutoHandelWarenManuell();
    m_manual->SetConvoy(m_draft.GetConvoy());
    m_manual->SetTown(station.town);
    m_manual->Setup(nullptr);
    PlaceAt(*m_manual, kManualTemplate);
    m_manual->OrdersChanged.connect(sigc::mem_fun(*this, &CAutoTradeCenter::ApplyChanges));
  } else {
    m_manual->SetTown(station.town);
    m_manual->SetConvoy(m_draft.GetConvoy());
  }
  // All rows are removed and then appended again in list order, because each row is added with no
  // `before`.
  m_manual->ResetControls();
  CAutoTradeStation* target = nullptr;
  if (m_draft.GetConvoy().Get())
    target = RouteOrThrow("OnManuellTradeUpdate")->GetStation(uint8_t(m_draft.IndexOf(station.id)));
  uint8_t position = 0;
  for (CAutoTradeDraftGood* record : station.orderedList) {
    m_manual->AddRow(record, nullptr);
    // The route station's goods are moved to the same positions. For an ordered list [A, B, C], A
    // goes to 0, B to 1 and C to 2, so the route trades in the order the rows show.
    if (target) target->MoveGood(uint8_t(record->good), position);
    ++position;
  }
}

void CAutoTradeCenter::OnTownAction(int32_t mode) {
  // The same mode again, or a draft without a convoy, leaves everything unchanged.
  if (!m_shownStation || m_shownStation->mode == mode) return;
  if (!m_draft.GetConvoy().Get()) return;
  m_shownStation->mode = uint8_t(mode);
  if (m_console) m_console->SetStationMode(m_shownStation->id, mode);
  CAutoTradeLogic* route = RouteOrThrow("OnTownAction");
  if (CAutoTradeStation* target = route->GetStation(uint8_t(m_draft.IndexOf(m_shownStation->id)))) {
    target->SetRepair(mode == CAutoTradeDraftStation::kModeRepair);
    target->SetSkip(mode == CAutoTradeDraftStation::kModeSkip);
  }
  // The repair and skip flags are already written, so the changes are applied without a rebuild.
  ApplyChanges(0);
}

void CAutoTradeCenter::OnRouteGoodsChanged(CAutoTradeDraftGood* record) {
  if (!record) return;
  for (const auto& station : m_draft.Stations()) {
    // Each station's own record copies the excluded flag and moves between its automatic and
    // excluded lists. Only the first match is moved, and a record already in the target list stays
    // where it is.
    CAutoTradeDraftGood* own = station->FindGood(record->good);
    if (!own) continue;
    own->excluded = record->excluded;
    DraftGoodsList& from = record->excluded ? station->automaticList : station->excludedList;
    DraftGoodsList& to = record->excluded ? station->excludedList : station->automaticList;
    for (auto it = from.begin(); it != from.end(); ++it)
      if (*it == own) {
        from.erase(it);
        to.push_back(own);
        break;
      }
  }
  // Skipped during a rebuild, which applies the route itself.
  if (!m_draft.GetRebuild()) ApplyRoute();
}

void CAutoTradeCenter::ToggleCaptainTrade() {
  if (m_captainTrade)
    CloseCaptainTrade();
  else
    OpenCaptainTrade();
}

void CAutoTradeCenter::CloseCaptainTrade() {
  // The goods list goes before the captain trade screen, because its screen was set up inside that
  // screen.
  CloseAndDelete(m_captainGoods);
  CloseAndDelete(m_captainTrade);
}

void CAutoTradeCenter::OpenCaptainTrade() {
  CloseGoodsSelection();
  CloseRouteMap();
  CloseManualScreen();
  if (!m_captainTrade) {
    m_captainTrade = std::make_unique<CBaseControl>();
    // The captain trade screen is a plain base control built from its screen file.
    m_captainTrade->SetupFromFile(nullptr, kCaptainTradeFile);
    PlaceAt(*m_captainTrade, kCaptainTradeTemplate);
  }
  if (!m_captainGoods) {
    m_captainGoods = new CAutoHandelWaren();
    m_captainGoods->Setup(m_captainTrade->GetScreen());
    NPlexa::CDrawable* place = FindAnyControl(kCaptainGoodsPlace);
    // A layout without the goods placeholder throws.
    if (!place) ThrowControlMissing(kCaptainGoodsPlace);
    if (NPlexa::CDrawable* screen = m_captainGoods->GetScreen()) screen->SetPos(place->Pos());
    m_captainGoods->GoodToggled.connect(sigc::mem_fun(*this, &CAutoTradeCenter::OnRouteGoodsChanged));
  }
  // The list works directly on the draft's route goods (kGoods records). A click toggles a good,
  // which reaches OnRouteGoodsChanged, and dragging is switched off.
  m_captainGoods->SetGoodsArray(m_draft.RouteGoods().data(), CAutoTradeRouteDraft::kGoods);
  m_captainGoods->m_bToggleOnClick = true;
  m_captainGoods->SetDragEnabled(false);
}
