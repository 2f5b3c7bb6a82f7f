#pragma once
// What the town view (CLightningView) calls in the parts of the town view that are built on
// top of it: one interface per owner, registered in GetTownViewSeams() by the owner when it
// starts and cleared when it ends. The view skips an absent one: nothing is loaded, placed,
// drawn, spawned or played there, and an answer it asks for is "none". docs/town-view.md says
// who fills which and what the view does without it.

#include <cstdint>
#include <functional>
#include <string>

#include "Simulation/Templates/Handles.h"
#include "plexa/Geometry.h"

class CHouseMap;
class CLightningView;
class CWalker;

// One placed object of the visited town: its cell on the 128 x 226 grid, its index in the
// view's object table, its type and variant, and the cell it belongs to (a farm field: its
// farm's). The town grid owns the nodes; a node it removes must first be forgotten by the view
// (CLightningView::ForgetObject), which may hold it as the hovered object.
struct SPlacedObject {
  uint8_t column = 0, row = 0;
  uint16_t object = 0;
  int16_t variant = 0;
  uint16_t type = 0;
  uint8_t ownerColumn = 0, ownerRow = 0;
};

// Town objects and town loading: the pictures from ".let" files, the walkers' graphics, the
// binding to the visited town (or the pirate island of an island battle) and its scene.
class ITownViewLoading {
 public:
  virtual ~ITownViewLoading() = default;
  // EnterTown with its load flag: every template and walker graphic, the soldiers, the
  // harbour scene's build.
  virtual void LoadAll(CLightningView& view) = 0;
  // The binding to the town (SetActCity) and, on activation, the harbour's scene ships.
  virtual void BindTown(CLightningView& view, CStadtHandle town) = 0;
  virtual void PrepareTown(CLightningView& view) = 0;
  // True when the binding holds a harbour battle's sea battle: the town's origin cell then.
  virtual bool GetHarbourBattleOrigin(CLightningView& view, int32_t& column, int32_t& row) = 0;
  virtual void LoadTownScene(CLightningView& view) = 0;
  virtual void LoadGroundTiles(CLightningView& view) = 0;
  // Ground tile 0 to 4 of the visit (the first four are the layers the minimap tints); 0 none.
  virtual uint32_t GroundTile(CLightningView& view, int32_t index) = 0;
  // The house map (or island) places its buildings into the view.
  virtual void ShowBuildings(CLightningView& view) = 0;
  // The scene of the visit released (fire list, harbour and coast scenes, the town's view
  // data, the plot tile) and the binding reset.
  virtual void ReleaseScene(CLightningView& view) = 0;
  // The binding's weather: rain over the town.
  virtual bool GetRainFlag(CLightningView& view) = 0;
  // The house map the binding shows: the town's, or the island's of an island battle.
  virtual const CHouseMap* BoundHouseMap(const CLightningView&) { return nullptr; }
  // The plot map of the building type being placed (-1: none), and whether one is valid.
  virtual void SetPlotType(CLightningView& view, int32_t type) = 0;
  virtual bool IsPlotMapValid(CLightningView& view) = 0;
};

// The passes of the town grid, placement and drawing that draw into the view's frame, in the
// order OnDraw runs them.
enum class ETownPass {
  Ground, FlatObjects, Shadows, BuildingPlots, SelectionRings, PlacementFootprint, Objects, Walkers, ObjectTops,
  TargetCross, AmbientWalkers, Band, PlacementPreview, TowerBars, ProgressBars, Figures, BuildingLabel,
};

