/*
 * Builds a town view on the engine's null device and replaces each of its collaborators with a
 * recorder that appends a short text line to one shared SLog, so tests can check which calls the
 * view made and in what order. TownViewTest::SetUp starts the engine, sizes the client, installs
 * the sound-effect, key and clock sources and creates the view. PlugIn then points the town view
 * seams and the game screen's sound peer at the recorders. TearDown undoes the setup in reverse,
 * clearing the seams before the view is reset. AddObject and AddTestWalker put test objects and
 * walkers into the view, and Screen turns map points into screen pixels through the current
 * camera.
 */
#pragma once
// The town view on the engine's null device (textures in memory, nothing drawn), in a game
// state's window of 1024 x 768, with recording stand-ins for every part of the town view built
// on top of it: the loading, the grid with its placed objects, the walkers, the harbour, the
// sea battle and the house map. Test objects carry pictures of their own; test walkers a frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Base/EngineHost.h"
#include "Base/SfxPlayer.h"
#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/TownGateObject.h"
#include "Frontend2D/TownView/Objects/TownObjectGfx.h"
#include "Frontend2D/TownView/TownKeys.h"
#include "Frontend2D/TownView/TownViewSeams.h"
#include "Frontend2D/TownView/Walkers/SoldierWalker.h"
#include "plexa/ContextObject.h"
#include "plexa/SkarnelClient.h"
#include "skarnel/Skarnel.h"

namespace townview {

// What the stand-ins were asked, in order.
struct SLog {
  std::vector<std::string> calls;
  void Add(const std::string& call) { calls.push_back(call); }
  // Matches whole entries only, so an entry that carries a number, such as SetPlotType 3, must be
  // looked up with that number.
  bool Has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
  // Returns how many entries equal the call exactly, zero when there are none.
  long Count(const std::string& call) const { return std::count(calls.begin(), calls.end(), call); }
};

// A town object with a picture: a texture of the picture's size whose texels are opaque
// except where the test clears them, `rows` footprint rows and one column.
class CTestObject : public CTownGateObject {
 public:
  // Reports no graphics until a main texture has been set, so an object built outside AddObject
  // has no picture.
  const CTownObjectGfx* GetGfx() const override { return gfx.mainTexture ? &gfx : nullptr; }
  // Returns the variant member as the sub-variant, so a test controls it by setting that member
  // directly.
  int32_t SubVariant() const override { return variant; }
  CTownObjectGfx gfx;
};

// A walker whose type, frame and move result are set by the test; it counts every Move call.
class CTestWalker : public CSoldierWalker {
 public:
  // Sets active to 1 at construction, so the walker counts as active without further setup.
  explicit CTestWalker(uint8_t type) : m_type(type) { active = 1; }
  uint8_t GetType() const override { return m_type; }
  // Always succeeds and copies out the frame the test set.
  bool GetFrame(SWalkerFrame& f) const override {
    f = frame;
    return true;
  }
  // Counts each call and returns keep, so setting keep to false makes Move return false.
  bool Move() override {
    ++moves;
    return keep;
  }
  SWalkerFrame frame{-10, -40, 20, 40};
  int moves = 0;
  bool keep = true;

 private:
  uint8_t m_type;
};

// Logs each loading step by name; the queries answer from public flags the test sets.
class CRecordingLoading : public ITownViewLoading {
 public:
  explicit CRecordingLoading(SLog& log) : m_log(log) {}
  void LoadAll(CLightningView&) override { m_log.Add("LoadAll"); }
  void BindTown(CLightningView&, CStadtHandle) override { m_log.Add("BindTown"); }
  void PrepareTown(CLightningView&) override { m_log.Add("PrepareTown"); }
  // Always writes column 10 and row 20 and logs the call, but returns harbourBattle, so a caller
  // that checks the result uses that origin only when the test set the flag.
  bool GetHarbourBattleOrigin(CLightningView&, int32_t& column, int32_t& row) override {
    m_log.Add("GetHarbourBattleOrigin");
    column = 10, row = 20;
    return harbourBattle;
  }
  void LoadTownScene(CLightningView&) override { m_log.Add("LoadTownScene"); }
  void LoadGroundTiles(CLightningView&) override { m_log.Add("LoadGroundTiles"); }
  // Looks up the five-entry tiles array without logging; any index outside 0..4, such as -1 or 5,
  // yields 0 rather than reading past the array.
  uint32_t GroundTile(CLightningView&, int32_t index) override {
    return index >= 0 && index < 5 ? tiles[size_t(index)] : 0;
  }
  void ShowBuildings(CLightningView&) override { m_log.Add("ShowBuildings"); }
  void ReleaseScene(CLightningView&) override { m_log.Add("ReleaseScene"); }
  // Not logged: the rain and plotValid flags are returned as they are.
  bool GetRainFlag(CLightningView&) override { return rain; }
  // Appends the type to the entry, e.g. SetPlotType 3.
  void SetPlotType(CLightningView&, int32_t type) override { m_log.Add("SetPlotType " + std::to_string(type)); }
  bool IsPlotMapValid(CLightningView&) override { return plotValid; }
  bool harbourBattle = false, rain = false, plotValid = false;
  std::array<uint32_t, 5> tiles{};

