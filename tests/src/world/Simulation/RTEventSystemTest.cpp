/*
 * Checks that the real-time event system fires each added element once, after its delay of play
 * time has passed. Elements fire in the order they were added and are deleted after firing. A null
 * element is ignored, and Clear deletes pending elements without firing them. The same file checks
 * that a linear curve evaluates, integrates, refuses points whose x does not grow, and copies.
 * Each element writes its firing and its destruction into one shared log, which the fixture
 * empties before every test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Simulation/LinearCurve.h"
#include "support/SyncFixture.h"

namespace {
// Gets the element's name when it fires and "~" plus the name when it is destroyed, so both firing
// order and deletion can be compared.
std::vector<std::string> g_fired;

class CNamedElement : public CRTEventElement {
 public:
  explicit CNamedElement(std::string name, std::function<void()> onFire = {})
      : m_sName(std::move(name)), m_fnOnFire(std::move(onFire)) {}
  ~CNamedElement() override { g_fired.push_back("~" + m_sName); }
  void Fire() override {
    g_fired.push_back(m_sName);
    if (m_fnOnFire) m_fnOnFire();
  }

 private:
  std::string m_sName;
  std::function<void()> m_fnOnFire;
};

class RTEventTest : public SyncFixture {
 protected:
  RTEventTest() { g_fired.clear(); }
  // Deletes the elements still pending, so none of them can fire in a later test.
  ~RTEventTest() override { events.Clear(); }
  RTEventSystem& events = GetRTEventSystem();
};
}  // namespace

TEST_F(RTEventTest, ElementsFireOnceAfterTheirDelayOfPlayTimeInTheOrderAdded) {
  events.Add(new CNamedElement("b"), 2);
  events.Add(new CNamedElement("a"), 1);
  events.Add(new CNamedElement("c"), 2);
  // A null element is not counted: the count stays at three.
  events.Add(nullptr, 0);
  EXPECT_EQ(events.GetCount(), 3u);
  events.RunDue();
  EXPECT_TRUE(g_fired.empty());

  // A stopped game delays them: no play time passes.
  RunFrame(5000);
  events.RunDue();
  EXPECT_TRUE(g_fired.empty());
  sync.Resume();
  // After 1000 of play time only "a" (delay 1) is due. After another 1000, "b" and "c" (delay 2)
  // fire in the order they were added.
  RunFrame(1000);
  events.RunDue();
  EXPECT_EQ(g_fired, (std::vector<std::string>{"a", "~a"}));
  RunFrame(1000);
  events.RunDue();
  // A second run fires nothing more, because each element fires only once.
  events.RunDue();
  EXPECT_EQ(g_fired, (std::vector<std::string>{"a", "~a", "b", "~b", "c", "~c"}));
  EXPECT_EQ(events.GetCount(), 0u);
}

TEST_F(RTEventTest, ADelayOfZeroFiresAtTheNextRunAndClearingFiresNothing) {
  // While firing, "now" adds "again" with a delay of zero.
  events.Add(new CNamedElement("now", [this] { events.Add(new CNamedElement("again"), 0); }), 0);
  events.Add(new CNamedElement("later"), 60);
  events.RunDue();
  // An element added by a firing one that is due at once fires in the same run.
  EXPECT_EQ(g_fired, (std::vector<std::string>{"now", "~now", "again", "~again"}));
  g_fired.clear();
  // Deletes "later" without firing it.
  events.Clear();
  EXPECT_EQ(g_fired, (std::vector<std::string>{"~later"}));
}

TEST(LinearCurve, InterpolatesBetweenItsPointsAndHoldsItsEnds) {
  CLinearCurve curve;
  EXPECT_EQ(curve.Evaluate(3.0), 0.0);
  EXPECT_EQ(curve.Integrate(0.0, 5.0), 0.0);
  ASSERT_TRUE(curve.Add(0.0, 2.0));
  ASSERT_TRUE(curve.Add(2.0, 4.0));
  ASSERT_TRUE(curve.Add(4.0, 0.0));
  EXPECT_FALSE(curve.Add(4.0, 9.0));  // x must grow
  EXPECT_FALSE(curve.Add(3.0, 9.0));
  EXPECT_EQ(curve.GetCount(), 3u);
  // Three points leave a capacity of 10.
  EXPECT_EQ(curve.GetCapacity(), 10u);

  struct Case {
    double x, y;
  } points[] = {{-5.0, 2.0}, {0.0, 2.0}, {1.0, 3.0}, {2.0, 4.0}, {3.5, 1.0}, {4.0, 0.0}, {9.0, 0.0}};
  for (const auto& p : points) EXPECT_DOUBLE_EQ(curve.Evaluate(p.x), p.y) << p.x;

  struct Area {
    double a, b, area;
  } areas[] = {
      {-1.0, 0.0, 2.0},   // before the first point: its height
      {0.0, 4.0, 10.0},   // 6 under the rise, 4 under the fall
      {1.0, 3.0, 6.5},    // across the middle point
      {-2.0, 6.0, 14.0},  // both ends outside
      {3.0, 3.0, 0.0},   {3.0, 1.0, 0.0},
  };
  // For -2..6 the area is 2*2 for the held start, plus 10 under the points, plus 0 for the held
  // end, which gives 14. An empty range or a reversed one gives 0.
  for (const auto& c : areas) EXPECT_DOUBLE_EQ(curve.Integrate(c.a, c.b), c.area) << c.a << ".." << c.b;

  CLinearCurve copy = curve;
  curve.Clear();
  // Clear drops the capacity to 0, while the copy keeps its three points.
  EXPECT_EQ(curve.GetCapacity(), 0u);
  CLinearCurve::SPoint point{};
  EXPECT_TRUE(copy.GetPoint(2, point));
  EXPECT_EQ(point.x, 4.0);
  // Index 3 is past the last point.
  EXPECT_FALSE(copy.GetPoint(3, point));
}
