// The pages of the business and residential windows over real buildings: the player's business
// with its goods lines and workforce buttons, the offers to buy and sell, the demolition, and the
// residential figures.

#include "Frontend2D/Screens/Buildings/BetriebInfo.h"
#include "Frontend2D/Screens/Buildings/WohngebietDialog.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/Enterprise.h"
#include "Simulation/Towns/ProductionTables.h"
#include "TownPagesFixture.h"
#include "Base/TextFormat.h"

namespace {
using NBuildings::kFirstResidential;

// Opens building pages over houses built in the fixture's town and counts the pages' change and
// demolition signals.
class BusinessPagesTest : public TownPagesTest {
 protected:
  // The page of the mode for the house, set up and refreshed as its window does.
  void Open(CBuildingPage& page, int32_t mode, CHaendlerHandle owner, CHouseHandle house, uint8_t type) {
    page.SetBuilding(mode, town, owner, house, type);
    page.SignalChanged().connect([this] { ++changed; });
    page.SignalDemolished().connect([this] { ++demolished; });
    page.Setup(nullptr);
    ASSERT_NE(page.GetScreen(), nullptr);
    page.Update();
  }
  // Walks the owner's office list of enterprises; nullptr when none has the type.
  CEnterprise* Enterprise(CHaendlerHandle trader, uint8_t type) {
    for (CEnterprise* e = Office(trader).GetEnterprises().GetFirst(); e; e = e->GetNext())
      if (e->GetKind() == type) return e;
    return nullptr;
  }

  CBetriebInfo business;
  CWohngebietDialog dwelling;
  // Counts across every page opened in one test.
  int changed = 0, demolished = 0;
};

// Its goods line shows a second line for the raw material it uses.
constexpr uint8_t kRum = NGoods::RUM;      // a workshop that needs sugar
constexpr uint8_t kWheat = NGoods::WEIZEN;  // a farm without raw material
}  // namespace

// A farm hides the second goods line and moves the product and workforce groups to the two marker
// controls, carrying the percentage along with the workforce group.
TEST_F(BusinessPagesTest, ABusinessWithoutRawMaterialShowsOneGoodsLineMovedToThePosiders) {
  ASSERT_GE(NProduction::GetRawGoods(kWheat), 20);
  const CHouseHandle farm = Build(player, kWheat);
  ASSERT_TRUE(Town().GetHouseList().Get(farm));
  // Where the groups stand in the screen file, before the page moves them.
  CBetriebInfo plain;
  plain.SetBuilding(0, town, player, farm, kRum);
  plain.Setup(nullptr);
  const NPlexa::CPoint product = Control("BIO_Ware1")->Pos(), workforce = Control("BIO_Noname_05")->Pos();
  const NPlexa::CPoint percent = Control("BIO_AuslastungTxt")->Pos();
  EXPECT_TRUE(Control("BIO_Ware2")->IsVisible());
  plain.Close();

  Open(business, 0, player, farm, kWheat);
  for (const char* hidden : {"BIO_Ware2", "BIO_Ware2Info", "BIO_Ware2_Frame"}) EXPECT_FALSE(Control(hidden)->IsVisible()) << hidden;
  EXPECT_EQ(Control("BIO_Ware1")->Pos(), Control("BIO_Posider0")->Pos());
  EXPECT_EQ(Control("BIO_Noname_05")->Pos(), Control("BIO_Posider1")->Pos());
  // The workforce group's shift; the percentage text must move by the same amount.
  const NPlexa::CPoint moved = Control("BIO_Posider1")->Pos() - workforce;
  EXPECT_EQ(Control("BIO_AuslastungTxt")->Pos(), percent + moved);
  EXPECT_NE(Control("BIO_Ware1")->Pos(), product);
  EXPECT_EQ(Text("BIO_Caption"), BusinessName(kWheat));
}

// Two distilleries with workers: the page shows buildings standing and pending, workers against
// capacity, costs and goods.
TEST_F(BusinessPagesTest, TheOwnBusinessShowsItsBuildingsWorkersCostsAndGoods) {
  const CHouseHandle distillery = Build(player, kRum);
  ASSERT_TRUE(Town().GetHouseList().Get(distillery));
  Build(player, kRum);
  // Workers handed out to the office's enterprises come from this pool.
  uint32_t pool = 1000;
  Office(player).DistributeWorkers(pool, 1, 1);
  const CEnterprise* e = Enterprise(player, kRum);
  ASSERT_NE(e, nullptr);
  Open(business, 0, player, distillery, kRum);
  // Capacity divided by workers per enterprise gives the buildings standing; two were built, so 2.
  const int32_t standing = e->GetCapacity() / NProduction::GetWorkersPerEnterprise(kRum);
  EXPECT_EQ(standing, 2);
  EXPECT_EQ(Text("BIO_BetriebeTxt"), RelationText(standing, standing + e->GetPending()));
  EXPECT_EQ(Text("BIO_ArbeiterTxt"), RelationText(e->GetWorkers(), e->GetCapacity()));
  // 50 per building, standing or pending, plus the town's wages for the current workers.
  EXPECT_EQ(Text("BIO_KostenTxt"), FormatGold(int32_t((standing + e->GetPending()) * 50 + CKontor::Wages(&Town(), e->GetWorkers())), false));
  EXPECT_TRUE(Control("BIO_Ware2")->IsVisible());
  // The raw material's line carries the minus sign, as rum uses up sugar.
  const std::u16string& minus = GetTextCache().symbols[INTEXT_MINUS];
  EXPECT_NE(Text("BIO_Ware2Info").find(minus), std::u16string::npos);
  EXPECT_EQ(Text("BIO_AuslastungTxt"), Keyed("IDCV_BIO_AUSLASTUNG", {u"100"}));
}

