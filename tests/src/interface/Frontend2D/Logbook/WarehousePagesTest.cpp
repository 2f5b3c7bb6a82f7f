// The warehouse window's overview and goods stock over a real office: the six rows with their
// daily costs, the row of the town's goods, the demolition of a warehouse after the question,
// and the stock with its daily growth.

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/GenericDialog.h"
#include "Frontend2D/Logbook/LagerUebersicht.h"
#include "Frontend2D/Screens/Buildings/ProductionStrip.h"
#include "WarehouseFixture.h"
#include "plexa/TextBoxEx.h"

namespace {
class WarehousePagesTest : public WarehouseWindowTest {
 protected:
  CLagerUebersicht* Overview() const { return Page<CLagerUebersicht>(kOverview); }
};
}  // namespace

TEST_F(WarehousePagesTest, TheSixRowsOfTheOffice) {
  ASSERT_NO_FATAL_FAILURE(Warehouses(2));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(Town().GetHouseList().Get(Build(player, NBuildings::kFirstResidential)));
  ASSERT_TRUE(Town().GetHouseList().Get(Build(player, NGoods::RUM)));
  CKontor& office = Office(player);
  uint32_t residents = 150, workers = 4;
  office.AddResidents(residents, 1, 1);
  office.DistributeWorkers(workers, 1, 1);
  // 1,700 barrels and a part of one, which counts as a whole barrel.
  office.AddGoodsUnits(NGoods::HOLZ, 1700);
  office.AddGoods(NGoods::RUM, 100, 0);
  ASSERT_NO_FATAL_FAILURE(OpenOn(kOverview));
  const uint16_t employed = office.GetEnterprises().GetWorkers(), vacant = office.GetEnterprises().GetFreeJobs();
  ASSERT_GT(vacant, 0);
  const struct {
    std::u16string value, cost;
  } rows[6] = {
      {u"2", FormatGold(100, false)},
      {RelationText(1701, office.GetBuilding().GetCapacity()), FormatGold(office.GetOverload(), false)},
      {u"2", FormatGold(100, false)},
      {RelationText(150, 240), FormatGold(150, false)},
      {u"1", FormatGold(50, false)},
      {RelationText(employed, vacant + employed), FormatGold(int32_t(CKontor::GetWorkRate(Town()) * employed / 256), false)},
  };
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Text(Row("LUE_IcnValue_%02d", i)), rows[i].value) << i;
    EXPECT_EQ(Text(Row("LUE_Kosten_%02d", i)), rows[i].cost) << i;
  }
  EXPECT_EQ(Text("LUE_Caption"), Keyed("IDCV_LUE_LAGER_CAP", {GetNames().GetTownName(town)}));
}

TEST_F(WarehousePagesTest, ATownOfSixGoodsShowsItsFiveLowestAndKeepsThemAtEveryRefresh) {
  Town().InitRegion(0, 0, 0x3F);  // goods 0 to 5
  ASSERT_NO_FATAL_FAILURE(OpenOn(kOverview));
  const auto& lines = Overview()->Lines();
  ASSERT_EQ(lines.size(), 5u);
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].goods, i);
  // Counted up to five, six goods are no reason to make the lines again.
  const NPlexa::CDrawable* first = lines[0].screen;
  Overview()->Update();
  menu->Update();
  ASSERT_EQ(Overview()->Lines().size(), 5u);
  EXPECT_EQ(Overview()->Lines()[0].screen, first);
  EXPECT_EQ(ProducedGoods(0xFFFF, 5).size(), 5u);
  EXPECT_EQ(ProducedGoods(0x8001, 5), (std::vector<uint8_t>{0, 15}));
}

