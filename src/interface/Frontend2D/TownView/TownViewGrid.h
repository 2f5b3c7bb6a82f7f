#pragma once
// The town grid: the placed town objects of the visited town in placement order, the
// 128 x 226 cell grid pointing every footprint cell at its object, their placement and removal,
// the template lookup by type, the gates of a land battle, the fire spots of a burning town,
// the highlight, the painted ground map (light spots and streets), the scroll cell, the
// ambient walkers' slots, the sound sources near the view centre, and every drawing pass of
// the view's frame (TownPasses.cpp).
//
// One grid serves the one town view: it is the view's ITownViewGrid and the buildings' ITownView
// (the house map's (row, column) is the view's (column, row)), registered as the component
// "TownGrid" for the program's run.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "Frontend2D/TownView/TownViewSeams.h"
#include "Simulation/Towns/BuildingSeams.h"

class CLightningView;
class CTownObject;
class CWalker;

class CTownViewGrid final : public ITownViewGrid, public ITownView {
 public:
  static constexpr int32_t kColumns = 128, kRows = 226;
  static constexpr int32_t kAmbientSlots = 20;
  static constexpr int32_t kGroundMapSize = 256;
  static constexpr uint8_t kAmbientKind = 14;

  // A placed object in the doubly linked list of placement order.
  struct SNode : SPlacedObject {
    SNode* previous = nullptr;
    SNode* next = nullptr;
  };
  // The harbour-battle towers' bars of one frame, before they are drawn.
  struct STowerBar {
    int32_t x = 0, y = 0, width = 0, filled = 0;
  };
  // One entry of the sound manager's source list.
  struct SSoundSource {
    int32_t type = 0, dx = 0, dy = 0;
    const SPlacedObject* node = nullptr;
    int64_t distance = 0;
    bool busy = false;
  };

  CTownViewGrid();
  ~CTownViewGrid() override;
  CTownViewGrid(const CTownViewGrid&) = delete;
  CTownViewGrid& operator=(const CTownViewGrid&) = delete;

  // ITownViewGrid.
  void ForEachPlacedObject(CLightningView& view, const std::function<void(const SPlacedObject&)>& visit) override;
  const SPlacedObject* ObjectAtCell(CLightningView& view, int32_t column, int32_t row) override;
  void ClearObjects(CLightningView& view) override;
  void PaintLights(CLightningView& view) override;
  void RefreshScrollCell(CLightningView& view) override;
  void FollowScrollCell(CLightningView& view) override;
  void SpawnAmbientWalkers(CLightningView& view) override;
  void CentreOnObject(CLightningView& view, int32_t type, int32_t displayState) override;
  void SetTownAlight(CLightningView& view) override;
  void CloseGates(CLightningView& view) override;
  void OpenGates(CLightningView& view) override;
  uint16_t FindTemplate(CLightningView& view, int32_t type, int32_t parameter, int32_t mode) override;
  void SelectInBand(CLightningView& view, float left, float top, float right, float bottom) override;
  void Draw(CLightningView& view, ETownPass pass) override;

  // ITownView, for the house map of the shown town (its row is the view's column).
  CStadtHandle GetShownTown() const override;
  void AddTownObject(uint8_t row, uint8_t column, uint8_t object, uint16_t variant, int32_t extra) override;
  void RemoveObjects(uint8_t row, uint8_t column, uint8_t depth, uint8_t width, bool alsoPlazas) override;
  void ShowProgress(uint8_t row, uint8_t column, uint32_t elapsed, uint32_t total) override;
  void ShowMark(uint8_t row, uint8_t column, uint8_t percent) override;
  void DrawMarker(uint8_t row, uint8_t column, uint8_t kind) override;
  void ShowFarmSpot(uint8_t row, uint8_t column) override;
  uint16_t GetCursorVariant() const override;
  void AddStreetSegment(uint8_t row1, uint8_t column1, uint8_t row2, uint8_t column2) override;
  void ClearHighlights() override;
  void HighlightObjectAt(uint8_t row, uint8_t column) override;

  // Placement. True when an object was placed: the factory's object of a type with a class,
  // else the table's template of the type and variant. Cells outside the grid place nothing.
  bool AddTownObject(CLightningView& view, int32_t column, int32_t row, int32_t type, int32_t variant,
                     int32_t flags);
  void RemoveTownObject(CLightningView& view, const SPlacedObject* node);
  // The footprint walk: a columns, b rows of cells from (column, row), up the map.
  void SetFootprint(int32_t column, int32_t row, int32_t columns, int32_t rows, const SPlacedObject* node);
  // Every cell of the footprint emptied; with `remove` the objects on them go too (the squares
  // of type 26 only with `squares`).
  void ClearFootprint(CLightningView& view, int32_t column, int32_t row, int32_t extent1, int32_t extent2,
                      bool remove, bool squares = false);
  // The first template of a type in the view's table that matches the parameter (0 for none).
  static uint16_t FindTemplate(const CLightningView& view, int32_t type, int32_t parameter, int32_t mode);
  // The variant of a tree or a bush at a cell: the same for the same cell, the interface
  // generator reseeded with column + row * 57.
  static int32_t RandomVariant(uint8_t townNumber, int32_t column, int32_t row);
  static int32_t ClimateOf(uint8_t townNumber);
  // Mode 1: every second farm field alight; mode 0: every object but the fields and type 32.
  // Each activation picks the mode by the shown town's condition (SetTownAlight(view)).
  void SetTownAlight(CLightningView& view, int32_t mode);
  void ClearObjectFlags(CLightningView& view);
  uint16_t FlagObjectAt(CLightningView& view, int32_t column, int32_t row);
  int32_t PlacedCount() const { return m_placed; }
  const SNode* First() const { return m_head; }

