#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Simulation/Random.h"
#include "support/BuildingWorld.h"
#include "support/DamagedImages.h"
#include "support/WorldSaves.h"

namespace {
using namespace NBuildings;

// Two new-game towns that have lived a little (streets, levels, counters, a licence), and
// behind the other towns of a new game a founded town with its expansion plan.
class BuildingSaves : public ::testing::Test {
 protected:
  void SetUp() override {
    world.AddPlayer(200000);
    for (uint8_t n : {20, 25}) {
      const CBuildingWorld::SNewTown built = world.AddNewGameTown(n, {NGoods::WEIZEN, NGoods::HOLZ, NGoods::RUM}, 3);
      towns.push_back(built.town);
      CStadt& town = *built.town.Get();
      world.SetPeople(town, 2000);
      for (int day = 0; day < 20; ++day) {
        uint32_t people = town.GetPopulation();
        town.GetCounters().DailyStep(people, town, 5);
        town.DailyBuildings();
        town.ExpandStreets();
      }
      town.GetCounters().AddDonation(900);
    }
    towns[1].Get()->GrantLicence(0);
    towns[0].Get()->GetTradeCounter().Alter(CFixed16::FromInt(1));
    // A founded town comes after the 60 of a new game (their public buildings are given on
    // loading).
    for (int k = 2; k < 60; ++k) world.AddTown(0);
    CStadt& founded = world.AddPlotTown(64, 1, true);
    ASSERT_EQ(founded.GetHandle().GetIndex(), 60);
    founded.SetStateBits(NTownState::kFounded);
    founded.AdvancePlanStage();
    founded.CreateBuilding(CHaendlerHandle(), kMarketStall, false);
    towns.push_back(founded.GetHandle());
  }
  static std::vector<uint8_t> SaveWorld() { return SaveWorldImage(); }
  static std::vector<uint8_t> SaveTown(const CStadt& town) {
    return MemStream::SaveTwoPass([&](MemStream& s) {
      town.SaveBuildings(s);
      town.SaveCounters(s);
    });
  }

  CBuildingWorld world;
  std::vector<CStadtHandle> towns;
};
}  // namespace

TEST_F(BuildingSaves, SaveLoadSaveGivesTheSameBytes) {
  const CStadt& before = *towns[0].Get();
  ASSERT_GT(before.GetStreets().GetSegments().size(), 0u);
  const size_t houses = before.GetHouseList().Count();
  const uint32_t fund = before.GetCounters().GetGrowthFund();
  const std::vector<uint8_t> first = SaveWorld();
  ExpectReloadSavesTheSame(first);
  if (HasFatalFailure()) return;

  const CStadt& town = *towns[0].Get();
  EXPECT_EQ(town.GetHouseList().Count(), houses);
  EXPECT_EQ(town.GetCounters().GetGrowthFund(), fund);
  EXPECT_TRUE(towns[1].Get()->GetTradeCounter().HoldsLicence());
  EXPECT_EQ(towns[2].Get()->GetPlanStage(), 1);
  // The state word keeps the public buildings placed and open.
  EXPECT_TRUE(town.HasState(NTownState::kStandardBuildings));
  // And the towns play on.
  CStadt& again = *towns[0].Get();
  again.DailyBuildings();
  again.SetupTownView();
}

TEST_F(BuildingSaves, DamagedRecordsFailAtTheirLines) {
  const CStadt& town = *towns[2].Get();
  const std::vector<uint8_t> record = SaveTown(town);
  const auto failure = [&](std::vector<uint8_t> image) -> std::string {
    CStadt& target = world.AddTown(0);
    MemStream in(image.data(), image.size());
    try {
      target.LoadBuildings(in, 2000);
      target.LoadCounters(in);
    } catch (const CLoadExeption& e) {
      return e.GetFile() + std::string(":") + std::to_string(e.GetLine());
    }
    return "loaded";
  };
  EXPECT_EQ(failure(record), "loaded");
  // The house map's version, a house's in-use byte, the plan's presence byte.
  const size_t pool = CHouseMap::kRecordSize;
  const uint16_t capacity = static_cast<uint16_t>(record[pool] | (record[pool + 1] << 8));
  const size_t firstHouse = pool + 8 + 4 * size_t{capacity};
  const size_t planByte = record.size() - 20 - (2 + CHouseMap::kCells) - 1;
  ASSERT_EQ(record[planByte], 1);
  const struct {
    size_t at;
    uint8_t value;
    const char* failure;
  } cases[] = {
      {0, 1, "Simulation/Towns/HouseMap:512"},
      {firstHouse, 2, "Simulation/Towns/House:135"},
      {planByte, 2, "Simulation/Towns/StadtGebaeude:130"},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> damaged = record;
    damaged[c.at] = c.value;
    EXPECT_EQ(failure(damaged), c.failure);
  }
}

