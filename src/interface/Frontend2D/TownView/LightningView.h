#pragma once
// The town view: the one drawable ("CLightningView") that shows the visited town as a tilted
// top-down map of 4352 x 2373 map pixels. It is made once when the main game starts and kept
// for the whole run (the program-wide town view pointer); the town page enters it, the game
// screen activates it for each visit, and every frame it updates itself (OnBeginDraw) and draws
// (OnDraw). It scrolls and zooms the shared camera, turns the mouse into picks and signals, and
// switches into harbour-battle, land-battle and placement mode.
//
// It holds the town objects (its CTownObjectTable base) and the walkers (its CWalkerList
// base). What the later parts of the town view load, place, draw and spawn goes through the
// interfaces of GetTownViewSeams(), skipped while absent (docs/town-view.md).
//
// Grid: 128 columns x 226 rows of staggered cells 34 x 21 pixels; odd rows are shifted half a
// cell. The house map's (row, column) is the view's (column, row).

#include <sigc++/sigc++.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Frontend2D/TownView/Objects/TownObjectTable.h"
#include "Frontend2D/TownView/TownViewSeams.h"
#include "Frontend2D/TownView/Walkers/WalkerList.h"
#include "Simulation/Templates/Handles.h"
#include "plexa/Drawable.h"
#include "plexa/SigC.h"
#include "skarnel/TextureManager.h"

class CSoldierWalker;
class CTownScreen;
class CTownObject;

namespace NPlexa {
class CRenderData;
}

class CLightningView : public NPlexa::CDrawable, public CTownObjectTable, public CWalkerList {
 public:
  static constexpr const char* kClassName = "CLightningView";
  static constexpr int32_t kMapWidth = 4352, kMapHeight = 2373;
  static constexpr int32_t kGridColumns = 128, kGridRows = 226;
  static constexpr int32_t kMarkerCount = 32;
  static constexpr int32_t kStatusWindows = 8;
  // Map pixels per screen pixel of the zoom levels 0 to 3; level 3 only in harbour-battle mode.
  static constexpr float kZoomLevels[4] = {0.5f, 1.0f, 2.0f, 3.0f};
  // The mouse codes of the town page.
  enum EMouseCode : int32_t {
    kLeftDown = 0, kLeftUp = 1, kRightDown = 2, kRightUp = 3, kLeftDouble = 4, kRightDouble = 5, kMove = 255,
  };
  // Flags of the click and rectangle signals.
  static constexpr int32_t kFlagLeft = 1, kFlagRight = 2, kFlagCtrl = 8, kFlagShift = 0x10;
  static constexpr const char* kPlaceholderText = "Bla, Bla, Bla...";
  static constexpr uint32_t kFootprintAllowed = 0xB4FFFFFFu, kFootprintBlocked = 0x80FF8080u;

  struct SMapMarker {
    int32_t id = -1, kind = 0, x = 0, y = 0;
  };
  // The view rectangle in map pixels, with the display's size.
  struct SViewRect {
    float left = 0, top = 0, right = 0, bottom = 0, displayWidth = 0, displayHeight = 0;
  };

  CLightningView(std::string name = "", NPlexa::CObject* parent = nullptr, int id = ID_NONE);
  ~CLightningView() override;

  const char* ClassName() const override { return kClassName; }
  // The view is made in code only: screen files neither load nor save it.
  bool LoadProperties(NPlexa::CPlexaFile&) override { return false; }
  bool SaveProperties(NPlexa::CPlexaFile&) const override { return false; }
  // The per-frame update (after the town page's frame step, which it sends to its filters).
  void OnBeginDraw(NPlexa::CRenderData& render) override;
  void OnDraw(NPlexa::CRenderData& render) override;
  void OnDestroy() override;
  // Lays out the status windows, then takes the size (the display's).
  virtual void Resize(int width, int height);
  virtual void ResizeTo(const NPlexa::CPoint& size) { Resize(size.x, size.y); }

  // Once, from the town page's first Setup: reset, bound to the town, the loaders run (with the
  // load flag). Nothing while it was entered already. True in every case.
  bool EnterTown(CStadtHandle town, bool load);
  bool IsEntered() const { return m_bEntered; }
  // Each visit: the scene of the town, the camera, the buildings, the walkers. The four values
  // are kept for the callers and not used.
  void Activate(CStadtHandle town, int32_t = 0, int32_t = 0, int32_t = 1, int32_t = 1);
  void Reset();
  void ReleaseScene();

