/*
 * Scales world positions into control pixels when each marker, route point or outline is set.
 * Towns and objects live in maps ordered by key, and units in one list sorted by kind. OnDraw
 * draws in layers: picture, route, towns, objects, units, then the view outline. The image size
 * comes from SetMapImage and the world size from SetWorldSize, and positions already stored are
 * not rescaled when either changes. A type word holds the kind in its low byte and the highlight
 * and blink bits above it; the Kind and Flags setters edit these separately.
 */
#include "Frontend2D/Drawables/Minimap.h"

#include <algorithm>

#include "Frontend2D/Drawables/RenderModes.h"
#include "plexa/EngineLink.h"
#include "plexa/RenderData.h"

namespace {
// One scale shared by every minimap, read only when a ship marker is placed.
float g_shipScaleY = 1.0f;

// Alpha is masked, not clamped: WithAlpha(0x0000FF, 128) gives 0x800000FF, and an alpha of 300
// keeps only its low byte, 44.
uint32_t WithAlpha(uint32_t rgb, int alpha) { return (uint32_t(alpha & 0xFF) << 24) | (rgb & 0xFFFFFFu); }
}  // namespace

const std::string& CMinimap::StaticClassName() {
  static const std::string name = "CMinimap";
  return name;
}

void CMinimap::SetShipScaleY(float scale) { g_shipScaleY = scale; }

CMinimap::CMinimap(std::string name, NPlexa::CObject* parent, int id) : CDrawable(std::move(name), parent, id) {
  // A name that fails to map leaves its part unmapped, so it draws nothing and gives an empty
  // rectangle.
  m_big.Map("imagesSD\\Cv2_Minimap_Raute.yor");
  m_small.Map("imagesSD\\Cv2_Minimap_Raute_klein.yor");
  m_cross.Map("imagesSD\\Cv2_Minimap_Kreuz.yor");
  m_bigHighlight.Map("imagesSD\\Cv2_Minimap_Raute_Hl.yor");
  m_smallHighlight.Map("imagesSD\\Cv2_Minimap_Raute_klein_hl.yor");
  m_store.Map("imagesSD\\Cv2_Symbol_Lagerhaus_AH.yor");
  // The part sizes are copied out for the placement and hit-test arithmetic.
  m_bigRect = m_big.Rect();
  m_smallRect = m_small.Rect();
  m_crossRect = m_cross.Rect();
  m_storeRect = m_store.Rect();
}

CMinimap::~CMinimap() {
  ClearAll();
  // Drops the reference that SetMapImage took.
  if (m_map && NPlexa::TextureMgr()) NPlexa::TextureMgr()->ReleaseTexture(m_map);
}

void CMinimap::SetMapImage(NSkarnel::TextureHandle texture) {
  NSkarnel::ITextureManager* textures = NPlexa::TextureMgr();
  if (textures) {
    // The new texture gains a reference and the old one loses one. Without a texture manager,
    // nothing is referenced and no texture is kept.
    if (m_map) textures->ReleaseTexture(m_map);
    if (texture) textures->AddRef(texture);
  }
  m_map = textures ? texture : 0;
  // The control's size at this call becomes the image size for all scaling and drawing; a later
  // resize does not change it.
  m_image = NPlexa::CRect{0, 0, Height(), Width()};
}

void CMinimap::SetWorldSize(int16_t width, int16_t height) {
  m_worldWidth = width;
  m_worldHeight = height;
}

// Markers are given before the world size only by mistake; a size of 0 maps everything to 0.
int CMinimap::ScaleX(int x) const { return m_worldWidth ? x * m_image.AbsWidth() / m_worldWidth : 0; }
// A world 4000 high on a 200-pixel image puts y 1000 at 1000 x 200 / 4000 = 50. The multiplication
// comes first so that small steps are not lost.
int CMinimap::ScaleY(int y) const { return m_worldHeight ? y * m_image.AbsHeight() / m_worldHeight : 0; }

