/*
 * Builds and runs the sea chart screen. Setup loads the screen file and creates the chart drawable
 * and its mini selection. It then finds the marker templates and places the fixed landscape copies
 * on the layers. Close tears this down again and clears each cached pointer. While the chart is
 * visible, its events reach EventFilter: mouse presses become ChartClicked in chart coordinates,
 * mouse moves are tracked, and each frame's start scrolls by key or screen edge. All scrolling and
 * centring go through m_originX/m_originY, which ApplyOrigin pushes to the chart and to each
 * layer's view rectangle, and ViewMoved is emitted whenever the origin moves.
 */
#include "Frontend2D/SeaChart/SeaChartScreen.h"

#include <algorithm>
#include <cstdio>

#include "App/Utilities.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/Seekarte.h"
#include "Frontend2D/Drawables/SeekarteMiniSelection.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Simulation/Konvoi.h"
#include "Synchronisation/Synchronisation.h"
#include "kestrand/Exception.h"
#include "kestrand/Logging.h"
#include "plexa/ContextObject.h"
#include "plexa/DrawableFactory.h"
#include "plexa/ResManager.h"
#include "plexa/SkarnelClient.h"
#include "win/Keys.h"
#include "win/Time.h"

// Chart positions of the palm copies that BuildLandscape places; row i belongs to the template
// SEA_Palme_ followed by i in two digits, so the 13 rows must match that loop's count.
const int CSeaChartScreen::kPalms[13][2] = {{2545, 959},  {2597, 1110}, {2739, 1194}, {2863, 1283}, {2980, 1663},
                                            {3113, 1568}, {3776, 2011}, {4275, 2006}, {4322, 2126}, {4463, 2273},
                                            {4533, 2468}, {4744, 2639}, {4507, 2838}};
// Chart positions of the surf copies; row i belongs to SEA_Gischt_ followed by i in two digits,
// and the 7 rows must match the loop in BuildLandscape.
const int CSeaChartScreen::kSurf[7][2] = {{1870, 701},  {2992, 1908}, {2954, 1840}, {2400, 1756},
                                          {3313, 2910}, {3026, 3050}, {948, 1666}};

namespace {
// Function-local statics, so the sources exist on first use whatever the static initialisation
// order; SetKeySource replaces them for every instance at once.
std::function<bool(int)>& KeyDown() {
  static std::function<bool(int)> keyDown = [](int vk) { return IsKeyDown(vk); };
  return keyDown;
}
std::function<bool()>& CapsLock() {
  // Bit 0 of the key state is the toggle bit, so this is true while caps lock is switched on, not
  // while the key is held.
  static std::function<bool()> caps = [] { return (win::GetKeyState(win::VK_CAPITAL) & 1) != 0; };
  return caps;
}

// A size from the configuration that the chart can hold: positions on it are 16-bit.
int ChartSize(const NPlexa::CIniFile& ini, const char* key, int def) {
  const int value = ini.GetPrivateProfileIntA("Seemap", key, def);
  // Accepts 256 to 32767, the range of a signed 16-bit value; SizeY = 100 or 40000 logs the
  // message and returns def.
  if (value >= 256 && value <= 32767) return value;
  NKestrand::Log().Printf(0, "%s: [Seemap] %s = %d is no chart size; %d is used\n", CSeaChartScreen::kConfigFile, key,
                          value, def);
  return def;
}

// The display rectangle's size, as the view has it.
void DisplaySize(int& width, int& height) {
  const NPlexa::CRect display = GetDisplayRect();
  width = display.AbsWidth();
  height = display.AbsHeight();
}
}  // namespace

// An empty function puts back the default for that source, so a caller can install replacements
// and later undo them by passing empty functions.
void CSeaChartScreen::SetKeySource(std::function<bool(int)> keyDown, std::function<bool()> capsLock) {
  KeyDown() = keyDown ? std::move(keyDown) : [](int vk) { return IsKeyDown(vk); };
  CapsLock() = capsLock ? std::move(capsLock) : [] { return (win::GetKeyState(win::VK_CAPITAL) & 1) != 0; };
}

