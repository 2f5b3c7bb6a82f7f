#pragma once
// The page of the running game that shows the sea chart: the scrollable chart background and,
// above it, the markers of the world in eight marker layers, with the landscape decoration.
// The main game screen owns it, shows and hides it with the view mode and turns its signals
// into orders. It scrolls with the arrow keys, the screen edges and the main screen's drag
// scrolling, can follow the selected convoy, and reports clicks as map points.

#include <sigc++/sigc++.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Drawables/MapMarkerList.h"
#include "Frontend2D/SeaChart/SeemapConfig.h"
#include "Simulation/Templates/Handles.h"

class CMultipleChoice;
class CRouteShape;
class CSeekarte;
class CSeekarteMiniSelection;
class CSeekarteSchiff;
class CSeekarteStadt;
class CSelectionManager;

class CSeaChartScreen : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "scripts/SEEKARTE_NEU_800x600.screen";
  static constexpr const char* kConfigFile = SSeemapConfig::kConfigFile;
  static constexpr const char* kDefaultMapDir = SSeemapConfig::kDefaultMapDir;
  static constexpr int kDefaultSizeX = SSeemapConfig::kDefaultSizeX, kDefaultSizeY = SSeemapConfig::kDefaultSizeY;
  static constexpr int kChartTop = 26, kMinOriginX = 5;
  static constexpr int kFirstStep = 10, kStepGrowth = 3, kMaxStep = 30, kStepTime = 200;
  static constexpr int kLayerCount = 8;
  // How far the mouse may stray between a right press and its release for a click.
  static constexpr int kClickSlop = 4;
  static const int kPalms[13][2];
  static const int kSurf[7][2];

  // Reads the chart's folder and size from the configuration.
  CSeaChartScreen();
  ~CSeaChartScreen() override;

  // Builds the chart, its pick list, the templates and the decoration; throws CException when
  // the screen file or a part of it is missing or of another class.
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  // Installed on the chart; never consumes an event.
  bool EventFilter(NPlexa::CObject* sender, NPlexa::CEvent* event) override;

  // The view.
  void SetViewOrigin(int x, int y);
  void CenterOn(int x, int y);
  void CenterOnKonvoi(CConvoyHandle convoy);
  void ScrollBy(const NPlexa::CPoint& delta);
  void ScrollByInput(uint32_t frameTime);
  void SetFollowKonvoi(bool follow) { m_bFollow = follow; }
  void SetKeyboardEnabled(bool on) { m_bKeyboard = on; }
  void SetInputEnabled(bool on) { m_bEdge = on; }
  void SetMousePoint(const NPlexa::CPoint& point) { m_mouse = point; }
  NPlexa::CRect GetMapRect() const { return NPlexa::CRect{0, 0, m_sizeY, m_sizeX}; }
  // The part of the chart the player sees: the display's width, and its height from the
  // chart's top to the interface bar. The view's limits and centring keep to it, so that the
  // bottom of the map never lies under the bar.
  NPlexa::CPoint VisibleSize() const;
  void SendChartToBack();
  void OnChartLeftClick(const NPlexa::CMouseEvent& event);
  // Reported on the release of a right press that did not drag.
  void OnChartRightClick(const NPlexa::CMouseEvent& event);

  NPlexa::CPoint GetViewOrigin() const { return NPlexa::CPoint{m_originX, m_originY}; }
  int GetSizeX() const { return m_sizeX; }
  int GetSizeY() const { return m_sizeY; }
  const std::string& GetMapFolder() const { return m_mapFolder; }
  int GetScrollStep() const { return m_scrollStep; }
  bool IsKeyboardEnabled() const { return m_bKeyboard; }
  bool IsInputEnabled() const { return m_bEdge; }
  bool IsFollowing() const { return m_bFollow; }
  const NPlexa::CPoint& GetMousePoint() const { return m_mouse; }
  CSeekarte* GetChart() const { return m_chart; }
  CSeekarteMiniSelection* GetMiniSelection() const { return m_miniSelection; }
  CMapMarkerList& Layer(int index) { return *m_layers[index]; }

  // Where the arrow keys and Caps Lock are read (the tests set them).
  static void SetKeySource(std::function<bool(int)> keyDown, std::function<bool()> capsLock);
  // Whether the key is held, from that source (Ctrl and Shift of the chart's clicks and orders).
  static bool IsKeyHeld(int virtualKey);

  // Towns.
  void AddTownMarker(const std::u16string& name, CStadtHandle town, NPlexa::CPoint pos, int32_t layout, int32_t kind,
                     bool highlight, int32_t logo);
  void UpdateTownMarker(CStadtHandle town, int32_t kind, uint8_t missingGoods, int32_t eventKind, int32_t settlerState,
                        bool missionMarker, int32_t logo);
  void SetTownMarkerName(CStadtHandle town, const std::u16string& name);
  void SetTownAnchorCount(CStadtHandle town, int32_t count);
  // Every town's number of the player's convoys lying there (once a second from Update).
  void RefreshTownAnchors();
  void ReleasePlayerLogos();
  CSeekarteStadt* FindTownMarker(CStadtHandle town) const;
  void OnTownMarkerClicked(CStadtHandle town, int32_t flags);
  // A known pirates' hideout: a copy of the big hideout template keyed by the island handle;
  // its click runs the first slot, its release the second. Nothing when the key has one.
  void AddPirateHideout(CIslandHandle island, NPlexa::CPoint pos, int32_t unused, const sigc::slot<void()>& first,
                        const sigc::slot<void()>& second);
  void RemoveIslandMarker(int32_t key);

  // Storms.
  void AddStorm(CUnwetterHandle storm);
  void MoveStorm(CUnwetterHandle storm);
  void RemoveStorm(CUnwetterHandle storm);

  // Sea objects: kinds by their high bits (ESeaObjectKind); id 0 takes the next free one.
  enum ESeaObjectKind : uint32_t {
    SEAOBJ_STORM = 0x10000000u, SEAOBJ_PIRATE = 0x20000000u, SEAOBJ_CHEST = 0x90000000u,
    SEAOBJ_SHIPWRECK = 0xA0000000u, SEAOBJ_WHALE = 0xB0000000u, SEAOBJ_SEABATTLE = 0xC0000000u,
    SEAOBJ_WAVE = 0xD0000000u, SEAOBJ_BOTTLE = 0xE0000000u, SEAOBJ_TREASURE = 0xF0000000u,
    SEAOBJ_ARTEFACT = 0xF1000000u
  };
  void AddSeaObject(uint32_t kind, int32_t id, int32_t x, int32_t y, int32_t hotX, int32_t hotY);
  NPlexa::CDrawable* FindSeaObject(int32_t id) const { return SeaObjectLayer.Find(id); }
  void MoveSeaObject(int32_t id, int32_t x, int32_t y, int32_t hotX, int32_t hotY);
  void StartSeaObjectAnimation(int32_t id);
  void RemoveSeaObject(int32_t id);
  // The template rectangle of a kind; left as it was for an unknown kind or template.
  void GetControlRect(uint32_t kind, NPlexa::CRect& rect) const;

  // Way-points.
  void AddWaypointCross(int32_t id, int32_t x, int32_t y, const std::u16string& label, bool temporary);
  void ClearWaypointMarkers();
  void ShowMiniSelection(bool show);
  void ClearMiniSelection();

  // Convoys: the markers of the convoys the player sees, the routes and the selector.
  void AddShipMarker(CConvoyHandle convoy, bool showRoute);
  void UpdateShipMarker(CConvoyHandle convoy);
  void UnwatchConvoy(CConvoyHandle convoy, bool fade);
  void RemoveWatchedConvoy(CConvoyHandle convoy);
  void PurgeDepartedConvoys();
  void WatchVisibleConvoys();
  void AddRoute(CConvoyHandle convoy);
  void UpdateRouteMarker(CConvoyHandle convoy);
  void RemoveRouteMarker(CConvoyHandle convoy);
  // The route marker's rectangle: the shape's, a line along a row or a column 2 pixels thick.
  static NPlexa::CRect RouteRect(const CRouteShape& shape);
  void ShowSelector(CConvoyHandle convoy);
  void OnConvoySelected(CConvoyHandle convoy);
  void OnConvoyDeselected(CConvoyHandle convoy);
  void OnShipMarkerClicked(CConvoyHandle convoy, int32_t flags);
  void CloseChoiceList();
  void FlashShipMarker(CConvoyHandle convoy);
  CSeekarteSchiff* FindShipMarker(CConvoyHandle convoy) const;
  bool IsWatched(CConvoyHandle convoy) const { return m_watched.count(convoy.GetValue()) != 0; }
  bool IsDeparting(CConvoyHandle convoy) const { return m_departing.count(convoy.GetValue()) != 0; }
  CMultipleChoice* GetChoiceList() const { return m_choiceList; }

  // The layers, in this order.
  CMapMarkerList WaypointLayer, SeaObjectLayer, ShipLayer, RouteLayer, TownLayer, SelectorLayer, StormLayer,
      LandscapeLayer;

  sigc::signal<void(int32_t, int32_t)> SeaObjectAnimFinished;
  sigc::signal<void(int32_t, int32_t)> ViewMoved;
  sigc::signal<void(int32_t, CConvoyHandle)> MiniSelectionClicked;
  sigc::signal<void(CStadtHandle, int32_t)> TownClicked;
  sigc::signal<void(NPlexa::CPoint, int32_t)> ChartClicked;
  sigc::signal<void(CConvoyHandle, int32_t)> ConvoyClicked;
  sigc::signal<void(CStadtHandle)> TownAnchorClicked;
  // A click on a town's name: the town information opens.
  sigc::signal<void(CStadtHandle)> TownNameClicked;

  // The templates of the screen file, null until Setup.
  NPlexa::CDrawable *m_pStormTmpl = nullptr, *m_pPirateTmpl = nullptr, *m_pWhaleTmpl = nullptr,
                    *m_pSeaBattleTmpl = nullptr, *m_pWaveTmpl = nullptr, *m_pWaypointTmpl = nullptr,
                    *m_pSelectorTmpl = nullptr, *m_pCastawayTmpl = nullptr, *m_pFlotsamTmpl = nullptr,
                    *m_pBottleTmpl = nullptr, *m_pTreasureTmpl = nullptr, *m_pArtefactTmpl = nullptr,
                    *m_pSmallHideoutTmpl = nullptr, *m_pBigHideoutTmpl = nullptr;
  int32_t m_iNextSeaObjectId = 170;

  void ObjectGone(NPlexa::CObject* object) override;

 private:
  // A watched convoy: its marker and whether it fades out.
  struct SWatchRecord {
    CSeekarteSchiff* marker = nullptr;
    CConvoyHandle convoy;
    uint32_t flags = 0;
  };
  static constexpr uint32_t kFading = 2;
  void UpdateWatchedConvoys();
  void ApplyOrigin();
  NPlexa::CRect ViewRect() const;
  bool NearPress(const NPlexa::CPoint& point) const;
  void FindTemplates();
  void BuildLandscape();
  NPlexa::CDrawable* Decorate(const std::string& templateName, const char* className, const std::string& copyName,
                              CMapMarkerList& layer, int x, int y, bool clickThrough, bool create = true);

  NPlexa::CDrawable* m_screenFile = nullptr;
  CSeekarte* m_chart = nullptr;
  int m_originX = kMinOriginX, m_originY = 0;
  int m_viewWidth = 0, m_viewHeight = 0;
  int m_sizeX = kDefaultSizeX, m_sizeY = kDefaultSizeY;
  std::string m_mapFolder = kDefaultMapDir;
  int m_scrollStep = kFirstStep;
  int m_scrollTime = 0;
  CMapMarkerList* m_layers[kLayerCount];
  bool m_bKeyboard = false;
  bool m_bEdge = true;
  NPlexa::CPoint m_mouse;
  // A right press on the chart waits for its release to be a click: the same button drags the
  // chart, and a drag is no order. Unset while no press waits.
  std::optional<NPlexa::CPoint> m_rightPress;
  CSeekarteMiniSelection* m_miniSelection = nullptr;
  CSelectionManager* m_selection = nullptr;
  bool m_bFollow = true;
  std::map<uint32_t, std::unique_ptr<SWatchRecord>> m_watched;
  std::map<uint32_t, SWatchRecord*> m_departing;
  CMultipleChoice* m_choiceList = nullptr;
  bool m_bChoicePaused = false;
  uint32_t m_lastAnchorRefresh = 0;
  sigc::connection m_selected, m_deselected;
};
