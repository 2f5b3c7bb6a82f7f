/*
 * Collects a 2D pass on the CPU and draws it in one go at the end. Begin2D and End2D nest by a
 * counter, and only the outermost pair empties the buffers and hands them to the pipeline. Each
 * draw call turns its shape into corners. PushPolygon then clips them to the clip rectangle, fans
 * them into triangles with per-vertex mode flags, and files them into runs that share blend, depth
 * use and second texture. Colour, texture, draw mode, blend, alpha reference and clipping are
 * state that every later draw reads until it is changed or reset.
 */
#include "skarnel/EngineRenderer2D.h"

#include <algorithm>
#include <cmath>

#include "skarnel/Depth.h"

namespace NSkarnel {
namespace {
// A pass larger than this is drawn in pieces, so that a runaway caller cannot grow the
// buffers without end.
constexpr size_t kMaxPassVertices = 1u << 20;

// The colour between two colours, channel by channel.
uint32_t LerpColour(uint32_t a, uint32_t b, float t) {
  // Each of the four 8-bit channels is interpolated and rounded on its own. For example,
  // 0xFF000000 to 0xFF0000FF at t = 0.5 gives 127.5 in the low channel, rounded to 128, so
  // 0xFF000080, with alpha unchanged.
  if (a == b) return a;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float ca = float((a >> shift) & 0xFF), cb = float((b >> shift) & 0xFF);
    out |= uint32_t(std::lround(ca + (cb - ca) * t)) << shift;
  }
  return out;
}

// One Sutherland-Hodgman step: keeps the part of the polygon where inside(corner) >= 0.
template <class C, class F>
int ClipEdge(const C* in, int count, C* out, F distance) {
  // Corners on the kept side are copied. Where an edge crosses the line, the crossing point is
  // added, with every attribute interpolated by t = da / (da - db). For a convex polygon each step
  // adds at most one corner, so a quad cut by all four edges has at most eight, which
  // PushPolygon's buffers hold.
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const C& a = in[i];
    const C& b = in[(i + 1) % count];
    const float da = distance(a), db = distance(b);
    if (da >= 0) out[n++] = a;
    if ((da >= 0) != (db >= 0)) {
      const float t = da / (da - db);
      out[n++] = C{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t,
                   LerpColour(a.argb, b.argb, t), a.z + (b.z - a.z) * t, a.u2 + (b.u2 - a.u2) * t,
                   a.v2 + (b.v2 - a.v2) * t};
    }
  }
  return n;
}
}  // namespace

CEngineRenderer2D::CEngineRenderer2D(CEngineRenderer& renderer, CEngineTextureManager& textures)
    : m_renderer(renderer), m_textures(textures) {}

void CEngineRenderer2D::Reset() {
  // Restores the state every outermost Begin2D starts from: opaque white, no texture, picture
  // mode, alpha blending, no alpha test and no clipping.
  m_colour = 0xFFFFFFFFu;
  m_texture = 0;
  m_mode = kDrawPicture;
  m_blend = kBlendAlpha;
  m_alphaRef = kAlphaTestOff;
  m_clipping = false;
  m_clip = win::RECT{};
}

uint32_t CEngineRenderer2D::SetRenderSetting(uint32_t setting, uint32_t value) {
  // Only the alpha reference is a setting here; any other setting is ignored and reads back as 0.
  if (setting != kSettingAlphaRef) return 0;
  const uint32_t previous = m_alphaRef;
  m_alphaRef = value;
  return previous;
}

uint32_t CEngineRenderer2D::GetRenderSetting(uint32_t setting) const {
  return setting == kSettingAlphaRef ? m_alphaRef : 0;
}

uint32_t CEngineRenderer2D::VertexMode(bool textured, bool depth) const {
  // The low three bits of the draw mode pick the textured drawing kind, and untextured draws are
  // always flat. The alpha reference is clamped into bits 8 to 15, so a reference of 300 is stored
  // as 255 << 8.
  uint32_t mode = textured ? (m_mode & 7) : kDrawFlat;
  if (depth) mode |= kModeDepth;
  if (textured && (m_mode & kDrawNearest)) mode |= kModeNearest;
  if (textured && m_blend == kBlendMasked) mode |= kModeMasked;
  if (textured && m_alphaRef != kAlphaTestOff) mode |= kModeAlphaTest | (std::min<uint32_t>(m_alphaRef, 255u) << 8);
  return mode;
}

