/*
 * Builds the town minimap's three textures and draws them stacked over the control. The town view
 * drives it: LoadTextures records the control's size, makes the textures and fills all three,
 * while BuildBuildings and BuildMarkers refill their layer alone. Both share the scratch buffer
 * m_texels, so each clears it first. Each frame, OnBeginDraw steps the frame's brightness once per
 * pulse and OnDraw draws the layers and the frame. OnMouse scales control pixels back to map
 * points by the size LoadTextures recorded.
 */
#include "Frontend2D/TownView/Harbour/TownMap.h"

#include <algorithm>

#include "Base/EngineHost.h"
#include "Frontend2D/Drawables/RenderModes.h"
#include "Frontend2D/TownView/LightningView.h"
#include "Frontend2D/TownView/Objects/TownObject.h"
#include "Frontend2D/TownView/Objects/TownObjectGfx.h"
#include "Frontend2D/TownView/Walkers/SoldierWalker.h"
#include "plexa/RenderData.h"

namespace {
constexpr int32_t kMapWidth = CLightningView::kMapWidth, kMapHeight = CLightningView::kMapHeight;
constexpr int32_t kSide = CTownMap::kSide, kRows = CTownMap::kShownRows;

// The tint of the first four ground layers (every climate uses the same row).
constexpr uint32_t kLayerTint[4][3] = {{227, 178, 108}, {152, 132, 60}, {91, 112, 0}, {64, 112, 10}};

// The handle is zeroed even when there is no texture manager, so a second release of the same
// handle does nothing.
void Release(NSkarnel::TextureHandle& texture) {
  if (texture && g_pTextureMgr) g_pTextureMgr->ReleaseTexture(texture);
  texture = 0;
}

// A texel of a 256-wide picture, skipped outside its width or the grid's rows.
void Put(std::vector<uint32_t>& texels, int32_t x, int32_t y, uint32_t colour) {
  // The buffer is 256 x 256, but only the first 226 rows are ever written; the rows below stay
  // clear, as OnDraw shows only those 226 rows.
  if (x >= 0 && x < kSide && y >= 0 && y < kRows) texels[size_t(y) * kSide + size_t(x)] = colour;
}

// A square of side x side texels from (left, top), clipped texel by texel by Put.
void Dot(std::vector<uint32_t>& texels, int32_t left, int32_t top, int32_t side, uint32_t colour) {
  for (int32_t y = top; y < top + side; ++y)
    for (int32_t x = left; x < left + side; ++x) Put(texels, x, y, colour);
}

// Integer scaling that truncates: map point (2176, 1186) gives texel (128, 112), and (4352, 2373)
// gives (256, 226), just outside the picture.
NPlexa::CPoint MapTexel(int32_t x, int32_t y) { return NPlexa::CPoint{x * kSide / kMapWidth, y * kRows / kMapHeight}; }

// Only the low byte of the level counts; the result is opaque, with equal red, green and blue.
uint32_t Grey(int32_t level) {
  const uint32_t v = uint32_t(level) & 0xFF;
  return 0xFF000000u | v << 16 | v << 8 | v;
}
}  // namespace

CTownMap::CTownMap(std::string name, NPlexa::CObject* parent, int id) : CDrawable(std::move(name), parent, id) {
  // Reset here only sets the starting values: the handles are still zero, so nothing is released.
  Reset();
}

CTownMap::~CTownMap() {
  ReleaseTextures();
  STownViewSeams& seams = GetTownViewSeams();
  // The seam is cleared only when it still points at this map, so a newer minimap that has been
  // registered stays.
  if (seams.minimap == this) seams.minimap = nullptr;
}

// Colours carry alpha in the top byte; type 1 has alpha 0 and leaves its cells clear. In a land
// battle, only types 5, 37 and 45 differ from the general dark translucent colour.
uint32_t CTownMap::CellColour(int32_t type, int32_t displayState, bool landBattle) {
  if (landBattle) {
    if (type == 5) return 0x801C5D19u;
    return type == 37 || type == 45 ? 0xFF282828u : 0x80282828u;
  }
  switch (type) {
    case 0: return 0xFF5078C8u;
    case 1: return 0x00505050u;
    case 2: return 0xFFA0A0A0u;
    case 3:
    case 5: return 0x801C5D19u;
    case 4: return 0xFFA078C8u;
    case 6: return 0xFFC8C8C8u;
    case 7: return 0xFFA0783Cu;
    case 8: return 0xFF646E78u;
    case 9: return 0xFF50C828u;
    case 10: return 0xFFFAE664u;
    case 20: return 0x803CA014u;
    case 25: return 0x803C3C3Cu;
    case 41:
    case 42:
    case 45:
    case 47:
    case 59:
    case 61:
    case 62: return 0xFF282828u;
    case 46: return 0xFF32A0FFu;
    case 60: return displayState == 2 ? 0x801C5D19u : 0xFFFFFFFFu;
    case 43:
    case 44: return displayState == 2 ? 0xFF0000FFu : 0xFFFFFFFFu;
    default: break;
  }
  // These ranges are reached only for types that no case above matched.
  if (type >= 30 && type <= 39) return 0xFF282828u;
  if ((type >= 63 && type <= 86) || (type >= 90 && type <= 99)) return displayState == 2 ? 0xFF0000FFu : 0xFFFFFFFFu;
  return 0xFF5A832Du;
}