// The hit tests scale as unsigned numbers: their callers pass points on the map.
std::pair<int, int> CMinimap::HitPoint(int x, int y) const {
  // Dividing by at least 1 avoids a division by zero without a world size. A negative point wraps
  // to a huge unsigned value and lands far outside the image.
  return {int(uint32_t(x * m_image.AbsWidth()) / uint32_t(std::max<int>(1, m_worldWidth))),
          int(uint32_t(y * m_image.AbsHeight()) / uint32_t(std::max<int>(1, m_worldHeight)))};
}

void CMinimap::Outline(int left, int top) {
  int w = 0, h = 0;
  if (m_worldWidth && m_worldHeight) {
    // The zoomed main view on the image scale: image 200, world 4000, main view 800 and zoom 1
    // give 200 x 800 / 4000 = 40 pixels. Without a world size the outline collapses to its corner.
    w = int(float(m_image.AbsWidth() * m_mainView.AbsWidth()) * m_zoom / float(m_worldWidth));
    h = int(float(m_image.AbsHeight() * m_mainView.AbsHeight()) * m_zoom / float(m_worldHeight));
  }
  // The last point repeats the first, so one five-point line strip closes the rectangle.
  m_outline = {NPlexa::CPoint{left, top}, NPlexa::CPoint{left + w, top}, NPlexa::CPoint{left + w, top + h},
               NPlexa::CPoint{left, top + h}, NPlexa::CPoint{left, top}};
}

void CMinimap::SetViewPos(int x, int y) { Outline(ScaleX(x), ScaleY(y)); }

void CMinimap::SetViewCenter(int x, int y) {
  // Half the zoomed main view is taken off in world units before SetViewPos scales the corner.
  SetViewPos(x - int(float(m_mainView.AbsWidth()) * m_zoom * 0.5f), y - int(float(m_mainView.AbsHeight()) * m_zoom * 0.5f));
}

void CMinimap::SetZoom(float zoom) {
  m_zoom = zoom;
  // The top-left corner stays put, and the outline grows or shrinks from it.
  Outline(m_outline[0].x, m_outline[0].y);
}

void CMinimap::AddTownMarker(CStadtHandle town, int x, int y, int32_t kind) {
  if (HasTownMarker(town)) return;
  CMinimapMarker& m = m_towns[town.GetValue()];
  // Stored as the big diamond's top-left corner so the diamond is centred on the town; OnDraw and
  // HitTestTown use that corner directly.
  m.position = NPlexa::CPoint{ScaleX(x) - m_bigRect.AbsWidth() / 2, ScaleY(y) - m_bigRect.AbsHeight() / 2};
  m.type = kind;
}

void CMinimap::SetTownMarkerKind(CStadtHandle town, int32_t kind) {
  auto found = m_towns.find(town.GetValue());
  // The flag byte is kept and the low byte replaced: type 0x1002 with kind 5 becomes 0x1005.
  if (found != m_towns.end()) found->second.type = (found->second.type & 0xFF00) | (kind & 0xFF);
}

void CMinimap::SetTownMarkerFlags(CStadtHandle town, int32_t word) {
  auto found = m_towns.find(town.GetValue());
  // The kind byte is kept and the word's low 16 bits are ORed in, so one word sets all flags: type
  // 0x1002 with word 0x2000 becomes 0x2002, dropping the highlight.
  if (found != m_towns.end()) found->second.type = (found->second.type & 0xFF) | (word & 0xFFFF);
}

int32_t CMinimap::GetTownMarkerType(CStadtHandle town) const {
  auto found = m_towns.find(town.GetValue());
  // An unmarked town reads as 0, the same as a marker with no kind and no flags.
  return found == m_towns.end() ? 0 : found->second.type & 0xFFFF;
}

CStadtHandle CMinimap::HitTestTown(int x, int y) const {
  const auto [mx, my] = HitPoint(x, y);
  for (const auto& [key, m] : m_towns) {
    // Only a marker whose whole type is 0 is skipped; one with flags but kind 0 can still be hit.
    if (m.type == 0) continue;
    // The bounds are inclusive. Where markers overlap, the lowest key wins.
    if (m.position.x <= mx && mx <= m.position.x + m_bigRect.AbsWidth() && m.position.y <= my &&
        my <= m.position.y + m_bigRect.AbsHeight())
      return CStadtHandle(key);
  }
  return CStadtHandle();
}