  // The painted ground map (the alpha of a 256 x 256 texel buffer of 32-bit texels).
  static void PaintLine(float x1, float y1, float x2, float y2, uint32_t* texels);
  static void PaintSpot(int32_t column, int32_t row, int32_t strength, const NPlexa::CPoint& offset, uint32_t* texels);
  void PaintLightSpot(CLightningView& view, int32_t column, int32_t row, int32_t strength);
  void PaintStreetMap(CLightningView& view, int32_t column1, int32_t row1, int32_t column2, int32_t row2);

  // The scroll cell: the view's top-left cell.
  bool SetScrollCell(CLightningView& view, int32_t column, int32_t row);
  void CentreScrollCell(CLightningView& view, int32_t column, int32_t row);
  void GetScrollCell(int32_t& column, int32_t& row) const { column = m_scrollColumn, row = m_scrollRow; }

  // Ambient walkers: 20 slots of walkers of kind 14 roaming the town.
  void RemoveAmbientWalkers(CLightningView& view);
  // A walker left the view's list: an ambient one is replaced at once out of sight.
  void OnWalkerRemoved(CLightningView& view, const CWalker* gone, uint8_t type, int16_t height, uint8_t setIndex,
                       uint16_t listIndex) override;
  CWalker* AmbientWalker(int32_t slot) const { return slot >= 0 && slot < kAmbientSlots ? m_ambient[size_t(slot)] : nullptr; }
  // A random map point outside the visible rectangle for a walker of size a.
  static void PickHiddenSpawnPoint(const CLightningView& view, int32_t a, int32_t& x, int32_t& y);

  // The sound sources within the radius of the view centre, appended (99 at most in the list).
  void CollectSoundSources(CLightningView& view, int32_t radius, std::vector<SSoundSource>& out, size_t limit = 99);

  // The drawing passes (TownPasses.cpp); the symbols the house map draws while the frame draws.
  void DrawWarningSymbol(CLightningView& view, int32_t column, int32_t row, int32_t value);
  void DrawMissionSymbol(CLightningView& view, int32_t column, int32_t row, int32_t heightClass);
  // The bars the last harbour-battle frame collected (for the tests).
  const std::vector<STowerBar>& LastTowerBars() const { return m_bars; }
  // Whether the ground pass draws a layer at a town detail.
  static bool GroundLayerDrawn(int32_t layer, uint8_t detail, bool harbourBattle);
  // The height of a progress bar above its cell.
  static int32_t ProgressHeight(int32_t type);
  // The target cross is drawn at this time left (1.5 s when set).
  static bool CrossVisible(float timer);
  // The label key and hotkey (-1 none) of a hovered type; false for a type without a label.
  static bool LabelOf(int32_t type, int32_t seatKind, int32_t displayState, const char*& key, int32_t& hotkey);

 private:
  SNode* NodeAt(int32_t column, int32_t row) const;
  SNode* AddObjectNode(CLightningView& view, int32_t column, int32_t row, uint16_t object, uint16_t type,
                       int16_t variant);
  void FreeNodes(CLightningView& view);
  void ReplaceGates(CLightningView& view, int32_t from1, int32_t to1, int32_t from2, int32_t to2);
  static size_t Cell(int32_t column, int32_t row) { return size_t(column) * kRows + size_t(row); }
  static bool InGrid(int32_t column, int32_t row) { return column >= 0 && column < kColumns && row >= 0 && row < kRows; }

  // The passes.
  void DrawGround(CLightningView& view);
  void DrawFlatObjects(CLightningView& view);
  void DrawShadows(CLightningView& view);
  void DrawBuildingPlots(CLightningView& view);
  void DrawSelectionRings(CLightningView& view);
  void DrawPlacementFootprint(CLightningView& view);
  void DrawObjects(CLightningView& view, bool tops);
  void DrawWalkers(CLightningView& view);
  // The colour of a soldier's silhouette by its side and marks (hovered wins over selected).
  static uint32_t SilhouetteColour(uint8_t type, bool selected, bool hovered);
  void DrawTargetCross(CLightningView& view);
  void DrawAmbientWalkers(CLightningView& view);
  void DrawBand(CLightningView& view);
  void DrawPlacementPreview(CLightningView& view);
  void DrawTowerBars(CLightningView& view);
  void DrawProgressBars(CLightningView& view);
  void DrawFigures(CLightningView& view);
  void DrawBuildingLabel(CLightningView& view);

  std::vector<SNode*> m_cells;
  std::vector<SNode*> m_squares;
  SNode* m_head = nullptr;
  SNode* m_tail = nullptr;
  int32_t m_placed = 0;
  std::array<CWalker*, kAmbientSlots> m_ambient{};
  int32_t m_scrollColumn = -1, m_scrollRow = -1;
  int32_t m_previousColumn = -1, m_previousRow = -1;
  NPlexa::CPoint m_scrollPoint;
  std::vector<const SPlacedObject*> m_towers;
  std::vector<STowerBar> m_bars;
  std::vector<uint32_t> m_texels;
};

CTownViewGrid& GetTownViewGrid();
