/*
 * Runs the town view's life cycle, camera, grid maths, per-frame update and draw. The program-wide
 * instance is made hidden by CreateTownView, bound to a town by EnterTown, rebuilt for each visit
 * by Activate, and torn down by Reset and DestroyTownView. Each frame, OnBeginDraw brackets
 * UpdateFrame with two filtered events; UpdateFrame steps sounds, timers, rain, minimap, citizens,
 * objects and walkers. OnDraw then runs DrawFrame, which applies the camera and calls the grid's
 * passes in a set order between the harbour's 3D renders. Loading, drawing, spawning and the
 * minimap go through the interfaces of Seams(), and each call is skipped when its interface is
 * null; the centre and zoom are kept in map pixels and pushed to the shared camera by ApplyCamera
 * after ScrollBy clamps them.
 */
#include "Frontend2D/TownView/LightningView.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Base/EngineHost.h"
#include "Base/SfxPlayer.h"
#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/Objects/CannonTowerObject.h"
#include "Frontend2D/TownView/Objects/TownGateObject.h"
#include "Frontend2D/TownView/TownHouseMap.h"
#include "Frontend2D/TownView/TownScreen.h"
#include "Frontend2D/TownView/Walkers/SoldierWalker.h"
#include "Simulation/Options.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownNames.h"
#include "Simulation/Welt.h"
#include "plexa/DrawableFactory.h"
#include "plexa/RenderData.h"
#include "skarnel/Renderer.h"
#include "win/Time.h"

namespace {
// The program-wide view. EnterTown points it at the entering view, and the destructor clears it
// only when it still points at the view being destroyed.
CLightningView* g_pTownView = nullptr;

// A function-local static, so the clock exists before any caller sets it; an empty function means
// the system's millisecond timer is used.
std::function<uint32_t()>& Clock() {
  static std::function<uint32_t()> clock;
  return clock;
}
uint32_t Now() { return Clock() ? Clock()() : win::timeGetTime(); }

// Effects of the town view.
constexpr int kSfxBirds = 22, kSfxMorning = 23;
// The rain's ambience.
constexpr int kRainGroup = 3, kRainTrack = 14;
// Sound-effect scenes of the land battle.
constexpr int kSceneTown = 0, kSceneLandBattle = 1;
// The objects that run their own step each frame.
bool StepsItself(int32_t type) {
  // Object type codes whose placed objects StepObjects asks to run StepAnimation each frame; any
  // other type is skipped there.
  return type == 31 || type == 33 || type == 34 || type == 36 || type == 47 || type == 71 ||
         (type >= 73 && type <= 75) || (type >= 78 && type <= 82);
}

// Any interface in the seams may be null, so each use below checks it before calling.
STownViewSeams& Seams() { return GetTownViewSeams(); }
}  // namespace

CLightningView* GetLightningView() { return g_pTownView; }
void SetLightningView(CLightningView* view) { g_pTownView = view; }

// The walkers get their copy before the move, so they receive the same clock and not a moved-from
// empty one.
void CLightningView::SetClockSource(std::function<uint32_t()> clock) {
  SetWalkerClock(clock);
  Clock() = std::move(clock);
}

// The flags and the text are unused; the view gets no id and is only marked initialised.
CLightningView* CreateLightningView(const std::string& name, NPlexa::CObject* parent, int32_t, const std::u16string&) {
  auto* view = new CLightningView(name, parent, NPlexa::CDrawable::ID_NONE);
  view->Initialized(true);
  return view;
}

// A second call does nothing while a view exists; the new view starts hidden.
void CreateTownView() {
  if (g_pTownView) return;
  CLightningView* view = CreateLightningView(CLightningView::kClassName, nullptr, 0, u"");
  view->Show(false);
  g_pTownView = view;
}

// Reset runs while the pointer still names the view; the pointer is then cleared, so the
// destructor's own check finds nothing to clear.
void DestroyTownView() {
  CLightningView* view = g_pTownView;
  if (!view) return;
  view->Reset();
  g_pTownView = nullptr;
  delete view;
}

CLightningView::CLightningView(std::string name, NPlexa::CObject* parent, int id)
    : NPlexa::CDrawable(std::move(name), parent, id) {
  ResetState();
}

// Detaches from the global pointer and from the town page before Reset, so neither keeps pointing
// at the freed view.
CLightningView::~CLightningView() {
  if (g_pTownView == this) g_pTownView = nullptr;
  if (m_pPage) m_pPage->ForgetView(this);
  Reset();
}

void CLightningView::OnDestroy() {
  NPlexa::CDrawable::OnDestroy();
  Reset();
}

