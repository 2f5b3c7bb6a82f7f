// The chart's markers: the route's dots, the town and ship markers' rules, sea objects and
// storms, the watched convoys with their routes, selector and choice list, and the world's
// signals turned into markers by the game screen.

#include <algorithm>

#include "Frontend2D/Drawables/MultipleChoice.h"
#include "Frontend2D/Drawables/RouteGeometry.h"
#include "Frontend2D/Drawables/SeekarteRoute.h"
#include "Frontend2D/Drawables/SeekarteSchiff.h"
#include "Frontend2D/Drawables/SeekarteStadt.h"
#include "Frontend2D/Drawables/TownMarkerImages.h"
#include "SeaChartWorld.h"
#include "Simulation/Battles/AutoBattle.h"
#include "Simulation/Battles/BattleSignals.h"
#include "Simulation/Map/SeaMarker.h"
#include "Simulation/Map/Unwetter.h"
#include "Simulation/Towns/TownFlags.h"
#include "Simulation/Towns/TownSignals.h"
#include "plexa/Event.h"
#include "plexa/WindowManager.h"

using SeaChartMarkersTest = SeaChartWorldTest<InterfaceTest>;

namespace {
using NPlexa::CPoint;

std::vector<CPoint> Dots(std::vector<CPoint> line) {
  CSeekarteRoute route("r", nullptr, 0);
  route.SetRoute(line.data(), line.data(), line.data(), int(line.size()));
  return route.MarkerPoints();
}

NPlexa::CMouseEvent Mouse(int type, CPoint p, uint32_t buttons) { return NPlexa::CMouseEvent(type, p, buttons); }
}  // namespace

TEST(SeaChartRoute, DotsEveryTwentyPixelsAndTheEnd) {
  struct SCase {
    std::vector<CPoint> line, dots;
  };
  const SCase cases[] = {
      {{{0, 0}, {50, 0}}, {{0, 0}, {20, 0}, {40, 0}, {50, 0}}},
      {{{0, 0}, {15, 0}}, {{0, 0}, {15, 0}}},
      {{{5, 5}, {5, 5}}, {{5, 5}}},
      {{}, {}},
      // The spacing runs on across a corner from the last dot.
      {{{0, 0}, {30, 0}, {30, 30}}, {{0, 0}, {20, 0}, {20, 0}, {26, 19}, {30, 30}}},
  };
  for (const SCase& c : cases) EXPECT_EQ(Dots(c.line), c.dots) << c.line.size();
}