void CEngineRenderer2D::Begin2D() {
  // Only the outermost Begin2D resets state and empties the pass; nested calls just count, and
  // End2D must balance them.
  if (m_depth++ > 0) return;
  Reset();
  m_vertices.clear();
  m_indices.clear();
  m_runs.clear();
  m_running = Render2DStats{};
}

uint32_t CEngineRenderer2D::SetBlendMode(uint32_t mode) {
  const uint32_t previous = m_blend;
  m_blend = mode;
  return previous;
}

void CEngineRenderer2D::GetClipRect(win::RECT* rect) const {
  if (rect) *rect = m_clip;
}

SRun2D& CEngineRenderer2D::RunFor(TextureHandle texture, bool depth, TextureHandle stage1) {
  // The last run is reused only when blend, depth use and second texture all match, which keeps
  // the order of draws. A change in any of them, even back to an earlier value, opens a new run.
  if (!m_runs.empty() && m_runs.back().blend == m_blend && m_runs.back().depth == depth &&
      m_runs.back().texture2 == stage1) {
    SRun2D& last = m_runs.back();
    // Flat polygons go with any texture; a run of flat ones takes the first texture that comes.
    if (texture == 0 || last.texture == texture) return last;
    if (last.texture == 0) {
      last.texture = texture;
      return last;
    }
  }
  SRun2D run;
  run.blend = m_blend;
  run.depth = depth;
  run.texture = texture;
  run.texture2 = stage1;
  // The run records where its indices and vertices start, and PushPolygon then grows its counts.
  // The returned reference lives only until the next run is pushed.
  run.firstIndex = static_cast<uint32_t>(m_indices.size());
  run.firstVertex = static_cast<uint32_t>(m_vertices.size());
  m_runs.push_back(run);
  return m_runs.back();
}

void CEngineRenderer2D::PushPolygon(const Corner* corners, int count, bool textured, bool depth,
                                    TextureHandle stage1) {
  // Draws outside a Begin2D/End2D pair, and polygons with fewer than three corners, are dropped.
  if (m_depth == 0 || count < 3) return;
  Corner a[8], b[8];
  std::copy(corners, corners + count, a);
  int n = count;
  if (m_clipping) {
    const float l = float(m_clip.left), t = float(m_clip.top), r = float(m_clip.right), btm = float(m_clip.bottom);
    // An empty or inverted clip rectangle drops everything while clipping is on.
    if (r <= l || btm <= t) return;
    // Most polygons lie wholly inside or wholly outside the clip: no cutting for them.
    float x0 = a[0].x, x1 = a[0].x, y0 = a[0].y, y1 = a[0].y;
    for (int i = 1; i < n; ++i) {
      x0 = std::min(x0, a[i].x);
      x1 = std::max(x1, a[i].x);
      y0 = std::min(y0, a[i].y);
      y1 = std::max(y1, a[i].y);
    }
    // A bounding box wholly outside the clip, or only touching its edge, drops the polygon. One
    // that crosses an edge is cut against left, right, top and bottom in turn, passing between the
    // two buffers so the result ends in a.
    if (x1 <= l || x0 >= r || y1 <= t || y0 >= btm) return;
    if (x0 < l || x1 > r || y0 < t || y1 > btm) {
      n = ClipEdge(a, n, b, [&](const Corner& c) { return c.x - l; });
      n = ClipEdge(b, n, a, [&](const Corner& c) { return r - c.x; });
      n = ClipEdge(a, n, b, [&](const Corner& c) { return c.y - t; });
      n = ClipEdge(b, n, a, [&](const Corner& c) { return btm - c.y; });
      if (n < 3) return;
    }
  }
  // A polygon that would take the pass past kMaxPassVertices is left out whole.
  if (m_vertices.size() + size_t(n) > kMaxPassVertices) return;
  // A two-stage quad takes its first texture from m_twoStage0 and its own mode flags, while any
  // other draw gets the state's flags, flat when it has no texture. The flags go on each vertex,
  // which is how flat polygons can share a textured run.
  const TextureHandle texture = stage1 ? m_twoStage0 : textured ? m_texture : 0;
  const uint32_t mode = stage1 ? kModeTwoStage | (m_blend == kBlendMasked ? kModeMasked : 0u) : VertexMode(texture != 0, depth);
  SRun2D& run = RunFor(texture, depth, stage1);
  const uint32_t first = static_cast<uint32_t>(m_vertices.size());
  for (int i = 0; i < n; ++i)
    m_vertices.push_back(
        SVertex2D{a[i].x, a[i].y, a[i].u, a[i].v, a[i].argb, mode, depth ? a[i].z : 0.0f, a[i].u2, a[i].v2});
  // A convex polygon of n corners is fanned from its first corner into n - 2 triangles; five
  // corners give three triangles and nine indices.
  for (int i = 1; i + 1 < n; ++i) {
    m_indices.push_back(first);
    m_indices.push_back(first + uint32_t(i));
    m_indices.push_back(first + uint32_t(i) + 1);
  }
  run.indexCount += uint32_t(3 * (n - 2));
  run.vertexCount += uint32_t(n);
  // Counts each polygon put in, whether triangle, line or rectangle.
  ++m_running.quads;
}

