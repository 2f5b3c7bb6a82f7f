/*
 * Moves a ship shown at a berth between open water and the berth. Update, called each frame, eases
 * a distance factor from 1 to 0 after StartSailIn and from 0 to 1 once a pending sail-out starts,
 * places the ship that far along its heading from the berth's map point, tilts its world matrix on
 * the waves and moves its minimap marker. The constructor adds the marker and Reset removes it.
 * The motion object carries the speed and turn value Update derives for the ship renderer.
 */
#include "Frontend2D/TownView/Harbour/SceneShip.h"

#include <cmath>

#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/LightningView.h"
#include "SeaBattle/WaveMotion.h"
#include "win/Time.h"

namespace {
constexpr float kPi = 3.14159265f;
}

void CSceneShipMotion::SetShipClass(uint8_t shipClass) {
  m_uShipClass = shipClass;
  // Classes 0 to 3 give 9, class 5 gives 0, class 4 and classes above 5 give 8.
  m_uSailVariant = shipClass <= 3 ? 9 : shipClass == 5 ? 0 : 8;
}

CSceneShip::CSceneShip(uint32_t id) : m_uId(id) {
  if (CLightningView* view = GetLightningView()) view->AddMapMarker(static_cast<int32_t>(id));
}

// The start time is taken by the next Update, not here.
void CSceneShip::StartSailIn() {
  m_bSailOutPending = m_bSailingOut = false;
  m_bSailInPending = true;
  m_uState = kShown;
}

// The sail-out waits until the running movement has passed its end in Update.
void CSceneShip::StartSailOut() {
  m_bSailInPending = false;
  m_bSailOutPending = true;
  m_bSailingOut = false;
  m_uState = kShown;
}

void CSceneShip::Reset() {
  m_world = CMatrix4();
  m_iModel = 0;
  m_bSailInPending = m_bSailOutPending = m_bSailingOut = false;
  if (CLightningView* view = GetLightningView()) view->RemoveMapMarker(static_cast<int32_t>(m_uId));
}

float CSceneShip::GetHeading() const { return m_bSailingOut ? m_fHeading + kPi : m_fHeading; }

void CSceneShip::GetPosition(float (&out)[4]) const {
  for (int i = 0; i < 4; ++i) out[i] = m_aPosition[i];
}

void CSceneShip::Update() {
  const uint32_t now = win::GetTickCount();
  if (m_bSailInPending) {
    m_bSailInPending = false;
    m_uStart = now;
  }
  // Unsigned subtraction keeps the elapsed time right across a tick wrap; 20000 ms gives t = 1.
  double t = double(now - m_uStart) * kTimeScale;
  if (t > 1.0) {
    // A pending sail-out restarts the clock once the sail-in has ended; otherwise t stays clamped
    // at 1.
    if (m_bSailOutPending && !m_bSailingOut) {
      m_bSailingOut = true;
      m_uStart = now;
      t = 0.0;
    } else {
      t = 1.0;
    }
  }
  double u = 1.0 - t;
  if (m_bSailingOut) {
    u = t;
    if (t > 0.99) m_uState = kHidden;
  }
  // Eased factor: at 10000 ms into a sail-in, t = 0.5, u = 0.5, cos(0.785) is about 0.707, so the
  // distance is about 0.293, roughly 586 of the 2000 units from the berth.
  m_fDistance = float(1.0 - std::cos(u * 1.5705));
  // Speed reaches 0 at the berth; SetSpeed marks a change only when the value differs.
  m_motion.SetSpeed(3.0f * m_fDistance);

  float px = 0, py = 0;
  CLightningView::CellToMapPos(int32_t(m_fBerthColumn), int32_t(m_fBerthRow), px, py);
  py -= 24.0f;
  const CViewCamera& camera = GetViewCamera();
  float angle = m_fHeading, sign = 1.0f;
  if (m_bSailingOut) {
    m_motion.SetTurnValue(4.14159f);
    angle = m_fHeading + kPi;
    sign = -1.0f;
  } else {
    m_motion.SetTurnValue(1.0f);
  }
  // While sailing out, sign -1 and angle + pi cancel, since -sin(h + pi) = sin(h): the ship leaves
  // along the line it came in on, facing the other way.
  const float x = camera.MapToWorldX(px) + sign * std::sin(angle) * m_fDistance * kSailDistance;
  const float z = camera.MapToWorldY(py) + sign * std::cos(angle) * m_fDistance * kSailDistance;
  m_aPosition[0] = x;
  m_aPosition[1] = 0.0f;
  m_aPosition[2] = z;
  m_aPosition[3] = 0.0f;

  // The hull follows the waves under its centre, a point ahead and a point to its side.
  const NWaveMotion::SSeaPoint centre{x, z};
  // The wave samples lie 4 units ahead along the facing and 1 unit to its side.
  const NWaveMotion::SSeaPoint ahead{x + 4.0f * std::sin(angle), z + 4.0f * std::cos(angle)};
  const NWaveMotion::SSeaPoint side{x + std::cos(angle), z - std::sin(angle)};
  m_world = CMatrix4::Scale(kScale) * NWaveMotion::WaveAttitude(centre, ahead, side, 0.5f, int32_t(now / 8), 1);

  if (CLightningView* view = GetLightningView())
    view->SetMapMarker(static_cast<int32_t>(m_uId), int32_t(camera.WorldToMapX(x)), int32_t(camera.WorldToMapY(z)),
                       m_bLarge ? 2 : 1);
}
