/*
 * Tests CMoveableMapObject, a map object that follows a course of way points with a 16.16 velocity
 * and one of sixteen compass headings, on an installed test chart. CShip is a bare moveable object
 * with a settable speed and konvoi flag. SailToTheEnd ticks MoveStep until it reports the course
 * finished. The fixture installs the chart per test and resets the map-list anchor around each
 * one, because objects shown on the map link into that list. The tests cover steering, course
 * ends, repeating circles, interception, shared town routes that must stay unchanged, placement
 * and drawing, and save and load.
 */
#include <gtest/gtest.h>

#include <vector>

#include "NavTestData.h"
#include "Simulation/Map/MoveableMapObject.h"
#include "Simulation/Templates/MemStream.h"

using navtest::Middle;

namespace {

class CShip : public CMoveableMapObject {
 public:
  // The object starts at the given position; the default speed is 1680.
  explicit CShip(CMapPos at, int32_t speed = 1680) : m_iSpeed(speed) { PlaceAt(at); }
  void OnStorm(CUnwetterHandle, int32_t) override {}
  void MarkVisible() override { SetSeen(1); }
  bool IsKonvoi() const override { return m_bKonvoi; }
  int32_t GetSpeed() const override { return m_iSpeed; }
  int32_t GetContactRangeSq() const override { return 100; }
  int32_t m_iSpeed;
  bool m_bKonvoi = false;
};

std::vector<CMapPos> Points(const CPosList* list) {
  if (!list) return {};
  return {list->GetData(), list->GetData() + list->GetCount()};
}

// Ticks until the course ends (or the limit); gives the ticks taken.
int SailToTheEnd(CMoveableMapObject& o, int limit = 10000) {
  // Returns the first tick on which MoveStep reports the course done, or -1 if that does not
  // happen within the limit.
  for (int t = 1; t <= limit; ++t)
    if (o.MoveStep()) return t;
  return -1;
}

// 256 × 256 cells of open sea with a wall in column 100 (rows 0 to 199), one node below it.
class Moving : public ::testing::Test {
 protected:
  // Column 100 is open from row 200 down, so any route between the two halves must pass the node
  // at (100, 220).
  static navtest::SChart Chart() {
    std::vector<std::string> art = navtest::OpenSea(256, 256);
    for (int y = 0; y < 200; ++y) art[size_t(y)][100] = '#';
    return navtest::MakeChart(art, {{100, 220}});
  }
  void SetUp() override {
    GetMapListAnchor().Reset();
    GetMapListAnchor().Place();
  }
  void TearDown() override { GetMapListAnchor().Reset(); }
  // Built anew for each test, so every test sails on a freshly installed chart.
  navtest::CInstalledChart m_Chart{Chart()};
};

}  // namespace

TEST_F(Moving, VelocityAndHeadingFollowTheWayPoint) {
  struct Case {
    const char* what;
    int dx, dy;
    uint8_t heading;
  } cases[] = {
      {"east", 100, 0, 9},
      {"north", 0, -100, 5},
      {"west", -100, 0, 1},
      {"south", 0, 100, 13},
      {"30° south of east", 100, 58, 10},
      {"just above tan 11.25°", 100, 20, 10},
      {"just below it", 100, 19, 9},
      {"north-east", 100, -100, 7},
      {"steep north-west", -19, -100, 5},
      {"south-west", -100, 100, 15},
  };
  // Headings run from west through north and east to south: west 1, north 5, east 9, south 13.
  // Each point covers 22.5°, so east (9) turns to 10 at tan 11.25° ≈ 0.199, which lies between
  // dy/dx 0.19 and 0.20.
  for (const Case& c : cases) {
    CShip ship(Middle(50, 50));
    // 202 is the ship's own position in map units, so dx and dy are offsets from the ship.
    ship.SetCourseTo(CMapPos(int16_t(202 + c.dx), int16_t(202 + c.dy)));
    ASSERT_EQ(ship.GetCourse()->GetCount(), 2) << c.what;
    EXPECT_FALSE(ship.MoveStep()) << c.what;  // passes its own position, turns to point 1
    EXPECT_EQ(ship.GetWaypointIndex(), 1) << c.what;
    EXPECT_EQ(ship.GetHeading(), c.heading) << c.what;
    if (c.dy == 0) {  // speed × 39 in 16.16, less the truncation of the factor
      EXPECT_NEAR(std::abs(ship.GetVelocityX()), 1680 * 39, 1) << c.what;
    }
  }
}

