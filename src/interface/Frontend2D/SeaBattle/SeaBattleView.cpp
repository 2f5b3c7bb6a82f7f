/*
 * Shows one bound sea battle in 3D and drives its camera. SetBattle and Setup size the arena,
 * reset the shared view camera and build the engine scene. PlaceCamera, ZoomIn/ZoomOut and
 * StepZoom keep the centre, the level and the visible rectangle, which SetupCamera hands to a
 * camera. Each draw runs OnBeginDraw's frame events first, then RenderFrame: the 40 ms effect
 * steps, the camera, the fly's own matrices when a fly runs, the clear and the scene. While
 * m_flying is set, PlaceCamera keeps the old centre and zoom requests are refused.
 */
#include "Frontend2D/SeaBattle/SeaBattleView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Frontend2D/Ingame/GameScreenPeers.h"
#include "Frontend2D/SeaBattle/WaterSurface.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "SeaBattle/SeaBattle.h"
#include "SeaBattle/SeaShipState.h"
#include "Simulation/Battles/BaseElement.h"
#include "Base/EngineHost.h"
#include "plexa/ContextObject.h"
#include "plexa/Event.h"
#include "plexa/RenderData.h"
#include "plexa/SkarnelClient.h"
#include "plexa/WindowManager.h"
#include "vlkext/Features.h"
#include "win/Time.h"

