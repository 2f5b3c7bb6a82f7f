// The business page of the player's rum distillery and the palace of his own town, drawn under
// the offscreen driver on the game's own screens over a world of real buildings. With
// CORVALA_SCREENSHOT_DIR set the picture is written there as town-pages.png (docs/screens/
// keeps the one the project shows).

#include <cstdlib>
#include <optional>

#include "Frontend2D/Drawables/StaticEx.h"
#include "Frontend2D/Screens/Buildings/BetriebInfo.h"
#include "Frontend2D/Screens/Buildings/SpielerPalast.h"
#include "Simulation/Towns/BuildingTypes.h"
#include "Simulation/Towns/TownFlags.h"
#include "TownPagesFixture.h"

namespace {
bool Parchment(uint32_t c) {
  const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
  return r > 150 && r >= g && g >= b;
}
bool Ink(uint32_t c) { return ((c >> 16) & 0xFF) < 110 && ((c >> 8) & 0xFF) < 110 && (c & 0xFF) < 110; }

// The town pages need the engine: the fixture's window with an offscreen device.
class TownPagesDrawTest : public TownPagesTest {
 protected:
  void SetUp() override {
    engine.emplace(kWidth, kHeight);
    ASSERT_TRUE(engine->Ready());
    TownPagesTest::SetUp();
  }
  void TearDown() override {
    business.Close();
    palace.Close();
    frame.Close();
    TownPagesTest::TearDown();
    engine.reset();
  }
  int InkIn(const NYor::CImage& shot, const NPlexa::CRect& r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Ink(shot.At(x, y));
    return n;
  }

  std::optional<OffscreenEngine> engine;
  CBaseControl frame;
  CSpielerPalast palace;
  CBetriebInfo business;
};
}  // namespace

TEST_F(TownPagesDrawTest, TheBusinessPageAndThePalaceOfTheOwnTown) {
  CStadt& own = Town();
  own.SetStateBits(NTownState::kFounded);
  own.InitRegion(0, 0, (1u << NGoods::ZUCKER) | (1u << NGoods::RUM) | (1u << NGoods::TABAK));
  world.SetPeople(own, 900);
  own.SetSoldiers(60);
  for (int i = 0; i < 2; ++i) Build(player, NBuildings::kFirstResidential);
  const CHouseHandle distillery = Build(player, NGoods::RUM);
  Build(player, NGoods::RUM);
  Build(player, NGoods::ZUCKER);
  ASSERT_TRUE(own.GetHouseList().Get(distillery));
  CKontor& office = Office(player);
  uint32_t residents = 180, workers = 60;
  office.AddResidents(residents, 1, 1);
  office.DistributeWorkers(workers, 1, 1);
  office.GetStore().AlterUnits(NGoods::RUM, 24);
  office.GetStore().AlterUnits(NGoods::ZUCKER, 9);
  office.GetStore().SetDailyProduction(NGoods::RUM, 3 * 19200 + 9600);
  // The palace in the tab window's frame; the business page where the control interface stands.
  frame.SetupFromFile(nullptr, "INTERFACE_TAB_WINDOW_800x600.screen");
  frame.SetPos(60, 150);
  palace.Setup(nullptr);
  palace.SetPos(60, 150);
  palace.SetTown(town);
  business.SetBuilding(0, town, player, distillery, NGoods::RUM);
  business.Setup(nullptr);
  business.SetPos(60, 600);
  const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
  std::unique_ptr<NYor::CImage> shot;
  for (int i = 0; i < 3; ++i) {
    now += 40;
    palace.Update();
    business.Update();
    engine->Frame(*client, 0xFF1B2A36);
  }
  shot = engine->Snapshot(dir && *dir ? std::string(dir) + "/town-pages.png" : "");
  ASSERT_TRUE(shot);
  // Parchment under both, with writing in the captions and the figures.
  EXPECT_TRUE(Parchment(shot->At(60 + 20, 150 + 380))) << std::hex << shot->At(80, 530);
  EXPECT_TRUE(Parchment(shot->At(60 + 10, 600 + 60))) << std::hex << shot->At(70, 660);
  for (const char* text : {"PAL_Caption", "PAL_IcnValue_01", "PAL_Kosten_03", "BIO_Caption", "BIO_Ware1Info", "BIO_KostenTxt"})
    EXPECT_GT(InkIn(*shot, Control(text)->AbsRect()), 8) << text;
  // The town makes three goods: three production lines; the two the player's office makes show
  // their symbols in full colour, the third faint over the parchment.
  ASSERT_EQ(palace.Lines().size(), 3u);
  for (const CSpielerPalast::SLine& line : palace.Lines()) {
    const NPlexa::CRect r = line.icon->AbsRect();
    int strong = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) strong += !Parchment(shot->At(x, y));
    const bool made = line.goods != NGoods::TABAK;
    if (made)
      EXPECT_GT(strong, 200) << int(line.goods);
    else
      EXPECT_LT(strong, 200) << int(line.goods);
  }
  // The product's symbol and the raw material's.
  for (const char* icon : {"BIO_Ware1", "BIO_Ware2"}) {
    const NPlexa::CRect r = Control(icon)->AbsRect();
    int drawn = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) drawn += !Parchment(shot->At(x, y));
    EXPECT_GT(drawn, 100) << icon;
  }
}
