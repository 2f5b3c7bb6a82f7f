// The marker layers of the chart: keys, placement against the view, hit collection, and the
// frame pass that shows, hides, raises and orders the markers.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Frontend2D/Drawables/MapMarkerList.h"
#include "InterfaceFixture.h"

using NPlexa::CDrawable;
using NPlexa::CPoint;
using NPlexa::CRect;

namespace {
class MapMarkerListTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    chart = Load("CScreen Chart 0 0 1024 768");
    ASSERT_NE(chart, nullptr);
  }
  // A 16 x 16 marker on the chart.
  CDrawable* Marker(const std::string& name, int w = 16, int h = 16) {
    auto* d = new CDrawable(name, chart);
    d->SetSize(w, h);
    d->Create();
    return d;
  }
  size_t IndexOf(const CDrawable* d) const {
    const auto& c = chart->Children();
    // Position of d among the chart's children, or the child count when d is not a child, since
    // std::find then returns end().
    return size_t(std::find(c.begin(), c.end(), d) - c.begin());
  }
  CDrawable* chart = nullptr;
  CMapMarkerList list;
};
}  // namespace

TEST_F(MapMarkerListTest, KeysAreUniqueExceptZeroAndANullDrawableIsRefused) {
  CDrawable* a = Marker("A");
  CDrawable* b = Marker("B");
  // Key 7 is taken by the first Add, so the second Add with the same key fails and Find(7) still
  // returns a.
  EXPECT_TRUE(list.Add(7, a, CPoint{10, 10}, CPoint{}));
  EXPECT_FALSE(list.Add(7, b, CPoint{20, 20}, CPoint{}));
  EXPECT_EQ(list.Find(7), a);
  EXPECT_EQ(list.Count(), 1u);
  // Key zero is exempt from the uniqueness check, so two entries may share it.
  EXPECT_TRUE(list.Add(0, b, CPoint{}, CPoint{}));
  EXPECT_TRUE(list.Add(0, Marker("C"), CPoint{}, CPoint{}));
  EXPECT_EQ(list.Count(), 3u);
  // A null drawable is refused whatever its key: the list could never show or destroy it.
  EXPECT_FALSE(list.Add(0, nullptr, CPoint{}, CPoint{}));
  EXPECT_FALSE(list.Add(9, nullptr, CPoint{}, CPoint{}));
  EXPECT_EQ(list.Count(), 3u);
  ASSERT_NE(list.GetEntry(0), nullptr);
  // A fresh entry starts with order -1.
  EXPECT_EQ(list.GetEntry(0)->order, -1);
  EXPECT_EQ(list.GetEntry(3), nullptr);
}

TEST_F(MapMarkerListTest, RemoveHandsTheDrawableBackAndClearDestroysIt) {
  CDrawable* a = Marker("A");
  CDrawable* b = Marker("B");
  list.Add(1, a, CPoint{}, CPoint{});
  list.Add(2, b, CPoint{}, CPoint{});
  EXPECT_EQ(list.Remove(99), nullptr);
  EXPECT_EQ(list.Count(), 2u);
  // Remove takes the entry out and hands its drawable back without destroying it, so the test
  // destroys a itself at the end.
  EXPECT_EQ(list.Remove(1), a);
  EXPECT_EQ(list.GetEntry(0)->key, 2);
  EXPECT_EQ(Window().FindDrawable("A", 0), a);  // not destroyed
  // Clear, unlike Remove, destroys the drawables still listed, so B can no longer be found in the
  // window.
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(Window().FindDrawable("B", 0), nullptr);
  a->Destroy();
}

TEST_F(MapMarkerListTest, MarkersStandAtTheirMapPositionsAgainstTheView) {
  CDrawable* a = Marker("A");
  list.m_origin = CPoint{0, 26};
  // The rect is given as top, left, bottom, right: the view's top-left is map point (100, 50).
  list.SetView(CRect{50, 100, 818, 1124});
  list.Add(1, a, CPoint{100, 50}, CPoint{8, 8});
  // The position is the map point less the view's top-left, less the hot spot, plus m_origin. For
  // x that is 100 - 100 - 8 + 0 = -8, and for y 50 - 50 - 8 + 26 = 18.
  EXPECT_EQ(a->Pos(), (CPoint{-8, 18}));
  list.SetViewRect(CRect{0, 0, 768, 1024});
  // SetViewRect moves the view and places the marker again at once: 100 - 0 - 8 = 92 and 50 - 0 -
  // 8 + 26 = 68.
  EXPECT_EQ(a->Pos(), (CPoint{92, 68}));
  list.Move(1, CPoint{300, 200}, CPoint{0, 0});
  EXPECT_EQ(a->Pos(), (CPoint{300, 226}));
  list.Move(5, CPoint{1, 1}, CPoint{});  // an absent key changes nothing
  EXPECT_EQ(a->Pos(), (CPoint{300, 226}));
}

