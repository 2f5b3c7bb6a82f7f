/*
 * Runs the sea chart screen: it loads the screen file, creates the chart drawable with its mini
 * selection, and keeps eight marker layers (way-points, sea objects, ships, routes, towns,
 * selectors, storms, landscape) placed against a scrolling view origin. Setup must run before any
 * marker call; Close undoes it and can run more than once. Update runs each frame: it refreshes
 * the watched convoys, purges the departed ones, refreshes town anchor counts at most once a
 * second, then updates every layer. Chart input arrives through EventFilter; clicks and moves
 * leave as signals in map coordinates. Convoy markers live in m_watched records, which move to
 * m_departing while they fade and are deleted afterwards.
 */
#include "Frontend2D/SeaChart/SeaChartScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Base/Utilities.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Frontend2D/Drawables/MultipleChoice.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/RouteGeometry.h"
#include "Frontend2D/Drawables/SeamapStorm.h"
#include "Frontend2D/Drawables/Seekarte.h"
#include "Frontend2D/Drawables/SeekarteKreuz.h"
#include "Frontend2D/Drawables/SeekarteMiniSelection.h"
#include "Frontend2D/Drawables/SeekarteRoute.h"
#include "Frontend2D/Drawables/SeekarteSchiff.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/TownMarkerImages.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/SeaChart/SeemapConfig.h"
#include "Simulation/Haendler.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/Unwetter.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Welt.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"
#include "kestrand/Logging.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/ResManager.h"
#include "plexa/SkarnelClient.h"
#include "plexa/Static.h"
#include "plexa/WindowManager.h"
#include "win/Keys.h"
#include "win/Time.h"

// The x,y chart positions of the thirteen palm copies; row i goes with the template SEA_Palme_
// plus i in two digits in BuildLandscape.
const int CSeaChartScreen::kPalms[13][2] = {{2545, 959},  {2597, 1110}, {2739, 1194}, {2863, 1283}, {2980, 1663},
                                            {3113, 1568}, {3776, 2011}, {4275, 2006}, {4322, 2126}, {4463, 2273},
                                            {4533, 2468}, {4744, 2639}, {4507, 2838}};
// The x,y chart positions of the seven surf copies; row i goes with the template SEA_Gischt_ plus
// i in two digits.
const int CSeaChartScreen::kSurf[7][2] = {{1870, 701},  {2992, 1908}, {2954, 1840}, {2400, 1756},
                                          {3313, 2910}, {3026, 3050}, {948, 1666}};

namespace {
// A function-local static so that SetKeySource can swap the source; every key query in this file
// goes through it.
std::function<bool(int)>& KeyDown() {
  static std::function<bool(int)> keyDown = [](int vk) { return IsKeyDown(vk); };
  return keyDown;
}
std::function<bool()>& CapsLock() {
  // Only bit 0 of the caps-lock key state counts: the key's toggle, not whether it is held.
  // ScrollByInput uses it to switch on following the selection.
  static std::function<bool()> caps = [] { return (win::GetKeyState(win::VK_CAPITAL) & 1) != 0; };
  return caps;
}

// The display rectangle's size, as the view has it.
void DisplaySize(int& width, int& height) {
  const NPlexa::CRect display = GetDisplayRect();
  width = display.AbsWidth();
  height = display.AbsHeight();
}
}  // namespace

// An empty function in either argument puts the default source back, because calling an empty
// std::function would throw.
void CSeaChartScreen::SetKeySource(std::function<bool(int)> keyDown, std::function<bool()> capsLock) {
  KeyDown() = keyDown ? std::move(keyDown) : [](int vk) { return IsKeyDown(vk); };
  CapsLock() = capsLock ? std::move(capsLock) : [] { return (win::GetKeyState(win::VK_CAPITAL) & 1) != 0; };
}

bool CSeaChartScreen::IsKeyHeld(int virtualKey) { return KeyDown()(virtualKey); }

// m_layers lists all eight layers once, so that Close can reset them all and ApplyOrigin can
// reposition them all. The map folder and map size come from the seemap config, read once; the
// size bounds every scroll and centring clamp.
CSeaChartScreen::CSeaChartScreen()
    : m_layers{&WaypointLayer, &SeaObjectLayer, &ShipLayer, &RouteLayer, &TownLayer, &SelectorLayer, &StormLayer,
               &LandscapeLayer} {
  const SSeemapConfig config = ReadSeemapConfig();
  m_mapFolder = config.mapFolder;
  m_sizeX = config.sizeX;
  m_sizeY = config.sizeY;
}

// Close checks each member before it releases it, so running it again after an explicit Close does
// nothing more.
CSeaChartScreen::~CSeaChartScreen() { Close(); }

// Called when a plexa object is destroyed. The screen file, the chart, the mini selection and all
// fourteen cached templates are each passed to Forget with that object, so no cached pointer is
// left on a drawable that no longer exists.
void CSeaChartScreen::ObjectGone(NPlexa::CObject* object) {
  Forget(m_screenFile, object);
  Forget(m_chart, object);
  Forget(m_miniSelection, object);
  for (NPlexa::CDrawable** t : {&m_pStormTmpl, &m_pPirateTmpl, &m_pWhaleTmpl, &m_pSeaBattleTmpl, &m_pWaveTmpl,
                                &m_pWaypointTmpl, &m_pSelectorTmpl, &m_pCastawayTmpl, &m_pFlotsamTmpl, &m_pBottleTmpl,
                                &m_pTreasureTmpl, &m_pArtefactTmpl, &m_pSmallHideoutTmpl, &m_pBigHideoutTmpl})
    Forget(*t, object);
  CBaseControl::ObjectGone(object);
}

// The order matters: the screen file is created first, then the chart and the mini selection (a
// child of the chart), then the templates and the landscape, which copy onto the chart. A missing
// screen file, or one whose class is not CScreen, throws CException; in the second case the file
// is destroyed first, so m_screenFile is null afterwards.
void CSeaChartScreen::Setup(NPlexa::CObject*) {
  if (m_screenFile) m_screenFile->Destroy();
  m_screenFile = NPlexa::g_pDrawableFab->CreateType(nullptr, kScreenFile);
  if (!m_screenFile) throw CException(0, NKestrand::FormatString("Could not screenfile: '%s'", kScreenFile));
  if (std::string(m_screenFile->ClassName()) != "CScreen") {
    m_screenFile->Destroy();
    m_screenFile = nullptr;
    throw CException(0, NKestrand::FormatString("Invalid type! 'CScreen' expected! Could not load screen '%s'", kScreenFile));
  }
  m_screenFile->Create();
  m_screenFile->Show(false);

  m_chart = static_cast<CSeekarte*>(NPlexa::g_pDrawableFab->CreateTypeRaw("CSeekarte", "Seekarte", nullptr));
  m_miniSelection = static_cast<CSeekarteMiniSelection*>(
      NPlexa::g_pDrawableFab->CreateTypeRaw("CSeekarteMiniSelection", "Mini_Sel_Seekarte", m_chart));
  if (!m_chart || !m_miniSelection) throw CException(0, "CSeaChartScreen::Setup - the chart classes are not registered");
  m_miniSelection->Create();
  m_miniSelection->Show(false);
  // Clicks in the mini selection are passed on unchanged as this screen's MiniSelectionClicked.
  m_miniSelection->SignalEntryClicked.connect(
      [this](int button, CConvoyHandle convoy) { MiniSelectionClicked.emit(button, convoy); });

  SetScreen(m_chart);
  m_chart->SetMapFolder(m_mapFolder);
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context())
    m_chart->SetSize(client->DisplayXSize(), client->DisplayYSize());
  m_chart->Create();
  m_chart->Show(true);
  m_chart->Enable(true);
  // The chart sits kChartTop below the top of the display; the click handlers subtract kChartTop
  // again to get map y.
  m_chart->SetPos(0, kChartTop);
  DisplaySize(m_viewWidth, m_viewHeight);
  // The view starts at the left limit; SetViewOrigin and every scroll path keep x at or above
  // kMinOriginX.
  m_originX = kMinOriginX;
  m_originY = 0;

  // From here on EventFilter sees the chart's events. Close removes the filter before it destroys
  // the chart.
  m_chart->InstallEventFilter(this);
  // The templates cached here are what AddSeaObject, AddWaypointCross, ShowSelector and
  // AddPirateHideout copy. When one is null, those calls return without adding anything.
  FindTemplates();
  BuildLandscape();
  SeaObjectLayer.m_bCull = false;
  StormLayer.m_bCull = false;
  ShipLayer.m_bDepthSort = true;
  StormLayer.m_bToFront = true;
  LandscapeLayer.m_bToFront = true;
  // Pushes the starting origin to the chart and to every layer's view rectangle before any marker
  // is added.
  ApplyOrigin();

  CGameScreen* game = GetGameScreen();
  // With no game screen or no selection manager, m_selection stays null: no selection signals
  // arrive, and every selection check in this file is skipped.
  m_selection = game ? game->GetSelectionManager() : nullptr;
  if (m_selection) {
    m_selected = m_selection->SignalConvoySelected.connect([this](CConvoyHandle c) { OnConvoySelected(c); });
    m_deselected = m_selection->SignalConvoyDeselected.connect([this](CConvoyHandle c) { OnConvoyDeselected(c); });
  }
  // The remembered mouse point starts at the display centre and stays there until the first move
  // event; edge scrolling reads this point.
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context())
    m_mouse = NPlexa::CPoint{client->DisplayXSize() / 2, client->DisplayYSize() / 2};
}