void CEngineRenderer2D::DrawRect(const FRect& dest, const FRect* source) {
  // Empty or inverted rectangles draw nothing.
  if (dest.right <= dest.left || dest.bottom <= dest.top) return;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  const bool textured = m_texture != 0 && m_mode != kDrawFlat && m_textures.IsValid(m_texture);
  // The source is in texels and is divided by the texture's size: on a 256-wide texture, left 64
  // and right 128 give u from 0.25 to 0.5. Without a source or a usable texture, the whole 0 to 1
  // range is used.
  if (textured && source) {
    const float w = float(m_textures.GetWidth(m_texture)), h = float(m_textures.GetHeight(m_texture));
    u0 = source->left / w;
    v0 = source->top / h;
    u1 = source->right / w;
    v1 = source->bottom / h;
  }
  const Corner c[4] = {{dest.left, dest.top, u0, v0, m_colour},
                       {dest.right, dest.top, u1, v0, m_colour},
                       {dest.right, dest.bottom, u1, v1, m_colour},
                       {dest.left, dest.bottom, u0, v1, m_colour}};
  PushPolygon(c, 4, textured);
}

void CEngineRenderer2D::DrawDepthRect(int x, int y, float depth, int width, int height, float span, uint16_t sx,
                                      uint16_t sy, uint16_t sw, uint16_t sh) {
  // Infinite or NaN depths are dropped along with empty rectangles, so no such value reaches the
  // clip-space z.
  if (width <= 0 || height <= 0 || !std::isfinite(depth) || !std::isfinite(span)) return;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  const bool textured = m_texture != 0 && m_mode != kDrawFlat && m_textures.IsValid(m_texture);
  if (textured) {
    const float w = float(m_textures.GetWidth(m_texture)), h = float(m_textures.GetHeight(m_texture));
    u0 = float(sx) / w;
    v0 = float(sy) / h;
    // The 16-bit source values are added as int, so sx + sw does not wrap.
    u1 = float(sx + sw) / w;
    v1 = float(sy + sh) / h;
  }
  const float left = float(x), top = float(y), right = float(x + width), bottom = float(y + height);
  // The top edge sits at depth and the bottom at depth + span, so the depth changes down the
  // rectangle's height.
  const float zTop = DepthToClip(depth), zBottom = DepthToClip(depth + span);
  const Corner c[4] = {{left, top, u0, v0, m_colour, zTop},
                       {right, top, u1, v0, m_colour, zTop},
                       {right, bottom, u1, v1, m_colour, zBottom},
                       {left, bottom, u0, v1, m_colour, zBottom}};
  PushPolygon(c, 4, textured, true);
}

void CEngineRenderer2D::Blit(int x, int y, const win::RECT* source) {
  // Draws the texture, or the given part of it, one texel per pixel with its top-left corner at x,
  // y. Nothing is drawn without a valid texture.
  if (!m_textures.IsValid(m_texture)) return;
  FRect part{0, 0, float(m_textures.GetWidth(m_texture)), float(m_textures.GetHeight(m_texture))};
  if (source) part = FRect{float(source->left), float(source->top), float(source->right), float(source->bottom)};
  DrawRect(FRect{float(x), float(y), float(x) + (part.right - part.left), float(y) + (part.bottom - part.top)},
           &part);
}

void CEngineRenderer2D::PushLine(FPoint a, FPoint b, float width) {
  // Through the pixel centres, ends included, as wide as asked.
  const float x0 = a.x + 0.5f, y0 = a.y + 0.5f;
  const float x1 = b.x + 0.5f, y1 = b.y + 0.5f;
  float dx = x1 - x0, dy = y1 - y0;
  const float length = std::sqrt(dx * dx + dy * dy);
  // A zero-length line takes the x axis as its direction, so it still draws a width-by-width
  // square.
  if (length > 0) {
    dx /= length;
    dy /= length;
  } else {
    dx = 1;
    dy = 0;
  }
  // Each end is pushed out by half the width along the line. From (0, 0) to (4, 0) at width 1, the
  // quad spans x 0 to 5 and y 0 to 1, covering pixels 0 to 4.
  const float h = width * 0.5f;
  const float ex = dx * h, ey = dy * h;  // along the line
  const float nx = -dy * h, ny = dx * h;  // across it
  const Corner c[4] = {{x0 - ex + nx, y0 - ey + ny, 0, 0, m_colour},
                       {x1 + ex + nx, y1 + ey + ny, 0, 0, m_colour},
                       {x1 + ex - nx, y1 + ey - ny, 0, 0, m_colour},
                       {x0 - ex - nx, y0 - ey - ny, 0, 0, m_colour}};
  PushPolygon(c, 4, false);
}

