/*
 * Runs the bar's map panel, one screen holding a Caribbean chart, a sea-battle map, a town map and
 * a video. m_mode chooses which map is shown and which one Update refreshes. SetMapMode and the
 * switch button change the mode, and PlayVideo and StopVideo hide the maps while a video plays and
 * then return to the earlier mode. An event-filter drawable takes the mouse: its handlers turn
 * screen points into world points, move the view outlines (emitting SignalChartView and
 * SignalBattleView) and emit the town, order and sea-click signals.
 */
#include "Frontend2D/Ingame/InterfaceMap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/EngineHost.h"
#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/Minimap.h"
#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/SeaBattle/SeaBattlePages.h"
#include "Frontend2D/SeaBattle/SeaBattleScreen.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/Harbour/TownMap.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/TownViewSeams.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/ShipLocal.h"
#include "Simulation/Battles/BaseElement.h"
#include "Simulation/Haendler.h"
#include "Simulation/Kontor/Kontor.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Map/SeaMarker.h"
#include "Simulation/Ships/AutoTrade/AutoTradeLogic.h"
#include "Simulation/Ships/AutoTrade/AutoTradeStation.h"
#include "Simulation/Ships/Schiff.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/Stadt.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Welt.h"
#include "plexa/Event.h"
#include "plexa/VideoSKS.h"

namespace {
constexpr int32_t kSwitchIcon = 5;
constexpr const char* kOptionalTooltips = "TTGRP_OPTIONAL";

CSelectionManager* Selection() {
  CGameScreen* screen = GetGameScreen();
  return screen ? screen->GetSelectionManager() : nullptr;
}

bool IsSelected(CConvoyHandle convoy) {
  const CSelectionManager* selection = Selection();
  return selection && selection->IsConvoySelected(convoy);
}

// Gives the point as an offset from the map's top-left corner. The input goes through int16_t, so
// only values in that range keep their value.
NPlexa::CPoint Relative(const NPlexa::CDrawable& map, const NPlexa::CPoint& screen) {
  const NPlexa::CPoint origin = map.AbsPos();
  return NPlexa::CPoint{int16_t(screen.x) - origin.x, int16_t(screen.y) - origin.y};
}
}  // namespace

CInterfaceMap::CInterfaceMap() = default;
// The destructor runs Close, which detaches the filter and drops the town-view seam's pointer to
// this panel's town map.
CInterfaceMap::~CInterfaceMap() { Close(); }

// The battle world is as wide as kBattleWidth and foreshortened in height by the camera tilt's
// sine, so a sine of 0.5 halves the height.
int32_t CInterfaceMap::BattleWorldHeight() const {
  return int32_t(float(kBattleWidth) * GetViewCamera().SinTilt());
}