void CSeaChartScreen::FindTemplates() {
  // Only the storm's may be missing: storms then cannot be drawn.
  m_pStormTmpl = FindDrawable("S0000_Seekarte_Gewitter_Tmpl");
  // kSeaObjects points at these members by pointer-to-member, so a member renamed here must be
  // renamed in that table as well.
  m_pPirateTmpl = FindControl("SEA_Seekarte_Pirat_Tmpl", "CColorStatic");
  m_pWhaleTmpl = FindControl("S0000_Seekarte_Wal_Tmpl", "CColorStatic");
  m_pSeaBattleTmpl = FindControl("S0000_Seekarte_Seeschlacht_Tmpl", "CColorStatic");
  m_pWaveTmpl = FindControl("S0000_Seekarte_Welle_Tmpl", "CStatic");
  m_pCastawayTmpl = FindControl("SEA_Schiffbruechiger", "CButton");
  m_pFlotsamTmpl = FindControl("SEA_Treibgut", "CButton");
  m_pBottleTmpl = FindControl("SEA_Flasche", "CButton");
  m_pTreasureTmpl = FindControl("SEA_Schatz", "CButton");
  m_pArtefactTmpl = FindControl("SEA_Artefact", "CButton");
  m_pWaypointTmpl = FindControl("SEA_SeekarteBoje", "CSeekarteKreuz");
  m_pSmallHideoutTmpl = FindControl("SEA_Piratenversteck_small", "CButton");
  m_pBigHideoutTmpl = FindControl("SEA_Piratenversteck_big", "CIconButton");
  m_pSelectorTmpl = FindControl("SEA_Selector", "CStaticEx");
}

// Copies the named template into a new drawable on the chart and adds it to the layer with key 0
// and hot spot 0,0, so decorations are never found by key. clickThrough sets FLAG_NO_HIT and, on a
// CStaticEx, clears m_bHittable too. With create false the copy is added without Create being
// called, as the lighthouse fires are. A failed copy throws through ThrowControlMissing.
NPlexa::CDrawable* CSeaChartScreen::Decorate(const std::string& templateName, const char* className,
                                             const std::string& copyName, CMapMarkerList& layer, int x, int y,
                                             bool clickThrough, bool create) {
  NPlexa::CDrawable* source = FindControl(templateName, className);
  NPlexa::CDrawable* copy = NPlexa::g_pDrawableFab->CreateTypeCopy(source->ClassName(), copyName, m_chart, source);
  if (!copy) ThrowControlMissing(templateName);
  if (create) copy->Create();
  if (clickThrough) {
    copy->SetFlag(NPlexa::CDrawable::FLAG_NO_HIT, true);
    if (auto* ex = dynamic_cast<CStaticEx*>(copy)) ex->m_bHittable = false;
  }
  layer.Add(0, copy, NPlexa::CPoint{x, y}, NPlexa::CPoint{0, 0});
  return copy;
}

void CSeaChartScreen::BuildLandscape() {
  // Copies that appear once are named after their template plus "_cpy".
  auto single = [&](const char* name, const char* cls, CMapMarkerList& layer, int x, int y, bool through) {
    return Decorate(name, cls, std::string(name) + "_cpy", layer, x, y, through);
  };
  // Repeated copies get a numbered name; for example, "SEA_Rauch" with i 3 gives
  // "SEA_Rauch_cpy_3". The buffer is 128 bytes, and snprintf cuts a longer name short.
  auto numbered = [&](const std::string& name, int i) {
    char copy[128];
    std::snprintf(copy, sizeof copy, "%s_cpy_%i", name.c_str(), i);
    return std::string(copy);
  };
  // The two mountains are raised to the front and the waterfall and volcano are sent to the back,
  // so mountains cover markers and those two lie under them.
  single("SEA_Seekarte_Berg_01", "CStaticEx", LandscapeLayer, 2335, 898, true)->ToFront();
  single("SEA_Seekarte_Berg_02", "CStaticEx", LandscapeLayer, 2442, 2079, true)->ToFront();
  single("SEA_Wasserfall", "CStatic", SeaObjectLayer, 2345, 940, false)->ToBack();
  single("SEA_Vulkan", "CStatic", SeaObjectLayer, 3241, 1956, false)->ToBack();
  single("SEA_Indianerdorf", "CStatic", LandscapeLayer, 538, 228, false);
  single("SEA_Sumpf_00", "CStatic", LandscapeLayer, 3539, 3239, false);
  single("SEA_Sumpf_01", "CStatic", LandscapeLayer, 1223, 1918, false);
  const int smoke[5][2] = {{2563, 1591}, {901, 1971}, {-2, 787}, {2762, 3501}, {4273, 3164}};
  for (int i = 0; i < 5; ++i)
    Decorate("SEA_Rauch", "CStatic", numbered("SEA_Rauch", i), LandscapeLayer, smoke[i][0], smoke[i][1], false);
  const int eagles[4][2] = {{487, 222}, {3424, 3199}, {494, 2070}, {2410, 1202}};
  for (int i = 0; i < 4; ++i)
    Decorate("SEA_Adler", "CStaticEx", numbered("SEA_Adler", i), LandscapeLayer, eagles[i][0], eagles[i][1], true);
  char name[64];
  for (int i = 0; i < 13; ++i) {
    std::snprintf(name, sizeof name, "SEA_Palme_%02d", i);
    Decorate(name, "CStaticEx", std::string(name) + "_cpy", LandscapeLayer, kPalms[i][0], kPalms[i][1], true);
  }
  for (int i = 0; i < 7; ++i) {
    std::snprintf(name, sizeof name, "SEA_Gischt_%02d", i);
    NPlexa::CDrawable* surf =
        Decorate(name, "CStaticEx", std::string(name) + "_cpy", SeaObjectLayer, kSurf[i][0], kSurf[i][1], true);
    // Each surf animation gets a repeat pause of 2000 between runs and lies at the back of the
    // sea-object layer.
    static_cast<CStaticEx*>(surf)->SetRepeatPause(2000);
    surf->ToBack();
  }
  // Both templates are looked up before the first lighthouse is copied.
  FindControl("SEA_Leuchtturm", "CStaticEx");
  FindControl("SEA_Feuer", "CStaticEx");
  const int lighthouses[4][2] = {{3479, 2853}, {1353, 1604}, {2082, 1138}, {2920, 1849}};
  for (int i = 0; i < 4; ++i) {
    const int x = lighthouses[i][0], y = lighthouses[i][1];
    // The first two lighthouses go on the landscape layer; the last two go on the sea-object layer
    // and are sent to the back.
    CMapMarkerList& layer = i < 2 ? LandscapeLayer : SeaObjectLayer;
    NPlexa::CDrawable* tower = Decorate("SEA_Leuchtturm", "CStaticEx", numbered("SEA_Leuchtturm", i), layer, x, y, true);
    if (i >= 2) tower->ToBack();
    // Each fire sits 1 right of and 19 above its tower; the tower at 3479,2853 gets its fire at
    // 3480,2834. Fires always go on the landscape layer and are added without being created.
    Decorate("SEA_Feuer", "CStaticEx", numbered("SEA_Feuer", i), LandscapeLayer, x + 1, y - 19, true, false);
  }
}

