// The drawing passes of the town view's frame, in the order the view's frame draw runs them:
// the ground, the flat street pieces and squares, the shadows, the building plots, the rings,
// the placement footprint, the two object passes with their highlight, hover and gate flash,
// the target cross, the band, the placement preview, the harbour towers' bars, the progress
// bars, the soldiers' and gates' bars and the label of the hovered building; and the symbols
// the house map draws over its buildings. Everything goes through the engine's 2D renderer;
// each pass leaves the renderer's state as it found it.

#include <algorithm>
#include <cmath>

#include "Base/EngineHost.h"
#include "Base/TextFormat.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/CannonTowerObject.h"
#include "Frontend2D/TownView/Objects/TownGateObject.h"
#include "Frontend2D/TownView/Objects/TownObjectGfx.h"
#include "Frontend2D/TownView/TownViewGrid.h"
#include "Frontend2D/TownView/TownLoading.h"
#include "Frontend2D/TownView/Walkers/SoldierWalker.h"
#include "plexa/Font.h"
#include "plexa/FontManager.h"
#include "plexa/RenderData.h"
#include "plexa/StringManager.h"
#include "skarnel/Renderer2D.h"

namespace {
using NSkarnel::FRect;

// Fully opaque white, the neutral tint most passes set before drawing and the colour restored
// after a highlighted object.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Raw draw-mode numbers passed to SetDrawMode next to the renderer's named modes: flat tiles for
// the street pieces, plots, rings, footprint, cross and birds, the shadow mode for the shadow
// pass, and the bars mode for the house map's symbols.
constexpr uint32_t kModeFlatTiles = 15, kModeShadow = 1, kModeBars = 7;
// Looked up in the font manager on every label draw; the label is skipped when it is not found.
constexpr const char* kLabelFont = "fonts/Zarared_black14x14aaFHk.res";

// The renderer's state as a pass found it, put back when the pass ends.
class CSavedState {
 public:
  // Reads the colour, texture, draw mode, blend mode and alpha reference once, at construction, so
  // a pass must build its guard before it changes any of them.
  explicit CSavedState(NSkarnel::IRenderer2D& r)
      : m_r(r), m_colour(r.GetColor()), m_texture(r.GetTexture()), m_mode(r.GetDrawMode()), m_blend(r.GetBlendMode()),
        m_alphaRef(r.GetRenderSetting(NSkarnel::kSettingAlphaRef)) {}
  // Puts the five values back when the scope ends, including on an early return, which is why
  // passes can return after building the guard.
  ~CSavedState() {
    m_r.SetColor(m_colour);
    m_r.SetTexture(m_texture);
    m_r.SetDrawMode(m_mode);
    m_r.SetBlendMode(m_blend);
    m_r.SetRenderSetting(NSkarnel::kSettingAlphaRef, m_alphaRef);
  }
  // Not copyable: a copy would restore the same state a second time at its own scope end.
  CSavedState(const CSavedState&) = delete;
  CSavedState& operator=(const CSavedState&) = delete;

 private:
  // The guard holds a reference, so the renderer must outlive it.
  NSkarnel::IRenderer2D& m_r;
  uint32_t m_colour;
  NSkarnel::TextureHandle m_texture;
  uint32_t m_mode, m_blend, m_alphaRef;
};

// A filled rectangle in screen pixels.
void Fill(NSkarnel::IRenderer2D& r, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  // A zero or negative width or height draws nothing, so callers can pass computed sizes such as a
  // 0-pixel filled part or a clipped band side without checking.
  if (w <= 0 || h <= 0) return;
  // Untextured flat drawing; the state is left changed, so callers wrap their fills in a
  // CSavedState. For example, Fill(10, 20, 3, 1) covers the rectangle from (10, 20) to (13, 21).
  r.SetTexture(0);
  r.SetDrawMode(NSkarnel::kDrawFlat);
  r.SetColor(colour);
  r.DrawRect(FRect{float(x), float(y), float(x + w), float(y + h)});
}

// A map point on the screen.
float ScreenX(const CLightningView& view, float x) { return (x - view.GetViewRect().left) * view.GetPixelScale(); }
float ScreenY(const CLightningView& view, float y) { return (y - view.GetViewRect().top) * view.GetPixelScale(); }

// A rectangle ending exactly at the view's left or top edge counts as outside, one starting
// exactly at its right or bottom edge as inside.
bool Overlaps(const CLightningView::SViewRect& v, float x, float y, float w, float h) {
  return x + w > v.left && y + h > v.top && x <= v.right && y <= v.bottom;
}

// A frame of a texture at a map point, scaled to the screen; nothing outside the view.
void DrawMapFrame(NSkarnel::IRenderer2D& r, const CLightningView& view, NSkarnel::TextureHandle texture, float x,
                  float y, float sx, float sy, float w, float h) {
  // Draws nothing for a missing texture, an empty source size or a rectangle that misses the view.
  if (!texture || w <= 0 || h <= 0 || !Overlaps(view.GetViewRect(), x, y, w, h)) return;
  const float s = view.GetPixelScale();
  // The screen corner is truncated to whole pixels and the size is scaled and truncated
  // separately: at scale 1.5 a 34 by 21 frame covers 51 by 31 pixels.
  const float left = float(int32_t(ScreenX(view, x))), top = float(int32_t(ScreenY(view, y)));
  r.SetTexture(texture);
  // The source rectangle is in texture pixels, from (sx, sy) with the frame's width and height.
  const FRect source{sx, sy, sx + w, sy + h};
  r.DrawRect(FRect{left, top, left + float(int32_t(w * s)), top + float(int32_t(h * s))}, &source);
}

// Used ahead of each dynamic_cast so only walkers whose type marks them as soldiers are cast.
bool IsSoldier(const CWalker& walker) { return CSoldierWalker::IsSoldierType(walker.GetType()); }
}  // namespace

void CTownViewGrid::Draw(CLightningView& view, ETownPass pass) {
  // Without a 2D renderer no pass runs, which lets every pass method dereference g_pRenderer2D
  // unchecked.
  if (!g_pRenderer2D) return;
  switch (pass) {
    case ETownPass::Ground: DrawGround(view); break;
    case ETownPass::FlatObjects: DrawFlatObjects(view); break;
    case ETownPass::Shadows: DrawShadows(view); break;
    case ETownPass::BuildingPlots: DrawBuildingPlots(view); break;
    case ETownPass::SelectionRings: DrawSelectionRings(view); break;
    case ETownPass::PlacementFootprint: DrawPlacementFootprint(view); break;
    case ETownPass::Objects: DrawObjects(view, false); break;
    case ETownPass::Walkers: DrawWalkers(view); break;
    case ETownPass::ObjectTops: DrawObjects(view, true); break;
    case ETownPass::TargetCross: DrawTargetCross(view); break;
    case ETownPass::AmbientWalkers: DrawAmbientWalkers(view); break;
    case ETownPass::Band: DrawBand(view); break;
    case ETownPass::PlacementPreview: DrawPlacementPreview(view); break;
    case ETownPass::TowerBars: DrawTowerBars(view); break;
    case ETownPass::ProgressBars: DrawProgressBars(view); break;
    case ETownPass::Figures: DrawFigures(view); break;
    case ETownPass::BuildingLabel: DrawBuildingLabel(view); break;
  }
}