// Touches only the view's own fields; the seams, the object table and the lists are cleared by
// Reset.
void CLightningView::ResetState() {
  m_bEntered = false;
  // The view lives as long as the program, and its state goes with the game: the next game
  // opens as the first did, at the middle zoom, whatever the player left it at.
  m_zoom = 1.0f;
  // Level 1 of kZoomLevels is 1.0, so m_zoom and m_scale agree with the level set next.
  m_scale = 1.0f;
  m_zoomLevel = m_targetZoomLevel = 1;
  // 2176 is half of kMapWidth 4352, and 1186 is half of kMapHeight 2373 rounded down: the map's
  // middle.
  m_centreX = 2176.0f;
  m_centreY = 1186.0f;
  // These stay -1 until Activate sets the sizes; NotifyCellChanged treats -1 as an empty grid, so
  // no cell flags a change before a visit.
  m_gridColumns = m_gridRows = -1;
  m_mapWidth = m_mapHeight = 0;
  m_mapOffset = NPlexa::CPoint{};
  m_originColumn = m_originRow = 0;
  m_bHarbourBattle = m_bLandBattle = m_bPlacing = false;
  m_bCtrl = m_bDragBuild = m_bLeftButton = m_bRightButton = m_bBand = false;
  m_bAmbientWalkers = true;
  // The mouse starts at the view's middle, so DrawFrame picks there until the page reports a
  // position; in a zero-sized view both values are 0 and no pick runs.
  m_lastMouseX = float(Width()) / 2.0f;
  m_lastMouseY = float(Height()) / 2.0f;
  m_pHovered = nullptr;
  m_pSpeakingWalker = m_pClickedWalker = nullptr;
  m_speakingText.clear();
  m_placementType = 0;
  m_previewObject = 0;
  m_previewVariant = 0;
  m_placeColumn = m_placeRow = -1;
  m_footprintColour = kFootprintAllowed;
  m_highlightColumn = m_highlightRow = -1;
  m_markers.fill(SMapMarker{});
  m_minimapTimer = 0.0f;
  m_mouseCallback = nullptr;
  m_gateCallback = nullptr;
  m_crossTimer = 0.0f;
  m_maxHealth = 100;
  m_maxStamina = 100;
  m_staminaWarning = 25;
  m_maxGateValue = 32;
  // This is already past the 1-second fade, so no highlight is drawn and no flags are cleared
  // until RestartHighlight.
  m_highlightTimer = 10.0f;
  m_highlightStrength = 0.0f;
  m_animationTime = m_citizenTimer = 0.0f;
  // The value is at or above 128, so the first frame cannot count as a rise through 128 and play
  // the morning effect.
  m_previousTick = 255;
  m_treeCount = 0;
  m_townDetail = 2;
  m_animationOption = 1;
  m_bSetColour = false;
  m_marks.fill(false);
  m_bObjectsChanged = false;
  m_town = CStadtHandle();
  m_townNumber = 255;
  m_townNation = 255;
}

// Clears the fields first, then the markers, the grid's objects, the loaded scene and the object
// table, then runs ClearAll and empties the pick cache. The seed, the rain flag and the status
// windows are left as they are.
void CLightningView::Reset() {
  ResetState();
  ClearMapMarkers();
  if (ITownViewGrid* grid = Seams().grid) grid->ClearObjects(*this);
  if (ITownViewLoading* loading = Seams().loading) loading->ReleaseScene(*this);
  CTownObjectTable::Clear();
  ClearAll();
  m_pickCache.clear();
}

void CLightningView::Resize(int width, int height) {
  LayOutStatusWindows(width);
  SetSize(width, height);
}

void CLightningView::LayOutStatusWindows(int width) {
  // The first at the right edge, six more stepping left, the eighth on the seventh's place.
  for (int i = 0; i < kStatusWindows; ++i) {
    NPlexa::CDrawable* window = m_statusWindows[size_t(i)];
    if (!window) continue;
    // For width 1024: window 0 sits at x 1004, window 1 at 972, window 2 at 933 and window 6 at
    // 777. Window 7 has i capped at 6, so it also sits at 777.
    const int x = i == 0 ? width - 20 : width - 52 - 39 * (std::min(i, 6) - 1);
    window->SetPos(x, 30);
  }
}

// Returns true whether or not it ran. With load false, m_bEntered stays false, so the next call
// resets and binds again.
bool CLightningView::EnterTown(CStadtHandle town, bool load) {
  if (m_bEntered) return true;
  Reset();
  g_pTownView = this;
  m_town = town;
  if (const CStadt* t = town.Get()) m_townNumber = t->GetTownNumber(), m_townNation = t->GetEffectiveNation();
  if (ITownViewLoading* loading = Seams().loading) loading->BindTown(*this, m_town);
  // No part of the game makes status windows: the factory answers none, and the view lives
  // without them.
  for (int i = 0; i < kStatusWindows; ++i) {
    // Slots that are already filled are kept, so repeated entries do not make the windows twice.
    if (m_statusWindows[size_t(i)]) continue;
    m_statusWindows[size_t(i)] =
        NPlexa::g_pDrawableFab
            ? NPlexa::g_pDrawableFab->CreateTypeRaw("CTownStatus", "CTownStatus" + std::to_string(i), this)
            : nullptr;
  }
  LayOutStatusWindows(Width());
  // The cell's height over its width, 21 / 34.
  SetWalkerCellAspect(21.0f / 34.0f);
  if (load) {
    if (ITownViewLoading* loading = Seams().loading) loading->LoadAll(*this);
    m_bEntered = true;
  }
  return true;
}

void CLightningView::ReleaseScene() {
  if (ITownViewLoading* loading = Seams().loading) loading->ReleaseScene(*this);
}

// Puts the shared camera at the map's middle, 4352 / 2 = 2176 and 2373 / 2 = 1186.5, with zoom 1
// and a 34 by 21 tilt matching the cells.
void CLightningView::SetupCamera() {
  CViewCamera& camera = GetViewCamera();
  camera.SetViewport(float(Width()), float(Height()));
  camera.SetWorldSize(float(kMapWidth), float(kMapHeight));
  camera.SetTilt(34.0f, 21.0f);
  camera.SetPosition(2176.0f, 1186.5f);
  camera.SetZoom(1.0f);
  camera.UpdateView();
}

