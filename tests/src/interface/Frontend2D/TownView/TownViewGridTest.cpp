// The town grid on the town view of the null device: placement and removal on the 128 x 226
// grid, the template lookup, the variant by cell, the gates, the fire spots, the painted ground
// map, the hidden spawn point, the sound sources, the ambient walkers, and the passes' bars,
// cross and labels drawn into a recording renderer.

#include <gtest/gtest.h>

#include <set>

#include "Frontend2D/Drawables/InterfaceRandom.h"
#include "Frontend2D/TownView/Objects/CannonTowerObject.h"
#include "Frontend2D/TownView/Objects/LoadedTownObject.h"
#include "Frontend2D/TownView/Objects/TownObjectClasses.h"
#include "Frontend2D/TownView/TownViewGrid.h"
#include "Simulation/Options.h"
#include "TownViewFixture.h"
#include "support/Renderer2DState.h"

namespace townview {
namespace {

// Flat rectangles and two-stage quads as they are drawn.
class CRecordingRenderer : public CRenderer2DState {
 public:
  struct SRect {
    int x, y, w, h;
    uint32_t colour;
  };
  // Stores the destination as position and size together with the colour the renderer state holds
  // at the time; the source rectangle is ignored.
  void DrawRect(const NSkarnel::FRect& d, const NSkarnel::FRect*) override {
    rects.push_back(SRect{int(d.left), int(d.top), int(d.right - d.left), int(d.bottom - d.top), m_colour});
  }
  // Keeps only the first stage's texture, one entry per quad.
  void DrawTwoStageQuad(const NSkarnel::FVertex2 (&)[4], NSkarnel::TextureHandle stage0, NSkarnel::TextureHandle) override {
    quads.push_back(stage0);
  }
  // True if any recorded rectangle was drawn with exactly that colour value.
  bool Has(uint32_t colour) const {
    return std::any_of(rects.begin(), rects.end(), [colour](const SRect& r) { return r.colour == colour; });
  }
  std::vector<SRect> rects;
  std::vector<NSkarnel::TextureHandle> quads;
};

class TownViewGridTest : public TownViewTest {
 protected:
  // Registers the recorders, then points the grid seam at the real CTownViewGrid; the object
  // binding and the town detail option are saved for TearDown.
  void SetUp() override {
    TownViewTest::SetUp();
    PlugIn();
    // Replaces the recording grid PlugIn registered.
    GetTownViewSeams().grid = &grid;
    saved = TownObjectBinding();
    detail = GetOptions().Settings().townDetail;
    SetLightningView(view.get());
  }
  // Restores the detail option, empties the grid and restores the binding, then puts back the
  // engine renderer only if Record swapped it, before the base teardown.
  void TearDown() override {
    GetOptions().Settings().townDetail = detail;
    grid.ClearObjects(*view);
    TownObjectBinding() = saved;
    if (g_pRenderer2D == &recorder) g_pRenderer2D = engineRenderer;
    TownViewTest::TearDown();
  }
  // A template of a type in the table: its variant bits, footprint and picture height.
  CTreeObject& Template(uint16_t index, uint16_t type, int32_t variant = 0, uint8_t columns = 1, uint8_t rows = 1) {
    // Adds a tree to the view's object table as a template, with no texture; the picture is 34
    // pixels per footprint diagonal and 100 high, e.g. 3 x 2 gives width 170.
    auto object = std::make_unique<CTreeObject>();
    CTreeObject& t = *object;
    t.type = type;
    t.variant = variant;
    t.gfx.type = uint8_t(type);
    t.gfx.columns = columns;
    t.gfx.rows = rows;
    t.gfx.width = uint16_t(34 * (columns + rows));
    t.gfx.height = 100;
    EXPECT_TRUE(view->PutAt(std::move(object), index));
    return t;
  }
  // Swaps the global 2D renderer for the recorder; TearDown puts the engine's renderer back.
  void Record() {
    engineRenderer = g_pRenderer2D;
    g_pRenderer2D = &recorder;
  }
  // Scans every grid cell and keeps those that resolve to the given node; a null node gives an
  // empty set.
  std::set<std::pair<int, int>> CellsOf(const SPlacedObject* node) {
    std::set<std::pair<int, int>> cells;
    for (int c = 0; c < CTownViewGrid::kColumns; ++c)
      for (int r = 0; r < CTownViewGrid::kRows; ++r)
        if (node && grid.ObjectAtCell(*view, c, r) == node) cells.insert({c, r});
    return cells;
  }

