// The build menu on its own screens over towns with real building parts: what each category
// lists and greys, the information panel's figures and warnings, and the town view's placement
// as the selection and the town's buildings change.

#include <functional>
#include <memory>
#include <set>

#include "Base/TextFormat.h"
#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Screens/Buildings/BauMenu.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Simulation/Account.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/TownFlags.h"
#include "TownPagesFixture.h"
#include "plexa/Static.h"
#include "plexa/TextBoxEx.h"

namespace {
using namespace NBuildings;

// Opens the build menu over the fixture's town with a town view installed, and reads back what the
// buttons list and grey out.
class BuildMenuTest : public TownPagesTest {
 protected:
  // The base fixture comes first; the view is created and installed before any menu opens so that
  // selecting a building can start placement in it.
  void SetUp() override {
    TownPagesTest::SetUp();
    gamemenu::RecordEvents();
    view.reset(CreateLightningView("TownView", nullptr, 0, u""));
    SetLightningView(view.get());
    // Wood and bricks for sale, money enough.
    Town().AlterGoods(NGoods::HOLZ, 200);
    Town().AlterGoods(NGoods::LEHMZIEGEL, 200);
  }
  // The menu is closed while the view still exists, and only then is the view detached and freed.
  void TearDown() override {
    menu.Close();
    SetLightningView(nullptr);
    view.reset();
    SetGameMenuEventHook(nullptr);
    TownPagesTest::TearDown();
  }
  // The town must be set before the category, since the category's listing depends on the town.
  void Open(CStadtHandle where, int32_t category) {
    menu.Setup(nullptr);
    menu.SetTown(where);
    menu.SetCategory(category);
  }
  // The types on the shown buttons, in order, and which of them are usable.
  std::vector<uint8_t> Listed() const {
    // Visible buttons only, in button order; the costs entry at each index gives its building
    // type.
    std::vector<uint8_t> types;
    for (int i = 0; i < CBauMenu::kButtons; ++i)
      if (menu.Button(i)->IsVisible()) types.push_back(menu.Costs(i).type);
    return types;
  }
  // Besides collecting the greyed types, checks on every shown button that its colour matches its
  // state: usable colour exactly when enabled.
  std::set<uint8_t> Greyed() const {
    std::set<uint8_t> types;
    for (int i = 0; i < CBauMenu::kButtons; ++i) {
      const CStaticEx* b = menu.Button(i);
      if (!b->IsVisible()) continue;
      EXPECT_EQ(b->IsEnabled(), b->DrawColor() == CBauMenu::kUsable) << i;
      if (!b->IsEnabled()) types.insert(menu.Costs(i).type);
    }
    return types;
  }
  // -1 when no shown button carries the type.
  int IndexOf(uint8_t type) const {
    for (int i = 0; i < CBauMenu::kButtons; ++i)
      if (menu.Button(i)->IsVisible() && menu.Costs(i).type == type) return i;
    return -1;
  }
  // Clicks the button by control name, its index in two digits: index 3 gives "BMU_Gebaeude_03".
  void Select(uint8_t type) {
    const int i = IndexOf(type);
    ASSERT_GE(i, 0) << int(type);
    ClickOn(FormatText("BMU_Gebaeude_%02d", i));
  }
  // Books the difference so the player ends with exactly the given money: 500 at a target of 100
  // books -400.
  void Cash(int32_t money) {
    CHaendler& p = *player.Get();
    p.GetAccount().Book(money - p.GetMoney(), CAccount::kShipsAndBuildings);
  }
  // False when the screen has no such control.
  bool Shown(const char* name) const { return Control(name) && Control(name)->IsVisible(); }
  static std::u16string Empty() { return Keyed("IDCV_BMU_EMPTY"); }
  // A free cell where the type may stand, in the house map's (row, column).
  bool FreeCell(uint8_t type, uint8_t& row, uint8_t& column) {
    for (row = 10; row < 120; ++row)
      for (column = 10; column < 216; ++column)
        if (Town().CanBuildAt(type, row, column)) return true;
    return false;
  }

  std::unique_ptr<CLightningView> view;
  CBauMenu menu;
};
}  // namespace