// The choice list closes first, so a game it paused is resumed. Next, both selection connections
// are cut, so the manager cannot call into a closed screen. m_departing is cleared before
// m_watched, because it holds raw pointers to m_watched's records.
void CSeaChartScreen::Close() {
  CloseChoiceList();
  m_selected.disconnect();
  m_deselected.disconnect();
  m_departing.clear();
  m_watched.clear();
  if (m_screenFile) m_screenFile->Destroy();
  m_screenFile = nullptr;
  m_miniSelection = nullptr;
  m_selection = nullptr;
  if (m_chart) {
    // The filter is removed while the chart still exists. SetScreen(nullptr) follows the destroy,
    // so the base class is not left holding the chart.
    m_chart->RemoveEventFilter(this);
    m_chart->Destroy();
    m_chart = nullptr;
    SetScreen(nullptr);
  }
  // The markers were the chart's children and went with it.
  for (CMapMarkerList* layer : m_layers) layer->Reset();
  // With every template null, later add calls find no source and return.
  m_pStormTmpl = m_pPirateTmpl = m_pWhaleTmpl = m_pSeaBattleTmpl = m_pWaveTmpl = m_pWaypointTmpl = m_pSelectorTmpl =
      m_pCastawayTmpl = m_pFlotsamTmpl = m_pBottleTmpl = m_pTreasureTmpl = m_pArtefactTmpl = m_pSmallHideoutTmpl =
          m_pBigHideoutTmpl = nullptr;
  CBaseControl::Close();
}

void CSeaChartScreen::Update() {
  // A missing or hidden chart skips the whole update, convoy bookkeeping included.
  if (!m_chart || !m_chart->IsVisible()) return;
  // Convoy markers are moved and purged before the layers update, so the layers place markers at
  // this frame's positions.
  UpdateWatchedConvoys();
  PurgeDepartedConvoys();
  const uint32_t now = win::timeGetTime();
  // The unsigned subtraction survives the millisecond counter wrapping: with the last refresh at
  // 0xFFFFFF00 and now at 0x100, the difference is 0x200 = 512, still below 1000.
  if (now - m_lastAnchorRefresh >= 1000) {
    m_lastAnchorRefresh = now;
    RefreshTownAnchors();
  }
  SeaObjectLayer.Update();
  TownLayer.Update();
  ShipLayer.Update();
  RouteLayer.Update();
  WaypointLayer.Update();
  SelectorLayer.Update();
  LandscapeLayer.Update();
  StormLayer.Update();
}

// Only the chart's own events count, and only while it is shown. The filter always returns false,
// so the chart still receives every event. A right click counts only when the button comes up near
// where it went down.
bool CSeaChartScreen::EventFilter(NPlexa::CObject* sender, NPlexa::CEvent* event) {
  if (!m_chart || !m_chart->IsVisible() || sender != m_chart) return false;
  switch (event->Type()) {
    case NPlexa::EVENT_MOUSE_DOWN: {
      const auto* mouse = static_cast<NPlexa::CMouseEvent*>(event);
      if (mouse->Buttons() & NPlexa::MOUSE_RIGHT) m_rightPress = mouse->Point();
      break;
    }
    case NPlexa::EVENT_MOUSE_MOVE:
      m_mouse = static_cast<NPlexa::CMouseEvent*>(event)->Point();
      // Moving more than kClickSlop from the press on either axis cancels the pending right click.
      if (m_rightPress && !NearPress(m_mouse)) m_rightPress.reset();
      break;
    case NPlexa::EVENT_MOUSE_UP: {
      const auto* mouse = static_cast<NPlexa::CMouseEvent*>(event);
      // Every mouse-up reaches OnChartLeftClick, which ignores releases without the left button.
      OnChartLeftClick(*mouse);
      if (mouse->Buttons() & NPlexa::MOUSE_RIGHT) {
        if (m_rightPress && NearPress(mouse->Point())) OnChartRightClick(*mouse);
        m_rightPress.reset();
      }
      break;
    }
    // Keyboard and edge scrolling run once per drawn frame, timed by the frame's duration.
    case NPlexa::EVENT_BEGIN_DRAW: ScrollByInput(static_cast<NPlexa::CDrawEvent*>(event)->FrameTime()); break;
    default: break;
  }
  return false;
}

// Inclusive on both axes; false while no right press is pending.
bool CSeaChartScreen::NearPress(const NPlexa::CPoint& point) const {
  return m_rightPress && std::abs(point.x - m_rightPress->x) <= kClickSlop &&
         std::abs(point.y - m_rightPress->y) <= kClickSlop;
}

// The view in map coordinates: from the origin across the whole display size, not the visible
// height above the interface bar. The display size is read again on each call.
NPlexa::CRect CSeaChartScreen::ViewRect() const {
  int width = 0, height = 0;
  DisplaySize(width, height);
  return NPlexa::CRect{m_originY, m_originX, m_originY + height, m_originX + width};
}

void CSeaChartScreen::ApplyOrigin() {
  if (m_chart) m_chart->SetViewOrigin(m_originX, m_originY);
  const NPlexa::CRect view = ViewRect();
  for (CMapMarkerList* layer : m_layers) layer->SetViewRect(view);
}

// x is clamped to kMinOriginX but y is not clamped. ViewMoved receives x and y exactly as they
// were passed.
void CSeaChartScreen::SetViewOrigin(int x, int y) {
  m_originX = std::max(x, kMinOriginX);
  m_originY = y;
  ApplyOrigin();
  ViewMoved.emit(x, y);
}

// The visible height runs from the chart's top to the interface bar, when that layout template
// exists, and is at least 1. For example, were kChartTop 40, a display 768 high with the bar at
// 700 would give 660.
NPlexa::CPoint CSeaChartScreen::VisibleSize() const {
  int bottom = m_viewHeight;
  if (HasLayoutTemplate("TMPL_InterfaceBar")) bottom = std::min(bottom, GetLayoutPos("TMPL_InterfaceBar").y);
  return NPlexa::CPoint{m_viewWidth, std::max(bottom - kChartTop, 1)};
}

// The point becomes the centre of the visible area. For example, with a map 5000 wide, a view 1024
// wide and x 4800: 4800 - 512 = 4288, and 4288 + 1024 reaches 5000, so the origin becomes 5000 -
// 1024 - 1 = 3975. An x of 4 or less snaps to kMinOriginX, and a negative y becomes 0.
void CSeaChartScreen::CenterOn(int x, int y) {
  const int visibleHeight = VisibleSize().y;
  x -= m_viewWidth / 2;
  if (x <= 4)
    x = kMinOriginX;
  else if (x + m_viewWidth >= m_sizeX)
    x = m_sizeX - m_viewWidth - 1;
  y -= visibleHeight / 2;
  if (y < 0)
    y = 0;
  else if (y + visibleHeight >= m_sizeY)
    y = m_sizeY - visibleHeight - 1;
  SetViewOrigin(x, y);
}