TEST_F(Moving, AWayPointOnTheOwnPositionIsPassedOneTickLater) {
  CShip ship(Middle(50, 50));
  // The first way point lies on the ship itself; the second lies ten cells east.
  ship.AddWaypoint(ship.GetPos(), false);
  ship.AddWaypoint(Middle(60, 50), true);
  ASSERT_EQ(Points(ship.GetCourse()), (std::vector<CMapPos>{Middle(50, 50), Middle(50, 50), Middle(60, 50)}));
  // The first step passes the start and turns to point 1. Point 1 is the ship's own position, so
  // there is no velocity yet.
  EXPECT_FALSE(ship.MoveStep());
  EXPECT_EQ(ship.GetWaypointIndex(), 1);
  EXPECT_EQ(ship.GetVelocityX(), 0);
  // The second step passes point 1 and only now heads east toward point 2.
  EXPECT_FALSE(ship.MoveStep());
  EXPECT_EQ(ship.GetWaypointIndex(), 2);
  EXPECT_GT(ship.GetVelocityX(), 0);
}

TEST_F(Moving, ACourseEndsSnappedOnItsLastPoint) {
  CShip ship(Middle(10, 10));
  ship.SetCourseTo(Middle(30, 10));
  ship.ShowOnMap(nullptr);
  EXPECT_TRUE(ship.IsOnChart());
  EXPECT_EQ(ship.GetContactRange(), 100);
  // One tick to pass the start, 80 ticks for 80 map units at 65,519 / 65,536 per tick.
  EXPECT_EQ(SailToTheEnd(ship), 81);
  // The end of the course snaps raw x to the exact middle of the unit (0x8000) and drops the
  // course.
  EXPECT_EQ(ship.GetRawX(), Middle(30, 10).x * 65536 + 0x8000);
  EXPECT_EQ(ship.GetCourse(), nullptr);
  // With no course left, MoveStep reports nothing further, and the position stays put.
  EXPECT_FALSE(ship.MoveStep());
  EXPECT_EQ(ship.GetPos(), Middle(30, 10));

  ship.SetCourseTo(ship.GetPos());  // already there: a course of the one point
  EXPECT_EQ(ship.GetCourse()->GetCount(), 1);
  EXPECT_TRUE(ship.OwnsCourse());
  EXPECT_EQ(SailToTheEnd(ship), 1);
}

TEST_F(Moving, ACircleClosesItsLoopOnceThenRepeats) {
  CShip ship(Middle(50, 50));
  ship.ShowOnMap(nullptr);
  // The circle has radius 40 around the centre. The course holds the ship's position plus 16
  // circle points, starting at the top (the centre less 40 in y). The two low flag bits both start
  // set.
  ASSERT_TRUE(ship.SetCourseCircle(Middle(50, 70), 40));
  EXPECT_EQ(ship.GetCourse()->GetCount(), 17);
  EXPECT_EQ(ship.GetFlags() & 3u, 3u);
  EXPECT_EQ((*ship.GetCourse())[1], CMapPos(Middle(50, 70).x, int16_t(Middle(50, 70).y - 40)));
  const CMapPos lapEnd = ship.GetCourse()->Back();
  const CMapPos firstPoint = (*ship.GetCourse())[1];

  EXPECT_EQ(SailToTheEnd(ship, 400), -1);  // a loop never ends
  EXPECT_EQ(ship.GetFlags() & 3u, 1u);      // closed by route search after the first lap
  const CPosList* closed = ship.GetCourse();
  ASSERT_NE(closed, nullptr);
  // From where the lap ended, the whole route to the first circle point, then the rest.
  ASSERT_EQ(closed->GetCount(), 1 + 2 + 15);
  EXPECT_EQ((*closed)[0], lapEnd);
  EXPECT_EQ((*closed)[1], lapEnd);
  EXPECT_EQ((*closed)[2], firstPoint);
  EXPECT_EQ(SailToTheEnd(ship, 400), -1);
  EXPECT_EQ(ship.GetCourse(), closed);  // later laps plan nothing

  CShip inland(Middle(50, 50));
  EXPECT_FALSE(inland.SetCourseCircle(CMapPos(-2000, -2000), 10));
  EXPECT_EQ(inland.GetCourse(), nullptr);
}

