/*
 * Draws a town object's graphics record into the town view and onto 2D targets, and adds or
 * removes its fire spots. PlaceOf turns a cell into the picture's top-left map position, and
 * DrawPart maps one part of the picture to screen pixels with depths from the view camera; the
 * strip, construction and overlay paths are all built on these two. The Draw and DrawOverlays
 * methods of the town object classes choose between the construction picture, the plain strips and
 * the animation frames, and set the renderer colour first. Drawing goes through the global 2D
 * renderer and is skipped when there is none.
 */
#include "Frontend2D/TownView/Objects/TownObjectDraw.h"

#include "Base/EngineHost.h"
#include "Frontend2D/TownView/Camera/ViewCamera.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/CannonTowerObject.h"
#include "Frontend2D/TownView/Objects/LoadedTownObject.h"
#include "Frontend2D/TownView/Objects/TownObjectClasses.h"
#include "Frontend2D/TownView/Objects/TownObjectGfx.h"
#include "skarnel/Renderer2D.h"

#include <algorithm>
#include <cstdio>

namespace {
// DrawFrameSetFrame switches to kBlendOverlay for its one rectangle and then back to kBlendOpaque,
// so every later draw finds the opaque mode again.
constexpr uint32_t kBlendOpaque = 3, kBlendOverlay = 11;

// The picture's top-left corner in map pixels, the map offset included.
struct SPlace {
  float left, top;
};
// The picture reaches 17 pixels per footprint column left of the cell and its full height above
// it. With 2 columns and a height of 60, left is mx + offset.x - 34 and top is my + offset.y - 60.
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
  // The map rectangle is moved by the view rectangle's corner and multiplied by the pixel scale,
  // then truncated to whole pixels.
  const CLightningView::SViewRect& v = view.GetViewRect();
  const float s = view.GetPixelScale();
  const int left = int(s * (at.left - v.left + x)), right = int(s * (at.left - v.left + x + w));
  const int top = int(s * (at.top - v.top + topY)), bottom = int(s * (at.top - v.top + bottomY));
  const CViewCamera& camera = GetViewCamera();
  // Both depths use the part's bottom as the foot line, d1 for its top row and d0 for the foot.
  // The rectangle gets the depth span d0 - d1, so each strip sorts by its own bottom.
  const float d1 = camera.GetSpriteDepth(float(bottom), float(bottom - top)) - lift;
  // Taking lift from both ends moves the whole part by the same amount and leaves its depth span
  // unchanged.
  const float d0 = camera.GetSpriteDepth(float(bottom), 0.0f) - lift;
  g_pRenderer2D->DrawDepthRect(left, top, d1, right - left, bottom - top, d0 - d1, source.x, source.y, source.w,
                               source.h);
}

// Each strip is drawn whole, at its own offset inside the picture, with no lift.
void DrawAllStrips(const CLightningView& view, const SPlace& at, const CTownObjectGfx& r) {
  for (const SStripRect& strip : r.strips)
    DrawPart(view, at, strip.x, strip.y, float(strip.y) + strip.h, strip.w, strip, 0.0f);
}
}  // namespace

void DrawStrips(const CLightningView& view, int32_t column, int32_t row, const CTownObjectGfx& r) {
  if (!g_pRenderer2D) return;
  const SPlace at = PlaceOf(view, column, row, r);
  const CLightningView::SViewRect& v = view.GetViewRect();
  // The picture is drawn only if it overlaps the view rectangle. A picture whose right edge lies
  // exactly on v.left counts as outside.
  if (!(at.left + r.width > v.left && at.top + r.height > v.top && at.left < v.right && at.top < v.bottom)) return;
  g_pRenderer2D->SetTexture(r.mainTexture);
  DrawAllStrips(view, at, r);
}