// Each step feeds the next. The old scene is released and the rain reset; the town is bound; the
// harbour-battle origin decides the map offset; the camera is set. Then the scene, ground, lights,
// buildings, minimap and walkers load, and last the centre is clamped and the town lit. The four
// trailing values are ignored.
void CLightningView::Activate(CStadtHandle town, int32_t, int32_t, int32_t, int32_t) {
  STownViewSeams& seams = Seams();
  // Clears the land battle first, so the ambient-walker test below depends only on the harbour
  // battle and the ambient flag.
  m_bLandBattle = false;
  ClearMapMarkers();
  if (seams.seaBattle) seams.seaBattle->ResetRain();
  m_bRainShown = false;
  ReleaseScene();

  m_town = town;
  const CStadt* visited = town.Get();
  m_townNumber = visited ? visited->GetTownNumber() : 255;
  m_townNation = visited ? visited->GetEffectiveNation() : 255;
  if (seams.loading) {
    seams.loading->BindTown(*this, m_town);
    seams.loading->PrepareTown(*this);
  }
  int32_t column = 0, row = 0;
  if (seams.loading && seams.loading->GetHarbourBattleOrigin(*this, column, row)) {
    // The origin cell yields the map's pixel shift in m_mapOffset, which GetLandRect adds to its
    // rectangle.
    NTownNames::GetHarbourBattleShiftOfOrigin(column, row, m_mapOffset.x, m_mapOffset.y);
    m_originColumn = column;
    m_originRow = row;
    m_bHarbourBattle = true;
  } else {
    m_mapOffset = NPlexa::CPoint{};
    m_originColumn = m_originRow = 0;
    m_bHarbourBattle = false;
  }

  SetupCamera();
  m_mapWidth = kMapWidth;
  m_mapHeight = kMapHeight;
  m_gridColumns = kGridColumns;
  m_gridRows = kGridRows;

  if (seams.loading) {
    seams.loading->LoadTownScene(*this);
    seams.loading->LoadGroundTiles(*this);
  }
  if (seams.grid) seams.grid->PaintLights(*this);
  if (seams.loading) seams.loading->ShowBuildings(*this);
  if (seams.minimap) seams.minimap->LoadTextures(*this);
  if (seams.grid) seams.grid->RefreshScrollCell(*this);
  // Clears any change raised by the loads above, so the next UpdateFrame does not rebuild the
  // minimap's buildings for them.
  m_bObjectsChanged = false;

  if (seams.walkers) seams.walkers->FillFromTown(*this);
  if (!m_bHarbourBattle && !m_bLandBattle && m_bAmbientWalkers) {
    if (seams.grid) seams.grid->SpawnAmbientWalkers(*this);
    if (seams.walkers) {
      // Extra walkers need detail 2 or more; citizens are spawned at any detail.
      if (m_townDetail >= 2) seams.walkers->SpawnExtraWalkers(*this, m_townDetail);
      seams.walkers->SpawnCitizens(*this, m_townDetail);
    }
  }

  if (seams.grid) seams.grid->FollowScrollCell(*this);
  if (!m_bHarbourBattle) {
    if (seams.grid) seams.grid->CentreOnObject(*this, 62, 0);
    // Level 3 belongs to the harbour battle.
    if (m_zoomLevel == 3) {
      // Setting the target too means StepZoom sees no transition and keeps 2.0 at once.
      m_zoomLevel = m_targetZoomLevel = 2;
      m_zoom = 2.0f;
      m_scale = 0.5f;
    }
  }
  // A zero scroll clamps the centre to the map for the current zoom and pushes it to the camera.
  ScrollBy(0.0f, 0.0f);
  if (seams.grid) seams.grid->SetTownAlight(*this);
}

// ---------------------------------------------------------------------------------------------
// Camera

void CLightningView::UpdateViewRect() {
  // Example: a 1024 x 768 display at zoom 1 with centre (2176, 1186) gives left 1664, top 802,
  // right 2688 and bottom 1570.
  const float width = m_zoom * float(Width()), height = m_zoom * float(Height());
  m_viewRect.displayWidth = float(Width());
  m_viewRect.displayHeight = float(Height());
  m_viewRect.left = m_centreX - width / 2.0f;
  m_viewRect.top = m_centreY - height / 2.0f;
  m_viewRect.right = m_viewRect.left + width;
  m_viewRect.bottom = m_viewRect.top + height;
}

void CLightningView::ApplyCamera() {
  UpdateViewRect();
  CViewCamera& camera = GetViewCamera();
  camera.SetPosition(m_centreX, m_centreY);
  camera.SetZoom(m_zoom);
  camera.UpdateView();
}

void CLightningView::ScrollBy(float dx, float dy) {
  // dx and dy are screen pixels, turned into map pixels by the zoom, so a drag moves the map the
  // same screen distance at any level.
  m_centreX += dx * m_zoom;
  m_centreY += dy * m_zoom;
  const float displayWidth = float(Width()), displayHeight = float(Height());
  const float h = m_zoom * displayWidth / 2.0f;
  // The horizontal limit is a 32-pixel margin plus half the view's map width. At zoom 1 and width
  // 1024, h is 512 and the centre stays within 544 to 3808.
  if (m_centreX < h + 32.0f)
    m_centreX = h + 32.0f;
  else if (m_centreX > float(m_mapWidth) - 32.0f - h)
    m_centreX = float(m_mapWidth) - 32.0f - h;
  // At zoom 1 and height 768, t is 364, which puts the view's top at -20. The bottom limit is 2373
  // - 32 - 182 = 2159, which puts the view's bottom at 2543. Only one of the two limits is applied
  // per call, the top one first.
  const float t = m_zoom * (displayHeight / 2.0f - 20.0f);
  if (m_centreY < t) {
    m_centreY = t;
  } else {
    const float b = m_zoom * (displayHeight / 2.0f - 202.0f);
    if (m_centreY > float(m_mapHeight) - 32.0f - b) m_centreY = float(m_mapHeight) - 32.0f - b;
  }
  ApplyCamera();
  // In a harbour battle, the sea battle follows the same centre, converted back to world units,
  // and the same zoom.
  if (m_bHarbourBattle)
    if (ITownViewSeaBattle* seaBattle = Seams().seaBattle) {
      const CViewCamera& camera = GetViewCamera();
      seaBattle->FollowView(*this, camera.MapToWorldX(m_centreX), camera.MapToWorldY(m_centreY), m_zoom);
    }
}