TEST_F(BuildingSaves, ThousandsOfDamagedRecordsLoadOrAreRefused) {
  CRandom random;
  random.Seed(2121);
  CStadt& target = world.AddTown(0);
  std::vector<uint8_t> mask(CHouseMap::kCells);
  for (CStadtHandle handle : towns) {
    const std::vector<uint8_t> record = SaveTown(*handle.Get());
    // Beyond the cells: the sites, the houses, districts, counters, streets and plan.
    ExpectDamagedImagesLoadOrAreRefused(
        record, 700, random,
        [&](std::vector<uint8_t>& image) {
          MemStream in(image.data(), image.size());
          target.LoadBuildings(in, 2000);
          target.LoadCounters(in);
          // What loads is used as the game uses it.
          target.CompleteDueHouses();
          target.DailyBuildings();
          target.FillBuildMask(mask.data(), GetObjectOfType(kWarehouse), 1);
          target.GetHouseMap().SetDirty(CHouseMap::kDirtyStreets);
          target.SetupTownView();
          SaveTown(target);
        },
        36161);
  }
}

// Older saves lack the farm link of a house (before 1005), the tree check (before 1010) and the
// built-tower count (up to 1072): the link is the farm itself or unset, the tree check is set,
// and every tower counts as built.
TEST_F(BuildingSaves, OlderHouseTablesDeriveWhatTheyLack) {
  CStadt& town = world.AddPlotTown(30);
  CHouseList& houses = town.GetHouseList();
  const CHouseHandle farm = houses.Add(CKontorHandle(), NGoods::ZUCKER, 40, 60, 1, town.GetHandle());
  const CHouseHandle house = houses.Add(CKontorHandle(), kFirstResidential, 50, 80, 0, town.GetHandle());
  for (int k = 0; k < 2; ++k) town.CreateBuilding(CHaendlerHandle(), kCannonTower, false);
  houses.SetTreeCheck(0);
  ASSERT_EQ(houses.GetTowers(), 2);
  ASSERT_EQ(houses.GetBuiltTowers(), 0);
  const std::vector<uint8_t> now = MemStream::SaveTwoPass([&](MemStream& s) { houses.Save(s); });

  for (uint32_t version : {1004u, 1009u, 1072u, 1073u}) {
    SCOPED_TRACE(version);
    // The same table as that version wrote it.
    std::vector<uint8_t> image;
    const auto copy = [&](size_t from, size_t count) {
      image.insert(image.end(), now.begin() + static_cast<std::ptrdiff_t>(from),
                   now.begin() + static_cast<std::ptrdiff_t>(from + count));
    };
    const uint16_t capacity = static_cast<uint16_t>(now[0] | (now[1] << 8));
    size_t at = 8 + 4 * size_t{capacity};
    copy(0, at);
    for (uint16_t i = 0; i < capacity; ++i) {
      // A house in use: presence, handle, office, due, row, column, kind, state, then its link.
      const bool inUse = now[at] == 1;
      const size_t fields = inUse ? 17 : 5, link = inUse ? 4 : 0;
      copy(at, fields + (version >= 1005 ? link : 0));
      at += fields + link;
    }
    copy(at, now.size() - 2 - at);
    if (version >= 1010) image.push_back(now[now.size() - 2]);
    if (version > 1072) image.push_back(now.back());

    CHouseList loaded;
    MemStream in(image.data(), image.size());
    loaded.Load(in, version);
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_EQ(loaded.Get(farm)->GetLink(), farm);
    EXPECT_EQ(loaded.Get(house)->GetLink(), CHouseHandle());
    EXPECT_EQ(loaded.GetTreeCheck(), version < 1010 ? 1 : 0);
    EXPECT_EQ(loaded.GetBuiltTowers(), version <= 1072 ? 2 : 0);
    EXPECT_EQ(loaded.GetTowers(), 2);
  }
}