// m_layers is the list that ApplyOrigin and Close walk; a layer left out here would keep a stale
// view rectangle and its markers after Close.
CSeaChartScreen::CSeaChartScreen()
    : m_layers{&WaypointLayer, &SeaObjectLayer, &ShipLayer, &RouteLayer, &TownLayer, &SelectorLayer, &StormLayer,
               &LandscapeLayer} {
  // The configuration is outside input: a missing file or key, or a value the chart cannot
  // use, keeps the default.
  NPlexa::CIniRef ini(kConfigFile);
  // Without a loaded file, the folder and sizes keep their initial values.
  if (!ini->IsLoaded()) return;
  char folder[261];
  ini->GetPrivateProfileStringA("Seemap", "MapDir", kDefaultMapDir, folder, sizeof folder);
  m_mapFolder = folder;
  // An empty MapDir entry falls back to the default folder.
  if (m_mapFolder.empty()) m_mapFolder = kDefaultMapDir;
  // Ensures the folder ends in a separator: "maps" becomes "maps\", while "maps/" stays as it is.
  if (m_mapFolder.back() != '\\' && m_mapFolder.back() != '/') m_mapFolder += '\\';
  m_sizeX = ChartSize(*ini, "SizeX", kDefaultSizeX);
  m_sizeY = ChartSize(*ini, "SizeY", kDefaultSizeY);
}

// Close tests each pointer before use, so it also runs after an earlier Close or a Setup that
// threw.
CSeaChartScreen::~CSeaChartScreen() { Close(); }

// Called when a drawable is destroyed elsewhere; every cached drawable pointer is handed to Forget
// with it before the base class sees the object. The template list must name the same members as
// FindTemplates and Close.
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

// Setup may run again: an earlier screen file is destroyed first. A screen file of any class but
// CScreen is destroyed and leaves m_screenFile null before the exception.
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

  // Both creations are checked for null just below; the mini selection is created with the chart
  // passed in.
  m_chart = static_cast<CSeekarte*>(NPlexa::g_pDrawableFab->CreateTypeRaw("CSeekarte", "Seekarte", nullptr));
  m_miniSelection = static_cast<CSeekarteMiniSelection*>(
      NPlexa::g_pDrawableFab->CreateTypeRaw("CSeekarteMiniSelection", "Mini_Sel_Seekarte", m_chart));
  if (!m_chart || !m_miniSelection) throw CException(0, "CSeaChartScreen::Setup - the chart classes are not registered");
  m_miniSelection->Create();
  m_miniSelection->Show(false);
  // Mini selection clicks are forwarded unchanged through MiniSelectionClicked.
  m_miniSelection->SignalEntryClicked.connect(
      [this](int button, CConvoyHandle convoy) { MiniSelectionClicked.emit(button, convoy); });

  SetScreen(m_chart);
  m_chart->SetMapFolder(m_mapFolder);
  // Without a client context, the chart keeps the size it was created with.
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context())
    m_chart->SetSize(client->DisplayXSize(), client->DisplayYSize());
  m_chart->Create();
  m_chart->Show(true);
  m_chart->Enable(true);
  // The chart sits kChartTop pixels down; both click handlers subtract this offset again.
  m_chart->SetPos(0, kChartTop);
  // m_viewWidth and m_viewHeight are taken once here and used for clamping in CenterOn, ScrollBy
  // and ScrollByInput, while ViewRect reads the display size anew on each call.
  DisplaySize(m_viewWidth, m_viewHeight);
  m_originX = kMinOriginX;
  m_originY = 0;

  // From here on, the chart's events reach EventFilter; Close removes the filter before it
  // destroys the chart.
  m_chart->InstallEventFilter(this);
  FindTemplates();
  BuildLandscape();
  SeaObjectLayer.m_bCull = false;
  StormLayer.m_bCull = false;
  ShipLayer.m_bDepthSort = true;
  StormLayer.m_bToFront = true;
  LandscapeLayer.m_bToFront = true;
  // ApplyOrigin comes after the landscape copies are added, so the chart and every layer start
  // with the same view.
  ApplyOrigin();

  CGameScreen* game = GetGameScreen();
  // Without a game screen, m_selection stays null and the caps-lock follow in ScrollByInput does
  // nothing.
  m_selection = game ? game->GetSelectionManager() : nullptr;
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context())
    m_mouse = NPlexa::CPoint{client->DisplayXSize() / 2, client->DisplayYSize() / 2};
}

