// The sea-battle view drawn for real under the offscreen driver (Mesa's software renderer): a
// battle of the player's two ships against two pirates in the middle of the arena, its pixels
// checked: the sea, the hulls where ScreenPosOfShip puts them, the reflection, the commanded
// ship's range ring, the balls and the smoke of a broadside, and the water and the particles
// moving from one 40 ms frame to the next.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <vector>

#include "Base/ExtLoader.h"
#include "Frontend2D/SeaBattle/SeaBattleView.h"
#include "SeaBattle/SeaBattleSeams.h"
#include "Simulation/Battles/BattleConst.h"
#include "Simulation/Options.h"
#include "support/EngineDevice.h"
#include "support/SeaBattleWorld.h"
#include "vlkext/Features.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768, kAreaHeight = 608;
constexpr float kPi = std::numbers::pi_v<float>;

int Red(uint32_t c) { return (c >> 16) & 0xFF; }
int Green(uint32_t c) { return (c >> 8) & 0xFF; }
int Blue(uint32_t c) { return c & 0xFF; }
int Distance(uint32_t a, uint32_t b) {
  return std::abs(Red(a) - Red(b)) + std::abs(Green(a) - Green(b)) + std::abs(Blue(a) - Blue(b));
}

class SeaBattleViewPicture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The options' defaults (reflection on), whatever the machine's own settings say.
    setenv("XDG_CONFIG_HOME", "/nonexistent-sea-battle-view-picture", 1);
    device = std::make_unique<CEngineDevice>(kWidth, kHeight);
    ASSERT_TRUE(device->ready);
    // An extension made by an earlier test without a device offers no features: made anew here.
    DestroyExtLoader();
    CSeaBattleView::SetClockSource([this] { return device->now; });
    GetBattleConstants().Load();
    world = std::make_unique<CConvoyWorld>();
    const CHaendlerHandle player = world->AddPlayer().GetHandle();
    const CStadtHandle town = world->AddTownAt(0, CMapPos(1700, 450)).GetHandle();
    CKonvoi& mine = BattleFleet(*world, player, town, 2);
    CKonvoi& pirates = BattleFleet(*world, CHaendlerHandle(), town, 2);
    element = &NewSeaBattle(pirates, mine, 10);
    AddConvoyShips(Battle(), mine);
    AddConvoyShips(Battle(), pirates);
    // The commanded ship in the middle heading east, the other three around it.
    const float places[4][3] = {{4000, 4000, kPi / 2}, {3650, 3750, kPi / 2}, {4050, 4300, -kPi / 2}, {4350, 3700, 0}};
    for (uint8_t slot = 0; slot < 4; ++slot) Battle().GetShip(slot)->Body().Place(places[slot][0], places[slot][1], places[slot][2]);
    // The player's second ship escorts (it would wait outside the arena for its command).
    Battle().GetShip(1)->SetState(SEASHIP_ESCORTING);
    Battle().UpdateShipPositions();
  }
  void TearDown() override {
    view.reset();
    world.reset();
    CSeaBattleView::SetClockSource({});
    GetOptions().Settings().waterDetail = 2;
    device.reset();
  }
  CSeaBattle& Battle() { return element->battle; }
  // The view bound to the battle, centred on the commanded ship in the game area.
  void Show(int waterDetail) {
    GetOptions().Settings().waterDetail = static_cast<uint8_t>(waterDetail);
    view = std::make_unique<CSeaBattleView>("SeaBattleView");
    view->SetSize(kWidth, kHeight);
    view->SetViewport(kWidth, kHeight, 0, kAreaHeight);
    view->SetBattle(element->GetHandle());
    view->PlaceCamera(view->MapX(4000), view->MapY(4000) + view->GetCentreOffsetY());
  }
  std::vector<uint32_t> Frame(uint32_t advance = 40) {
    device->now += advance;
    g_pRenderer->BeginScene();
    view->RenderFrame(nullptr);
    g_pRenderer->EndScene();
    return device->Read();
  }
  uint32_t At(const std::vector<uint32_t>& p, NPlexa::CPoint at) const {
    return p[static_cast<size_t>(std::clamp(at.y, 0, kHeight - 1)) * kWidth + std::clamp(at.x, 0, kWidth - 1)];
  }
  // Pixels of a square around the point that differ between two frames by more than a little.
  static int Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, NPlexa::CPoint at, int half,
                     int by = 24) {
    int n = 0;
    for (int y = std::max(0, at.y - half); y < std::min(kHeight, at.y + half); ++y)
      for (int x = std::max(0, at.x - half); x < std::min(kWidth, at.x + half); ++x)
        n += Distance(a[size_t(y) * kWidth + x], b[size_t(y) * kWidth + x]) > by;
    return n;
  }

  std::unique_ptr<CEngineDevice> device;
  std::unique_ptr<CConvoyWorld> world;
  CTestSeaBattle* element = nullptr;
  std::unique_ptr<CSeaBattleView> view;
};

// A hull's painted wood, lit or in shade: far more red than blue.
bool Wood(uint32_t c) { return Red(c) > Blue(c) + 40 && Red(c) > 60; }
bool Light(uint32_t c) { return Red(c) > 190 && Green(c) > 190 && Blue(c) > 150; }

bool Sea(uint32_t c) { return Blue(c) > Red(c) + 30 && Blue(c) > 100; }

