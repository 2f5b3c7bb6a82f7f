#pragma once
// A floating-point picture with anti-aliased path filling and layer compositing, enough to
// draw the program's icon, cursors and backdrop. Everything is computed with plain IEEE
// arithmetic (no library transcendental functions), so the same program always gives the
// same pixels.

#include <functional>
#include <string>
#include <vector>

struct SPoint {
  double x = 0, y = 0;
};

// Straight (not premultiplied) colour, each channel 0..1.
struct SColor {
  double r = 0, g = 0, b = 0, a = 1;
};

SColor Rgb(int r, int g, int b, double a = 1.0);
SColor Mix(const SColor& from, const SColor& to, double t);

// One or more closed contours, filled by the non-zero winding rule.
using Path = std::vector<std::vector<SPoint>>;
using Paint = std::function<SColor(double x, double y)>;

class CCanvas {
 public:
  CCanvas(int width, int height, SColor fill = {0, 0, 0, 0});

  int Width() const { return m_width; }
  int Height() const { return m_height; }

  // Source-over blend of `color` at `coverage` (0..1) into one pixel; outside pixels are ignored.
  void Blend(int x, int y, const SColor& color, double coverage = 1.0);
  SColor Get(int x, int y) const;

  // Fills a path. Anti-aliased fills weigh each pixel by its covered area; hard fills take a
  // pixel whole when its centre lies inside (for pictures that must stay two-coloured).
  void Fill(const Path& path, const SColor& color, bool antialias = true);
  void Fill(const Path& path, const Paint& paint, bool antialias = true);
  // Takes a path's area away again: what lies under it becomes transparent by its coverage
  // (the holes of rings and outlines).
  void Erase(const Path& path);
  // Blends paint(x, y) at the pixel centres of a rectangle (clipped to the canvas).
  void Shade(int left, int top, int right, int bottom, const Paint& paint);

  // Draws `layer` over this canvas at an offset with an opacity; `rowShift` (may be empty)
  // moves each source row sideways by a fraction of pixels.
  void Composite(const CCanvas& layer, int dx, int dy, double opacity = 1.0,
                 const std::function<double(int row)>& rowShift = {});
  CCanvas FlippedVertically() const;
  // The picture in another size, each new pixel the area-weighted average of what it covers
  // (for small versions of larger pictures).
  CCanvas Scaled(int width, int height) const;
  // Multiplies the opacity of every row by fade(row).
  void FadeRows(const std::function<double(int row)>& fade);

  // Saves as PNG: RGBA with straight alpha, or opaque RGB with ordered dithering.
  void SavePng(const std::string& path, bool withAlpha) const;

 private:
  void Rasterize(const Path& path, bool antialias, const std::function<void(int, int, double)>& emit) const;

  int m_width, m_height;
  std::vector<double> m_pixels;  // premultiplied RGBA
};

// A coverage mask of the same kind, used for text and soft shadows.
class CMask {
 public:
  CMask(int width, int height) : m_width(width), m_height(height), m_values(size_t(width) * height, 0.0) {}
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  double At(int x, int y) const {
    return x < 0 || y < 0 || x >= m_width || y >= m_height ? 0.0 : m_values[size_t(y) * m_width + x];
  }
  double& Ref(int x, int y) { return m_values[size_t(y) * m_width + x]; }
  // Three box blurs of the given radius, close to a Gaussian.
  CMask Blurred(int radius) const;

 private:
  int m_width, m_height;
  std::vector<double> m_values;
};
