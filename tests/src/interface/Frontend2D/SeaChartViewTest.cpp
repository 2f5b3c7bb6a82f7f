// The sea-chart page without an engine: its set-up from the game's screen file, the view's
// limits, scrolling with its acceleration, following the selected convoy, clicks as map
// points, the layers' flags, and a screen file or configuration that is damaged.

#include <gtest/gtest.h>

#include <fstream>

#include "Frontend2D/Drawables/ResolutionLayout.h"
#include "Frontend2D/Drawables/Seekarte.h"
#include "Frontend2D/Ingame/GameScreen.h"
#include "Frontend2D/Ingame/SelectionManager.h"
#include "Frontend2D/SeaChart/SeaChartScreen.h"
#include "InterfaceFixture.h"
#include "kestrand/Exception.h"
#include "plexa/PlexaFile.h"
#include "support/BuildTree.h"
#include "support/TempTree.h"
#include "win/Keys.h"

using NPlexa::CPoint;

namespace {
class SeaChartViewTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    LoadResolutionLayout(0);  // 1024 x 768
  }
  void TearDown() override {
    CSeaChartScreen::SetKeySource({}, {});
    page.reset();
    UnloadLayoutTemplates();
    NPlexa::g_pArchiveMgr->EnableDiscSearch(false);
    InterfaceTest::TearDown();
  }
  void Build() {
    page = std::make_unique<CSeaChartScreen>();
    page->Setup(nullptr);
    page->ViewMoved.connect([this](int32_t x, int32_t y) { moved.push_back(CPoint{x, y}); });
  }
  // Files searched before the archives.
  void Override(const std::string& name, const std::string& text) {
    NPlexa::g_pArchiveMgr->SetDiscFolder(disc.Root().string());
    NPlexa::g_pArchiveMgr->SetDiscFirst(true);
    NPlexa::g_pArchiveMgr->EnableDiscSearch(true);
    std::filesystem::create_directories((disc / name).parent_path());
    std::ofstream(disc / name) << text;
    NPlexa::CPlexaFile::ClearCache();
  }

  TempTree disc{"sea_chart_view"};
  std::unique_ptr<CSeaChartScreen> page;
  std::vector<CPoint> moved;
};
}  // namespace

TEST_F(SeaChartViewTest, SetupBuildsTheChartTemplatesAndDecoration) {
  Build();
  ASSERT_NE(page->GetChart(), nullptr);
  EXPECT_EQ(page->GetChart()->Pos(), (CPoint{0, 26}));
  EXPECT_EQ(page->GetScreen(), page->GetChart());
  EXPECT_EQ(page->GetMapFolder(), "Images\\karte\\images\\");
  EXPECT_EQ(page->GetSizeX(), 4864);
  EXPECT_EQ(page->GetSizeY(), 3840);
  for (NPlexa::CDrawable* t : {page->m_pStormTmpl, page->m_pPirateTmpl, page->m_pWaypointTmpl, page->m_pSelectorTmpl,
                               page->m_pBigHideoutTmpl})
    EXPECT_NE(t, nullptr);
  // 2 mountains, 3 single pictures, 5 smokes, 4 eagles, 13 palms, 2 lighthouses and 4 fires;
  // at sea: the waterfall, the volcano, 7 surf pictures and 2 lighthouses.
  EXPECT_EQ(page->LandscapeLayer.Count(), 2u + 3 + 5 + 4 + 13 + 2 + 4);
  EXPECT_EQ(page->SeaObjectLayer.Count(), 2u + 7 + 2);
  EXPECT_NE(Window().FindDrawable("SEA_Palme_07_cpy"), nullptr);
  EXPECT_NE(Window().FindDrawable("SEA_Leuchtturm_cpy_3"), nullptr);
  EXPECT_FALSE(page->SeaObjectLayer.m_bCull);
  EXPECT_FALSE(page->StormLayer.m_bCull);
  EXPECT_TRUE(page->TownLayer.m_bCull);
  EXPECT_TRUE(page->ShipLayer.m_bDepthSort);
  EXPECT_TRUE(page->StormLayer.m_bToFront);
  EXPECT_TRUE(page->LandscapeLayer.m_bToFront);
  EXPECT_EQ(page->GetMousePoint(), (CPoint{512, 384}));
  // The fire stands on its lighthouse.
  const CMapMarkerEntry* fire = page->LandscapeLayer.GetEntry(page->LandscapeLayer.Count() - 1);
  EXPECT_EQ(fire->position, (CPoint{2920 + 1, 1849 - 19}));
  page->Close();
  EXPECT_EQ(page->GetChart(), nullptr);
  EXPECT_EQ(page->LandscapeLayer.Count(), 0u);
  EXPECT_EQ(Window().FindDrawable("SEA_Palme_07_cpy"), nullptr);
}

