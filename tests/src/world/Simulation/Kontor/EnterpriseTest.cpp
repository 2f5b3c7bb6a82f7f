/*
 * Exercises the enterprise records of a trading office and the list that holds them; each record
 * counts the jobs, workers and working percentage for one kind of goods. The fixture builds a
 * world with one town, one player and the player's office there. It overrides the global
 * production rows for four goods so output is easy to compute, and restores the saved rows after
 * each test. Record adds a house, finds the record of its kind, adds workers and recounts the
 * list. Most tests then drive production, worker moves, merging, utilisation or saving through
 * that record.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/TraderWorld.h"

namespace {
using namespace NGoods;

// Offices with enterprises; the production rows the tests set are restored afterwards.
class Enterprises : public ::testing::Test {
 protected:
  void SetUp() override {
    // The production rows are global, so every producible kind is saved before any row is
    // overwritten; TearDown writes them back so later tests see the original figures.
    for (uint8_t k = 0; k < kProducible; ++k)
      saved[k] = {NProduction::GetWorkersPerEnterprise(k), NProduction::GetOutputPerWorker(k),
                  NProduction::GetRawPerOutput(k), NProduction::GetRawGoods(k)};
    // Wheat and rum: 12 workers a building, 100 units each a day, no raw material.
    NProduction::SetRow(WEIZEN, 12, 100, 0, kNone);
    NProduction::SetRow(RUM, 12, 100, 0, kNone);
    // Bricks: 1,000 units per worker, so a building's 10 workers make 10,000 units a day.
    NProduction::SetRow(LEHMZIEGEL, 10, 1000, 0, kNone);
    // Clothing: 20 jobs per building, which the percentage test multiplies by its building counts.
    NProduction::SetRow(KLEIDUNG, 20, 100, 0, kNone);
  }
  void TearDown() override {
    for (uint8_t k = 0; k < kProducible; ++k)
      NProduction::SetRow(k, saved[k].workers, saved[k].output, saved[k].raw, saved[k].rawGoods);
  }
  // The record of a kind in an office, made by one built house.
  CEnterprise& Record(CKontor& office, uint8_t kind, uint16_t workers) {
    world.AddHouse(office, kind);
    CEnterprise* e = office.GetEnterprises().GetFirst();
    while (e->GetKind() != kind) e = e->GetNext();
    e->AddWorkers(workers);
    office.UpdateEnterprises();  // the list counts its workers again
    return *e;
  }
  int32_t Settlers() const { return town.GetGoods().GetUnits(SIEDLER); }

  struct SRow {
    uint8_t workers;
    uint16_t output, raw;
    uint8_t rawGoods;
  };
  // Holds one saved row per producible kind between SetUp and TearDown.
  std::array<SRow, kProducible> saved{};
  CTraderWorld world;
  // Members initialise in declaration order, so world must come first; town and player are made in
  // it, and the office needs both their handles.
  CStadt& town = world.AddTown(0);
  CHaendler& player = world.AddPlayer(100000);
  CKontor& office = *CreateKontor(player.GetHandle(), town.GetHandle());
};
}  // namespace

TEST_F(Enterprises, ThePercentageCapsTheWorkersAndReleasesSettlers) {
  CEnterprise e(town.GetHandle(), KLEIDUNG);
  e.SetCapacity(3, 0);
  // Three clothing buildings of 20 jobs give 60.
  EXPECT_EQ(e.GetCapacity(), 60);
  e.SetPercent(50);
  // At 50 percent only 30 of the 60 jobs may be filled, so 30 of the 100 offered workers are
  // taken.
  EXPECT_EQ(e.AddWorkers(100), 30);
  e.SetPercent(40);
  // Lowering to 40 percent caps the jobs at 24; the 6 workers above the cap go back to the town as
  // settlers.
  EXPECT_EQ(e.GetWorkers(), 24);
  EXPECT_EQ(Settlers(), 6);

  // The same percentage changes nothing; raising it adds no workers.
  e.SetPercent(40);
  e.SetPercent(100);
  EXPECT_EQ(e.GetWorkers(), 24);
  EXPECT_EQ(Settlers(), 6);

  // Thirty workers of forty jobs, lowered to half: ten go back to the town.
  CEnterprise f(town.GetHandle(), KLEIDUNG);
  f.SetCapacity(2, 0);
  EXPECT_EQ(f.AddWorkers(30), 30);
  f.SetPercent(50);
  EXPECT_EQ(f.GetWorkers(), 20);
  // Those 10 join the 6 released earlier, giving 16.
  EXPECT_EQ(Settlers(), 16);
  e.SetPercent(250);
  // A percentage above 100 is clamped to 100.
  EXPECT_EQ(e.GetPercent(), 100);
}

TEST_F(Enterprises, ADayOfWorkCostsWagesAndUpkeep) {
  CEnterprise& e = Record(office, RUM, 12);
  // 12 rum workers at 100 units each make 1,200 units in one day.
  e.Produce(office);
  EXPECT_EQ(office.GetStore().GetAmount(RUM), 1200);
  // Wages are the town's work rate for 12 workers, counted in 1/256 parts.
  const int32_t wages = CKontor::GetWorkRate(town) * 12 / 256;
  // The upkeep of one building is 50 (12 jobs × 50 / 12).
  EXPECT_EQ(office.GetProductionCost(RUM), (wages + 50) * GetBarrelSize() / 1200);
  EXPECT_EQ(office.GetStore().GetDailyProduction(RUM), 1200u);
  // The day's output is recorded in the office's store and also in the town's goods.
  EXPECT_EQ(town.GetGoods().GetDailyProduction(RUM), 1200u);
  EXPECT_FALSE(e.GetStalled());
}

TEST_F(Enterprises, StormsStrikesAndProductionStops) {
  const struct {
    const char* name;
    uint8_t kind;
    void (*condition)(CStadt&);
    int32_t made;
  } cases[] = {
      {"a storm halves a farm", WEIZEN, [](CStadt& t) { t.StartStorm(); }, 600},
      {"a storm spares a distillery", RUM, [](CStadt& t) { t.StartStorm(); }, 1200},
      {"the production stop halts a farm", WEIZEN, [](CStadt& t) { t.SetProductionStop(); }, 0},
      {"the production stop spares a distillery", RUM, [](CStadt& t) { t.SetProductionStop(); }, 1200},
      {"a strike halts everything", RUM, [](CStadt& t) { t.SetStrike(256); }, 0},
  };
  // Each case gets a new town and office so a condition set in one case does not carry into the
  // next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CStadt& place = world.AddTown(0);
    CKontor& o = *CreateKontor(player.GetHandle(), place.GetHandle());
    CEnterprise& e = Record(o, c.kind, 12);
    c.condition(place);
    e.Produce(o);
    // Without a condition, 12 workers make 1,200 units. A storm halves wheat to 600 and the
    // production stop halts wheat, while rum is untouched by both; a strike of 256 stops rum too.
    EXPECT_EQ(o.GetStore().GetAmount(c.kind), c.made);
  }
}

TEST_F(Enterprises, RawMaterialShortageLowersTheOutput) {
  // Clothing now needs a barrel-size raw figure per output, with cotton as its raw goods.
  NProduction::SetRow(KLEIDUNG, 20, 100, static_cast<uint16_t>(GetBarrelSize()), BAUMWOLLE);
  CEnterprise& e = Record(office, KLEIDUNG, 20);  // 2,000 units a day need 2,000 of cotton
  office.AddGoods(BAUMWOLLE, 500, 10);
  e.Produce(office);
  // Only 500 cotton is stored, so output falls to 500 and the cotton is used up; the record is
  // marked stalled and the office short.
  EXPECT_EQ(office.GetStore().GetAmount(KLEIDUNG), 500);
  EXPECT_EQ(office.GetStore().GetAmount(BAUMWOLLE), 0);
  EXPECT_TRUE(office.HasShortage());
  EXPECT_TRUE(e.GetStalled());
  // The daily raw need is recorded as the full 2,000, not the 500 actually used.
  EXPECT_EQ(office.GetStore().GetDailyRawMaterials(BAUMWOLLE), 2000u);
  EXPECT_TRUE(office.IsShortOfRawMaterials());

  // The player hears of it at the office's day.
  world.messages.clear();
  office.DailyUpdate();
  // Exactly one message of type 4 is sent during the office's daily update.
  EXPECT_EQ(world.CountMessages(4), 1u);
}

TEST_F(Enterprises, AComputerBrickworksKeepsSixtyBarrelsAndSellsTheRest) {
  CHaendler& trader = world.AddTrader();
  CKontor& computer = *CreateKontor(trader.GetHandle(), town.GetHandle());
  // The office belongs to a computer trader, which is what sends the surplus to the town.
  Record(computer, LEHMZIEGEL, 10);  // 10,000 units a day
  // Guards the precondition that the town's bricks are not above its stock level 3; the next test
  // covers a town holding 1,000 more bricks.
  ASSERT_LE(town.GetGoods().GetUnits(LEHMZIEGEL), static_cast<int32_t>(town.GetStockLevel(LEHMZIEGEL, 3)));
  computer.GetEnterprises().DailyStep(computer);
  const int32_t made = 10000 / GetBarrelSize();
  // 10,000 units make 10000 / barrel barrels. Up to 60 stay in the office and the rest go to the
  // town, so if fewer than 60 are made, nothing reaches the town.
  EXPECT_EQ(computer.GetUnits(LEHMZIEGEL), std::min(made, 60));
  EXPECT_EQ(town.GetGoods().GetUnits(LEHMZIEGEL), std::max(made - 60, 0));
}

TEST_F(Enterprises, AComputerEnterpriseInAFullMarketPlansOrShrinks) {
  CHaendler& trader = world.AddTrader();
  CKontor& computer = *CreateKontor(trader.GetHandle(), town.GetHandle());
  world.AddHouse(computer, LEHMZIEGEL);
  // With the house added just above, the office has two brick buildings, 20 jobs, of which 5 are
  // filled.
  CEnterprise& e = Record(computer, LEHMZIEGEL, 5);  // 20 jobs
  town.AlterGoods(LEHMZIEGEL, 1000);
  e.SetPercentOnly(90);
  computer.GetEnterprises().DailyStep(computer);
  // In the full market the first step raises the percentage from 90 to 100. It also schedules one
  // plan for bricks, due the goods number plus 9 after the current game time.
  EXPECT_EQ(e.GetPercent(), 100);
  ASSERT_EQ(world.scheduled.size(), 1u);
  EXPECT_EQ(world.scheduled[0].goods, LEHMZIEGEL);
  EXPECT_EQ(world.scheduled[0].due, GetWelt().GetGameTime() + LEHMZIEGEL + 9);
  computer.GetEnterprises().DailyStep(computer);
  // The second step lowers the percentage by one and makes nothing.
  EXPECT_EQ(e.GetPercent(), 99);
  EXPECT_EQ(computer.GetUnits(LEHMZIEGEL), 0);  // nothing was made
}

TEST_F(Enterprises, RebuildingMovesWorkersToNewKindsAndTheRestToTheTown) {
  Record(office, RUM, 12);
  world.houses.clear();
  // The wheat house added with true offers its jobs at once; the clothing house added with false
  // is counted only as pending.
  world.AddHouse(office, WEIZEN, true);
  world.AddHouse(office, KLEIDUNG, false);
  const CEnterpriseList& list = office.GetEnterprises();
  // The distillery is gone; its 12 workers find the wheat farm's 12 jobs.
  EXPECT_EQ(list.GetWorkers(), 12);
  EXPECT_EQ(list.GetFreeJobs(), 0);
  EXPECT_EQ(list.GetPendingBuildings(), 1u);
  // No worker was left over, so none went back to the town.
  EXPECT_EQ(Settlers(), 0);
  world.houses.clear();
  office.UpdateEnterprises();
  EXPECT_EQ(list.GetFirst(), nullptr);
  // With no houses left the list empties and all 12 workers become settlers.
  EXPECT_EQ(Settlers(), 12);
}

TEST_F(Enterprises, ReleasingAndDistributingWorkers) {
  Record(office, WEIZEN, 12);
  Record(office, RUM, 12);
  CEnterpriseList& list = office.GetEnterprises();
  uint32_t pool = 100;
  // Releases 12 of the 24 workers in wheat and rum: the pool drops by 12, the town gains 12
  // settlers and 12 jobs open.
  EXPECT_TRUE(list.ReleaseWorkers(CFixed16::FromRaw(0x8000), pool));
  EXPECT_EQ(list.GetWorkers(), 12);
  EXPECT_EQ(pool, 88u);
  EXPECT_EQ(Settlers(), 12);
  EXPECT_EQ(list.GetFreeJobs(), 12);

  pool = 5;
  // Five workers fill five of the twelve free jobs and empty the pool.
  list.DistributeWorkers(pool, 1, 1);
  EXPECT_EQ(pool, 0u);
  EXPECT_EQ(list.GetWorkers(), 17);
  pool = 50;
  // With 0 as the last argument no worker is placed and the pool keeps its 50.
  list.DistributeWorkers(pool, 1, 0);
  EXPECT_EQ(pool, 50u);
}

TEST_F(Enterprises, MergingKeepsWorkersOfKindsTheOtherListHas) {
  CHaendler& trader = world.AddTrader();
  CKontor& other = *CreateKontor(trader.GetHandle(), town.GetHandle());
  Record(office, WEIZEN, 12);
  Record(office, RUM, 12);
  Record(other, RUM, 4);
  // The other office has only rum, so its one rum building of 12 jobs is filled from 4 to 12.
  // Wheat's workers are not kept there, and the merged-from list is left empty.
  office.GetEnterprises().MergeInto(other.GetEnterprises());
  EXPECT_EQ(other.GetEnterprises().GetWorkers(), 12);
  EXPECT_EQ(other.GetEnterprises().GetFreeJobs(), 0);
  EXPECT_EQ(office.GetEnterprises().GetFirst(), nullptr);
}

TEST_F(Enterprises, UtilisationMarksAndTheHouseToGiveUp) {
  Record(office, RUM, 6);
  std::array<uint8_t, kProducible> percent{};
  // Rum with 6 of 12 workers reports 50; wheat, with no record, reports 100.
  EXPECT_TRUE(office.GetEnterprises().GetUtilisations(percent));
  EXPECT_EQ(percent[RUM], 50);
  EXPECT_EQ(percent[WEIZEN], 100);
  office.ShowUtilisationMarks();
  ASSERT_EQ(world.marks.size(), 1u);
  // One mark is shown, carrying the 50 percent of the rum record.
  EXPECT_EQ(world.marks[0].second, 50);

  // A farm's field goes before a farm with fields; a lone farm house first of all.
  world.houses.clear();
  // The last argument sets the farm layout the search ranks: the house made with 0 is given up
  // before the one made with 2, and the one made with 1 before both.
  const CHouseHandle main = world.AddHouse(office, WEIZEN, true, 2);
  const CHouseHandle field = world.AddHouse(office, WEIZEN, true, 0);
  CHouseHandle house;
  bool last = false;
  office.GetBuilding().FindHouseToGive(house, last, WEIZEN);
  EXPECT_EQ(house, field);
  EXPECT_FALSE(last);
  const CHouseHandle lone = world.AddHouse(office, WEIZEN, true, 1);
  office.GetBuilding().FindHouseToGive(house, last, WEIZEN);
  EXPECT_EQ(house, lone);
  office.GetBuilding().FindHouseToGive(house, last, RUM);
  // No rum house exists, so the handle is left unset and last is set.
  EXPECT_EQ(house, CHouseHandle());
  EXPECT_TRUE(last);
  (void)main;
}

TEST_F(Enterprises, ALoadedOfficeKeepsItsStoredWarehouseFlag) {
  EXPECT_EQ(office.GetBuilding().GetCapacity(), 0);
  // The office is written with the two-pass save and read back into a fresh office with the same
  // handle.
  const std::vector<uint8_t> bytes = MemStream::SaveTwoPass([&](MemStream& s) { office.Save(s); });
  CKontor loaded(office.GetHandle());
  MemStream in(const_cast<uint8_t*>(bytes.data()), bytes.size());
  loaded.Load(in, 2000);
  // The loaded office keeps its stored flag, so it still holds nothing without a warehouse.
  EXPECT_FALSE(loaded.GetBuilding().StoresWithoutWarehouse());
  EXPECT_EQ(loaded.GetBuilding().GetCapacity(), 0);
}