// If the screen file throws, Setup returns with every drawable pointer still null, and the map
// methods check those pointers before use.
void CInterfaceMap::Setup(NPlexa::CObject* parent) {
  try {
    SetupFromFile(parent, kScreenFile);
  } catch (const CException&) {
    return;
  }
  m_filter = FindDrawable("MAP_EventFilter_Drwbl");
  m_display = GetDisplayRect();
  NSkarnel::ITextureManager* textures = g_pTextureMgr;
  // Loads the picture, gives it to the map, then releases the handle this lambda got. Without a
  // texture manager the map gets no picture, and the mouse code then ignores the chart because its
  // image size is not positive.
  auto image = [textures](CMinimap& map, const char* file) {
    if (!textures) return;
    const NSkarnel::TextureHandle texture = textures->LoadTexture(file, NSkarnel::kTextureKindPicture);
    map.SetMapImage(texture);
    if (texture) textures->ReleaseTexture(texture);
  };
  m_caribbean = dynamic_cast<CMinimap*>(FindDrawable("MAP_Minimap_Karibik"));
  if (m_caribbean) {
    m_caribbean->SetWorldSize(kChartWidth, kChartHeight);
    m_caribbean->SetMainViewRect(m_display);
    image(*m_caribbean, "images\\Minimap_BG.yor");
    m_caribbean->SetOthersRed(0);
  }
  m_townMap = dynamic_cast<CTownMap*>(FindDrawable("MAP_TownMap"));
  // The town view asks the bar's town map for its textures, markers and drag; a visit that
  // began before the panel was made gets its textures now.
  if (m_townMap) {
    GetTownViewSeams().minimap = m_townMap;
    if (CLightningView* view = GetLightningView(); view && view->GetTown().Get()) m_townMap->LoadTextures(*view);
  }
  m_battle = dynamic_cast<CMinimap*>(FindDrawable("MAP_Minimap_Seabattlemap"));
  if (m_battle) {
    // The tilt must be set before the world size and ship scale, because both read SinTilt.
    GetViewCamera().SetTilt(34.0f, 21.0f);
    CMinimap::SetShipScaleY(GetViewCamera().SinTilt());
    m_battle->SetWorldSize(kBattleWidth, int16_t(BattleWorldHeight()));
    m_battle->SetMainViewRect(m_display);
    image(*m_battle, "images\\Minimap_Wasser.yor");
    m_battle->SetOthersRed(1);
  }
  GetScreen()->ToFront();
  // The filter is installed after the screen comes to the front, so that it sees the mouse over
  // all three maps.
  if (m_filter) m_filter->InstallEventFilter(this);
  m_mode = kModeNone;

  // The screen must contain MAP_Select and MAP_Video, because both are used below without a null
  // check.
  m_switch = FindControl<CIconButton>("MAP_Select", CIconButton::StaticClassName().c_str());
  m_switch->SignalClicked().connect(sigc::mem_fun(*this, &CInterfaceMap::OnSwitchClicked));
  const NPlexa::CPoint at{3, 7};
  m_switch->SetIcon(0, kSwitchIcon, &at, true, true);
  m_switch->SetTTip(kOptionalTooltips, KeyText("IDT_IFB_KARTE_WECHSELN"));

  m_video = FindControl<NPlexa::CVideoSKS>("MAP_Video", "CVideoSKS");
  m_video->SignalEnded.connect(sigc::mem_fun(*this, &CInterfaceMap::OnVideoEnded));
}

// Undoes Setup. The town-view seam is cleared only if it still points at this town map, so a seam
// set elsewhere is kept.
void CInterfaceMap::Close() {
  if (m_filter) m_filter->RemoveEventFilter(this);
  if (m_townMap) {
    if (GetTownViewSeams().minimap == m_townMap) GetTownViewSeams().minimap = nullptr;
    m_townMap->Destroy();
  }
  m_townMap = nullptr;
  m_filter = nullptr;
  m_caribbean = m_battle = nullptr;
  m_video = nullptr;
  m_switch = nullptr;
  m_mode = kModeNone;
  CBaseControl::Close();
}

// The seam is compared before Forget nulls m_townMap, because afterwards the comparison could no
// longer match.
void CInterfaceMap::ObjectGone(NPlexa::CObject* object) {
  if (m_townMap && static_cast<NPlexa::CObject*>(m_townMap) == object && GetTownViewSeams().minimap == m_townMap)
    GetTownViewSeams().minimap = nullptr;
  Forget(m_filter, object);
  Forget(m_video, object);
  Forget(m_caribbean, object);
  Forget(m_battle, object);
  Forget(m_townMap, object);
  Forget(m_switch, object);
  CBaseControl::ObjectGone(object);
}

void CInterfaceMap::Update() {
  // Only the chart and battle modes rebuild markers here; the town, video and none modes refresh
  // nothing.
  if (m_mode == kModeCaribbean)
    UpdateCaribbeanMap();
  else if (m_mode == kModeBattle)
    UpdateBattleMap();
}

// --- modes ----------------------------------------------------------------------------------

void CInterfaceMap::ShowMaps(bool caribbean, bool battle, bool town) {
  if (m_caribbean) m_caribbean->Show(caribbean);
  if (m_battle) m_battle->Show(battle);
  if (m_townMap) m_townMap->Show(town);
}

void CInterfaceMap::ClearBattleMarkers() {
  if (m_battle) m_battle->ClearUnitMarkers();
}

void CInterfaceMap::FilterToFront() {
  if (m_filter) m_filter->ToFront();
  // The switch stays clickable over the filter's corner.
  if (m_switch) m_switch->ToFront();
}