void CSeaChartScreen::FindTemplates() {
  // Only the storm's may be missing: storms then cannot be drawn.
  m_pStormTmpl = FindDrawable("S0000_Seekarte_Gewitter_Tmpl");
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

// Copies the template control templateName as copyName, passes m_chart to the copy call, and adds
// the copy to layer at chart position (x, y). With create false the copy is left uncreated, as for
// the lighthouse fires. With clickThrough, the copy gets the no-hit flag and, when it is a
// CStaticEx, m_bHittable false.
NPlexa::CDrawable* CSeaChartScreen::Decorate(const std::string& templateName, const char* className,
                                             const std::string& copyName, CMapMarkerList& layer, int x, int y,
                                             bool clickThrough, bool create) {
  NPlexa::CDrawable* source = FindControl(templateName, className);
  NPlexa::CDrawable* copy = NPlexa::g_pDrawableFab->CreateTypeCopy(source->ClassName(), copyName, m_chart, source);
  // A failed copy throws through ThrowControlMissing with the template's name.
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
  // single names its copy after the template plus "_cpy", e.g. SEA_Vulkan_cpy; numbered appends
  // the index, so ("SEA_Rauch", 3) gives "SEA_Rauch_cpy_3".
  auto single = [&](const char* name, const char* cls, CMapMarkerList& layer, int x, int y, bool through) {
    return Decorate(name, cls, std::string(name) + "_cpy", layer, x, y, through);
  };
  auto numbered = [&](const std::string& name, int i) {
    char copy[128];
    std::snprintf(copy, sizeof copy, "%s_cpy_%i", name.c_str(), i);
    return std::string(copy);
  };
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
    // Each palm has its own template, SEA_Palme_00 to SEA_Palme_12, while smoke and eagles copy
    // one template several times.
    std::snprintf(name, sizeof name, "SEA_Palme_%02d", i);
    Decorate(name, "CStaticEx", std::string(name) + "_cpy", LandscapeLayer, kPalms[i][0], kPalms[i][1], true);
  }
  for (int i = 0; i < 7; ++i) {
    std::snprintf(name, sizeof name, "SEA_Gischt_%02d", i);
    NPlexa::CDrawable* surf =
        Decorate(name, "CStaticEx", std::string(name) + "_cpy", SeaObjectLayer, kSurf[i][0], kSurf[i][1], true);
    // The cast relies on the template having the CStaticEx class asked for in Decorate.
    static_cast<CStaticEx*>(surf)->SetRepeatPause(2000);
    surf->ToBack();
  }
  // Both templates are looked up before the first lighthouse is copied.
  FindControl("SEA_Leuchtturm", "CStaticEx");
  FindControl("SEA_Feuer", "CStaticEx");
  const int lighthouses[4][2] = {{3479, 2853}, {1353, 1604}, {2082, 1138}, {2920, 1849}};
  for (int i = 0; i < 4; ++i) {
    const int x = lighthouses[i][0], y = lighthouses[i][1];
    // The first two towers go on the landscape layer, the last two on the sea-object layer and to
    // the back; every fire goes on the landscape layer.
    CMapMarkerList& layer = i < 2 ? LandscapeLayer : SeaObjectLayer;
    NPlexa::CDrawable* tower = Decorate("SEA_Leuchtturm", "CStaticEx", numbered("SEA_Leuchtturm", i), layer, x, y, true);
    if (i >= 2) tower->ToBack();
    // Each fire sits at its tower's position shifted by (+1, -19), e.g. (3480, 2834) for the first
    // tower, and is added without Create.
    Decorate("SEA_Feuer", "CStaticEx", numbered("SEA_Feuer", i), LandscapeLayer, x + 1, y - 19, true, false);
  }
}