// ---------------------------------------------------------------------------------------------
// Ground, flat objects, shadows, plots

bool CTownViewGrid::GroundLayerDrawn(int32_t layer, uint8_t detail, bool harbourBattle) {
  // Layers 0 and 2 always draw, 1 from detail 1, 3 from detail 2, and 4 from detail 1 unless a
  // harbour battle is on: at detail 0 only layers 0 and 2 draw; at detail 1 in a harbour battle,
  // layers 0, 1 and 2.
  return layer == 0 || layer == 2 || (layer == 1 && detail >= 1) || (layer == 3 && detail >= 2) ||
         (layer == 4 && detail >= 1 && !harbourBattle);
}

void CTownViewGrid::DrawGround(CLightningView& view) {
  NSkarnel::IRenderer2D& r = *g_pRenderer2D;
  CTownViewLoading& loading = GetTownViewLoading();
  // The detail texture of layer 0 sets the scale of the second texture coordinates for all five
  // layers; without it, or without a texture manager, no ground is drawn.
  const NSkarnel::TextureHandle detail0 = loading.GroundTexture(0);
  if (!detail0 || !g_pTextureMgr) return;
  CSavedState saved(r);
  r.SetColor(kWhite);
  r.SetBlendMode(NSkarnel::kBlendMasked);
  r.SetRenderSetting(NSkarnel::kSettingAlphaRef, 16);
  // The view spans Width times zoom by Height times zoom map units around its centre.
  const float W = float(view.Width()), H = float(view.Height()), z = view.GetZoom();
  const float cx = view.GetCentreX(), cy = view.GetCentreY();
  // Clamped to at least 1 so a texture reporting a zero size cannot divide by zero below.
  const float dw = float(std::max<uint32_t>(g_pTextureMgr->GetWidth(detail0), 1));
  const float dh = float(std::max<uint32_t>(g_pTextureMgr->GetHeight(detail0), 1));
  NSkarnel::FVertex2 corners[4];
  // The map coordinates of the view's left and right, top and bottom edges.
  const float xs[2] = {cx - W * z / 2.0f, cx + W * z / 2.0f}, ys[2] = {cy - H * z / 2.0f, cy + H * z / 2.0f};
  for (int i = 0; i < 4; ++i) {
    // Bit 0 of i picks the right edge and bit 1 the bottom one, giving the corners top-left,
    // top-right, bottom-left, bottom-right.
    const int right = i & 1, bottom = i >> 1;
    const float mx = xs[right], my = ys[bottom];
    // Each corner sits at a screen corner; its first texture coordinates are the map point over
    // fixed divisors, its second the map point over the detail texture's size, so the detail
    // repeats every dw by dh map units.
    corners[i] = NSkarnel::FVertex2{right ? W : 0.0f, bottom ? H : 0.0f, mx / 4352.0f, my / 2373.0f, mx / dw, my / dh,
                                    kWhite};
  }
  const uint8_t detail = view.GetTownDetail();
  // The layers are drawn in order 0 to 4, each as one two-stage quad of the layer's tile and
  // detail texture.
  for (int layer = 0; layer < 5; ++layer) {
    if (GroundLayerDrawn(layer, detail, view.IsHarbourBattle()))
      r.DrawTwoStageQuad(corners, loading.GroundTile(layer), loading.GroundTexture(layer));
  }
}

// Only nodes of types 25 and 26 draw here, the same types DrawObjects skips, so each is drawn
// once, beneath the shadows.
void CTownViewGrid::DrawFlatObjects(CLightningView& view) {
  NSkarnel::IRenderer2D& r = *g_pRenderer2D;
  {
    CSavedState saved(r);
    r.SetColor(kWhite);
    r.SetDrawMode(kModeFlatTiles);
    r.SetBlendMode(NSkarnel::kBlendMasked);
    r.SetRenderSetting(NSkarnel::kSettingAlphaRef, 0);
    const NPlexa::CPoint offset = view.GetMapOffset();
    for (const SNode* node = m_head; node; node = node->next) {
      if (node->type != 25 && node->type != 26) continue;
      const CTownObject* object = view.GetObject(node->object);
      const CTownObjectGfx* gfx = object ? object->GetGfx() : nullptr;
      if (!gfx) continue;
      const NPlexa::CPoint cell = CLightningView::CellToMapPos(node->column, node->row);
      // The frame's left edge lies 17 map units per column left of the cell's map point and its
      // top the graphic's height above it, both moved by the map offset; two columns put it 34
      // units left.
      DrawMapFrame(r, view, gfx->mainTexture, float(offset.x + cell.x - 17 * gfx->columns),
                   float(offset.y + cell.y - gfx->height), gfx->pictureX, gfx->pictureY, gfx->width, gfx->height);
    }
  }
  view.Flush2D();
}