void CTownMap::ReleaseTextures() {
  Release(m_shading);
  Release(m_buildings);
  Release(m_markers);
  Release(m_overlay);
}

// The scratch texels are kept; every build clears them before use.
void CTownMap::Reset() {
  ReleaseTextures();
  m_width = m_height = 0;
  m_brightness = 0;
  m_step = 30;
  m_nextPulse = 0;
  m_dragging = false;
}

// A failed creation gives handle 0, which every build and draw step treats as no layer. The thrown
// exception object is reported and released here.
NSkarnel::TextureHandle CTownMap::MakeTexture(const char* name, uint32_t width, uint32_t height) {
  if (!g_pTextureMgr) return 0;
  NSkarnel::TextureDesc desc;
  desc.width = width;
  desc.height = height;
  try {
    return g_pTextureMgr->CreateTexture(name, NSkarnel::kTextureKindPicture, desc);
  } catch (NSkarnel::IBaseException* e) {
    e->Report(__FILE__, __LINE__);
    e->Release();
    return 0;
  }
}

// The buildings and markers pictures are always 256 x 256; only the shading's size follows the
// ground.
void CTownMap::LoadTextures(CLightningView& view) {
  m_width = Width();
  m_height = Height();
  Release(m_buildings);
  Release(m_markers);
  Release(m_shading);
  m_buildings = MakeTexture("CTownMap::m_pBGTex", kSide, kSide);
  m_markers = MakeTexture("CTownMap::m_pBGTex2", kSide, kSide);
  // The shading takes the first ground tile's size; a town without tiles gets the water's.
  uint32_t width = kSide, height = kSide;
  ITownViewLoading* loading = GetTownViewSeams().loading;
  // A ground tile handle of 0 means the town has no first layer.
  if (const uint32_t tile = loading ? loading->GroundTile(view, 0) : 0; tile && g_pTextureMgr) {
    width = g_pTextureMgr->GetWidth(tile);
    height = g_pTextureMgr->GetHeight(tile);
  }
  m_shading = MakeTexture("CTownMap::m_pShadingTex", width, height);
  BuildShading(view);
  BuildBuildings(view);
  BuildMarkers(view);
}

// The result starts as the water picture. Up to four ground layers are then blended over it in
// order, each tinted by its row of kLayerTint.
void CTownMap::BuildShading(CLightningView& view) {
  if (!m_shading || !g_pTextureMgr) return;
  const uint32_t width = g_pTextureMgr->GetWidth(m_shading), height = g_pTextureMgr->GetHeight(m_shading);
  std::vector<uint32_t> result(size_t(width) * height, 0);
  std::vector<uint32_t> source;
  // A picture's texels laid into `source` at the result's size (what lies outside stays clear).
  auto read = [&](NSkarnel::TextureHandle texture) {
    source.assign(result.size(), 0);
    const uint32_t w = g_pTextureMgr->GetWidth(texture), h = g_pTextureMgr->GetHeight(texture);
    std::vector<uint32_t> picture(size_t(w) * h);
    if (picture.empty() || !g_pTextureMgr->ReadPixels(texture, picture.data(), w * 4u)) return false;
    for (uint32_t y = 0; y < std::min(h, height); ++y)
      std::copy_n(picture.begin() + std::ptrdiff_t(y * w), std::min(w, width), source.begin() + std::ptrdiff_t(y * width));
    return true;
  };
  if (NSkarnel::TextureHandle water = g_pTextureMgr->LoadTexture(kWaterPicture, NSkarnel::kTextureKindPicture)) {
    // Without the water picture the base stays all zero, fully clear.
    if (read(water)) result = source;
    g_pTextureMgr->ReleaseTexture(water);
  }
  ITownViewLoading* loading = GetTownViewSeams().loading;
  for (int32_t layer = 0; layer < 4 && loading; ++layer) {
    const uint32_t tile = loading->GroundTile(view, layer);
    if (!tile || !read(tile)) continue;
    for (size_t i = 0; i < result.size(); ++i) {
      const uint32_t a = source[i] >> 24;
      // From the first layer only fully opaque texels are taken; the later layers blend by their
      // alpha.
      if (layer == 0 && a <= 254) continue;
      uint32_t texel = 0xFF000000u;
      for (int channel = 0; channel < 3; ++channel) {
        const int shift = 16 - 8 * channel;
        const uint32_t c = (result[i] >> shift) & 0xFF, l = (source[i] >> shift) & 0xFF;
        // The base is kept by (255 - a) / 256 and the tinted layer is added at double weight. For
        // example, a = 255, l = 200 and tint 227 give 0 + 2 * 176 = 352, clamped to 255. Every
        // texel a layer touches becomes opaque.
        const uint32_t value = ((c * (255 - a)) >> 8) + 2 * ((a * l * kLayerTint[layer][channel]) >> 16);
        texel |= std::min(255u, value) << shift;
      }
      result[i] = texel;
    }
  }
  g_pTextureMgr->WritePixels(m_shading, result.data(), width * 4u);
}

