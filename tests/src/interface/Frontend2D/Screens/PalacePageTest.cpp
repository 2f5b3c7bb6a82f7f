// The palace page of the player's own town over real buildings: the office's figures, the
// soldiers he may order and what they cost, the town's new name and the production lines.

#include "Base/TextFormat.h"
#include "Simulation/WorldTexts.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Screens/Buildings/SpielerPalast.h"
#include "Simulation/Names.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/TownFlags.h"
#include "TownPagesFixture.h"
#include "plexa/EditBox.h"
#include "plexa/TextBoxEx.h"

namespace {
class PalacePageTest : public TownPagesTest {
 protected:
  void SetUp() override {
    TownPagesTest::SetUp();
    Town().SetStateBits(NTownState::kFounded);
  }
  void TearDown() override {
    palace.Close();
    TownPagesTest::TearDown();
  }
  // The town's people and soldiers, and the soldiers already paid for.
  void People(uint32_t inhabitants, uint16_t soldiers, uint32_t ordered) {
    world.SetPeople(Town(), inhabitants);
    ASSERT_EQ(Town().GetPopulation(), inhabitants);
    Town().SetSoldiers(soldiers);
    if (ordered) Town().AddRecruits(ordered * 1000);
  }
  void Cash(int32_t money) {
    CHaendler& p = *player.Get();
    p.GetAccount().Book(money - p.GetMoney(), CAccount::kShipsAndBuildings);
  }
  void Show() {
    palace.Setup(nullptr);
    palace.SetTown(town);
  }
  NPlexa::CButton* Order(int i) { return palace.OrderButton(size_t(i)); }

  CSpielerPalast palace;
};
}  // namespace

TEST_F(PalacePageTest, OnlyThePlayersOwnTownIsShown) {
  Town().ClearStateBits(NTownState::kFounded);
  Show();
  EXPECT_FALSE(palace.GetTown().Get());
  EXPECT_EQ(Text("PAL_Caption"), u"");
  Town().SetStateBits(NTownState::kFounded);
  palace.SetTown(town);
  EXPECT_EQ(palace.GetTown(), town);
  EXPECT_EQ(palace.GetOffice(), Office(player).GetHandle());
  EXPECT_EQ(Text("PAL_Caption"), Keyed("IDCV_PAL_HEAD", {GetNames().GetTownName(town)}));
  EXPECT_EQ(palace.RenameBox()->Text(), GetNames().GetTownName(town));
}

TEST_F(PalacePageTest, TheOfficesFourRowsAndTheirDailyAmounts) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Town().GetHouseList().Get(Build(player, NBuildings::kFirstResidential)));
  ASSERT_TRUE(Town().GetHouseList().Get(Build(player, NGoods::RUM)));
  CKontor& office = Office(player);
  uint32_t residents = 250, workers = 3;
  office.AddResidents(residents, 1, 1);
  office.DistributeWorkers(workers, 1, 1);
  Show();
  const uint16_t w = office.GetEnterprises().GetWorkers(), v = office.GetEnterprises().GetFreeJobs();
  ASSERT_GT(v, 0);
  EXPECT_EQ(Text("PAL_IcnValue_00"), u"3");
  EXPECT_EQ(Text("PAL_Kosten_00"), FormatGold(150, false));
  EXPECT_EQ(Text("PAL_IcnValue_01"), RelationText(250, 360));
  EXPECT_EQ(Text("PAL_Kosten_01"), FormatGold(250, false));
  EXPECT_EQ(Text("PAL_IcnValue_02"), u"1");
  EXPECT_EQ(Text("PAL_Kosten_02"), FormatGold(50, false));
  EXPECT_EQ(Text("PAL_IcnValue_03"), RelationText(w, w + v));
  EXPECT_EQ(Text("PAL_Kosten_03"), FormatGold(int32_t(office.GetDailyWages()), false));
}