void CTownViewGrid::DrawShadows(CLightningView& view) {
  NSkarnel::IRenderer2D& r = *g_pRenderer2D;
  // Counts the nodes of type 5 whose shadow reaches the view in this frame.
  int32_t trees = 0;
  {
    CSavedState saved(r);
    // The rain's strength is the rain overlay's; without it the shadows keep their full strength.
    const float rain = 0.0f;
    // The alpha byte is (1 - rain) times 100, so with rain 0 the shadows draw at alpha 100 of 255;
    // a rain of 0.5 would give 50.
    r.SetColor(uint32_t(int32_t((1.0f - rain) * 100.0f)) << 24 | 0xFFFFFFu);
    r.SetDrawMode(kModeShadow);
    r.SetBlendMode(NSkarnel::kBlendMasked);
    r.SetRenderSetting(NSkarnel::kSettingAlphaRef, 0);
    const NPlexa::CPoint offset = view.GetMapOffset();
    for (const SNode* node = m_head; node; node = node->next) {
      const CTownObject* object = view.GetObject(node->object);
      const CTownObjectGfx* gfx = object ? object->GetGfx() : nullptr;
      // Only the first frame of a shadow's frame set is ever drawn.
      if (!gfx || !gfx->shadow || gfx->shadow->frames.empty()) continue;
      const CFrameSet& shadow = *gfx->shadow;
      const SStripRect& f = shadow.frames[0];
      const NPlexa::CPoint cell = CLightningView::CellToMapPos(node->column, node->row);
      // Anchored like the object itself, then moved by the shadow's own offset.
      const float x = float(offset.x + cell.x - 17 * gfx->columns + shadow.offsetX);
      const float y = float(offset.y + cell.y - gfx->height + shadow.offsetY);
      // Checked here as well so that only visible type-5 shadows add to the tree count.
      if (!Overlaps(view.GetViewRect(), x, y, f.w, f.h)) continue;
      DrawMapFrame(r, view, shadow.texture, x, y, f.x, f.y, f.w, f.h);
      if (node->type == 5) ++trees;
    }
    // The walkers' shadows draw inside the same guard, with the shadow mode and colour set above.
    view.ForEachWalker([&](CWalker& walker) { walker.DrawShadow(view); });
  }
  // Replaced every frame with this frame's count, after the guard has restored the state.
  view.SetTreeCount(trees);
  view.Flush2D();
}

void CTownViewGrid::DrawBuildingPlots(CLightningView& view) {
  NSkarnel::IRenderer2D& r = *g_pRenderer2D;
  CTownViewLoading& loading = GetTownViewLoading();
  const std::vector<uint8_t>& plots = loading.Base().plotMap;
  const NSkarnel::TextureHandle tile = loading.PlotTile();
  // The plot map must hold exactly one byte per cell, laid out column by column (index column
  // times kRows plus row); otherwise no plots are drawn.
  if (plots.size() != size_t(kColumns) * kRows || !tile) return;
  {
    CSavedState saved(r);
    r.SetColor(0x80FFFFFFu);
    r.SetDrawMode(kModeFlatTiles);
    r.SetBlendMode(NSkarnel::kBlendOverlay);
    const CLightningView::SViewRect& v = view.GetViewRect();
    int32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    // The view's corners are clamped to non-negative map coordinates before being turned into
    // cells, so the loops never start at a negative cell.
    CLightningView::MapPosToCell(int32_t(std::max(v.left, 0.0f)), int32_t(std::max(v.top, 0.0f)), c0, r0);
    CLightningView::MapPosToCell(int32_t(std::max(v.right, 0.0f)), int32_t(std::max(v.bottom, 0.0f)), c1, r1);
    // One extra cell before the view on each axis, so tiles of cells just outside it still draw;
    // the far end is clamped to the grid.
    c0 = std::max(c0 - 1, 0), r0 = std::max(r0 - 1, 0);
    c1 = std::min(c1, kColumns - 1), r1 = std::min(r1, kRows - 1);
    const NPlexa::CPoint offset = view.GetMapOffset();
    for (int32_t c = c0; c <= c1; ++c)
      for (int32_t row = r0; row <= r1; ++row) {
        // Only cells whose plot byte is 0 get a tile.
        if (plots[size_t(c) * kRows + size_t(row)] != 0) continue;
        const NPlexa::CPoint cell = CLightningView::CellToMapPos(c, row);
        // A 34 by 21 tile whose bottom centre is the cell's map point.
        DrawMapFrame(r, view, tile, float(offset.x - 17 + cell.x), float(offset.y - 21 + cell.y), 0, 0, 34, 21);
      }
  }
  view.Flush2D();
}

void CTownViewGrid::DrawSelectionRings(CLightningView& view) {
  // The rings draw only during a land battle.
  if (!view.IsLandBattle()) return;
  NSkarnel::IRenderer2D& r = *g_pRenderer2D;
  const NSkarnel::TextureHandle ring = GetTownViewLoading().MapSymbol(0);
  if (!ring) return;
  CSavedState saved(r);
  r.SetBlendMode(NSkarnel::kBlendOverlay);
  r.SetDrawMode(kModeFlatTiles);
  view.ForEachWalker([&](CWalker& walker) {
    if (!IsSoldier(walker)) return;
    const auto* soldier = dynamic_cast<const CSoldierWalker*>(&walker);
    // Selection counts 1 and hover 2: a selected, hovered soldier gives 3; a marking of 0 or above
    // 3 draws no ring.
    const int32_t marking = walker.selection + 2 * (soldier ? soldier->hoverMark : 0);
    static constexpr uint32_t kColours[4] = {0, 0xFF0000FFu, 0xFFFFFFFFu, 0xFF5078FFu};
    if (marking <= 0 || marking > 3) return;
    r.SetColor(kColours[marking]);
    // A 35 by 22 ring placed 18 units left of and 11 above the walker's pixel point.
    DrawMapFrame(r, view, ring, float(walker.PixelX() - 18), float(walker.PixelY() - 11), 0, 0, 35, 22);
  });
}

void CTownViewGrid::DrawPlacementFootprint(CLightningView& view) {
  // Without a preview object that has graphics there is no footprint.
  const CTownObject* preview = view.GetObject(view.GetPreviewObject());
  const CTownObjectGfx* gfx = preview ? preview->GetGfx() : nullptr;
  if (!gfx) return;
  NSkarnel::IRenderer2D& r = *g_pRenderer2D;
  CSavedState saved(r);
  r.SetDrawMode(kModeFlatTiles);
  r.SetBlendMode(NSkarnel::kBlendOverlay);
  r.SetTexture(0);
  const float s = view.GetPixelScale();
  const NPlexa::CPoint at = view.GetPlacePoint();
  const float px = ScreenX(view, float(at.x)), py = ScreenY(view, float(at.y));
  const float a = float(gfx->columns), b = float(gfx->rows);
  // The allowed colour is swapped for a fixed translucent one; any other footprint colour is used
  // as it is.
  uint32_t colour = view.GetFootprintColour();
  if (colour == CLightningView::kFootprintAllowed) colour = 0x50000000u;
  // From the place point, corner 1 goes a columns up-left (17 across and 11 up each), corner 2 b
  // rows up-right, corner 3 both: with a = 2, b = 1 and scale 1, (px-34, py-22), (px+17, py-11)
  // and (px-17, py-33).
  const NSkarnel::FVertex corners[4] = {
      {px, py, 0, 0, colour},
      {px - a * 17.0f * s, py - a * 11.0f * s, 0, 0, colour},
      {px + b * 17.0f * s, py - b * 11.0f * s, 0, 0, colour},
      {px - a * 17.0f * s + b * 17.0f * s, py - a * 11.0f * s - b * 11.0f * s, 0, 0, colour}};
  // Two triangles, 0-1-3 and 0-3-2, cover the diamond.
  static constexpr uint16_t kIndices[6] = {0, 1, 3, 0, 3, 2};
  r.DrawIndexedTriangles(corners, 4, kIndices, 6);
}

