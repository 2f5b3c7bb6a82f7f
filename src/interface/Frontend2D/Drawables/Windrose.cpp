/*
 * Draws the wind rose. The static's picture comes first. A ball on a circle of radius 77 about
 * (124, 93) shows the wind direction, and a scaled needle texture is rotated about its pivot at
 * the control's centre. SetDirection only stores the target and the turning sense. Each OnDraw
 * calls Turn with the clock, which moves the current direction by elapsed time at kTurnSpeed until
 * it reaches the target. The needle is drawn only with the texture manager that loaded it.
 */
#include "Frontend2D/Drawables/Windrose.h"

#include <cmath>

#include "plexa/EngineLink.h"
#include "plexa/RenderData.h"
#include "win/Time.h"

using NPlexa::CPoint;

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr const char* kBallScript = "scripts/Cv2_Windrose_Kugel.anim";
constexpr const char* kNeedlePicture = "images/interface/windrosenzeiger.yor";

// A direction within -180 .. 180 degrees.
float Normalised(float degrees) {
  if (!std::isfinite(degrees)) return 0.0f;
  float d = std::fmod(degrees, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}
}  // namespace

const std::string& CWindrose::StaticClassName() {
  static const std::string name = "CWindrose";
  return name;
}

CWindrose::CWindrose(std::string name, NPlexa::CObject* parent, int id) : CStatic(std::move(name), parent, id) {}

CWindrose::~CWindrose() { ReleaseNeedle(); }

void CWindrose::ReleaseNeedle() {
  // The handle is cleared in every case, but it is only given back when its manager is still the
  // current one.
  if (m_needle && m_needleOwner && m_needleOwner == NPlexa::TextureMgr()) m_needleOwner->ReleaseTexture(m_needle);
  m_needle = 0;
  m_needleOwner = nullptr;
}

void CWindrose::OnCreate() {
  m_ball.Load(kBallScript);
  m_ballCentre = CPoint{124, 93};
  m_ballRadius = 77;
  // Releasing first keeps a repeated OnCreate from holding two needle textures.
  ReleaseNeedle();
  if (NSkarnel::ITextureManager* textures = NPlexa::TextureMgr()) {
    m_needle = textures->LoadTexture(kNeedlePicture, NSkarnel::kTextureKindSquare);
    if (m_needle) m_needleOwner = textures;
  }
  m_pivot = CPoint{64, 103};
  m_needleScale = 0.58f;
}

void CWindrose::SetDirection(float degrees, bool animated) {
  degrees = Normalised(degrees);
  if (!animated) {
    m_target = degrees;
    m_seamAhead = false;
    return;
  }
  if (m_current != m_target) return;  // a turn is still running
  const float change = degrees - m_current;
  // Up is the short way when the difference is between 0 and 180, or below -180. From 170 to -170
  // the change is -340, so the turn goes up through the seam, and seamAhead is set because the
  // target lies below the current value.
  m_turningUp = change > 0 ? std::fabs(change) < 180.0f : std::fabs(change) > 180.0f;
  m_target = degrees;
  m_seamAhead = (m_turningUp && m_target < m_current) || (!m_turningUp && m_target > m_current);
  m_turnTime = win::timeGetTime();
}

void CWindrose::Turn(uint32_t now) {
  if (m_current == m_target) return;
  // The first frame after a non-animated change only stamps the time, so the step is 0.
  if (m_turnTime == 0) m_turnTime = now;
  // Elapsed milliseconds times 45 degrees a second: 20 ms moves 0.9 degrees.
  const float step = float(now - m_turnTime) * kTurnSpeed * 0.001f;
  if (m_turningUp) {
    m_current += step;
    if (m_current > 180.0f) {
      m_current = 180.0f - (m_current - 180.0f);
      m_turningUp = false;
      m_seamAhead = false;
    }
    // Without a seam ahead, overshooting the target snaps onto it, which ends the turn at the next
    // check.
    if (!m_seamAhead && m_current > m_target) m_current = m_target;
  } else {
    m_current -= step;
    if (m_current < -180.0f) {
      m_current += 360.0f;
      m_turningUp = true;
      m_seamAhead = false;
    }
    if (!m_seamAhead && m_current < m_target) m_current = m_target;
  }
  m_turnTime = now;
}