void CSeaChartScreen::CenterOnKonvoi(CConvoyHandle convoy) {
  const CKonvoi* k = convoy.Get();
  if (!k) return;
  // The position interpolated for the current tick fraction is used, so the view centres on the
  // drawn marker rather than the last simulated step.
  const CMapPos p = k->GetDrawPos(int32_t(GetTickFraction()));
  CenterOn(p.x, p.y);
}

// The delta is tripled; moving the origin by (-50, 0) from x 100 would give -50, which clamps to
// kMinOriginX. The right and bottom edges clamp to size minus view, one pixel further than
// CenterOn allows. ViewMoved receives the origin as uint16_t.
void CSeaChartScreen::ScrollBy(const NPlexa::CPoint& delta) {
  int x = std::max(m_originX + 3 * delta.x, kMinOriginX), y = std::max(m_originY + 3 * delta.y, 0);
  const int visibleHeight = VisibleSize().y;
  if (x + m_viewWidth > m_sizeX) x = m_sizeX - m_viewWidth;
  if (y + visibleHeight > m_sizeY) y = m_sizeY - visibleHeight;
  m_originX = x;
  m_originY = y;
  ViewMoved.emit(uint16_t(x), uint16_t(y));
  ApplyOrigin();
}

// Arrow keys count only when m_bKeyboard is set. With m_bEdge set, the game screen's edge zone for
// the remembered mouse point is turned into directions through the same four flags.
void CSeaChartScreen::ScrollByInput(uint32_t frameTime) {
  bool left = false, right = false, up = false, down = false;
  if (m_bKeyboard) {
    left = KeyDown()(win::VK_LEFT);
    right = KeyDown()(win::VK_RIGHT);
    up = KeyDown()(win::VK_UP);
    down = KeyDown()(win::VK_DOWN);
  }
  if (m_bEdge) {
    const CGameScreen* game = GetGameScreen();
    CGameScreen::EdgeZoneDirections(game ? game->GetEdgeScrollZone(m_mouse) : 0, left, up, right, down);
  }
  // While any direction is held, the step grows: whenever the accumulated frame time exceeds
  // kStepTime and the step is below kMaxStep, kStepGrowth is added and the time restarts. Right
  // and down stop one pixel short of the map size.
  if (left || right || up || down) {
    if (left) m_originX = std::max(m_originX - m_scrollStep, kMinOriginX);
    if (right) {
      m_originX += m_scrollStep;
      if (m_originX + m_viewWidth >= m_sizeX) m_originX = m_sizeX - m_viewWidth - 1;
    }
    if (up) m_originY = std::max(m_originY - m_scrollStep, 0);
    if (down) {
      m_originY += m_scrollStep;
      const int visibleHeight = VisibleSize().y;
      if (m_originY + visibleHeight >= m_sizeY) m_originY = m_sizeY - visibleHeight - 1;
    }
    m_scrollTime += int(frameTime);
    if (m_scrollTime > kStepTime && m_scrollStep < kMaxStep) {
      m_scrollStep += kStepGrowth;
      m_scrollTime = 0;
    }
    // ViewMoved gets an x pulled back to sizeX - viewWidth when the origin would let the view
    // reach past the map; the stored origin keeps its own value.
    const int x = m_originX + m_viewWidth < m_sizeX ? m_originX : m_sizeX - m_viewWidth;
    ViewMoved.emit(uint16_t(x), uint16_t(m_originY));
    ApplyOrigin();
    return;
  }
  // With no direction held, the speed falls back to kFirstStep. If following is on, caps lock is
  // toggled on and a selection manager exists, the view re-centres on the first selected convoy
  // every frame.
  m_scrollTime = 0;
  m_scrollStep = kFirstStep;
  if (m_bFollow && CapsLock()() && m_selection) {
    const CConvoyHandle first = m_selection->GetFirstConvoy();
    if (first != CConvoyHandle()) CenterOnKonvoi(first);
  }
}

void CSeaChartScreen::SendChartToBack() {
  if (m_chart) m_chart->ToBack();
}

void CSeaChartScreen::OnChartLeftClick(const NPlexa::CMouseEvent& event) {
  if (!m_chart || !(event.Buttons() & NPlexa::MOUSE_LEFT)) return;
  const NPlexa::CPoint o = m_chart->GetViewOrigin();
  // The map point is the chart's view origin plus the mouse point, with kChartTop taken off y. The
  // button code is 1 here and 2 for the right click.
  ChartClicked.emit(NPlexa::CPoint{o.x + int16_t(event.Point().x), o.y + int16_t(event.Point().y) - kChartTop}, 1);
}

void CSeaChartScreen::OnChartRightClick(const NPlexa::CMouseEvent& event) {
  if (!m_chart || !(event.Buttons() & NPlexa::MOUSE_RIGHT)) return;
  const NPlexa::CPoint o = m_chart->GetViewOrigin();
  ChartClicked.emit(NPlexa::CPoint{o.x + int16_t(event.Point().x), o.y + int16_t(event.Point().y) - kChartTop}, 2);
}

// ---- Towns ----

CSeekarteStadt* CSeaChartScreen::FindTownMarker(CStadtHandle town) const {
  // The town layer also holds pirate hideouts keyed by island handle, so the dynamic_cast gives
  // null when the key belongs to a hideout.
  return dynamic_cast<CSeekarteStadt*>(TownLayer.Find(int32_t(town.GetValue())));
}

// The marker is named after the town handle in eight digits and starts hidden, with anchor count
// 0, missing goods 255, and settler and event states -1. Its hot spot is its centre: 125,85 for
// the 250 by 170 size.
void CSeaChartScreen::AddTownMarker(const std::u16string& name, CStadtHandle town, NPlexa::CPoint pos, int32_t layout,
                                    int32_t kind, bool highlight, int32_t logo) {
  if (!m_chart) return;
  auto* marker = static_cast<CSeekarteStadt*>(NPlexa::g_pDrawableFab->CreateTypeRaw(
      "CSeekarteStadt", NKestrand::FormatString("Seekarte_Stadt_%08d", int32_t(town.GetValue())), m_chart));
  if (!marker) return;
  marker->SetKind(kind);
  marker->SetSize(250, 170);
  marker->SetPos(0, 0);
  marker->Relayout(layout);
  marker->SetName(name);
  marker->Create();
  marker->Show(false);
  marker->Enable(true);
  marker->SetAnchorCount(0);
  marker->SetMissingGoods(255);
  marker->SetSettlerState(-1);
  marker->SetEventKind(-1);
  marker->SetMissionMarker(false);
  marker->SetHighlight(highlight);
  marker->m_bHoverImage = true;
  marker->SetLogo(logo);
  marker->ToBack();
  marker->m_town = town;
  // When the layer refuses the marker, it is destroyed before any signal is connected to it.
  if (!TownLayer.Add(int32_t(town.GetValue()), marker, pos, NPlexa::CPoint{marker->Width() / 2, marker->Height() / 2})) {
    marker->Destroy();
    return;
  }
  marker->SignalTownClicked.connect([this, town] { OnTownMarkerClicked(town, 1); });
  marker->SignalTownRightClicked.connect([this, town] { OnTownMarkerClicked(town, 2); });
  marker->SignalAnchorClicked.connect([this, town] { TownAnchorClicked.emit(town); });
  marker->SignalNameClicked.connect([this, town] { TownNameClicked.emit(town); });
  // Sea objects lie behind the towns.
  for (size_t i = 0; const CMapMarkerEntry* entry = SeaObjectLayer.GetEntry(i); ++i)
    if (entry->drawable) entry->drawable->ToBack();
}