 private:
  SLog& m_log;
};

// Keeps placed nodes in placement order; lookups scan them linearly and match only a node's own
// anchor cell.
class CRecordingGrid : public ITownViewGrid {
 public:
  explicit CRecordingGrid(SLog& log) : m_log(log) {}
  // A node on the grid, covering its own cell.
  const SPlacedObject& Place(uint8_t column, uint8_t row, uint16_t object, uint16_t type, int16_t variant = 0) {
    // Nodes are held through unique_ptr, so the returned reference and the pointers from
    // ObjectAtCell stay valid as more nodes are pushed; column and row are passed twice in the
    // aggregate.
    nodes.push_back(std::make_unique<SPlacedObject>(SPlacedObject{column, row, object, variant, type, column, row}));
    return *nodes.back();
  }
  void ForEachPlacedObject(CLightningView&, const std::function<void(const SPlacedObject&)>& visit) override {
    for (const auto& node : nodes) visit(*node);
  }
  // Returns the first node placed at exactly that column and row, or nullptr; a later node on the
  // same cell is never returned.
  const SPlacedObject* ObjectAtCell(CLightningView&, int32_t column, int32_t row) override {
    for (const auto& node : nodes)
      if (node->column == column && node->row == row) return node.get();
    return nullptr;
  }
  // Only logs: the nodes vector is left untouched, so placed nodes outlast this call.
  void ClearObjects(CLightningView&) override { m_log.Add("ClearObjects"); }
  void PaintLights(CLightningView&) override { m_log.Add("PaintLights"); }
  void RefreshScrollCell(CLightningView&) override { m_log.Add("RefreshScrollCell"); }
  void FollowScrollCell(CLightningView&) override { m_log.Add("FollowScrollCell"); }
  void SpawnAmbientWalkers(CLightningView&) override { m_log.Add("SpawnAmbientWalkers"); }
  // Logs only the type; the last argument is ignored.
  void CentreOnObject(CLightningView&, int32_t type, int32_t) override { m_log.Add("CentreOnObject " + std::to_string(type)); }
  void SetTownAlight(CLightningView&) override { m_log.Add("SetTownAlight"); }
  void CloseGates(CLightningView&) override { m_log.Add("CloseGates"); }
  void OpenGates(CLightningView&) override { m_log.Add("OpenGates"); }
  // Returns templateIndex for every query whatever the arguments, 0 unless the test changes it.
  uint16_t FindTemplate(CLightningView&, int32_t, int32_t, int32_t) override { return templateIndex; }
  void SelectInBand(CLightningView&, float, float, float, float) override { m_log.Add("SelectInBand"); }
  // Logs the pass as its integer value, e.g. Pass 2.
  void Draw(CLightningView&, ETownPass pass) override { m_log.Add("Pass " + std::to_string(int(pass))); }
  std::vector<std::unique_ptr<SPlacedObject>> nodes;
  uint16_t templateIndex = 0;

 private:
  SLog& m_log;
};

// The fill and spawn calls are logged; CreateWalker is not and hands back a real CTestWalker of
// the requested type.
class CRecordingWalkers : public ITownViewWalkers {
 public:
  explicit CRecordingWalkers(SLog& log) : m_log(log) {}
  void FillFromTown(CLightningView&) override { m_log.Add("FillFromTown"); }
  void SpawnExtraWalkers(CLightningView&, uint8_t) override { m_log.Add("SpawnExtraWalkers"); }
  void SpawnCitizens(CLightningView&, uint8_t) override { m_log.Add("SpawnCitizens"); }
  void RefillCitizens(CLightningView&, uint8_t) override { m_log.Add("RefillCitizens"); }
  void ClearCounts(CLightningView&) override { m_log.Add("ClearCounts"); }
  CWalker* CreateWalker(CLightningView&, uint8_t type) override { return new CTestWalker(type); }
  // Logs the file name and always returns true.
  bool LoadLcrFile(CLightningView&, const std::string& file) override {
    m_log.Add("LoadLcrFile " + file);
    return true;
  }