// Each click moves the share by 5, capped at 100; a down click from below 5 leaves it as it was.
TEST_F(BusinessPagesTest, TheWorkforceButtonsStepByFiveBetweenNoneAndFull) {
  const CHouseHandle distillery = Build(player, kRum);
  Open(business, 0, player, distillery, kRum);
  struct SCase {
    uint8_t from;
    bool up;
    uint8_t to;
  };
  // 97 up is capped at 100, 5 down reaches 0, and 4 down stays 4.
  for (const SCase& c : {SCase{100, true, 100}, SCase{97, true, 100}, SCase{50, true, 55}, SCase{50, false, 45},
                         SCase{5, false, 0}, SCase{4, false, 4}, SCase{0, false, 0}}) {
    Enterprise(player, kRum)->SetPercentOnly(c.from);
    ClickOn(c.up ? "BIO_AuslastungBtn_Inc" : "BIO_AuslastungBtn_Dec");
    EXPECT_EQ(Enterprise(player, kRum)->GetPercent(), c.to) << int(c.from) << (c.up ? " up" : " down");
  }
  // The last case left the share at 0, and the text shows it.
  EXPECT_EQ(Text("BIO_AuslastungTxt"), Keyed("IDCV_BIO_AUSLASTUNG", {u"0"}));
}

// A rival's rum works is offered for sale only where the player holds both the licence and an
// office in the town.
TEST_F(BusinessPagesTest, ABusinessIsOfferedOnlyWithTheLicenceAndAnOffice) {
  struct SCase {
    bool licence, office;
  };
  // The first case uses the fixture's town; every later one gets a new town on the next plot.
  uint8_t plot = 25;
  for (const SCase& c : {SCase{true, true}, SCase{false, true}, SCase{true, false}}) {
    SCOPED_TRACE(std::to_string(c.licence) + std::to_string(c.office));
    // Each case in a town of its own: the page shows the town it is given.
    if (plot != 25) {
      town = world.AddPlotTown(plot).GetHandle();
      if (c.licence) Town().GrantLicence(0);
      if (c.office) CreateKontor(player, town);
      CreateKontor(rival, town);
    }
    ++plot;
    const CHouseHandle rum = Build(rival, kRum);
    ASSERT_TRUE(Town().GetHouseList().Get(rum));
    // Mode 3 is the page that offers to buy a rival's building.
    Open(business, 3, rival, rum, kRum);
    const bool offered = c.licence && c.office;
    EXPECT_EQ(Text("BIS_VerkaufsText"), offered ? Keyed("IDCV_BIS_KAUFEN", {FormatGold(Town().GetHousePrice(rum), true)})
                                                : Keyed("IDCV_GEBAEUDEKAUF_HINWEIS"));
    EXPECT_EQ(Control("BIS_Ok")->IsVisible(), offered);
    business.Close();
  }
}

// The purchase needs the full price: one gold short changes nothing, exactly the price buys the
// house.
TEST_F(BusinessPagesTest, ARefusedPurchaseChangesNothingAndABoughtOneIsReported) {
  const CHouseHandle rum = Build(rival, kRum);
  Open(business, 3, rival, rum, kRum);
  const int32_t price = Town().GetHousePrice(rum);
  ASSERT_GT(price, 0);
  CHaendler& buyer = *player.Get();
  // Leaves the buyer one gold short of the price.
  buyer.GetAccount().Book(price - 1 - buyer.GetMoney(), CAccount::kShipsAndBuildings);
  const std::u16string offer = Text("BIS_VerkaufsText");
  ClickOn("BIS_Ok");
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(Text("BIS_VerkaufsText"), offer);
  EXPECT_EQ(Town().GetHouseList().Get(rum)->GetOwnerClass(), CHouse::kComputerOffice);
  EXPECT_EQ(buyer.GetMoney(), price - 1);
  // Now exactly the price, so after buying the money is 0.
  buyer.GetAccount().Book(1, CAccount::kShipsAndBuildings);
  ClickOn("BIS_Ok");
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(Town().GetHouseList().Get(rum)->GetOwnerClass(), CHouse::kPlayerOffice);
  EXPECT_EQ(buyer.GetMoney(), 0);
}