TEST_F(SeaChartMarkersTest, TownMarkerRules) {
  CSeaChartScreen& page = *screen->GetSeaChartPage();
  // Every town has its marker from the start; a town the player learns of shows its size.
  CSeekarteStadt* m = page.FindTownMarker(other);
  ASSERT_NE(m, nullptr);
  page.UpdateTownMarker(other, 2, 255, -1, -1, false, 1);
  page.SetTownMarkerName(other, u"Testport");
  EXPECT_EQ(m->GetKind(), 2);
  // Anchor 256 stores 0: no anchor, no hit on it.
  m->SetAnchorCount(256);
  EXPECT_EQ(m->GetAnchorCount(), 0);
  m->SetAnchorCount(3);
  EXPECT_EQ(m->GetNumberText(), u"3");
  page.SetTownAnchorCount(other, 259);  // low byte 3: unchanged
  EXPECT_EQ(m->GetAnchorCount(), 3);
  // Logos: 5 is the player's slot 4; -1 and 7 show none.
  for (auto [in, out] : {std::pair{5, 4}, std::pair{-1, 255}, std::pair{7, 7}, std::pair{2, 2}}) {
    m->SetLogo(in);
    EXPECT_EQ(m->GetLogo(), out) << in;
  }
  int town = 0, anchor = 0, name = 0;
  m->SignalTownClicked.connect([&] { ++town; });
  m->SignalAnchorClicked.connect([&] { ++anchor; });
  m->SignalNameClicked.connect([&] { ++name; });
  const CPoint abs = m->AbsPos();
  const CPoint picture = abs + m->PicturePos() + CPoint{4, 4};
  // Press on the picture, move off, release: nothing.
  auto down = Mouse(NPlexa::EVENT_MOUSE_DOWN, picture, NPlexa::MOUSE_LEFT);
  auto off = Mouse(NPlexa::EVENT_MOUSE_MOVE, abs + CPoint{1, 1}, NPlexa::MOUSE_LEFT);
  auto upOff = Mouse(NPlexa::EVENT_MOUSE_UP, abs + CPoint{1, 1}, NPlexa::MOUSE_LEFT);
  m->OnMouseDown(&down);
  m->OnMouseMove(&off);
  m->OnMouseUp(&upOff);
  EXPECT_EQ(town, 0);
  // Press and release on it: one click.
  auto up = Mouse(NPlexa::EVENT_MOUSE_UP, picture, NPlexa::MOUSE_LEFT);
  m->OnMouseDown(&down);
  m->OnMouseUp(&up);
  EXPECT_EQ(town, 1);
  // The anchor answers the press.
  auto onAnchor = Mouse(NPlexa::EVENT_MOUSE_DOWN, abs + m->AnchorPos() + CPoint{3, 3}, NPlexa::MOUSE_LEFT);
  m->OnMouseDown(&onAnchor);
  EXPECT_EQ(anchor, 1);
  auto anchorUp = Mouse(NPlexa::EVENT_MOUSE_UP, abs + m->AnchorPos() + CPoint{3, 3}, NPlexa::MOUSE_LEFT);
  m->OnMouseUp(&anchorUp);
  // Only the status icons give tooltips.
  m->SetSettlerState(2);
  auto overPicture = Mouse(NPlexa::EVENT_MOUSE_MOVE, picture, 0);
  m->OnMouseMove(&overPicture);
  EXPECT_EQ(m->GetHoveredPart(), CSeekarteStadt::PART_PICTURE);
  EXPECT_TRUE(m->TooltipText().empty());
  // A hidden town is never hit and emits nothing.
  m->SetKind(CSeekarteStadt::kHidden);
  NPlexa::CHitEvent hit(picture);
  m->OnHit(&hit);
  EXPECT_FALSE(hit.IsHit());
  m->OnMouseDown(&down);
  m->OnMouseUp(&up);
  EXPECT_EQ(town, 1);
}

TEST_F(SeaChartMarkersTest, ShipMarkerRules) {
  CSeaChartScreen& page = *screen->GetSeaChartPage();
  page.AddShipMarker(foreign, false);
  CSeekarteSchiff* m = page.FindShipMarker(foreign);
  ASSERT_NE(m, nullptr);
  const int32_t sheet = m->GetShipSheet();
  m->SetShipSheet(17);
  m->SetShipSheet(-1);
  EXPECT_EQ(m->GetShipSheet(), sheet);
  // A 600 ms frame turns the pulse.
  m->Flash(2000);
  m->StepFlash(600);
  EXPECT_EQ(m->GetFlashPulse(), 0x8000 | 255);
  m->Flash(500);
  EXPECT_EQ(m->GetFlashTime(), 500);
  // While it fades it takes no clicks.
  int clicks = 0;
  m->ConnectClicked([&] { ++clicks; });
  auto press = Mouse(NPlexa::EVENT_MOUSE_DOWN, m->AbsPos(), NPlexa::MOUSE_LEFT);
  m->SetAlpha(254);
  m->OnMouseDown(&press);
  EXPECT_EQ(m->HitPart(CPoint{m->BoxRect().left + 5, m->BoxRect().top + 5}), 0);
  m->SetAlpha(255);
  m->OnMouseDown(&press);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(m->HitPart(CPoint{m->BoxRect().left + 5, m->BoxRect().top + 5}), 2);
  // Foreign military convoys are hostile; the player's never.
  EXPECT_TRUE(m->m_bHostile);
  page.AddShipMarker(own1, false);
  EXPECT_FALSE(page.FindShipMarker(own1)->m_bHostile);
  EXPECT_EQ(page.FindShipMarker(own1)->GetNation(), CSeekarteSchiff::kPlayer);
}