void CSeaChartScreen::Close() {
  // Pointers are cleared whether or not anything was destroyed, so a second Close finds nothing
  // left to destroy.
  if (m_screenFile) m_screenFile->Destroy();
  m_screenFile = nullptr;
  m_miniSelection = nullptr;
  m_selection = nullptr;
  if (m_chart) {
    m_chart->RemoveEventFilter(this);
    m_chart->Destroy();
    m_chart = nullptr;
    // Undoes the SetScreen call made in Setup.
    SetScreen(nullptr);
  }
  // The markers were the chart's children and went with it.
  for (CMapMarkerList* layer : m_layers) layer->Reset();
  // Clears the same fourteen template pointers that ObjectGone watches, so none outlives the
  // screen file.
  m_pStormTmpl = m_pPirateTmpl = m_pWhaleTmpl = m_pSeaBattleTmpl = m_pWaveTmpl = m_pWaypointTmpl = m_pSelectorTmpl =
      m_pCastawayTmpl = m_pFlotsamTmpl = m_pBottleTmpl = m_pTreasureTmpl = m_pArtefactTmpl = m_pSmallHideoutTmpl =
          m_pBigHideoutTmpl = nullptr;
  CBaseControl::Close();
}

void CSeaChartScreen::Update() {
  // Does nothing while the chart is absent or hidden; otherwise each of the eight layers updates
  // once per call.
  if (!m_chart || !m_chart->IsVisible()) return;
  SeaObjectLayer.Update();
  TownLayer.Update();
  ShipLayer.Update();
  RouteLayer.Update();
  WaypointLayer.Update();
  SelectorLayer.Update();
  LandscapeLayer.Update();
  StormLayer.Update();
}

bool CSeaChartScreen::EventFilter(NPlexa::CObject* sender, NPlexa::CEvent* event) {
  // Only events sent by the chart itself are handled, and only while it is visible. The result is
  // always false, so the chart still receives every event.
  if (!m_chart || !m_chart->IsVisible() || sender != m_chart) return false;
  switch (event->Type()) {
    // Mouse down goes to the right-click handler and mouse up to the left-click handler; each
    // checks its own button. The begin-draw event drives scrolling once per frame with that
    // frame's time.
    case NPlexa::EVENT_MOUSE_DOWN: OnChartRightClick(*static_cast<NPlexa::CMouseEvent*>(event)); break;
    case NPlexa::EVENT_MOUSE_MOVE: m_mouse = static_cast<NPlexa::CMouseEvent*>(event)->Point(); break;
    case NPlexa::EVENT_MOUSE_UP: OnChartLeftClick(*static_cast<NPlexa::CMouseEvent*>(event)); break;
    case NPlexa::EVENT_BEGIN_DRAW: ScrollByInput(static_cast<NPlexa::CDrawEvent*>(event)->FrameTime()); break;
    default: break;
  }
  return false;
}

NPlexa::CRect CSeaChartScreen::ViewRect() const {
  int width = 0, height = 0;
  DisplaySize(width, height);
  // The arguments are top, left, bottom, right: origin (100, 50) on an 800 x 600 display gives top
  // 50, left 100, bottom 650, right 900.
  return NPlexa::CRect{m_originY, m_originX, m_originY + height, m_originX + width};
}

void CSeaChartScreen::ApplyOrigin() {
  if (m_chart) m_chart->SetViewOrigin(m_originX, m_originY);
  const NPlexa::CRect view = ViewRect();
  for (CMapMarkerList* layer : m_layers) layer->SetViewRect(view);
}

void CSeaChartScreen::SetViewOrigin(int x, int y) {
  // Only the left edge is clamped, to kMinOriginX; y and the right and bottom edges are taken as
  // given.
  m_originX = std::max(x, kMinOriginX);
  m_originY = y;
  ApplyOrigin();
  ViewMoved.emit(x, y);
}

void CSeaChartScreen::CenterOn(int x, int y) {
  // Shifts (x, y) so that it lands at the view's centre, then clamps. With a view 800 wide and a
  // chart 4000 wide, x = 3900 becomes 3500; since 3500 + 800 >= 4000, it becomes 3199. A shifted x
  // of 4 or less snaps to kMinOriginX.
  x -= m_viewWidth / 2;
  if (x <= 4)
    x = kMinOriginX;
  else if (x + m_viewWidth >= m_sizeX)
    x = m_sizeX - m_viewWidth - 1;
  y -= m_viewHeight / 2;
  if (y < 0)
    y = 0;
  else if (y + m_viewHeight >= m_sizeY)
    y = m_sizeY - m_viewHeight - 1;
  SetViewOrigin(x, y);
}

void CSeaChartScreen::CenterOnKonvoi(CConvoyHandle convoy) {
  const CKonvoi* k = convoy.Get();
  if (!k) return;
  // Centres on the convoy's drawn position for the current tick fraction, so the view matches
  // where the ship appears.
  const CMapPos p = k->GetDrawPos(int32_t(GetTickFraction()));
  CenterOn(p.x, p.y);
}