void CTownMap::BuildBuildings(CLightningView& view) {
  if (!m_buildings || !g_pTextureMgr) return;
  m_texels.assign(size_t(kSide) * kSide, 0);
  int32_t originColumn = 0, originRow = 0;
  view.GetOriginCell(originColumn, originRow);
  const bool landBattle = view.IsLandBattle();
  if (ITownViewGrid* grid = GetTownViewSeams().grid)
    grid->ForEachPlacedObject(view, [&](const SPlacedObject& node) {
      const CTownObject* object = view.GetObject(node.object);
      if (!object) return;
      // An object without a record covers its own cell, as the grid places it.
      const CTownObjectGfx* gfx = object->GetGfx();
      const int32_t type = gfx ? gfx->type : object->type;
      // Type 26 is left off the map.
      if (type == 26) return;
      const int32_t columns = gfx ? gfx->columns : 1, rows = gfx ? gfx->rows : 1;
      const uint32_t colour = CellColour(type, object->displayState, landBattle);
      const int32_t r = node.row - originRow;
      // Each cell is two texels wide and odd rows shift one texel right. For example, cell (5, 3)
      // with origin (2, 0) starts at texel (7, 3).
      const int32_t x0 = 2 * (node.column - originColumn) + (r & 1), y0 = r;
      for (int32_t i = 0; i < rows; ++i) {
        // Each footprint row steps up and right by one texel, and each column steps up and left,
        // tracing the grid's diagonal.
        int32_t x = x0 + i, y = y0 - i;
        for (int32_t j = 0; j < columns; ++j, --x, --y) {
          Put(m_texels, x, y, colour);
          Put(m_texels, x + 1, y, colour);
        }
      }
    });
  g_pTextureMgr->WritePixels(m_buildings, m_texels.data(), kSide * 4u);
}

void CTownMap::BuildMarkers(CLightningView& view) {
  if (!m_markers || !g_pTextureMgr) return;
  m_texels.assign(size_t(kSide) * kSide, 0);
  // The buffer is cleared again, so the markers picture holds nothing from the buildings.
  for (const CLightningView::SMapMarker& marker : view.GetMapMarkers()) {
    if (marker.id == -1 || marker.kind == -1) continue;
    // A 4 x 4 dot with its top-left corner at the marker's texel.
    const uint32_t colour = marker.kind == 1 ? 0xFFFFFFFFu : marker.kind == 2 ? 0xFF0000FFu : 0xFFFF0000u;
    const NPlexa::CPoint t = MapTexel(marker.x, marker.y);
    Dot(m_texels, t.x, t.y, 4, colour);
  }
  if (view.IsLandBattle())
    view.ForEachWalker([&](CWalker& walker) {
      if (!CSoldierWalker::IsSoldierType(walker.GetType()) || !walker.IsSoldierClass()) return;
      const auto& soldier = static_cast<const CSoldierWalker&>(walker);
      if (soldier.GetHealth() == 0) return;
      // Soldier positions are 16.16 fixed point: the upper half is the map point. Each soldier
      // gets a 3 x 3 dot centred on its texel, and dead soldiers are skipped.
      const NPlexa::CPoint t = MapTexel(int16_t(soldier.x >> 16), int16_t(soldier.y >> 16));
      Dot(m_texels, t.x - 1, t.y - 1, 3, soldier.GetType() <= 37 ? 0xFF0000FFu : 0xFFFF0000u);
    });
  g_pTextureMgr->WritePixels(m_markers, m_texels.data(), kSide * 4u);
}

void CTownMap::SetOverlay(CLightningView& view) {
  (void)view;
  Release(m_overlay);
}

