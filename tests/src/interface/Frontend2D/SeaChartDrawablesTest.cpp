// The chart's small drawables and the minimap without an engine: the pick list's rows and
// clicks, the load bar's filled part, the way-point cross, the chart's origin, the minimap's
// stores, hit tests, route, colours and blink.

#include <gtest/gtest.h>

#include "Frontend2D/Drawables/Minimap.h"
#include "Frontend2D/Drawables/Seekarte.h"
#include "Frontend2D/Drawables/SeekarteKreuz.h"
#include "Frontend2D/Drawables/SeekarteMiniSelection.h"
#include "Frontend2D/Drawables/ShipLoadProgress.h"
#include "InterfaceFixture.h"
#include "skarnel/Renderer2D.h"

using NPlexa::CPoint;

namespace {
// The factory's result is cast to T unchecked, so the class name must name a T; Create runs before
// the drawable is handed back.
template <class T>
T* Make(const char* cls, const char* name) {
  auto* d = static_cast<T*>(NPlexa::g_pDrawableFab->CreateTypeRaw(cls, name, nullptr));
  d->Create();
  return d;
}

// Records what a drawable draws: fills and line strips with their colours and blend modes.
class CRecorder : public NSkarnel::IRenderer2D {
 public:
  // rect is filled only for rectangles and points only for line strips.
  struct SCall {
    char what;  // 'r' rectangle, 'l' line strip
    NSkarnel::FRect rect;
    uint32_t colour, blend, points;
  };
  // The calls are kept in draw order; the tests pick them by index.
  std::vector<SCall> calls;
  void Begin2D() override {}
  void End2D() override {}
  void SetColor(uint32_t c) override { m_colour = c; }
  uint32_t GetColor() const override { return m_colour; }
  void SetTexture(NSkarnel::TextureHandle t) override { m_texture = t; }
  NSkarnel::TextureHandle GetTexture() const override { return m_texture; }
  void SetDrawMode(uint32_t m) override { m_mode = m; }
  uint32_t GetDrawMode() const override { return m_mode; }
  // Returns the mode it replaces, so a drawable that saves and restores its blend mode works
  // against the recorder.
  uint32_t SetBlendMode(uint32_t m) override {
    const uint32_t old = m_blend;
    m_blend = m;
    return old;
  }
  uint32_t GetBlendMode() const override { return m_blend; }
  void EnableClipping(bool) override {}
  bool IsClipping() const override { return false; }
  void SetClipRect(const win::RECT&) override {}
  void GetClipRect(win::RECT*) const override {}
  void DrawLineList(const NSkarnel::FPoint*, uint32_t, float) override {}
  // Only strips are recorded; line lists are ignored.
  void DrawLineStrip(const NSkarnel::FPoint*, uint32_t count, float) override {
    calls.push_back({'l', {}, m_colour, m_blend, count});
  }
  void DrawIndexedTriangles(const NSkarnel::FVertex*, uint32_t, const uint16_t*, uint32_t) override {}
  void Blit(int, int, const win::RECT*) override {}
  // A rectangle is recorded only with no texture bound, so pictures are left out and only plain
  // fills remain.
  void DrawRect(const NSkarnel::FRect& dest, const NSkarnel::FRect*) override {
    if (!m_texture) calls.push_back({'r', dest, m_colour, m_blend, 0});
  }
  void DrawDepthRect(int, int, float, int, int, float, uint16_t, uint16_t, uint16_t, uint16_t) override {}
  NSkarnel::Render2DStats GetFrameStats() const override { return {}; }

 private:
  uint32_t m_colour = 0xFFFFFFFFu, m_mode = 7, m_blend = 1;
  NSkarnel::TextureHandle m_texture = 0;
};

// Draw clears the recorder and draws the drawable once at the fixture's clock, now.
class SeaChartDrawablesTest : public InterfaceTest {
 protected:
  void Draw(NPlexa::CDrawable* d) {
    recorder.calls.clear();
    NPlexa::CRenderData render(&recorder, nullptr, now, 16);
    d->Draw(render);
  }
  CRecorder recorder;
};
}  // namespace