void CLightningView::CenterOn(float worldX, float worldY) {
  const CViewCamera& camera = GetViewCamera();
  // Converts world to map units; the zero scroll then clamps the point and moves the camera.
  m_centreX = camera.WorldToMapX(worldX);
  m_centreY = camera.WorldToMapY(worldY);
  ScrollBy(0.0f, 0.0f);
}

NPlexa::CPoint CLightningView::WorldToScreen(float worldX, float worldY) const {
  const CViewCamera& camera = GetViewCamera();
  // Reads m_viewRect, which changes only in UpdateViewRect, so the result follows the last
  // ApplyCamera and not a SetCentre that has not been applied yet.
  return NPlexa::CPoint{int32_t((camera.WorldToMapX(worldX) - m_viewRect.left) * m_scale),
                        int32_t((camera.WorldToMapY(worldY) - m_viewRect.top) * m_scale)};
}

void CLightningView::OnMouseWheel(int32_t delta) {
  // A negative delta zooms out (a larger zoom value shows more map), a positive delta zooms in,
  // and zero does nothing.
  if (delta < 0)
    ZoomOut();
  else if (delta > 0)
    ZoomIn();
}

void CLightningView::ZoomOut() {
  const int32_t top = m_bHarbourBattle ? 3 : 2;
  // A new step is taken only once the previous transition has ended; level 3 is the top only in a
  // harbour battle.
  if (m_zoomLevel == m_targetZoomLevel && m_zoomLevel < top) m_targetZoomLevel = m_zoomLevel + 1;
}

void CLightningView::SetTargetZoomLevel(int32_t level) {
  // Unlike ZoomIn and ZoomOut, this replaces a target that is still running.
  m_targetZoomLevel = std::clamp(level, 0, m_bHarbourBattle ? 3 : 2);
}

void CLightningView::ZoomIn() {
  if (m_zoomLevel == m_targetZoomLevel && m_zoomLevel > 0) m_targetZoomLevel = m_zoomLevel - 1;
}

