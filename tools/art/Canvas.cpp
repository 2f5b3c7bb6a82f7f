/*
 * Keeps a picture as premultiplied RGBA doubles and draws into it through one scanline rasteriser.
 * Rasterize turns a path into per-pixel coverage and hands each covered pixel to a callback: Fill
 * blends it with a colour or paint, and Erase scales the pixel towards transparency. Composite,
 * Scaled, FlippedVertically and FadeRows work on whole pixel arrays. SavePng turns the result into
 * 8-bit PNG through SDL_image, reading each pixel unpremultiplied through Get. CMask::Blurred
 * softens a coverage mask with repeated box blurs.
 */
#include "Canvas.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

// Maps 0..255 channel values to 0..1, while alpha is already 0..1; Rgb(255, 128, 0) gives r 1, g
// about 0.502 and b 0.
SColor Rgb(int r, int g, int b, double a) { return {r / 255.0, g / 255.0, b / 255.0, a}; }

// Linear interpolation of all four channels, with t clamped so values outside 0..1 give an end
// colour; t = 0.25 between r 0 and r 1 gives r 0.25.
SColor Mix(const SColor& from, const SColor& to, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

CCanvas::CCanvas(int width, int height, SColor fill)
    : m_width(width), m_height(height), m_pixels(size_t(width) * height * 4) {
  // The fill is stored premultiplied, so the default transparent fill leaves all four values zero.
  for (size_t i = 0; i < m_pixels.size(); i += 4) {
    m_pixels[i] = fill.r * fill.a;
    m_pixels[i + 1] = fill.g * fill.a;
    m_pixels[i + 2] = fill.b * fill.a;
    m_pixels[i + 3] = fill.a;
  }
}

void CCanvas::Blend(int x, int y, const SColor& color, double coverage) {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  // Coverage scales opacity; because storage is premultiplied, the source colour times a is added
  // to the destination kept by 1 - a. White at a 0.5 over opaque black gives 0.5 in each colour
  // and 1 in alpha.
  double a = std::clamp(color.a * coverage, 0.0, 1.0);
  if (a <= 0.0) return;
  double* p = &m_pixels[(size_t(y) * m_width + x) * 4];
  p[0] = color.r * a + p[0] * (1.0 - a);
  p[1] = color.g * a + p[1] * (1.0 - a);
  p[2] = color.b * a + p[2] * (1.0 - a);
  p[3] = a + p[3] * (1.0 - a);
}

SColor CCanvas::Get(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {0, 0, 0, 0};
  const double* p = &m_pixels[(size_t(y) * m_width + x) * 4];
  // Straight colour is recovered by dividing out alpha; a fully transparent pixel has no colour to
  // recover, so it reads as transparent black.
  if (p[3] <= 0.0) return {0, 0, 0, 0};
  return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

namespace {
// Contours are made counter-clockwise on screen so that a path fills the union of them.
std::vector<SPoint> Oriented(const std::vector<SPoint>& contour) {
  // Shoelace sum, twice the signed area. Reversing the negative ones makes every contour of a path
  // turn the same way, so nested contours raise the winding count instead of cancelling it, and
  // holes must come from Erase.
  double area = 0;
  for (size_t i = 0; i < contour.size(); ++i) {
    const SPoint& p = contour[i];
    const SPoint& q = contour[(i + 1) % contour.size()];
    area += p.x * q.y - q.x * p.y;
  }
  std::vector<SPoint> out = contour;
  if (area < 0) std::reverse(out.begin(), out.end());
  return out;
}

struct SCrossing {
  double x;
  int dir;
};
}  // namespace

void CCanvas::Rasterize(const Path& path, bool antialias,
                        const std::function<void(int, int, double)>& emit) const {
  struct SEdge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<SEdge> edges;
  double minY = 1e300, maxY = -1e300;
  for (const auto& raw : path) {
    // Fewer than three points enclose no area.
    if (raw.size() < 3) continue;
    auto contour = Oriented(raw);
    for (size_t i = 0; i < contour.size(); ++i) {
      SPoint p = contour[i], q = contour[(i + 1) % contour.size()];
      // Horizontal edges never cross a sample line and would divide by zero in the crossing
      // formula.
      if (p.y == q.y) continue;
      int dir = q.y > p.y ? 1 : -1;
      // Edges are stored top to bottom, with dir keeping their original direction for the winding
      // count.
      if (dir < 0) std::swap(p, q);
      edges.push_back({p.x, p.y, q.x, q.y, dir});
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, q.y);
    }
  }
  if (edges.empty()) return;
  // Only rows the edges reach, clipped to the canvas, are scanned.
  int rowFrom = std::max(0, int(std::floor(minY)));
  int rowTo = std::min(m_height - 1, int(std::ceil(maxY)));
  const int samples = antialias ? 16 : 1;
  std::vector<double> cover(size_t(m_width) + 1, 0.0);
  std::vector<SCrossing> crossings;
  for (int row = rowFrom; row <= rowTo; ++row) {
    // touchedFrom and touchedTo bound the cells written in this row, so only those are emitted and
    // reset, which leaves cover all zero for the next row.
    int touchedFrom = m_width, touchedTo = -1;
    for (int s = 0; s < samples; ++s) {
      // Sample lines sit at the centres of equal horizontal strips: 16 when antialiased, otherwise
      // only the row's centre at y + 0.5.
      double sy = row + (s + 0.5) / samples;
      crossings.clear();
      for (const SEdge& e : edges) {
        // Half-open range, so a vertex shared by two edges is crossed once, not twice.
        if (sy < e.y0 || sy >= e.y1) continue;
        crossings.push_back({e.x0 + (sy - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir});
      }
      std::sort(crossings.begin(), crossings.end(),
                [](const SCrossing& a, const SCrossing& b) { return a.x < b.x; });
      // Non-zero winding: a span opens where the count leaves zero and closes where it returns to
      // zero, however many contours overlap in between.
      int winding = 0;
      double spanFrom = 0;
      for (const SCrossing& c : crossings) {
        int before = winding;
        winding += c.dir;
        if (before == 0 && winding != 0) spanFrom = c.x;
        if (before == 0 || winding != 0) continue;
        // Span ends are clipped to the canvas, so pixels off either side get no coverage.
        double a = std::clamp(spanFrom, 0.0, double(m_width)), b = std::clamp(c.x, 0.0, double(m_width));
        if (b <= a) continue;
        if (!antialias) {
          // Pixels whose centre lies in [a, b).
          int first = int(std::ceil(a - 0.5)), last = int(std::ceil(b - 0.5)) - 1;
          // Example: a = 2.3 and b = 5.5 give first 2 and last 4, the pixels centred at 2.5, 3.5
          // and 4.5.
          for (int x = first; x <= last; ++x) cover[x] = 1.0;
          if (first <= last) {
            touchedFrom = std::min(touchedFrom, first);
            touchedTo = std::max(touchedTo, last);
          }
          continue;
        }
        // Each sample line adds at most 1/16 to a pixel, in proportion to the covered width; a =
        // 2.25, b = 4.5 adds 0.75/16 to cell 2, 1/16 to cell 3 and 0.5/16 to cell 4.
        const double w = 1.0 / samples;
        int ia = int(std::floor(a)), ib = int(std::floor(b));
        if (ia == ib) {
          cover[ia] += (b - a) * w;
        } else {
          cover[ia] += (ia + 1 - a) * w;
          for (int x = ia + 1; x < ib; ++x) cover[x] += w;
          // When b equals m_width the span ends at the canvas edge with nothing left to add.
          if (ib < m_width) cover[ib] += (b - ib) * w;
        }
        touchedFrom = std::min(touchedFrom, ia);
        touchedTo = std::max(touchedTo, std::min(ib, m_width - 1));
      }
    }
    for (int x = touchedFrom; x <= touchedTo; ++x) {
      // Coverage is capped at 1 before being handed on.
      if (cover[x] > 0) emit(x, row, std::min(cover[x], 1.0));
      cover[x] = 0;
    }
  }
}

void CCanvas::Fill(const Path& path, const SColor& color, bool antialias) {
  Rasterize(path, antialias, [&](int x, int y, double c) { Blend(x, y, color, c); });
}

void CCanvas::Fill(const Path& path, const Paint& paint, bool antialias) {
  // The paint is sampled at the pixel centre, and its own alpha combines with the coverage in
  // Blend.
  Rasterize(path, antialias, [&](int x, int y, double c) { Blend(x, y, paint(x + 0.5, y + 0.5), c); });
}

void CCanvas::Shade(int left, int top, int right, int bottom, const Paint& paint) {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, m_width);
  bottom = std::min(bottom, m_height);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) Blend(x, y, paint(x + 0.5, y + 0.5));
}