// Each entry is a 16-pixel row of width 160, so three rows give 48. A second entry with the same
// handle is refused. RowAt counts x 100..259 and y 200..247 from the top-left at (100, 200).
TEST_F(SeaChartDrawablesTest, PickListRowsAndClicks) {
  auto* list = Make<CSeekarteMiniSelection>("CSeekarteMiniSelection", "Mini_Sel_Seekarte");
  EXPECT_EQ(list->Width(), 160);
  EXPECT_EQ(list->Height(), 0);
  const CConvoyHandle a = CConvoyHandle::Make(1, 1), b = CConvoyHandle::Make(2, 1), c = CConvoyHandle::Make(3, 1);
  EXPECT_TRUE(list->AddEntry(a, u"A", 0, 1));
  EXPECT_FALSE(list->AddEntry(a, u"again", 1, 2));
  EXPECT_TRUE(list->AddEntry(b, u"B", 7, 0));
  EXPECT_TRUE(list->AddEntry(c, u"C", 6, 10));
  EXPECT_EQ(list->Height(), 48);
  list->SetPos(100, 200);
  EXPECT_EQ(list->RowAt(100, 200), 0);
  // (247 - 200) / 16 = 2, the last row; y 248 and x 260 or 99 are outside.
  EXPECT_EQ(list->RowAt(259, 247), 2);
  EXPECT_EQ(list->RowAt(260, 210), -1);
  EXPECT_EQ(list->RowAt(99, 210), -1);
  EXPECT_EQ(list->RowAt(150, 248), -1);

  // A click is signalled only when press and release fall on the same row, with the button as 0
  // for left and 1 for right.
  std::vector<std::pair<int, CConvoyHandle>> clicked;
  list->SignalEntryClicked.connect([&](int button, CConvoyHandle h) { clicked.emplace_back(button, h); });
  auto press = [&](int type, int y, uint32_t button) {
    NPlexa::CMouseEvent e(type, CPoint{150, y}, button);
    list->EventHandler(&e);
  };
  // y 220 lies in row 1 and y 236 in row 2, so this press and release make no click.
  press(NPlexa::EVENT_MOUSE_DOWN, 220, NPlexa::MOUSE_LEFT);  // row 1
  press(NPlexa::EVENT_MOUSE_UP, 236, NPlexa::MOUSE_LEFT);    // row 2: no click
  EXPECT_TRUE(clicked.empty());
  press(NPlexa::EVENT_MOUSE_DOWN, 236, NPlexa::MOUSE_RIGHT);
  press(NPlexa::EVENT_MOUSE_UP, 236, NPlexa::MOUSE_RIGHT);
  press(NPlexa::EVENT_MOUSE_DOWN, 204, NPlexa::MOUSE_LEFT);
  press(NPlexa::EVENT_MOUSE_UP, 204, NPlexa::MOUSE_LEFT);
  ASSERT_EQ(clicked.size(), 2u);
  EXPECT_EQ(clicked[0], (std::pair<int, CConvoyHandle>{1, c}));
  EXPECT_EQ(clicked[1], (std::pair<int, CConvoyHandle>{0, a}));

  // The highlight stays on its entry when a row above goes, and goes with its own row.
  NPlexa::CMouseEvent move(NPlexa::EVENT_MOUSE_MOVE, CPoint{150, 236});
  list->EventHandler(&move);
  EXPECT_EQ(list->HoveredRow(), 2);
  list->RemoveEntry(a);
  EXPECT_EQ(list->HoveredRow(), 1);
  list->RemoveEntry(c);
  EXPECT_EQ(list->HoveredRow(), -1);
  EXPECT_EQ(list->Height(), 16);

  // A row with flag 7 and icon 0 has no pictures: its frame and background only.
  Draw(list);
  ASSERT_GE(recorder.calls.size(), 5u);
  EXPECT_EQ(recorder.calls[0].colour, CSeekarteMiniSelection::kBackground);
  EXPECT_EQ(recorder.calls[1].colour, 0xFF000000u);
  EXPECT_EQ(recorder.calls[3].colour, 0xFF808080u);
  list->Clear();
  EXPECT_EQ(list->Height(), 0);
  EXPECT_FALSE(list->Contains(b));
}