 private:
  SLog& m_log;
};

class CRecordingHarbour : public ITownViewHarbour {
 public:
  explicit CRecordingHarbour(SLog& log) : m_log(log) {}
  void Update(CLightningView&) override { m_log.Add("Harbour Update"); }
  void RenderCoast(CLightningView&) override { m_log.Add("RenderCoast"); }
  void RenderWater(CLightningView&) override { m_log.Add("RenderWater"); }
  void RenderObjects(CLightningView&) override { m_log.Add("RenderObjects"); }
  void DrawFires(CLightningView&) override { m_log.Add("DrawFires"); }
  void RemovePreview(CLightningView&, int32_t) override { m_log.Add("RemovePreview"); }
  // Coordinates and base are cut to int in the entry, so an x of 12.7 is logged as 12; the id
  // comes first so a test can parse it back.
  void AddFire(CLightningView&, uint32_t id, float x, float y, float z, float base) override {
    m_log.Add("AddFire " + std::to_string(id) + " " + std::to_string(int(x)) + "," + std::to_string(int(y)) + "," +
              std::to_string(int(z)) + " " + std::to_string(int(base)));
  }
  void RemoveFire(CLightningView&, uint32_t id) override { m_log.Add("RemoveFire " + std::to_string(id)); }
  void BuildScene(CLightningView&) override { m_log.Add("BuildScene"); }
  // Logs Show or Hide followed by object/node.
  void SetSceneNodeVisible(CLightningView&, const char* object, const char* node, bool visible) override {
    m_log.Add(std::string(visible ? "Show " : "Hide ") + object + "/" + node);
  }
  void SetSceneShipSelection(CStadtHandle, uint32_t handle, int32_t state) override {
    m_log.Add("Selection " + std::to_string(handle) + " " + std::to_string(state));
  }
  // Always false, leaving the output floats untouched.
  bool GetSceneShipPosition(CStadtHandle, CConvoyHandle, float&, float&) override { return false; }

 private:
  SLog& m_log;
};

// Logs the three build steps only; SetOverlay does nothing and IsDragging returns the dragging
// flag.
class CRecordingMinimap : public ITownViewMinimap {
 public:
  explicit CRecordingMinimap(SLog& log) : m_log(log) {}
  void LoadTextures(CLightningView&) override { m_log.Add("LoadMinimapTextures"); }
  void BuildMarkers(CLightningView&) override { m_log.Add("BuildMinimapMarkers"); }
  void BuildBuildings(CLightningView&) override { m_log.Add("BuildMinimapBuildings"); }
  void SetOverlay(CLightningView&) override {}
  bool IsDragging() const override { return dragging; }
  bool dragging = false;

 private:
  SLog& m_log;
};

// ResetRain and StopRain clear the active flag and StartRain sets it, so IsRainActive reflects the
// last of these calls.
class CRecordingSeaBattle : public ITownViewSeaBattle {
 public:
  explicit CRecordingSeaBattle(SLog& log) : m_log(log) {}
  void ResetRain() override {
    m_log.Add("ResetRain");
    active = false;
  }
  void StartRain() override {
    m_log.Add("StartRain");
    active = true;
  }
  void StopRain() override {
    m_log.Add("StopRain");
    active = false;
  }
  bool IsRainActive() override { return active; }
  void DrawRain(CLightningView&, float) override { m_log.Add("DrawRain"); }
  void OnLeftPress(CLightningView&, const NPlexa::CPoint&) override { m_log.Add("OnLeftPress"); }
  void SetSteeringTarget(CLightningView&, float, float) override { m_log.Add("SetSteeringTarget"); }
  void FollowView(CLightningView&, float, float, float) override { m_log.Add("FollowView"); }
  // Both position queries return false and leave their outputs unchanged.
  bool GetPlayerShipPosition(CBattleHandle, float&, float&) override { return false; }
  bool GetShipPosition(CBattleHandle, uint8_t, float&, float&) override { return false; }
  void SelectShip(CBattleHandle, CSchiffHandle) override {}
  bool active = false;