// Flags start as 1 for left or 2 for right; Ctrl adds 8 and Shift adds 16, so a right click with
// Shift held emits 18.
void CSeaChartScreen::OnTownMarkerClicked(CStadtHandle town, int32_t flags) {
  if (KeyDown()(win::VK_CONTROL)) flags |= 8;
  if (KeyDown()(win::VK_SHIFT)) flags |= 16;
  TownClicked.emit(town, flags);
}

void CSeaChartScreen::UpdateTownMarker(CStadtHandle town, int32_t kind, uint8_t missingGoods, int32_t eventKind,
                                       int32_t settlerState, bool missionMarker, int32_t logo) {
  CSeekarteStadt* marker = FindTownMarker(town);
  if (!marker) return;
  marker->SetKind(kind);
  marker->SetMissingGoods(missingGoods);
  marker->SetSettlerState(settlerState);
  marker->SetEventKind(eventKind);
  marker->SetMissionMarker(missionMarker);
  marker->SetLogo(logo);
}

void CSeaChartScreen::SetTownMarkerName(CStadtHandle town, const std::u16string& name) {
  if (CSeekarteStadt* marker = FindTownMarker(town)) marker->SetName(name);
}

void CSeaChartScreen::SetTownAnchorCount(CStadtHandle town, int32_t count) {
  CSeekarteStadt* marker = FindTownMarker(town);
  // The comparison truncates the count to 8 bits, so a count of 256 compares equal to a stored 0
  // and is not set.
  if (marker && uint8_t(count) != marker->GetAnchorCount()) marker->SetAnchorCount(count);
}

// Counts, for each town with a marker, the convoys anchored there that the player owns. Without a
// player handle every count is 0. The setter is called only when the value changes.
void CSeaChartScreen::RefreshTownAnchors() {
  const CHaendlerHandle player = GetPlayerHandle();
  GetWelt().Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
    const CStadt* town = handle.Get();
    CSeekarteStadt* marker = town ? FindTownMarker(handle) : nullptr;
    if (!marker) return;
    int32_t count = 0;
    for (CConvoyHandle convoy : const_cast<CStadt*>(town)->GetConvoys())
      if (const CKonvoi* k = convoy.Get(); k && player != CHaendlerHandle() && k->GetOwner() == player) ++count;
    if (uint8_t(count) != marker->GetAnchorCount()) marker->SetAnchorCount(count);
  });
}

// Every ship marker showing the player's nation gives up its logo before the shared player logo is
// released.
void CSeaChartScreen::ReleasePlayerLogos() {
  for (size_t i = 0; const CMapMarkerEntry* entry = ShipLayer.GetEntry(i); ++i)
    if (auto* ship = dynamic_cast<CSeekarteSchiff*>(entry->drawable); ship && ship->GetNation() == CSeekarteSchiff::kPlayer)
      ship->ReleaseLogo();
  ReleasePlayerLogo();
}

// Hideouts share the town layer, keyed by the island handle's value. Nothing is added when the big
// hideout template is missing or the key is already taken. The first slot runs on click and the
// second on release. When the layer refuses the copy, the copy is destroyed.
void CSeaChartScreen::AddPirateHideout(CIslandHandle island, NPlexa::CPoint pos, int32_t, const sigc::slot<void()>& first,
                                       const sigc::slot<void()>& second) {
  const int32_t key = int32_t(island.GetValue());
  if (!m_chart || !m_pBigHideoutTmpl || TownLayer.Find(key)) return;
  auto* copy = dynamic_cast<CIconButton*>(NPlexa::g_pDrawableFab->CreateTypeCopy(
      m_pBigHideoutTmpl->ClassName(), NKestrand::FormatString("%i", key), m_chart, m_pBigHideoutTmpl));
  if (!copy) return;
  const NPlexa::CPoint iconAt{17, 0};
  copy->SetIcon(0, 91, &iconAt, true, false);
  copy->Create();
  copy->Show(true);
  copy->ToBack();
  copy->SignalClicked().connect(first);
  copy->SignalReleased().connect(second);
  if (!TownLayer.Add(key, copy, pos, NPlexa::CPoint{21, 31})) copy->Destroy();
}

void CSeaChartScreen::RemoveIslandMarker(int32_t key) {
  if (NPlexa::CDrawable* d = TownLayer.Remove(key)) d->Destroy();
}

// ---- Storms ----

void CSeaChartScreen::AddStorm(CUnwetterHandle storm) {
  // A drawable is made only when the storm's key is new, with radius 250 and hot spot 250,250 at
  // its centre, and 25 to 49 clouds. MoveStorm always runs after, so calling AddStorm again for a
  // known storm just moves it.
  const CUnwetter* s = storm.Get();
  if (!s || !m_chart) return;
  const int32_t key = int32_t(storm.GetValue());
  if (!StormLayer.Find(key)) {
    auto* d = static_cast<CSeamapStorm*>(NPlexa::g_pDrawableFab->CreateTypeRaw("CSeamapStorm", "Test", m_chart));
    if (!d) return;
    d->Create();
    d->Show(true);
    d->SetRadius(250);
    d->m_uCloudCount = 25 + InterfaceRandom().Next() % 25;
    d->GenerateClouds();
    d->ToFront();
    StormLayer.Add(key, d, NPlexa::CPoint{s->GetPos().x, s->GetPos().y}, NPlexa::CPoint{250, 250});
  }
  MoveStorm(storm);
}

void CSeaChartScreen::MoveStorm(CUnwetterHandle storm) {
  if (const CUnwetter* s = storm.Get())
    StormLayer.Move(int32_t(storm.GetValue()), NPlexa::CPoint{s->GetPos().x, s->GetPos().y}, NPlexa::CPoint{250, 250});
}

void CSeaChartScreen::RemoveStorm(CUnwetterHandle storm) {
  if (NPlexa::CDrawable* d = StormLayer.Remove(int32_t(storm.GetValue()))) d->Destroy();
}

// ---- Sea objects ----

namespace {
// Links each sea-object kind to its drawable's name format and to the member holding its template.
// The lookup is linear; an unknown kind gives null, so AddSeaObject adds nothing and
// GetControlRect leaves rect unchanged.
struct SSeaObjectKind {
  uint32_t kind;
  const char* format;
  NPlexa::CDrawable* CSeaChartScreen::*tmpl;
};
const SSeaObjectKind kSeaObjects[] = {
    {CSeaChartScreen::SEAOBJ_STORM, "Seekarte_Sturm_%d", &CSeaChartScreen::m_pStormTmpl},
    {CSeaChartScreen::SEAOBJ_PIRATE, "Seekarte_Pirat_%d", &CSeaChartScreen::m_pPirateTmpl},
    {CSeaChartScreen::SEAOBJ_CHEST, "SK_Kiste_%d", &CSeaChartScreen::m_pFlotsamTmpl},
    {CSeaChartScreen::SEAOBJ_SHIPWRECK, "SK_Schiffbruch_%d", &CSeaChartScreen::m_pCastawayTmpl},
    {CSeaChartScreen::SEAOBJ_WHALE, "SK_Wal_%d", &CSeaChartScreen::m_pWhaleTmpl},
    {CSeaChartScreen::SEAOBJ_SEABATTLE, "SK_Seeschlacht_%d", &CSeaChartScreen::m_pSeaBattleTmpl},
    {CSeaChartScreen::SEAOBJ_WAVE, "SK_Welle_%d", &CSeaChartScreen::m_pWaveTmpl},
    {CSeaChartScreen::SEAOBJ_BOTTLE, "SEA_Flasche_%02d", &CSeaChartScreen::m_pBottleTmpl},
    {CSeaChartScreen::SEAOBJ_TREASURE, "SEA_Schatzkiste_%02d", &CSeaChartScreen::m_pTreasureTmpl},
    {CSeaChartScreen::SEAOBJ_ARTEFACT, "SEA_Artefakt_%02d", &CSeaChartScreen::m_pArtefactTmpl},
};
const SSeaObjectKind* SeaObjectKind(uint32_t kind) {
  for (const SSeaObjectKind& k : kSeaObjects)
    if (k.kind == kind) return &k;
  return nullptr;
}
}  // namespace