  CTownViewGrid grid;
  STownObjectBinding saved;
  uint8_t detail = 2;
  CRecordingRenderer recorder;
  NSkarnel::IRenderer2D* engineRenderer = nullptr;
};

TEST_F(TownViewGridTest, FootprintsOccupyTheirCellsReplaceWhatWasThereAndStopAtTheGridEdge) {
  Template(1, 5, 0, 3, 2);  // a tree of 3 x 2 cells
  Template(2, 26, 0);       // a square piece
  // Templates are sealed before AddTownObject looks them up.
  view->SealLoaded();
  ASSERT_TRUE(grid.AddTownObject(*view, 40, 100, 5, 0, 0));
  const SPlacedObject* tree = grid.ObjectAtCell(*view, 40, 100);
  ASSERT_NE(tree, nullptr);
  // Three cells up the map from each of two row starts.
  EXPECT_EQ(CellsOf(tree), (std::set<std::pair<int, int>>{{40, 100}, {39, 99}, {39, 98}, {40, 99}, {40, 98}, {39, 97}}));

  // A square lies flat: it takes no cell and removes nothing.
  ASSERT_TRUE(grid.AddTownObject(*view, 40, 100, 26, 0, 0));
  // The square did not take the tree's cell.
  EXPECT_EQ(grid.ObjectAtCell(*view, 40, 100), tree);
  EXPECT_EQ(grid.PlacedCount(), 2);
  // A square on an empty cell counts as placed yet leaves the cell empty.
  EXPECT_TRUE(grid.AddTownObject(*view, 40, 101, 26, 0, 0));
  EXPECT_EQ(grid.ObjectAtCell(*view, 40, 101), nullptr);

  // An object over part of the tree removes it; the square stays.
  ASSERT_TRUE(grid.AddTownObject(*view, 39, 98, 5, 0, 0));
  // Count goes 3 -> 3: the new tree is added and the old tree removed, leaving two squares and the
  // new tree.
  EXPECT_EQ(grid.PlacedCount(), 3);
  EXPECT_EQ(grid.ObjectAtCell(*view, 40, 100), nullptr);

  // At the top-left corner only the cells inside the grid are taken.
  ASSERT_TRUE(grid.AddTownObject(*view, 0, 1, 5, 0, 0));
  // From 0,1 the cells that would lie at column -1 or row -1 are dropped, leaving three of the
  // six.
  EXPECT_EQ(CellsOf(grid.ObjectAtCell(*view, 0, 1)), (std::set<std::pair<int, int>>{{0, 1}, {0, 0}, {1, 0}}));

  // The house map lifts the square only when asked to.
  grid.ClearFootprint(*view, 40, 101, 1, 1, true);
  EXPECT_EQ(grid.PlacedCount(), 4);
  grid.ClearFootprint(*view, 40, 101, 1, 1, true, true);
  EXPECT_EQ(grid.PlacedCount(), 3);
}

// Nothing is sealed, so type 5 has no template; column 128 and row 226 are one past the last valid
// index.
TEST_F(TownViewGridTest, NothingIsPlacedWithoutAClassOrATemplateOrOutsideTheGrid) {
  view->SealLoaded();
  EXPECT_FALSE(grid.AddTownObject(*view, 10, 10, 5, 0, 0));
  EXPECT_FALSE(grid.AddTownObject(*view, 128, 10, 63, 0, 0));
  EXPECT_FALSE(grid.AddTownObject(*view, 10, 226, 63, 0, 0));
  EXPECT_TRUE(grid.AddTownObject(*view, 10, 10, 63, 0, 0)) << "a house has a class";
  EXPECT_EQ(grid.PlacedCount(), 1);
}

// Each case empties the table, loads its templates at indices 1..n in order and seals them;
// FindTemplate returns the table index, so position p is expected as p + 1 and none as 0.
TEST_F(TownViewGridTest, TheTemplateLookupFollowsTheTownsStyleSeatAndFlag) {
  TownObjectBinding().style = 3;
  TownObjectBinding().seat = 2;
  TownObjectBinding().flag = 1;
  struct SCase {
    uint16_t type;
    std::vector<int32_t> variants;  // the templates' variant bits in loading order
    int32_t parameter, mode;
    int expected;  // position of the template found, -1 none
  };
  const SCase cases[] = {
      {34, {1, 5}, 1, 0, 1},            // a viceroy's town finds the seat's shipyard
      {31, {3, 7, 11}, 0, 0, 2},        // the town hall of the seat kind
      {46, {0, 1}, 0, 0, 1},            // the palace of a large town
      {60, {0, 1}, 0, 2, 1},            // the player's warehouse in mode 2
      {60, {0, 1}, 0, 0, 0},
      {38, {6, 7}, 3, 0, 1},
      {26, {3, 5}, 5, 0, 1},
      {62, {1, 2}, 2, 0, 1},
      {41, {4, 5}, 9, 0, -1},
      {2, {9, 4}, 0, 0, 0},             // any other type: the first
  };
  for (const SCase& c : cases) {
    view->CTownObjectTable::Clear();
    for (size_t i = 0; i < c.variants.size(); ++i) Template(uint16_t(i + 1), c.type, c.variants[i]);
    view->SealLoaded();
    EXPECT_EQ(grid.FindTemplate(*view, c.type, c.parameter, c.mode), c.expected < 0 ? 0 : c.expected + 1)
        << "type " << c.type;
  }
  EXPECT_EQ(grid.FindTemplate(*view, 77, 0, 0), 0) << "a type without templates";
}

// RandomVariant seeds the shared generator from its arguments, so the value drawn right after it
// is the same whatever seed was set before.
TEST_F(TownViewGridTest, ARandomVariantIsTheSameForTheSameCellAndReseedsTheGenerator) {
  const int32_t first = CTownViewGrid::RandomVariant(20, 33, 71);
  const int after = InterfaceRandom().Next();
  InterfaceRandom().Seed(999);
  EXPECT_EQ(CTownViewGrid::RandomVariant(20, 33, 71), first);
  EXPECT_EQ(InterfaceRandom().Next(), after);
  std::set<int32_t> seen;
  for (int c = 0; c < 40; ++c) seen.insert(CTownViewGrid::RandomVariant(20, c, 5));
  // For a first argument of 20 the allowed values are below 4 or from 7 to 9.
  for (int32_t v : seen) EXPECT_TRUE(v < 4 || (v >= 4 + 3 && v <= 6 + 3)) << v;  // climate 1
  EXPECT_EQ(CTownViewGrid::ClimateOf(13), 2);
  EXPECT_EQ(CTownViewGrid::ClimateOf(50), 2);
}

// Two gates with sub-variants 1 and 4 and a wall piece with 0 lie on row 60; closing maps 1 to 6
// and 4 to 7, opening maps them back, and the wall piece keeps 0.
TEST_F(TownViewGridTest, GatesCloseAndOpenOnceAndKeepTheirCells) {
  view->SealLoaded();
  ASSERT_TRUE(grid.AddTownObject(*view, 30, 60, 45, 1, 0));
  ASSERT_TRUE(grid.AddTownObject(*view, 34, 60, 45, 4, 0));
  ASSERT_TRUE(grid.AddTownObject(*view, 38, 60, 45, 0, 0));  // a wall piece stays
  // Reads the sub-variant of the object on row 60 at the given column through its table index.
  auto sub = [&](int c) { return view->GetObject(grid.ObjectAtCell(*view, c, 60)->object)->SubVariant(); };
  grid.CloseGates(*view);
  EXPECT_EQ(sub(30), 6);
  EXPECT_EQ(sub(34), 7);
  EXPECT_EQ(sub(38), 0);
  const SPlacedObject* closed = grid.ObjectAtCell(*view, 30, 60);
  // A second close leaves the same node in place.
  grid.CloseGates(*view);
  EXPECT_EQ(grid.ObjectAtCell(*view, 30, 60), closed) << "closed gates stay as they are";
  grid.OpenGates(*view);
  EXPECT_EQ(sub(30), 1);
  EXPECT_EQ(sub(34), 4);
  const SPlacedObject* open = grid.ObjectAtCell(*view, 30, 60);
  grid.OpenGates(*view);
  EXPECT_EQ(grid.ObjectAtCell(*view, 30, 60), open);
  // Still three nodes after closing and opening twice each.
  EXPECT_EQ(grid.PlacedCount(), 3);
}

// The type 90 record gets one fire anchor list holding one frame set; five fields at columns 10 to
// 14 of row 50 and a house at 30 are then placed.
TEST_F(TownViewGridTest, ModeOneSetsEverySecondFarmFieldAlight) {
  CTownObjectGfx* record = TownTypeRecord(90, 0);
  ASSERT_NE(record, nullptr);
  record->fireAnchors.resize(1);
  record->fireAnchors[0].push_back(std::make_unique<CFrameSet>());
  view->SealLoaded();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(grid.AddTownObject(*view, 10 + i, 50, 90, 0, 0));
  ASSERT_TRUE(grid.AddTownObject(*view, 30, 50, 63, 0, 0));
  log.calls.clear();
  grid.SetTownAlight(*view, 1);
  std::vector<int> columns;
  for (const std::string& call : log.calls)
    if (call.rfind("AddFire ", 0) == 0) columns.push_back(std::stoi(call.substr(8)) & 0xFF);
  EXPECT_EQ(columns, (std::vector<int>{10, 12, 14}));
  // The shared type record is reset so later tests see no anchor.
  record->fireAnchors.clear();
}

TEST_F(TownViewGridTest, PaintedLinesAndSpotsStayInsideTheirBufferAndSaturate) {
  std::vector<uint32_t> texels(256 * 256, 0);
  // A zero-length line at 100.5 stamps once: at most 36 texels, with full alpha, read from the top
  // byte, at texel 100,100.
  CTownViewGrid::PaintLine(100.5f, 100.5f, 100.5f, 100.5f, texels.data());
  const auto painted = std::count_if(texels.begin(), texels.end(), [](uint32_t t) { return t != 0; });
  EXPECT_GT(painted, 0);
  EXPECT_LE(painted, 36) << "one stamp of at most 6 x 6 texels";
  EXPECT_EQ(texels[100 * 256 + 100] >> 24, 255u);
  // Five lines running past the buffer's left and bottom edges.
  for (int i = 0; i < 5; ++i) CTownViewGrid::PaintLine(-40.0f, 250.0f, 300.0f, 258.0f, texels.data());
  for (uint32_t t : texels) EXPECT_LE(t >> 24, 255u);

  std::fill(texels.begin(), texels.end(), 0u);
  // Spots at the last cell 127,225 and at negative cells, each stamped six times, give a highest
  // alpha of exactly 190.
  for (int i = 0; i < 6; ++i) CTownViewGrid::PaintSpot(127, 225, 127, NPlexa::CPoint{}, texels.data());
  for (int i = 0; i < 6; ++i) CTownViewGrid::PaintSpot(-3, -9, 0, NPlexa::CPoint{}, texels.data());
  uint32_t highest = 0;
  for (uint32_t t : texels) highest = std::max(highest, t >> 24);
  EXPECT_EQ(highest, 190u);
}

// Activated with a default town handle; each of 300 draws from a seeded generator must fall
// outside the view rect widened by 20 pixels, the right edge also counting 50 / 4 = 12.
TEST_F(TownViewGridTest, HiddenSpawnPointsLieOutsideTheView) {
  view->Activate(CStadtHandle());
  view->UpdateViewRect();
  const CLightningView::SViewRect& r = view->GetViewRect();
  InterfaceRandom().Seed(7);
  for (int i = 0; i < 300; ++i) {
    int32_t x = 0, y = 0;
    CTownViewGrid::PickHiddenSpawnPoint(*view, 50, x, y);
    const bool inside = x >= r.left - 20 && x + 50 / 4 <= r.right + 20 && y > r.top - 20 && y <= r.bottom + 20;
    EXPECT_FALSE(inside) << x << "," << y;
  }
}

TEST_F(TownViewGridTest, SoundSourcesAreTheListedBuildingsNearTheCentreNinetyNineAtMost) {
  view->SealLoaded();
  // Centre at 2176,1186; 120 houses then fill columns 60 to 67 on every second row from 100 to
  // 128.
  view->SetCentre(2176.0f, 1186.0f);
  for (int i = 0; i < 120; ++i) grid.AddTownObject(*view, 60 + i % 8, 100 + (i / 8) * 2, 63, 0, 0);
  grid.AddTownObject(*view, 50, 90, 1, 0, 0);   // a decoration is silent
  grid.AddTownObject(*view, 2, 2, 63, 0, 0);    // far away
  std::vector<CTownViewGrid::SSoundSource> sources;
  grid.CollectSoundSources(*view, 800, sources);
  EXPECT_EQ(sources.size(), 99u);
  for (const auto& s : sources) {
    EXPECT_EQ(s.type, 63);
    // Distances are squared: 800 * 800 = 640000.
    EXPECT_LE(s.distance, 800 * 800);
  }
  sources.clear();
  // The optional limit of 5 caps the list below the default of 99.
  grid.CollectSoundSources(*view, 800, sources, 5);
  EXPECT_EQ(sources.size(), 5u);
}

// No ambient walker at detail 1, one in every slot at detail 2; a walker removed from slot 7 is
// replaced by one of the ambient kind at the same list index.
TEST_F(TownViewGridTest, AmbientWalkersOnlyAtHighDetailAndARemovedOneIsReplacedInItsSlot) {
  GetOptions().Settings().townDetail = 1;
  // Each spawn follows an UpdateFrame at the new detail.
  view->UpdateFrame();
  grid.SpawnAmbientWalkers(*view);
  EXPECT_EQ(grid.AmbientWalker(0), nullptr);
  GetOptions().Settings().townDetail = 2;
  view->UpdateFrame();
  grid.SpawnAmbientWalkers(*view);
  for (int i = 0; i < CTownViewGrid::kAmbientSlots; ++i) ASSERT_NE(grid.AmbientWalker(i), nullptr) << i;
  CWalker* old = grid.AmbientWalker(7);
  const uint16_t index = old->listIndex;
  view->RemoveWalker(*old);
  CWalker* replaced = grid.AmbientWalker(7);
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(replaced->GetType(), CTownViewGrid::kAmbientKind);
  EXPECT_EQ(replaced->listIndex, index);
  EXPECT_EQ(view->GetWalker(index), replaced);
}

TEST_F(TownViewGridTest, TheGroundDrawsLayersByDetailAndTheCrossBlinks) {
  // Rows are detail 0 to 2, columns layers 0 to 4: detail 0 draws layers 0 and 2, detail 1 all but
  // 3, detail 2 all five.
  const bool layers[3][5] = {{1, 0, 1, 0, 0}, {1, 1, 1, 0, 1}, {1, 1, 1, 1, 1}};
  for (uint8_t detail = 0; detail < 3; ++detail)
    for (int layer = 0; layer < 5; ++layer)
      EXPECT_EQ(CTownViewGrid::GroundLayerDrawn(layer, detail, false), layers[detail][layer]) << int(detail) << layer;
  EXPECT_FALSE(CTownViewGrid::GroundLayerDrawn(4, 2, true)) << "no painted map in a harbour battle";
  // Visible at 1.3, 0.9 and 0.3, hidden at 1.2, 0.6 and 0.31, so the cross changes state between
  // each pair of those samples.
  EXPECT_FALSE(CTownViewGrid::CrossVisible(1.2f));
  EXPECT_TRUE(CTownViewGrid::CrossVisible(1.3f));
  EXPECT_TRUE(CTownViewGrid::CrossVisible(0.9f));
  EXPECT_FALSE(CTownViewGrid::CrossVisible(0.6f));
  EXPECT_FALSE(CTownViewGrid::CrossVisible(0.31f));
  EXPECT_TRUE(CTownViewGrid::CrossVisible(0.3f));
  // Type 76 gives 200 and type 30 gives 150.
  EXPECT_EQ(CTownViewGrid::ProgressHeight(76), 200);
  EXPECT_EQ(CTownViewGrid::ProgressHeight(30), 150);
}

TEST_F(TownViewGridTest, TowersShowFullBarsStackSideBySideAndGoWhenDestroyed) {
  view->SealLoaded();
  ASSERT_TRUE(grid.AddTownObject(*view, 40, 80, 39, 0, 0));
  ASSERT_TRUE(grid.AddTownObject(*view, 41, 80, 39, 0, 0));
  ASSERT_TRUE(grid.AddTownObject(*view, 60, 80, 39, 0, 0));
  view->UpdateViewRect();
  // Bars are gathered in the TowerBars pass that follows the Objects pass.
  Record();
  grid.Draw(*view, ETownPass::Objects);
  grid.Draw(*view, ETownPass::TowerBars);
  const auto& bars = grid.LastTowerBars();
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[0].filled, bars[0].width) << "a whole tower's bar is full";
  // A full bar spans 96 map units at the view's pixel scale.
  EXPECT_EQ(bars[0].width, int(96 * view->GetPixelScale()));
  EXPECT_EQ(bars[1].y - bars[0].y, 3) << "side by side, three pixels apart";

