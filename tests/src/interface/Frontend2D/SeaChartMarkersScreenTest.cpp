// The chart's markers drawn under the offscreen driver: known towns with their names, anchor
// and status icons, the player's convoy in its blue box with the selector, foreign convoys in
// hostile boxes, a route's dots and buoy and the hover frame. With CORVALA_SCREENSHOT_DIR set
// the picture is written there as sea-chart-markers.png.

#include <cstdlib>

#include "Frontend2D/Drawables/SeekarteRoute.h"
#include "Frontend2D/Drawables/SeekarteSchiff.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "SeaChartWorld.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Towns/TownSignals.h"

namespace {
using NPlexa::CPoint;

class SeaChartMarkersScreenTest : public SeaChartDrawTest {
 protected:
  static int Red(uint32_t c) { return int(c >> 16) & 0xFF; }
  static int Green(uint32_t c) { return int(c >> 8) & 0xFF; }
  static int Blue(uint32_t c) { return int(c) & 0xFF; }
};
}  // namespace

TEST_F(SeaChartMarkersScreenTest, MarkersOverTheChart) {
  CSeaChartScreen& page = *screen->GetSeaChartPage();
  // Both towns known: their markers show their size, the anchor counts the player's convoys.
  for (CStadtHandle t : {home, other}) {
    t.Get()->SetStateBits(NTownState::kKnown | NTownState::kPlague);
    GetTownChangedSignal().emit(t);
  }
  page.SetTownAnchorCount(home, 2);
  screen->SetViewMode(CGameScreen::VIEW_CHART);
  const CMapPos h = home.Get()->GetPos();
  page.CenterOn(h.x, h.y);
  // The player's convoy sailing out, selected; a foreign one nearby with a route to open sea.
  ASSERT_TRUE(own1.Get()->SailTo(CMapPos(int16_t(h.x + 200), int16_t(h.y - 120))));
  own1.Get()->MarkVisible();
  selection->SelectConvoy(own1);
  page.AddShipMarker(own1, true);
  CKonvoi& raider = world->AddSeaConvoy(4, 1, CMapPos(int16_t(h.x + 140), int16_t(h.y + 90)), {5});
  raider.MarkVisible();
  raider.SetCourseTo(CMapPos(int16_t(h.x + 300), int16_t(h.y + 160)));
  page.AddShipMarker(raider.GetHandle(), false);
  page.AddRoute(raider.GetHandle());
  CSeekarteSchiff* hovered = page.FindShipMarker(raider.GetHandle());
  ASSERT_NE(hovered, nullptr);
  hovered->m_bHover = true;

  const char* dir = std::getenv("CORVALA_SCREENSHOT_DIR");
  const auto image = Draw(dir && *dir ? std::string(dir) + "/sea-chart-markers.png" : "");
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->Width(), kWidth);

  // The player's box is filled blue.
  CSeekarteSchiff* own = page.FindShipMarker(own1);
  ASSERT_NE(own, nullptr);
  ASSERT_TRUE(own->IsVisible());
  const CPoint ownBox = own->AbsPos() + CPoint{own->BoxRect().left + 4, own->BoxRect().top + 20};
  const uint32_t blue = image->At(ownBox.x, ownBox.y);
  EXPECT_GT(Blue(blue), Red(blue) + 40) << std::hex << blue;
  // The hover frame is cyan, along the box's top edge.
  const CPoint frame = hovered->AbsPos() + CPoint{hovered->BoxRect().left + 10, hovered->BoxRect().top + 2};
  const uint32_t cyan = image->At(frame.x, frame.y);
  EXPECT_GT(Green(cyan), 180) << std::hex << cyan;
  EXPECT_GT(Blue(cyan), 180) << std::hex << cyan;
  EXPECT_LT(Red(cyan), 100) << std::hex << cyan;
  // The route's dots: light centres along the course.
  auto* route = static_cast<CSeekarteRoute*>(page.RouteLayer.Find(int32_t(raider.GetHandle().GetValue())));
  ASSERT_NE(route, nullptr);
  ASSERT_GE(route->MarkerPoints().size(), 3u);
  const CPoint dot = route->AbsPos() + route->MarkerPoints()[1];
  const uint32_t light = image->At(dot.x, dot.y);
  EXPECT_GT(Red(light) + Green(light) + Blue(light), 600) << std::hex << light;
  // The town's name is written over the chart in its cream colour somewhere around the town.
  CSeekarteStadt* town = page.FindTownMarker(home);
  ASSERT_NE(town, nullptr);
  EXPECT_TRUE(town->IsVisible());
  EXPECT_EQ(town->GetEventKind(), 2);
  int cream = 0;
  const CPoint name = town->AbsPos() + town->NamePos();
  for (int x = name.x; x < name.x + 80; ++x)
    for (int y = name.y - 14; y < name.y; ++y) {
      const uint32_t c = image->At(x, y);
      cream += Red(c) > 230 && Green(c) > 200 && Blue(c) > 150 && Blue(c) < 200 ? 1 : 0;
    }
  EXPECT_GT(cream, 20);
  // The status row packs: the missing goods first, the plague right after them.
  EXPECT_EQ(town->GoodsPos(), (town->AnchorPos() + CPoint{35, 5}));
  EXPECT_EQ(town->EventPos(), (town->GoodsPos() + CPoint{14, 0}));
  // Ship counts of one and two digits are centred differently in their slot.
  EXPECT_NE(CSeekarteSchiff::CountOffset(7).x, CSeekarteSchiff::CountOffset(12).x);
}
