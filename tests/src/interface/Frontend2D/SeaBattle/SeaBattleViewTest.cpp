// The sea-battle view's own logic: the 40 ms effect clock, the zoom levels, the camera pushed
// back into the arena, the mouse's steering and firing, the fly around the ship at the end and
// the screen point of a ship.

#include <glm/gtc/matrix_transform.hpp>
#include <numbers>
#include <set>

#include "SeaBattleViewFixture.h"
#include "plexa/DrawableFactory.h"

namespace {

class SeaBattleViewTest : public SeaBattleViewFixture {};

TEST_F(SeaBattleViewTest, TheFactoryMakesTheViewByItsClassNameAndNumber) {
  NPlexa::CDrawable* made = NPlexa::g_pDrawableFab->CreateTypeRaw("CSeaBattleView", "made", nullptr);
  ASSERT_NE(dynamic_cast<CSeaBattleView*>(made), nullptr);
  EXPECT_STREQ(made->ClassName(), "CSeaBattleView");
  made->Create();
  made->Destroy();
}

TEST_F(SeaBattleViewTest, EffectsStepEvery40MsAndAPauseOverASecondGivesOneStep) {
  CSeaBattleView& view = View();
  const uint32_t start = view.NextEffectStep();
  const uint32_t steps = view.EffectSteps();
  // 100 ms: the steps at 0, 40 and 80 ms.
  view.StepEffects(start + 100);
  EXPECT_EQ(view.EffectSteps() - steps, 3u);
  EXPECT_EQ(view.NextEffectStep(), start + 120);
  // Paused 5 s: one step, then the next 40 ms from now.
  const uint32_t later = start + 5000;
  view.StepEffects(later);
  EXPECT_EQ(view.EffectSteps() - steps, 4u);
  EXPECT_EQ(view.NextEffectStep(), later + 40);
  // A clock that wraps keeps its rhythm.
  view.StepEffects(later + 39);
  EXPECT_EQ(view.EffectSteps() - steps, 4u);
}

TEST_F(SeaBattleViewTest, ZoomLevelsMoveInFiveStepsAndRefuseBeyondTheEndsOrWhileMoving) {
  CSeaBattleView& view = View();
  ASSERT_EQ(view.ZoomLevel(), 1);
  // A change while one runs is ignored.
  view.ZoomIn();
  view.ZoomIn();
  EXPECT_EQ(view.TargetZoomLevel(), 0);
  int calls = 0;
  while (view.StepZoom()) ++calls;
  EXPECT_EQ(calls, 5);
  EXPECT_FLOAT_EQ(view.Zoom(), 0.5f);
  view.ZoomIn();
  EXPECT_EQ(view.TargetZoomLevel(), 0);
  // Out to the end, five calls a level.
  for (int level = 1; level <= 3; ++level) {
    view.ZoomOut();
    calls = 0;
    while (view.StepZoom()) ++calls;
    EXPECT_EQ(calls, 5) << level;
    EXPECT_FLOAT_EQ(view.Zoom(), CSeaBattleView::kZoom[level]);
  }
  view.ZoomOut();
  EXPECT_EQ(view.TargetZoomLevel(), 3);
  EXPECT_FALSE(view.StepZoom());
}

TEST_F(SeaBattleViewTest, TheCameraIsPushedBackSoThatTheVisibleRectangleStaysInTheArena) {
  CSeaBattleView& view = View();
  view.SetViewport(1024, 768, 0, 600);
  const float w = view.ArenaWidth(), h = view.ArenaHeight();
  ASSERT_FLOAT_EQ(w, 8000.0f);
  ASSERT_FLOAT_EQ(h, 8000.0f * 21 / 34);
  struct SCase {
    float x, y;
    float left, top;
  };
  // At zoom 1: 1024 x 600 visible, the centre 384 below the top (half the display's height).
  for (const SCase& c : {SCase{4000, 2000, 4000 - 512, 2000 - 384}, SCase{-50, 2000, 0, 2000 - 384},
                         SCase{7900, 2000, w - 1024, 2000 - 384}, SCase{4000, 10, 4000 - 512, 0},
                         SCase{4000, 5000, 4000 - 512, h - 600}}) {
    view.PlaceCamera(c.x, c.y);
    EXPECT_FLOAT_EQ(view.VisibleLeft(), c.left) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(view.VisibleTop(), c.top) << c.x << "," << c.y;
    EXPECT_LE(view.VisibleLeft() + view.VisibleWidth(), w);
    EXPECT_LE(view.VisibleTop() + view.VisibleHeight(), h);
  }
  EXPECT_EQ(view.GetCentreX(), int(4000 - 512 + 512));
  // A view wider than the arena starts at 0 wherever it is asked to look.
  view.SetViewport(4000, 768, 0, 600);
  for (int i = 0; i < 15; ++i) view.ZoomOut(), view.StepZoom();
  ASSERT_FLOAT_EQ(view.Zoom(), 3.0f);
  for (float x : {0.0f, 4000.0f, 7999.0f}) {
    view.PlaceCamera(x, 2000);
    EXPECT_FLOAT_EQ(view.VisibleLeft(), 0.0f) << x;
  }
}

TEST_F(SeaBattleViewTest, TheSoundOfTheBattleFollowsTheCamera) {
  CSeaBattleView& view = View();
  view.SetViewport(1024, 768, 0, 600);
  view.PlaceCamera(3000, 2000);
  const CSoundAnchor& anchor = Battle().GetSoundAnchor();
  EXPECT_FLOAT_EQ(anchor.x, 3000.0f);
  EXPECT_NEAR(anchor.y, (view.ArenaHeight() - 2000) * 34 / 21, 0.1f);
}

TEST_F(SeaBattleViewTest, TheRightButtonSteersAtOnceAndOnEveryMoveUntilReleased) {
  CShipLocal& ship = Command();
  CSeaBattleView& view = View();
  view.SetViewport(1024, 768, 0, 600);
  // The ship in the middle of the game area.
  view.PlaceCamera(view.MapX(4000), view.MapY(4000));
  view.RenderFrame(nullptr);
  const NPlexa::CPoint at = view.ScreenPosOfShip(ship);
  view.OnMouseInput({at.x + 200, at.y}, 2);
  EXPECT_TRUE(view.IsRightButtonHeld());
  EXPECT_NEAR(ship.Order().orderedHeading, std::numbers::pi_v<float> / 2, 0.05f);
  // Up the screen is north.
  view.OnMouseInput({at.x, at.y - 200}, 255);
  EXPECT_NEAR(ship.Order().orderedHeading, 0.0f, 0.05f);
  view.OnMouseInput({at.x, at.y - 200}, 3);
  EXPECT_FALSE(view.IsRightButtonHeld());
  view.OnMouseInput({at.x - 200, at.y}, 255);
  EXPECT_NEAR(ship.Order().orderedHeading, 0.0f, 0.05f);
}

TEST_F(SeaBattleViewTest, TwoLeftPressesWithoutAReleaseFireOnce) {
  CShipLocal& ship = Command();
  // A pirate abeam to starboard, marked as the target.
  CShipLocal& pirate = *Battle().GetShip(2);
  PlaceAt(pirate, 4300, 4000, 0.0f);
  pirate.SetState(SEASHIP_ATTACKING);
  pirate.SetTargetMarked(1);
  Battle().UpdateShipPositions();
  ship.Deck().reload[0] = ship.Deck().reload[1] = 0;
  CSeaBattleView& view = View();
  // A broadside starts the side's ripple of shots.
  CCannonDeck& deck = ship.Deck();
  auto fired = [&] { return deck.nextCannon[1] != CCannonDeck::kIdle; };
  view.OnMouseInput({500, 300}, 0);
  ASSERT_TRUE(fired());
  deck.nextCannon[1] = CCannonDeck::kIdle;
  view.OnMouseInput({500, 300}, 0);
  EXPECT_FALSE(fired());
  view.OnMouseInput({500, 300}, 1);
  view.OnMouseInput({500, 300}, 0);
  EXPECT_TRUE(fired());
}

TEST_F(SeaBattleViewTest, TheFlyNeedsAShipUnderCommandAndHoldsTheCameraAndTheZoom) {
  CSeaBattleView& view = View();
  view.SetViewport(1024, 768, 0, 600);
  // The battle opens with the player's first ship under command.
  CShipLocal& ship = Command(3000, 3000);
  ASSERT_EQ(ship.GetState(), SEASHIP_PLAYER);
  ship.SetState(SEASHIP_ESCORTING);
  EXPECT_FALSE(view.StartCameraFly(CSeaBattleView::kNoShip, 1, 10000));
  EXPECT_FALSE(view.IsFlying());
  ship.SetState(SEASHIP_PLAYER);
  view.PlaceCamera(2000, 2000);
  ASSERT_TRUE(view.StartCameraFly(CSeaBattleView::kNoShip, 1, 10000));
  EXPECT_TRUE(view.IsFlying());
  EXPECT_FALSE(view.StartCameraFly(ship.GetSlot(), 0, 10000));
  view.PlaceCamera(500, 500);
  EXPECT_EQ(view.CentreX(), 2000.0f);
  view.ZoomIn();
  EXPECT_EQ(view.TargetZoomLevel(), 1);
  // At the end the eye circles the ship at the final zoom, looking down at it.
  now += 10000;
  CMatrix4 v, p;
  view.StepCameraFly(now, v, p);
  float at[4] = {ship.GetX(), 0.0f, ship.GetY(), 1.0f};
  v.Transform(at);
  EXPECT_NEAR(at[0], 0.0f, 0.5f);
  EXPECT_NEAR(at[1], 0.0f, 0.5f);
  EXPECT_NEAR(at[2], 0.75f * 475.0f, 0.5f);
  EXPECT_FLOAT_EQ(p(2, 2), 1.0f / 11000.0f);
  // A new set-up ends the fly.
  view.Setup();
  EXPECT_FALSE(view.IsFlying());
}

TEST_F(SeaBattleViewTest, TheLookAtMatrixIsTheLeftHandedOne) {
  const float eye[3] = {10, 50, -30}, target[3] = {100, 0, 200}, up[3] = {0, 1, 0};
  const CMatrix4 m = LookAtLH(eye, target, up);
  const glm::mat4 g = glm::lookAtLH(glm::vec3(10, 50, -30), glm::vec3(100, 0, 200), glm::vec3(0, 1, 0));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m(r, c), g[r][c], 1e-5f) << r << "," << c;
  // Straight down: the up vector falls back to z.
  const float below[3] = {10, 0, -30};
  const CMatrix4 down = LookAtLH(eye, below, up);
  EXPECT_NEAR(down(2, 1), 1.0f, 1e-5f);
}

TEST_F(SeaBattleViewTest, AShipAtTheCameraCentreIsAtTheScreensCentre) {
  CShipLocal& ship = Command(5000, 3000);
  CSeaBattleView& view = View();
  view.SetViewport(1024, 768, 0, 600);
  view.PlaceCamera(view.MapX(5000), view.MapY(3000));
  view.RenderFrame(nullptr);
  const NPlexa::CPoint p = view.ScreenPosOfShip(ship);
  EXPECT_NEAR(p.x, 512, 1);
  EXPECT_NEAR(p.y, 384, 1);
}

}  // namespace