// Returns true whenever the construction path handles the object, even if nothing ends up on
// screen, so the caller draws the plain strips only on false.
bool DrawUnderConstruction(CLightningView& view, uint16_t current, uint16_t total, bool busy, const CTownObjectGfx& r,
                           int32_t column, int32_t row, int32_t displayState) {
  if (!busy || !r.construction) return false;
  // A total of 0 counts as finished: 100 %.
  const int32_t percent = total ? int32_t(uint32_t(current) * 100u / total) : 100;
  const uint8_t t = r.type;
  if (displayState == 2 || t == 30 || t == 33 || t == 34 || t == 39 || t == 59 || t == 61)
    view.AddProgressEntry(t, column, row, percent);
  // Without a renderer the progress entry has still been added, and true keeps the caller from
  // drawing.
  if (!g_pRenderer2D) return true;
  // The built height scales with progress. With a height of 80 and current 1 of total 4, built is
  // 20 and cut is 60.
  const uint32_t built = total ? uint32_t(r.height) * current / total : r.height;
  // Clamping built to the height makes cut 0, not negative, when current exceeds total.
  const float cut = float(r.height) - float(built < r.height ? built : r.height);
  const SPlace at = PlaceOf(view, column, row, r);
  const CLightningView::SViewRect& v = view.GetViewRect();
  // This test checks only the view's right and bottom edges.
  if (!(at.left <= v.right && at.top <= v.bottom)) return true;
  // The whole construction picture is laid out by the main picture's strips, then the main texture
  // is drawn over it.
  g_pRenderer2D->SetTexture(r.construction->texture);
  DrawAllStrips(view, at, r);
  g_pRenderer2D->SetTexture(r.mainTexture);
  // The small lift is divided by the zoom so the built part stays in front of the construction
  // picture at every zoom.
  const float lift = 0.001f / view.GetZoom();
  for (const SStripRect& strip : r.strips) {
    // A strip that lies wholly in the unbuilt top band draws nothing.
    if (float(strip.h) <= cut) continue;
    // The source drops the top cut texels of the strip.
    const SStripRect part{strip.x, uint16_t(strip.y + cut), strip.w, uint16_t(strip.h - cut)};
    // On screen the part reaches from picture row cut down to the strip's foot, so the built part
    // rises from the ground as current grows.
    DrawPart(view, at, strip.x, cut, float(strip.y) + strip.h, strip.w, part, lift);
  }
  return true;
}

void DrawFrameSetFrame(const CLightningView& view, const CFrameSet& set, int32_t column, int32_t row,
                       const CTownObjectGfx& r, uint32_t index) {
  // An index past the set's frames draws nothing.
  if (!g_pRenderer2D || index >= set.frames.size()) return;
  const SStripRect& f = set.frames[index];
  // The set's offsets move the frame away from the picture's top-left corner.
  SPlace at = PlaceOf(view, column, row, r);
  at.left += float(set.offsetX);
  at.top += float(set.offsetY);
  const CLightningView::SViewRect& v = view.GetViewRect();
  if (!(at.left + f.w > v.left && at.top + f.h > v.top && at.left <= v.right && at.top <= v.bottom)) return;
  const float s = view.GetPixelScale();
  const int left = int(s * (at.left - v.left)), right = int(s * (at.left - v.left + f.w));
  const int top = int(s * (at.top - v.top)), bottom = int(s * (at.top - v.top + f.h));
  // The foot is the frame's bottom in screen pixels, left as a float.
  const float foot = s * (at.top + f.h - v.top);
  // The frame gets one depth, worked out at its foot, and the depth span passed below is 0, so the
  // whole frame sorts as a single layer.
  const float depth = GetViewCamera().GetSpriteDepth(foot, foot - float(top));
  g_pRenderer2D->SetTexture(set.texture);
  g_pRenderer2D->SetBlendMode(kBlendOverlay);
  g_pRenderer2D->DrawDepthRect(left, top, depth, right - left, bottom - top, 0.0f, f.x, f.y, f.w, f.h);
  g_pRenderer2D->SetBlendMode(kBlendOpaque);
}