// Mode 2 sells the player's own building for its value; mode 4 demolishes one for nothing, plays
// the demolition sound and reports both signals.
TEST_F(BusinessPagesTest, ASaleIsPaidAndADemolitionPaysNothing) {
  const CHouseHandle rum = Build(player, kRum);
  Open(business, 2, player, rum, kRum);
  const int32_t value = Town().GetHouseValue(rum), before = player.Get()->GetMoney();
  EXPECT_EQ(Text("BIS_VerkaufsText"), Keyed("IDCV_BIS_VERKAUFEN", {FormatGold(value, true)}));
  ClickOn("BIS_Ok");
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(player.Get()->GetMoney(), before + value);
  business.Close();

  const CHouseHandle second = Build(player, kRum);
  Open(business, 4, player, second, kRum);
  EXPECT_EQ(Text("BID_VerkaufsText"), Keyed("IDCV_BID_ABREISSEN"));
  const int32_t money = player.Get()->GetMoney();
  ClickOn("BID_Ok");
  EXPECT_EQ(demolished, 1);
  // The demolition also reports a change, but the count stays 1, so neither click reported more
  // than the sale's change.
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(sounds, std::vector<int>{SFX_TYP_EREIGNIS_GEBAEUDEABRISS});
  EXPECT_FALSE(Town().GetHouseList().Get(second));
  EXPECT_EQ(player.Get()->GetMoney(), money);
}

// Three dwellings with 250 residents: the page shows the count, residents against room, upkeep and
// rent.
TEST_F(BusinessPagesTest, TheResidentialPageCountsTheOfficesDwellingsResidentsUpkeepAndRent) {
  CHouseHandle first;
  for (int i = 0; i < 3; ++i) {
    const CHouseHandle h = Build(player, kFirstResidential);
    ASSERT_TRUE(Town().GetHouseList().Get(h));
    if (i == 0) first = h;
  }
  CKontor& office = Office(player);
  office.Refresh();
  // Residents to house; the office must take all 250.
  uint32_t residents = 250;
  office.AddResidents(residents, 1, 1);
  ASSERT_EQ(office.GetResidentialHouses(), 3);
  ASSERT_EQ(office.GetResidents(), 250);
  Open(dwelling, 0, player, first, 0);
  EXPECT_EQ(Text("WGI_HaeuserNumTxt"), u"3");
  // 250 residents against room for 360 in the three houses.
  EXPECT_EQ(Text("WGI_LeutsTxt"), RelationText(250, 360));
  EXPECT_EQ(Text("WGI_Wert_Unterhalt"), FormatGold(150, false));
  EXPECT_EQ(Text("WGI_Wert_Mieteinnahmen"), FormatGold(250, false));
  EXPECT_EQ(Text("WGI_Caption"), Keyed("IDCV_WGI_WOHNGEBIET", {u"1"}));
  dwelling.Close();
  // The highest level of dwelling.
  const CHouseHandle palace = Town().GetHouseList().Add(office.GetHandle(), kFirstResidential + 5, 0, 0, 1, town);
  Open(dwelling, 1, player, palace, 0);
  EXPECT_EQ(Text("WGG_Caption"), Keyed("IDCV_WGI_WOHNGEBIET", {u"6"}));
  EXPECT_EQ(Text("WGG_Population"), RelationText(250, 360));
}

// A dwelling can be sold in the fixture's town, but not where the player has an office and no
// licence.
TEST_F(BusinessPagesTest, ADwellingIsTradedOnlyWithTheLicence) {
  const CHouseHandle house = Build(player, kFirstResidential);
  Open(dwelling, 2, player, house, 0);
  EXPECT_EQ(Text("WGS_VerkaufsText"), Keyed("IDCV_WGS_VERKAUFEN", {FormatGold(Town().GetBuildingValue(kFirstResidential), true)}));
  EXPECT_TRUE(Control("WGS_Ok")->IsVisible());
  dwelling.Close();
  // A town where the player keeps his office but holds no licence.
  town = world.AddPlotTown(26).GetHandle();
  CreateKontor(player, town);
  const CHouseHandle other = Build(player, kFirstResidential);
  ASSERT_TRUE(Town().GetHouseList().Get(other));
  Open(dwelling, 2, player, other, 0);
  EXPECT_EQ(Text("WGS_VerkaufsText"), Keyed("IDCV_GEBAEUDEKAUF_HINWEIS"));
  EXPECT_FALSE(Control("WGS_Ok")->IsVisible());
}