void CSeaChartScreen::GetControlRect(uint32_t kind, NPlexa::CRect& rect) const {
  const SSeaObjectKind* k = SeaObjectKind(kind);
  if (const NPlexa::CDrawable* t = k ? this->*(k->tmpl) : nullptr) rect = t->Rect();
}

// An id of 0 takes the next automatic id, and the counter advances even when the object is then
// not added. A repeated id, a missing template or a missing chart adds nothing.
void CSeaChartScreen::AddSeaObject(uint32_t kind, int32_t id, int32_t x, int32_t y, int32_t hotX, int32_t hotY) {
  if (id == 0) id = m_iNextSeaObjectId++;
  const SSeaObjectKind* k = SeaObjectKind(kind);
  NPlexa::CDrawable* source = k ? this->*(k->tmpl) : nullptr;
  if (!source || !m_chart || SeaObjectLayer.Find(id)) return;
  NPlexa::CDrawable* copy =
      NPlexa::g_pDrawableFab->CreateTypeCopy(source->ClassName(), NKestrand::FormatString(k->format, id), m_chart, source);
  if (!copy) return;
  const CMapMarkerEntry* firstTown = TownLayer.GetEntry(0);
  // Pirates and treasure are inserted after the first town-layer drawable; with no town entry they
  // go to the back.
  auto behindTowns = [&] {
    if (firstTown && firstTown->drawable)
      copy->InsertAfter(firstTown->drawable);
    else
      copy->ToBack();
  };
  switch (kind) {
    case SEAOBJ_STORM: copy->ToFront(); break;
    case SEAOBJ_PIRATE:
      copy->SetFlag(NPlexa::CDrawable::FLAG_NO_HIT, true);
      behindTowns();
      break;
    case SEAOBJ_TREASURE: behindTowns(); break;
    case SEAOBJ_SEABATTLE:
      copy->SetFlag(NPlexa::CDrawable::FLAG_NO_HIT, true);
      copy->ToBack();
      break;
    default: copy->ToBack(); break;
  }
  copy->Create();
  copy->Show(false);
  // Whale animations play once; whale and wave animations start at once. For copies of exactly
  // CStatic or CColorStatic, the end of the animation emits SeaObjectAnimFinished with the kind
  // and the id.
  if (auto* image = dynamic_cast<NPlexa::CStatic*>(copy)) {
    if (NPlexa::CAnimation* anim = image->Animation(); anim->IsLoaded()) {
      if (kind == SEAOBJ_WHALE) anim->Repeat(false);
      if (kind == SEAOBJ_WHALE || kind == SEAOBJ_WAVE) anim->Start();
      const std::string cls = copy->ClassName();
      if (cls == "CStatic" || cls == "CColorStatic")
        anim->AddAnimFinishedHandler([this, kind, id] { SeaObjectAnimFinished.emit(int32_t(kind), id); });
    }
  }
  SeaObjectLayer.Add(id, copy, NPlexa::CPoint{x, y}, NPlexa::CPoint{hotX, hotY}, int(kind));
}

void CSeaChartScreen::MoveSeaObject(int32_t id, int32_t x, int32_t y, int32_t hotX, int32_t hotY) {
  SeaObjectLayer.Move(id, NPlexa::CPoint{x, y}, NPlexa::CPoint{hotX, hotY});
}

// Only sea objects that are CStatic drawables can start; other ids do nothing.
void CSeaChartScreen::StartSeaObjectAnimation(int32_t id) {
  if (auto* image = dynamic_cast<NPlexa::CStatic*>(SeaObjectLayer.Find(id)))
    image->Animation()->Start();
}

void CSeaChartScreen::RemoveSeaObject(int32_t id) {
  if (NPlexa::CDrawable* d = SeaObjectLayer.Remove(id)) d->Destroy();
}

// ---- Way-points and the overview selection ----

void CSeaChartScreen::AddWaypointCross(int32_t id, int32_t x, int32_t y, const std::u16string& label, bool temporary) {
  // The cross is named after its id and hung by the point 10,22. A temporary cross removes and
  // destroys itself when its animation finishes. When the layer refuses the id, the cross is
  // destroyed.
  if (!m_chart || !m_pWaypointTmpl) return;
  const std::string name = NKestrand::FormatString("Waypoint_Kreuz_%d", id);
  auto* cross = static_cast<CSeekarteKreuz*>(
      NPlexa::g_pDrawableFab->CreateTypeCopy("CSeekarteKreuz", name, m_chart, m_pWaypointTmpl));
  if (!cross) return;
  cross->Create();
  cross->SetText(label);
  cross->ToFront();
  cross->Show(true);
  if (temporary)
    cross->SignalAnimationFinished().connect([this, id] {
      if (NPlexa::CDrawable* d = WaypointLayer.Remove(id)) d->Destroy();
    });
  if (!WaypointLayer.Add(id, cross, NPlexa::CPoint{x, y}, NPlexa::CPoint{10, 22})) cross->Destroy();
}

void CSeaChartScreen::ClearWaypointMarkers() { WaypointLayer.Clear(); }

void CSeaChartScreen::ShowMiniSelection(bool show) {
  if (m_miniSelection) m_miniSelection->Show(show);
}

void CSeaChartScreen::ClearMiniSelection() {
  if (m_miniSelection) m_miniSelection->Clear();
}

// ---- Convoys ----

namespace {
// False for a null convoy, and false when there is no player handle.
bool IsPlayersConvoy(const CKonvoi* k) {
  const CHaendlerHandle player = GetPlayerHandle();
  return k && player != CHaendlerHandle() && k->GetOwner() == player;
}
}  // namespace

CSeekarteSchiff* CSeaChartScreen::FindShipMarker(CConvoyHandle convoy) const {
  return dynamic_cast<CSeekarteSchiff*>(ShipLayer.Find(int32_t(convoy.GetValue())));
}

// A convoy that is already watched is left alone, unless it is fading out. In that case
// RemoveWatchedConvoy drops the old record and markers and a new marker is made. The record is
// stored before the marker reaches the layer.
void CSeaChartScreen::AddShipMarker(CConvoyHandle convoy, bool showRoute) {
  const CKonvoi* k = convoy.Get();
  if (!k || !m_chart) return;
  if (IsWatched(convoy)) {
    if (!IsDeparting(convoy)) return;
    // Seen again while fading: a fresh, opaque marker.
    m_departing.erase(convoy.GetValue());
    RemoveWatchedConvoy(convoy);
  }
  auto* marker = static_cast<CSeekarteSchiff*>(NPlexa::g_pDrawableFab->CreateTypeRaw(
      "CSeekarteSchiff", NKestrand::FormatString("Seekarte_Schiff_%08d", int32_t(convoy.GetValue())), m_chart));
  if (!marker) return;
  auto record = std::make_unique<SWatchRecord>();
  record->marker = marker;
  record->convoy = convoy;
  m_watched[convoy.GetValue()] = std::move(record);
  marker->Create();
  marker->Show(false);
  marker->SetShipSheet(k->GetLargestType());
  const bool selected = m_selection && m_selection->IsConvoySelected(convoy);
  // ShowSelector runs before the marker is on the ship layer, so its own UpdateShipMarker finds no
  // marker and returns; the call at the end places both the marker and the selector.
  if (selected) ShowSelector(convoy);
  ShipLayer.Add(int32_t(convoy.GetValue()), marker, NPlexa::CPoint{k->GetPos().x, k->GetPos().y}, NPlexa::CPoint{});
  marker->ConnectClicked([this, convoy] { OnShipMarkerClicked(convoy, 1); });
  marker->ConnectRightClicked([this, convoy] { OnShipMarkerClicked(convoy, 2); });
  // AddRoute needs the watched record just stored, and refuses a record that is fading.
  if (showRoute) AddRoute(convoy);
  UpdateShipMarker(convoy);
}