void CMinimap::AddObjectMarker(uint32_t key, int x, int y, int32_t kind, int32_t size) {
  if (HasObjectMarker(key)) return;
  CMinimapMarker& m = m_objects[key];
  // Kept at the scaled point itself, not at a corner; drawing and HitTestObject centre on it.
  m.position = NPlexa::CPoint{ScaleX(x), ScaleY(y)};
  m.type = kind;
  m.size = size;
}

uint32_t CMinimap::HitTestObject(int32_t kind, int x, int y) const {
  const auto [mx, my] = HitPoint(x, y);
  const int hw = m_smallRect.AbsWidth() / 2, hh = m_smallRect.AbsHeight() / 2;
  for (const auto& [key, m] : m_objects)
    if ((m.type & 0xFF) == kind && m.position.x - hw <= mx && mx <= m.position.x + hw && m.position.y - hh <= my &&
        my <= m.position.y + hh)
      return key;
  // 0 means no hit, so an object filed under key 0 cannot be told from a miss.
  return 0;
}

CMinimapMarker* CMinimap::FindUnitMarker(uint32_t handle) const {
  // A linear search of the one list that convoys and ships share, so both draw on a single handle
  // space.
  for (const auto& m : m_units)
    if (m->key == handle) return m.get();
  return nullptr;
}

void CMinimap::SortUnits() {
  // Higher kinds first, so the player's own units (kind 1) are drawn on top.
  std::stable_sort(m_units.begin(), m_units.end(), [](const auto& a, const auto& b) { return (a->type & 0xFF) > (b->type & 0xFF); });
}

bool CMinimap::AppendUnit(uint32_t handle, int32_t kind) {
  // A handle already listed is refused, whatever kind it came with.
  if (HasUnitMarker(handle)) return false;
  auto m = std::make_unique<CMinimapMarker>();
  m->type = kind;
  m->key = handle;
  m_units.push_back(std::move(m));
  return true;
}

void CMinimap::AddConvoyMarker(CConvoyHandle convoy, int x, int y, int32_t kind) {
  // Sorted at once so the new convoy falls in among its kind; its position is set afterwards,
  // through the lookup.
  if (!AppendUnit(convoy.GetValue(), kind)) return;
  SortUnits();
  SetConvoyMarkerPos(convoy, x, y);
}

void CMinimap::AddShipMarker(CSchiffHandle ship, int x, int y, int32_t kind) {
  // Ships are appended without a sort and stay at the list's end until a later sort.
  if (AppendUnit(ship.GetValue(), kind)) SetShipMarkerPos(ship, x, y);
}

void CMinimap::SetConvoyMarkerPos(CConvoyHandle convoy, int x, int y) {
  // Two pixels off each way centre the 4 x 4 square that OnDraw fills at the position.
  if (CMinimapMarker* m = FindUnitMarker(convoy.GetValue())) m->position = NPlexa::CPoint{ScaleX(x) - 2, ScaleY(y) - 2};
}

void CMinimap::SetShipMarkerPos(CSchiffHandle ship, int x, int y) {
  CMinimapMarker* m = FindUnitMarker(ship.GetValue());
  if (!m) return;
  // The tilt scale applies in world units before ScaleY: with a scale of 0.5, y 340 is placed as y
  // 170.
  const int scaled = int(float(y) * g_shipScaleY);
  m->position = NPlexa::CPoint{ScaleX(x) - 2, ScaleY(scaled) - 2};
}

void CMinimap::SetUnitMarkerFlags(uint32_t handle, int32_t word) {
  if (CMinimapMarker* m = FindUnitMarker(handle)) m->type = (m->type & 0xFF) | (word & 0xFFFF);
}

int32_t CMinimap::GetUnitMarkerType(uint32_t handle) const {
  const CMinimapMarker* m = FindUnitMarker(handle);
  return m ? m->type & 0xFFFF : 0;
}