TEST_F(MapMarkerListTest, OnlyEnabledMarkersAreHitButRemoveFindsDisabledOnes) {
  CDrawable* a = Marker("A");
  CDrawable* b = Marker("B");
  list.Add(1, a, CPoint{100, 100}, CPoint{});
  list.Add(2, b, CPoint{108, 108}, CPoint{});
  std::vector<CMapMarkerEntry*> hits;
  // The area of a spans 100 to 116 and the area of b spans 108 to 124, so both contain (110, 110).
  // Hits come back in the order the markers were added.
  list.CollectAt(CPoint{110, 110}, hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0]->key, 1);
  hits.clear();
  list.CollectAt(CPoint{116, 116}, hits);  // the edges count
  EXPECT_EQ(hits.size(), 2u);
  // Disabling a marker hides it at once and drops it from hit collection, though it stays in the
  // list.
  list.SetEnabled(1, false);
  EXPECT_FALSE(a->IsVisible());
  hits.clear();
  list.CollectAt(CPoint{110, 110}, hits);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0]->key, 2);
  EXPECT_EQ(list.Remove(1), a);
  a->Destroy();
}

TEST_F(MapMarkerListTest, TheFramePassCullsRaisesAndReportsMarkersInView) {
  list.SetView(CRect{0, 0, 768, 1024});
  CDrawable* inside = Marker("In");
  CDrawable* edge = Marker("Edge");
  CDrawable* outside = Marker("Out");
  CDrawable* disabled = Marker("Off");
  list.Add(1, inside, CPoint{500, 300}, CPoint{});
  // The view is 1024 x 768, so the last pixel column and row still count as inside, while x 1024
  // falls outside.
  list.Add(2, edge, CPoint{1023, 767}, CPoint{});  // one pixel each way inside
  list.Add(3, outside, CPoint{1024, 300}, CPoint{});
  list.Add(4, disabled, CPoint{10, 10}, CPoint{});
  list.SetEnabled(4, false);
  std::vector<int32_t> told;
  list.SignalInView().connect([&](int32_t key, CDrawable*) { told.push_back(key); });
  list.Update();
  EXPECT_TRUE(inside->IsVisible());
  EXPECT_TRUE(edge->IsVisible());
  EXPECT_FALSE(outside->IsVisible());
  EXPECT_FALSE(disabled->IsVisible());  // left alone by the pass
  EXPECT_EQ(told, (std::vector<int32_t>{1, 2}));

  // With culling off, the pass shows the outside marker too. The raise still leaves the edge
  // marker on top, as the last marker that lies in view.
  list.m_bCull = false;
  list.m_bToFront = true;
  list.Update();
  EXPECT_TRUE(outside->IsVisible());
  EXPECT_EQ(IndexOf(edge), chart->Children().size() - 1);
  list.m_bToFront = false;
  // Sending to the back in list order leaves the last one sent first: edge at index 0, then
  // inside.
  list.m_bToBack = true;
  list.Update();
  EXPECT_EQ(IndexOf(edge), 0u);
  EXPECT_EQ(IndexOf(inside), 1u);

  // A slot that removes markers ends the pass without touching them.
  list.SignalInView().connect([&](int32_t key, CDrawable*) {
    // The slot clears the list while the pass is still running, and the pass must then stop
    // without reading the destroyed entries.
    if (key == 1) list.Clear();
  });
  list.Update();
  EXPECT_EQ(list.Count(), 0u);
}

TEST_F(MapMarkerListTest, DepthSortDrawsNorthToSouthThenByOrderThenWestToEast) {
  list.SetView(CRect{0, 0, 768, 1024});
  list.m_bDepthSort = true;
  struct SCase {
    const char* name;
    CPoint at;
  };
  // Added in a jumbled order; expected order: b (y 100), c (y 200, x 50), a (y 200, x 300), d.
  const SCase cases[] = {{"a", {300, 200}}, {"d", {10, 400}}, {"b", {600, 100}}, {"c", {50, 200}}};
  std::vector<CDrawable*> ds;
  for (int i = 0; i < 4; ++i) {
    ds.push_back(Marker(cases[i].name));
    list.Add(i + 1, ds.back(), cases[i].at, CPoint{});
  }
  CDrawable* off = Marker("off");
  // A marker outside the view is left out of the depth sort.
  list.Add(9, off, CPoint{2000, 0}, CPoint{});
  list.Update();
  const size_t a = IndexOf(ds[0]), d = IndexOf(ds[1]), b = IndexOf(ds[2]), c = IndexOf(ds[3]);
  EXPECT_LT(b, c);
  EXPECT_LT(c, a);
  EXPECT_LT(a, d);
  // In order already: a second pass moves nothing.
  const std::vector<NPlexa::CObject*> before = chart->Children();
  list.Update();
  EXPECT_EQ(chart->Children(), before);
}

TEST_F(MapMarkerListTest, ADrawableThatGoesFirstLeavesAnEmptyMarker) {
  CDrawable* a = Marker("A");
  list.Add(1, a, CPoint{}, CPoint{});
  // The list notices that its drawable is gone: the entry stays, but Find, the frame pass and hit
  // collection all skip it.
  a->Destroy();
  EXPECT_EQ(list.Find(1), nullptr);
  list.Update();
  std::vector<CMapMarkerEntry*> hits;
  list.CollectAt(CPoint{0, 0}, hits);
  EXPECT_TRUE(hits.empty());
  // Reset empties the list and also restores its settings, turning culling back on and clearing
  // the view.
  list.Reset();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_TRUE(list.m_bCull);
  EXPECT_EQ(list.View(), CRect{});
}