TEST_F(PalacePageTest, TheSoldiersTheTownMayStillTakeAndTheirPrice) {
  struct SCase {
    uint32_t ordered;    // soldiers paid for before
    int32_t cash;
    bool ten, hundred;   // the order buttons usable
    int32_t orders;      // soldiers a click on the first button orders
  };
  // 900 inhabitants with 100 soldiers take 10 × (800 / 30) − 100 = 160 more. Each case in an
  // own town of the player's: the soldiers paid for stay with a town.
  uint8_t plot = 25;
  for (const SCase& c : {SCase{0, 100001, true, true, 10}, SCase{0, 100000, true, false, 10},
                         SCase{110, 500000, true, false, 10}, SCase{155, 500000, true, false, 5},
                         SCase{0, 10000, false, false, 0}, SCase{160, 500000, false, false, 0}}) {
    SCOPED_TRACE(std::to_string(c.ordered) + " ordered, cash " + std::to_string(c.cash));
    if (plot != 25) {
      town = world.AddPlotTown(plot).GetHandle();
      Town().SetStateBits(NTownState::kFounded);
      CreateKontor(player, town);
    }
    ++plot;
    People(900, 100, c.ordered);
    Cash(c.cash);
    Show();
    EXPECT_EQ(Order(0)->IsEnabled(), c.ten);
    EXPECT_EQ(Order(1)->IsEnabled(), c.hundred);
    EXPECT_EQ(Order(0)->ColorValue(), c.ten ? CSpielerPalast::kUsable : CSpielerPalast::kUnusable);
    EXPECT_EQ(Order(0)->Caption(), u"10");
    EXPECT_EQ(Order(1)->Caption(), u"100");
    EXPECT_EQ(Text("PAL_Soldatenstaerke"), u"100");
    EXPECT_EQ(Text("PAL_SoldatenAnfordern"),
              c.ordered == 160 ? Keyed("IDCV_PAL_MAX_SOLDIERS")
              : c.ordered   ? Keyed("IDCV_PAL_ORDER_SOLDIERS", {FormatNumber(int32_t(c.ordered), true)})
                            : Keyed("IDCV_PAL_NO_SOLDIERS_ORDERED"));
    if (c.ten) {
      const int32_t fund = int32_t(Town().GetCounters().GetGrowthFund());
      ClickOn("PAL_Anfordern_0");
      EXPECT_EQ(int32_t(Town().GetCounters().GetGrowthFund()) - fund, c.orders * 1000);
      EXPECT_EQ(player.Get()->GetMoney(), c.cash - c.orders * 1000);
    }
    EXPECT_EQ(Text("PAL_SoldatenKosten"), Keyed("IDCV_PAL_SOLDATEN_KOSTEN", {FormatGold(1000, false)}));
    palace.Close();
  }
}

TEST_F(PalacePageTest, AnEmptyNameChangesNothingAndMarkupIsDroppedFromATypedOne) {
  Show();
  const std::u16string before = GetNames().GetTownName(town);
  palace.RenameBox()->SetText(u"");
  ClickOn("PAL_NameAendern");
  EXPECT_EQ(GetNames().GetTownName(town), before);
  palace.RenameBox()->SetText(u"<>");
  ClickOn("PAL_NameAendern");
  EXPECT_EQ(GetNames().GetTownName(town), before);
  palace.RenameBox()->SetText(u"<g:x.screen>Haven");
  ClickOn("PAL_NameAendern");
  EXPECT_EQ(GetNames().GetTownName(town), u"g:x.screenHaven");
  EXPECT_EQ(Text("PAL_Caption"), Keyed("IDCV_PAL_HEAD", {u"g:x.screenHaven"}));
  // Typing them does nothing at all.
  palace.RenameBox()->SetText(u"");
  palace.RenameBox()->SetFocus();
  for (char16_t c : std::u16string(u"A<b>")) client->MsgChar(c);
  EXPECT_EQ(palace.RenameBox()->Text(), u"Ab");
}

TEST_F(PalacePageTest, SevenProducibleGoodsGiveFiveLinesInGoodsOrder) {
  Town().InitRegion(0, 0, 0x7F0);  // goods 4 to 10
  Build(player, NGoods::RUM);  // not one of the town's goods: no line
  const CHouseHandle meat = Build(player, NGoods::FLEISCH);
  ASSERT_TRUE(Town().GetHouseList().Get(meat));
  uint32_t workers = 1;
  Office(player).DistributeWorkers(workers, 1, 1);
  Show();
  const auto& lines = palace.Lines();
  ASSERT_EQ(lines.size(), 5u);
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].goods, 4 + i);
  // Laid out side by side in cells of the posider's width, centred on the page.
  const int cell = Control("PAL_Posider")->Width();
  EXPECT_EQ(lines[1].screen->Pos().x - lines[0].screen->Pos().x, cell);
  EXPECT_EQ(lines[0].screen->Pos().x + lines[4].screen->Pos().x + lines[4].screen->Width(), palace.GetScreen()->Width());
  EXPECT_EQ(lines[0].screen->Pos().y, Control("PAL_Posider")->Pos().y);
  // Only the meat line stands for a business: its output and cost show, and its warning while
  // its jobs are not all filled.
  for (const CSpielerPalast::SLine& line : lines) {
    const bool made = line.goods == NGoods::FLEISCH;
    EXPECT_EQ(line.output->IsVisible(), made) << int(line.goods);
    EXPECT_EQ(line.icon->DrawColor(), made ? CSpielerPalast::kUsable : CSpielerPalast::kUnusable);
    EXPECT_EQ(line.warning->IsVisible(), made) << int(line.goods);
  }
  EXPECT_EQ(Control<NPlexa::CTextBox>("Good_08_LUE_Txt2")->Text(), FormatGold(Office(player).GetProductionCost(NGoods::FLEISCH), false));
  // The highlight follows the mouse over the symbol.
  const NPlexa::CRect icon = lines[4].icon->AbsRect();
  client->MsgMouseMove((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2, 0);
  EXPECT_TRUE(lines[4].highlight->IsVisible());
  client->MsgMouseMove(2, 2, 0);
  EXPECT_FALSE(lines[4].highlight->IsVisible());
}