void CMinimap::SetUnitMarkerKind(uint32_t handle, int32_t kind) {
  if (CMinimapMarker* m = FindUnitMarker(handle)) m->type = (m->type & 0xFF00) | (kind & 0xFF);
}

void CMinimap::ChangeUnitMarkerKind(uint32_t handle, int32_t kind) {
  CMinimapMarker* m = FindUnitMarker(handle);
  // Nothing happens when the kind byte is unchanged, which spares a sort.
  if (!m || (m->type & 0xFF) == (kind & 0xFF)) return;
  SetUnitMarkerKind(handle, kind);
  SortUnits();
}

void CMinimap::RemoveUnitMarker(uint32_t handle) {
  // Removes every entry with the handle, not only the first.
  m_units.erase(std::remove_if(m_units.begin(), m_units.end(), [&](const auto& m) { return m->key == handle; }),
                m_units.end());
}

void CMinimap::SetRoute(const std::vector<NPlexa::CPoint>& points, uint32_t colour) {
  m_route.clear();
  // Each point is scaled now; a later world size or picture does not move the stored route.
  for (const NPlexa::CPoint& p : points) m_route.push_back(NPlexa::CPoint{ScaleX(p.x), ScaleY(p.y)});
  m_routeColour = colour;
}

void CMinimap::ClearAll() {
  m_units.clear();
  m_towns.clear();
  m_objects.clear();
}

int CMinimap::BlinkAlpha() {
  // The first call starts the fade from 255 down to 0, and later calls step it. Every highlighted
  // or blinking marker drawn calls this, so all of them share one animator.
  if (m_blink.State() == CValueAnimator::STATE_IDLE)
    m_blink.Start(255, 0, 500, true, 0);
  else
    m_blink.Update();
  return m_blink.Current();
}