void CCanvas::Composite(const CCanvas& layer, int dx, int dy, double opacity,
                        const std::function<double(int)>& rowShift) {
  for (int y = 0; y < layer.m_height; ++y) {
    int ty = y + dy;
    if (ty < 0 || ty >= m_height) continue;
    double shift = rowShift ? rowShift(y) : 0.0;
    // The range of target columns widens by the shift's floor and ceiling, plus one, so the half
    // pixel a fractional shift pushes past the layer's right edge is still drawn.
    int from = std::max(0, dx + int(std::floor(shift)));
    int to = std::min(m_width, dx + layer.m_width + int(std::ceil(shift)) + 1);
    for (int tx = from; tx < to; ++tx) {
      // Linear resampling, so that a fractional shift moves the row smoothly.
      double sx = tx - dx - shift;
      // s0 and s0 + 1 are the source pixels around sx, weighted 1 - f and f; a shift of 0.25 makes
      // each target pixel three quarters of one source pixel and a quarter of its left neighbour.
      int s0 = int(std::floor(sx));
      double f = sx - s0;
      double acc[4] = {0, 0, 0, 0};
      for (int k = 0; k < 2; ++k) {
        int source = s0 + k;
        double weight = k == 0 ? 1.0 - f : f;
        if (source < 0 || source >= layer.m_width || weight <= 0) continue;
        const double* s = &layer.m_pixels[(size_t(y) * layer.m_width + source) * 4];
        for (int c = 0; c < 4; ++c) acc[c] += s[c] * weight;
      }
      // Resampled pixels that are fully transparent leave the target untouched.
      if (acc[3] <= 0) continue;
      double a = acc[3] * opacity;
      double* p = &m_pixels[(size_t(ty) * m_width + tx) * 4];
      // Premultiplied source-over: the source, scaled by opacity, is added to the target kept by 1
      // - a.
      for (int c = 0; c < 3; ++c) p[c] = acc[c] * opacity + p[c] * (1.0 - a);
      p[3] = a + p[3] * (1.0 - a);
    }
  }
}