 private:
  SLog& m_log;
};

// Answers house-map queries from cell numbers the test sets; at their default of -1 no
// non-negative column or row matches them.
class CRecordingHouseMap : public ITownViewHouseMap {
 public:
  explicit CRecordingHouseMap(SLog& log) : m_log(log) {}
  bool HasHouseMap(CLightningView&) override { return true; }
  // Kind 14 for the single cell at waterColumn and waterRow, 0 for every other cell.
  uint8_t CellKind(CLightningView&, int32_t column, int32_t row) override {
    return column == waterColumn && row == waterRow ? 14 : 0;
  }
  // Logs column, row and type, e.g. Clicked 5,7 63, and always returns true.
  bool OnBuildingClicked(CLightningView&, int32_t column, int32_t row, int32_t type) override {
    m_log.Add("Clicked " + std::to_string(column) + "," + std::to_string(row) + " " + std::to_string(type));
    return true;
  }
  // Blocks by column alone; the row and the last argument are ignored.
  bool IsBuildBlocked(CLightningView&, int32_t column, int32_t, int32_t) override { return column == blockedColumn; }
  void ConstructBuilding(CLightningView&, int32_t type, int32_t column, int32_t row) override {
    m_log.Add("Build " + std::to_string(type) + " " + std::to_string(column) + "," + std::to_string(row));
  }
  // Logs the three flags as digits in order, e.g. Marks 101 for true, false, true.
  void DrawMarks(CLightningView&, bool a, bool b, bool c) override {
    m_log.Add(std::string("Marks ") + (a ? "1" : "0") + (b ? "1" : "0") + (c ? "1" : "0"));
  }
  void RefreshPlayerOffice(CLightningView&) override { m_log.Add("RefreshPlayerOffice"); }
  // Always returns true with column 60 and row 100.
  bool GetBattleCell(CLightningView&, int32_t& column, int32_t& row) override {
    column = 60, row = 100;
    return true;
  }
  int32_t waterColumn = -1, waterRow = -1, blockedColumn = -1;

 private:
  SLog& m_log;
};

// The music and effect scenes the view starts and stops.
class CRecordingSound : public IGameScreenSound {
 public:
  explicit CRecordingSound(SLog& log) : m_log(log) {}
  // Logs group and song and clears playing, so IsMusicPlaying then answers false for every pair.
  void StopMusic(int g, int s, bool) override {
    m_log.Add("StopMusic " + std::to_string(g) + "," + std::to_string(s));
    playing = false;
  }
  void StopAllMusic(bool) override {}
  int GetMusicMode() override { return 0; }
  void StartMusicMode(int) override {}
  // Ignores its arguments: playing is set only by PlayLoopingMusic and cleared only by StopMusic,
  // while PlayMusic leaves it alone.
  bool IsMusicPlaying(int, int) override { return playing; }
  void PlayMusic(int g, int s) override { m_log.Add("PlayMusic " + std::to_string(g) + "," + std::to_string(s)); }
  void PlayLoopingMusic(int g, int s) override {
    m_log.Add("PlayLoopingMusic " + std::to_string(g) + "," + std::to_string(s));
    playing = true;
  }
  void SetEffectScene(int scene) override { m_log.Add("Scene " + std::to_string(scene)); }
  bool playing = false;

 private:
  SLog& m_log;
};

class TownViewTest : public ::testing::Test {
 protected:
  // The window size given to both the client and the view.
  static constexpr int kWidth = 1024, kHeight = 768;

  void SetUp() override {
    // Set before StartEngine so the engine starts on the null device; TearDown clears it only
    // after StopEngine.
    NSkarnel::UseNullDevice(true);
    // A failed start aborts SetUp, and the test body is then skipped.
    ASSERT_EQ(StartEngine(), 1);
    // The client becomes the current context before its size is set.
    NPlexa::CContextObject::SetContext(&client);
    client.OnSizeChange(kWidth, kHeight);
    // Every effect played is appended to effects for the test to inspect.
    SetSfxPlayer([this](int effect) { effects.push_back(effect); });
    // A key reads as held while it is in held; the other two queries always answer false and true.
    SetTownKeySource({[this](int key) { return std::find(held.begin(), held.end(), key) != held.end(); },
                      [] { return false; }, [] { return true; }});
    // The view reads time from the clock member, so a test moves time on by changing it.
    CLightningView::SetClockSource([this] { return clock; });
    view = std::make_unique<CLightningView>("CLightningView");
    // The view is marked initialized and sized before Create runs.
    view->Initialized(true);
    view->Resize(kWidth, kHeight);
    view->Create();
  }
  void TearDown() override {
    // Removes the seams and sound peer first, then resets the view, frees the textures and leaves
    // the context, stopping the engine last.
    Unplug();
    view.reset();
    // Frees the AddObject textures after the view is gone and before the engine stops.
    ReleaseTextures();
    CLightningView::SetClockSource({});
    SetTownKeySource({});
    SetSfxPlayer(nullptr);
    NPlexa::CContextObject::SetContext(nullptr);
    StopEngine();
    NSkarnel::UseNullDevice(false);
  }