void CSeaChartScreen::UpdateShipMarker(CConvoyHandle convoy) {
  const CKonvoi* k = convoy.Get();
  // A convoy that no longer exists is unwatched at once, without a fade.
  if (!k) {
    UnwatchConvoy(convoy, false);
    return;
  }
  CSeekarteSchiff* marker = FindShipMarker(convoy);
  if (!marker) return;
  marker->SetShipSheet(k->GetLargestType());
  marker->SetDirection(k->GetHeading());
  // The marker is placed at the position interpolated for the tick fraction, by its own hot spot.
  const CMapPos pos = k->GetDrawPos(int32_t(GetTickFraction()));
  const NPlexa::CPoint at{pos.x, pos.y};
  ShipLayer.Move(int32_t(convoy.GetValue()), at, marker->GetHotSpot());
  marker->SetShipCount(k->GetShipCount());
  marker->m_bPlainBox = k->HasActiveAutoTradeRoute();
  // The player's convoys show the player's logo.
  marker->SetNation(IsPlayersConvoy(k) ? CSeekarteSchiff::kPlayer : int32_t(k->GetNationByte()));
  // The bright and hostile flags are set only for other traders' convoys; a player's marker keeps
  // whatever values it had.
  if (!IsPlayersConvoy(k)) {
    marker->m_bBright = CMultipleChoice::IsBright(*k);
    marker->m_bHostile = CMultipleChoice::IsHostile(*k);
  }
  // A selected convoy's selector follows its marker, centred on the same point.
  if (m_selection && m_selection->IsConvoySelected(convoy))
    if (NPlexa::CDrawable* selector = SelectorLayer.Find(int32_t(convoy.GetValue())))
      SelectorLayer.Move(int32_t(convoy.GetValue()), at, NPlexa::CPoint{selector->Width() / 2, selector->Height() / 2});
}

// Nothing happens when the convoy is not watched or is already departing. With fade, kFading is
// set and then cleared when the marker's fade finishes; without it, the next PurgeDepartedConvoys
// removes the record. The selector and route go at once. A selection is cleared only when it holds
// another trader's convoy.
void CSeaChartScreen::UnwatchConvoy(CConvoyHandle convoy, bool fade) {
  auto found = m_watched.find(convoy.GetValue());
  if (found == m_watched.end() || IsDeparting(convoy)) return;
  SWatchRecord* record = found->second.get();
  if (fade && record->marker) {
    record->flags |= kFading;
    record->marker->FadeOut();
    record->marker->SignalFadeFinished.connect([record] { record->flags &= ~kFading; });
  }
  m_departing[convoy.GetValue()] = record;
  if (NPlexa::CDrawable* selector = SelectorLayer.Remove(int32_t(convoy.GetValue()))) selector->Destroy();
  if (m_selection && m_selection->IsConvoySelected(convoy) && !IsPlayersConvoy(convoy.Get()))
    m_selection->ClearConvoys(true);
  RemoveRouteMarker(convoy);
}

// A departing record stays only while kFading is set, its marker exists and is visible, and the
// marker's fader is not idle. Finished keys are collected first and removed after the loop,
// because RemoveWatchedConvoy erases from m_departing.
void CSeaChartScreen::PurgeDepartedConvoys() {
  std::vector<uint32_t> finished;
  for (const auto& [key, record] : m_departing) {
    const CSeekarteSchiff* marker = FindShipMarker(record->convoy);
    const bool running = (record->flags & kFading) && marker &&
                         const_cast<CSeekarteSchiff*>(marker)->GetFader().State() != CValueAnimator::STATE_IDLE &&
                         marker->IsVisible();
    if (!running) finished.push_back(key);
  }
  for (uint32_t key : finished) {
    m_departing.erase(key);
    RemoveWatchedConvoy(CConvoyHandle(key));
  }
}

void CSeaChartScreen::RemoveWatchedConvoy(CConvoyHandle convoy) {
  auto found = m_watched.find(convoy.GetValue());
  if (found == m_watched.end()) return;
  // The record is moved out before the map entry is erased, so it lives until the end of the
  // function.
  std::unique_ptr<SWatchRecord> record = std::move(found->second);
  m_watched.erase(found);
  m_departing.erase(convoy.GetValue());
  if (NPlexa::CDrawable* d = ShipLayer.Remove(int32_t(convoy.GetValue()))) d->Destroy();
  RemoveRouteMarker(convoy);
}

// Only convoys seen by the player get markers, and routes only for the player's selected convoys.
// AddShipMarker skips convoys already watched.
void CSeaChartScreen::WatchVisibleConvoys() {
  GetWelt().Convoys().WalkTakingNextAfter([&](CConvoyHandle convoy) {
    const CKonvoi* k = convoy.Get();
    if (!k || k->GetSeen() == 0) return;
    const bool own = IsPlayersConvoy(k) && m_selection && m_selection->IsConvoySelected(convoy);
    AddShipMarker(convoy, own);
  });
}

// Departing convoys are left to PurgeDepartedConvoys. A convoy that is gone is dropped without a
// fade, one that is no longer seen fades out, and the rest are updated. Afterwards the routes of
// the player's selected convoys follow their courses.
void CSeaChartScreen::UpdateWatchedConvoys() {
  std::vector<CConvoyHandle> convoys;
  convoys.reserve(m_watched.size());
  for (const auto& [key, record] : m_watched)
    if (!IsDeparting(record->convoy)) convoys.push_back(record->convoy);
  for (CConvoyHandle convoy : convoys) {
    const CKonvoi* k = convoy.Get();
    if (!k)
      UnwatchConvoy(convoy, false);
    else if (k->GetSeen() == 0)
      UnwatchConvoy(convoy, true);
    else
      UpdateShipMarker(convoy);
  }
  if (m_selection)
    for (CConvoyHandle convoy : m_selection->GetConvoys())
      if (IsPlayersConvoy(convoy.Get())) UpdateRouteMarker(convoy);
}

// No route is made for a gone or unwatched convoy, one that is fading, or one that already has a
// route.
void CSeaChartScreen::AddRoute(CConvoyHandle convoy) {
  auto found = m_watched.find(convoy.GetValue());
  if (!convoy.Get() || !m_chart || found == m_watched.end() || (found->second->flags & kFading) ||
      RouteLayer.Find(int32_t(convoy.GetValue())))
    return;
  auto* route = static_cast<CSeekarteRoute*>(NPlexa::g_pDrawableFab->CreateTypeRaw(
      "CSeekarteRoute", NKestrand::FormatString("Seekarte_Route_%08d", int32_t(convoy.GetValue())), m_chart));
  if (!route) return;
  route->Create();
  route->Show(false);
  route->ToBack();
  RouteLayer.Add(int32_t(convoy.GetValue()), route, NPlexa::CPoint{}, NPlexa::CPoint{});
  UpdateRouteMarker(convoy);
}