  // Update per frame: the frame time that the town page sets, and the frame update itself.
  void SetFrameSeconds(float seconds) { m_frameSeconds = seconds; }
  float GetFrameSeconds() const { return m_frameSeconds; }
  void UpdateFrame();
  // The frame draw into the view's rectangle (OnDraw without the library's render data).
  void DrawFrame(NPlexa::CRenderData* render);

  // The camera: scrolling by screen pixels (times the zoom), centring on a world point, zoom.
  void ScrollBy(float dx, float dy);
  void CenterOn(float worldX, float worldY);
  void SetCentre(float x, float y) { m_centreX = x, m_centreY = y; }
  void OnMouseWheel(int32_t delta);
  void ZoomOut();
  void ZoomIn();
  // The target level directly (clamped to the levels the mode allows): the transition to it
  // takes half a second whatever the distance.
  void SetTargetZoomLevel(int32_t level);
  // The zoom transition of a frame: half a second from level to level.
  void StepZoom();
  float GetZoom() const { return m_zoom; }
  float GetPixelScale() const { return m_scale; }
  int32_t GetZoomLevel() const { return m_zoomLevel; }
  int32_t GetTargetZoomLevel() const { return m_targetZoomLevel; }
  float GetCentreX() const { return m_centreX; }
  float GetCentreY() const { return m_centreY; }
  const SViewRect& GetViewRect() const { return m_viewRect; }
  void UpdateViewRect();
  // A world object's screen point: ((map x - left) * s, (map y - top) * s).
  NPlexa::CPoint WorldToScreen(float worldX, float worldY) const;

  // Grid coordinates.
  static NPlexa::CPoint CellToMapPos(int32_t column, int32_t row);
  static void CellToMapPos(int32_t column, int32_t row, float& x, float& y);
  static void MapPosToCell(int32_t x, int32_t y, int32_t& column, int32_t& row);
  void ScreenToCell(const NPlexa::CPoint& point, int32_t& column, int32_t& row) const;
  NPlexa::CPoint GetMapOffset() const { return m_mapOffset; }
  // The town's origin cell: the harbour battle's, else (0, 0).
  void GetOriginCell(int32_t& column, int32_t& row) const { column = m_originColumn, row = m_originRow; }
  void GetGridSize(int32_t& columns, int32_t& rows) const { columns = m_gridColumns, rows = m_gridRows; }
  void GetMapSize(int32_t& width, int32_t& height) const { width = m_mapWidth, height = m_mapHeight; }

  // Minimap markers: 32 entries; ids the table does not hold are ignored.
  void ClearMapMarkers();
  void AddMapMarker(int32_t id);
  void RemoveMapMarker(int32_t id);
  void SetMapMarker(int32_t id, int32_t x, int32_t y, int32_t kind);
  const std::array<SMapMarker, kMarkerCount>& GetMapMarkers() const { return m_markers; }

  // The view's own 15-bit generator (the harbour scene's trees).
  void SeedRandom(uint32_t seed) { m_seed = seed; }
  int32_t NextRandom();

  // Input from the town page. PickAt maps a screen point to the map and finds the town object
  // and walker under it, hovering or clicking; true when a building was clicked.
  bool PickAt(float x, float y, bool click);
  void OnMouseEvent(const NPlexa::CPoint& point, int32_t code);
  void OnKeyUp(int32_t) {}
  void SetCtrl(bool held) { m_bCtrl = held; }
  bool IsCtrl() const { return m_bCtrl; }
  void SetLastMouse(float x, float y) { m_lastMouseX = x, m_lastMouseY = y; }
  float GetLastMouseX() const { return m_lastMouseX; }
  float GetLastMouseY() const { return m_lastMouseY; }
  // The mouse left the view: no position, nothing hovered.
  void ForgetMouse();
  const SPlacedObject* GetHoveredObject() const { return m_pHovered; }
  // The grid forgets a node: the view stops pointing at it.
  void ForgetObject(const SPlacedObject* node);
  CWalker* GetLastClickedWalker() const { return m_pClickedWalker; }
  CWalker* GetSpeakingWalker() const { return m_pSpeakingWalker; }
  const std::u16string& GetSpeakingText() const { return m_speakingText; }

