/*
 * Wraps the engine extension's sea-chart feature. The constructor takes it from the extension
 * loader when there is one, and OnCreate sets it up with the map folder, the drawable's size and a
 * tile cache. OnDraw has it draw from the view origin at the render origin. OnDestroy and the
 * destructor release it. The begin-draw and finish-draw events are passed through FilterEvent.
 */
#include "Frontend2D/Drawables/Seekarte.h"

#include <algorithm>

#include "Base/ExtLoader.h"
#include "plexa/Event.h"
#include "plexa/RenderData.h"
#include "vlkext/Features.h"

namespace {
// The tiles the chart keeps loaded: a whole screen at the largest display several times over.
constexpr int kTileCache = 100;
}  // namespace

const std::string& CSeekarte::StaticClassName() {
  static const std::string name = "CSeekarte";
  return name;
}

CSeekarte::CSeekarte(std::string name, NPlexa::CObject* parent, int id) : CDrawable(std::move(name), parent, id) {
  if (CCV2ExtLoader* ext = GetExtLoader())
    m_chart = static_cast<NVlkExt::ISeaChart*>(ext->GetFeature(NVlkExt::kFeatureSeaChart));
}

CSeekarte::~CSeekarte() {
  // After OnDestroy the pointer is null, so the feature is released only once.
  if (m_chart) m_chart->Release();
}

void CSeekarte::SetViewOrigin(int x, int y) { m_origin = NPlexa::CPoint{std::max(x, kMinOriginX), y}; }

void CSeekarte::OnCreate() {
  CDrawable::OnCreate();
  // The map folder and size must be set before creation; later changes do not reach the feature.
  if (m_chart) m_chart->Init(m_folder.c_str(), Width(), Height(), kTileCache);
}

void CSeekarte::OnDestroy() {
  if (m_chart) m_chart->Release();
  m_chart = nullptr;
  CDrawable::OnDestroy();
}

void CSeekarte::OnBeginDraw(NPlexa::CRenderData& render) {
  CDrawable::OnBeginDraw(render);
  NPlexa::CDrawEvent event(NPlexa::EVENT_BEGIN_DRAW, render.FrameTime());
  FilterEvent(this, &event);
}

void CSeekarte::OnDraw(NPlexa::CRenderData& render) {
  if (m_chart && render.Renderer()) m_chart->Draw(m_origin.x, m_origin.y, render.Origin().x, render.Origin().y);
}

void CSeekarte::OnFinishDraw(NPlexa::CRenderData& render) {
  CDrawable::OnFinishDraw(render);
  NPlexa::CDrawEvent event(NPlexa::EVENT_FINISH_DRAW, render.FrameTime());
  FilterEvent(this, &event);
}