void CSeaChartScreen::UpdateRouteMarker(CConvoyHandle convoy) {
  const CKonvoi* k = convoy.Get();
  auto* route = k ? static_cast<CSeekarteRoute*>(RouteLayer.Find(int32_t(convoy.GetValue()))) : nullptr;
  if (!route) return;
  const CPosList* course = k->GetCourse();
  // An empty course disables the route marker but keeps it, so a later course can show it again.
  if (!course || course->GetCount() == 0) {
    RouteLayer.SetEnabled(int32_t(convoy.GetValue()), false);
    return;
  }
  CRouteShape shape;
  shape.SetPositions(*course);
  shape.Build();
  NPlexa::CPoint origin;
  shape.GetOrigin(origin);
  route->SetRect(RouteRect(shape));
  route->SetRoute(shape.Line(0), shape.Line(1), shape.Line(2), shape.GetPointCount());
  // The town the course ends in; a player's convoy never has a trade order's town.
  route->m_bEndBuoy = k->GetDestTown().Get() == nullptr;
  RouteLayer.Move(int32_t(convoy.GetValue()), origin, NPlexa::CPoint{});
  RouteLayer.SetEnabled(int32_t(convoy.GetValue()), true);
}

// A flat shape still gets an area: a purely horizontal course has height 0, and the rectangle is
// made 2 high.
NPlexa::CRect CSeaChartScreen::RouteRect(const CRouteShape& shape) {
  NPlexa::CRect rect;
  shape.GetRect(rect);
  if (rect.AbsHeight() == 0) rect.bottom = rect.top + 2;
  if (rect.AbsWidth() == 0) rect.right = rect.left + 2;
  return rect;
}

void CSeaChartScreen::RemoveRouteMarker(CConvoyHandle convoy) {
  if (NPlexa::CDrawable* d = RouteLayer.Remove(int32_t(convoy.GetValue()))) d->Destroy();
}

// All selectors are cleared first, so at most one is shown, always under the same name. It ignores
// hits, and UpdateShipMarker places it on the convoy's marker.
void CSeaChartScreen::ShowSelector(CConvoyHandle convoy) {
  SelectorLayer.Clear();
  if (!m_chart || !m_pSelectorTmpl) return;
  auto* selector = static_cast<CStaticEx*>(
      NPlexa::g_pDrawableFab->CreateTypeCopy("CStaticEx", "SEA_Selector_instance", m_chart, m_pSelectorTmpl));
  if (!selector) return;
  selector->Create();
  selector->Show(true);
  selector->ToBack();
  selector->SetFlag(NPlexa::CDrawable::FLAG_NO_HIT, true);
  selector->m_bHittable = false;
  selector->m_fade.Start(255, 100, 500, true, 0);
  SelectorLayer.Add(int32_t(convoy.GetValue()), selector, NPlexa::CPoint{},
                    NPlexa::CPoint{selector->Width() / 2, selector->Height() / 2});
  UpdateShipMarker(convoy);
}

// Only convoys that have a ship marker get a selector; only the player's get a route as well.
void CSeaChartScreen::OnConvoySelected(CConvoyHandle convoy) {
  if (!FindShipMarker(convoy)) return;
  if (IsPlayersConvoy(convoy.Get())) AddRoute(convoy);
  ShowSelector(convoy);
}

void CSeaChartScreen::OnConvoyDeselected(CConvoyHandle convoy) {
  if (NPlexa::CDrawable* selector = SelectorLayer.Remove(int32_t(convoy.GetValue()))) selector->Destroy();
  RemoveRouteMarker(convoy);
}

void CSeaChartScreen::FlashShipMarker(CConvoyHandle convoy) {
  if (CSeekarteSchiff* marker = FindShipMarker(convoy)) marker->Flash(1000);
}

// A click on one marker is reported directly. When markers overlap, the first hit marker being
// hovered is the anchor. Other markers join when a corner of their box lies inside the anchor's
// box. A left click accepts any live convoy; a right click accepts only other traders' convoys.
void CSeaChartScreen::OnShipMarkerClicked(CConvoyHandle convoy, int32_t flags) {
  if (KeyDown()(win::VK_CONTROL)) flags |= 8;
  if (KeyDown()(win::VK_SHIFT)) flags |= 16;
  NPlexa::CPoint mouse = m_mouse;
  if (NPlexa::CWindowManager* wm = NPlexa::CContextObject::WindowManager()) mouse = wm->GetMousePos();
  std::vector<CMapMarkerEntry*> hits;
  ShipLayer.CollectAt(mouse, hits);
  if (hits.size() <= 1) {
    ConvoyClicked.emit(convoy, flags);
    return;
  }
  auto acceptable = [&](CConvoyHandle c) {
    const CKonvoi* k = c.Get();
    return k && ((flags & 1) || ((flags & 2) && !IsPlayersConvoy(k)));
  };
  std::vector<CConvoyHandle> candidates;
  CSeekarteSchiff* anchor = nullptr;
  for (auto it = hits.begin(); it != hits.end(); ++it) {
    auto* ship = dynamic_cast<CSeekarteSchiff*>((*it)->drawable);
    if (!ship || !ship->m_bHover) continue;
    anchor = ship;
    const CConvoyHandle c(uint32_t((*it)->key));
    if (acceptable(c)) {
      candidates.push_back(c);
      // The anchor leaves the hit list so that the overlap loop does not count it twice.
      hits.erase(it);
    }
    break;
  }
  if (anchor) {
    const NPlexa::CRect box = anchor->BoxRect().Offsetted(anchor->AbsPos());
    for (const CMapMarkerEntry* hit : hits) {
      auto* ship = dynamic_cast<CSeekarteSchiff*>(hit->drawable);
      if (!ship || ship == anchor) continue;
      const NPlexa::CRect other = ship->BoxRect().Offsetted(ship->AbsPos());
      auto in = [&](int x, int y) { return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom; };
      const bool overlaps = in(other.left, other.top) || in(other.right, other.top) || in(other.left, other.bottom) ||
                            in(other.right, other.bottom);
      const CConvoyHandle c(uint32_t(hit->key));
      if (overlaps && acceptable(c)) candidates.push_back(c);
    }
  }
  // Fewer than two candidates report the clicked convoy directly, except for a right click on the
  // player's own convoy, which always opens the list.
  if (candidates.size() < 2 && !((flags & 2) && IsPlayersConvoy(convoy.Get()))) {
    ConvoyClicked.emit(convoy, flags);
    return;
  }
  CloseChoiceList();
  m_choiceList = static_cast<CMultipleChoice*>(
      NPlexa::g_pDrawableFab->CreateTypeRaw("CMultipleChoice", "SEA_MultipleChoiceList", nullptr));
  if (!m_choiceList) return;
  m_choiceList->Create();
  // Only a game the list itself paused is resumed when it closes.
  m_bChoicePaused = GetSynchronisation().IsRunning();
  if (m_bChoicePaused) GetSynchronisation().Pause();
  // The list reports the chosen convoy with button 1 or 2 only; Ctrl and Shift are not passed on.
  const int32_t button = (flags & 1) ? 1 : 2;
  m_choiceList->SignalSelected().connect([this, button](CConvoyHandle chosen) { ConvoyClicked.emit(chosen, button); });
  m_choiceList->SignalClosed().connect([this] { CloseChoiceList(); });
  m_choiceList->Show(true);
  // The list opens with its corner 15 left of and 10 above the mouse, and takes focus and capture.
  m_choiceList->SetPos(mouse.x - 15, mouse.y - 10);
  m_choiceList->ToFront();
  m_choiceList->Clear();
  for (CConvoyHandle c : candidates) m_choiceList->AddConvoy(c);
  m_choiceList->SetFocus();
  m_choiceList->SetCapture();
}

// The member is cleared before Destroy, so if destroying the list fires its closed signal, the
// call this re-enters finds nothing to close. The game resumes only when the list paused it.
void CSeaChartScreen::CloseChoiceList() {
  if (!m_choiceList) return;
  CMultipleChoice* list = m_choiceList;
  m_choiceList = nullptr;
  list->ReleaseCapture();
  list->Destroy();
  if (m_bChoicePaused) GetSynchronisation().Resume();
  m_bChoicePaused = false;
}
