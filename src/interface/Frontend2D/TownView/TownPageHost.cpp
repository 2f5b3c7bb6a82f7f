/*
 * Owns the in-game town page (a CTownScreen and its view) and serves it to the game screen,
 * missions, characters and sea battles. It registers itself with each of these at delayed
 * initialization and unregisters at shutdown. The page is created on its first show and only
 * hidden on hide; DestroyPage, which Disconnect calls, is what frees it. Most calls forward to the
 * page when it exists and do nothing otherwise, while the town queries and marks go through the
 * global lightning view. The signal connections to the page and its view are kept so they can be
 * dropped before the page goes.
 */
#include "Frontend2D/TownView/TownPageHost.h"

#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/TownView/Camera/ScenePick.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/TownScreen.h"
#include "Simulation/Towns/Stadt.h"
#include "kestrand/Core.h"

namespace {
const bool g_registered = NKestrand::RegisterDelayedInitialization([](std::ostream&) { GetTownPageHost().Connect(); },
                                                                    [] { GetTownPageHost().Disconnect(); },
                                                                    "TownView: InGameInterface");

// The view's marks from the town: the governor's palace, the tavern, the market.
void MarksFromTown(CLightningView& view, const CStadt* town) {
  // A null town clears all three marks.
  view.SetMark(0, town && town->IsGovernorMarked());
  view.SetMark(1, town && town->HasMarkedNPC3());
  view.SetMark(2, town && town->HasMarkedViceroy());
}
}  // namespace

CTownPageHost& GetTownPageHost() {
  static CTownPageHost host;
  return host;
}

CTownPageHost::CTownPageHost() = default;
CTownPageHost::~CTownPageHost() = default;

void CTownPageHost::Connect() {
  // Registration is unconditional. Disconnect clears each seam only where it still points to this
  // host.
  GetGameScreenPeers().town = this;
  GetMissionSeams().townView = this;
  SetNPCTownView(this);
  GetSeaBattleSeams().townView = this;
}

void CTownPageHost::Disconnect() {
  DestroyPage();
  if (GetGameScreenPeers().town == this) GetGameScreenPeers().town = nullptr;
  if (GetMissionSeams().townView == this) GetMissionSeams().townView = nullptr;
  if (GetNPCTownView() == this) SetNPCTownView(nullptr);
  if (GetSeaBattleSeams().townView == this) GetSeaBattleSeams().townView = nullptr;
}

void CTownPageHost::ShowPage(bool show, CStadtHandle town, CSelectionManager* selection) {
  // The first show builds the page and wires its signals once; later shows reuse the same page.
  if (show && !m_page) {
    m_page = std::make_unique<CTownScreen>();
    m_page->Setup(nullptr);
    ConnectGameScreen();
  }
  if (!m_page) return;
  CLightningView* view = m_page->View();
  // Hiding keeps the page but drops its selection and battle, and releases the view's scene.
  if (!show) {
    m_page->DisconnectSelection();
    m_page->SetBattle(CBattleHandle());
    m_page->Show(false);
    if (view) view->ReleaseScene();
    return;
  }
  // A harbour battle is the game screen's current battle; the page follows its ships.
  const CGameScreen* game = GetGameScreen();
  m_page->SetBattle(game ? game->GetCurrentBattle() : CBattleHandle());
  m_page->ConnectSelection(selection);
  ShowPageOnly(true);
  // The marks are taken from the town passed in on each show; a null handle clears them.
  if (view) MarksFromTown(*view, town.Get());
}

void CTownPageHost::ShowPageOnly(bool show) {
  if (!m_page) return;
  // The screen edges scroll by where the mouse is, not by where it was when the page hid (also
  // behind the in-game menu).
  if (show) m_page->SetMousePoint(CGameScreen::MousePointNow());
  m_page->Show(show);
}

void CTownPageHost::ConnectGameScreen() {
  // Existing connections are dropped first, so the same handler is never connected twice.
  for (sigc::connection& c : m_clicks) c.disconnect();
  m_clicks.clear();
  // Each handler looks up the game screen when it fires, so a signal arriving after the game
  // screen is gone is ignored.
  m_clicks.push_back(m_page->SignalClick.connect([](NPlexa::CPoint point, int32_t flags) {
    if (CGameScreen* game = GetGameScreen()) game->OnTownViewClick(point, flags);
  }));
  CLightningView* view = m_page->View();
  // Without a view, only the page's click is connected.
  if (!view) return;
  m_clicks.push_back(view->SignalPress.connect([](int32_t value) {
    if (CGameScreen* game = GetGameScreen()) game->OnTownViewSignal(value);
  }));
  m_clicks.push_back(view->SignalSpeak.connect([](NPlexa::CPoint, int32_t) {
    if (CGameScreen* game = GetGameScreen()) game->ShowCitizenTalk();
  }));
}

bool CTownPageHost::PickHarbourObject(const NPlexa::CPoint& point, uint32_t& id) { return PickSceneObject(point, id); }