TEST_F(SeaBattleViewPicture, TheSeaCoversTheViewMovesEveryStepAndMirrorsTheShipsAtHighDetail) {
  Show(1);
  std::vector<uint32_t> plain;
  for (int i = 0; i < 3; ++i) plain = Frame();
  for (NPlexa::CPoint corner : {NPlexa::CPoint{5, 5}, {kWidth - 5, 5}, {5, kHeight - 5}, {kWidth - 5, kHeight - 5}})
    EXPECT_TRUE(Sea(At(plain, corner))) << corner.x << "," << corner.y << ": " << std::hex << At(plain, corner);
  // High detail: under a ship's hull the water mirrors it, and 40 ms later the waves have moved.
  Show(2);
  std::vector<uint32_t> mirrored, next;
  for (int i = 0; i < 3; ++i) mirrored = Frame();
  next = Frame();
  const NPlexa::CPoint hull = view->ScreenPosOfShip(*Battle().GetShip(3));
  EXPECT_GT(Changed(plain, mirrored, {hull.x, hull.y + 60}, 30), 30);
  EXPECT_GT(Changed(mirrored, next, {200, 150}, 60, 2), 100);
}

// The whitecaps are foam on the water: the same frame drawn with and without them differs by
// lighter specks on the sea, and nowhere by darker ones.
TEST_F(SeaBattleViewPicture, WhitecapsShowAsLighterSpecksOnTheSea) {
  const uint32_t start = device->now;
  const auto picture = [&] {
    device->now = start;
    Show(1);
    std::vector<uint32_t> p;
    for (int i = 0; i < 3; ++i) p = Frame();
    return p;
  };
  const std::vector<uint32_t> foam = picture();
  view.reset();
  DestroyExtLoader();
  GetExtLoader()->EnableFeature(NVlkExt::kFeatureWhitecaps, false);
  const std::vector<uint32_t> plain = picture();
  int lighter = 0, darker = 0;
  for (int y = 0; y < kAreaHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t a = foam[size_t(y) * kWidth + x], b = plain[size_t(y) * kWidth + x];
      if (!Sea(b) || Distance(a, b) <= 12) continue;
      (Red(a) + Green(a) + Blue(a) > Red(b) + Green(b) + Blue(b) ? lighter : darker) += 1;
    }
  EXPECT_GT(lighter, 300);
  EXPECT_LT(darker, lighter / 50 + 1);
}

TEST_F(SeaBattleViewPicture, TheHullsStandWhereTheViewSaysAndOnlyTheCommandedShipHasItsRing) {
  Show(1);
  std::vector<uint32_t> p;
  for (int i = 0; i < 3; ++i) p = Frame();
  for (uint8_t slot = 0; slot < 4; ++slot) {
    const NPlexa::CPoint at = view->ScreenPosOfShip(*Battle().GetShip(slot));
    ASSERT_TRUE(at.x > 0 && at.x < kWidth && at.y > 0 && at.y < kAreaHeight) << int(slot);
    EXPECT_TRUE(Wood(At(p, at))) << int(slot) << ": " << std::hex << At(p, at);
    EXPECT_FALSE(Wood(At(p, {at.x, at.y + 60}))) << int(slot);
  }
  // The ring under the commanded ship's hull, none under the escort's.
  auto ring = [&](uint8_t slot) {
    const NPlexa::CPoint at = view->ScreenPosOfShip(*Battle().GetShip(slot));
    int n = 0;
    for (int y = at.y + 15; y < at.y + 45; ++y)
      for (int x = at.x - 70; x < at.x + 70; ++x) n += Light(At(p, {x, y}));
    return n;
  };
  ASSERT_EQ(Battle().GetShip(0)->GetState(), SEASHIP_PLAYER);
  EXPECT_GT(ring(0), 40);
  EXPECT_LT(ring(1), 5);
}

TEST_F(SeaBattleViewPicture, ABroadsideShowsItsBallsAndSmokeAndTheSmokeMovesFrameByFrame) {
  Show(1);
  // The pirate abeam to starboard, marked by the commanded ship's aim.
  CShipLocal& mine = *Battle().GetShip(0);
  CShipLocal& pirate = *Battle().GetShip(2);
  pirate.Body().Place(4000, 3700, -kPi / 2);
  Battle().UpdateShipPositions();
  std::vector<uint32_t> before;
  for (int i = 0; i < 3; ++i) before = Frame();
  pirate.SetTargetMarked(1);
  mine.Deck().reload[0] = mine.Deck().reload[1] = 0;
  Battle().FirePlayerShip();
  ASSERT_NE(mine.GetCannonDeck().nextCannon[1], CCannonDeck::kIdle);
  std::vector<uint32_t> after, next;
  for (int i = 0; i < 4; ++i) {
    Battle().Step();
    after = Frame();
  }
  EXPECT_GT(Battle().GetBallCount(), 0);
  Battle().Step();
  next = Frame();
  const NPlexa::CPoint side = view->ScreenPosOfShip(mine);
  // Between the two ships: the balls and the smoke that was not there before.
  const NPlexa::CPoint between{side.x, side.y - 60};
  EXPECT_GT(Changed(before, after, between, 60), 200);
  EXPECT_GT(Changed(after, next, between, 60), 50);
  EXPECT_TRUE(device->SavePng(next, BinaryPath("screens/sea-battle-view.png")));
}

}  // namespace
