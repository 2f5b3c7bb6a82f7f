/*
 * Turns a land mask into the painted sea chart and the PNG bytes the game loads, and reads such
 * PNGs back. PaintChart first clears the fine mask wherever the navigation mask has open sea. It
 * then builds two chamfer distance fields, to land and to sea, and colours each pixel by its
 * distance. MakeChartFiles cuts that picture into tiles and shrinks it into the minimap. Each
 * picture is encoded through SavePng, which streams SDL_image's PNG output into a byte vector
 * through a hand-built SDL_RWops; DecodeMask and DecodePng go back through LoadSurface, which
 * converts to RGB24 first.
 */
#include "ChartTiles.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace chartgen {
namespace {

// Writing into a growing buffer through SDL's stream interface.
size_t WriteToVector(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  // data1 holds the vector SavePng points it at; each write appends size * count bytes and reports
  // all count items written.
  auto* out = static_cast<std::vector<uint8_t>*>(rw->hidden.unknown.data1);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size * count);
  return count;
}
// Seeking reports failure, so the stream can only be appended to.
Sint64 NoSeek(SDL_RWops*, Sint64, int) { return -1; }
// Runs when IMG_SavePNG_RW closes the stream and frees the SDL_RWops itself; the vector it wrote
// to is not freed here.
int CloseWriter(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

// SavePng takes ownership of the surface and frees it on every path, even when the stream cannot
// be allocated or saving fails, so callers must not touch it afterwards.
std::vector<uint8_t> SavePng(SDL_Surface* surface) {
  std::vector<uint8_t> out;
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    SDL_FreeSurface(surface);
    throw std::runtime_error(std::string("SDL_AllocRW: ") + SDL_GetError());
  }
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &out;
  rw->write = WriteToVector;
  rw->seek = NoSeek;
  rw->close = CloseWriter;
  // Passing 1 lets SDL_image close the stream when it is done, which runs CloseWriter; out stays
  // alive because it lives in this frame.
  const int rc = IMG_SavePNG_RW(surface, rw, 1);
  SDL_FreeSurface(surface);
  if (rc != 0) throw std::runtime_error(std::string("IMG_SavePNG_RW: ") + IMG_GetError());
  return out;
}

// The memory stream is closed by IMG_Load_RW (freesrc 1); the caller owns the returned surface and
// must free it.
SDL_Surface* LoadSurface(const std::vector<uint8_t>& png, Uint32 format) {
  SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(png.data(), int(png.size())), 1);
  if (!loaded) throw std::runtime_error(std::string("IMG_Load_RW: ") + IMG_GetError());
  // Conversion lets callers read a fixed byte layout whatever the PNG stored, such as a palette,
  // grey or alpha.
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, format, 0);
  SDL_FreeSurface(loaded);
  if (!converted) throw std::runtime_error(std::string("SDL_ConvertSurfaceFormat: ") + SDL_GetError());
  return converted;
}

struct SRgb {
  int r, g, b;
};

// Integer blend at t / scale, truncated toward zero: Mix({0,0,0}, {100,200,50}, 1, 2) gives
// {50,100,25}; with t in 0..scale the result lies between a and b.
SRgb Mix(SRgb a, SRgb b, int t, int scale) {
  return {a.r + (b.r - a.r) * t / scale, a.g + (b.g - a.g) * t / scale, a.b + (b.b - a.b) * t / scale};
}

// Chamfer distances (3 along a side, 4 across a corner) from every pixel to the nearest land
// pixel (toLand) or sea pixel, held at `cap`.
std::vector<uint16_t> Distances(const std::vector<uint8_t>& land, int w, int h, bool toLand, uint16_t cap) {
  // Pixels of the target kind start at 0 and all others at cap; relaxing only ever lowers values,
  // so no distance exceeds cap.
  std::vector<uint16_t> d(land.size(), cap);
  auto at = [&](int x, int y) -> uint16_t& { return d[size_t(y) * size_t(w) + size_t(x)]; };
  for (size_t i = 0; i < land.size(); ++i)
    if ((land[i] != 0) == toLand) d[i] = 0;
  // Lowers v to a neighbour's distance plus the step cost; neighbours outside the frame are
  // ignored.
  auto relax = [&](uint16_t& v, int x, int y, int cost) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    const int c = at(x, y) + cost;
    if (c < v) v = uint16_t(c);
  };
  // The forward pass looks only at neighbours already final in raster order: left, up-left, up,
  // up-right.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint16_t& v = at(x, y);
      if (v == 0) continue;
      relax(v, x - 1, y, 3);
      relax(v, x - 1, y - 1, 4);
      relax(v, x, y - 1, 3);
      relax(v, x + 1, y - 1, 4);
    }
  // The backward pass covers the other four neighbours; together the two passes give the 3-4
  // chamfer distance, for example 7 for a pixel one step right and one diagonal step up from the
  // target.
  for (int y = h - 1; y >= 0; --y)
    for (int x = w - 1; x >= 0; --x) {
      uint16_t& v = at(x, y);
      if (v == 0) continue;
      relax(v, x + 1, y, 3);
      relax(v, x + 1, y + 1, 4);
      relax(v, x, y + 1, 3);
      relax(v, x - 1, y + 1, 4);
    }
  return d;
}