bool CTownPageHost::ShowSpeech(const std::u16string& text) {
  if (!m_page) return false;
  m_page->ShowSpeechBubble(true);
  m_page->SetSpeechText(text);
  return true;
}

void CTownPageHost::CentreOnMapPos(float x, float y) {
  if (m_page) m_page->CenterOnMapPos(x, y);
}

CBattleHandle CTownPageHost::GetPageBattle() { return m_page ? m_page->GetBattle() : CBattleHandle(); }

void CTownPageHost::CentreOnSelection(bool battle) {
  if (m_page) m_page->CenterOnSelection(battle);
}

void CTownPageHost::CentreOnBattleShip(uint8_t slot) {
  if (m_page) m_page->CenterOnBattleShip(slot);
}

void CTownPageHost::DestroyPage() {
  // The connections are dropped even when no page exists.
  for (sigc::connection& c : m_clicks) c.disconnect();
  m_clicks.clear();
  if (!m_page) return;
  m_page->DisconnectSelection();
  if (CLightningView* view = m_page->View()) {
    view->ReleaseScene();
    if (IGameScreenSound* sound = GetGameScreenPeers().sound) sound->SetEffectScene(5);
    view->Show(false);
  }
  m_page->Close();
  m_page.reset();
}

void CTownPageHost::Activate(CStadtHandle town) {
  if (m_page) m_page->ActivateTown(town.GetValue(), 0, 0, 1, 1);
}

void CTownPageHost::ClearTransparency() {
  if (CLightningView* view = GetLightningView()) view->SetSetColourFlag(false);
}

void CTownPageHost::Repopulate() {
  if (CLightningView* view = GetLightningView()) view->EndLandBattle();
}

void CTownPageHost::SetInputEnabled(bool on) {
  if (m_page) m_page->SetScrollKeys(on);
}

void CTownPageHost::SetMousePoint(const NPlexa::CPoint& point) {
  if (m_page) m_page->SetMousePoint(point);
}

void CTownPageHost::OnMouseWheel(int delta) {
  if (m_page) m_page->ForwardMouseWheel(delta);
}

void CTownPageHost::ScrollBy(const NPlexa::CPoint& delta) {
  if (m_page) m_page->ScrollByVector(delta);
}

void CTownPageHost::RefreshMarkers(CStadtHandle town) {
  CLightningView* view = GetLightningView();
  // Only the town the view currently shows has its marks refreshed; calls for other towns are
  // ignored.
  if (view && town.Get() && view->GetTown() == town) MarksFromTown(*view, town.Get());
}

bool CTownPageHost::GetViewTown(CStadtHandle& town) {
  const CLightningView* view = GetLightningView();
  // Returns false while the view is missing or hidden, leaving town unchanged.
  if (!view || !view->IsVisible()) return false;
  town = view->GetTown();
  return true;
}

bool CTownPageHost::ShowsTown(CStadtHandle town) const {
  const CLightningView* view = GetLightningView();
  return view && town.Get() && view->GetTown() == town;
}

void CTownPageHost::SetMarker(int32_t place, bool on) {
  CLightningView* view = GetLightningView();
  if (!view) return;
  // The characters' places: 1 the palace, 2 the market, 3 the tavern.
  switch (place) {
    // Places map to marks out of order: place 3 sets mark 1 and place 2 sets mark 2. Any other
    // place is ignored.
    case 1: view->SetMark(0, on); break;
    case 3: view->SetMark(1, on); break;
    case 2: view->SetMark(2, on); break;
    default: break;
  }
}

void CTownPageHost::SetObjectHealth(uint8_t column, uint8_t row, float condition) {
  if (CLightningView* view = GetLightningView()) view->SetObjectHealth(column, row, condition);
}

int CTownPageHost::GetCoastBlocks(float (&rects)[2][4]) {
  // The land and the harbour scene are blocked whenever there is a view, an island's too.
  CLightningView* view = GetLightningView();
  // Returns the number of rectangles filled: 0 without a view, otherwise 1 or 2.
  if (!view) return 0;
  const CViewCamera& camera = GetViewCamera();
  // Converts a map-space rectangle to world space corner by corner, in left, top, right, bottom
  // order.
  const auto put = [&](float (&out)[4], float left, float top, float right, float bottom) {
    out[0] = camera.MapToWorldX(left);
    out[1] = camera.MapToWorldY(top);
    out[2] = camera.MapToWorldX(right);
    out[3] = camera.MapToWorldY(bottom);
  };
  int n = 0;
  float left, top, right, bottom;
  // The land rectangle is added only when the view reports one, so the harbour rectangle may land
  // in slot 0.
  if (view->GetLandRect(left, top, right, bottom)) put(rects[n++], left, top, right, bottom);
  const NPlexa::CPoint origin = view->GetMapOffset();
  const auto ox = static_cast<float>(origin.x), oy = static_cast<float>(origin.y);
  // The harbour rectangle is a fixed 4352 by 2373 map-unit area starting at the view's map offset.
  // An offset of (100, 50) spans to (4452, 2423).
  put(rects[n++], ox, oy, ox + 4352.0f, oy + 2373.0f);
  return n;
}