void CTownMap::OnMouse(const NPlexa::CPoint& point, int32_t code) {
  if (code == CLightningView::kLeftUp) {
    // Left up only ends a drag. Every other code, moves included, recentres while a drag lasts.
    m_dragging = false;
    return;
  }
  CLightningView* view = GetLightningView();
  // Before the first visit there is no size to scale by.
  if (!view || m_width <= 0 || m_height <= 0) return;
  // Points left of or above the control give negative map points, which the view's scroll
  // clamps to its edge.
  const NPlexa::CPoint origin = AbsPos();
  // For example, a control 256 pixels wide, clicked 128 pixels in, gives map x 128 * 4352 / 256 =
  // 2176.
  const int32_t mx = (point.x - origin.x) * kMapWidth / m_width, my = (point.y - origin.y) * kMapHeight / m_height;
  if (code == CLightningView::kLeftDown || m_dragging) {
    view->SetCentre(float(mx), float(my));
    view->ScrollBy(0.0f, 0.0f);
    m_dragging = true;
  }
  if ((code == CLightningView::kRightDown || code == CLightningView::kRightUp || code == CLightningView::kRightDouble) &&
      view->IsLandBattle() && view->GetMouseCallback()) {
    int32_t column = 0, row = 0;
    CLightningView::MapPosToCell(mx, my, column, row);
    view->GetMouseCallback()(nullptr, column, row, code);
  }
}

void CTownMap::OnBeginDraw(NPlexa::CRenderData& render) {
  CDrawable::OnBeginDraw(render);
  if (!IsVisible()) return;
  const uint32_t now = render.Now();
  // The comparison uses the signed difference, so it still holds when the millisecond clock wraps.
  if (int32_t(now - m_nextPulse) < 0) return;
  m_nextPulse += kPulseMs;
  // When drawing has fallen more than one pulse behind, the next pulse restarts from now instead
  // of firing a burst to catch up.
  if (int32_t(m_nextPulse - now) < 0) m_nextPulse = now;
  // With a step of 30, the brightness runs 0, 30 … 240, then 270 is clamped to 255 and the step
  // turns to -30. Going down, -15 is clamped to 0 and the step turns back.
  m_brightness += m_step;
  if (m_brightness > 255) {
    m_brightness = 255;
    m_step = -m_step;
  } else if (m_brightness < 0) {
    m_brightness = 0;
    m_step = -m_step;
  }
}

void CTownMap::OnDraw(NPlexa::CRenderData& render) {
  NSkarnel::IRenderer2D* r = render.Renderer();
  if (!IsVisible() || !r) return;
  const NPlexa::CPoint o = render.Origin();
  const NSkarnel::FRect dest{float(o.x), float(o.y), float(o.x + Width()), float(o.y + Height())};
  CRenderStateGuard guard(r);
  r->SetColor(0xFFFFFFFFu);
  r->SetDrawMode(NSkarnel::kDrawPicture);
  r->SetBlendMode(NSkarnel::kBlendOverlay);
  // The shading is drawn from its whole texture; buildings and markers are drawn from only their
  // 226 used rows, and all three are stretched over the control.
  const NSkarnel::FRect whole{0, 0, float(kSide), float(kSide)}, shown{0, 0, float(kSide), float(kRows)};
  const NSkarnel::TextureHandle layers[3] = {m_shading, m_buildings, m_markers};
  for (int i = 0; i < 3; ++i)
    if (layers[i]) {
      r->SetTexture(layers[i]);
      r->DrawRect(dest, i == 0 ? &whole : &shown);
    }
  // The frame leaves out the 20 screen pixels under the top bar and the 202 under the bar.
  if (const CLightningView* view = GetLightningView(); view && m_width > 0 && m_height > 0) {
    const CLightningView::SViewRect& v = view->GetViewRect();
    const float zoom = view->GetZoom();
    const float left = float(o.x + int32_t(v.left * float(m_width) / kMapWidth));
    // Right and bottom are one pixel in so the frame lies inside the shown area, and the fifth
    // point closes the strip at its start.
    const float right = float(o.x + int32_t(v.right * float(m_width) / kMapWidth) - 1);
    const float top = float(o.y + int32_t((v.top + 20.0f * zoom) * float(m_height) / kMapHeight));
    const float bottom = float(o.y + int32_t((v.bottom - 202.0f * zoom) * float(m_height) / kMapHeight) - 1);
    const NSkarnel::FPoint frame[5] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
    r->SetTexture(0);
    r->SetDrawMode(15);
    r->SetBlendMode(3);
    r->SetColor(Grey(m_brightness));
    r->DrawLineStrip(frame, 5);
  }
}