// ---------------------------------------------------------------------------------------------
// The object passes

void CTownViewGrid::DrawObjects(CLightningView& view, bool tops) {
  NSkarnel::IRenderer2D& r = *g_pRenderer2D;
  // Only the lower object pass starts the progress entries and the tower list afresh; the tops
  // pass later in the frame leaves both as they are.
  if (!tops) {
    view.ProgressEntries().clear();
    m_towers.clear();
  }
  CSavedState saved(r);
  r.SetColor(kWhite);
  r.SetDrawMode(NSkarnel::kDrawPicture);
  r.SetBlendMode(NSkarnel::kBlendAlpha);
  int32_t highlightColumn = -1, highlightRow = -1;
  view.GetHighlightCell(highlightColumn, highlightRow);
  const bool battle = view.IsHarbourBattle() || view.IsLandBattle();
  // Hover glow is off in either kind of battle.
  const SPlacedObject* hovered = battle ? nullptr : view.GetHoveredObject();
  // The tops pass draws each object's overlays, the lower pass the object itself.
  auto draw = [&](CTownObject& object, const SNode& node) {
    if (tops)
      object.DrawOverlays(view, node.column, node.row);
    else
      object.Draw(view, node.column, node.row);
  };
  // Drawn once more over itself, additively, in a grey that brightens it.
  auto glow = [&](CTownObject& object, const SNode& node, uint32_t colour) {
    // Turns the view's colour flag off for the extra draw, then restores the blend mode returned
    // by SetBlendMode, the previous colour and the flag.
    const bool flag = view.GetSetColourFlag();
    const uint32_t current = r.GetColor();
    view.SetSetColourFlag(false);
    r.SetColor(colour);
    const uint32_t blend = r.SetBlendMode(NSkarnel::kBlendAdd);
    draw(object, node);
    r.SetBlendMode(blend);
    r.SetColor(current);
    view.SetSetColourFlag(flag);
  };
  for (const SNode* node = m_head; node;) {
    // The successor is taken before the node's object is drawn.
    const SNode* next = node->next;
    // Types 25 and 26 are left to the flat pass.
    CTownObject* object = node->type == 25 || node->type == 26 ? nullptr : view.GetObject(node->object);
    if (object) {
      // The highlight cell stays at -1, -1 if GetHighlightCell sets nothing, and then no node is
      // tinted.
      const bool lit = node->column == highlightColumn && node->row == highlightRow;
      if (lit) r.SetColor(0xFF64FF64u);
      draw(*object, *node);
      if (lit) r.SetColor(kWhite);
      // Compared by owner cell, so every node of a multi-cell building glows with the hovered one.
      if (hovered && node->ownerColumn == hovered->ownerColumn && node->ownerRow == hovered->ownerRow)
        glow(*object, *node, 0xFF404040u);
      // The gate flash runs only in the lower pass of a land battle, for nodes of type 45.
      if (!tops && view.IsLandBattle() && node->type == 45)
        if (auto* gate = dynamic_cast<CTownGateObject*>(object); gate && gate->flash != CTownGateObject::kFlashNone) {
          uint32_t colour = 0xFFB4B4B4u;
          // A click flash counts flashTimer down by the frame time; the grey is the timer times
          // 3.3333 times 255, clamped, so 0.3 seconds give 255 and 0.15 give 127; on reaching 0
          // the flash ends, after a last glow in black.
          if (gate->flash == CTownGateObject::kFlashClick) {
            gate->flashTimer -= view.GetFrameSeconds();
            if (gate->flashTimer <= 0.0f) {
              gate->flashTimer = 0.0f;
              gate->flash = CTownGateObject::kFlashNone;
            }
            const uint32_t grey = uint32_t(std::clamp(int32_t(gate->flashTimer * 3.3333f * 255.0f), 0, 255));
            colour = 0xFF000000u | grey << 16 | grey << 8 | grey;
          }
          glow(*object, *node, colour);
        }
      // Type-39 nodes are collected in the lower pass for DrawTowerBars later in the frame.
      if (!tops && node->type == 39) m_towers.push_back(node);
    }
    node = next;
  }
}

// Types 36 and 37 are one side, every other type the other; hovered wins over selected, selected
// over plain.
uint32_t CTownViewGrid::SilhouetteColour(uint8_t type, bool selected, bool hovered) {
  const bool own = type == 36 || type == 37;
  if (hovered) return own ? 0xFFA9C5E5u : 0xFFEC9191u;
  if (selected) return own ? 0xFF5098E8u : 0xFFF03838u;
  return own ? 0xFF0A53A5u : 0xFFB00000u;
}

void CTownViewGrid::DrawWalkers(CLightningView& view) {
  NSkarnel::IRenderer2D& r = *g_pRenderer2D;
  CSavedState saved(r);
  r.SetDrawMode(NSkarnel::kDrawPicture);
  r.SetBlendMode(NSkarnel::kBlendAlpha);
  // In a land battle each soldier's overlay draws first, tinted by side and state, before any
  // figure.
  if (view.IsLandBattle())
    view.ForEachWalker([&](CWalker& walker) {
      const auto* soldier = IsSoldier(walker) ? dynamic_cast<const CSoldierWalker*>(&walker) : nullptr;
      if (!soldier) return;
      r.SetColor(SilhouetteColour(walker.GetType(), walker.selection != 0, soldier->hoverMark != 0));
      walker.DrawOverlay(view);
    });
  r.SetColor(kWhite);
  view.ForEachWalker([&](CWalker& walker) {
    // Ambient walkers are left to DrawAmbientWalkers.
    if (walker.GetType() != kAmbientKind) walker.DrawFigure(view);
  });
}

void CTownViewGrid::DrawAmbientWalkers(CLightningView& view) {
  NSkarnel::IRenderer2D& r = *g_pRenderer2D;
  // Flushing before and after keeps the ambient figures in a batch of their own, drawn after
  // everything queued before.
  view.Flush2D();
  {
    CSavedState saved(r);
    r.SetColor(kWhite);
    r.SetBlendMode(NSkarnel::kBlendMasked);
    r.SetRenderSetting(NSkarnel::kSettingAlphaRef, 1);
    r.SetDrawMode(kModeFlatTiles);
    // The birds fly over the finished scene: over the roofs, whatever their depth.
    view.ForEachWalker([&](CWalker& walker) {
      if (walker.GetType() == kAmbientKind) walker.DrawFigureOver(view);
    });
  }
  view.Flush2D();
}