TEST_F(SeaChartMarkersTest, SeaObjectsAndStorms) {
  CSeaChartScreen& page = *screen->GetSeaChartPage();
  page.AddSeaObject(0x30000000u, 0, 10, 10, 0, 0);  // unknown: nothing, the id is used up
  page.AddSeaObject(CSeaChartScreen::SEAOBJ_CHEST, 0, 100, 100, 0, 0);
  page.AddSeaObject(CSeaChartScreen::SEAOBJ_CHEST, 0, 120, 100, 0, 0);
  EXPECT_EQ(page.FindSeaObject(170), nullptr);
  ASSERT_NE(page.FindSeaObject(171), nullptr);
  EXPECT_EQ(page.FindSeaObject(171)->Name(), "SK_Kiste_171");
  EXPECT_EQ(page.FindSeaObject(172)->Name(), "SK_Kiste_172");
  page.AddSeaObject(CSeaChartScreen::SEAOBJ_BOTTLE, 7, 100, 100, 0, 0);
  page.AddSeaObject(CSeaChartScreen::SEAOBJ_CHEST, 8, 100, 100, 0, 0);
  EXPECT_EQ(page.FindSeaObject(7)->Name(), "SEA_Flasche_07");
  EXPECT_EQ(page.FindSeaObject(8)->Name(), "SK_Kiste_8");
  page.RemoveSeaObject(8);
  EXPECT_EQ(page.FindSeaObject(8), nullptr);
  // A storm announced twice has one marker; gone from the world, it keeps it.
  world->KeepStorms(1, GetWelt().GetRandom());
  CUnwetterHandle storm;
  GetWelt().Storms().WalkTakingNextAfter([&](CUnwetterHandle h) { storm = h; });
  GetStormAppearedSignal().emit(storm);
  GetStormAppearedSignal().emit(storm);
  EXPECT_EQ(page.StormLayer.Count(), 1u);
  GetWelt().Storms().Clear();
  GetStormRemovedSignal().emit(storm);
  EXPECT_EQ(page.StormLayer.Count(), 1u);
}

TEST_F(SeaChartMarkersTest, WatchedConvoys) {
  CSeaChartScreen& page = *screen->GetSeaChartPage();
  screen->SetViewMode(CGameScreen::VIEW_CHART);
  // A convoy out of sight fades over a second, loses route and selector at once, and goes at
  // the first purge after the fade.
  selection->SelectConvoy(own1);
  page.AddShipMarker(own1, true);
  EXPECT_NE(page.RouteLayer.Find(int32_t(own1.GetValue())), nullptr);
  EXPECT_EQ(page.SelectorLayer.Count(), 1u);
  page.UnwatchConvoy(own1, true);
  EXPECT_TRUE(page.IsDeparting(own1));
  EXPECT_EQ(page.SelectorLayer.Count(), 0u);
  EXPECT_EQ(page.RouteLayer.Find(int32_t(own1.GetValue())), nullptr);
  page.FindShipMarker(own1)->Show(true);
  Frame(page.FindShipMarker(own1));
  page.PurgeDepartedConvoys();
  EXPECT_TRUE(page.IsWatched(own1));
  now += 1100;
  Frame(page.FindShipMarker(own1));
  page.PurgeDepartedConvoys();
  EXPECT_FALSE(page.IsWatched(own1));
  // Seen again: a fresh marker.
  page.AddShipMarker(own1, false);
  EXPECT_EQ(page.FindShipMarker(own1)->GetAlpha(), 255u);
  // A selected foreign convoy that is destroyed: gone without fading, the selection cleared.
  page.AddShipMarker(foreign, false);
  selection->SelectConvoy(foreign);
  foreign.Get()->DeleteConvoy();
  page.UpdateShipMarker(foreign);
  EXPECT_TRUE(selection->GetConvoys().empty());
  page.PurgeDepartedConvoys();
  EXPECT_FALSE(page.IsWatched(foreign));
  // A convoy's route: its marker spans the course.
  CMapPos from;
  for (const CMapPos& p : chart->positions)
    if (GetNavData()->IsSea(CMapPos(int16_t(p.x + 200), p.y))) {
      from = p;
      break;
    }
  CKonvoi& sailing = world->AddSeaConvoy(4, 1, from, {2});
  sailing.SetCourseTo(CMapPos(int16_t(from.x + 200), from.y));
  ASSERT_NE(sailing.GetCourse(), nullptr);
  page.AddShipMarker(sailing.GetHandle(), true);
  NPlexa::CDrawable* route = page.RouteLayer.Find(int32_t(sailing.GetHandle().GetValue()));
  ASSERT_NE(route, nullptr);
  EXPECT_GE(route->Width(), 150);
  // A route straight along a row is two pixels high, one down a column two pixels wide.
  for (auto [to, w, h] : {std::tuple{CMapPos(1200, 1500), 200, 2}, std::tuple{CMapPos(1000, 1700), 2, 200}}) {
    CPosList course;
    course.Append(CMapPos(1000, 1500));
    course.Append(to);
    CRouteShape shape;
    shape.SetPositions(course);
    shape.Build();
    const NPlexa::CRect rect = CSeaChartScreen::RouteRect(shape);
    EXPECT_EQ(rect.AbsHeight(), h);
    EXPECT_GE(rect.AbsWidth(), w);
  }
}