CCanvas CCanvas::Scaled(int width, int height) const {
  CCanvas out(width, height);
  // sx and sy are source pixels per target pixel; target pixel x covers the source interval [x *
  // sx, (x + 1) * sx).
  const double sx = double(m_width) / width, sy = double(m_height) / height;
  // The weight of source cell [i, i + 1) within [a, b).
  auto overlap = [](double a, double b, int i) { return std::max(0.0, std::min(b, i + 1.0) - std::max(a, double(i))); };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double x0 = x * sx, x1 = (x + 1) * sx, y0 = y * sy, y1 = (y + 1) * sy;
      double acc[4] = {0, 0, 0, 0}, total = 0;
      // Example, shrinking 4 to 3: sx = 4/3, so target 1 covers [1.333, 2.667) and weighs sources
      // 1 and 2 by 0.667 each. Dividing by total normalises this, and enlarging works the same
      // way.
      for (int j = int(y0); j < m_height && j < y1; ++j)
        for (int i = int(x0); i < m_width && i < x1; ++i) {
          const double w = overlap(x0, x1, i) * overlap(y0, y1, j);
          const double* p = &m_pixels[(size_t(j) * m_width + i) * 4];
          for (int c = 0; c < 4; ++c) acc[c] += p[c] * w;
          total += w;
        }
      double* p = &out.m_pixels[(size_t(y) * width + x) * 4];
      // Averaging premultiplied values keeps transparent source pixels from tinting the result.
      for (int c = 0; c < 4; ++c) p[c] = total > 0 ? acc[c] / total : 0.0;
    }
  return out;
}

void CCanvas::Erase(const Path& path) {
  // Always antialiased; scaling all four premultiplied values by 1 - coverage fades the pixel
  // without changing its straight colour.
  Rasterize(path, true, [this](int x, int y, double coverage) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    double* p = &m_pixels[(size_t(y) * m_width + x) * 4];
    const double keep = 1.0 - std::clamp(coverage, 0.0, 1.0);
    for (int c = 0; c < 4; ++c) p[c] *= keep;
  });
}