// Town grid, placement and drawing passes: the placed objects on the 128 x 226 grid, their
// passes, the lights and scroll cell, the ambient walkers, fire spots and gates.
class ITownViewGrid {
 public:
  virtual ~ITownViewGrid() = default;
  // The placed objects in placement order, and the one covering a cell (null for none or a
  // cell outside the grid).
  virtual void ForEachPlacedObject(CLightningView& view, const std::function<void(const SPlacedObject&)>& visit) = 0;
  virtual const SPlacedObject* ObjectAtCell(CLightningView& view, int32_t column, int32_t row) = 0;
  // Reset: the placed objects and the grid cleared.
  virtual void ClearObjects(CLightningView& view) = 0;
  // Activation: the light spots painted, the scroll cell's map point recomputed (and kept as
  // the previous one), the ambient walkers spawned, the view centred 70 pixels above the first
  // town square of display state 0, the town's condition setting buildings alight.
  virtual void PaintLights(CLightningView& view) = 0;
  virtual void RefreshScrollCell(CLightningView& view) = 0;
  virtual void FollowScrollCell(CLightningView& view) = 0;
  virtual void SpawnAmbientWalkers(CLightningView& view) = 0;
  virtual void CentreOnObject(CLightningView& view, int32_t type, int32_t displayState) = 0;
  virtual void SetTownAlight(CLightningView& view) = 0;
  // The gates of a land battle.
  virtual void CloseGates(CLightningView& view) = 0;
  virtual void OpenGates(CLightningView& view) = 0;
  // The template of a type for placement (0 when none).
  virtual uint16_t FindTemplate(CLightningView& view, int32_t type, int32_t parameter, int32_t mode) = 0;
  // The soldiers inside the land battle's rubber band (map pixels) selected.
  virtual void SelectInBand(CLightningView& view, float left, float top, float right, float bottom) = 0;
  virtual void Draw(CLightningView& view, ETownPass pass) = 0;
  // A walker left the view's list (`gone` only names it): its type, height, set index and list
  // index as it had them. An ambient walker is replaced in its slot.
  virtual void OnWalkerRemoved(CLightningView& view, const CWalker* gone, uint8_t type, int16_t height,
                               uint8_t setIndex, uint16_t listIndex) {
    (void)view, (void)gone, (void)type, (void)height, (void)setIndex, (void)listIndex;
  }
};

// Walkers and citizens: the citizen administration and the walker factory.
class ITownViewWalkers {
 public:
  virtual ~ITownViewWalkers() = default;
  virtual void FillFromTown(CLightningView& view) = 0;
  virtual void SpawnExtraWalkers(CLightningView& view, uint8_t detail) = 0;
  virtual void SpawnCitizens(CLightningView& view, uint8_t detail) = 0;
  virtual void RefillCitizens(CLightningView& view, uint8_t detail) = 0;
  virtual void ClearCounts(CLightningView& view) = 0;
  // One walker graphic of the staged groups (".lcr" file); a soldier's file makes one more
  // soldier walker each time.
  virtual bool LoadLcrFile(CLightningView& view, const std::string& file) = 0;
  // A new walker of the type, for AddWalker; null when the type makes none.
  virtual CWalker* CreateWalker(CLightningView& view, uint8_t type) = 0;
};

// The harbour scene with its ships, and fire.
class ITownViewHarbour {
 public:
  virtual ~ITownViewHarbour() = default;
  // OnDraw's 3D harbour: the scene's update, the coast, the water, the harbour objects; the
  // fire and smoke after them.
  virtual void Update(CLightningView& view) = 0;
  virtual void RenderCoast(CLightningView& view) = 0;
  virtual void RenderWater(CLightningView& view) = 0;
  virtual void RenderObjects(CLightningView& view) = 0;
  virtual void DrawFires(CLightningView& view) = 0;
  // True while the engine's current scene is one the harbour draws itself (its objects and its
  // sea): the view's own scene renders then leave it alone, or its objects would be drawn, and
  // their shadows cast, more than once a frame.
  virtual bool DrawsCurrentScene() const { return false; }
  // The fire list: a fire spot by its id at a map point (without the map offset) over its
  // base line, and taken out again.
  virtual void AddFire(CLightningView& view, uint32_t id, float x, float y, float z, float base) = 0;
  virtual void RemoveFire(CLightningView& view, uint32_t id) = 0;
  // The start menu's last loading stage: the harbour scene built once.
  virtual void BuildScene(CLightningView& view) = 0;
  // A town scene loaded: the sea and the town's 3D harbour set up, the fire list cleared and
  // its pictures loaded; and all of it released with the visit.
  virtual void SetupScene(CLightningView& view) { (void)view; }
  virtual void ReleaseScene(CLightningView& view) { (void)view; }
  // A cannon tower (39) or tree (5, its variant the model) placed on a cell of the 3D harbour,
  // or the placement's preview moved there; taken out again.
  virtual void PlaceObject(CLightningView& view, int32_t type, int32_t column, int32_t row, int32_t variant,
                           bool preview) {
    (void)view, (void)type, (void)column, (void)row, (void)variant, (void)preview;
  }
  virtual void RemoveObject(CLightningView& view, int32_t type, int32_t column, int32_t row) {
    (void)view, (void)type, (void)column, (void)row;
  }
  // The smoke of a damaged tower and the dust of a fallen one, at map points.
  virtual void AddSmoke(CLightningView& view, float x, float y, float z, uint32_t startColour, uint32_t endColour) {
    (void)view, (void)x, (void)y, (void)z, (void)startColour, (void)endColour;
  }
  virtual void AddDustCloud(CLightningView& view, float x, float y) { (void)view, (void)x, (void)y; }
  // A node of the 3D harbour scene shown or hidden: `node` under the clone `object` (the
  // cannon towers' "Object_<column>_<row>" and its companions).
  virtual void SetSceneNodeVisible(CLightningView& view, const char* object, const char* node, bool visible) = 0;
  // The 3D preview of a tower (39) or tree (5) being placed, removed.
  virtual void RemovePreview(CLightningView& view, int32_t type) = 0;
  // The scene ship of a ship or convoy of the town shows a selection state (0 none, 1 another
  // trader's convoy, 2 the player's); the world position of the first selected convoy's scene
  // ship (false when it has none).
  virtual void SetSceneShipSelection(CStadtHandle town, uint32_t shipOrConvoy, int32_t state) = 0;
  virtual bool GetSceneShipPosition(CStadtHandle town, CConvoyHandle convoy, float& x, float& z) = 0;
};

