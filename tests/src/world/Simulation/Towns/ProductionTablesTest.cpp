/*
 * Loads the goods data file through the archive manager's disc search and checks the production
 * tables, base prices, demand factors and barrel size built from it. Checks use hand-written files
 * with faulty rows and the shipped data. Goods names are parsed as the data files spell them.
 * Enterprise records are checked for daily output and for saving and loading their linked list,
 * including damaged bytes.
 */
#include <gtest/gtest.h>

#include "Simulation/Events/LoadExeption.h"
#include "Simulation/Towns/Enterprise.h"
#include "Simulation/Towns/MarketPrice.h"
#include "Simulation/Towns/ProductionTables.h"
#include "TownFixture.h"
#include "plexa/ArchiveManager.h"
#include "support/BuildTree.h"
#include "support/TempTree.h"

namespace {

// Reads the goods data file from a folder; the fixture restores everything read.
class GoodsData : public CTownFixture {
 protected:
  void TearDown() override {
    // The archive manager is reset before the fixture's own teardown, so later tests do not search
    // the temporary folder.
    NPlexa::g_pArchiveMgr->Reset();
    CTownFixture::TearDown();
  }
  static void LoadFrom(const std::string& folder) {
    // The loaders run in this order after the archive is pointed at the folder and disc search is
    // switched on.
    NPlexa::g_pArchiveMgr->Reset();
    NPlexa::g_pArchiveMgr->SetDiscFolder(folder);
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    LoadProductionTables();
    LoadGoodsBasePrices();
    LoadGoodsDemand();
  }
};

// Each hand-written row exercises one fallback, and the defaults 30, 33, 33 with no raw material
// (255) replace any row that fails.
TEST_F(GoodsData, ReadsTheTablesAndFallsBackOnBadRows) {
  TempTree tree("goods");
  tree.Write("Data/waren.ini",
             "[Umrechnen]\nFASS=1000\n"
             "[SWP]\nWeizen=35\nGewürze=250\n"
             "[Gewerbe]\nHolz=20, 4.0, 0\nLehmziegel=30, 5.0, 2.0\nMais=25, 7.0\nZucker=0, 5.0, 1.0\nHanf=25, 0, 1\n"
             "[Rohstoff]\nLehmziegel=  holz und Kohle\nRum=Zuck\n"
             "[Warenbedarf]\nWeizen=40\nFrüchte=viel\nHolz=-3\n");
  LoadFrom(tree.Root().string());
  EXPECT_EQ(NGoods::GetBarrelSize(), 1000);

  struct Row {
    uint8_t kind;
    uint8_t workers;
    uint16_t perWorker;
    uint16_t rawPerOutput;
    uint8_t raw;
  } rows[] = {
      {NGoods::HOLZ, 20, 200, 0, 255},
      {NGoods::LEHMZIEGEL, 30, 166, 400, NGoods::HOLZ},  // the raw material's name begins the text
      {NGoods::MAIS, 30, 33, 33, 255},                   // two numbers: the defaults
      {NGoods::ZUCKER, 30, 33, 33, 255},                 // no workers: the defaults
      {NGoods::HANF, 30, 33, 33, 255},                   // no output: the defaults
      {NGoods::RUM, 30, 33, 33, 255},                    // a name cut short matches nothing
  };
  for (const Row& r : rows) {
    EXPECT_EQ(NProduction::GetWorkersPerEnterprise(r.kind), r.workers) << int{r.kind};
    EXPECT_EQ(NProduction::GetOutputPerWorker(r.kind), r.perWorker) << int{r.kind};
    EXPECT_EQ(NProduction::GetRawPerOutput(r.kind), r.rawPerOutput) << int{r.kind};
    EXPECT_EQ(NProduction::GetRawGoods(r.kind), r.raw) << int{r.kind};
  }
  EXPECT_EQ(GetGoodsBasePrice(NGoods::WEIZEN), 35);
  EXPECT_EQ(GetGoodsBasePrice(NGoods::GEWUERZE), 250);  // the key in UTF-8
  // WEIN is absent from the prices section, so its base price is 10.
  EXPECT_EQ(GetGoodsBasePrice(NGoods::WEIN), 10);
  // 40 * 1.1 * 65536 = 2883584 is the raw demand for WEIZEN.
  EXPECT_EQ(NProduction::GetDemandFactor(NGoods::WEIZEN).GetRaw(), static_cast<int32_t>(40 * 1.1 * 65536));
  // Unreadable or negative demand values give 65536, while SIEDLER, which is not listed, stays at
  // 0.
  EXPECT_EQ(NProduction::GetDemandFactor(NGoods::FRUCHT).GetRaw(), 65536);
  EXPECT_EQ(NProduction::GetDemandFactor(NGoods::HOLZ).GetRaw(), 65536);
  EXPECT_EQ(NProduction::GetDemandFactor(NGoods::SIEDLER).GetRaw(), 0);
}

TEST_F(GoodsData, BarrelSizeThatWouldDivideByZeroFallsBack) {
  TempTree tree("goods");
  // A barrel size of 0 would make a divisor of zero and falls back to 1000, just as a file with no
  // entry does.
  tree.Write("Data/waren.ini", "[Umrechnen]\nFASS=0\n");
  LoadFrom(tree.Root().string());
  EXPECT_EQ(NGoods::GetBarrelSize(), 1000);
  tree.Write("Data/waren.ini", "");
  LoadFrom(tree.Root().string());
  EXPECT_EQ(NGoods::GetBarrelSize(), 1000);
}

TEST_F(GoodsData, TheShippedFileMakesABalancedEconomy) {
  LoadFrom(SourcePath("data"));
  EXPECT_EQ(NGoods::GetBarrelSize(), 19200);
  for (uint8_t k = 0; k < NGoods::kProducible; ++k) {
    SCOPED_TRACE(NGoods::GetKey(k));
    const uint8_t w = NProduction::GetWorkersPerEnterprise(k);
    // Cost per barrel is wages of 5 per worker plus 50 upkeep, times the barrel size, divided by
    // the enterprise's output (output per worker times workers).
    const int64_t perBarrelCost = (int64_t{w} * 5 + 50) * NGoods::GetBarrelSize() / (int64_t{NProduction::GetOutputPerWorker(k)} * w);
    const uint8_t raw = NProduction::GetRawGoods(k);
    int64_t rawCost = 0;
    if (raw != NGoods::kNone) {
      // A raw material must be a market good and never the product itself.
      ASSERT_LT(raw, NGoods::kMarketGoods);
      EXPECT_NE(raw, k);
      // The raw cost is the raw units per output at the raw good's base price, scaled down by the
      // barrel size.
      rawCost = int64_t{NProduction::GetRawPerOutput(k)} * GetGoodsBasePrice(raw) / NGoods::GetBarrelSize();
    }
    // Every enterprise earns its wages, upkeep and raw material at the base price.
    EXPECT_LT(perBarrelCost + rawCost, GetGoodsBasePrice(k));
  }
  for (uint8_t g = 0; g < NGoods::kMarketGoods; ++g) EXPECT_GT(NProduction::GetDemandFactor(g).GetRaw(), 65536) << int{g};
  // Staples are cheap, luxuries dear.
  for (uint8_t staple : {NGoods::WEIZEN, NGoods::FRUCHT, NGoods::MAIS})
    for (uint8_t luxury : {NGoods::KAFFEE, NGoods::GEWUERZE, NGoods::WEIN, NGoods::WERKZEUG})
      EXPECT_LT(2 * GetGoodsBasePrice(staple), GetGoodsBasePrice(luxury));
}

TEST(GoodsNames, ParseLikeTheDataFiles) {
  struct Case {
    const char* text;
    uint8_t goods;
  } cases[] = {
      {"Weizen", NGoods::WEIZEN},     {"  weizen", NGoods::WEIZEN},   {"HOLZ und mehr", NGoods::HOLZ},
      {"früchte", NGoods::FRUCHT},    {"Gewürze", NGoods::GEWUERZE},  {"Wein", NGoods::WEIN},
      {"Weiz", NGoods::kNone},        {"", NGoods::kNone},            {"Siedler", NGoods::SIEDLER},
      {"FRÜCHTE", NGoods::kNone},  // only A to Z fold
  };
  // Leading spaces are skipped, a known name may be followed by other text, a cut-short name
  // matches nothing, and only A to Z fold case.
  for (const Case& c : cases) EXPECT_EQ(NGoods::ParseGoodsName(c.text), c.goods) << c.text;
  EXPECT_EQ(NGoods::ParseGoodsName(nullptr), NGoods::kNone);
}

class EnterpriseRecords : public CTownFixture {};

TEST_F(EnterpriseRecords, DailyOutput) {
  // The RUM row has 25 workers per enterprise, 100 output per worker and 9600 ZUCKER per output.
  NProduction::SetRow(NGoods::RUM, 25, 100, 9600, NGoods::ZUCKER);
  CEnterprise rum(CStadtHandle(), NGoods::RUM);
  // The cases fit 50 jobs, 12 workers, 2 buildings under way and 60 percent. Workers give 12 * 100
  // = 1200, and 60 percent of 50 jobs gives 30 * 100 = 3000. Every job gives 5000, and two pending
  // buildings add 2 * 25 jobs for 100 * 100 = 10000.
  rum.SetFigures(50, 12, 2, 60);
  struct Case {
    bool planned, full, pending;
    int64_t output;
  } cases[] = {
      {false, true, false, 1200},  // the workers
      {false, false, false, 3000},  // the jobs at the percentage
      {true, true, false, 5000},    // every job
      {true, false, false, 3000},
      {true, true, true, 10000},    // with the two buildings under way
  };
  for (const Case& c : cases) {
    const CEnterprise::SOutput out = rum.CalcDailyOutput(false, c.planned, c.full, c.pending);
    EXPECT_EQ(out.output, c.output);
    EXPECT_EQ(out.rawGoods, NGoods::ZUCKER);
    // Raw need scales with output: 1200 * 9600 / 1000 = 11520 at a barrel size of 1000.
    EXPECT_EQ(out.rawAmount, c.output * 9600 / NGoods::GetBarrelSize());
  }
}

TEST_F(EnterpriseRecords, ListRoundTripAndDamage) {
  CStadt& town = NewTown();
  CEnterprise first(town.GetHandle(), NGoods::HOLZ);
  first.SetFigures(60, 30, 1, 50);
  auto second = std::make_unique<CEnterprise>(town.GetHandle(), NGoods::MAIS);
  second->SetFigures(25, 25, 0, 100);
  second->SetStalled(1);
  first.InsertNext(std::move(second));
  std::vector<uint8_t> bytes = MemStream::SaveTwoPass([&](MemStream& s) { first.SaveList(s); });
  // Two records save to exactly 26 bytes; the damage below patches offsets within them.
  ASSERT_EQ(bytes.size(), 26u);

  CEnterprise read(town.GetHandle(), 0);
  // A next record already attached must be replaced by the loaded list.
  read.InsertNext(std::make_unique<CEnterprise>(town.GetHandle(), 9));  // replaced by the list
  MemStream in(bytes.data(), bytes.size());
  read.LoadList(in);
  ASSERT_NE(read.GetNext(), nullptr);
  EXPECT_EQ(read.GetKind(), NGoods::HOLZ);
  EXPECT_EQ(read.GetWorkers(), 30);
  EXPECT_EQ(read.GetNext()->GetKind(), NGoods::MAIS);
  EXPECT_EQ(read.GetNext()->GetStalled(), 1);
  EXPECT_EQ(read.GetNext()->GetNext(), nullptr);

  const auto failsAt = [&](std::vector<uint8_t> damaged, CStadtHandle owner) {
    CEnterprise target(owner, 0);
    MemStream s(damaged.data(), damaged.size());
    try {
      target.LoadList(s);
    } catch (const CLoadExeption& e) {
      // The load error reports a line code, and failsAt returns 0 when nothing is thrown.
      return e.GetLine();
    }
    return 0;
  };
  std::vector<uint8_t> badContinuation = bytes;
  badContinuation[12] = 2;
  EXPECT_EQ(failsAt(badContinuation, town.GetHandle()), CEnterprise::kLineBadContinuation);
  // The saved list must load only into an enterprise of the same town, so a different town handle
  // fails.
  EXPECT_EQ(failsAt(bytes, CStadtHandle::Make(9, 1)), CEnterprise::kLineWrongTown);
  std::vector<uint8_t> badKind = bytes;
  badKind[9] = 16;
  EXPECT_EQ(failsAt(badKind, town.GetHandle()), CEnterprise::kLineBadKind);
  // Dropping the last byte makes the stream run short.
  bytes.pop_back();
  EXPECT_EQ(failsAt(bytes, town.GetHandle()), MemStream::kLineShort);
}

}  // namespace