// Blinks as the timer runs down: shown above 1.2, from 0.9 down to just above 0.6, and from 0.3 to
// 0; hidden in between, so at 1.0 the cross is hidden and at 0.7 shown.
bool CTownViewGrid::CrossVisible(float t) { return t > 1.2f || (t > 0.6f && t <= 0.9f) || t <= 0.3f; }

void CTownViewGrid::DrawTargetCross(CLightningView& view) {
  float timer = view.GetCrossTimer();
  if (timer <= 0.0f) return;
  // The timer is counted down and stored before the texture check, so it runs out even when the
  // cross cannot be drawn.
  timer = std::max(0.0f, timer - view.GetFrameSeconds());
  view.SetCrossTimer(timer);
  const NSkarnel::TextureHandle cross = GetTownViewLoading().MapSymbol(3);
  if (!cross) return;
  NSkarnel::IRenderer2D& r = *g_pRenderer2D;
  CSavedState saved(r);
  r.SetDrawMode(kModeFlatTiles);
  r.SetBlendMode(NSkarnel::kBlendOverlay);
  // Hidden phases draw at alpha 0 instead of being skipped.
  r.SetColor(CrossVisible(timer) ? kWhite : 0x00FFFFFFu);
  float x = 0, y = 0;
  view.GetCross(x, y);
  // A 32 by 32 cross centred on the cross point.
  DrawMapFrame(r, view, cross, x - 16.0f, y - 16.0f, 0, 0, 32, 32);
}

void CTownViewGrid::DrawBand(CLightningView& view) {
  NSkarnel::IRenderer2D& r = *g_pRenderer2D;
  CSavedState saved(r);
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  view.GetBand(x0, y0, x1, y1);
  const CLightningView::SViewRect& v = view.GetViewRect();
  // The corners are sorted first, so the band can be dragged in any direction, then turned into
  // screen pixels and clamped to the display.
  int32_t left = int32_t(ScreenX(view, std::min(x0, x1))), top = int32_t(ScreenY(view, std::min(y0, y1)));
  int32_t right = int32_t(ScreenX(view, std::max(x0, x1))), bottom = int32_t(ScreenY(view, std::max(y0, y1)));
  left = std::max(left, 0), top = std::max(top, 0);
  right = std::min(right, int32_t(v.displayWidth)), bottom = std::min(bottom, int32_t(v.displayHeight));
  constexpr uint32_t kGrey = 0xFF646464u;
  // Four 1-pixel lines; the widths add 1 so the right and bottom lines meet the corners.
  Fill(r, left, top, right - left + 1, 1, kGrey);
  Fill(r, left, bottom, right - left + 1, 1, kGrey);
  Fill(r, left, top, 1, bottom - top + 1, kGrey);
  Fill(r, right, top, 1, bottom - top + 1, kGrey);
}

void CTownViewGrid::SelectInBand(CLightningView& view, float left, float top, float right, float bottom) {
  // The corners may come in any order and are sorted here.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // A drag under 3 units on both axes counts as a click and keeps the current selection.
  if (right - left < 3.0f && bottom - top < 3.0f) return;
  const NPlexa::CPoint offset = view.GetMapOffset();
  // All selections are cleared before the band selects anew.
  view.ForEachWalker([](CWalker& walker) { walker.selection = 0; });
  view.ForEachWalker([&](CWalker& walker) {
    // Only active walkers of types 36 and 37 can be band-selected.
    if (!walker.active || (walker.GetType() != 36 && walker.GetType() != 37)) return;
    SWalkerFrame f;
    if (!walker.GetFrame(f)) return;
    // The walker's frame rectangle: its pixel point plus the frame offset and the map offset,
    // raised by the walker's height; any overlap with the band, edges excluded, selects it.
    const float x = float(walker.PixelX() + f.offsetX + offset.x);
    const float y = float(walker.PixelY() - walker.height + f.offsetY + offset.y);
    if (x < right && x + f.width > left && y < bottom && y + f.height > top) walker.selection = 1;
  });
}

void CTownViewGrid::DrawPlacementPreview(CLightningView& view) {
  const NPlexa::CPoint at = view.GetPlacePoint();
  int32_t column = 0, row = 0;
  view.GetPlacementCell(column, row);
  const int32_t type = view.GetPlacementType();
  ITownViewHarbour* harbour = GetTownViewSeams().harbour;
  // Type 39 and type 5 go to the harbour scene and are not drawn here.
  if (type == 39) {
    // The tower shows in the harbour scene.
    if (harbour) harbour->PlaceObject(view, 39, column, row, 0, true);
    return;
  }
  if (type == 5 || type == 26) {
    // Type 5 takes a variant from RandomVariant of the town number and cell; type 26 builds one
    // from the cell: column 3, row 2 gives (12 & 7) | (5 & 3) = 4 | 1 = 5.
    const int32_t variant = type == 5 ? RandomVariant(view.GetTownNumber(), column, row)
                                      : ((4 * column) & 7) | ((column + row) & 3);
    // A template index of 0 counts as not found and leaves the preview object unchanged; the
    // variant is stored either way.
    if (const uint16_t index = FindTemplate(view, type, variant, 2)) view.SetPreviewObject(index);
    view.SetPreviewVariant(variant);
    if (type == 5) {
      // Trees stand in the harbour scene.
      if (harbour) harbour->PlaceObject(view, 5, column, row, variant, true);
      return;
    }
  }
  const CTownObject* preview = view.GetObject(view.GetPreviewObject());
  const CTownObjectGfx* gfx = preview ? preview->GetGfx() : nullptr;
  if (!gfx) return;
  NSkarnel::IRenderer2D& r = *g_pRenderer2D;
  CSavedState saved(r);
  r.SetDrawMode(NSkarnel::kDrawPicture);
  r.SetBlendMode(NSkarnel::kBlendAlpha);
  // Tinted with the footprint colour as it is, without the replacement the footprint pass makes.
  r.SetColor(view.GetFootprintColour());
  // Anchored like placed objects, from the place point and without the map offset.
  DrawMapFrame(r, view, gfx->mainTexture, float(at.x - 17 * gfx->columns), float(at.y - gfx->height), gfx->pictureX,
               gfx->pictureY, gfx->width, gfx->height);
}

// ---------------------------------------------------------------------------------------------
// Bars and labels