void CInterfaceMap::SetMapMode(int32_t mode) {
  // Asking for the current mode only refreshes, and any real change first clears the battle
  // markers.
  if (mode == m_mode) {
    Update();
    return;
  }
  ClearBattleMarkers();
  switch (mode) {
    // Video mode hides every map and skips FilterToFront. An unknown mode, kModeNone included,
    // only sets m_mode and leaves the maps as shown.
    case kModeVideo:
      ShowMaps(false, false, false);
      m_mode = kModeVideo;
      Update();
      return;
    case kModeTown: ShowMaps(false, false, true); break;
    case kModeCaribbean: ShowMaps(true, false, false); break;
    case kModeBattle: ShowMaps(false, true, false); break;
    default:
      m_mode = mode;
      Update();
      return;
  }
  // The filter stays over the shown map, so that it keeps the mouse.
  FilterToFront();
  m_mode = mode;
  Update();
}

void CInterfaceMap::OnSwitchClicked() {
  // The switch alternates town and chart: town goes to chart and any other mode goes to town.
  // While a video runs and is not shown, the switch returns to the video instead, so from chart
  // mode with a video active the next mode is video.
  int32_t next = kModeTown;
  if (m_mode == kModeTown) {
    ClearBattleMarkers();
    ShowMaps(true, false, false);
    next = kModeCaribbean;
  } else if (m_videoActive && m_mode != kModeVideo) {
    SetMapMode(kModeVideo);
    return;
  } else {
    ClearBattleMarkers();
    ShowMaps(false, false, true);
  }
  FilterToFront();
  m_mode = next;
  Update();
}

void CInterfaceMap::EnableModeSwitch(bool enable) {
  if (m_switch) m_switch->Enable(enable);
}

// --- videos ---------------------------------------------------------------------------------

void CInterfaceMap::PlayVideo(const std::string& file, uint8_t playFlag) {
  // If the video drawable is missing or rejects the file, nothing changes, including the mode.
  if (!m_video || !m_video->SetVideo(file)) return;
  // A nonzero flag makes the video loop. The mode in force is recorded so StopVideo can return to
  // it.
  const bool loops = playFlag != 0;
  m_video->Play(loops);
  m_videoLoops = loops;
  m_videoActive = true;
  m_modeBeforeVideo = m_mode;
  if (m_mode != kModeVideo) {
    ClearBattleMarkers();
    ShowMaps(false, false, false);
    m_mode = kModeVideo;
  }
  Update();
}

void CInterfaceMap::StopVideo() {
  if (!m_video) return;
  m_video->Stop();
  m_videoLoops = m_videoActive = false;
  // The earlier mode is restored only if the panel is still in video mode; if the switch has moved
  // it away, that mode stays.
  if (m_mode == kModeVideo) SetMapMode(m_modeBeforeVideo);
}

void CInterfaceMap::PauseVideo(bool pause) {
  if (m_video) m_video->Pause(pause);
}

void CInterfaceMap::OnVideoEnded(int32_t) {
  // A looping video only reports its end and keeps playing. A one-shot video is stopped first,
  // which brings the maps back.
  if (m_videoActive && !m_videoLoops) StopVideo();
  SignalVideoFinished.emit();
}

// --- view outline and zoom ------------------------------------------------------------------

void CInterfaceMap::SetViewVisible(int32_t map, bool visible) {
  if (map == kModeCaribbean && m_caribbean) m_caribbean->SetViewVisible(visible);
  if (map == kModeBattle && m_battle) m_battle->SetViewVisible(visible);
}

void CInterfaceMap::SetViewPosition(int32_t x, int32_t y) {
  // Both coordinates are cut to 16 bits. On the chart they are the view's top-left; on the battle
  // map they are its centre, so half the display size times the zoom is subtracted. With a width
  // of 800 and zoom 2, that subtracts 800.
  const int32_t vx = int16_t(x), vy = int16_t(y);
  if (m_mode == kModeCaribbean && m_caribbean) {
    m_caribbean->SetViewPos(vx, vy);
  } else if (m_mode == kModeBattle && m_battle) {
    const float zoom = m_battle->GetZoom();
    m_battle->SetViewPos(vx - int32_t(float(m_display.AbsWidth()) * zoom * 0.5f),
                         vy - int32_t(float(m_display.AbsHeight()) * zoom * 0.5f));
  }
}

void CInterfaceMap::SetViewCenter(int32_t x, int32_t y) {
  if (m_mode == kModeCaribbean && m_caribbean) m_caribbean->SetViewCenter(x, y);
  if (m_mode == kModeBattle && m_battle) m_battle->SetViewCenter(x, y);
}

void CInterfaceMap::SetZoom(float zoom) {
  if (m_battle) m_battle->SetZoom(zoom);
}

