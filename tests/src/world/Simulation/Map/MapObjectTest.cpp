/*
 * Tests the map list of CMapObject, which keeps every object in one linked list sorted by x around
 * a fixed anchor, stores positions in raw 16.16 form and runs a visibility pass over player
 * convoys, plus save and load. CMark is a bare object that counts its MarkVisible calls and can
 * jump to a new x. CViewers gives the pass a fixed set of viewing objects and can run a hook from
 * inside the pass. Each test resets and re-places the anchor in SetUp and resets it in TearDown,
 * so no test sees the lists of another.
 */
#include <gtest/gtest.h>

#include "support/FakeMissions.h"

#include <functional>
#include <memory>
#include <vector>

#include "NavTestData.h"
#include "Simulation/Map/MapObject.h"
#include "Simulation/Templates/MemStream.h"

namespace {

class CMark : public CMapObject {
 public:
  CMark(int16_t x, int16_t y) { SetPosition(x, y); }
  void OnStorm(CUnwetterHandle, int32_t) override {}
  void MarkVisible() override {
    SetSeen(1);
    ++marks;
  }
  CMoveableMapObject* AsMoveable() override { return nullptr; }
  bool IsKonvoi() const override { return false; }
  void MoveTo(int16_t x) {
    // Builds raw x as the unit shifted up 16 bits with 0x7FFF below it, the same just-below-middle
    // form SetPosition gives (see the raw x check in
    // PositionsSitJustBelowOrAtTheMiddleOfTheirUnit). Raw y is kept, and Resort then moves the
    // object to its new place in the list.
    SetRaw(int32_t(uint32_t(uint16_t(x)) << 16) | 0x7FFF, GetRawY());
    Resort();
  }
  int marks = 0;
};

class CViewers : public IMapViewers {
 public:
  void ForEachPlayerConvoyOnChart(const std::function<void(CMapObject&)>& visit) override {
    // The hook runs before any object is visited, so a test can act from inside a running pass.
    if (during) during();
    for (CMapObject* c : convoys) visit(*c);
  }
  std::vector<CMapObject*> convoys;
  std::function<void()> during;
};

// The objects of the map list from its left end, the anchor included.
std::vector<const CMapObject*> ListOrder() {
  // The anchor sits somewhere in the middle of the list, so the walk goes back to the head before
  // collecting.
  const CMapObject* o = &GetMapListAnchor();
  while (o->GetPrev()) o = o->GetPrev();
  std::vector<const CMapObject*> order;
  for (; o; o = o->GetNext()) order.push_back(o);
  return order;
}

class MapList : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset comes first so the anchor starts with none of the neighbours an earlier test left,
    // then it is placed again.
    GetMapListAnchor().Reset();
    GetMapListAnchor().Place();
  }
  void TearDown() override { GetMapListAnchor().Reset(); }
};

}  // namespace

// From the anchor (x 2432) an insertion walks left and puts equal x after the objects already
// there, which gives first then second. From left (x 100) it walks right and stops before the
// first equal x, so third lands ahead of first.
TEST_F(MapList, EqualXStaysOnTheSideTheSearchCameFrom) {
  CMapObject& anchor = GetMapListAnchor();
  CMark left(100, 0), first(500, 1), second(500, 2), third(500, 3);
  left.InsertIntoList(&anchor);
  first.InsertIntoList(&anchor);
  second.InsertIntoList(&anchor);
  third.InsertIntoList(&left);
  EXPECT_EQ(ListOrder(), (std::vector<const CMapObject*>{&left, &third, &first, &second, &anchor}));

  CMark same(2432, 9);  // the anchor's own x: inserted from the anchor it goes before it
  same.InsertIntoList(&anchor);
  EXPECT_EQ(same.GetNext(), &anchor);
}

TEST_F(MapList, ResortSwapsPastOvertakenNeighboursOnly) {
  // d at x 3000 lies right of the anchor, so the list starts as a, b, c, anchor, d.
  CMark a(100, 0), b(200, 0), c(300, 0), d(3000, 0);
  for (CMark* m : {&a, &b, &c, &d}) m->InsertIntoList(&GetMapListAnchor());
  a.MarkVisible();
  // Moving to 250 overtakes only b, so a swaps with b and no other object moves.
  a.MoveTo(250);
  EXPECT_EQ(ListOrder(), (std::vector<const CMapObject*>{&b, &a, &c, &GetMapListAnchor(), &d}));
  EXPECT_EQ(a.GetSeen(), 1);  // a swap is not an unlink
  // At 4000, a passes c, the anchor and d in turn and ends last.
  a.MoveTo(4000);
  EXPECT_EQ(ListOrder().back(), &a);
  d.RemoveFromList();
  EXPECT_FALSE(d.IsLinked());
  EXPECT_EQ(ListOrder(), (std::vector<const CMapObject*>{&b, &c, &GetMapListAnchor(), &a}));
}