  // At health 0 the tower at 60,80 is removed by the next passes, leaving two bars and two nodes.
  view->SetObjectHealth(60, 80, 0.0f);
  grid.Draw(*view, ETownPass::Objects);
  grid.Draw(*view, ETownPass::TowerBars);
  EXPECT_EQ(grid.LastTowerBars().size(), 2u);
  EXPECT_EQ(grid.ObjectAtCell(*view, 60, 80), nullptr);
  EXPECT_EQ(grid.PlacedCount(), 2);
}

TEST_F(TownViewGridTest, SoldiersBarsFollowTheirHealthAndStamina) {
  // Maximum health and stamina of 100 with a warning at 25; the three soldiers are at health 0,
  // 101 and 50, the last with stamina exactly at the warning and the others at -1.
  view->StartLandBattle();
  view->SetMaxHealth(100);
  view->SetMaxStamina(100);
  view->SetStaminaWarning(25);
  CTestWalker& dead = AddTestWalker(36, 2000, 1000);
  CTestWalker& over = AddTestWalker(38, 2100, 1000);
  CTestWalker& tired = AddTestWalker(37, 2200, 1000);
  dead.health = 0, over.health = 101, tired.health = 50;
  dead.stamina = over.stamina = -1;
  tired.stamina = 25;
  for (CTestWalker* w : {&dead, &over, &tired}) w->ShowBars();
  view->UpdateViewRect();
  Record();
  grid.Draw(*view, ETownPass::Figures);
  EXPECT_TRUE(recorder.Has(0xFFFFDC00u)) << "the healthy soldier's bar";
  EXPECT_FALSE(recorder.Has(0xFFFF8000u)) << "no bar above the maximum";
  EXPECT_TRUE(recorder.Has(0xFFC80000u)) << "stamina at the warning";
  EXPECT_FALSE(recorder.Has(0xFF6496FAu));
}

// A 2 x 2 band keeps the current selection; a tall thin band missing the soldier clears it; a band
// round both selects type 36 but not type 38.
TEST_F(TownViewGridTest, ASmallBandKeepsTheSelectionAndABandSelectsThePlayersSoldiers) {
  CTestWalker& own = AddTestWalker(36, 500, 500);
  CTestWalker& enemy = AddTestWalker(38, 520, 500);
  own.selection = 1;
  grid.SelectInBand(*view, 400.0f, 400.0f, 402.0f, 402.0f);
  EXPECT_EQ(own.selection, 1);
  grid.SelectInBand(*view, 400.0f, 400.0f, 402.0f, 500.0f);
  EXPECT_EQ(own.selection, 0) << "outside the band";
  grid.SelectInBand(*view, 480.0f, 440.0f, 540.0f, 520.0f);
  EXPECT_EQ(own.selection, 1);
  EXPECT_EQ(enemy.selection, 0);
}

TEST_F(TownViewGridTest, LabelsAndTheirHotkeys) {
  struct SCase {
    int32_t type, seat, state;
    const char* key;
    int32_t hotkey;
  };
  // The warehouse has hotkey 5 only in state 2; type 31 chooses its key by seat; types 32 and 87
  // have no label.
  const SCase cases[] = {
      {60, 0, 2, "IDCV_GEBAEUDE_LAGERHAUS", 5}, {60, 0, 0, "IDCV_GEBAEUDE_LAGERHAUS", -1},
      {31, 2, 0, "IDCV_GEBAEUDE_VIZE", 4},      {31, 0, 0, "IDCV_GEBAEUDE_STADTVERWALTUNG", 4},
      {76, 0, 0, "IDCV_GEBAEUDE_BETRIEB_05", -1}, {32, 0, 0, nullptr, -1}, {87, 0, 0, nullptr, -1},
  };
  for (const SCase& c : cases) {
    const char* key = nullptr;
    int32_t hotkey = 0;
    // LabelOf returns whether there is a label and fills key and hotkey only then.
    EXPECT_EQ(CTownViewGrid::LabelOf(c.type, c.seat, c.state, key, hotkey), c.key != nullptr) << c.type;
    if (!c.key) continue;
    EXPECT_STREQ(key, c.key);
    EXPECT_EQ(hotkey, c.hotkey);
  }
}

TEST_F(TownViewGridTest, ThePlacedObjectsDrawTheirProgressAndTheBarStandsAboveTheirCell) {
  view->SealLoaded();
  ASSERT_TRUE(grid.AddTownObject(*view, 64, 110, 76, 0, 0));
  // A progress entry of 40 for type 76 at cell 64,110.
  view->AddProgressEntry(76, 64, 110, 40);
  view->UpdateViewRect();
  Record();
  grid.Draw(*view, ETownPass::ProgressBars);
  const NPlexa::CPoint p = Screen(float(CLightningView::CellToMapPos(64, 110).x), float(CLightningView::CellToMapPos(64, 110).y));
  ASSERT_FALSE(recorder.rects.empty());
  const auto bar = std::find_if(recorder.rects.begin(), recorder.rects.end(),
                                [](const CRecordingRenderer::SRect& r) { return r.colour == 0xFF648CFFu; });
  ASSERT_NE(bar, recorder.rects.end());
  EXPECT_EQ(bar->w, 40);
  // The bar is 40 pixels wide and sits ProgressHeight(76) = 200 scaled pixels above the cell's
  // screen point.
  EXPECT_EQ(bar->y, p.y - int(200 * view->GetPixelScale()));
}

}  // namespace
}  // namespace townview