// --- markers --------------------------------------------------------------------------------

int32_t CInterfaceMap::ConvoyMarkerKind(const CKonvoi& convoy) {
  // Marker kinds: 1 is the player's own convoy. 2 is a pirate convoy (by flag, by type
  // CONVOY_PIRATE or by type 7), or one whose nation gives the player no positive reputation
  // level, or any convoy when there is no player. 3 is a convoy of a nation where the player's
  // level is above 0.
  const CHaendlerHandle player = GetPlayerHandle();
  if (convoy.GetOwner() == player) return 1;
  if ((convoy.GetConvoyFlags() & CONVOY_FLAG_PIRATE) || convoy.GetType() == CONVOY_PIRATE || convoy.GetType() == 7)
    return 2;
  const CHaendler* trader = player.Get();
  return trader && trader->GetRepLevel(convoy.GetNationByte()) > 0 ? 3 : 2;
}

void CInterfaceMap::AddConvoy(CConvoyHandle convoy) {
  const CKonvoi* k = convoy.Get();
  if (!m_caribbean || !k) return;
  const CMapPos pos = k->GetPos();
  m_caribbean->AddConvoyMarker(convoy, pos.x, pos.y, ConvoyMarkerKind(*k));
  // A selected convoy is highlighted as soon as it is added, without waiting for the next Update.
  if (IsSelected(convoy)) m_caribbean->SetUnitMarkerFlags(convoy.GetValue(), kHighlight);
}

void CInterfaceMap::SetConvoyMarkerFlags(CConvoyHandle convoy, uint32_t word) {
  if (m_caribbean) m_caribbean->SetUnitMarkerFlags(convoy.GetValue(), int32_t(word));
}

void CInterfaceMap::RemoveConvoy(CConvoyHandle convoy) {
  if (m_caribbean) m_caribbean->RemoveUnitMarker(convoy.GetValue());
}

void CInterfaceMap::ClearConvoys() {
  if (m_caribbean) m_caribbean->ClearUnitMarkers();
}

void CInterfaceMap::ClearTowns() {
  if (m_caribbean) m_caribbean->ClearTownMarkers();
}

void CInterfaceMap::AddTown(CStadtHandle town, int32_t kind) {
  const CStadt* t = town.Get();
  if (m_caribbean && t) m_caribbean->AddTownMarker(town, t->GetPos().x, t->GetPos().y, kind);
}

void CInterfaceMap::AddShip(CSchiffHandle ship, int32_t x, int32_t y) {
  const CSchiff* s = ship.Get();
  const CKonvoi* convoy = s ? s->GetConvoy().Get() : nullptr;
  // A ship with no convoy gets no marker, because its kind is taken from its convoy.
  if (!m_battle || !convoy) return;
  m_battle->AddShipMarker(ship, x, y, ConvoyMarkerKind(*convoy));
}

void CInterfaceMap::SetShipMarkerFlags(CSchiffHandle ship, uint32_t word) {
  if (m_battle) m_battle->SetUnitMarkerFlags(ship.GetValue(), int32_t(word));
}

void CInterfaceMap::RemoveShip(CSchiffHandle ship) {
  if (m_battle) m_battle->RemoveUnitMarker(ship.GetValue());
}

void CInterfaceMap::ClearShips() { ClearBattleMarkers(); }

bool CInterfaceMap::HasShip(CSchiffHandle ship) const { return m_battle && m_battle->HasUnitMarker(ship.GetValue()); }

void CInterfaceMap::ShowConvoyRoute(bool show, uint32_t colour) {
  if (!m_caribbean) return;
  // Hiding clears the drawn route. Showing stores the colour so that later rebuilds use it, and
  // then builds the route from m_routeConvoy.
  if (!show) {
    m_caribbean->ClearRoute();
    return;
  }
  m_routeColour = colour;
  BuildConvoyRoute();
}

void CInterfaceMap::BuildConvoyRoute() {
  CKonvoi* convoy = m_routeConvoy.Get();
  CAutoTradeLogic* route = convoy ? convoy->GetAutoTradeRoute() : nullptr;
  if (!m_caribbean || !route) return;
  // Points follow station order, using each station's town position. A route with no stations sets
  // an empty list.
  std::vector<NPlexa::CPoint> points;
  for (uint8_t i = 0; i < route->GetStationCount(); ++i) {
    const CAutoTradeStation* station = route->GetStation(i);
    const CStadt* town = station ? station->GetTown().Get() : nullptr;
    // A station that is missing (or lost its town) leaves the route as it was.
    if (!town) return;
    points.push_back(NPlexa::CPoint{town->GetPos().x, town->GetPos().y});
  }
  m_caribbean->SetRoute(points, m_routeColour);
}

