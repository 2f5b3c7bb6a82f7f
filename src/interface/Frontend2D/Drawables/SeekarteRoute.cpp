/*
 * Turns a convoy's route into evenly spaced dots and draws them. SetRoute copies the three point
 * lines, walks the middle one segment by segment through AddSegmentMarkers and always ends the
 * list with the route's last point. OnDraw centres the marker picture on each dot, and with
 * m_bEndBuoy set the buoy stands on the last point. OnClip widens the clip by one step on each
 * side so dots at the edge are not cut off.
 */
#include "Frontend2D/Drawables/SeekarteRoute.h"

#include <cmath>
#include <cstdlib>

#include "Frontend2D/Drawables/RenderModes.h"
#include "plexa/RenderData.h"

const std::string& CSeekarteRoute::StaticClassName() {
  static const std::string name = "CSeekarteRoute";
  return name;
}

CSeekarteRoute::CSeekarteRoute(std::string name, NPlexa::CObject* parent, int id)
    : CDrawable(std::move(name), parent, id) {}

CSeekarteRoute::~CSeekarteRoute() = default;

void CSeekarteRoute::OnCreate() {
  CDrawable::OnCreate();
  m_marker.Map(kMarkerPicture);
  m_buoy = std::make_unique<NPlexa::CAnimation>();
  m_buoy->Load(kBuoyAnimation);
}

void CSeekarteRoute::AddSegmentMarkers(const NPlexa::CPoint& s, const NPlexa::CPoint& e, int n,
                                       std::vector<NPlexa::CPoint>& out) {
  // A zero-length segment adds nothing, not even s.
  if (s.x == e.x && s.y == e.y) return;
  const int dx = e.x - s.x, dy = e.y - s.y;
  const int d = int(std::sqrt(double(dx) * dx + double(dy) * dy));
  // A segment shorter than the step has only its start.
  if (d < n) {
    out.push_back(s);
    return;
  }
  // The step per dot is the segment scaled by n/d: from (0,0) to (50,0) with n 20 gives d 50,
  // stepX 20 and dots at x 0, 20 and 40; 60 ends the loop.
  const float k = 1.0f / (float(d) / float(n));
  const float stepX = float(dx) * k, stepY = float(dy) * k;
  float tx = 0, ty = 0;
  while (std::fabs(tx) < std::abs(dx) || std::fabs(ty) < std::abs(dy)) {
    out.push_back(NPlexa::CPoint{s.x + int(tx), s.y + int(ty)});
    tx += stepX;
    ty += stepY;
  }
}

void CSeekarteRoute::SetRoute(const NPlexa::CPoint* line0, const NPlexa::CPoint* line1, const NPlexa::CPoint* line2,
                              int count) {
  const NPlexa::CPoint* lines[3] = {line0, line1, line2};
  for (int i = 0; i < 3; ++i) {
    m_lines[i].clear();
    if (count > 0 && lines[i]) m_lines[i].assign(lines[i], lines[i] + count);
  }
  m_markers.clear();
  const std::vector<NPlexa::CPoint>& route = m_lines[1];
  if (route.empty()) return;
  NPlexa::CPoint s = route[0];
  for (size_t i = 1; i < route.size(); ++i) {
    AddSegmentMarkers(s, route[i], kStep, m_markers);
    // The spacing runs on across corners.
    if (!m_markers.empty()) s = m_markers.back();
  }
  m_markers.push_back(route.back());
}

void CSeekarteRoute::OnClip(NPlexa::CRect& clip) {
  clip.top -= kStep;
  clip.left -= kStep;
  clip.bottom += kStep;
  clip.right += kStep;
}

void CSeekarteRoute::OnDraw(NPlexa::CRenderData& render) {
  NSkarnel::IRenderer2D* r = render.Renderer();
  if (!m_marker.IsMapped() || m_markers.empty()) return;
  // The buoy starts on the first draw, even one without a renderer.
  if (m_bEndBuoy && m_buoy && m_buoy->IsLoaded() && !m_buoy->IsRunning()) m_buoy->Start();
  if (!r) return;
  CRenderStateGuard guard(r);
  SetRenderMode(r, 7);
  r->SetColor(0xFFFFFFFFu);
  const NPlexa::CPoint o = render.Origin();
  const int w = m_marker.Width() / 2, h = m_marker.Height() / 2;
  // With the buoy, the last point gets no dot.
  const size_t dots = m_bEndBuoy ? m_markers.size() - 1 : m_markers.size();
  for (size_t i = 0; i < dots; ++i) m_marker.Draw(r, o.x + m_markers[i].x - w, o.y + m_markers[i].y - h);
  if (m_bEndBuoy && m_buoy && m_buoy->IsLoaded()) {
    r->SetColor(0xFFFFFFFFu);
    const NPlexa::CPoint end = o + m_markers.back();
    // The buoy is drawn 10 pixels left of and 22 above the route's end.
    m_buoy->DrawAt(render, end.x - 10, end.y - 22);
  }
  r->SetColor(0xFFFFFFFFu);
}