void DrawPicture2D(int32_t x, int32_t y, NSkarnel::IRenderer2D& target, uint32_t colour, const CTownObjectGfx& r,
                   const NPlexa::CRect& clip) {
  if (r.strips.empty() || r.width == 0 || r.height == 0) return;
  // The foot point lies one strip width per extra column right of the left edge. With a first
  // strip 34 wide and 3 columns, left is x - 68; 0 columns adds no offset.
  const float left = float(x) - float(r.strips[0].w) * float(r.columns > 0 ? r.columns - 1 : 0);
  const float top = float(y) - float(r.height);
  const float right = left + r.width, bottom = top + r.height;
  // Rectangles that only touch the clip edge count as outside.
  if (right <= float(clip.left) || bottom <= float(clip.top) || left >= float(clip.right) || top >= float(clip.bottom))
    return;
  // The parts cut off go from the source in proportion (the picture is drawn 1:1, so the
  // proportion is one texel per pixel).
  NSkarnel::FRect dest{std::max(left, float(clip.left)), std::max(top, float(clip.top)),
                       std::min(right, float(clip.right)), std::min(bottom, float(clip.bottom))};
  // The source is cut by the same amounts as the destination. Clipping at 100 a picture that
  // starts at 90 begins the source at pictureX + 10.
  NSkarnel::FRect source{float(r.pictureX) + (dest.left - left), float(r.pictureY) + (dest.top - top),
                         float(r.pictureX) + r.width - (right - dest.right),
                         float(r.pictureY) + r.height - (bottom - dest.bottom)};
  target.SetDrawMode(7);
  target.SetColor(colour);
  target.SetTexture(r.mainTexture);
  target.DrawRect(dest, &source);
}

NSkarnel::TextureHandle GetConstructionPicture(const CTownObjectGfx& r, NPlexa::CRect& frame, int16_t& offsetX,
                                               int16_t& offsetY) {
  // On any missing piece the function returns 0 and leaves frame and the offsets unchanged.
  if (!r.construction || !r.construction->texture || r.construction->frames.empty() || !g_pTextureMgr) return 0;
  const SStripRect& f = r.construction->frames[0];
  frame = NPlexa::CRect::At(f.x, f.y, f.w, f.h);
  offsetX = r.construction->offsetX;
  offsetY = r.construction->offsetY;
  // The extra reference belongs to the caller, so the record's own reference stays valid.
  g_pTextureMgr->AddRef(r.construction->texture);
  return r.construction->texture;
}

namespace {
// Only the low 8 bits of column and row are kept. Column 5, row 3 and anchor 1 give 0x10305.
uint32_t FireId(int32_t column, int32_t row, size_t anchor) {
  return uint32_t(column & 0xFF) | uint32_t(row & 0xFF) << 8 | uint32_t(anchor) << 16;
}
}  // namespace

void AddFireSpots(int32_t column, int32_t row, const CTownObjectGfx& r) {
  CLightningView* view = GetLightningView();
  ITownViewHarbour* harbour = GetTownViewSeams().harbour;
  if (!view || !harbour) return;
  float mx = 0, my = 0;
  CLightningView::CellToMapPos(column, row, mx, my);
  for (size_t i = 0; i < r.fireAnchors.size(); ++i) {
    // An anchor with no frame set, or whose first set is null, adds no fire.
    if (r.fireAnchors[i].empty() || !r.fireAnchors[i][0]) continue;
    const CFrameSet& f = *r.fireAnchors[i][0];
    // The position is worked out the way PlaceOf does it but without the map offset, and the set's
    // offsets are added. The cell's map y goes in as the last argument.
    harbour->AddFire(*view, FireId(column, row, i), mx - 17.0f * float(r.columns) + float(f.offsetX),
                     my - float(r.height) + float(f.offsetY), 0.0f, my);
  }
}

void RemoveFireSpots(int32_t column, int32_t row, const CTownObjectGfx& r) {
  CLightningView* view = GetLightningView();
  ITownViewHarbour* harbour = GetTownViewSeams().harbour;
  if (!view || !harbour) return;
  // An id is removed for every anchor, including ones AddFireSpots skipped. FireId gives the same
  // values as when they were added.
  for (size_t i = 0; i < r.fireAnchors.size(); ++i) harbour->RemoveFire(*view, FireId(column, row, i));
}