CCanvas CCanvas::FlippedVertically() const {
  CCanvas out(m_width, m_height);
  for (int y = 0; y < m_height; ++y)
    std::copy_n(&m_pixels[size_t(y) * m_width * 4], size_t(m_width) * 4,
                &out.m_pixels[size_t(m_height - 1 - y) * m_width * 4]);
  return out;
}

void CCanvas::FadeRows(const std::function<double(int)>& fade) {
  for (int y = 0; y < m_height; ++y) {
    // Since values are premultiplied, scaling all four by f changes opacity alone; f is clamped to
    // 0..1.
    double f = std::clamp(fade(y), 0.0, 1.0);
    double* p = &m_pixels[size_t(y) * m_width * 4];
    for (int i = 0; i < m_width * 4; ++i) p[i] *= f;
  }
}

void CCanvas::SavePng(const std::string& path, bool withAlpha) const {
  // 4 x 4 ordered dither: smooth skies without visible bands and without random noise.
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  Uint32 format = withAlpha ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, m_width, m_height, withAlpha ? 32 : 24, format);
  if (!surface) throw std::runtime_error(std::string("SDL_CreateRGBSurfaceWithFormat: ") + SDL_GetError());
  // Rounds to 8 bits by adding a bias before flooring: 0.5 rounds to nearest, and the dither bias
  // moves the rounding threshold from pixel to pixel.
  auto quantise = [](double v, double bias) { return Uint8(std::clamp(int(std::floor(v * 255.0 + bias)), 0, 255)); };
  for (int y = 0; y < m_height; ++y) {
    // Surface rows may be padded, so each row is located through surface->pitch rather than the
    // width.
    Uint8* row = static_cast<Uint8*>(surface->pixels) + size_t(y) * surface->pitch;
    for (int x = 0; x < m_width; ++x) {
      SColor c = Get(x, y);
      // Get has already unpremultiplied, so the PNG gets straight colour; a pixel whose alpha
      // rounds to 0 stores zero colour.
      if (withAlpha) {
        Uint8 a = quantise(c.a, 0.5);
        Uint8* p = row + x * 4;
        p[0] = a ? quantise(c.r, 0.5) : 0;
        p[1] = a ? quantise(c.g, 0.5) : 0;
        p[2] = a ? quantise(c.b, 0.5) : 0;
        p[3] = a;
      } else {
        // Opaque output multiplies colour by alpha, which puts transparent parts on black. The
        // bias taken from the table changes with position, so a level between two 8-bit steps
        // rounds up at some pixels and down at others.
        double bias = (kBayer[y & 3][x & 3] + 0.5) / 16.0;
        Uint8* p = row + x * 3;
        p[0] = quantise(c.r * c.a, bias);
        p[1] = quantise(c.g * c.a, bias);
        p[2] = quantise(c.b * c.a, bias);
      }
    }
  }
  int rc = IMG_SavePNG(surface, path.c_str());
  // The surface is freed before any error is thrown, so a failed save does not leak it.
  SDL_FreeSurface(surface);
  if (rc != 0) throw std::runtime_error("IMG_SavePNG " + path + ": " + IMG_GetError());
}

CMask CMask::Blurred(int radius) const {
  CMask a = *this, b(m_width, m_height);
  // Each pass slides a window of 2 * radius + 1 values, first horizontally into b, then vertically
  // back into a; norm turns the window sum into an average, 0.2 for radius 2.
  const double norm = 1.0 / (2 * radius + 1);
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < m_height; ++y) {
      double sum = 0;
      for (int k = -radius; k <= radius; ++k) sum += a.At(k, y);
      for (int x = 0; x < m_width; ++x) {
        b.Ref(x, y) = sum * norm;
        // The running sum moves one step by adding the value entering the window and removing the
        // one leaving it; At gives 0 outside the mask, so edges fade towards zero.
        sum += a.At(x + radius + 1, y) - a.At(x - radius, y);
      }
    }
    for (int x = 0; x < m_width; ++x) {
      double sum = 0;
      for (int k = -radius; k <= radius; ++k) sum += b.At(x, k);
      for (int y = 0; y < m_height; ++y) {
        a.Ref(x, y) = sum * norm;
        sum += b.At(x, y + radius + 1) - b.At(x, y - radius);
      }
    }
  }
  return a;
}
