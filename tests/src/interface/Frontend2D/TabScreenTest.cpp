#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Frontend2D/Drawables/IconButton.h"
#include "Frontend2D/Drawables/TabScreen.h"
#include "InterfaceFixture.h"

namespace {
// A page that counts its refreshes and loads a small screen of its own.
class Page : public CBaseControl {
 public:
  explicit Page(std::string name) : m_name(std::move(name)) {}
  void Setup(NPlexa::CObject* parent) override {
    NPlexa::CDrawable* screen = NPlexa::g_pDrawableFab->CreateTypeRaw("CScreen", m_name, parent);
    screen->Create();
    screen->SetSize(100, 80);
    SetScreen(screen);
  }
  void Update() override { ++updates; }
  int updates = 0;

 private:
  std::string m_name;
};

class TabScreenTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    window.CreateFromFile("TAB_CONTROL_800x600.screen", nullptr);
    window.SetTabLayout({0, 0}, nullptr, 4, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    window.Close();
    InterfaceTest::TearDown();
  }
  CTabScreen window;
  Page a{"PageA"}, b{"PageB"};
};
}  // namespace

TEST_F(TabScreenTest, ThePanelGrowsInStepsOf37AndKeysMustBeNewAndNotZero) {
  ASSERT_NE(window.Panel(), nullptr);
  EXPECT_EQ(window.AddTab(0, &a, {60, 0}, u"", 1, nullptr, true, false), nullptr);
  ASSERT_NE(window.AddTab(1, &a, {60, 0}, u"Goods", 0, nullptr, true, false), nullptr);
  EXPECT_EQ(window.AddTab(1, &b, {60, 0}, u"", 1, nullptr, true, false), nullptr);
  EXPECT_EQ(window.Tabs().size(), 1u);
  EXPECT_EQ(window.GetTabButton(1)->Name(), "TAB_Templ_01");
  // One tab: the column ends at 8 + 44 + 4 = 56: the least panel.
  EXPECT_EQ(window.Panel()->Height(), 125);
  window.SetTabOffset(1, {0, 70});  // the column now ends at 126
  EXPECT_EQ(window.Panel()->Height(), 162);
  window.SetTabOffset(1, {0, 69});
  EXPECT_EQ(window.Panel()->Height(), 125);
}

TEST_F(TabScreenTest, SelectingSwitchesPagesAndReportsTheKeys) {
  window.AddTab(1, &a, {60, 0}, u"", 0, nullptr, true, false);
  window.AddTab(2, &b, {60, 10}, u"", 1, nullptr, true, false);
  std::vector<std::pair<int, int>> changes;
  window.SignalTabChanged().connect([&](int key, int old) { changes.emplace_back(key, old); });
  window.SelectTab(1);
  window.SelectTab(1);  // active already: nothing
  ASSERT_NE(a.GetScreen(), nullptr);
  window.GetTabButton(2)->Click();  // the player's click, through the radio group
  EXPECT_EQ(window.GetActiveTab(), 2);
  EXPECT_FALSE(a.GetScreen()->IsVisible());
  EXPECT_EQ(b.GetScreen()->Pos(), (NPlexa::CPoint{60, 10}));
  EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{1, -1}, {2, 1}}));
  // Disabling the only other radio tab keeps the page going; disabling the active one moves on.
  window.EnableTab(2, false);
  EXPECT_EQ(window.GetActiveTab(), 1);
  window.EnableTab(1, false);
  EXPECT_EQ(window.GetActiveTab(), 1);
  EXPECT_FALSE(a.GetScreen()->IsVisible());
}

TEST_F(TabScreenTest, PagesRefreshOnceAnIntervalAndAlwaysWhenForced) {
  window.AddTab(1, &a, {60, 0}, u"", 0, nullptr, true, false);
  window.AddTab(2, &a, {60, 0}, u"", 1, nullptr, false, false);  // a push tab on the same page
  window.SetUpdateInterval(1000);
  window.UpdatePages(false);
  now += 400;
  window.UpdatePages(false);
  EXPECT_EQ(a.updates, 1);  // once per page, however many tabs show it
  window.UpdatePages(true);
  EXPECT_EQ(a.updates, 2);
  // Across the wrap of the 32-bit clock the interval still counts.
  now = 0xFFFFFF00u;
  window.UpdatePages(true);
  now += 0x200;
  window.UpdatePages(false);
  EXPECT_EQ(a.updates, 3);
  now += 1001;
  window.UpdatePages(false);
  EXPECT_EQ(a.updates, 4);
}

TEST_F(TabScreenTest, PushTabsReportTheirMouseDownAndTheCloseButtonCloses) {
  int pushed = 0;
  window.AddTab(5, nullptr, {0, 0}, u"", 2, nullptr, false, false);
  window.ConnectTabActivated(5, [&] { ++pushed; });
  window.CreateCloseButton(15);
  ASSERT_NE(window.CloseButton(), nullptr);
  EXPECT_EQ(window.CloseButton()->Pos().y, 8);  // the close button heads the column
  const NPlexa::CPoint at = window.GetTabButton(5)->AbsPos();
  Click(at.x + 5, at.y + 5);
  EXPECT_EQ(pushed, 1);
  int closed = 0;
  window.ConnectClosed([&] { ++closed; });
  window.CloseButton()->Click();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(window.GetScreen(), nullptr);
}