namespace {
// Shared by every view, since SetClockSource is static; while it is empty, Now reads
// win::GetTickCount.
std::function<uint32_t()> g_clock;

// The fly's turn and the tilt it ends at.
constexpr float kFlyTurn = 4.71225f;
constexpr float kFlyEndTilt = 0.4f;
constexpr float kFlyZoom = 0.75f;
constexpr float kFlyDistance = 475.0f;

// Does nothing when the game screen has no sound peer.
void SetEffectScene(int scene) {
  if (IGameScreenSound* sound = GetGameScreenPeers().sound) sound->SetEffectScene(scene);
}

float Length(const float (&v)[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
float Dot(const float (&a)[3], const float (&b)[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
}  // namespace

const char* const CSeaBattleView::kClassName = "CSeaBattleView";

CSeaBattleView::CSeaBattleView(std::string name, NPlexa::CObject* parent, int id)
    : NPlexa::CDrawable(std::move(name), parent, id) {
  m_battle = CBattleHandle();
}

CSeaBattleView::~CSeaBattleView() { Release(); }

void CSeaBattleView::SetClockSource(std::function<uint32_t()> clock) { g_clock = std::move(clock); }

uint32_t CSeaBattleView::Now() { return g_clock ? g_clock() : win::GetTickCount(); }

CSeaBattle* CSeaBattleView::Battle() const { return GetSeaBattleOfBattle(m_battle); }

// ---------------------------------------------------------------------------------------------
// Binding

void CSeaBattleView::SetBattle(CBattleHandle battle) {
  // This is set even when the same handle comes again; that case returns before Setup, so a rebind
  // keeps the built scene.
  SetEffectScene(3);
  if (battle == m_battle) return;
  m_battle = battle;
  Setup();
}

void CSeaBattleView::Unbind() {
  SetEffectScene(5);
  Release();
  m_battle = CBattleHandle();
}

void CSeaBattleView::Setup() {
  CSeaBattle* battle = Battle();
  // m_zoom and the levels are left as they were, so a new battle opens at the last zoom; the arena
  // is 8000 wide and 8000 × 21 / 34, about 4941, high.
  m_arenaWidth = kArenaSize;
  m_arenaHeight = kArenaSize * kTiltRatio;
  CViewCamera& camera = GetViewCamera();
  camera.SetTilt(kTiltA, kTiltB);
  camera.SetWorldSize(m_arenaWidth, m_arenaHeight);
  camera.SetZoom(m_zoom);
  // RenderFrame's SetupCamera sets the position from m_centreX and m_centreY again on each frame.
  camera.SetPosition(1.0f, 1.0f);
  camera.UpdateView();
  SetupScene(battle);
  m_flying = false;
  m_flySlot = kNoShip;
  // Starting the effect clock now keeps StepEffects from catching up on time before the bind.
  m_nextEffectStep = Now();
}

void CSeaBattleView::Release() { ReleaseScene(); }

// ---------------------------------------------------------------------------------------------
// The camera

void CSeaBattleView::SetViewport(int width, int displayHeight, int areaTop, int areaHeight) {
  GetViewCamera().SetViewport(float(width), float(displayHeight));
  m_viewportWidth = float(width);
  m_viewportHeight = float(displayHeight);
  m_areaTop = areaTop;
  // This is the display's middle measured from the area's top, with integer halving: display 600
  // at area top 0 gives 300. PlaceCamera keeps m_centreY this far, times the zoom, below the
  // visible top.
  m_centreOffset = float(displayHeight / 2 - areaTop);
  m_areaHeight = float(areaHeight);
}

void CSeaBattleView::PlaceCamera(float x, float y) {
  // While the fly runs, the requested point is ignored, but the visible rectangle is still
  // recomputed for the current zoom.
  if (!m_flying) {
    m_centreX = x;
    m_centreY = y;
  }
  m_visibleWidth = m_viewportWidth * m_zoom;
  m_visibleHeight = m_areaHeight * m_zoom;
  const float offset = m_centreOffset * m_zoom;
  // Example: viewport 800 at zoom 2 shows 1600 units. x 500 gives left -300, clamped to 0 with
  // centre 800. x 7800 gives left 7000, past 8000 - 1600, so left becomes 6400 and the centre
  // 7200.
  m_left = m_centreX - m_visibleWidth / 2;
  m_top = m_centreY - offset;
  // A view wider (or taller) than the arena starts at its edge 0, never before it.
  if (m_left < 0 || m_visibleWidth >= m_arenaWidth) {
    m_left = 0;
    m_centreX = m_visibleWidth / 2;
  } else if (m_left + m_visibleWidth > m_arenaWidth) {
    m_left = m_arenaWidth - m_visibleWidth;
    m_centreX = m_arenaWidth - m_visibleWidth / 2;
  }
  if (m_top < 0 || m_visibleHeight >= m_arenaHeight) {
    m_top = 0;
    m_centreY = offset;
  } else if (m_top + m_visibleHeight > m_arenaHeight) {
    m_top = m_arenaHeight - m_visibleHeight;
    m_centreY = m_top + offset;
  }
  // The battle's sound anchor gets the clamped centre in battle units.
  if (CSeaBattle* battle = Battle()) battle->GetSoundAnchor().SetAnchor(WorldX(m_centreX), WorldY(m_centreY), m_zoom);
}

int CSeaBattleView::GetCentreX() const { return int(m_left + m_visibleWidth / 2); }

// This is the visible middle, truncated, which is not m_centreY when the display's middle is not
// the area's. Area 480 at top 0 on a 600 display at zoom 1 gives m_centreY = top + 300 but top +
// 240 here.
int CSeaBattleView::GetCentreY() const { return int(m_top + m_visibleHeight / 2); }

float CSeaBattleView::GetCentreOffsetY() const {
  // Example at area top 0: display 600, area 480, zoom 1 gives (600 - 480) / 2 = 60, the gap
  // between m_centreY and GetCentreY.
  return (m_viewportHeight - m_areaHeight) * m_zoom / 2 - float(m_areaTop);
}

void CSeaBattleView::ZoomIn() {
  // Lower indices hold smaller factors, and a smaller factor shows fewer map units, so zooming in
  // moves toward index 0. A request during a running change or the fly is dropped, not queued.
  if (m_level == m_targetLevel && m_targetLevel > 0 && !m_flying) --m_targetLevel;
}

void CSeaBattleView::ZoomOut() {
  if (m_level == m_targetLevel && m_targetLevel < kZoomLevels - 1 && !m_flying) ++m_targetLevel;
}

bool CSeaBattleView::StepZoom() {
  if (m_level == m_targetLevel) return false;
  const float goal = kZoom[m_targetLevel];
  // The step is a fifth of the whole distance between the two levels' factors, not of what
  // remains. Level 1 to 2 moves 0.2 per call: 1.2, 1.4, 1.6, 1.8, then the snap to 2.0, and the
  // snapping call still returns true.
  const float step = (goal - kZoom[m_level]) * 0.2f;
  m_zoom += step;
  // Within half a step counts as there, so that five steps always make the level.
  if ((step > 0 ? goal - m_zoom : m_zoom - goal) < std::fabs(step) * 0.5f) {
    m_zoom = goal;
    m_level = m_targetLevel;
  }
  return true;
}

void CSeaBattleView::SetupCamera(CViewCamera& camera) const {
  // Writes the whole camera state from the members, so it also overwrites the tilt and zoom that
  // StepCameraFly left on the shared camera.
  camera.SetViewport(m_viewportWidth, m_viewportHeight);
  camera.SetWorldSize(m_arenaWidth, m_arenaHeight);
  camera.SetTilt(kTiltA, kTiltB);
  camera.SetPosition(m_centreX, m_centreY);
  camera.SetZoom(m_zoom);
  camera.UpdateView();
}

// ---------------------------------------------------------------------------------------------
// The mouse

void CSeaBattleView::OnMouseInput(const NPlexa::CPoint& point, int code) {
  m_mouseX = float(point.x);
  m_mouseY = float(point.y);
  CSeaBattle* battle = Battle();
  switch (code) {
    case 0:
      // Fires once per press: further code-0 calls before a code 1 do nothing, and the latch is
      // set even with no battle.
      if (!m_leftLatch && battle) battle->FirePlayerShip();
      m_leftLatch = true;
      break;
    case 1: m_leftLatch = false; break;
    case 2: m_rightHeld = true; break;
    case 3: m_rightHeld = false; break;
    default: break;
  }
  // Each call while the right button is held, moves included, steers toward the mouse's map point.
  // Zoom 2, left 1000 and mouse x 100 give map x 1200; y counts from the area's top.
  if (m_rightHeld && battle)
    battle->SteerPlayerShip(WorldX(m_mouseX * m_zoom + m_left), WorldY((m_mouseY - float(m_areaTop)) * m_zoom + m_top));
}

// ---------------------------------------------------------------------------------------------
// The fly around the ship at the end

bool CSeaBattleView::StartCameraFly(uint8_t slot, uint8_t direction, uint32_t duration) {
  // A running fly is never restarted or retargeted.
  if (m_flying) return false;
  CSeaBattle* battle = Battle();
  // A missing slot falls back to a scan of every slot that keeps the last one in the player state;
  // finding none fails the start.
  if (slot == kNoShip || !battle || !battle->GetShip(slot)) {
    slot = kNoShip;
    for (uint8_t i = 0; battle && i < CSeaBattle::kSlots; ++i)
      if (const CShipLocal* ship = battle->GetShip(i); ship && ship->GetState() == SEASHIP_PLAYER) slot = i;
    if (slot == kNoShip) return false;
  }
  m_flyDirection = direction;
  m_flySlot = slot;
  // At least 1 ms, since StepCameraFly divides by it.
  m_flyDuration = std::max<uint32_t>(duration, 1);
  m_flyStart = Now();
  // The shared camera is brought to the present centre and zoom first, so the fly starts from what
  // is on screen.
  SetupCamera(GetViewCamera());
  m_flyZoom = GetViewCamera().Zoom();
  const CMatrix4 inverse = GetViewCamera().View().InverseAffine();
  // Row 3 of the inverse is the translation in the row-vector layout that LookAtLH also builds, so
  // m_flyEye is the start eye's world point.
  for (int i = 0; i < 4; ++i) m_flyEye[i] = inverse(3, i);
  m_flying = true;
  StartFlyObject();
  return true;
}

void CSeaBattleView::StepCameraFly(uint32_t now, CMatrix4& view, CMatrix4& projection) const {
  // t is the elapsed share, capped at 1. s eases it along a half cosine, and k = sqrt(s) runs
  // ahead of it: at t 0.5, s is about 0.5 and k about 0.71.
  const float t = std::min(float(now - m_flyStart) / float(m_flyDuration), 1.0f);
  const float s = (1.0f - std::cos(t * 3.1415f)) / 2.0f;
  const float k = std::sqrt(s);
  float target[4] = {m_flyEye[0], m_flyEye[1], m_flyEye[2], m_flyEye[3]};
  const CSeaBattle* battle = Battle();
  // The look point slides from the start eye toward the ship's sea point (battle x, 0, battle y)
  // by k. Without the ship, or once it is gone, it stays at the start eye.
  if (const CShipLocal* ship = battle ? battle->GetShip(m_flySlot) : nullptr; ship && ship->GetState() != SEASHIP_GONE) {
    const float point[4] = {ship->GetX() * k, 0.0f, ship->GetY() * k, k};
    for (int i = 0; i < 4; ++i) target[i] = m_flyEye[i] * (1.0f - k) + point[i];
  }
  const float a0 = std::asin(0.6176470518112183f);
  const float angle = a0 - (a0 - kFlyEndTilt) * s;
  CViewCamera& camera = GetViewCamera();
  camera.SetTilt(1.0f, std::sin(angle));
  const float z = kFlyZoom - (kFlyZoom - m_flyZoom) * (1.0f - s);
  const float r = z * kFlyDistance;
  // The eye sits r away at the pitch angle. At the end, zoom 0.75 gives r 356.25, a height of
  // about 139 and a ground distance of about 328.
  const float h = r * std::sin(angle), d = r * std::cos(angle);
  // The turn's sign comes from the direction byte; at yaw 0 the eye lies toward negative z from
  // the target.
  const float yaw = s * (m_flyDirection ? kFlyTurn : -kFlyTurn);
  const float eye[3] = {target[0] - d * std::sin(yaw), target[1] + h, target[2] - d * std::cos(yaw)};
  const float look[3] = {target[0], target[1], target[2]};
  const float up[3] = {0.0f, 1.0f, 0.0f};
  view = LookAtLH(eye, look, up);
  camera.SetZoom(z);
  // The projection comes from the shared camera at the fly's zoom and tilt; only its depth terms
  // are replaced.
  projection = camera.Projection();
  // The depth runs from -1000 to 10000 around the eye.
  projection(2, 2) = 1.0f / 11000.0f;
  projection(3, 2) = 1000.0f / 11000.0f;
}

// Builds a row-vector view from forward f, up u made square to f, and right r = u × f, with the
// eye's negated projections on them as the translation row. Example: eye (0, 0, -10), target the
// origin and up y give r x, u y, f z and translation (0, 0, 10), so the origin ends 10 ahead.
CMatrix4 LookAtLH(const float (&eye)[3], const float (&target)[3], const float (&upIn)[3]) {
  float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  const float fl = Length(f);
  if (fl > 0)
    for (float& v : f) v /= fl;
  auto orthogonal = [&](const float (&v)[3], float (&out)[3]) {
    const float d = Dot(v, f);
    for (int i = 0; i < 3; ++i) out[i] = v[i] - f[i] * d;
    return Length(out);
  };
  float u[3];
  float ul = orthogonal(upIn, u);
  // An up parallel to the view direction falls back to world y, then to world z.
  if (ul < 1e-6f) ul = orthogonal({0.0f, 1.0f, 0.0f}, u);
  if (ul < 1e-6f) ul = orthogonal({0.0f, 0.0f, 1.0f}, u);
  if (ul > 0)
    for (float& v : u) v /= ul;
  const float r[3] = {u[1] * f[2] - u[2] * f[1], u[2] * f[0] - u[0] * f[2], u[0] * f[1] - u[1] * f[0]};
  CMatrix4 m;
  for (int i = 0; i < 3; ++i) {
    m(i, 0) = r[i];
    m(i, 1) = u[i];
    m(i, 2) = f[i];
    m(i, 3) = 0.0f;
  }
  m(3, 0) = -Dot(eye, r);
  m(3, 1) = -Dot(eye, u);
  m(3, 2) = -Dot(eye, f);
  m(3, 3) = 1.0f;
  return m;
}

NPlexa::CPoint CSeaBattleView::ScreenPosOfShip(const CShipLocal& ship) const {
  // The shared camera holds the last frame's centre: the page scrolls and follows ships between
  // frames, so a point read before this frame draws would trail the ship by the move.
  CViewCamera camera;
  SetupCamera(camera);
  // The ship's height is 0, and battle y is the scene's z.
  if (m_drawnPort.Width() > 0 && m_drawnPort.Height() > 0) return ProjectToViewport(camera, ship.GetX(), 0.0f, ship.GetY(), m_drawnPort);
  return ProjectToScreen(camera, ship.GetX(), 0.0f, ship.GetY(), int32_t(m_viewportWidth), int32_t(m_viewportHeight));
}

// ---------------------------------------------------------------------------------------------
// The frame

void CSeaBattleView::StepEffects(uint32_t now) {
  // Unsigned differences: the clock wraps.
  while (int32_t(now - m_nextEffectStep) > 0) {
    // A backlog over a second collapses to one step: now 5000 with next 2000 sets next to 5000,
    // steps once and leaves next at 5040. Normally now 1000 with next 920 runs two steps and
    // leaves next at 1000.
    if (now - m_nextEffectStep > 1000) m_nextEffectStep = now;
    m_nextEffectStep += kEffectStepMs;
    ++m_effectSteps;
    StepScene();
  }
}

void CSeaBattleView::RenderFrame(NPlexa::CRenderData* render) {
  StepEffects(Now());
  NSkarnel::IRenderer2D* r2d = render ? render->Renderer() : nullptr;
  // The 2D pass is ended around the 3D scene and begun again after it with this control's clip
  // rectangle.
  if (r2d) r2d->End2D();
  SetupCamera(GetViewCamera());
  if (g_pRenderer) {
    NSkarnel::Viewport port{};
    g_pRenderer->GetViewport(&port);
    // Kept for ScreenPosOfShip, which projects into this viewport.
    m_drawnPort = NPlexa::CRect::At(int32_t(port.x), int32_t(port.y), int32_t(port.width), int32_t(port.height));
  }
  CMatrix4 view = GetViewCamera().View(), projection = GetViewCamera().Projection();
  // The fly replaces both matrices; the camera's own matrices go unused for that frame.
  if (m_flying) StepCameraFly(Now(), view, projection);
  if (g_pRenderer3D) {
    g_pRenderer3D->SetRowTransform(NSkarnel::kTransformView, ToEngine(view));
    g_pRenderer3D->SetRowTransform(NSkarnel::kTransformProjection, ToEngine(projection));
  }
  if (g_pRenderer) {
    // Under a sea that covers the whole view the cleared colour would never show: on a software
    // renderer clearing it costs as much as a tenth of the frame.
    const CWaterSurface* water = GetWaterSurface();
    const bool covered = water && water->GetWater() && water->GetWater()->CoversView();
    const float far = 1.0f;
    // Depth (to 1) and stencil are always cleared; only the colour target is skipped under
    // covering water.
    g_pRenderer->Clear((covered ? 0 : NSkarnel::kClearTarget) | NSkarnel::kClearZBuffer | NSkarnel::kClearStencil, 0, nullptr,
                       0xFF000000u, &far, 0);
  }
  RenderScene(m_flying);
  if (r2d) {
    r2d->Begin2D();
    const NPlexa::CRect clip = render->Clip();
    r2d->EnableClipping(true);
    r2d->SetClipRect(win::RECT{clip.left, clip.top, clip.right, clip.bottom});
  }
}

void CSeaBattleView::OnBeginDraw(NPlexa::CRenderData& render) {
  NPlexa::CDrawable::OnBeginDraw(render);
  if (NPlexa::CSkarnelClient* client = NPlexa::CContextObject::Context()) {
    // Sent before OnDraw renders, so anything that handles this view's frame event with the frame
    // time moves the camera or the zoom in time for this frame.
    NPlexa::CDrawEvent frame(NPlexa::EVENT_FRAME, render.FrameTime());
    client->GetWindowManager().Notify(this, &frame);
    // Then the refresh of what lies over the view (the ship panels).
    NPlexa::CDrawEvent refresh(NPlexa::EVENT_BEGIN_DRAW, render.FrameTime());
    client->GetWindowManager().Notify(this, &refresh);
  }
}