CPoint CWindrose::BallPosition() const {
  // Subtracting 90 puts direction 0 at the top and makes angles grow clockwise. Direction 0 gives
  // offset (0, -77), so the ball centres at (124, 16); direction 90 gives (201, 93). Half the
  // ball's size is then taken off to get its corner.
  const double a = double(m_ballAngle - 90.0f) * kPi / 180.0;
  const NPlexa::CRect size = m_ball.GetSize();
  return m_ballCentre + CPoint{int(double(m_ballRadius) * std::cos(a)) - size.Width() / 2,
                               int(double(m_ballRadius) * std::sin(a)) - size.Height() / 2};
}

void CWindrose::OnDraw(NPlexa::CRenderData& render) {
  NSkarnel::IRenderer2D* r = render.Renderer();
  const uint32_t white = uint32_t(m_alpha) << 24 | 0xFFFFFFu;
  if (Animation()->IsLoaded() && !Animation()->IsRunning()) Animation()->Start(true);
  DrawPicture(render, AbsRect(), white);
  if (m_ball.IsLoaded() && !m_ball.IsRunning()) m_ball.Start(true);
  // The ball is placed with the direction from before this frame's Turn step.
  m_ballAngle = m_current;
  Turn(win::timeGetTime());
  if (!r) return;
  const uint32_t colour = r->GetColor();
  r->SetColor(white);
  const CPoint ball = render.Origin() + BallPosition();
  m_ball.DrawAt(render, ball.x, ball.y);
  r->SetColor(colour);
  DrawNeedle(render);
}

void CWindrose::DrawNeedle(NPlexa::CRenderData& render) {
  NSkarnel::IRenderer2D* r = render.Renderer();
  if (!r || !m_needle || m_needleOwner != render.Textures()) return;
  // The quad is square and scaled. An edge of 128 gives s = trunc(74.24) = 74 and a pivot at
  // (37.12, 59.74).
  const float s = std::trunc(float(render.Textures()->GetEdge(m_needle)) * m_needleScale);
  const float px = float(m_pivot.x) * m_needleScale, py = float(m_pivot.y) * m_needleScale;
  const float cx = float(render.Origin().x) + float(Width()) / 2, cy = float(render.Origin().y) + float(Height()) / 2;
  const double a = double(m_needleAngle) * kPi / 180.0;
  const float cosA = float(std::cos(a)), sinA = float(std::sin(a));
  const uint32_t white = uint32_t(m_alpha) << 24 | 0xFFFFFFu;
  NSkarnel::FVertex corners[4] = {{0, 0, 0, 0, white}, {s, 0, 1, 0, white}, {s, s, 1, 1, white}, {0, s, 0, 1, white}};
  for (NSkarnel::FVertex& v : corners) {
    const float dx = v.x - px, dy = v.y - py;
    // Each corner is rotated about the pivot, and the pivot lands on the control's centre. With y
    // pointing down, a positive angle turns clockwise.
    v.x = cx + dx * cosA - dy * sinA;
    v.y = cy + dx * sinA + dy * cosA;
  }
  static const uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};
  // Blend mode, draw mode and texture are restored in reverse order after the two triangles.
  const uint32_t blend = r->SetBlendMode(NSkarnel::kBlendOverlay);
  const uint32_t mode = r->GetDrawMode();
  const NSkarnel::TextureHandle previous = r->GetTexture();
  r->SetDrawMode(NSkarnel::kDrawPicture);
  r->SetTexture(m_needle);
  r->DrawIndexedTriangles(corners, 4, kIndices, 6);
  r->SetTexture(previous);
  r->SetDrawMode(mode);
  r->SetBlendMode(blend);
}