void CLightningView::StepZoom() {
  if (m_zoomLevel == m_targetZoomLevel) return;
  // The step measures from the current level's value, since m_zoomLevel changes only on arrival;
  // the gap is covered at twice its size per second. From level 1 to 2 with 0.1-second frames, the
  // zoom runs 1.2, 1.4 and so on, reaching 2.0 in five frames.
  const float from = kZoomLevels[m_zoomLevel], to = kZoomLevels[m_targetZoomLevel];
  m_zoom += (to - from) * m_frameSeconds * 2.0f;
  if ((to > from && m_zoom >= to) || (to < from && m_zoom <= to)) {
    m_zoom = to;
    m_zoomLevel = m_targetZoomLevel;
  }
  // The whole view stays on the map, 32 pixels in on each side; without a map (no town loaded)
  // there is nothing to keep it on.
  const float width = float(Width()), height = float(Height());
  // Example: a 1024 x 768 display over the 4352 x 2373 map allows at most (4352 - 64) / 1024 =
  // 4.19 and (2373 - 64) / 768 = 3.01, so level 3 fits; an 800-pixel-high display caps the zoom at
  // 2.89.
  if (m_mapWidth > 64 && m_mapHeight > 64 && width > 0.0f && height > 0.0f) {
    if (width * m_zoom > float(m_mapWidth - 64)) m_zoom = float(m_mapWidth - 64) / width;
    if (height * m_zoom > float(m_mapHeight - 64)) m_zoom = float(m_mapHeight - 64) / height;
  }
  // Screen pixels per map pixel, used by WorldToScreen and by the speech bubble.
  m_scale = 1.0f / m_zoom;
  ScrollBy(0.0f, 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Grid coordinates

NPlexa::CPoint CLightningView::CellToMapPos(int32_t column, int32_t row) {
  // Returns the cell's centre in map pixels; odd rows sit half a cell right and half a row down.
  // Examples: (0, 0) gives (17, 11), (0, 1) gives (34, 22) and (2, 3) gives (102, 43).
  const int32_t half = row / 2;
  if (row & 1) return NPlexa::CPoint{34 * column + 34, 21 * half + 22};
  return NPlexa::CPoint{34 * column + 17, 21 * half + 11};
}

void CLightningView::CellToMapPos(int32_t column, int32_t row, float& x, float& y) {
  const NPlexa::CPoint p = CellToMapPos(column, row);
  x = float(p.x);
  y = float(p.y);
}

// Inverts CellToMapPos. Each 34 x 21 block holds one even-row cell, and the corner triangles cut
// off by the diamond's edges belong to the odd rows above or below. Example: (34, 22) starts at
// column 1, row 2 with cx 0 and cy 1; d is 1 and cx + d is 1, so it moves to column 0, row 1,
// whose centre is (34, 22).
void CLightningView::MapPosToCell(int32_t x, int32_t y, int32_t& column, int32_t& row) {
  column = x / 34;
  row = 2 * (y / 21);
  const int32_t cx = x % 34, cy = y % 21;
  if (cy > 11) {
    const int32_t d = (357 - 17 * cy) / 11;
    if (cx > 17) {
      if (d - cx < -17) ++row;
    } else if (cx + d <= 16) {
      --column;
      ++row;
    }
  } else {
    const int32_t d = (17 * cy) / 11;
    if (cx > 17) {
      if (d - cx < -17) --row;
    } else if (d + cx <= 16) {
      --column;
      --row;
    }
  }
  // Points outside the map land on the border cells rather than at an out-of-range index.
  column = std::clamp(column, 0, kGridColumns - 1);
  row = std::clamp(row, 0, kGridRows - 1);
}

void CLightningView::ScreenToCell(const NPlexa::CPoint& point, int32_t& column, int32_t& row) const {
  const float x = float(point.x) * m_zoom + m_viewRect.left, y = float(point.y) * m_zoom + m_viewRect.top;
  // The clamp keeps the float inside the int32 range, because converting an out-of-range float is
  // undefined.
  MapPosToCell(int32_t(std::clamp(x, -1e6f, 1e6f)), int32_t(std::clamp(y, -1e6f, 1e6f)), column, row);
}

// ---------------------------------------------------------------------------------------------
// Markers and the generator

void CLightningView::ClearMapMarkers() {
  // Every entry goes back to id -1, which marks a free slot.
  m_markers.fill(SMapMarker{});
  m_minimapTimer = 0.0f;
}

void CLightningView::AddMapMarker(int32_t id) {
  // Takes the first free slot, with kind -1 and no position. When all 32 slots are used, the id is
  // dropped. The same id may be added twice, and Remove and Set then touch only the first entry.
  for (SMapMarker& marker : m_markers)
    if (marker.id == -1) {
      marker = SMapMarker{id, -1, 0, 0};
      return;
    }
}

void CLightningView::RemoveMapMarker(int32_t id) {
  for (SMapMarker& marker : m_markers)
    if (marker.id == id && id != -1) {
      marker = SMapMarker{};
      return;
    }
}

void CLightningView::SetMapMarker(int32_t id, int32_t x, int32_t y, int32_t kind) {
  for (SMapMarker& marker : m_markers)
    if (marker.id == id && id != -1) {
      marker.kind = kind;
      marker.x = x;
      marker.y = y;
      return;
    }
}

int32_t CLightningView::NextRandom() {
  // A linear congruential step on the unsigned seed, wrapping modulo 2^32. The result is bits 16
  // to 30, from 0 to 32767. Reset leaves the seed alone, so equal seeds repeat the same sequence.
  m_seed = m_seed * 214013u + 2531011u;
  return int32_t((m_seed >> 16) & 0x7FFF);
}

// ---------------------------------------------------------------------------------------------
// Land battle, walkers and objects

void CLightningView::StartLandBattle() {
  STownViewSeams& seams = Seams();
  m_bLandBattle = true;
  m_bObjectsChanged = true;
  // Selections are cleared before the camera moves; then the gates close, RemoveAll runs, the
  // walker counts are cleared and the battle's effect scene starts.
  ForEachWalker([](CWalker& walker) { walker.selection = 0; });
  // Centred 70 pixels above the house map's battle cell, where the attackers come in.
  int32_t column = 0, row = 0;
  if (TownViewHouseMap().GetBattleCell(*this, column, row)) {
    // This is CellToMapPos's formula raised by 70. For column 10, row 5 the cell centre is (374,
    // 64), so the centre becomes (374, -6) until ScrollBy clamps it.
    m_centreX = float(34 * column + 17 * (row % 2) + 17);
    m_centreY = float(21 * (row / 2) + 11 * (row % 2) + 11 - 70);
  }
  ScrollBy(0.0f, 0.0f);
  if (seams.grid) seams.grid->CloseGates(*this);
  RemoveAll();
  if (seams.walkers) seams.walkers->ClearCounts(*this);
  if (IGameScreenSound* sound = GetGameScreenPeers().sound) sound->SetEffectScene(kSceneLandBattle);
}

void CLightningView::EndLandBattle() {
  STownViewSeams& seams = Seams();
  // The gates open before the flag clears. Citizens come back, and extra walkers too at detail 2
  // or more; the grid's ambient walkers that Activate spawns are not spawned here.
  if (seams.grid) seams.grid->OpenGates(*this);
  m_bLandBattle = false;
  m_bObjectsChanged = true;
  if (m_bAmbientWalkers && seams.walkers) {
    if (m_townDetail >= 2) seams.walkers->SpawnExtraWalkers(*this, m_townDetail);
    seams.walkers->SpawnCitizens(*this, m_townDetail);
  }
  if (IGameScreenSound* sound = GetGameScreenPeers().sound) sound->SetEffectScene(kSceneTown);
}

void CLightningView::SetTargetCross(float x, float y) {
  m_crossX = x;
  m_crossY = y;
  // The cross lasts 1.5 seconds on the timer that callers read and set through GetCrossTimer and
  // SetCrossTimer.
  m_crossTimer = 1.5f;
}

CWalker* CLightningView::AddWalker(int32_t x, int32_t y, int16_t height, uint8_t type, uint8_t heading,
                                   uint8_t setIndex, CWalker* walker) {
  if (!walker)
    if (ITownViewWalkers* walkers = Seams().walkers) walker = walkers->CreateWalker(*this, type);
  if (!walker) return nullptr;
  const uint32_t index = FindFreeIndex(1);
  // The walker enters the list as a unique_ptr, so the list owns it once inserted, and Init
  // receives the index found from 1 upward. The method returns null when no walker is given or
  // made, or when the insert fails.
  if (!Insert(std::unique_ptr<CWalker>(walker), index)) return nullptr;
  walker->Init(x, y, height, heading, uint16_t(index), setIndex);
  return walker;
}

void CLightningView::RemoveWalker(CWalker& walker) {
  // The view's own pointers are cleared first, so neither the speech bubble nor the clicked walker
  // refers to a removed walker.
  if (m_pSpeakingWalker == &walker) {
    m_pSpeakingWalker = nullptr;
    m_speakingText.clear();
  }
  if (m_pClickedWalker == &walker) m_pClickedWalker = nullptr;
  // These are copied before the list's removal, so the grid's callback receives them from the
  // locals.
  const uint8_t type = walker.GetType(), setIndex = walker.setIndex;
  const int16_t height = walker.height;
  const uint16_t index = walker.listIndex;
  CWalkerList::RemoveWalker(walker);
  if (ITownViewGrid* grid = Seams().grid) grid->OnWalkerRemoved(*this, &walker, type, height, setIndex, index);
}

void CLightningView::OnWalkersCleared() {
  m_pSpeakingWalker = m_pClickedWalker = nullptr;
  m_speakingText.clear();
}

void CLightningView::SetObjectHealth(int32_t column, int32_t row, float value) {
  ITownViewGrid* grid = Seams().grid;
  const SPlacedObject* node = grid ? grid->ObjectAtCell(*this, column, row) : nullptr;
  if (!node) return;
  // Only cannon towers take the value; any other object on the cell, or an empty cell, is left
  // alone.
  if (auto* tower = dynamic_cast<CCannonTowerObject*>(GetObject(node->object))) tower->damage = value;
}

void CLightningView::NotifyCellChanged(int32_t column, int32_t row) {
  // The unsigned casts reject negative cells in the same test, since -1 becomes 4294967295. Before
  // Activate the sizes are -1, clamped to 0, so no cell passes.
  if (uint32_t(column) < uint32_t(std::max(m_gridColumns, 0)) && uint32_t(row) < uint32_t(std::max(m_gridRows, 0)))
    m_bObjectsChanged = true;
}

uint8_t CLightningView::GetHarbourDirection() const {
  // Where the ground moved by the battle's origin leaves the open sea: a hideout, which has no
  // town, has one too.
  if (m_bHarbourBattle) return NTownNames::GetHarbourDirectionOfOrigin(m_originColumn, m_originRow);
  // Outside a harbour battle, the town's number chooses the direction; with no town the answer is
  // 255.
  const CStadt* town = m_town.Get();
  return town ? NTownNames::GetHarbourDirection(town->GetTownNumber()) : uint8_t(255);
}

bool CLightningView::GetLandRect(float& left, float& top, float& right, float& bottom) const {
  // An island battle shows its island without a town.
  const CStadt* town = m_town.Get();
  ITownViewLoading* loading = Seams().loading;
  // Uses the town's house map first, else the one the loading seam bound; with neither there is no
  // rectangle.
  const CHouseMap* bound = town ? &town->GetHouseMap() : loading ? loading->BoundHouseMap(*this) : nullptr;
  if (!bound) return false;
  const CHouseMap& plot = *bound;
  int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
  // The house map's (row, column) is the view's (column, row).
  for (int32_t column = 0; column < kGridColumns; ++column)
    for (int32_t row = 0; row < kGridRows; ++row) {
      const uint8_t code = plot.GetCodeAt(column, row);
      if (code == CHouseMap::kWater || code == CHouseMap::kOutside) continue;
      // Each land cell spans 17 pixels left and right and 11 pixels up and down of its centre;
      // cell (0, 0) alone gives 0, 0 to 34, 22.
      const NPlexa::CPoint centre = CellToMapPos(column, row);
      minX = std::min(minX, centre.x - 17);
      maxX = std::max(maxX, centre.x + 17);
      minY = std::min(minY, centre.y - 11);
      maxY = std::max(maxY, centre.y + 11);
    }
  // With no land cell, min stays above max, and the outputs are left untouched.
  if (minX > maxX) return false;
  left = float(minX + m_mapOffset.x);
  top = float(minY + m_mapOffset.y);
  right = float(maxX + m_mapOffset.x);
  bottom = float(maxY + m_mapOffset.y);
  return true;
}

void CLightningView::SetMark(int32_t index, bool on) {
  // Indices outside 0 to 2 are ignored.
  if (index >= 0 && index < 3) m_marks[size_t(index)] = on;
}

void CLightningView::ForgetMouse() {
  // -1 fails DrawFrame's positive test, so no hover pick runs until the page sends a new position.
  m_lastMouseX = m_lastMouseY = -1.0f;
  m_pHovered = nullptr;
}

void CLightningView::ForgetObject(const SPlacedObject* node) {
  // A null node, or any node other than the hovered one, leaves the hover as it is.
  if (node && m_pHovered == node) m_pHovered = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The frame update

void CLightningView::OnBeginDraw(NPlexa::CRenderData& render) {
  NPlexa::CDrawable::OnBeginDraw(render);
  // The town page's frame step comes first: it sets the frame time and scrolls.
  NPlexa::CDrawEvent frame(NPlexa::EVENT_FRAME, render.FrameTime());
  FilterEvent(this, &frame);
  // UpdateFrame runs between the two filtered events, so listeners of the begin-draw event see the
  // state it has just updated.
  UpdateFrame();
  NPlexa::CDrawEvent refresh(NPlexa::EVENT_BEGIN_DRAW, render.FrameTime());
  FilterEvent(this, &refresh);
}

void CLightningView::UpdateFrame() {
  STownViewSeams& seams = Seams();
  // The detail option is read again each frame, so a settings change reaches spawning and the
  // shadow pass at once.
  m_townDetail = GetOptions().Settings().townDetail;
  if (!m_bHarbourBattle) {
    // Only the game time's low byte counts. The morning effect plays when it rises through 128,
    // for example from 127 to 130, but not on the wrap from 255 to 0.
    const uint32_t tick = GetWelt().GetGameTime() & 0xFF;
    if (m_previousTick < 128 && tick >= 128) PlaySfx(kSfxMorning);
    m_previousTick = tick;
    // With 100 trees the birds play at zoom 1 (100 > 80) but not at zoom 2 (50); the effect is
    // requested on every frame the test holds.
    if (float(m_treeCount) / m_zoom > 80.0f) PlaySfx(kSfxBirds);
  }
  // Animation time wraps every 10 seconds. It and the sounds keep running while the view is
  // hidden; the rest of the update does not.
  m_animationTime = std::fmod(m_animationTime + m_frameSeconds, 10.0f);
  if (!IsVisible()) return;

  // The highlight fades within a second; when it has gone the objects' flags go too.
  const bool fading = m_highlightTimer < 1.0f;
  m_highlightTimer += m_frameSeconds;
  if (m_highlightTimer < 1.0f) {
    m_highlightStrength = (1.0f - m_highlightTimer) * 127.0f;
  } else {
    m_highlightStrength = 0.0f;
    if (fading) ForEachObject([](CTownObject& object) { object.highlight = 0; });
  }
  m_minimapTimer += m_frameSeconds;
  if (m_minimapTimer > 1.0f) {
    if (seams.minimap) seams.minimap->BuildMarkers(*this);
    // Subtracting keeps the overshoot, so the markers rebuild once per second on average.
    m_minimapTimer -= 1.0f;
  }
  StepRain(seams.seaBattle, seams.loading);
  if (m_bObjectsChanged) {
    if (seams.minimap) seams.minimap->BuildBuildings(*this);
    m_bObjectsChanged = false;
  }
  if (seams.grid) seams.grid->FollowScrollCell(*this);
  m_citizenTimer += m_frameSeconds;
  if (m_citizenTimer > 1.0f) {
    // Resets to zero and drops the overshoot, unlike the minimap timer.
    m_citizenTimer = 0.0f;
    if (!m_bHarbourBattle && !m_bLandBattle && seams.walkers) seams.walkers->RefillCitizens(*this, m_townDetail);
  }
  StepObjects();
  // While placing, the plot type is set again on each frame.
  if (m_bPlacing && seams.loading) seams.loading->SetPlotType(*this, m_placementType);
}

void CLightningView::StepRain(ITownViewSeaBattle* seaBattle, ITownViewLoading* loading) {
  // Only changes act: rain starting or ending starts or stops the overlay and the looping
  // ambience, and a steady state does nothing.
  const bool raining = loading && loading->GetRainFlag(*this);
  // Without the overlay the view keeps the rain's state itself, for its sound.
  const bool shown = seaBattle ? seaBattle->IsRainActive() : m_bRainShown;
  IGameScreenSound* sound = GetGameScreenPeers().sound;
  if (raining && !shown) {
    if (seaBattle) seaBattle->StartRain();
    m_bRainShown = true;
    // The game screen starts the same ambience on a storm day: one of them plays it.
    if (sound && !sound->IsMusicPlaying(kRainGroup, kRainTrack)) sound->PlayLoopingMusic(kRainGroup, kRainTrack);
  } else if (!raining && shown) {
    if (sound) sound->StopMusic(kRainGroup, kRainTrack, true);
    if (seaBattle) seaBattle->StopRain();
    m_bRainShown = false;
  }
}

void CLightningView::StepObjects() {
  // Soldier callbacks run only during a land battle, and the type test comes before the cast.
  if (m_bLandBattle)
    ForEachWalker([](CWalker& walker) {
      if (CSoldierWalker::IsSoldierType(walker.GetType()))
        if (auto* soldier = dynamic_cast<CSoldierWalker*>(&walker)) soldier->CallCallback();
    });
  if (ITownViewGrid* grid = Seams().grid)
    grid->ForEachPlacedObject(*this, [this](const SPlacedObject& node) {
      CTownObject* object = GetObject(node.object);
      if (!object) return;
      if (StepsItself(node.type)) object->StepAnimation(node.column, node.row);
      // Gates of variants 6 and 7 report the cell below right or below left. From (10, 4), variant
      // 6 gives (10, 5) and variant 7 gives (9, 5); from odd row (10, 5) they give (11, 6) and
      // (10, 6), the neighbours that CellToMapPos places below the gate.
      if (node.type == CTownGateObject::kType && (node.variant == 6 || node.variant == 7) && m_gateCallback) {
        const int32_t odd = node.row & 1;
        const int32_t column = node.variant == 6 ? node.column + odd : node.column - (odd ^ 1);
        m_gateCallback(*object, column, node.row + 1);
      }
    });
  // Walkers advance by Now's millisecond clock, which SetClockSource may replace.
  UpdateWalkers(Now());
}

// ---------------------------------------------------------------------------------------------
// The frame draw

void CLightningView::OnDraw(NPlexa::CRenderData& render) {
  NPlexa::CDrawable::OnDraw(render);
  DrawFrame(&render);
}

void CLightningView::Flush2D() {
  NSkarnel::IRenderer2D* r = m_pRender ? m_pRender->Renderer() : nullptr;
  // Without render data or a renderer, nothing is flushed.
  if (!r) return;
  r->End2D();
  r->Begin2D();
  const NPlexa::CRect clip = m_pRender->Clip();
  r->EnableClipping(true);
  r->SetClipRect(win::RECT{clip.left, clip.top, clip.right, clip.bottom});
}

void CLightningView::RenderScene() {
  // Does nothing without the 3D renderer and scene, or when the harbour draws the current scene
  // itself.
  if (!g_pRenderer3D || !g_pScene) return;
  if (ITownViewHarbour* harbour = Seams().harbour; harbour && harbour->DrawsCurrentScene()) return;
  // Pending 2D drawing is sent first, so it reaches the device before the nodes.
  Flush2D();
  g_pRenderer3D->RenderNodeTree(g_pScene->GetRootNode());
}

void CLightningView::Pass(ETownPass pass) {
  // The grid draws each pass; without the grid nothing is drawn.
  if (ITownViewGrid* grid = Seams().grid) grid->Draw(*this, pass);
}

void CLightningView::DrawFrame(NPlexa::CRenderData* render) {
  if (!IsVisible()) return;
  STownViewSeams& seams = Seams();
  // m_pRender is set only for this draw and goes back to null at the end, so GetRenderData returns
  // the render data only while the passes run.
  m_pRender = render;
  // The hover is picked from the last mouse position on each frame, then dropped in either battle.
  if (m_lastMouseX > 0.0f && m_lastMouseY > 0.0f) PickAt(m_lastMouseX, m_lastMouseY, false);
  if (m_bHarbourBattle || m_bLandBattle) m_pHovered = nullptr;
  // The 3D harbour's camera follows the centre however it was set (not only by scrolling), so
  // that its towers, trees and ships stand where the 2D town shows their cells.
  ApplyCamera();

  // The scene: depth cleared inside the view, the camera's transforms for the engine.
  Flush2D();
  if (g_pRenderer && render) {
    const float far = 1.0f;
    const NPlexa::CRect clip = render->Clip();
    const win::RECT area{clip.left, clip.top, clip.right, clip.bottom};
    // The depth buffer is cleared to 1.0 inside the view's clip only, so the 3D renders below
    // start from an empty depth range in this rectangle.
    g_pRenderer->Clear(NSkarnel::kClearZBuffer, 1, &area, 0, &far, 0);
  }
  if (g_pRenderer3D) {
    g_pRenderer3D->SetRowTransform(NSkarnel::kTransformView, ToEngine(GetViewCamera().View()));
    g_pRenderer3D->SetRowTransform(NSkarnel::kTransformProjection, ToEngine(GetViewCamera().Projection()));
  }
  // No option holds the shadow setting: the strength of its "otherwise" case.
  if (g_pScene) g_pScene->SetShadowStrength(0.9f);

  if (seams.harbour) seams.harbour->Update(*this);
  Pass(ETownPass::Ground);
  Pass(ETownPass::FlatObjects);
  if (seams.harbour) {
    Flush2D();
    seams.harbour->RenderCoast(*this);
  }
  RenderScene();
  // The shadow pass and its second scene render need a detail above 0.
  if (m_townDetail > 0) {
    Pass(ETownPass::Shadows);
    RenderScene();
  }
  if (seams.loading && seams.loading->IsPlotMapValid(*this)) Pass(ETownPass::BuildingPlots);
  // Outside placement, or in a land battle, only the selection rings are drawn; while placing
  // outside the harbour battle, the footprint is drawn before them.
  if (!m_bPlacing || m_bLandBattle) {
    if (!m_bHarbourBattle) Pass(ETownPass::SelectionRings);
  } else if (!m_bHarbourBattle) {
    Pass(ETownPass::PlacementFootprint);
    Pass(ETownPass::SelectionRings);
  }
  if (seams.harbour) {
    Flush2D();
    seams.harbour->RenderWater(*this);
  }
  Pass(ETownPass::Objects);
  if (seams.harbour) {
    Flush2D();
    seams.harbour->RenderObjects(*this);
  }
  Pass(ETownPass::Walkers);
  Pass(ETownPass::ObjectTops);
  Pass(ETownPass::TargetCross);
  Pass(ETownPass::AmbientWalkers);
  if (seams.harbour) seams.harbour->DrawFires(*this);
  if (m_bBand) Pass(ETownPass::Band);
  // The preview and the pointer are set only when placing in neither battle.
  if (m_bPlacing && !m_bHarbourBattle && !m_bLandBattle) {
    Pass(ETownPass::PlacementPreview);
    m_pointer = NPlexa::CPoint{int32_t(m_lastMouseX), int32_t(m_lastMouseY)};
  }
  if (seams.seaBattle) seams.seaBattle->DrawRain(*this, m_frameSeconds);
  // A harbour battle draws tower bars. Otherwise the speech bubble is drawn, and progress bars too
  // outside a land battle.
  if (m_bHarbourBattle) {
    Pass(ETownPass::TowerBars);
  } else {
    if (!m_bLandBattle) Pass(ETownPass::ProgressBars);
    DrawSpeechBubble();
  }
  if (m_bLandBattle) Pass(ETownPass::Figures);
  // The labels follow the tooltips option: no option of their own.
  if (m_pHovered && !m_bHarbourBattle && !m_bLandBattle && GetOptions().Settings().tooltips)
    Pass(ETownPass::BuildingLabel);
  m_pRender = nullptr;
}

void CLightningView::DrawSpeechBubble() {
  if (m_pPage) {
    if (!m_bLandBattle && m_pSpeakingWalker) {
      // The bubble sits 32 map pixels above the walker, turned into screen pixels: a walker at
      // (2000, 1000) with view left 1664, top 802 and scale 1 gives (336, 166).
      m_pPage->PlaceSpeechBubble(int32_t((float(m_pSpeakingWalker->PixelX()) - m_viewRect.left) * m_scale),
                                 int32_t((float(m_pSpeakingWalker->PixelY()) - m_viewRect.top - 32.0f) * m_scale));
    } else {
      m_pPage->ShowSpeechBubble(false);
    }
  }
  ITownViewHouseMap& houseMap = TownViewHouseMap();
  // The marks and the player's office need the house map; the bubble above does not.
  if (!houseMap.HasHouseMap(*this)) return;
  if (!m_bHarbourBattle) houseMap.DrawMarks(*this, m_marks[0], m_marks[1], m_marks[2]);
  houseMap.RefreshPlayerOffice(*this);
}