void CInterfaceMap::Reset() {
  // Clears every marker on both maps, stops a running video (which restores the earlier mode) and
  // forgets the hovered town, pressed town, route convoy and island.
  if (m_caribbean) m_caribbean->ClearAll();
  if (m_battle) m_battle->ClearAll();
  if (m_video) StopVideo();
  m_hoveredTown = m_pressedTown = CStadtHandle();
  m_routeConvoy = CConvoyHandle();
  m_hoveredIsland = 0;
}

// --- the updates ----------------------------------------------------------------------------

void CInterfaceMap::UpdateCaribbeanMap() {
  // Markers are rebuilt from world state on each call, in three steps: object markers, town
  // markers, then convoy markers.
  if (!m_caribbean) return;
  CWelt& world = GetWelt();
  const CHaendlerHandle playerHandle = GetPlayerHandle();
  const CHaendler* player = playerHandle.Get();
  // The towns where a convoy of the player lies, by town index (any index the table has).
  std::vector<uint16_t> convoyTowns;
  if (player)
    for (CConvoyHandle handle : player->GetConvoys())
      if (const CKonvoi* convoy = handle.Get(); convoy && convoy->GetTown())
        convoyTowns.push_back(convoy->GetTownHandle().GetIndex());

  // Object markers are thrown away and added again each call, discovered sea markers as type 1 and
  // known islands as type 2. Clearing also drops the hovered island's highlight, so it is set
  // again below.
  m_caribbean->ClearObjectMarkers();
  world.SeaMarkers().WalkTakingNextAfter([&](CSeaMarkerHandle handle) {
    if (const CSeaMarker* marker = handle.Get(); marker && marker->IsDiscovered())
      m_caribbean->AddObjectMarker(handle.GetValue(), marker->GetPos().x, marker->GetPos().y, 1, 0);
  });
  world.Islands().WalkTakingNextAfter([&](CIslandHandle handle) {
    if (const CPiratesIsland* island = handle.Get(); island && island->IsKnown())
      m_caribbean->AddObjectMarker(handle.GetValue(), island->GetPos().x, island->GetPos().y, 2, 0);
  });
  if (m_hoveredIsland && m_caribbean->HasObjectMarker(m_hoveredIsland))
    m_caribbean->GetObjectMarkerType(m_hoveredIsland) |= kHighlight;

  const CGameScreen* screen = GetGameScreen();
  const CStadtHandle current = screen ? screen->GetCurrentTown() : CStadtHandle();
  world.Towns().WalkTakingNextAfter([&](CStadtHandle handle) {
    const CStadt* town = handle.Get();
    if (!town) return;
    // Town markers are kept and updated in place instead, and a town that is not known loses its
    // marker.
    if (!town->HasState(NTownState::kKnown)) {
      if (m_caribbean->HasTownMarker(handle)) m_caribbean->RemoveTownMarker(handle);
      return;
    }
    const bool convoy = std::find(convoyTowns.begin(), convoyTowns.end(), handle.GetIndex()) != convoyTowns.end();
    const bool office = player && FindKontor(playerHandle, handle);
    // Town kinds: 1 plain, 2 a player convoy lies there, 3 a player office, 4 office and convoy,
    // and a founded town is always 5. For example, an office with no convoy gives 3.
    int32_t kind = office ? (convoy ? 4 : 3) : (convoy ? 2 : 1);
    if (town->HasState(NTownState::kFounded)) kind = 5;
    if (m_caribbean->HasTownMarker(handle))
      m_caribbean->SetTownMarkerKind(handle, kind);
    else
      m_caribbean->AddTownMarker(handle, town->GetPos().x, town->GetPos().y, kind);
    // Lit means the visited town, or the hovered town when it can be entered. Unlighting removes
    // only the highlight bit and keeps the marker's other bits.
    const bool lit =
        handle == current || (handle == m_hoveredTown && screen && screen->CanEnterTown(handle));
    const int32_t type = m_caribbean->GetTownMarkerType(handle);
    if (lit)
      m_caribbean->SetTownMarkerFlags(handle, kHighlight);
    else if (type & kHighlight)
      m_caribbean->SetTownMarkerFlags(handle, type & ~kHighlight);
  });

  // Keys are gathered first and removed after the loop, so the marker list does not change while
  // it is being walked.
  std::vector<uint32_t> gone;
  for (const auto& marker : m_caribbean->GetUnitMarkers()) {
    const CConvoyHandle handle(marker->key);
    const CKonvoi* convoy = handle.Get();
    // A convoy that no longer exists or is off the chart loses its marker.
    if (!convoy || !convoy->IsOnChart()) {
      gone.push_back(marker->key);
      continue;
    }
    m_caribbean->SetConvoyMarkerPos(handle, convoy->GetPos().x, convoy->GetPos().y);
    if (IsSelected(handle))
      m_caribbean->SetUnitMarkerFlags(marker->key, kHighlight);
    else if (marker->type & kHighlight)
      m_caribbean->SetUnitMarkerFlags(marker->key, marker->type & ~kHighlight);
  }
  for (uint32_t key : gone) m_caribbean->RemoveUnitMarker(key);
}