void CTownViewGrid::DrawTowerBars(CLightningView& view) {
  const float t = view.GetFrameSeconds(), s = view.GetPixelScale();
  const CLightningView::SViewRect& v = view.GetViewRect();
  const NPlexa::CPoint offset = view.GetMapOffset();
  m_bars.clear();
  // Iterates a copy, since RemoveTownObject can change m_towers mid-loop.
  const std::vector<const SPlacedObject*> towers = m_towers;
  for (const SPlacedObject* node : towers) {
    // A tower removed earlier in this frame is gone from the list.
    if (!node || std::find(m_towers.begin(), m_towers.end(), node) == m_towers.end()) continue;
    auto* tower = dynamic_cast<CCannonTowerObject*>(view.GetObject(node->object));
    // A busy tower is skipped entirely: no smoke, no bar and no removal.
    if (!tower || tower->IsBusy()) continue;
    if (tower->smokeTimer > 0.0f) tower->smokeTimer -= t;
    const float value = tower->damage;
    ITownViewHarbour* harbour = GetTownViewSeams().harbour;
    float cx = 0, cy = 0;
    CLightningView::CellToMapPos(node->column, node->row, cx, cy);
    // A damaged tower puffs smoke every 0.1 seconds with alpha 101 minus its value: a value of 40
    // gives alpha 61; at 100 there is none.
    if (value < 100.0f && tower->smokeTimer <= 0.0f) {
      // The smoke thins as the tower's health rises.
      const uint32_t alpha = uint32_t(std::clamp(101.0f - value, 0.0f, 255.0f));
      if (harbour) harbour->AddSmoke(view, cx, cy, 70.0f, (alpha << 24) | 0x646464u, 0x00646464u);
      tower->smokeTimer += 0.1f;
    }
    // A tower with a value of 0 or less leaves a dust cloud and is removed instead of getting a
    // bar.
    if (value > 0.0f) {
      STowerBar bar;
      // The bar is 96 units wide and filled value times 0.96, both scaled, at least 1 pixel: a
      // value of 50 at scale 1 fills 48 of 96.
      bar.width = int32_t(96.0f * s);
      bar.filled = std::max(1, int32_t(value * s * 0.96f));
      const int32_t c = node->column, row = node->row;
      // Centred over the cell's column, shifted 17 for odd rows, and 84 units above the row's
      // line; then raised 3 pixels for each of an odd half-column and an odd row, so column 2, row
      // 1 rises 6.
      bar.x = int32_t((float(34 * c + 17 * (row & 1) + offset.x + 17) - v.left) * s) - bar.width / 2;
      bar.y = int32_t((float(offset.y + 21 * (row / 2) + 11 * (row & 1) - 84) - v.top) * s) -
              3 * (((c / 2) & 1) + (row & 1));
      m_bars.push_back(bar);
    } else {
      if (harbour) harbour->AddDustCloud(view, cx, cy);
      RemoveTownObject(view, node);
    }
  }
  // Stable sort, top to bottom, so bars at the same height keep the order of the tower list.
  std::stable_sort(m_bars.begin(), m_bars.end(), [](const STowerBar& a, const STowerBar& b) { return a.y < b.y; });
  // Each bar is checked against every earlier one; if they overlap across and lie within 3 pixels
  // vertically it moves down 3, and later checks see the new position.
  for (size_t i = 1; i < m_bars.size(); ++i)
    for (size_t j = 0; j < i; ++j) {
      STowerBar& later = m_bars[i];
      const STowerBar& other = m_bars[j];
      const bool across = later.x < other.x + other.width && other.x < later.x + later.width;
      if (across && later.y + 3 >= other.y && later.y < other.y + 3) later.y += 3;
    }
  NSkarnel::IRenderer2D& r = *g_pRenderer2D;
  CSavedState saved(r);
  for (const STowerBar& bar : m_bars) {
    // A black 1-pixel frame, the dark track, then the filled part.
    Fill(r, bar.x - 1, bar.y - 1, bar.width + 2, 4, 0xFF000000u);
    Fill(r, bar.x, bar.y, bar.width, 2, 0xFF640000u);
    Fill(r, bar.x, bar.y, bar.filled, 2, 0xFFFF8000u);
  }
}

// How many map units above its cell point a building type's progress bar sits, 150 for any type
// not listed; scaled by the pixel scale when drawn.
int32_t CTownViewGrid::ProgressHeight(int32_t type) {
  switch (type) {
    case 60: return 190;
    case 71: return 135;
    case 72: case 73: case 79: return 180;
    case 74: return 126;
    case 75: return 188;
    case 76: return 200;
    case 77: return 184;
    case 78: return 178;
    case 80: return 122;
    case 81: return 139;
    case 82: case 83: return 130;
    case 85: case 86: return 136;
    default: return 150;
  }
}

void CTownViewGrid::DrawProgressBars(CLightningView& view) {
  NSkarnel::IRenderer2D& r = *g_pRenderer2D;
  CSavedState saved(r);
  r.SetBlendMode(NSkarnel::kBlendOverlay);
  const float s = view.GetPixelScale();
  for (const CLightningView::SProgressEntry& e : view.ProgressEntries()) {
    const NPlexa::CPoint p = CLightningView::CellToMapPos(e.column, e.row);
    // A 100-pixel bar starting 50 pixels left of the cell point, not scaled with the zoom.
    const int32_t x = int32_t(ScreenX(view, float(p.x))) - 50;
    const int32_t y = int32_t(ScreenY(view, float(p.y))) - int32_t(float(ProgressHeight(e.type)) * s);
    Fill(r, x - 1, y - 1, 102, 6, 0xFF000000u);
    Fill(r, x, y, 100, 4, 0xFF283C78u);
    // The percent, clamped to 0 to 100, is the filled width in pixels: 37 fills 37.
    Fill(r, x, y, std::clamp(e.percent, 0, 100), 4, 0xFF648CFFu);
  }
}