// FilledPart over a width of 100: from the left, filled = 100 * value / max, e.g. 33 for 1 of 3.
// From the right, left = 100 * (max - value) / max = 66 and the rest, 34, is filled. A maximum of
// 0 or a value above it gives 0 and 0.
TEST_F(SeaChartDrawablesTest, LoadBarFillsAThirdFromEitherSide) {
  struct SCase {
    int32_t max, value;
    bool fromRight;
    int left, filled;
  };
  const SCase cases[] = {{3, 1, false, 0, 33}, {3, 1, true, 66, 34}, {3, 3, false, 0, 100}, {3, 0, true, 100, 0},
                         {0, 0, false, 0, 0},  {3, 4, false, 0, 0}};
  for (const SCase& c : cases) {
    int32_t left = -1, filled = -1;
    CShipLoadProgress::FilledPart(100, c.value, c.max, c.fromRight, left, filled);
    EXPECT_EQ(left, c.left) << c.max << " " << c.value;
    EXPECT_EQ(filled, c.filled) << c.max << " " << c.value;
  }
  auto* bar = Make<CShipLoadProgress>("CShipLoadProgress", "Bar");
  bar->SetSize(100, 8);
  // The maximum starts at 0, so the value 5 is refused and the bar draws nothing.
  bar->SetValue(5);  // above the maximum of 0: ignored
  EXPECT_EQ(bar->GetValue(), 0);
  Draw(bar);
  EXPECT_TRUE(recorder.calls.empty());
  bar->SetMaximum(3);
  bar->SetValue(1);
  bar->SetFromRight(true);
  // Two fills: the whole bar first, then the filled part 66 pixels in from its left, 34 wide, in
  // kBar.
  Draw(bar);
  ASSERT_EQ(recorder.calls.size(), 2u);
  EXPECT_EQ(recorder.calls[1].rect.left - recorder.calls[0].rect.left, 66);
  EXPECT_EQ(recorder.calls[1].rect.right - recorder.calls[1].rect.left, 34);
  EXPECT_EQ(recorder.calls[1].colour, CShipLoadProgress::kBar);
  // A copy fills from the left.
  auto* copy = Make<CShipLoadProgress>("CShipLoadProgress", "Copy");
  // The copy takes the maximum and the value but not the side it fills from.
  bar->Copy(copy);
  EXPECT_EQ(copy->GetMaximum(), 3);
  EXPECT_EQ(copy->GetValue(), 1);
  EXPECT_FALSE(copy->IsFromRight());
  // The load bar reports the base class's name, unlike the four types checked below.
  EXPECT_STREQ(bar->ClassName(), "CDrawable");
}

// An x below 5 is raised to 5, while y is kept as given, even when negative.
TEST_F(SeaChartDrawablesTest, CrossChartOriginAndClassNames) {
  auto* chart = Make<CSeekarte>("CSeekarte", "Seekarte");
  EXPECT_FALSE(chart->HasChartFeature());
  Draw(chart);  // draws nothing without the extension's feature
  chart->SetViewOrigin(3, 40);
  EXPECT_EQ(chart->GetViewOrigin(), (CPoint{5, 40}));
  chart->SetViewOrigin(-100, -7);
  EXPECT_EQ(chart->GetViewOrigin(), (CPoint{5, -7}));

  // The screen file is loaded so that the cross can be made as a copy of its buoy drawable.
  NPlexa::CDrawable* screenFile = NPlexa::g_pDrawableFab->CreateType(nullptr, "scripts/SEEKARTE_NEU_800x600.screen");
  ASSERT_NE(screenFile, nullptr);
  screenFile->Create();
  auto* cross = static_cast<CSeekarteKreuz*>(NPlexa::g_pDrawableFab->CreateTypeCopy(
      "CSeekarteKreuz", "Boje_cpy", nullptr, Window().FindDrawable("SEA_SeekarteBoje")));
  ASSERT_NE(cross, nullptr);
  cross->Create();
  int finished = 0;
  cross->SignalAnimationFinished().connect([&] { ++finished; });
  // Hiding and then showing starts the cross's animation; 20 frames of 100 ms run it to its end,
  // which is signalled exactly once.
  cross->Show(false);
  cross->Show(true);
  EXPECT_TRUE(cross->Animation()->IsRunning());
  for (int i = 0; i < 20; ++i) {
    now += 100;
    Draw(cross);
  }
  EXPECT_EQ(finished, 1);
  // Growing the cross by 20 in each direction moves the label by 10, half the change.
  cross->SetText(u"3");
  cross->SetSize(40, 40);
  Draw(cross);
  const CPoint at40 = cross->LabelOffset();
  cross->SetSize(60, 60);
  Draw(cross);
  EXPECT_EQ(cross->LabelOffset().x - at40.x, 10);
  EXPECT_EQ(cross->LabelOffset().y - at40.y, 10);

  struct SName {
    const char* factory;
    const char* cls;
  };
  // Each factory name gives a drawable reporting the same class name; each is deleted at once.
  for (const SName& n : {SName{"CSeekarte", "CSeekarte"}, SName{"CSeekarteKreuz", "CSeekarteKreuz"},
                         SName{"CMinimap", "CMinimap"}, SName{"CSeekarteMiniSelection", "CSeekarteMiniSelection"}}) {
    auto* d = NPlexa::g_pDrawableFab->CreateTypeRaw(n.factory, "x", nullptr);
    ASSERT_NE(d, nullptr) << n.factory;
    EXPECT_STREQ(d->ClassName(), n.cls);
    delete d;
  }
}