void CInterfaceMap::UpdateBattleMap() {
  const CGameScreen* screen = GetGameScreen();
  CSeaBattle* battle = m_battle && screen ? GetSeaBattleOfBattle(screen->GetCurrentBattle()) : nullptr;
  if (!battle) return;
  for (uint8_t slot = 0; slot < CSeaBattle::kSlots; ++slot) {
    const CShipLocal* ship = battle->GetShip(slot);
    if (!ship) continue;
    const int32_t state = ship->GetState();
    const CSchiffHandle handle = ship->GetShipHandle();
    // Ships in states 0, 1, 3 and 5 lose their marker, and every other state is drawn.
    if (state == 0 || state == 1 || state == 3 || state == 5) {
      RemoveShip(handle);
      continue;
    }
    // The battle's y axis is flipped against kBattleWidth, so a ship at y 100 is drawn at
    // kBattleWidth − 100.
    const int32_t x = int32_t(ship->GetX()), y = kBattleWidth - int32_t(ship->GetY());
    if (m_battle->HasUnitMarker(handle.GetValue()))
      m_battle->SetShipMarkerPos(handle, x, y);
    else
      AddShip(handle, x, y);
    // A ship given up turns grey where it is drawn.
    if (state == 6) m_battle->SetUnitMarkerKind(handle.GetValue(), 4);
  }
}

// --- the mouse ------------------------------------------------------------------------------

void CInterfaceMap::CaribbeanPoint(const NPlexa::CPoint& screen, NPlexa::CPoint& world, NPlexa::CPoint& view) const {
  // Scales the image point to chart units and then centres a display-sized view on it, clamped to
  // the chart. With an image 200 wide, a chart 4000 wide and x 50, world x is 1000; with a display
  // 800 wide, the view's x is 600.
  const NPlexa::CPoint p = Relative(*m_caribbean, screen);
  const NPlexa::CPoint image = m_caribbean->GetImageSize();
  world = NPlexa::CPoint{p.x * kChartWidth / image.x, p.y * kChartHeight / image.y};
  const int32_t width = m_display.AbsWidth(), height = m_display.AbsHeight();
  view = NPlexa::CPoint{world.x - width / 2, world.y - height / 2};
  view.x = view.x < 0 ? 0 : std::min(view.x, kChartWidth - width);
  view.y = view.y < 0 ? 0 : std::min(view.y, kChartHeight - height);
}

void CInterfaceMap::MoveChart(const NPlexa::CPoint& view) {
  // The chart screen gets the new top-left through the signal, and the minimap's outline follows
  // it.
  SignalChartView.emit(int16_t(view.x), int16_t(view.y));
  if (m_caribbean) m_caribbean->SetViewPos(view.x, view.y);
}