  // Every stand-in registered.
  void PlugIn() {
    // Derived fixtures may overwrite a seam after this call to swap in a real implementation.
    STownViewSeams& seams = GetTownViewSeams();
    seams.loading = &loading;
    seams.grid = &grid;
    seams.walkers = &walkers;
    seams.harbour = &harbour;
    seams.minimap = &minimap;
    seams.seaBattle = &seaBattle;
    seams.houseMap = &houseMap;
    GetGameScreenPeers().sound = &sound;
  }
  void Unplug() {
    // Assigning a value-initialized STownViewSeams clears every seam at once.
    GetTownViewSeams() = STownViewSeams{};
    GetGameScreenPeers().sound = nullptr;
  }

  // A test object at a cell with a picture of the size, opaque but where `clear` says.
  CTestObject& AddObject(uint16_t index, uint8_t column, uint8_t row, uint16_t type, uint16_t width, uint16_t height,
                         uint8_t columns = 1, uint8_t rows = 1, int16_t variant = 0,
                         const std::function<bool(int, int)>& clear = {}) {
    // The view takes over this object at PutAt, and o refers to that same object.
    auto object = std::make_unique<CTestObject>();
    CTestObject& o = *object;
    o.type = type;
    o.variant = variant;
    NSkarnel::TextureDesc desc;
    desc.width = width;
    desc.height = height;
    // Each texture is named after the object index, e.g. pick12.
    const std::string name = "pick" + std::to_string(index);
    o.gfx.mainTexture = g_pTextureMgr->CreateTexture(name.c_str(), NSkarnel::kTextureKindPicture, desc);
    // Every texel starts as opaque grey; the clear predicate, given x and y, zeroes the texels it
    // selects.
    std::vector<uint32_t> pixels(size_t(width) * height, 0xFF808080u);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (clear && clear(x, y)) pixels[size_t(y) * width + size_t(x)] = 0;
    // Row pitch is width * 4 bytes, one 32-bit texel per column.
    g_pTextureMgr->WritePixels(o.gfx.mainTexture, pixels.data(), width * 4u);
    // Kept so ReleaseTextures can free it in TearDown.
    textures.push_back(o.gfx.mainTexture);
    o.gfx.width = width;
    o.gfx.height = height;
    o.gfx.columns = columns;
    o.gfx.rows = rows;
    // One strip per footprint diagonal, columns + rows - 1 in all: a 2 x 3 footprint gives 4
    // strips, 17 pixels wide at x 0, 17, 34 and 51, each the picture's full height.
    const int strips = columns + rows - 1;
    for (int i = 0; i < strips; ++i) o.gfx.strips.push_back(SStripRect{uint16_t(17 * i), 0, 17, height});
    // The object must be accepted at the index before its node is placed on the recording grid at
    // the cell.
    EXPECT_TRUE(view->PutAt(std::move(object), index));
    grid.Place(column, row, index, type, variant);
    return o;
  }
  CTestWalker& AddTestWalker(uint8_t type, int32_t x, int32_t y) {
    // Coordinates go in as 16.16 fixed point, e.g. 2000 becomes 2000 << 16; the returned walker is
    // the CTestWalker made here, hence the cast.
    CWalker* walker = view->AddWalker(x << 16, y << 16, 0, type, 96, 0, new CTestWalker(type));
    return *static_cast<CTestWalker*>(walker);
  }
  // The screen point of a map point at the view's camera.
  NPlexa::CPoint Screen(float mapX, float mapY) {
    // Refreshes the view rectangle so the current camera is used; the rect's top-left maps to 0,0
    // and offsets are scaled by the pixel scale, then truncated.
    view->UpdateViewRect();
    const CLightningView::SViewRect& r = view->GetViewRect();
    return NPlexa::CPoint{int((mapX - r.left) * view->GetPixelScale()), int((mapY - r.top) * view->GetPixelScale())};
  }
  void ReleaseTextures() {
    for (NSkarnel::TextureHandle t : textures) g_pTextureMgr->ReleaseTexture(t);
    textures.clear();
  }

  NPlexa::CW32SkarnelClient client;
  SLog log;
  CRecordingLoading loading{log};
  CRecordingGrid grid{log};
  CRecordingWalkers walkers{log};
  CRecordingHarbour harbour{log};
  CRecordingMinimap minimap{log};
  CRecordingSeaBattle seaBattle{log};
  CRecordingHouseMap houseMap{log};
  CRecordingSound sound{log};
  std::vector<int> effects;
  std::vector<int> held;
  std::vector<NSkarnel::TextureHandle> textures;
  // Time seen by the view through the clock source; tests advance it by assignment.
  uint32_t clock = 5000;
  std::unique_ptr<CLightningView> view;
};

}  // namespace townview