// The interface bar's town minimap (CTownMap), registered by the map panel that holds it: its
// textures made for the visit, its markers (once a second), its layer of placed objects (when
// they changed), its placement overlay dropped, and whether the player drags on it (the arrows
// do not scroll meanwhile).
class ITownViewMinimap {
 public:
  virtual ~ITownViewMinimap() = default;
  virtual void LoadTextures(CLightningView& view) = 0;
  virtual void BuildMarkers(CLightningView& view) = 0;
  virtual void BuildBuildings(CLightningView& view) = 0;
  virtual void SetOverlay(CLightningView& view) = 0;
  virtual bool IsDragging() const = 0;
};

// The sea battle in front of the town (harbour-battle mode) and the town's rain overlay.
class ITownViewSeaBattle {
 public:
  virtual ~ITownViewSeaBattle() = default;
  virtual void ResetRain() = 0;
  virtual void StartRain() = 0;
  virtual void StopRain() = 0;
  virtual bool IsRainActive() = 0;
  virtual void DrawRain(CLightningView& view, float seconds) = 0;
  // A left press on the town, the steering target under the held right button (world
  // coordinates), the battle following the view (world centre and zoom).
  virtual void OnLeftPress(CLightningView& view, const NPlexa::CPoint& point) = 0;
  virtual void SetSteeringTarget(CLightningView& view, float worldX, float worldY) = 0;
  virtual void FollowView(CLightningView& view, float worldX, float worldY, float zoom) = 0;
  // The battle of the town page in view mode 4: its player ship's position, the position of
  // the ship in a slot, and a selected ship told to it.
  virtual bool GetPlayerShipPosition(CBattleHandle battle, float& x, float& y) = 0;
  virtual bool GetShipPosition(CBattleHandle battle, uint8_t slot, float& x, float& y) = 0;
  virtual void SelectShip(CBattleHandle battle, CSchiffHandle ship) = 0;
};

// The visited town's house map as the view asks it: the kind of a cell (15 outside it), a
// building clicked, whether a building type may stand on a cell, the player building there,
// the mission marks over their buildings and the utilisation marks of the player's office,
// the cell where a land battle's attackers come in. The view's own adapter over the town's
// building part (CStadtGebaeude) serves while none is registered.
class ITownViewHouseMap {
 public:
  virtual ~ITownViewHouseMap() = default;
  virtual bool HasHouseMap(CLightningView& view) = 0;
  virtual uint8_t CellKind(CLightningView& view, int32_t column, int32_t row) = 0;
  virtual bool OnBuildingClicked(CLightningView& view, int32_t column, int32_t row, int32_t type) = 0;
  virtual bool IsBuildBlocked(CLightningView& view, int32_t column, int32_t row, int32_t type) = 0;
  virtual void ConstructBuilding(CLightningView& view, int32_t type, int32_t column, int32_t row) = 0;
  virtual void DrawMarks(CLightningView& view, bool first, bool second, bool third) = 0;
  virtual void RefreshPlayerOffice(CLightningView& view) = 0;
  virtual bool GetBattleCell(CLightningView& view, int32_t& column, int32_t& row) = 0;
};

struct STownViewSeams {
  ITownViewHouseMap* houseMap = nullptr;
  ITownViewLoading* loading = nullptr;
  ITownViewGrid* grid = nullptr;
  ITownViewWalkers* walkers = nullptr;
  ITownViewHarbour* harbour = nullptr;
  ITownViewMinimap* minimap = nullptr;
  ITownViewSeaBattle* seaBattle = nullptr;
};

STownViewSeams& GetTownViewSeams();