  // The modes.
  bool IsHarbourBattle() const { return m_bHarbourBattle; }
  bool IsLandBattle() const { return m_bLandBattle; }
  bool IsPlacing() const { return m_bPlacing; }
  void StartLandBattle();
  void EndLandBattle();
  // Placement: a building type chosen in the build menu follows the mouse.
  void StartPlacement(int32_t type, int32_t variant, uint8_t unused);
  void SetPreviewObject(uint16_t index);
  // The build menu ends the placement: the harbour's preview of a tower or tree goes, the plot
  // map becomes invalid and no cell is highlighted.
  void EndPlacement();
  int32_t GetPlacementType() const { return m_placementType; }
  uint16_t GetPreviewObject() const { return m_previewObject; }
  int32_t GetPlacementVariant() const;
  uint32_t GetFootprintColour() const { return m_footprintColour; }
  void GetPlacementCell(int32_t& column, int32_t& row) const { column = m_placeColumn, row = m_placeRow; }
  bool IsDragBuilding() const { return m_bDragBuild; }

  // The land battle's settings.
  void SetMouseCallback(std::function<void(CWalker*, int32_t, int32_t, int32_t)> callback) {
    m_mouseCallback = std::move(callback);
  }
  const std::function<void(CWalker*, int32_t, int32_t, int32_t)>& GetMouseCallback() const { return m_mouseCallback; }
  void SetGateCallback(std::function<void(CTownObject&, int32_t, int32_t)> callback) {
    m_gateCallback = std::move(callback);
  }
  void SetMaxHealth(int32_t value) { m_maxHealth = value; }
  void SetMaxStamina(int32_t value) { m_maxStamina = value; }
  void SetStaminaWarning(int32_t value) { m_staminaWarning = value; }
  void SetMaxGateValue(int32_t value) { m_maxGateValue = value; }
  int32_t GetMaxHealth() const { return m_maxHealth; }
  int32_t GetMaxStamina() const { return m_maxStamina; }
  int32_t GetStaminaWarning() const { return m_staminaWarning; }
  int32_t GetMaxGateValue() const { return m_maxGateValue; }
  void SetTargetCross(float x, float y);
  float GetCrossTimer() const { return m_crossTimer; }
  void SetCrossTimer(float seconds) { m_crossTimer = seconds; }
  void GetCross(float& x, float& y) const { x = m_crossX, y = m_crossY; }
  // A walker leaves the list: the view stops pointing at it, and the grid replaces an ambient one.
  void RemoveWalker(CWalker& walker) override;
  // A walker made by the walkers' factory when none is given, put at the first free index from
  // 1 and placed; null when none could be made.
  CWalker* AddWalker(int32_t x, int32_t y, int16_t height, uint8_t type, uint8_t heading, uint8_t setIndex,
                     CWalker* walker = nullptr);
  // The harbour battle's tower health (100 intact, 0 destroyed) of the object on the cell.
  void SetObjectHealth(int32_t column, int32_t row, float value);
  void NotifyCellChanged(int32_t column, int32_t row);
  void SetHighlightCell(int32_t column, int32_t row) { m_highlightColumn = column, m_highlightRow = row; }
  void ClearHighlightCell() { SetHighlightCell(-1, -1); }
  void GetHighlightCell(int32_t& column, int32_t& row) const { column = m_highlightColumn, row = m_highlightRow; }
  // Restarts the highlight's fade (the house map flags a building).
  void RestartHighlight() { m_highlightTimer = 0.0f; }