// Each case builds its own town, opens one category and compares the listed and greyed types, the
// caption and the help text.
TEST_F(BuildMenuTest, EachCategoryListsAndGreysWhatTheTownAllows) {
  struct SCase {
    const char* what;
    std::function<CStadtHandle()> town;
    int32_t category;
    std::vector<uint8_t> listed;
    std::set<uint8_t> greyed;
    const char* help;
  };
  // Returns a factory, so each case's town is built only when its case runs; the mask is passed to
  // the region, and for 0b1000100010 bits 1, 5 and 9 are set, the three types listed.
  auto goods = [this](uint16_t mask) {
    return [this, mask] {
      CStadt& t = world.AddPlotTown(30);
      t.InitRegion(0, 0, mask);
      CreateKontor(player, t.GetHandle());
      t.GrantLicence(0);
      return t.GetHandle();
    };
  };
  // A foreign town with or without the player's office and licence.
  auto foreign = [this](bool office, bool licence) {
    return [this, office, licence] {
      CStadt& t = world.AddPlotTown(30);
      if (office) CreateKontor(player, t.GetHandle());
      if (licence) t.GrantLicence(0);
      return t.GetHandle();
    };
  };
  // In the cases shown, help text 00 goes with a town where the player has no office and 01 with
  // one where he has.
  const SCase cases[] = {
      {"three goods", goods(0b1000100010), 2, {1, 5, 9}, {}, "IDCV_BMU_HELP_TEXT_01"},
      {"seven goods", goods(0b1101011010110), 2, {1, 2, 4, 6, 7}, {}, "IDCV_BMU_HELP_TEXT_01"},
      {"licence without office", [this] {
         // A licence without an office: only the warehouse stays usable in category 1.
         CStadt& t = world.AddPlotTown(30);
         t.GrantLicence(0);
         return t.GetHandle();
       },
       1, {kWarehouse, kFirstResidential, kHospital, kSchool, kTree}, {kFirstResidential, kHospital, kSchool, kTree},
       "IDCV_BMU_HELP_TEXT_00"},
      {"foreign town, neither", foreign(false, false), 3, {kPlaza, kShipyard, kTavern, kChurch},
       {kPlaza, kShipyard, kTavern, kChurch}, "IDCV_BMU_HELP_TEXT_00"},
      {"foreign town, office only", foreign(true, false), 3, {kPlaza, kShipyard, kTavern, kChurch},
       {kPlaza, kShipyard, kTavern, kChurch}, "IDCV_BMU_HELP_TEXT_01"},
      {"foreign town, both", foreign(true, true), 3, {kPlaza}, {}, "IDCV_BMU_HELP_TEXT_01"},
      {"own town", [this] {
         // Marking the fixture's town as founded adds the cannon tower to category 3 and greys
         // nothing.
         Town().SetStateBits(NTownState::kFounded);
         return town;
       },
       3, {kPlaza, kShipyard, kTavern, kChurch, kCannonTower}, {}, "IDCV_BMU_HELP_TEXT_01"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The town factory runs here, so every case gets a fresh town.
    Open(c.town(), c.category);
    EXPECT_EQ(Listed(), c.listed);
    EXPECT_EQ(Greyed(), c.greyed);
    // Buttons past the listed ones must be disabled as well as hidden.
    for (int i = int(c.listed.size()); i < CBauMenu::kButtons; ++i) EXPECT_FALSE(menu.Button(i)->IsEnabled()) << i;
    EXPECT_EQ(Text("BMU_Caption"), Keyed(c.category == 2 ? "IDCV_BMU_BETRIEBE"
                                           : c.category == 1 ? "IDCV_BMU_GEBAEUDE"
                                                             : "IDCV_BMU_SONDERGEBAEUDE"));
    EXPECT_TRUE(menu.HelpScreen()->IsVisible());
    EXPECT_EQ(Control<NPlexa::CTextBoxEx>("BMI_Help")->Text(), Keyed(c.help));
    // A category the window does not have changes nothing.
    menu.SetCategory(7);
    EXPECT_EQ(menu.GetCategory(), c.category);
    EXPECT_EQ(Listed(), c.listed);
    // Closed each round so the next Open sets the screen up afresh.
    menu.Close();
  }
}

// One warehouse or tree is selected under set money and bricks, and every figure, warning and the
// total on the information panel is checked.
TEST_F(BuildMenuTest, TheInformationPanelShowsFiguresWarningsAndTheTotal) {
  struct SCase {
    const char* what;
    uint8_t type;
    int32_t cash;
    int16_t bricks;  // bricks the town sells
    bool bricksWarning, moneyWarning, placing;
  };
  const SCase cases[] = {
      {"affordable", kWarehouse, 500000, 200, false, false, true},
      {"the town lacks bricks", kWarehouse, 500000, 0, true, false, false},
      {"too dear", kWarehouse, 100, 200, false, true, false},
      {"a tree needs no materials", kTree, 500000, 200, false, false, true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Alters by the difference so the town holds exactly c.bricks: with 200 in stock and 0 wanted
    // it alters by -200.
    Town().AlterGoods(NGoods::LEHMZIEGEL, c.bricks - Town().GetGoods().GetUnits(NGoods::LEHMZIEGEL));
    Cash(c.cash);
    Open(town, 1);
    Select(c.type);
    // The costs of whichever button the click selected.
    const CBaukosten& k = menu.Costs(menu.GetSelectedIndex());
    // Placement starts only when nothing warns: missing bricks or too little money both leave it
    // off.
    EXPECT_EQ(menu.IsPlacing(), c.placing);
    EXPECT_EQ(view->IsPlacing(), c.placing);
    EXPECT_FALSE(menu.HelpScreen()->IsVisible());
    EXPECT_TRUE(menu.InfoScreen()->IsVisible());
    EXPECT_EQ(Text("BMU_Caption"), Keyed(CBauMenu::Row(c.type).name));
    EXPECT_EQ(Text("BMU_Stuff_08"), Keyed("IDCV_LAGER"));
    // Needed amounts and the building's cost are numbers even at 0; the rest says "empty".
    EXPECT_EQ(Text("BMU_Ziegel_vorhanden"), FormatBarrels(GetBricks(c.type), false));
    EXPECT_EQ(Text("BMU_Holz_vorhanden"), FormatBarrels(GetWood(c.type), false));
    EXPECT_EQ(Text("BMU_Baukosten"), FormatGold(GetGold(c.type), false));
    EXPECT_EQ(Text("BMU_Ziegel_Lager"), Empty());
    EXPECT_EQ(Text("BMU_Holz_Lager"), Empty());
    // A zero amount or price shows the empty text rather than a number.
    EXPECT_EQ(Text("BMU_Ziegel_Stadt"), k.bricksToBuy ? FormatBarrels(k.bricksToBuy, false) : Empty());
    EXPECT_EQ(Text("BMU_Holz_Kaufpreis"), k.woodPrice ? FormatGold(k.woodPrice, false) : Empty());
    if (c.type == kTree) {
      EXPECT_EQ(Text("BMU_Holz_Stadt"), Empty());
    }
    EXPECT_EQ(Shown("BMU_Warn_00"), c.bricksWarning);
    EXPECT_FALSE(Shown("BMU_Warn_01"));
    EXPECT_EQ(Shown("BMU_Warn_02"), c.moneyWarning);
    // With too few bricks the total is not shown; with too little money it is shown in the dear
    // colour.
    EXPECT_EQ(Text("BMU_Gesamt"), c.bricksWarning ? Empty() : FormatGold(int32_t(k.GetTotal()), false));
    EXPECT_EQ(Control<NPlexa::CTextBoxEx>("BMU_Gesamt")->GetColor(),
              c.moneyWarning ? CBauMenu::kTotalTooDear : CBauMenu::kTotalColour);
    menu.Close();
  }
}

// Placement follows the selection: it starts, moves on to another building and ends on a cancel or
// a change of category.
TEST_F(BuildMenuTest, TheSelectionDrivesTheTownViewsPlacement) {
  Open(town, 1);
  EXPECT_EQ(menu.GetSelectedBuildingType(), CBauMenu::kNoSelection);
  // With nothing selected there is no placement to cancel, so it reports false.
  EXPECT_FALSE(menu.CancelPlacing());
  Select(kWarehouse);
  EXPECT_EQ(menu.GetSelectedBuildingType(), kWarehouse);
  EXPECT_TRUE(menu.HoldsControls());
  EXPECT_EQ(view->GetPlacementType(), GetObjectOfType(kWarehouse));
  // The two menu handles are the town's value and the selected type, matching the last two values
  // of the recorded event.
  EXPECT_EQ(menu.GetMenuHandle(0), int32_t(town.GetValue()));
  EXPECT_EQ(menu.GetMenuHandle(1), kWarehouse);
  ASSERT_FALSE(gamemenu::Events().empty());
  EXPECT_EQ(gamemenu::Events().back(), gamemenu::Event(18, 14, true, int32_t(town.GetValue()), kWarehouse));
  // Another building while placing moves the view on to it.
  Select(kFirstResidential);
  EXPECT_EQ(view->GetPlacementType(), GetObjectOfType(kFirstResidential));
  EXPECT_TRUE(view->IsPlacing());
  // A close request while placing ends placement and brings the help back.
  EXPECT_TRUE(menu.CancelPlacing());
  EXPECT_FALSE(view->IsPlacing());
  EXPECT_FALSE(menu.HoldsControls());
  EXPECT_EQ(menu.GetSelectedBuildingType(), CBauMenu::kNoSelection);
  EXPECT_TRUE(menu.HelpScreen()->IsVisible());
  // A new category ends placement too.
  Select(kSchool);
  ASSERT_TRUE(view->IsPlacing());
  // Switching category ends the school's placement.
  menu.SetCategory(3);
  EXPECT_FALSE(view->IsPlacing());
}

// The town's changed signal makes the menu check its selection again: a school that now exists
// cannot stay selected.
TEST_F(BuildMenuTest, ASchoolFinishedWhileSelectedDropsTheSelection) {
  Open(town, 1);
  Select(kSchool);
  ASSERT_TRUE(menu.IsPlacing());
  // Setting the bit alone does nothing; the menu learns of it only when the signal is emitted.
  Town().SetStateBits(NTownState::kSchoolPlaced);
  Town().GetChangedSignal().emit();
  EXPECT_FALSE(menu.IsPlacing());
  EXPECT_FALSE(view->IsPlacing());
  EXPECT_EQ(menu.GetSelectedBuildingType(), CBauMenu::kNoSelection);
  EXPECT_TRUE(menu.HelpScreen()->IsVisible());
  EXPECT_FALSE(Shown("BMU_Hl"));
  EXPECT_FALSE(menu.Button(IndexOf(kSchool))->IsEnabled());
  // The menu's own listener went; others on the town's signal stay.
  int others = 0;
  // A listener connected after the menu dropped its own must still be called once.
  Town().GetChangedSignal().connect([&others] { ++others; });
  Town().GetChangedSignal().emit();
  EXPECT_EQ(others, 1);
}

// Each placement pays the price shown at that moment, and placement ends once the money no longer
// covers the next building.
TEST_F(BuildMenuTest, WarehousesArePlacedOneAfterAnotherUntilTheMoneyRunsOut) {
  Open(town, 1);
  Select(kWarehouse);
  const int64_t total = menu.Costs(menu.GetSelectedIndex()).GetTotal();
  ASSERT_GT(total, 0);
  // Money for two warehouses; the second is dearer as the town's stock runs low.
  Cash(int32_t(total * 5 / 2));
  // Update lets the menu see the new money before placement is checked.
  menu.Update();
  ASSERT_TRUE(menu.IsPlacing());
  const size_t before = Town().GetHouseList().GetHandles().size();
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    const int32_t money = player.Get()->GetMoney();
    // Read before each build, since the price rises as the town's stock runs low.
    const int64_t price = menu.Costs(menu.GetSelectedIndex()).GetTotal();
    uint8_t row = 0, column = 0;
    // A cell is sought afresh each time, as the previous warehouse now fills one.
    ASSERT_TRUE(FreeCell(kWarehouse, row, column));
    // The town view's click: the house map's (row, column).
    Town().PlayerBuild(GetObjectOfType(kWarehouse), row, column);
    EXPECT_EQ(Town().GetHouseList().GetHandles().size(), before + size_t(n));
    // Exactly the price read before the build is taken.
    EXPECT_EQ(player.Get()->GetMoney(), money - price);
  }
  // What is left does not pay for a third: placement ends, the selection and its warning stay.
  EXPECT_FALSE(menu.IsPlacing());
  EXPECT_FALSE(view->IsPlacing());
  // The selection stays after placement ends, so the money warning stays visible.
  EXPECT_EQ(menu.GetSelectedBuildingType(), kWarehouse);
  EXPECT_TRUE(Shown("BMU_Warn_02"));
}