void CCannonTowerObject::Draw(CLightningView& view, int column, int row) {
  ITownViewHarbour* harbour = GetTownViewSeams().harbour;
  // Scene object 0 is named "Object_c_r", and objects 1 to 3 add the suffix "_k". Each name fits
  // in 32 characters.
  char name[4][32];
  std::snprintf(name[0], sizeof name[0], "Object_%d_%d", column, row);
  for (int k = 1; k < 4; ++k) std::snprintf(name[k], sizeof name[k], "Object_%d_%d_%d", column, row, k);
  auto show = [&](int object, const char* node, bool visible) {
    if (harbour) harbour->SetSceneNodeVisible(view, name[object], node, visible);
  };
  // Scene object 3 is shown in every state.
  show(3, "GischtShape", true);
  // When the tower is not busy, only the finished shape on object 0 is visible.
  if (!IsBusy()) {
    show(0, "polySurfaceShape3", true);
    show(1, "polySurfaceShape2", false);
    show(2, "polySurfaceShape1", false);
    return;
  }
  show(0, "polySurfaceShape3", false);
  // A total of 0 counts as finished.
  const bool lowerHalf = total != 0 && uint32_t(current) * 2u < total;
  show(1, "polySurfaceShape2", lowerHalf);
  show(2, "polySurfaceShape1", !lowerHalf);
  // No progress entry is added until some progress exists.
  if (current != 0) {
    const CTownObjectGfx* record = GetGfx();
    // The record's type is used when it is set; otherwise the class's kType is used.
    view.AddProgressEntry(record && record->type ? record->type : kType, column, row,
                          total ? int32_t(uint32_t(current) * 100u / total) : 100);
  }
}

void CTownObject::DrawPicture2D(int32_t x, int32_t y, NSkarnel::IRenderer2D& target, uint32_t colour,
                                const NPlexa::CRect& clip) {
  if (const CTownObjectGfx* record = GetGfx()) ::DrawPicture2D(x, y, target, colour, *record, clip);
}

NSkarnel::TextureHandle CAnimatedTownObject::ConstructionPicture(NPlexa::CRect& frame, int16_t& offsetX,
                                                                 int16_t& offsetY) const {
  const CTownObjectGfx* record = GetGfx();
  return record ? GetConstructionPicture(*record, frame, offsetX, offsetY) : 0;
}

void CTownObject::Draw(CLightningView& view, int column, int row) {
  if (const CTownObjectGfx* record = GetGfx()) DrawStrips(view, column, row, *record);
}

void CTreeObject::Draw(CLightningView& view, int column, int row) {
  // With the view's colour flag off, the tree is drawn in opaque white, not in whatever colour the
  // renderer last held.
  if (!view.GetSetColourFlag() && g_pRenderer2D) g_pRenderer2D->SetColor(0xFFFFFFFFu);
  CTownObject::Draw(view, column, row);
}

namespace {
void SetColour(const CLightningView& view, int32_t displayState) {
  if (!view.GetSetColourFlag() || !g_pRenderer2D) return;
  // Display state 1, or state 2 in a land battle, halves the alpha to 0x80. Every other case draws
  // opaque.
  const bool translucent = displayState == 1 || (displayState == 2 && view.IsLandBattle());
  g_pRenderer2D->SetColor(translucent ? 0x80FFFFFFu : 0xFFFFFFFFu);
}
}  // namespace

void CAnimatedTownObject::Draw(CLightningView& view, int column, int row) {
  const CTownObjectGfx* record = GetGfx();
  if (!record) return;
  SetColour(view, displayState);
  // The plain strips are drawn only when the construction path declines.
  if (!DrawUnderConstruction(view, current, total, IsBusy(), *record, column, row, displayState))
    DrawStrips(view, column, row, *record);
}

void CAnimatedTownObject::DrawOverlays(CLightningView& view, int column, int row) {
  const CTownObjectGfx* record = GetGfx();
  // No overlays are drawn while the construction picture stands in for the object, or at town
  // detail 0.
  if (!record || (IsBusy() && record->construction) || view.GetTownDetail() == 0) return;
  SetColour(view, displayState);
  // Controllers and animation lists are paired by index, up to the shorter of the two.
  for (size_t i = 0; i < controllers.size() && i < record->animations.size(); ++i) {
    const CAnimController* c = controllers[i].get();
    // The controller's Sequence picks a frame set in its list. Its frame index is range-checked by
    // DrawFrameSetFrame.
    if (!c || c->Hidden() || c->Sequence() >= record->animations[i].size()) continue;
    DrawFrameSetFrame(view, *record->animations[i][c->Sequence()], column, row, *record, c->frame);
  }
}