// The 190 x 150 map over a 4864 x 3840 world puts the town at screen (100, 75), so p = (96, 71).
// Then wx = 105 * 4864 / 190 + 25 = 2713 and wy = 80 * 3840 / 150 + 25 = 2073, which fall back
// onto screen (105, 80), nine past p. The town of type 0 at (100, 100) never hits.
TEST_F(SeaChartDrawablesTest, MinimapStoresAndHitTests) {
  auto* map = Make<CMinimap>("CMinimap", "Map");
  map->SetSize(190, 150);
  map->SetMapImage(0);
  map->SetWorldSize(4864, 3840);
  const CStadtHandle town = CStadtHandle::Make(1, 1), none = CStadtHandle::Make(2, 1);
  map->AddTownMarker(town, 2560, 1920, 1);
  map->AddTownMarker(none, 100, 100, 0);
  const CPoint p{2560 * 190 / 4864 - 4, 1920 * 150 / 3840 - 4};  // the big rhombus is 9 x 9
  // Inclusive bounds: the right and bottom edges still hit; a type word of 0 never does.
  const int wx = (p.x + 9) * 4864 / 190 + 25, wy = (p.y + 9) * 3840 / 150 + 25;
  EXPECT_EQ(map->HitTestTown(wx, wy), town);
  EXPECT_EQ(map->HitTestTown(100, 100), CStadtHandle());
  // Eleven past p, at world x 2764, lies outside the rhombus.
  EXPECT_EQ(map->HitTestTown((p.x + 11) * 4864 / 190 + 25, wy), CStadtHandle());
  // The flags replace the whole type word, which reads back as 0x1009.
  map->SetTownMarkerFlags(town, 0x1000 | 9);  // a kind outside 1 to 5 still hits
  EXPECT_EQ(map->HitTestTown(wx, wy), town);
  EXPECT_EQ(map->GetTownMarkerType(town), 0x1009);

  // Objects are hit-tested by kind: 77 is kind 2, so asking for kind 3 at the same point finds
  // nothing (0).
  map->AddObjectMarker(77, 1000, 1000, 2, 0);
  EXPECT_EQ(map->HitTestObject(2, 1000, 1000), 77u);
  EXPECT_EQ(map->HitTestObject(3, 1000, 1000), 0u);
  // The type comes back as a reference, so or-ing in kHighlight changes the stored word to 0x1002.
  map->GetObjectMarkerType(77) |= CMinimap::kHighlight;
  EXPECT_EQ(map->GetObjectMarkerType(77), 0x1002);

  // A second AddConvoyMarker changes neither position nor kind; kinds sort high first.
  const CConvoyHandle own = CConvoyHandle::Make(1, 1), other = CConvoyHandle::Make(2, 1);
  // The marker keeps its first place, 1000 * 190 / 4864 - 2 = 37 across and 37 down, and kind 1;
  // the add at 3000 with kind 3 changes nothing.
  map->AddConvoyMarker(own, 1000, 1000, 1);
  map->AddConvoyMarker(own, 3000, 3000, 3);
  map->AddConvoyMarker(other, 2000, 2000, 2);
  const CMinimapMarker* m = map->FindUnitMarker(own.GetValue());
  EXPECT_EQ(m->position, (CPoint{1000 * 190 / 4864 - 2, 1000 * 150 / 3840 - 2}));
  EXPECT_EQ(map->GetUnitMarkerType(own.GetValue()), 1);
  EXPECT_EQ(map->GetUnitMarkers().front()->key, other.GetValue());
  // Raising own to kind 4 moves it ahead of other's kind 2.
  map->ChangeUnitMarkerKind(own.GetValue(), 4);
  EXPECT_EQ(map->GetUnitMarkers().front()->key, own.GetValue());
}