// Colours of the chart.
constexpr SRgb kCoast{92, 70, 46};
constexpr SRgb kSurf{188, 222, 216};
constexpr SRgb kShallow{120, 184, 200};
constexpr SRgb kDeep{36, 84, 132};
constexpr SRgb kContour{150, 196, 208};
constexpr SRgb kBeach{232, 214, 164};
constexpr SRgb kInland{150, 164, 104};
constexpr SRgb kHighland{124, 134, 88};

}  // namespace

// Palette index 0 is white and 1 is black, so land comes out black; DecodeMask reads dark red as
// land, so the mask survives the round trip.
std::vector<uint8_t> EncodeMask(const SMask& mask) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, mask.width, mask.height, 8, SDL_PIXELFORMAT_INDEX8);
  if (!s) throw std::runtime_error(std::string("SDL_CreateRGBSurfaceWithFormat: ") + SDL_GetError());
  const SDL_Color colours[2] = {{255, 255, 255, 255}, {0, 0, 0, 255}};
  SDL_SetPaletteColors(s->format->palette, colours, 0, 2);
  for (int y = 0; y < mask.height; ++y)
    for (int x = 0; x < mask.width; ++x)
      static_cast<uint8_t*>(s->pixels)[size_t(y) * size_t(s->pitch) + size_t(x)] = mask.IsLand(x, y) ? 1 : 0;
  return SavePng(s);
}

// Any PNG is accepted: DecodePng converts it to RGB, and a pixel is land when its red value is
// below 128.
SMask DecodeMask(const std::vector<uint8_t>& png) {
  const SImage image = DecodePng(png);
  SMask mask{image.width, image.height, std::vector<uint8_t>(size_t(image.width) * size_t(image.height))};
  for (size_t i = 0; i < mask.land.size(); ++i) mask.land[i] = image.rgb[i * 3] < 128 ? 1 : 0;
  return mask;
}

// The fine mask must be exactly four times the navigation mask in each direction. Navigation cells
// on the outer rows and columns are never opened, since they lack a full ring of eight neighbours.
SImage PaintChart(const SMask& fine, const SMask& nav) {
  const int w = fine.width, h = fine.height;
  if (w != nav.width * 4 || h != nav.height * 4)
    throw std::runtime_error("the chart mask is not four times the navigation mask");
  // Open sea of the navigation mask stays sea: a cell whose neighbours are all sea.
  std::vector<uint8_t> land = fine.land;
  for (int cy = 1; cy + 1 < nav.height; ++cy)
    for (int cx = 1; cx + 1 < nav.width; ++cx) {
      bool open = true;
      for (int dy = -1; dy <= 1 && open; ++dy)
        for (int dx = -1; dx <= 1 && open; ++dx) open = !nav.IsLand(cx + dx, cy + dy);
      if (!open) continue;
      // Clears the 4 x 4 block of fine pixels under that navigation cell.
      for (int y = cy * 4; y < cy * 4 + 4; ++y) std::fill_n(land.begin() + y * w + cx * 4, 4, uint8_t(0));
    }
  // Caps in chamfer units: about 160 pixels out to sea and 120 pixels inland; beyond them the
  // colour no longer changes.
  constexpr uint16_t kSeaCap = 3 * 160, kLandCap = 3 * 120;
  const std::vector<uint16_t> toLand = Distances(land, w, h, true, kSeaCap);
  const std::vector<uint16_t> toSea = Distances(land, w, h, false, kLandCap);
  SImage out{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 3)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * size_t(w) + size_t(x);
      SRgb c;
      if (land[i]) {
        // A distance of 3 or 4 means sea touches the pixel straight or diagonally. Beyond that the
        // beach fades to inland: e = 38 gives Mix(kBeach, kInland, 34, 68), red 232 - 82 * 34 / 68
        // = 191.
        const int e = toSea[i];
        if (e <= 4)
          c = kCoast;  // the coast line, about a pixel and a half wide
        else if (e < 3 * 24)
          c = Mix(kBeach, kInland, e - 4, 3 * 24 - 4);
        else
          c = Mix(kInland, kHighland, e - 3 * 24, kLandCap - 3 * 24);
      } else {
        const int d = toLand[i];
        if (d <= 4) {
          c = kSurf;
        } else {
          // Eased: the colour deepens quickly off the coast and slowly in open water.
          const int t = d - 4, span = kSeaCap - 4;
          // Ease-out curve mapping 0..span onto 0..span: with span 476, t = 119 (a quarter of the
          // way out) gives 119 * 833 / 476 = 208, already 44% of the way to deep water.
          const int eased = t * (2 * span - t) / span;
          c = Mix(kShallow, kDeep, eased, span);
          // Two soundings lines follow the coast, as on an old chart.
          if (d / 3 == 14 || d / 3 == 44) c = Mix(c, kContour, 1, 2);
        }
      }
      // Every t passed to Mix stays within 0..scale, so each channel stays within 0..255 without
      // clamping.
      out.rgb[i * 3] = uint8_t(c.r);
      out.rgb[i * 3 + 1] = uint8_t(c.g);
      out.rgb[i * 3 + 2] = uint8_t(c.b);
    }
  return out;
}

