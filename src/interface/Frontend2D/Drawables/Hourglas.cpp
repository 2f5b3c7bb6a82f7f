#include "Frontend2D/Drawables/Hourglas.h"

#include "plexa/RenderData.h"
#include "win/Time.h"

using NPlexa::CPoint;
using NPlexa::CRect;

namespace {
struct SPartFile {
  const char* script;
  CPoint position;
};
const SPartFile kParts[CHourglas::PART_COUNT] = {
    {"scripts/Cv2_Anim_Sand_0014.anim", {42, 68}},
    {"scripts/Cv2_Sand_oben.anim", {22, 25}},
    {"scripts/Cv2_Sand_unten.anim", {22, 87}},
};
}  // namespace

const std::string& CHourglas::StaticClassName() {
  static const std::string name = "CHourglas";
  return name;
}

CHourglas::CHourglas(std::string name, NPlexa::CObject* parent, int id) : CStatic(std::move(name), parent, id) {}

void CHourglas::OnCreate() {
  for (int i = 0; i < PART_COUNT; ++i) {
    m_parts[i].Load(kParts[i].script);  // a missing script leaves the part empty
    m_positions[i] = kParts[i].position;
    m_sizes[i] = m_parts[i].GetSize();
  }
}

void CHourglas::SetValue(uint32_t value) {
  if (m_smooth) {
    m_shown = m_value;
    m_stepping = false;
  }
  m_value = value < m_maximum ? value : m_maximum;
}

void CHourglas::SetSmooth(bool smooth) {
  m_shown = m_value;
  m_stepping = false;
  m_smooth = smooth;
}

void CHourglas::StartSand() {
  m_sandRunning = true;
  m_parts[PART_STREAM].Pause(false);
}

void CHourglas::StopSand() {
  m_sandRunning = false;
  m_parts[PART_STREAM].Pause(true);
}

double CHourglas::Fill(uint32_t shown) const {
  // Nothing to fill: the hourglass shows no sand at all (see OnDraw).
  if (m_maximum == 0) return 0.0;
  const double share = double(shown) / double(m_maximum);
  if (!m_squareLaw) return share;
  return shown <= m_maximum / 2 ? 0.5 * share : share * share;
}

void CHourglas::StepShown(uint32_t now) {
  if (!m_smooth || m_shown == m_value) return;
  if (!m_stepping) {
    m_lastStep = now;
    m_stepping = true;
  }
  // Whole units only, the rest of the time carried to the next frame: the same pace at any
  // frame rate.
  const uint64_t step = uint64_t(now - m_lastStep) * m_pace / 1000;
  if (step == 0) return;
  m_lastStep += uint32_t(step * 1000 / m_pace);
  if (m_shown < m_value)
    m_shown = m_value - m_shown > step ? m_shown + uint32_t(step) : m_value;
  else
    m_shown = m_shown - m_value > step ? m_shown - uint32_t(step) : m_value;
}

void CHourglas::OnDraw(NPlexa::CRenderData& render) {
  CStatic::OnDraw(render);
  const CPoint origin = render.Origin();
  for (int i = 0; i < PART_COUNT; ++i)
    if (!m_parts[i].IsRunning() && (i != PART_STREAM || m_sandRunning)) m_parts[i].Start(true);
  if (m_sandRunning && m_value < m_maximum)
    m_parts[PART_STREAM].DrawAt(render, origin.x + m_positions[PART_STREAM].x, origin.y + m_positions[PART_STREAM].y);
  StepShown(win::timeGetTime());
  // With a maximum of 0 there is nothing to show: neither bulb holds sand.
  if (m_maximum == 0) return;
  const double fill = Fill(ShownValue());
  // The upper sand empties from the top, the lower fills from the bottom: each is drawn
  // whole and clipped below a line that moves with the fill.
  auto drawPart = [&](EPart part, double lowered) {
    CRect area = m_sizes[part].Offsetted(origin + m_positions[part]);
    area.top += int(double(area.AbsHeight()) * lowered);
    if (area.bottom <= area.top) return;
    render.PushClip(area);
    m_parts[part].DrawAt(render, origin.x + m_positions[part].x, origin.y + m_positions[part].y);
    render.PopClip();
  };
  drawPart(PART_UPPER, fill);
  drawPart(PART_LOWER, 1.0 - fill);
}