void CTownViewGrid::DrawFigures(CLightningView& view) {
  NSkarnel::IRenderer2D& r = *g_pRenderer2D;
  CSavedState saved(r);
  const float t = view.GetFrameSeconds(), s = view.GetPixelScale();
  const CLightningView::SViewRect& v = view.GetViewRect();
  const int32_t maxHealth = view.GetMaxHealth(), maxStamina = view.GetMaxStamina();
  view.ForEachWalker([&](CWalker& walker) {
    auto* soldier = IsSoldier(walker) ? dynamic_cast<CSoldierWalker*>(&walker) : nullptr;
    // Only soldiers with a running bar timer show bars; the alpha is the timer times 512, capped
    // at 255, so the bars fade over the last half second (0.25 s gives 128).
    if (!soldier || soldier->barTimer <= 0.0f) return;
    soldier->barTimer = std::max(0.0f, soldier->barTimer - t);
    const uint32_t a = uint32_t(std::min(255, int32_t(soldier->barTimer * 512.0f))) << 24;
    uint32_t frame = a;
    // A clicked soldier keeps the plain frame until flashTime runs out, then goes back to hover;
    // any other state but none lightens the frame to grey.
    if (soldier->state == CSoldierWalker::kStateClicked) {
      soldier->flashTime -= t;
      if (soldier->flashTime <= 0.0f) {
        soldier->flashTime = 0.0f;
        soldier->state = CSoldierWalker::kStateHover;
      }
    } else if (soldier->state != CSoldierWalker::kStateNone) {
      frame = a + 0x808080u;
    }
    const int32_t x = int32_t(float(int32_t(float(walker.PixelX()) - v.left)) * s);
    // The bars sit 47 units above the walker's pixel point.
    const int32_t y = int32_t(float(int32_t(float(walker.PixelY()) - v.top) - 47) * s);
    const bool own = walker.GetType() == 36 || walker.GetType() == 37;
    // A maximum of 0 shows no bar.
    if (maxHealth > 0 && soldier->health > 0 && soldier->health <= maxHealth) {
      const int32_t f = soldier->health * 32 / maxHealth;
      // The frame lines lie one pixel outside the 32-pixel interior that starts at x - 16.
      Fill(r, x - 17, y - 1, 34, 1, frame);
      Fill(r, x - 17, y + 2, 34, 1, frame);
      Fill(r, x - 17, y, 1, 2, frame);
      Fill(r, x + 16, y, 1, 2, frame);
      Fill(r, x - 16 + f, y, 32 - f, 2, a + 0x640000u);
      Fill(r, x - 16, y, f, 2, a + (own ? 0xFFDC00u : 0xFF8000u));
    }
    // Only types 36 and 37 show stamina, 5 pixels lower; unlike health, a stamina of 0 still shows
    // an empty bar, coloured by whether it is above the warning level.
    if (own && maxStamina > 0 && soldier->stamina >= 0 && soldier->stamina <= maxStamina) {
      const int32_t g = soldier->stamina * 32 / maxStamina, y2 = y + 5;
      Fill(r, x - 17, y2 - 1, 34, 1, frame);
      Fill(r, x - 17, y2 + 1, 34, 1, frame);
      Fill(r, x - 17, y2, 1, 1, frame);
      Fill(r, x + 16, y2, 1, 1, frame);
      Fill(r, x - 16 + g, y2, 32 - g, 1, a + 0x1428B4u);
      Fill(r, x - 16, y2, g, 1, a + (soldier->stamina > view.GetStaminaWarning() ? 0x6496FAu : 0xC80000u));
    }
  });
  const int32_t maxGate = view.GetMaxGateValue();
  // Gate bars need a positive maximum and only draw for type-45 nodes of variant 6 or 7.
  if (maxGate <= 0) return;
  for (const SNode* node = m_head; node; node = node->next) {
    if (node->type != 45 || (node->variant != 6 && node->variant != 7)) continue;
    const auto* gate = dynamic_cast<const CTownGateObject*>(view.GetObject(node->object));
    if (!gate || gate->strength <= 0 || gate->strength > maxGate) continue;
    // The 96-pixel interior is filled in proportion: half the maximum fills 48.
    const int32_t b = gate->strength * 96 / maxGate;
    const NPlexa::CPoint p = CLightningView::CellToMapPos(node->column, node->row);
    // The bar sits 110 units above the cell point, 17 to the right for variant 6 and 17 to the
    // left for variant 7.
    const float px = float(p.x + (node->variant == 6 ? 17 : -17)), py = float(p.y - 110);
    const int32_t x = int32_t(float(int32_t(px - v.left)) * s), y = int32_t(float(int32_t(py - v.top)) * s);
    Fill(r, x - 49, y - 1, 98, 6, 0xFF000000u);
    Fill(r, x - 48, y, 96, 4, 0xFF640000u);
    Fill(r, x - 48, y, b, 4, 0xFFFF8000u);
  }
}

// Picks the string key and shortcut number for a building type; a hotkey of -1 means no shortcut,
// and types with no case, such as 32, 35, 37 to 39, 42 to 45 and 48 to 58, return false.
bool CTownViewGrid::LabelOf(int32_t type, int32_t seatKind, int32_t displayState, const char*& key, int32_t& hotkey) {
  static constexpr const char* kBusinesses[16] = {
      "IDCV_GEBAEUDE_BETRIEB_00", "IDCV_GEBAEUDE_BETRIEB_01", "IDCV_GEBAEUDE_BETRIEB_02", "IDCV_GEBAEUDE_BETRIEB_03",
      "IDCV_GEBAEUDE_BETRIEB_04", "IDCV_GEBAEUDE_BETRIEB_05", "IDCV_GEBAEUDE_BETRIEB_06", "IDCV_GEBAEUDE_BETRIEB_07",
      "IDCV_GEBAEUDE_BETRIEB_08", "IDCV_GEBAEUDE_BETRIEB_09", "IDCV_GEBAEUDE_BETRIEB_10", "IDCV_GEBAEUDE_BETRIEB_11",
      "IDCV_GEBAEUDE_BETRIEB_12", "IDCV_GEBAEUDE_BETRIEB_13", "IDCV_GEBAEUDE_BETRIEB_14", "IDCV_GEBAEUDE_BETRIEB_15"};
  hotkey = -1;
  key = nullptr;
  switch (type) {
    case 30: key = "IDCV_GEBAEUDE_KIRCHE", hotkey = 12; break;
    case 31:
      // Seat kind 2 and 1 pick their own keys; any other value picks the town-hall key.
      key = seatKind == 2 ? "IDCV_GEBAEUDE_VIZE" : seatKind == 1 ? "IDCV_GEBAEUDE_GOUVERNEUR" : "IDCV_GEBAEUDE_STADTVERWALTUNG";
      hotkey = 4;
      break;
    case 33: key = "IDCV_GEBAEUDE_KNEIPE", hotkey = 8; break;
    case 34: key = "IDCV_GEBAEUDE_WERFT_2", hotkey = 3; break;
    case 36: key = "IDCV_GEBAEUDE_HANDELSDOCK", hotkey = 2; break;
    case 40: key = "IDCV_GEBAEUDE_TURM"; break;
    case 41: key = "IDCV_GEBAEUDE_MARKT", hotkey = 7; break;
    case 46: key = "IDCV_GEBAEUDE_SPIELERPALAST", hotkey = 4; break;
    case 47: key = "IDCV_GEBAEUDE_BAUMEISTER", hotkey = 11; break;
    case 59: key = "IDCV_GEBAEUDE_SCHULE"; break;
    // The shortcut shows only while the object's display state is 2.
    case 60: key = "IDCV_GEBAEUDE_LAGERHAUS", hotkey = displayState == 2 ? 5 : -1; break;
    case 61: key = "IDCV_GEBAEUDE_SPITAL"; break;
    case 62: key = "IDCV_GEBAEUDE_BRUNNEN"; break;
    default:
      if (type >= 63 && type <= 70) key = "IDCV_GEBAEUDE_WOHNGEBAEUDE";
      // Types 71 to 86 index the table from 0: type 75 gives entry 04.
      if (type >= 71 && type <= 86) key = kBusinesses[type - 71];
      break;
  }
  return key != nullptr;
}

