// A discovered pirates' hideout on the chart, drawn under the offscreen driver: the island's
// discovery puts its hideout button over the sea, a click on it sends the selected convoy
// there, and its destruction takes the button away. With CORVALA_SCREENSHOT_DIR set the
// picture is written there as pirate-hideout.png.

#include <cstdlib>

#include "SeaChartWorld.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Towns/PiratesIsland.h"
#include "Simulation/Towns/PiratesIslands.h"
#include "plexa/Button.h"

namespace {
using NPlexa::CPoint;

class SeaChartHideoutScreenTest : public SeaChartDrawTest {
 protected:
  void TearDown() override {
    GetWelt().Islands().Clear();
    PiratesIslands_Disconnect();
    NestTableA().Clear();
    NestTableB().Clear();
    SeaChartDrawTest::TearDown();
  }
};
}  // namespace

TEST_F(SeaChartHideoutScreenTest, DiscoveredHideoutShowsAndTakesOrders) {
  PiratesIslands_Connect();
  const CMapPos h = home.Get()->GetPos();
  const CMapPos at(int16_t(h.x + 160), int16_t(h.y + 60));
  NestTableA().Add(at, 2);
  NestTableB().Add(CMapPos(int16_t(at.x + 8), at.y), 0);
  const CIslandHandle island = CIslandHandle::GetTable()->Insert();
  island.Get()->Setup(CStadtHandle(), 0, 255);
  screen->SetViewMode(CGameScreen::VIEW_CHART);
  CSeaChartScreen& page = *screen->GetSeaChartPage();
  page.CenterOn(h.x, h.y);
  const auto before = Draw();
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(page.TownLayer.Find(int32_t(island.GetValue())), nullptr);

  island.Get()->Discover();
  auto* hideout = dynamic_cast<NPlexa::CButton*>(page.TownLayer.Find(int32_t(island.GetValue())));
  ASSERT_NE(hideout, nullptr);
  // A second discovery keeps the one button.
  island.Get()->Discover();
  EXPECT_EQ(page.TownLayer.Find(int32_t(island.GetValue())), hideout);

  const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
  const auto after = Draw(dir && *dir ? std::string(dir) + "/pirate-hideout.png" : "");
  ASSERT_NE(after, nullptr);
  ASSERT_TRUE(hideout->IsVisible());
  // The button's picture covers the sea where the hideout lies.
  const CPoint p = hideout->AbsPos();
  int changed = 0;
  for (int y = p.y; y < p.y + hideout->Height(); ++y)
    for (int x = p.x; x < p.x + hideout->Width(); ++x)
      if (x >= 0 && y >= 0 && x < int(after->Width()) && y < int(after->Height()))
        changed += after->At(x, y) != before->At(x, y) ? 1 : 0;
  EXPECT_GT(changed, hideout->Width() * hideout->Height() / 4);

  // Its click sends the selected convoy to the island; Ctrl lays a way-point there instead.
  Select({own1});
  hideout->SignalClicked().emit();
  const std::vector<SOrder> orders = New();
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(std::get<0>(orders[0]), 0);
  EXPECT_EQ(std::get<1>(orders[0]), own1.GetValue());
  EXPECT_EQ(std::get<3>(orders[0]), island.Get()->GetPos().x);
  EXPECT_EQ(std::get<4>(orders[0]), island.Get()->GetPos().y);
  // No order for an island that is gone; the destroyed island loses its button.
  island.Get()->Destroy();
  EXPECT_EQ(page.TownLayer.Find(int32_t(island.GetValue())), nullptr);
  screen->OrderToIsland(island);
  EXPECT_EQ(New().size(), 1u);
}