void CEngineRenderer2D::DrawLineList(const FPoint* points, uint32_t count, float width) {
  // !(width > 0) also rejects a NaN width. Points are taken in pairs, and an odd last point is
  // ignored.
  if (!points || !(width > 0)) return;
  for (uint32_t i = 0; i + 1 < count; i += 2) PushLine(points[i], points[i + 1], width);
}

void CEngineRenderer2D::DrawLineStrip(const FPoint* points, uint32_t count, float width) {
  if (!points || !(width > 0)) return;
  // Each point joins the next, so count points give count - 1 segments.
  for (uint32_t i = 0; i + 1 < count; ++i) PushLine(points[i], points[i + 1], width);
}

void CEngineRenderer2D::DrawIndexedTriangles(const FVertex* vertices, uint32_t vertexCount, const uint16_t* indices,
                                             uint32_t indexCount) {
  if (!vertices || !indices) return;
  // Whether to texture is decided once for all the triangles.
  const bool textured = m_texture != 0 && m_mode != kDrawFlat && m_textures.IsValid(m_texture);
  for (uint32_t i = 0; i + 2 < indexCount; i += 3) {
    // A triangle with any index past vertexCount is skipped, and trailing indices short of a full
    // triangle are ignored.
    if (indices[i] >= vertexCount || indices[i + 1] >= vertexCount || indices[i + 2] >= vertexCount) continue;
    Corner c[3];
    for (int k = 0; k < 3; ++k) {
      const FVertex& v = vertices[indices[i + uint32_t(k)]];
      c[k] = Corner{v.x, v.y, v.u, v.v, v.argb};
    }
    PushPolygon(c, 3, textured);
  }
}

void CEngineRenderer2D::DrawTwoStageQuad(const FVertex2 (&c)[4], TextureHandle stage0, TextureHandle stage1) {
  // Both textures must be valid or nothing is drawn.
  if (!m_textures.IsValid(stage0) || !m_textures.IsValid(stage1)) return;
  // PushPolygon reads m_twoStage0 only while stage1 is non-zero; it is cleared again after the
  // push.
  m_twoStage0 = stage0;
  // Corners 0, 1, 3, 2 go round the quad.
  const Corner round[4] = {{c[0].x, c[0].y, c[0].u0, c[0].v0, c[0].argb, 0.0f, c[0].u1, c[0].v1},
                           {c[1].x, c[1].y, c[1].u0, c[1].v0, c[1].argb, 0.0f, c[1].u1, c[1].v1},
                           {c[3].x, c[3].y, c[3].u0, c[3].v0, c[3].argb, 0.0f, c[3].u1, c[3].v1},
                           {c[2].x, c[2].y, c[2].u0, c[2].v0, c[2].argb, 0.0f, c[2].u1, c[2].v1}};
  PushPolygon(round, 4, true, false, stage1);
  m_twoStage0 = 0;
}

void CEngineRenderer2D::End2D() {
  // An End2D without a matching Begin2D does nothing, and inner ones only count down.
  if (m_depth == 0 || --m_depth > 0) return;
  // The stats are published before drawing, so a pass with no device is still counted.
  m_running.runs = m_running.batches = uint32_t(m_runs.size());
  m_stats = m_running;
  if (!m_renderer.BeginDrawing()) {
    // No device that draws: the pass is counted and dropped; released textures have no
    // device copies to free.
    m_textures.DeadDeviceTextures().clear();
    return;
  }
  Viewport viewport;
  m_renderer.GetViewport(&viewport);
  m_renderer.SetViewport(viewport);  // 3D drawing may have moved the device's viewport
  // When a device draws, batches is replaced by the pipeline's own count. The collected pass stays
  // in the buffers until the next outermost Begin2D.
  m_stats.batches = m_pipeline.Draw(m_vertices, m_indices, m_runs, int(viewport.width), int(viewport.height), m_textures);
}

}  // namespace NSkarnel