void CInterfaceMap::MoveBattleView(const NPlexa::CPoint& screen) {
  const NPlexa::CPoint image = m_battle->GetImageSize();
  // A picture with no size would divide by zero below.
  if (image.x <= 0 || image.y <= 0) return;
  const CSeaBattleScreen* page = GetSeaBattlePage();
  // The sea-battle page's zoom is used when it exists, so the outline matches the main view. The
  // map's own zoom is only a fallback.
  const float zoom = page ? page->GetViewZoom() : m_battle->GetZoom();
  const int32_t worldHeight = BattleWorldHeight();
  const NPlexa::CPoint p = Relative(*m_battle, screen);
  const int32_t px = p.x * kBattleWidth / image.x, py = p.y * worldHeight / image.y;
  const float w = float(m_display.AbsWidth()) * zoom, h = float(m_display.AbsHeight()) * zoom;
  // The view is centred on the point and clamped so it stays inside the battle world. The signal
  // then carries the view's centre, not its top-left.
  int32_t vx = int32_t(std::floor(float(px) - w * 0.5f)), vy = int32_t(std::floor(float(py) - h * 0.5f));
  if (vx < 0)
    vx = 0;
  else if (float(vx) > float(kBattleWidth) - w)
    vx = int32_t(std::floor(float(kBattleWidth) - w));
  if (vy < 0)
    vy = 0;
  else if (float(vy) > float(worldHeight) - h)
    vy = int32_t(std::floor(float(worldHeight) - h));
  m_battle->SetViewPos(vx, vy);
  SignalBattleView.emit(int16_t(vx + int32_t(w * 0.5f)), int16_t(vy + int32_t(h * 0.5f)));
}

void CInterfaceMap::FollowConvoy(bool follow) const {
  // The chart stops following the convoy while a button is down over the panel and follows it
  // again on release.
  CGameScreen* screen = GetGameScreen();
  if (CSeaChartScreen* chart = screen ? screen->GetSeaChartPage() : nullptr) chart->SetFollowKonvoi(follow);
}

bool CInterfaceMap::EventFilter(NPlexa::CObject*, NPlexa::CEvent* event) {
  // Always returns false, so every event still reaches the drawables under the filter. While the
  // panel is hidden or a video is active, the mouse does nothing here.
  if (!GetScreen() || !GetScreen()->IsVisible() || m_videoActive) return false;
  const auto* mouse = dynamic_cast<const NPlexa::CMouseEvent*>(event);
  if (!mouse) return false;
  switch (event->Type()) {
    case NPlexa::EVENT_MOUSE_MOVE: OnMove(*mouse); break;
    case NPlexa::EVENT_MOUSE_DOWN: OnPress(*mouse); break;
    case NPlexa::EVENT_MOUSE_UP: OnRelease(*mouse); break;
    case NPlexa::EVENT_MOUSE_DOUBLE_CLICK:
      // Only a right double click is handled, and only in town mode, where it goes to the town
      // map.
      if (m_mode == kModeTown && m_townMap && (mouse->Buttons() & NPlexa::MOUSE_RIGHT))
        m_townMap->OnMouse(mouse->Point(), CLightningView::kRightDouble);
      break;
    default: break;
  }
  return false;
}

void CInterfaceMap::OnMove(const NPlexa::CMouseEvent& event) {
  const uint32_t buttons = event.Buttons();
  // The held flags follow the buttons reported with each move, so a release outside the panel does
  // not leave them set.
  m_leftHeld = (buttons & NPlexa::MOUSE_LEFT) != 0;
  m_rightHeld = (buttons & NPlexa::MOUSE_RIGHT) != 0;
  if (m_mode == kModeTown && m_townMap) {
    m_townMap->OnMouse(event.Point(), CLightningView::kMove);
  } else if (m_mode == kModeCaribbean && m_caribbean) {
    // A map without its picture maps no point.
    if (m_caribbean->GetImageSize().x <= 0 || m_caribbean->GetImageSize().y <= 0) return;
    NPlexa::CPoint world, view;
    CaribbeanPoint(event.Point(), world, view);
    const CGameScreen* screen = GetGameScreen();
    const CStadtHandle town = m_caribbean->HitTestTown(world.x, world.y);
    // The town the pointer has just left loses its blink bit.
    if (m_hoveredTown != CStadtHandle() && m_hoveredTown != town)
      m_caribbean->SetTownMarkerFlags(m_hoveredTown, m_caribbean->GetTownMarkerType(m_hoveredTown) & ~kBlink);
    if (town != CStadtHandle()) {
      const int32_t type = m_caribbean->GetTownMarkerType(town);
      // The pointer resting on a town the player may enter (or the visited one) lights it.
      const bool lit = (screen && town == screen->GetCurrentTown()) ||
                       (town == m_hoveredTown && screen && screen->CanEnterTown(town));
      m_caribbean->SetTownMarkerFlags(town, lit ? (type & 0xFF) | kHighlight : type | kBlink);
    }
    m_hoveredTown = town;
    // Islands are hit-tested among type 2 markers. The previous island's highlight is cleared only
    // when the pointer is over no island.
    const uint32_t island = m_caribbean->HitTestObject(2, world.x, world.y);
    if (island)
      m_caribbean->GetObjectMarkerType(island) |= kHighlight;
    else if (m_hoveredIsland && m_caribbean->HasObjectMarker(m_hoveredIsland))
      m_caribbean->GetObjectMarkerType(m_hoveredIsland) &= ~kHighlight;
    m_hoveredIsland = island;
    // Dragging with the left button held pans the chart, but only while the view outline is shown.
    if (m_leftHeld && m_caribbean->IsViewVisible()) MoveChart(view);
  } else if (m_mode == kModeBattle && m_battle) {
    if (m_leftHeld && m_battle->IsViewVisible()) MoveBattleView(event.Point());
  }
}