TEST_F(MapList, PositionsSitJustBelowOrAtTheMiddleOfTheirUnit) {
  CMark m(0, 0);
  // Raw x is 10 × 65536 + 0x7FFF (just below the middle of the unit), while SnapTo puts raw y at
  // 0x8000, the exact middle. Both forms read back as the same whole position.
  m.SetPosition(10, 20);
  EXPECT_EQ(m.GetRawX(), 10 * 65536 + 0x7FFF);
  EXPECT_EQ(m.GetPos(), CMapPos(10, 20));
  // A null start for the insertion still links the object.
  m.InsertIntoList(nullptr);
  m.SnapTo({10, 20});
  EXPECT_EQ(m.GetRawY(), 20 * 65536 + 0x8000);
  EXPECT_TRUE(m.IsLinked());
  CMark n(-3, -4);
  EXPECT_EQ(n.GetPos(), CMapPos(-3, -4));
  // InsertNear takes the other object's position as well as linking next to it.
  n.InsertNear(m);
  EXPECT_EQ(n.GetPos(), CMapPos(10, 20));
  EXPECT_TRUE(n.IsLinked());
  EXPECT_EQ(GetMapListAnchor().GetPos(), CMapPos(2432, 1920));
}

TEST_F(MapList, VisibilityReachesExactlyTheSightRange) {
  // The sight range is 100 units: atRange is exactly 100 away, behind is 100 to the left,
  // beyondInX is 101 away, and diagonal is about 100.4 away.
  CMark convoy(1000, 1000), atRange(1060, 1080), beyondInX(1101, 1000), behind(900, 1000), diagonal(929, 929);
  for (CMark* m : {&convoy, &atRange, &beyondInX, &behind, &diagonal}) m->InsertIntoList(&GetMapListAnchor());
  CViewers viewers;
  viewers.convoys = {&convoy};
  MapObjects_UpdateVisibility(viewers);
  EXPECT_EQ(convoy.GetSeen(), 1);
  EXPECT_EQ(atRange.GetSeen(), 1);  // 60² + 80² = 100²
  EXPECT_EQ(behind.GetSeen(), 1);
  EXPECT_EQ(beyondInX.GetSeen(), 0);
  EXPECT_EQ(diagonal.GetSeen(), 0);  // 71² + 71² > 100²

  // Without a player convoy on the chart nothing is seen; the last tick moves to seen before.
  viewers.convoys.clear();
  MapObjects_UpdateVisibility(viewers);
  EXPECT_EQ(atRange.GetSeen(), 0);
  EXPECT_EQ(atRange.GetSeenBefore(), 1);
  EXPECT_EQ(beyondInX.GetSeenBefore(), 0);
}

TEST_F(MapList, VisibilityPassIsNotEnteredAgainWhileItRuns) {
  CMark convoy(1000, 1000), near(1010, 1000);
  convoy.InsertIntoList(&GetMapListAnchor());
  near.InsertIntoList(&GetMapListAnchor());
  CViewers viewers;
  viewers.convoys = {&convoy};
  // The hook marks near itself and then starts a nested pass. The nested call must return at once,
  // so the mark survives and near.marks ends at 2: one from the hook and one from the outer pass.
  viewers.during = [&] {
    near.MarkVisible();
    MapObjects_UpdateVisibility(viewers);  // would clear the mark if it ran
  };
  MapObjects_UpdateVisibility(viewers);
  EXPECT_EQ(near.GetSeen(), 1);
  EXPECT_EQ(near.marks, 2);
  viewers.during = nullptr;
  MapObjects_UpdateVisibility(viewers);  // the flag was cleared: the pass runs again
  EXPECT_EQ(near.GetSeenBefore(), 1);
}

TEST_F(MapList, SavedObjectsComeBackUnlinked) {
  CMark m(77, -5);
  m.InsertIntoList(&GetMapListAnchor());
  m.MarkVisible();
  CFakeMissions missions;
  m.GetEventSource().InstallEventFilter(0xABCD, missions.Add("harbour.lua"));
  const std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) { m.Save(s); });
  // The expected size is the sum of the saved fields in bytes, with the grouped part kept together
  // as in the save layout.
  EXPECT_EQ(image.size(), (2u + 4u + 4u + 12u) + 4u + 4u + 1u + 1u);
  CMark copy(0, 0);
  // The copy is linked before loading, so the test also shows that Load unlinks an object that was
  // in the list.
  copy.InsertIntoList(&GetMapListAnchor());
  MemStream in(const_cast<uint8_t*>(image.data()), image.size());
  copy.Load(in, 2000);
  EXPECT_FALSE(copy.IsLinked());
  EXPECT_EQ(copy.GetRawX(), m.GetRawX());
  EXPECT_EQ(copy.GetRawY(), m.GetRawY());
  EXPECT_EQ(copy.GetSeen(), 1);
  EXPECT_EQ(copy.GetEventSource().GetMask(missions.handles[0]), 0xABCDu);
  EXPECT_EQ(ListOrder().size(), 2u);  // the anchor and m: loading took copy out cleanly
}