TEST_F(WarehousePagesTest, AWarehouseIsTornDownOnlyAfterTheQuestionAndNeverTheLast) {
  ASSERT_NO_FATAL_FAILURE(Warehouses(1));
  ASSERT_NO_FATAL_FAILURE(OpenOn(kOverview));
  CLagerUebersicht* page = Overview();
  EXPECT_FALSE(page->DemolishButton()->IsEnabled());
  // The answer yes with one storage building left changes nothing.
  page->AskDemolish(false);
  EXPECT_EQ(Office(player).GetBuilding().GetWarehouses(), 1);
  EXPECT_TRUE(menu->MessageBoxes().empty());

  ASSERT_NO_FATAL_FAILURE(Warehouses(2));
  page->Update();
  ASSERT_TRUE(page->DemolishButton()->IsEnabled());
  // No: the box goes, the warehouses stay.
  ClickOn(page->DemolishButton()->Name());
  ASSERT_EQ(menu->MessageBoxes().size(), 1u);
  EXPECT_EQ(Text("AGD_Caption"), Keyed("IDCV_LUE_LAGER_ABREISSEN"));
  ClickOn(menu->MessageBoxes().front().box->GetButton(1)->Name());
  NextFrame();
  EXPECT_TRUE(menu->MessageBoxes().empty());
  EXPECT_EQ(Office(player).GetBuilding().GetWarehouses(), 2);
  // Yes: one goes, and the last may not.
  ClickOn(page->DemolishButton()->Name());
  ClickOn(menu->MessageBoxes().front().box->GetButton(0)->Name());
  NextFrame();
  EXPECT_TRUE(menu->MessageBoxes().empty());
  EXPECT_EQ(Office(player).GetBuilding().GetWarehouses(), 1);
  EXPECT_FALSE(page->DemolishButton()->IsEnabled());
  // A window closed while its question stands takes the question along.
  ASSERT_NO_FATAL_FAILURE(Warehouses(2));
  page->Update();
  ClickOn(page->DemolishButton()->Name());
  ASSERT_EQ(menu->MessageBoxes().size(), 1u);
  menu->CloseWarehouse();
  EXPECT_TRUE(menu->MessageBoxes().empty());
}

TEST_F(WarehousePagesTest, TheStockShowsBarrelsAndTheirDailyGrowth) {
  CWarenLager& store = Office(player).GetStore();
  const int32_t barrel = NGoods::GetBarrelSize();
  Office(player).AddGoodsUnits(NGoods::HOLZ, 35);
  Office(player).AddGoodsUnits(NGoods::RUM, 12);
  store.SetDailyProduction(NGoods::HOLZ, uint32_t(barrel * 3 / 2));
  store.SetDailyProduction(NGoods::ZUCKER, uint32_t(barrel));
  store.SetDailyRawMaterials(NGoods::ZUCKER, uint32_t(barrel) * 2);
  store.SetDailyProduction(NGoods::RUM, uint32_t(barrel));
  store.SetDailyRawMaterials(NGoods::RUM, uint32_t(barrel));
  ASSERT_NO_FATAL_FAILURE(OpenOn(kStock));
  const uint32_t rising = Control<NPlexa::CTextBox>("LWB_Color1")->GetTextColor();
  const uint32_t falling = Control<NPlexa::CTextBox>("LWB_Color2")->GetTextColor();
  EXPECT_NE(rising, falling);
  EXPECT_FALSE(Control("LWB_Color1")->IsVisible());
  const std::u16string& plus = GetTextCache().symbols[INTEXT_PLUS];
  const std::u16string& minus = GetTextCache().symbols[INTEXT_MINUS];
  const struct {
    uint8_t goods;
    std::u16string total, change;
    uint32_t colour;
  } rows[] = {
      {NGoods::HOLZ, FormatBarrels(35, false), Keyed("IDCV_FORMAT_LAGER_ZUWACHS", {plus, FormatBarrelsDecimal(1.5f, 1)}), rising},
      {NGoods::ZUCKER, u"", Keyed("IDCV_FORMAT_LAGER_ZUWACHS", {minus, FormatBarrelsDecimal(-1.0f, 1)}), falling},
      // Made as fast as it is used: no change shown.
      {NGoods::RUM, FormatBarrels(12, false), u"", 0},
      {NGoods::WEIZEN, u"", u"", 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(int(r.goods));
    EXPECT_EQ(Text(Row("LWB_Fass_Gesamt_%02d", r.goods)), r.total);
    EXPECT_EQ(Text(Row("LWB_Fass_Aenderung%02d", r.goods)), r.change);
    if (r.colour) {
      EXPECT_EQ(Control<NPlexa::CTextBox>(Row("LWB_Fass_Aenderung%02d", r.goods))->GetTextColor(), r.colour);
    }
  }
}