void CTownViewGrid::DrawBuildingLabel(CLightningView& view) {
  const SPlacedObject* hovered = view.GetHoveredObject();
  NPlexa::CRenderData* render = view.GetRenderData();
  // Only hovered types 30 to 86 can get a label, and only with render data to draw the text into.
  if (!hovered || !render || hovered->type < 30 || hovered->type > 86) return;
  const CTownObject* object = view.GetObject(hovered->object);
  const CTownObjectGfx* gfx = object ? object->GetGfx() : nullptr;
  const char* key = nullptr;
  int32_t hotkey = -1;
  if (!LabelOf(hovered->type, TownObjectBinding().seat, object ? object->displayState : 0, key, hotkey)) return;
  NPlexa::CFont* font = NPlexa::g_pFontMgr ? NPlexa::g_pFontMgr->GetFont(kLabelFont) : nullptr;
  if (!font) return;
  // With a hotkey the text comes from ShortcutTooltip, otherwise from the string manager, and is
  // empty without one.
  const std::u16string text =
      hotkey >= 0 ? ShortcutTooltip(key, hotkey) : (NPlexa::g_pStringMgr ? NPlexa::g_pStringMgr->GetText(key) : u"");
  const float s = view.GetPixelScale();
  const NPlexa::CPoint cell = CLightningView::CellToMapPos(hovered->column, hovered->row);
  const NPlexa::CPoint offset = view.GetMapOffset();
  const int32_t x = int32_t(ScreenX(view, float(cell.x + offset.x)));
  // The label's top edge lies the graphic's height, scaled, above the cell point; with no graphics
  // it sits on the point.
  const int32_t y = int32_t(ScreenY(view, float(cell.y + offset.y))) - int32_t(float(gfx ? gfx->height : 0) * s);
  // 60 pixels of padding, so the text starts 30 pixels in.
  const int32_t width = font->LineWidth(text) + 60, height = font->Height() + 1;
  const int32_t left = x - width / 2, top = y;
  NSkarnel::IRenderer2D& r = *g_pRenderer2D;
  {
    CSavedState saved(r);
    r.SetBlendMode(NSkarnel::kBlendAlpha);
    Fill(r, left, top, width, height, 0x64000000u);
    constexpr uint32_t kFrame = 0xFFD0D290u;
    Fill(r, left - 1, top - 1, width + 2, 1, kFrame);
    Fill(r, left - 1, top + height, width + 2, 1, kFrame);
    Fill(r, left - 1, top, 1, height, kFrame);
    Fill(r, left + width, top, 1, height, kFrame);
  }
  // The font draws in absolute coordinates, so the view's absolute rectangle is added; a black
  // copy 1 pixel right and down goes first as a shadow.
  const NPlexa::CRect abs = view.AbsRect();
  font->Draw(*render, text, NPlexa::CPoint{abs.left + left + 31, abs.top + top + 1}, 0xFF000000u);
  font->Draw(*render, text, NPlexa::CPoint{abs.left + left + 30, abs.top + top}, 0xFFFFFFE3u);
}

// ---------------------------------------------------------------------------------------------
// The house map's symbols

namespace {
// A frame of a 20-frame symbol at 20 frames a second over a cell: frames of w x h, `across` in a
// row of the texture, the symbol's top-left (dx, dy) from the cell's map point.
void DrawSymbol(CLightningView& view, int32_t symbol, int32_t column, int32_t row, int32_t w, int32_t h,
                int32_t across, int32_t dx, int32_t dy, uint32_t colour) {
  // Nothing draws for a missing texture, no renderer or a cell outside the grid.
  const NSkarnel::TextureHandle texture = GetTownViewLoading().MapSymbol(symbol);
  if (!g_pRenderer2D || !texture || column < 0 || column >= CTownViewGrid::kColumns || row < 0 ||
      row >= CTownViewGrid::kRows)
    return;
  NSkarnel::IRenderer2D& r = *g_pRenderer2D;
  CSavedState saved(r);
  r.SetDrawMode(kModeBars);
  r.SetBlendMode(NSkarnel::kBlendOverlay);
  r.SetColor(colour);
  // Adding column and row puts neighbouring cells out of step: column 3, row 4 at time 1.0 shows
  // frame (7 + 20) % 20 = 7.
  const int32_t frame = (column + row + int32_t(20.0f * view.GetAnimationTime())) % 20;
  const NPlexa::CPoint p = CLightningView::CellToMapPos(column, row);
  // The frame's column in the texture is frame % across and its row frame / across: with 5 across,
  // frame 7 is at (2w, h).
  DrawMapFrame(r, view, texture, float(p.x - dx), float(p.y - dy), float(frame % across * w), float(frame / across * h),
               float(w), float(h));
}
}  // namespace

void CTownViewGrid::DrawWarningSymbol(CLightningView& view, int32_t column, int32_t row, int32_t value) {
  // Red at 0, yellow at 100.
  const uint32_t green = uint32_t(std::clamp(value, 0, 100) * 255 / 100);
  // Symbol 1 in frames of 37 by 42, five to a row, placed 18 units left of and 180 above the cell
  // point.
  DrawSymbol(view, 1, column, row, 37, 42, 5, 18, 180, 0xFFFF0000u | green << 8);
}

void CTownViewGrid::DrawMissionSymbol(CLightningView& view, int32_t column, int32_t row, int32_t heightClass) {
  // Height classes 0, 1 and 2 put the symbol 240, 180 or 90 units above the cell point; any other
  // class puts its top on the point.
  const int32_t h = heightClass == 0 ? 240 : heightClass == 1 ? 180 : heightClass == 2 ? 90 : 0;
  DrawSymbol(view, 2, column, row, 56, 49, 4, 28, h, kWhite);
}