TEST_F(Moving, InterceptLeadsAMovingTargetAndKeepsAStandingOne) {
  // The hunter's course already ends where the prey stands, so the intercept keeps the very same
  // list.
  CShip hunter(Middle(10, 10)), prey(Middle(40, 10));
  hunter.SetCourseTo(Middle(40, 10));
  const CPosList* course = hunter.GetCourse();
  hunter.SetCourseIntercept(prey);  // the prey stands on the course's last point
  EXPECT_EQ(hunter.GetCourse(), course);

  // The prey sails east faster than the hunter: the lead point is 64 ticks ahead of it.
  CShip fast(Middle(110, 10), 3360), slow(Middle(110, 100), 840);
  fast.SetCourseTo(Middle(250, 10));
  fast.MoveStep();
  slow.SetCourseTo(Middle(110, 200));
  slow.MoveStep();
  slow.SetCourseIntercept(fast);
  // The lead point is 64 ticks of the fast ship's 16.16 velocity, shifted down to map units and
  // added to its x.
  const CMapPos lead(int16_t(fast.GetPos().x + ((64 * int64_t{fast.GetVelocityX()}) >> 16)), fast.GetPos().y);
  EXPECT_GT(fast.GetVelocityX(), 0);
  EXPECT_EQ(slow.GetDestination(), lead);
}

TEST_F(Moving, SharedTownRoutesAreNeverChanged) {
  navtest::CTestTownSites towns;
  // The two towns go in slots 0 and 1, with the wall between them, so the cached route has more
  // than two points.
  const CStadtHandle west = towns.Add(0, Middle(20, 20)), east = towns.Add(1, Middle(200, 20));
  NavData().ResizeTownRouteCache(1);
  CShip ship(Middle(20, 20));
  ship.SetCourseTo(Middle(200, 20));
  const CPosList* shared = ship.GetCourse();
  ASSERT_EQ(shared, NavData().GetCachedTownRoute(0, 1));
  EXPECT_FALSE(ship.OwnsCourse());
  EXPECT_TRUE(ship.GetRouteTownA() == west && ship.GetRouteTownB() == east);
  const std::vector<CMapPos> before = Points(shared);
  ASSERT_GT(before.size(), 2u);  // round the wall

  // Shortening gives the ship its own copy of the route, leaves the cached route as it was, and
  // unlinks the route's towns.
  EXPECT_TRUE(ship.ShortenCourseBy(50));
  EXPECT_NE(ship.GetCourse(), shared);
  EXPECT_TRUE(ship.OwnsCourse());
  EXPECT_EQ(Points(shared), before);
  EXPECT_EQ(ship.GetRouteTownA().GetValue(), CStadtHandle::kUnset);

  CShip other(Middle(20, 20));
  other.SetCourseTo(Middle(200, 20));
  other.AddWaypoint(Middle(30, 30), true);  // drops the shared route, never appends to it
  EXPECT_EQ(Points(shared), before);
  EXPECT_TRUE(other.OwnsCourse());
}

TEST_F(Moving, WayPointsHeadingAndPlacementOffTheChart) {
  CShip ship(Middle(5, 5));
  ship.SetHeading(2);
  EXPECT_EQ(ship.GetHeading(), 9);
  ship.AddWaypoint(Middle(9, 9), false);
  EXPECT_EQ(Points(ship.GetCourse()), (std::vector<CMapPos>{Middle(5, 5), Middle(9, 9)}));
  ship.SetHeading(0);  // not with a course
  EXPECT_EQ(ship.GetHeading(), 9);
  ship.ShowOnMap(nullptr);
  ship.PlaceAt(Middle(100, 100));  // not on the chart
  EXPECT_EQ(ship.GetPos(), Middle(5, 5));

  CShip convoy(Middle(5, 5));
  // For an object that reports IsKonvoi, AddWaypoint builds no course.
  convoy.m_bKonvoi = true;
  convoy.AddWaypoint(Middle(9, 9), false);
  EXPECT_EQ(convoy.GetCourse(), nullptr);

  CShip escort(Middle(0, 0));
  escort.ShowOnMap(&ship);  // next to the other object, at its position
  EXPECT_EQ(escort.GetPos(), ship.GetPos());
  // A standing object draws at its own position whatever the fraction.
  EXPECT_EQ(escort.GetDrawPos(0x8000), escort.GetPos());
  ship.MoveStep();
  ship.MoveStep();
  const CMapPos now = ship.GetPos();
  // A fraction of 0x10000 draws one whole tick ahead (raw position plus velocity), and 0 draws at
  // the current position.
  EXPECT_EQ(ship.GetDrawPos(0x10000), CMapPos(int16_t((ship.GetRawX() + ship.GetVelocityX()) >> 16),
                                                int16_t((ship.GetRawY() + ship.GetVelocityY()) >> 16)));
  EXPECT_EQ(ship.GetDrawPos(0), now);
}