  // What the binding, the passes and the other parts read.
  CStadtHandle GetTown() const { return m_town; }
  // The sea battle's coast in front of the shown town or hideout: the side of the arena where
  // its ground, moved by the harbour battle's origin, leaves the open sea (0 top, 2 right, 4
  // bottom, 6 left; 255 when it has none), and the rectangle of its land cells (neither water
  // nor outside) in map pixels, moved by the map offset; false and nothing set when no town
  // with land is shown.
  uint8_t GetHarbourDirection() const;
  bool GetLandRect(float& left, float& top, float& right, float& bottom) const;
  uint8_t GetTownNumber() const { return m_townNumber; }
  // The nation of the shown town (0-3; 255 none): the colours of its guards.
  uint8_t GetTownNation() const { return m_townNation; }
  void SetTownNation(uint8_t nation) { m_townNation = nation; }
  uint8_t GetTownDetail() const { return m_townDetail; }
  int32_t GetAnimationOption() const { return m_animationOption; }
  bool GetSetColourFlag() const { return m_bSetColour; }
  void SetSetColourFlag(bool on) { m_bSetColour = on; }
  // The progress bars of objects being built, collected while the objects draw (types 30 to
  // 86 only) and drawn by the progress-bar pass.
  struct SProgressEntry {
    int32_t type = 0, column = 0, row = 0, percent = 0;
  };
  void AddProgressEntry(int32_t type, int32_t column, int32_t row, int32_t percent) {
    if (type >= 30 && type <= 86) m_progress.push_back({type, column, row, percent});
  }
  std::vector<SProgressEntry>& ProgressEntries() { return m_progress; }
  // The three mission marks: the governor's palace, the tavern, the market.
  void SetMark(int32_t index, bool on);
  bool GetMark(int32_t index) const { return index >= 0 && index < 3 && m_marks[size_t(index)]; }
  float GetHighlightStrength() const { return m_highlightStrength; }
  float GetAnimationTime() const { return m_animationTime; }
  void SetTreeCount(int32_t count) { m_treeCount = count; }
  bool HasObjectsChanged() const { return m_bObjectsChanged; }
  void SetObjectsChanged() { m_bObjectsChanged = true; }
  bool IsAmbientWalkerFlagSet() const { return m_bAmbientWalkers; }
  // The citizens' refill starts its second anew (a new crowd was spawned).
  void ResetCitizenTimer() { m_citizenTimer = 0.0f; }
  bool IsRainShown() const { return m_bRainShown; }
  bool IsBandActive() const { return m_bBand; }
  // The band's corners in map pixels, as dragged.
  void GetBand(float& x0, float& y0, float& x1, float& y1) const {
    x0 = m_bandStartX, y0 = m_bandStartY, x1 = m_bandEndX, y1 = m_bandEndY;
  }
  // The preview object's map point under the mouse (the cell's map point).
  NPlexa::CPoint GetPlacePoint() const { return m_placePoint; }
  NPlexa::CPoint GetPointer() const { return m_pointer; }
  void SetPreviewVariant(int32_t variant) { m_previewVariant = variant; }
  NPlexa::CRenderData* GetRenderData() const { return m_pRender; }
  // The town page whose bubble the view places (set while the page is set up).
  void SetPage(CTownScreen* page) { m_pPage = page; }
  CTownScreen* GetPage() const { return m_pPage; }
  // The 2D drawing so far reaches the device before 3D drawing; the clip of the render data is
  // put back afterwards.
  void Flush2D();

  sigc::signal<void(NPlexa::CPoint, int32_t)> SignalClick;
  sigc::signal<void(NPlexa::CRect, int32_t)> SignalRectangle;
  sigc::signal<void(NPlexa::CPoint, int32_t)> SignalPlotClick;
  sigc::signal<void(int32_t)> SignalPress;
  // An inhabitant clicked outside a land battle speaks: the click point and 1, for the game
  // screen's remark in the town page's bubble.
  sigc::signal<void(NPlexa::CPoint, int32_t)> SignalSpeak;

  // The milliseconds clock of the frame update (the interface's clock unless a test sets it).
  static void SetClockSource(std::function<uint32_t()> clock);

 protected:
  // The whole list went at once (a new visit's scene): no walker speaks or stays clicked.
  void OnWalkersCleared() override;

 private:
  // Activate's and Reset's state.
  void ResetState();
  void ApplyCamera();
  void SetupCamera();
  void StepRain(ITownViewSeaBattle* seaBattle, ITownViewLoading* loading);
  void StepObjects();
  void DrawSpeechBubble();
  void RenderScene();
  void Pass(ETownPass pass);
  bool IsWalkerUnder(const CWalker& walker, float mx, float my, float& distance) const;
  uint8_t AlphaAt(NSkarnel::TextureHandle texture, int32_t x, int32_t y);
  void OnPlacementMouse(const NPlexa::CPoint& point, int32_t code);
  void ClickBuilding(const SPlacedObject& hovered, const SPlacedObject& hit);
  void SetGateFlashAround(const SPlacedObject& gate, bool click);
  void PickWalker(float mx, float my, float x, float y, bool click);
  NPlexa::CPoint MapPoint(const NPlexa::CPoint& screen) const;
  void LayOutStatusWindows(int width);

