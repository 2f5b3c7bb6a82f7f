/*
 * Tests how a town handles player construction, from the build call through payment, the house
 * list, the map, signals and the town and harbour views. The fixture gives the player 500000 gold,
 * an office and a licence in a plot town stocked with 300 HOLZ and LEHMZIEGEL, and makes that town
 * the shown one. It then counts the town's changed signal and records every building-clicked
 * signal. Each test drives CStadt's build, mask, click and view calls against that state and reads
 * the results back from the town, the player and the recording world.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Simulation/Ships/ShipSeams.h"
#include "Simulation/Towns/Baukosten.h"
#include "Simulation/Towns/TownSignals.h"
#include "support/BuildingWorld.h"

namespace {
using namespace NBuildings;
using namespace NTownState;

// The player with licence, office and half a million gold in a plot town that has wood and
// bricks at its market; the town view shows it.
class PlayerBuild : public ::testing::Test {
 protected:
  // Setting world.shown makes the view calls below draw this town; the two connections feed the
  // changes counter and the clicks list that later assertions read.
  void SetUp() override {
    town = &world.AddPlotTown(25);
    world.AddPlayer(500000);
    CreateKontor(GetPlayerHandle(), town->GetHandle());
    town->GrantLicence(0);
    town->AlterGoods(NGoods::HOLZ, 300);
    town->AlterGoods(NGoods::LEHMZIEGEL, 300);
    world.shown = town->GetHandle();
    changed = town->GetChangedSignal().connect([this] { ++changes; });
    clicked = GetBuildingClickedSignal().connect([this](int kind, int house) { clicks.push_back({kind, house}); });
  }
  void TearDown() override {
    // The lambdas capture this, so both connections are cut before the fixture is destroyed.
    changed.disconnect();
    clicked.disconnect();
  }
  // The first cell of a code, scanning from the map's middle outwards along the rows.
  SMapPos FirstCell(uint8_t code, const CStadt* place = nullptr) const {
    // Without a town argument the fixture's own town is searched.
    const CHouseMap& map = (place ? place : town)->GetHouseMap();
    // The scan covers only the upper half of the indices. An index splits into row i / 226 and
    // column i % 226, so index 500 gives row 2, column 48. If nothing matches, an unset position
    // comes back, which callers check with IsSet.
    for (int32_t i = CHouseMap::kCells / 2; i < CHouseMap::kCells; ++i)
      if (map.GetCode(i) == code) return {static_cast<uint8_t>(i / 226), static_cast<uint8_t>(i % 226)};
    return {};
  }
  // A cell where a tree may be planted.
  SMapPos TreeCell() const {
    // Same half-map scan and index split as FirstCell, but it tests CanPlantTree instead of a cell
    // code.
    for (int32_t i = CHouseMap::kCells / 2; i < CHouseMap::kCells; ++i)
      if (town->GetHouseMap().CanPlantTree(i)) return {static_cast<uint8_t>(i / 226), static_cast<uint8_t>(i % 226)};
    return {};
  }
  int32_t Money() const { return GetPlayerHandle().Get()->GetMoney(); }

  CBuildingWorld world;
  CStadt* town = nullptr;
  int changes = 0;
  std::vector<std::pair<int, int>> clicks;
  sigc::connection changed, clicked;
};
}  // namespace

TEST_F(PlayerBuild, AHouseIsPaidForBuiltAndAnnounced) {
  const SMapPos cell = FirstCell(CHouseMap::kPlot);
  ASSERT_TRUE(cell.IsSet());
  const uint8_t code = GetObjectOfType(kFirstResidential);
  // A build state of 0 means the plot cell accepts this house.
  EXPECT_EQ(town->GetBuildState(cell.row, cell.column, code), 0u);
  // The costs are computed before building so the money check can compare against the player's
  // starting 500000.
  CBaukosten costs;
  costs.Compute(town->GetHandle(), kFirstResidential);
  const int16_t wood = town->GetGoods().GetUnits(NGoods::HOLZ);
  town->PlayerBuild(code, cell.row, cell.column);
  const CHouse* house = town->GetHouseList().Get(town->GetHouseList().Find(kFirstResidential, cell.row, cell.column));
  ASSERT_NE(house, nullptr);
  EXPECT_EQ(house->GetOwnerClass(), CHouse::kPlayerOffice);
  EXPECT_EQ(Money(), 500000 - costs.GetTotal());
  // Only HOLZ is checked: the stock must fall by exactly the wood the house type needs.
  EXPECT_EQ(town->GetGoods().GetUnits(NGoods::HOLZ), wood - GetWood(kFirstResidential));
  EXPECT_EQ(world.buildEvents, (std::vector<std::pair<CStadtHandle, uint8_t>>{{town->GetHandle(), kFirstResidential}}));
  EXPECT_EQ(changes, 1);
  // After the build the cell carries kLargeBody rather than kPlot, which is why the repeat build
  // below is refused.
  EXPECT_EQ(town->GetHouseMap().GetCodeAt(cell.row, cell.column), CHouseMap::kLargeBody);
  EXPECT_FALSE(world.objects.empty());  // the view was told
  // The same cell again: it is no plot any more.
  EXPECT_EQ(town->GetBuildState(cell.row, cell.column, code), CStadtGebaeude::kCellRefused);
  // A refused build must leave the residential count at one.
  town->PlayerBuild(code, cell.row, cell.column);
  EXPECT_EQ(town->GetHouseList().GetResidential(), 1);
  // Finished: the player hears of it.
  GetWelt().SetTime(GetWelt().GetGameTime() + GetBuildDays(kFirstResidential) * 256);
  town->CompleteDueHouses();
  EXPECT_EQ(world.CountMessages(6), 1u);
}

TEST_F(PlayerBuild, RefusalsBuildNothing) {
  const SMapPos plot = FirstCell(CHouseMap::kPlot);
  // No plot, a stall, an unknown code; a town without licence.
  town->PlayerBuild(GetObjectOfType(kFirstResidential), 0, 0);
  town->PlayerBuild(GetObjectOfType(kMarketStall), plot.row, plot.column);
  // Code 200 stands for an object code that is not known.
  town->PlayerBuild(200, plot.row, plot.column);
  // The second town has the player's office but no licence, so the build there must be refused as
  // well.
  CStadt& other = world.AddPlotTown(20);
  CreateKontor(GetPlayerHandle(), other.GetHandle());
  other.PlayerBuild(GetObjectOfType(kFirstResidential), plot.row, plot.column);
  // None of the four attempts may add a house, charge money or raise a build event.
  EXPECT_EQ(town->GetHouseList().Count() + other.GetHouseList().Count(), 0u);
  EXPECT_EQ(Money(), 500000);
  EXPECT_TRUE(world.buildEvents.empty());
  // A tavern is the founder's alone.
  const SMapPos tavern = {town->GetHouseMap().GetSiteRecord(1).variantHigh, town->GetHouseMap().GetSiteRecord(2).variantHigh};
  EXPECT_FALSE(town->CanBuildAt(kTavern, tavern.row, tavern.column));
  town->SetStateBits(kFounded);
  EXPECT_TRUE(town->CanBuildAt(kTavern, tavern.row, tavern.column));
}

TEST_F(PlayerBuild, AWarehouseOpensTheOffice) {
  CStadt& other = world.AddPlotTown(20);
  other.GrantLicence(0);
  other.AlterGoods(NGoods::HOLZ, 100);
  other.AlterGoods(NGoods::LEHMZIEGEL, 100);
  const SMapPos plot = FirstCell(CHouseMap::kPlot, &other);
  ASSERT_EQ(FindKontor(GetPlayerHandle(), other.GetHandle()), nullptr);
  // The player has no office in this town yet; building a warehouse must create one with one
  // warehouse pending.
  other.PlayerBuild(GetObjectOfType(kWarehouse), plot.row, plot.column);
  const CKontor* office = FindKontor(GetPlayerHandle(), other.GetHandle());
  ASSERT_NE(office, nullptr);
  EXPECT_EQ(office->GetBuilding().GetWarehousesPending(), 1);
}

TEST_F(PlayerBuild, TowersPlazasAndTreesOfAFoundedTown) {
  town->SetStateBits(kFounded);
  // Tower site 4 is used, so the slot, the number and the slot mask all depend on 4.
  const SMapPos site = town->GetHouseMap().GetTowerSite(4);
  town->PlayerBuild(GetObjectOfType(kCannonTower), site.row, site.column);
  const CHouse* tower = town->GetHouseList().Get(town->GetHouseList().FindFirst(kCannonTower));
  ASSERT_NE(tower, nullptr);
  const uint8_t style = town->GetHouseMap().GetMoreSite(0).variantHigh;
  // The number combines slot and style: style 2 gives 4 + 32 = 36, and any style above 3 counts as
  // 0, giving 4.
  EXPECT_EQ(tower->GetNumber(), 4 + 16 * (style > 3 ? 0 : style));
  EXPECT_EQ(tower->GetTowerSlot(), 4);
  // Tower slots form a bit mask, so slot 4 alone sets 1 << 4 = 16.
  EXPECT_EQ(town->GetHouseList().GetTowerSlots(), 1u << 4);

  const int before = changes;
  const SMapPos free = FirstCell(CHouseMap::kPlot);
  town->PlayerBuild(GetObjectOfType(kPlaza), free.row, free.column);
  EXPECT_TRUE(town->GetHouseMap().IsPlazaCell(free.Index()));
  EXPECT_EQ(world.objects.back().object, GetObjectOfType(kPlaza));
  EXPECT_EQ(changes, before);  // no signal after a plaza
  // The cursor variant 3 becomes the tree's number checked below.
  world.cursorVariant = 3;
  const SMapPos ground = TreeCell();
  ASSERT_TRUE(town->CanBuildAt(kTree, ground.row, ground.column));
  town->PlayerBuild(GetObjectOfType(kTree), ground.row, ground.column);
  EXPECT_TRUE(town->GetHouseMap().IsTreePair(ground.row, ground.column));
  EXPECT_EQ(town->GetHouseList().Get(town->GetHouseList().FindFirst(kTree))->GetNumber(), 3);
  EXPECT_EQ(town->GetHouseList().GetTreeCheck(), 1);
}

TEST_F(PlayerBuild, BuildMasksOpenWhereTheCursorMayStand) {
  // Every cell starts at 7, so each cell that is not overwritten with 0 or 1 shows up in the
  // checks.
  std::vector<uint8_t> mask(CHouseMap::kCells, 7);
  // With the force flag the mask is computed and 1 is returned. Open cells get 0 and closed cells
  // get 1.
  EXPECT_EQ(town->FillBuildMask(mask.data(), GetObjectOfType(kFirstResidential), 1), 1u);
  const SMapPos plot = FirstCell(CHouseMap::kPlot);
  EXPECT_EQ(mask[plot.Index()], 0);
  EXPECT_EQ(mask[0], 1);
  // Unchanged map, no force: nothing is computed.
  EXPECT_EQ(town->FillBuildMask(mask.data(), GetObjectOfType(kFirstResidential), 0), 0u);
  // A market stall is refused outright, and the plot cell that was open before is closed again.
  EXPECT_EQ(town->FillBuildMask(mask.data(), GetObjectOfType(kMarketStall), 0), CStadtGebaeude::kMaskRefused);
  EXPECT_EQ(mask[plot.Index()], 1);
  town->FillBuildMask(mask.data(), GetObjectOfType(kCannonTower), 1);
  // For the cannon tower, all ten tower sites must be open.
  for (uint32_t slot = 0; slot < 10; ++slot) EXPECT_EQ(mask[town->GetHouseMap().GetTowerSite(slot).Index()], 0);
  // Once a church exists, the church mask is refused.
  town->CreateBuilding(CHaendlerHandle(), kChurch, false);
  EXPECT_EQ(town->FillBuildMask(mask.data(), GetObjectOfType(kChurch), 1), CStadtGebaeude::kMaskRefused);
  EXPECT_EQ(town->FillBuildMask(mask.data(), GetObjectOfType(kPlaza), 1), 1u);
  EXPECT_EQ(mask[town->GetHouseMap().GetCentre().Index()], 1);  // fixed ground takes no plaza
}

TEST_F(PlayerBuild, ClicksOnTheTownReachTheInterface) {
  // A church is created for a null trader handle; CreateBuilding returns 1 here.
  ASSERT_EQ(town->CreateBuilding(CHaendlerHandle(), kChurch, false), 1);
  const CHouse& church = *town->GetHouseList().Get(town->GetHouseList().FindFirst(kChurch));
  // A click on an existing house reports its kind and its handle value to the signal and adds a
  // highlight at its row.
  EXPECT_TRUE(town->OnTownViewClick(church.GetRow(), church.GetColumn(), GetObjectOfType(kChurch)));
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], (std::pair<int, int>{kChurch, static_cast<int>(church.GetHandle().GetValue())}));
  EXPECT_EQ(world.highlights.back().row, church.GetRow());

  // Clicks with no house behind them report the value of a default handle.
  const int unset = static_cast<int>(CHouseHandle().GetValue());
  struct SCase {
    uint8_t code;
    int place;
    bool highlighted;
  };
  // Each case pairs a clicked object code with the place the signal must report, and says whether
  // a highlight is added.
  const SCase cases[] = {{31, 32, true}, {36, 34, true}, {47, 37, true}, {62, 36, true}, {42, 33, false}};
  for (const SCase& c : cases) {
    const size_t highlights = world.highlights.size();
    EXPECT_TRUE(town->OnTownViewClick(10, 20, c.code));
    EXPECT_EQ(clicks.back(), (std::pair<int, int>{c.place, unset}));
    EXPECT_EQ(world.highlights.size(), highlights + (c.highlighted ? 1 : 0));
  }
  town->SetStateBits(kFounded);
  // Code 46 is tried only after the town is marked founded.
  EXPECT_TRUE(town->OnTownViewClick(10, 20, 46));
  EXPECT_EQ(clicks.back().first, 35);
  const size_t count = clicks.size();
  // Both refused clicks return false and add nothing to the clicks list.
  EXPECT_FALSE(town->OnTownViewClick(10, 20, GetObjectOfType(kTavern)));  // no tavern there
  EXPECT_FALSE(town->OnTownViewClick(10, 20, 120));
  EXPECT_EQ(clicks.size(), count);
}

TEST_F(PlayerBuild, TheTownViewGetsTheWholeTown) {
  town->CreateBuilding(CHaendlerHandle(), kChurch, false);
  town->CreateBuilding(CHaendlerHandle(), kMarketStall, false);
  // A tree whose ground has gone goes too.
  const SMapPos ground = TreeCell();
  town->PlayerBuild(GetObjectOfType(kTree), ground.row, ground.column);
  ASSERT_EQ(town->GetHouseList().GetTreeCheck(), 1);
  // Marking the tree's cell as kFixed removes its ground, so SetupTownView must drop the tree and
  // clear the tree check.
  town->GetHouseMap().SetCell(ground.Index(), CHouseMap::kFixed);
  // The object list is cleared so the counts below see only what SetupTownView adds.
  world.objects.clear();
  town->SetupTownView();
  EXPECT_EQ(town->GetHouseList().FindFirst(kTree), CHouseHandle());
  EXPECT_EQ(town->GetHouseList().GetTreeCheck(), 0);
  EXPECT_EQ(world.houseUpdates, (std::vector<CStadtHandle>{town->GetHandle()}));
  const auto shown = [&](uint8_t object) {
    size_t n = 0;
    for (const auto& o : world.objects) n += o.object == object;
    return n;
  };
  EXPECT_EQ(shown(GetObjectOfType(kChurch)), 1u);
  EXPECT_EQ(shown(GetObjectOfType(kMarketStall)), 1u);
  EXPECT_EQ(shown(62), 1u);  // the town hall at the centre
  EXPECT_EQ(shown(31), 1u);  // the palace of a town not founded
  EXPECT_GT(shown(26), 0u);  // the plaza
  town->DrawTownViewMarkers(true, false, true);
  EXPECT_EQ(world.markers.size(), 2u);
  // A town the view does not show is not drawn.
  world.shown = CStadtHandle();
  world.objects.clear();
  town->SetupTownView();
  EXPECT_TRUE(world.objects.empty());
}

TEST_F(PlayerBuild, TheHarbourViewTakesTheBerths) {
  // The scene stub only copies the berth layout it is given into the test's layout.
  struct SScene : ISceneShipManager {
    SBerthLayout* out;
    explicit SScene(SBerthLayout* layout) : out(layout) {}
    void SetBerthLayout(const SBerthLayout& layout) override { *out = layout; }
    void Add(uint8_t, uint32_t, uint8_t, bool, bool, bool) override {}
    ISceneShip* Find(uint32_t) override { return nullptr; }
    void Remove(uint32_t, bool) override {}
    void Clear() override {}
  };
  struct SScenes : IHarbourScenes {
    SBerthLayout layout;
    std::unique_ptr<ISceneShipManager> CreateShipList() override { return std::make_unique<SScene>(&layout); }
  } scenes;
  // The seams are copied, given the test's scenes, and installed. At the end they are installed
  // again with scenes set to null, so no later code holds a pointer to these stack objects.
  SShipSeams seams = GetShipSeams();
  seams.scenes = &scenes;
  SetShipSeams(seams);
  town->BuildHarbourView();
  const CHouseMap& map = town->GetHouseMap();
  EXPECT_EQ(scenes.layout.berths.size(), map.GetBerthCount());
  EXPECT_EQ(scenes.layout.shipSide, map.GetShipSide());
  EXPECT_EQ(scenes.layout.harbourRow, map.GetHarbourRow());
  town->ClearView();
  seams.scenes = nullptr;
  SetShipSeams(seams);
}