// Box filter: each output pixel averages the source rectangle [x0, x1) x [y0, y1), rounded with n
// / 2. For 4864 to 190 columns, column 0 covers 0..24 and column 1 covers 25..50. The max keeps at
// least one source pixel when enlarging.
SImage Shrink(const SImage& image, int width, int height) {
  SImage out{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3)};
  for (int y = 0; y < height; ++y) {
    const int y0 = y * image.height / height, y1 = std::max(y0 + 1, (y + 1) * image.height / height);
    for (int x = 0; x < width; ++x) {
      const int x0 = x * image.width / width, x1 = std::max(x0 + 1, (x + 1) * image.width / width);
      uint64_t sum[3] = {0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx)
          for (int k = 0; k < 3; ++k) sum[k] += image.rgb[(size_t(sy) * size_t(image.width) + size_t(sx)) * 3 + size_t(k)];
      const uint64_t n = uint64_t(x1 - x0) * uint64_t(y1 - y0);
      for (int k = 0; k < 3; ++k)
        out.rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(k)] = uint8_t((sum[k] + n / 2) / n);
    }
  }
  return out;
}

// The rectangle must lie inside the picture; whole rows are copied without clipping.
SImage Cut(const SImage& image, int left, int top, int width, int height) {
  SImage out{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 3)};
  for (int y = 0; y < height; ++y)
    std::copy_n(image.rgb.begin() + long((size_t(top + y) * size_t(image.width) + size_t(left)) * 3), size_t(width) * 3,
                out.rgb.begin() + long(size_t(y) * size_t(width) * 3));
  return out;
}

// Copies row by row because the surface's rows are pitch-padded; image.rgb must hold width *
// height * 3 bytes.
std::vector<uint8_t> EncodePng(const SImage& image) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, image.width, image.height, 24, SDL_PIXELFORMAT_RGB24);
  if (!s) throw std::runtime_error(std::string("SDL_CreateRGBSurfaceWithFormat: ") + SDL_GetError());
  for (int y = 0; y < image.height; ++y)
    std::copy_n(image.rgb.begin() + long(size_t(y) * size_t(image.width) * 3), size_t(image.width) * 3,
                static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
  return SavePng(s);
}

// Rejects non-positive sizes, and buffers that are not exactly width * height * 4 bytes, before
// any SDL call.
std::vector<uint8_t> EncodePngRgba(int width, int height, const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4)
    throw std::runtime_error("EncodePngRgba: the pixels do not fill the picture");
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!s) throw std::runtime_error(std::string("SDL_CreateRGBSurfaceWithFormat: ") + SDL_GetError());
  for (int y = 0; y < height; ++y)
    std::copy_n(rgba.begin() + long(size_t(y) * size_t(width) * 4), size_t(width) * 4,
                static_cast<uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch));
  return SavePng(s);
}

SImage DecodePng(const std::vector<uint8_t>& png) {
  SDL_Surface* s = LoadSurface(png, SDL_PIXELFORMAT_RGB24);
  SImage out{s->w, s->h, std::vector<uint8_t>(size_t(s->w) * size_t(s->h) * 3)};
  for (int y = 0; y < s->h; ++y)
    std::copy_n(static_cast<const uint8_t*>(s->pixels) + size_t(y) * size_t(s->pitch), size_t(s->w) * 3,
                out.rgb.begin() + long(size_t(y) * size_t(s->w) * 3));
  SDL_FreeSurface(s);
  return out;
}

// The fine mask must be kChartWidth x kChartHeight. Keys are paths under data/: the tile at column
// 3, row 2 covers x 768..1023 and y 512..767 and is named map3_2.yor. The minimap shrinks the
// whole chart by 25.6 in each direction.
std::map<std::string, std::vector<uint8_t>> MakeChartFiles(const SMask& fine, const SMask& nav) {
  if (fine.width != kChartWidth || fine.height != kChartHeight) throw std::runtime_error("the chart mask has the wrong size");
  const SImage chart = PaintChart(fine, nav);
  std::map<std::string, std::vector<uint8_t>> files;
  char name[64];
  for (int c = 0; c < kTileColumns; ++c)
    for (int r = 0; r < kTileRows; ++r) {
      std::snprintf(name, sizeof name, "images/karte/images/map%d_%d.yor", c, r);
      files[name] = EncodePng(Cut(chart, c * kTileSize, r * kTileSize, kTileSize, kTileSize));
    }
  files["images/Minimap_BG.yor"] = EncodePng(Shrink(chart, kMinimapWidth, kMinimapHeight));
  return files;
}

// True when blue exceeds red by more than 20; rgb must point at three bytes. Every sea colour
// PaintChart paints passes this test, and every coast and land colour fails it.
bool LooksLikeSea(const uint8_t* rgb) { return rgb[2] > rgb[0] + 20; }

}  // namespace chartgen