  // Binding.
  CStadtHandle m_town;
  uint8_t m_townNumber = 255;
  uint8_t m_townNation = 255;
  // Camera.
  float m_zoom = 1.0f, m_scale = 1.0f;
  float m_centreX = 2176.0f, m_centreY = 1186.0f;
  float m_frameSeconds = 0.0f;
  int32_t m_zoomLevel = 1, m_targetZoomLevel = 1;
  SViewRect m_viewRect;
  int32_t m_gridColumns = -1, m_gridRows = -1;
  int32_t m_mapWidth = 0, m_mapHeight = 0;
  NPlexa::CPoint m_mapOffset;
  int32_t m_originColumn = 0, m_originRow = 0;
  // Modes.
  bool m_bEntered = false, m_bHarbourBattle = false, m_bLandBattle = false, m_bPlacing = false;
  bool m_bCtrl = false, m_bDragBuild = false, m_bLeftButton = false, m_bRightButton = false;
  bool m_bBand = false;
  float m_bandStartX = 0, m_bandStartY = 0, m_bandEndX = 0, m_bandEndY = 0;
  bool m_bAmbientWalkers = false;
  // Mouse.
  float m_lastMouseX = -1.0f, m_lastMouseY = -1.0f;
  const SPlacedObject* m_pHovered = nullptr;
  CWalker* m_pSpeakingWalker = nullptr;
  CWalker* m_pClickedWalker = nullptr;
  std::u16string m_speakingText;
  // Placement.
  int32_t m_placementType = 0;
  uint16_t m_previewObject = 0;
  int32_t m_previewVariant = 0;
  int32_t m_placeColumn = -1, m_placeRow = -1;
  NPlexa::CPoint m_placePoint;
  uint32_t m_footprintColour = kFootprintAllowed;
  NPlexa::CPoint m_pointer;
  // Highlighted cell.
  int32_t m_highlightColumn = -1, m_highlightRow = -1;
  // Markers.
  std::array<SMapMarker, kMarkerCount> m_markers;
  float m_minimapTimer = 0.0f;
  // Land battle.
  std::function<void(CWalker*, int32_t, int32_t, int32_t)> m_mouseCallback;
  std::function<void(CTownObject&, int32_t, int32_t)> m_gateCallback;
  float m_crossX = 0, m_crossY = 0, m_crossTimer = 0;
  int32_t m_maxHealth = 100, m_maxStamina = 100, m_staminaWarning = 25, m_maxGateValue = 32;
  // Counters.
  float m_highlightTimer = 10.0f, m_highlightStrength = 0.0f;
  float m_animationTime = 0.0f, m_citizenTimer = 0.0f;
  uint32_t m_previousTick = 255;
  int32_t m_treeCount = 0;
  uint8_t m_townDetail = 2;
  int32_t m_animationOption = 1;
  bool m_bSetColour = false;
  std::vector<SProgressEntry> m_progress;
  std::array<bool, 3> m_marks{};
  bool m_bObjectsChanged = false;
  bool m_bRainShown = false;
  // The pick cache: the alpha of a texture's texels by the texture's name.
  struct SAlpha {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> alpha;
  };
  std::unordered_map<std::string, SAlpha> m_pickCache;
  uint32_t m_seed = 0;
  std::array<NPlexa::CDrawable*, kStatusWindows> m_statusWindows{};
  CTownScreen* m_pPage = nullptr;
  NPlexa::CRenderData* m_pRender = nullptr;
};

// The program-wide town view: made hidden when the main game starts, reset and deleted when it
// ends; null outside.
CLightningView* GetLightningView();
void SetLightningView(CLightningView* view);
// Factory-style creation: made, marked initialised (not yet created in a window).
CLightningView* CreateLightningView(const std::string& name, NPlexa::CObject* parent, int32_t flags,
                                    const std::u16string& text);
// The main game's start and end.
void CreateTownView();
void DestroyTownView();