TEST_F(Moving, SaveAndLoadKeepOwnedCoursesAndFindSharedOnesAgain) {
  navtest::CTestTownSites towns;
  towns.Add(0, Middle(20, 20));
  towns.Add(1, Middle(200, 20));
  NavData().ResizeTownRouteCache(1);

  CShip owned(Middle(10, 10)), shared(Middle(20, 20));
  owned.SetCourseTo(Middle(30, 30));
  owned.ShowOnMap(nullptr);
  owned.MoveStep();
  shared.SetCourseTo(Middle(200, 20));
  const std::vector<uint8_t> image = MemStream::SaveTwoPass([&](MemStream& s) {
    owned.Save(s);
    shared.Save(s);
  });
  MemStream in(const_cast<uint8_t*>(image.data()), image.size());
  CShip a(Middle(0, 0)), b(Middle(0, 0));
  // Both objects read back in order and consume the image exactly, as the next check confirms.
  a.Load(in, 2000);
  b.Load(in, 2000);
  EXPECT_EQ(in.GetRemaining(), 0u);
  EXPECT_EQ(Points(a.GetCourse()), Points(owned.GetCourse()));
  EXPECT_TRUE(a.OwnsCourse());
  EXPECT_TRUE(a.IsOnChart());
  EXPECT_TRUE(a.IsLinked());
  EXPECT_EQ(a.GetVelocityX(), owned.GetVelocityX());
  EXPECT_EQ(a.GetHeading(), owned.GetHeading());
  EXPECT_EQ(a.GetWaypointIndex(), 1);
  // The shared course is not stored as points but is found again in the town-route cache, so b
  // gets the cached list itself. The saved object was never shown on the map, so b stays unlinked.
  EXPECT_EQ(b.GetCourse(), shared.GetCourse());
  EXPECT_FALSE(b.OwnsCourse());
  EXPECT_FALSE(b.IsLinked());

  // A heading outside the compass and a course of no points, as a damaged save may hold.
  std::vector<uint8_t> bad = MemStream::SaveTwoPass([&](MemStream& s) { owned.Save(s); });
  // In this image the byte five from the end holds the heading; 16 is one past the last compass
  // point.
  bad[bad.size() - 5] = 16;
  MemStream badIn(bad.data(), bad.size());
  EXPECT_THROW(a.Load(badIn, 2000), CLoadExeption);
  CShip empty(Middle(0, 0));
  empty.AddWaypoint(Middle(1, 1), false);
  empty.ShortenCourseBy(0);
  std::vector<uint8_t> none = MemStream::SaveTwoPass([&](MemStream& s) { empty.Save(s); });
  // courseAt is the offset of the saved course's point count. The erase removes the eight bytes of
  // its two positions, and the count is then set to zero.
  const size_t courseAt = 2 + 4 + 4 + 2 + 8 + 1;
  none.erase(none.begin() + ptrdiff_t(courseAt + 2), none.begin() + ptrdiff_t(courseAt + 2 + 8));
  none[courseAt] = 0;
  MemStream noneIn(none.data(), none.size());
  b.Load(noneIn, 2000);
  ASSERT_NE(b.GetCourse(), nullptr);
  EXPECT_EQ(b.GetCourse()->GetCount(), 0);
  // An empty course ends on the very first step.
  EXPECT_TRUE(b.MoveStep());
}