void CSeaChartScreen::ScrollBy(const NPlexa::CPoint& delta) {
  // Each unit of delta moves three pixels; the left and top edges are clamped first, then the
  // right and bottom edges, so the view stays inside the chart.
  int x = std::max(m_originX + 3 * delta.x, kMinOriginX), y = std::max(m_originY + 3 * delta.y, 0);
  if (x + m_viewWidth > m_sizeX) x = m_sizeX - m_viewWidth;
  if (y + m_viewHeight > m_sizeY) y = m_sizeY - m_viewHeight;
  m_originX = x;
  m_originY = y;
  ViewMoved.emit(uint16_t(x), uint16_t(y));
  ApplyOrigin();
}

// Keys and the edge zone are combined: zones 1 to 4 are left, up, right and down, and zones 5 to 8
// are the four corners. While any direction is active, the step grows by kStepGrowth each time the
// summed frame time passes kStepTime, until it reaches kMaxStep.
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
    switch (game ? game->GetEdgeScrollZone(m_mouse) : 0) {
      case 1: left = true; break;
      case 2: up = true; break;
      case 3: right = true; break;
      case 4: down = true; break;
      case 5: up = left = true; break;
      case 6: up = right = true; break;
      case 7: down = left = true; break;
      case 8: down = right = true; break;
      default: break;
    }
  }
  if (left || right || up || down) {
    if (left) m_originX = std::max(m_originX - m_scrollStep, kMinOriginX);
    if (right) {
      m_originX += m_scrollStep;
      if (m_originX + m_viewWidth >= m_sizeX) m_originX = m_sizeX - m_viewWidth - 1;
    }
    if (up) m_originY = std::max(m_originY - m_scrollStep, 0);
    if (down) {
      m_originY += m_scrollStep;
      if (m_originY + m_viewHeight >= m_sizeY) m_originY = m_sizeY - m_viewHeight - 1;
    }
    m_scrollTime += int(frameTime);
    if (m_scrollTime > kStepTime && m_scrollStep < kMaxStep) {
      m_scrollStep += kStepGrowth;
      m_scrollTime = 0;
    }
    // The reported x is capped so that the view's right edge stays inside m_sizeX.
    const int x = m_originX + m_viewWidth < m_sizeX ? m_originX : m_sizeX - m_viewWidth;
    ViewMoved.emit(uint16_t(x), uint16_t(m_originY));
    ApplyOrigin();
    return;
  }
  // With no direction active, the step falls back to kFirstStep for the next scroll.
  m_scrollTime = 0;
  m_scrollStep = kFirstStep;
  // In follow mode with caps lock on, the view recentres on the first selected convoy on every
  // idle frame.
  if (m_bFollow && CapsLock()() && m_selection) {
    const CConvoyHandle first = m_selection->GetFirstConvoy();
    if (first != CConvoyHandle()) CenterOnKonvoi(first);
  }
}

void CSeaChartScreen::SendChartToBack() {
  if (m_chart) m_chart->ToBack();
}

// Adds the chart's view origin to the mouse position and subtracts kChartTop: origin (200, 100)
// and a click at (50, 90) give (250, 190 - kChartTop). The last argument is 1 here and 2 for the
// right button.
void CSeaChartScreen::OnChartLeftClick(const NPlexa::CMouseEvent& event) {
  if (!m_chart || !(event.Buttons() & NPlexa::MOUSE_LEFT)) return;
  const NPlexa::CPoint o = m_chart->GetViewOrigin();
  ChartClicked.emit(NPlexa::CPoint{o.x + int16_t(event.Point().x), o.y + int16_t(event.Point().y) - kChartTop}, 1);
}

void CSeaChartScreen::OnChartRightClick(const NPlexa::CMouseEvent& event) {
  if (!m_chart || !(event.Buttons() & NPlexa::MOUSE_RIGHT)) return;
  const NPlexa::CPoint o = m_chart->GetViewOrigin();
  ChartClicked.emit(NPlexa::CPoint{o.x + int16_t(event.Point().x), o.y + int16_t(event.Point().y) - kChartTop}, 2);
}