void CInterfaceMap::OnPress(const NPlexa::CMouseEvent& event) {
  FollowConvoy(false);
  const bool left = (event.Buttons() & NPlexa::MOUSE_LEFT) != 0;
  if (left)
    m_leftHeld = true;
  else if (event.Buttons() & NPlexa::MOUSE_RIGHT)
    m_rightHeld = true;
  if (m_mode == kModeTown && m_townMap) {
    m_townMap->OnMouse(event.Point(), left ? CLightningView::kLeftDown : CLightningView::kRightDown);
    if (!left) m_rightHeld = true;
  } else if (m_mode == kModeCaribbean && m_caribbean) {
    // A right press on the chart only clears the pressed town. A left press on a hovered town just
    // remembers it, because the click is decided on release.
    m_pressedTown = CStadtHandle();
    if (!m_leftHeld) return;
    if (m_hoveredTown != CStadtHandle()) {
      m_pressedTown = m_hoveredTown;
      return;
    }
    if (m_caribbean->GetImageSize().x <= 0 || m_caribbean->GetImageSize().y <= 0) return;
    NPlexa::CPoint world, view;
    CaribbeanPoint(event.Point(), world, view);
    // A left press on open sea emits a sea click with 1 and moves the view there at once.
    SignalSeaClicked.emit(world, 1);
    MoveChart(view);
  } else if (m_mode == kModeBattle && m_battle) {
    MoveBattleView(event.Point());
  }
}

void CInterfaceMap::OnRelease(const NPlexa::CMouseEvent& event) {
  FollowConvoy(true);
  if (m_mode == kModeTown && m_townMap) {
    m_townMap->OnMouse(event.Point(), (event.Buttons() & NPlexa::MOUSE_LEFT) ? CLightningView::kLeftUp
                                                                              : CLightningView::kRightUp);
  } else if (m_mode == kModeCaribbean && m_caribbean && (m_leftHeld || m_rightHeld) &&
             m_caribbean->GetImageSize().x > 0 && m_caribbean->GetImageSize().y > 0) {
    NPlexa::CPoint world, view;
    CaribbeanPoint(event.Point(), world, view);
    if (m_leftHeld) {
      // A drag may end outside the filter's rectangle, and then the view is not moved.
      const bool inside = m_filter && m_filter->AbsRect().Contains(event.Point());
      // A town click needs the press and the release on the same hovered town.
      if (m_hoveredTown != CStadtHandle() && m_hoveredTown == m_pressedTown) {
        const CStadtHandle town = m_pressedTown;
        m_pressedTown = CStadtHandle();
        SignalTownClicked.emit(town);
      } else if (inside && m_caribbean->IsViewVisible()) {
        MoveChart(view);
      }
    } else if (m_hoveredTown != CStadtHandle()) {
      SignalTownOrder.emit(m_hoveredTown);
    } else if (m_hoveredIsland) {
      if (CGameScreen* screen = GetGameScreen()) screen->OrderToIsland(CIslandHandle(m_hoveredIsland));
    } else {
      SignalSeaClicked.emit(world, 2);
    }
  } else if (m_mode == kModeBattle && m_battle && m_leftHeld && m_battle->IsViewVisible()) {
    MoveBattleView(event.Point());
  }
  // Both flags are cleared on every release, whatever the mode.
  m_leftHeld = m_rightHeld = false;
}
