#include "Frontend2D/TownView/Objects/TownObjectDraw.h"

#include "Base/EngineHost.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/LoadedTownObject.h"
#include "Frontend2D/TownView/Objects/TownObjectClasses.h"
#include "Frontend2D/TownView/Objects/TownObjectGfx.h"
#include "skarnel/Renderer2D.h"

namespace {
constexpr uint32_t kBlendOpaque = 3, kBlendOverlay = 11;

// The picture's top-left corner in map pixels, the map offset included.
struct SPlace {
  float left, top;
};
SPlace PlaceOf(const CLightningView& view, int32_t column, int32_t row, const CTownObjectGfx& r) {
  float mx = 0, my = 0;
  CLightningView::CellToMapPos(column, row, mx, my);
  const NPlexa::CPoint offset = view.GetMapOffset();
  return {mx + float(offset.x) - 17.0f * float(r.columns), my + float(offset.y) - float(r.height)};
}

// One source rectangle to the screen rectangle of the picture part at (x, y) of w x h, with the
// depths of its own foot line, lowered by `lift`.
void DrawPart(const CLightningView& view, const SPlace& at, float x, float topY, float bottomY, float w,
              const SStripRect& source, float lift) {
  const CLightningView::SViewRect& v = view.GetViewRect();
  const float s = view.GetPixelScale();
  const int left = int(s * (at.left - v.left + x)), right = int(s * (at.left - v.left + x + w));
  const int top = int(s * (at.top - v.top + topY)), bottom = int(s * (at.top - v.top + bottomY));
  const CViewCamera& camera = GetViewCamera();
  const float d1 = camera.GetSpriteDepth(float(bottom), float(bottom - top)) - lift;
  const float d0 = camera.GetSpriteDepth(float(bottom), 0.0f) - lift;
  g_pRenderer2D->DrawDepthRect(left, top, d1, right - left, bottom - top, d0 - d1, source.x, source.y, source.w,
                               source.h);
}

void DrawAllStrips(const CLightningView& view, const SPlace& at, const CTownObjectGfx& r) {
  for (const SStripRect& strip : r.strips)
    DrawPart(view, at, strip.x, strip.y, float(strip.y) + strip.h, strip.w, strip, 0.0f);
}
}  // namespace

void DrawStrips(const CLightningView& view, int32_t column, int32_t row, const CTownObjectGfx& r) {
  if (!g_pRenderer2D) return;
  const SPlace at = PlaceOf(view, column, row, r);
  const CLightningView::SViewRect& v = view.GetViewRect();
  if (!(at.left + r.width > v.left && at.top + r.height > v.top && at.left < v.right && at.top < v.bottom)) return;
  g_pRenderer2D->SetTexture(r.mainTexture);
  DrawAllStrips(view, at, r);
}

bool DrawUnderConstruction(CLightningView& view, uint16_t current, uint16_t total, bool busy, const CTownObjectGfx& r,
                           int32_t column, int32_t row, int32_t displayState) {
  if (!busy || !r.construction) return false;
  // A total of 0 counts as finished: 100 %.
  const int32_t percent = total ? int32_t(uint32_t(current) * 100u / total) : 100;
  const uint8_t t = r.type;
  if (displayState == 2 || t == 30 || t == 33 || t == 34 || t == 39 || t == 59 || t == 61)
    view.AddProgressEntry(t, column, row, percent);
  if (!g_pRenderer2D) return true;
  const uint32_t built = total ? uint32_t(r.height) * current / total : r.height;
  const float cut = float(r.height) - float(built < r.height ? built : r.height);
  const SPlace at = PlaceOf(view, column, row, r);
  const CLightningView::SViewRect& v = view.GetViewRect();
  if (!(at.left <= v.right && at.top <= v.bottom)) return true;
  g_pRenderer2D->SetTexture(r.construction->texture);
  DrawAllStrips(view, at, r);
  g_pRenderer2D->SetTexture(r.mainTexture);
  const float lift = 0.001f / view.GetZoom();
  for (const SStripRect& strip : r.strips) {
    if (float(strip.h) <= cut) continue;
    const SStripRect part{strip.x, uint16_t(strip.y + cut), strip.w, uint16_t(strip.h - cut)};
    DrawPart(view, at, strip.x, cut, float(strip.y) + strip.h, strip.w, part, lift);
  }
  return true;
}

void DrawFrameSetFrame(const CLightningView& view, const CFrameSet& set, int32_t column, int32_t row,
                       const CTownObjectGfx& r, uint32_t index) {
  if (!g_pRenderer2D || index >= set.frames.size()) return;
  const SStripRect& f = set.frames[index];
  SPlace at = PlaceOf(view, column, row, r);
  at.left += float(set.offsetX);
  at.top += float(set.offsetY);
  const CLightningView::SViewRect& v = view.GetViewRect();
  if (!(at.left + f.w > v.left && at.top + f.h > v.top && at.left <= v.right && at.top <= v.bottom)) return;
  const float s = view.GetPixelScale();
  const int left = int(s * (at.left - v.left)), right = int(s * (at.left - v.left + f.w));
  const int top = int(s * (at.top - v.top)), bottom = int(s * (at.top - v.top + f.h));
  const float foot = s * (at.top + f.h - v.top);
  const float depth = GetViewCamera().GetSpriteDepth(foot, foot - float(top));
  g_pRenderer2D->SetTexture(set.texture);
  g_pRenderer2D->SetBlendMode(kBlendOverlay);
  g_pRenderer2D->DrawDepthRect(left, top, depth, right - left, bottom - top, 0.0f, f.x, f.y, f.w, f.h);
  g_pRenderer2D->SetBlendMode(kBlendOpaque);
}

void CTownObject::Draw(CLightningView& view, int column, int row) {
  if (const CTownObjectGfx* record = GetGfx()) DrawStrips(view, column, row, *record);
}

void CTreeObject::Draw(CLightningView& view, int column, int row) {
  if (!view.GetSetColourFlag() && g_pRenderer2D) g_pRenderer2D->SetColor(0xFFFFFFFFu);
  CTownObject::Draw(view, column, row);
}

namespace {
void SetColour(const CLightningView& view, int32_t displayState) {
  if (!view.GetSetColourFlag() || !g_pRenderer2D) return;
  const bool translucent = displayState == 1 || (displayState == 2 && view.IsLandBattle());
  g_pRenderer2D->SetColor(translucent ? 0x80FFFFFFu : 0xFFFFFFFFu);
}
}  // namespace

void CAnimatedTownObject::Draw(CLightningView& view, int column, int row) {
  const CTownObjectGfx* record = GetGfx();
  if (!record) return;
  SetColour(view, displayState);
  if (!DrawUnderConstruction(view, current, total, IsBusy(), *record, column, row, displayState))
    DrawStrips(view, column, row, *record);
}

void CAnimatedTownObject::DrawOverlays(CLightningView& view, int column, int row) {
  const CTownObjectGfx* record = GetGfx();
  if (!record || (IsBusy() && record->construction) || view.GetTownDetail() == 0) return;
  SetColour(view, displayState);
  for (size_t i = 0; i < controllers.size() && i < record->animations.size(); ++i) {
    const CAnimController* c = controllers[i].get();
    if (!c || c->Hidden() || c->Sequence() >= record->animations[i].size()) continue;
    DrawFrameSetFrame(view, *record->animations[i][c->Sequence()], column, row, *record, c->frame);
  }
}