TEST_F(SeaChartViewTest, TheViewKeepsItsBounds) {
  Build();
  // V: the rows between the chart's top (26) and the interface bar's (608) that the player sees.
  const int W = 1024, H = 768, V = 608 - 26, X = 4864, Y = 3840;
  struct SCase {
    const char* what;
    std::function<void()> act;
    CPoint origin;
  };
  const SCase cases[] = {
      {"SetViewOrigin(2, 40)", [&] { page->SetViewOrigin(2, 40); }, {5, 40}},
      {"CenterOn(0, 0)", [&] { page->CenterOn(0, 0); }, {5, 0}},
      {"CenterOn(SizeX, SizeY)", [&] { page->CenterOn(X, Y); }, {X - W - 1, Y - V - 1}},
      {"CenterOn(middle)", [&] { page->CenterOn(2000, 1500); }, {2000 - W / 2, 1500 - V / 2}},
      {"ScrollBy far right", [&] { page->ScrollBy(CPoint{10000, 10000}); }, {X - W, Y - V}},
      {"ScrollBy far left", [&] { page->ScrollBy(CPoint{-10000, -10000}); }, {5, 0}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.act();
    EXPECT_EQ(page->GetViewOrigin(), c.origin);
    EXPECT_EQ(page->GetChart()->GetViewOrigin(), c.origin);
    EXPECT_EQ(page->LandscapeLayer.View().left, c.origin.x);
    EXPECT_EQ(page->LandscapeLayer.View().bottom, c.origin.y + H);
  }
  // The last town, in the map's bottom right corner, shows above the bar when centred on.
  page->CenterOn(4762, 3778);
  EXPECT_LT(3778 - page->GetViewOrigin().y + 26, 608 - 20);
  EXPECT_LT(4762 - page->GetViewOrigin().x, W - 20);
  // SetViewOrigin tells what it was given, before x was raised to 5.
  moved.clear();
  page->SetViewOrigin(2, 40);
  EXPECT_EQ(moved.back(), (CPoint{2, 40}));
}

TEST_F(SeaChartViewTest, ScrollingSpeedsUpWhileItLastsAndFollowsWithCapsLock) {
  Build();
  bool right = true, caps = false;
  CSeaChartScreen::SetKeySource([&](int vk) { return right && vk == win::VK_RIGHT; }, [&] { return caps; });
  page->SetViewOrigin(100, 100);
  page->SetKeyboardEnabled(true);
  std::vector<int> steps;
  for (int frame = 0; frame < 60; ++frame) {
    const int before = page->GetViewOrigin().x;
    page->ScrollByInput(50);
    steps.push_back(page->GetViewOrigin().x - before);
  }

  EXPECT_EQ(steps[0], 10);
  EXPECT_EQ(steps[4], 10);
  EXPECT_EQ(steps[5], 13);
  EXPECT_EQ(steps.back(), 31);
  EXPECT_EQ(*std::max_element(steps.begin(), steps.end()), 31);
  right = false;
  page->ScrollByInput(50);
  EXPECT_EQ(page->GetScrollStep(), 10);
  // Keyboard scrolling off: the arrows do nothing.
  right = true;
  page->SetKeyboardEnabled(false);
  const CPoint still = page->GetViewOrigin();
  page->ScrollByInput(50);
  EXPECT_EQ(page->GetViewOrigin(), still);
  // Following the first selected convoy needs Caps Lock; a selection without a live convoy
  // leaves the view alone either way.
  CSelectionManager selection;
  CGameScreen game;
  SetGameScreen(&game);
  game.Init(nullptr);
  CSeaChartScreen* chart = game.GetSeaChartPage();
  chart->SetViewOrigin(300, 300);
  chart->SetFollowKonvoi(true);
  game.GetSelectionManager()->SelectConvoy(CConvoyHandle::Make(4, 1));
  caps = true;
  right = false;
  chart->ScrollByInput(16);
  EXPECT_EQ(chart->GetViewOrigin(), (CPoint{300, 300}));
  game.Shutdown();
  SetGameScreen(nullptr);
}

TEST_F(SeaChartViewTest, ClicksBecomeMapPoints) {
  Build();
  std::vector<std::pair<CPoint, int>> clicks;
  page->ChartClicked.connect([&](CPoint p, int32_t b) { clicks.emplace_back(p, b); });
  page->SetViewOrigin(5, 0);
  page->Show(true);
  // Left: reported on release; right: on release too, and only when the press did not drag.
  client->MsgMouseMove(100, 126, 0);
  client->MsgLButtonDown(100, 126, win::MK_LBUTTON);
  client->MsgLButtonUp(100, 126, 0);
  client->MsgRButtonDown(100, 126, win::MK_RBUTTON);
  EXPECT_EQ(clicks.size(), 1u);
  client->MsgRButtonUp(100, 126, 0);
  ASSERT_EQ(clicks.size(), 2u);
  client->MsgRButtonDown(100, 126, win::MK_RBUTTON);
  client->MsgMouseMove(140, 130, win::MK_RBUTTON);
  client->MsgMouseMove(102, 127, win::MK_RBUTTON);
  client->MsgRButtonUp(102, 127, 0);
  ASSERT_EQ(clicks.size(), 2u) << "a drag that came back is no click";
  EXPECT_EQ(clicks[0], (std::pair<CPoint, int>{{105, 100}, 1}));
  EXPECT_EQ(clicks[1], (std::pair<CPoint, int>{{105, 100}, 2}));
  EXPECT_EQ(page->GetMousePoint(), (CPoint{102, 127}));
  // A hidden chart ignores everything.
  page->Show(false);
  NPlexa::CMouseEvent down(NPlexa::EVENT_MOUSE_DOWN, CPoint{50, 50}, NPlexa::MOUSE_RIGHT);
  EXPECT_FALSE(page->EventFilter(page->GetChart(), &down));
  EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(SeaChartViewTest, AScreenWithoutPalmSevenFailsNamingIt) {
  std::ifstream in(SourcePath("data/scripts/SEEKARTE_NEU_800x600.screen"));
  std::string text, line;
  while (std::getline(in, line))
    if (line.find("SEA_Palme_07") == std::string::npos) text += line + "\n";
  Override("scripts/SEEKARTE_NEU_800x600.screen", text);
  page = std::make_unique<CSeaChartScreen>();
  try {
    page->Setup(nullptr);
    FAIL() << "no exception";
  } catch (const CException& e) {
    EXPECT_NE(std::string(e.Text()).find("SEA_Palme_07"), std::string::npos) << e.Text();
  }
  // Palms 0 to 6 were placed before.
  EXPECT_NE(Window().FindDrawable("SEA_Palme_06_cpy"), nullptr);
}

TEST_F(SeaChartViewTest, WithoutTheConfigurationTheChartHasItsDefaults) {
  NPlexa::g_pArchiveMgr->Reset();
  page = std::make_unique<CSeaChartScreen>();
  EXPECT_EQ(page->GetMapFolder(), "Images\\karte\\images\\");
  EXPECT_EQ(page->GetSizeX(), 4864);
  EXPECT_EQ(page->GetSizeY(), 3840);
}

TEST_F(SeaChartViewTest, TheConfigurationIsOutsideInput) {
  // Values the chart cannot use keep their defaults; a folder gets its separator.
  Override("scripts/game.ini", "[Seemap]\nMapDir = tiles\nSizeX = -5\nSizeY = 99999\n");
  page = std::make_unique<CSeaChartScreen>();
  EXPECT_EQ(page->GetMapFolder(), "tiles\\");
  EXPECT_EQ(page->GetSizeX(), 4864);
  EXPECT_EQ(page->GetSizeY(), 3840);
  Override("scripts/game.ini", "[Seemap]\nSizeX = 2048\n");
  page = std::make_unique<CSeaChartScreen>();
  EXPECT_EQ(page->GetSizeX(), 2048);
  EXPECT_EQ(page->GetSizeY(), 3840);
}