void CMinimap::OnDraw(NPlexa::CRenderData& render) {
  // The base drawable comes first, so every layer below lies over it.
  CDrawable::OnDraw(render);
  NSkarnel::IRenderer2D* r = render.Renderer();
  if (!r) return;
  CRenderStateGuard guard(r);
  const NPlexa::CPoint o = render.Origin();
  SetRenderMode(r, 7);
  if (m_map) {
    r->SetColor(0xFFFFFFFFu);
    r->SetTexture(m_map);
    // The picture covers the control whatever its own size, as the markers are scaled.
    r->DrawRect(NSkarnel::FRect{float(o.x), float(o.y), float(o.x + m_image.AbsWidth()), float(o.y + m_image.AbsHeight())});
    r->SetTexture(0);
  }
  // The route, closed in red when it has three points or more.
  if (!m_route.empty()) {
    std::vector<NSkarnel::FPoint> line;
    for (const NPlexa::CPoint& p : m_route) line.push_back(NSkarnel::FPoint{float(o.x + p.x), float(o.y + p.y)});
    r->SetTexture(0);
    r->SetColor(m_routeColour);
    r->DrawLineStrip(line.data(), uint32_t(line.size()));
    if (line.size() >= 3) {
      const NSkarnel::FPoint closing[2] = {line.back(), line.front()};
      r->SetColor(kClosingColour);
      r->DrawLineStrip(closing, 2);
    }
  }
  for (const auto& [key, m] : m_towns) {
    SetRenderMode(r, 7);
    int a = 255;
    const int x = o.x + m.position.x, y = o.y + m.position.y;
    // The highlight is drawn before the diamond, so the diamond lies over it.
    if (m.type & kHighlight) {
      r->SetColor(WithAlpha(0xFFFF00u, BlinkAlpha()));
      m_bigHighlight.Draw(r, x, y);
    }
    if (m.type & kBlink) a = BlinkAlpha();
    // Kinds 2 and 3 draw the diamond and the cross in swapped colours. Kind 0 and unknown kinds
    // draw nothing, but a highlight still shows.
    switch (m.type & 0xFF) {
      case 1: r->SetColor(WithAlpha(0xFFFFFFu, a)); m_big.Draw(r, x, y); break;
      case 2:
        r->SetColor(WithAlpha(0x0000FFu, a));
        m_big.Draw(r, x, y);
        r->SetColor(WithAlpha(0xFFFFFFu, a));
        m_cross.Draw(r, x, y);
        break;
      case 3:
        r->SetColor(WithAlpha(0xFFFFFFu, a));
        m_big.Draw(r, x, y);
        r->SetColor(WithAlpha(0x0000FFu, a));
        m_cross.Draw(r, x, y);
        break;
      case 4: r->SetColor(WithAlpha(0x0000FFu, a)); m_big.Draw(r, x, y); break;
      case 5: r->SetColor(WithAlpha(0xFF0000u, a)); m_big.Draw(r, x, y); break;
      default: break;
    }
  }
  for (const auto& [key, m] : m_objects) {
    SetRenderMode(r, 7);
    const int x = o.x + m.position.x, y = o.y + m.position.y;
    switch (m.type & 0xFF) {
      case 1: {
        // Size 0 gives a 3-pixel square starting one pixel left of and above the point.
        const int side = m.size ? m.size : 3;
        FillFlat(r, x - side / 2, y - side / 2, side, side, 0xFFFFFF00u);
        break;
      }
      case 2: {
        const int px = x - m_smallRect.AbsWidth() / 2, py = y - m_smallRect.AbsHeight() / 2;
        // Kind 2 is the only object kind that draws a highlight.
        if (m.type & kHighlight) {
          r->SetColor(WithAlpha(0xFFFF00u, BlinkAlpha()));
          m_smallHighlight.Draw(r, px, py);
        }
        r->SetColor(0xFF000000u);
        m_small.Draw(r, px, py);
        break;
      }
      case 3:
        r->SetColor(0xFFFFFFFFu);
        m_store.Draw(r, x - m_storeRect.AbsWidth() / 2, y - m_storeRect.AbsHeight() / 2);
        break;
      case 4:
        // Reuses the big diamond but centres it on the point, unlike town markers, which are
        // stored by their corner.
        r->SetColor(0xFFD2D2D2u);
        m_big.Draw(r, x - m_bigRect.AbsWidth() / 2, y - m_bigRect.AbsHeight() / 2);
        break;
      default: break;
    }
  }
  for (const auto& m : m_units) {
    const int x = o.x + m->position.x, y = o.y + m->position.y;
    if (m->type & kHighlight) {
      SetRenderMode(r, 7);
      // A 6 x 6 square one pixel up and left of the 4 x 4 marker, leaving a one-pixel rim around
      // it.
      FillFlat(r, x - 1, y - 1, 6, 6, WithAlpha(0xFFFF00u, BlinkAlpha()));
    }
    uint32_t colour = 0;
    switch (m->type & 0xFF) {
      case 1: colour = 0xFF0000FFu; break;
      // m_othersRed changes only kinds 2 and 3, giving both the same colour.
      case 2: colour = m_othersRed ? 0xFFFF0000u : 0xFF000000u; break;
      case 3: colour = m_othersRed ? 0xFFFF0000u : 0xFFFFFFFFu; break;
      case 4: colour = 0xFF7D7D7Du; break;
      // Any other kind leaves colour 0, and the square is filled with that.
      default: break;
    }
    SetRenderMode(r, 7);
    FillFlat(r, x, y, 4, 4, colour);
    if (m->type & kBlink) {
      // Blink lays a second square over the marker in a different render mode.
      SetRenderMode(r, 3);
      FillFlat(r, x, y, 4, 4, 0xFF00FFFFu);
    }
  }
  // Drawn only after SetViewVisible(true), and last, above every marker.
  if (m_viewVisible) {
    SetRenderMode(r, 2);
    NSkarnel::FPoint line[5];
    for (size_t i = 0; i < 5; ++i) line[i] = NSkarnel::FPoint{float(o.x + m_outline[i].x), float(o.y + m_outline[i].y)};
    r->SetTexture(0);
    r->SetColor(kOutlineColour);
    r->DrawLineStrip(line, 5);
  }
  SetRenderMode(r, 7);
}