TEST_F(SeaChartMarkersTest, TheChoiceListOpensOnlyForOverlappingMarkers) {
  CSeaChartScreen& page = *screen->GetSeaChartPage();
  screen->SetViewMode(CGameScreen::VIEW_CHART);
  page.SetViewOrigin(chart->positions[9].x - 400, chart->positions[9].y - 300);
  page.AddShipMarker(foreign, false);
  page.AddShipMarker(foreign2, false);
  page.Update();
  CSeekarteSchiff* a = page.FindShipMarker(foreign);
  CSeekarteSchiff* b = page.FindShipMarker(foreign2);
  const CPoint box = a->AbsPos() + CPoint{a->BoxRect().left + 6, a->BoxRect().top + 6};
  client->MsgMouseMove(box.x, box.y, 0);
  std::vector<std::pair<CConvoyHandle, int32_t>> clicked;
  page.ConvoyClicked.connect([&](CConvoyHandle c, int32_t f) { clicked.emplace_back(c, f); });
  a->m_bHover = b->m_bHover = true;
  page.OnShipMarkerClicked(foreign, 2);
  ASSERT_NE(page.GetChoiceList(), nullptr);
  EXPECT_EQ(page.GetChoiceList()->Count(), 2u);
  EXPECT_EQ(page.GetChoiceList()->AbsPos(), (box - CPoint{15, 10}));
  EXPECT_TRUE(clicked.empty());
  // The game the list paused runs again when it closes; one the player paused stays paused.
  GetSynchronisation().Resume();
  page.OnShipMarkerClicked(foreign, 2);
  EXPECT_FALSE(GetSynchronisation().IsRunning());
  page.GetChoiceList()->SignalSelected().emit(foreign2);
  EXPECT_EQ(clicked, (std::vector<std::pair<CConvoyHandle, int32_t>>{{foreign2, 2}}));
  page.CloseChoiceList();
  EXPECT_TRUE(GetSynchronisation().IsRunning());
  GetSynchronisation().Pause();
  page.OnShipMarkerClicked(foreign, 1);
  page.CloseChoiceList();
  EXPECT_FALSE(GetSynchronisation().IsRunning());
  // One marker alone never opens it.
  page.RemoveWatchedConvoy(foreign2);
  clicked.clear();
  page.OnShipMarkerClicked(foreign, 2);
  EXPECT_EQ(page.GetChoiceList(), nullptr);
  EXPECT_EQ(clicked, (std::vector<std::pair<CConvoyHandle, int32_t>>{{foreign, 2}}));
}