// Two route points give one strip of 2, and three give a strip of 3 plus a second line in
// kClosingColour. The view outline alone is a five-point strip drawn in overlay blend.
TEST_F(SeaChartDrawablesTest, MinimapRouteColoursAndBlink) {
  auto* map = Make<CMinimap>("CMinimap", "Map");
  map->SetSize(190, 150);
  map->SetMapImage(0);
  map->SetWorldSize(4864, 3840);
  auto lines = [&] {
    Draw(map);
    std::vector<CRecorder::SCall> l;
    for (const auto& c : recorder.calls)
      if (c.what == 'l') l.push_back(c);
    return l;
  };
  map->SetRoute({{0, 0}, {100, 100}}, 0xFF00FF00u);
  auto two = lines();
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].points, 2u);
  map->SetRoute({{0, 0}, {100, 100}, {200, 0}}, 0xFF00FF00u);
  auto three = lines();
  ASSERT_EQ(three.size(), 2u);
  EXPECT_EQ(three[0].points, 3u);
  EXPECT_EQ(three[1].colour, CMinimap::kClosingColour);
  map->ClearRoute();
  map->SetViewVisible(true);
  auto outline = lines();
  ASSERT_EQ(outline.size(), 1u);
  EXPECT_EQ(outline[0].points, 5u);
  EXPECT_EQ(outline[0].colour, CMinimap::kOutlineColour);
  EXPECT_EQ(outline[0].blend, NSkarnel::kBlendOverlay);
  map->SetViewVisible(false);

  // Others red: kinds 2 and 3 both red, 1 and 4 keep their colours.
  for (int kind = 1; kind <= 4; ++kind) map->AddConvoyMarker(CConvoyHandle::Make(uint16_t(kind), 1), 100 * kind, 100, kind);
  auto dots = [&] {
    Draw(map);
    std::map<uint32_t, int> colours;
    for (const auto& c : recorder.calls)
      if (c.what == 'r' && c.rect.right - c.rect.left == 4) ++colours[c.colour];
    return colours;
  };
  auto plain = dots();
  EXPECT_EQ(plain[0xFF0000FFu], 1);
  EXPECT_EQ(plain[0xFF000000u], 1);
  EXPECT_EQ(plain[0xFFFFFFFFu], 1);
  EXPECT_EQ(plain[0xFF7D7D7Du], 1);
  map->SetOthersRed(1);
  auto red = dots();
  EXPECT_EQ(red[0xFFFF0000u], 2);
  EXPECT_EQ(red[0xFF0000FFu], 1);
  EXPECT_EQ(red[0xFF7D7D7Du], 1);

  // Nothing blinking drawn: the animator stays idle. Two blinking markers share one phase,
  // falling from 255 to 0 in 500 ms and rising back.
  EXPECT_EQ(map->BlinkAnimator().State(), CValueAnimator::STATE_IDLE);
  // Flag 0x1000 makes a marker blink, drawn as a 6-wide halo whose alpha the tests read.
  map->SetUnitMarkerFlags(CConvoyHandle::Make(1, 1).GetValue(), 0x1000);
  map->SetUnitMarkerFlags(CConvoyHandle::Make(2, 1).GetValue(), 0x1000);
  auto halos = [&] {
    Draw(map);
    std::vector<uint32_t> alphas;
    for (const auto& c : recorder.calls)
      if (c.what == 'r' && c.rect.right - c.rect.left == 6) alphas.push_back(c.colour >> 24);
    return alphas;
  };
  // At the start both halos are at 255; after 250 ms of the 500 ms fall, 255 / 2 ≈ 128.
  auto first = halos();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0], 255u);
  EXPECT_EQ(first[0], first[1]);
  now += 250;
  auto middle = halos();
  EXPECT_NEAR(int(middle[0]), 128, 2);
  EXPECT_EQ(middle[0], middle[1]);
  now += 250;
  EXPECT_LE(halos()[0], 1u);  // whole steps only
  // At 520 ms the fall has reached 0 and turned round, so 250 ms later the alpha is back near 127
  // and the animator is rising.
  now += 20;
  EXPECT_EQ(halos()[0], 0u);  // the target, then the way back at once
  now += 250;
  auto rising = halos();
  EXPECT_NEAR(int(rising[0]), 127, 2);
  EXPECT_EQ(rising[0], rising[1]);
  EXPECT_EQ(map->BlinkAnimator().State(), CValueAnimator::STATE_RISING);
}