TEST_F(SeaChartMarkersTest, WorldSignals) {
  CSeaChartScreen& page = *screen->GetSeaChartPage();
  // Every town has its marker: unknown ones hidden, known ones by their size, with the anchor.
  ASSERT_NE(page.FindTownMarker(home), nullptr);
  EXPECT_EQ(page.FindTownMarker(home)->GetKind(), CSeekarteStadt::kHidden);
  CStadt& h = *home.Get();
  h.SetStateBits(NTownState::kKnown);
  GetTownChangedSignal().emit(home);
  EXPECT_EQ(page.FindTownMarker(home)->GetKind(), CGameScreen::TownSizeClass(h.GetPopulation()));
  page.RefreshTownAnchors();
  EXPECT_EQ(page.FindTownMarker(home)->GetAnchorCount(), 2);
  for (auto [people, size] : {std::pair{1000u, 0}, std::pair{1001u, 1}, std::pair{3999u, 3}, std::pair{4000u, 4}})
    EXPECT_EQ(CGameScreen::TownSizeClass(people), size) << people;
  // A convoy that becomes visible is watched while the chart shows.
  screen->SetViewMode(CGameScreen::VIEW_CHART);
  GetConvoyVisibleSignal().emit(foreign);
  EXPECT_TRUE(page.IsWatched(foreign));
  // Thirty waves, never a thirty-first.
  for (int i = 0; i < 40; ++i) {
    now += 3000;
    screen->UpdateSeaDecorations();
  }
  EXPECT_EQ(screen->GetWaveCount(), 30);
  EXPECT_EQ(screen->GetNextWaveTime(), 0u);
  // A wave breaks once and comes up again elsewhere.
  auto* wave = dynamic_cast<NPlexa::CStatic*>(page.FindSeaObject(1));
  ASSERT_NE(wave, nullptr);
  {
    NPlexa::CWindowManager::CBusy frame;
    wave->Animation()->Update(now + 5000);
  }
  EXPECT_TRUE(wave->Animation()->IsRunning());
  EXPECT_EQ(wave->Animation()->Frame(), 0);
  // Whales come one at a time, each as id 1000.
  for (int whale = 0; whale < 2; ++whale) {
    now += 30000;
    screen->UpdateSeaDecorations();
    auto* image = dynamic_cast<NPlexa::CStatic*>(page.FindSeaObject(1000));
    ASSERT_NE(image, nullptr) << whale;
    EXPECT_EQ(page.FindSeaObject(1001), nullptr);
    // It surfaces, blows and dives once, then leaves; a chart left hidden for a minute (no
    // frame drawn) finds it gone as well.
    ASSERT_TRUE(image->Animation()->IsLoaded());
    {
      NPlexa::CWindowManager::CBusy frame;  // animations run while a frame is drawn
      if (whale == 1) {
        image->Animation()->Update(now + 500);
        EXPECT_NE(page.FindSeaObject(1000), nullptr);
      }
      image->Animation()->Update(now + (whale == 0 ? 60000 : 5000));
    }
    EXPECT_EQ(page.FindSeaObject(1000), nullptr);
  }
  // A battle in the player's sight is marked where it is fought, once, until it leaves sight
  // or ends; the visibility pass announces it.
  const CBattleHandle fight = NewAutoBattle(foreign, foreign2, CBattleHandle());
  ASSERT_NE(fight.Get(), nullptr);
  const int32_t battleId = int32_t(fight.GetValue());
  const size_t objects = page.SeaObjectLayer.Count();
  static_cast<CAutoBattle*>(fight.Get())->GetMarker().MarkVisible();
  ASSERT_NE(page.FindSeaObject(battleId), nullptr);
  GetBattleShownSignal().emit(fight);
  EXPECT_EQ(page.SeaObjectLayer.Count(), objects + 1);
  GetBattleHiddenSignal().emit(fight);
  EXPECT_EQ(page.FindSeaObject(battleId), nullptr);
  GetBattleShownSignal().emit(fight);
  ASSERT_NE(page.FindSeaObject(battleId), nullptr);
  GetBattleEndedSignal().emit(fight);
  EXPECT_EQ(page.FindSeaObject(battleId), nullptr);
  // A pirate position's marker gets no click slot.
  SeaMarkers_Connect();
  CSeaMarker* pirate = CSeaMarker::CreateAt(CSeaMarker::kPiratePosition, sea.x, sea.y, 0);
  ASSERT_NE(pirate, nullptr);
  pirate->SetEffect(CSeaMarker::kFxPiratePos);
  pirate->NotifyChanged();
  const int32_t id = int32_t(pirate->GetHandle().GetValue());
  ASSERT_NE(page.FindSeaObject(id), nullptr);
  EXPECT_TRUE(page.FindSeaObject(id)->Flags() & NPlexa::CDrawable::FLAG_NO_HIT);
  pirate->Remove();
  EXPECT_EQ(page.FindSeaObject(id), nullptr);
  SeaMarkers_Disconnect();
  // The sea markers' finder places scripted markers inside the decoration areas.
  const CMapPos spot = GetSeaMarkerHooks().findActionPosition(4);
  EXPECT_TRUE(std::any_of(std::begin(CGameScreen::kDecorationAreas), std::end(CGameScreen::kDecorationAreas),
                          [&](const int* a) { return spot.y >= a[0] && spot.x >= a[1] && spot.y < a[2] && spot.x < a[3]; }));
  screen->Shutdown();
  EXPECT_FALSE(GetSeaMarkerHooks().findActionPosition);
  EXPECT_EQ(GetTownMarkerImages(), nullptr);
}
