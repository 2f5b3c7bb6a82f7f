// The intro's three logo clips: the maker's kestrel in a golden ring, the team's ship under sail
// on a rolling sea, and the triangle of colours of the graphics the game is drawn with, each
// over its name in capitals on a plain ground (plain, so that the frames pack small). A clip
// fades in from black, a glint sweeps over the emblem while it stands, and it fades out again.

#include <algorithm>
#include <string>
#include <vector>

#include "App/IntroVideos.h"
#include "Clips.h"
#include "ExactMath.h"
#include "Interface.h"
#include "PixelFont.h"
#include "Shapes.h"

namespace {
constexpr int kWidth = 512, kHeight = 384, kFrames = 6;
constexpr uint32_t kFrameMs = 500;
constexpr double kCentreX = kWidth / 2.0, kEmblemY = 150, kEmblemRadius = 100;

// How much of the picture shows in each frame: in from black, standing, out again.
constexpr double kFade[kFrames] = {0.4, 1, 1, 1, 1, 0.5};

enum class ELogo { Maker, Team, Graphics };

struct SLogo {
  ELogo logo;
  const char* name;      // large, under the emblem
  const char* subtitle;  // smaller, below the name; may be empty
};

// The same order as the playlist.
constexpr SLogo kLogos[kIntroVideoCount] = {
    {ELogo::Maker, "KESTRAND", "ENTERTAINMENT"},
    {ELogo::Team, "THE CORVALA 2 TEAM", "PRESENTS"},
    {ELogo::Graphics, "DRAWN WITH OPENGL", ""},
};

void Background(CCanvas& c, const SColor& colour) { c.Fill({Rect(0, 0, kWidth, kHeight)}, colour); }

// A ring of gold around the emblem, lit from the top left.
void Ring(CCanvas& c, double radius, double width) {
  CCanvas ring(kWidth, kHeight);
  ring.Fill({Ellipse(kCentreX, kEmblemY, radius + width, radius + width, 144)}, [&](double x, double y) {
    const double t = ((x - kCentreX) + (y - kEmblemY)) / (2 * (radius + width));
    return Mix(Rgb(255, 236, 170), Rgb(170, 110, 40), 0.5 + 0.5 * t);
  });
  ring.Erase({Ellipse(kCentreX, kEmblemY, radius, radius, 144)});
  c.Composite(ring, 0, 0);
}

// A layer blended over the picture only inside the emblem's round.
void BlendInsideEmblem(CCanvas& c, const CCanvas& layer) {
  CCanvas round(kWidth, kHeight);
  round.Fill({Ellipse(kCentreX, kEmblemY, kEmblemRadius, kEmblemRadius, 144)}, Rgb(0, 0, 0));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const SColor l = layer.Get(x, y);
      c.Blend(x, y, SColor{l.r, l.g, l.b, 1}, l.a * round.Get(x, y).a);
    }
}

void Kestrel(CCanvas& c) {
  // The evening sky inside the ring, a sun low on it.
  c.Fill({Ellipse(kCentreX, kEmblemY, kEmblemRadius, kEmblemRadius, 144)}, [](double, double y) {
    const double t = (y - (kEmblemY - kEmblemRadius)) / (2 * kEmblemRadius);
    return t < 0.6 ? Mix(Rgb(60, 70, 140), Rgb(236, 130, 70), t / 0.6) : Mix(Rgb(236, 130, 70), Rgb(250, 206, 120), (t - 0.6) / 0.4);
  });
  c.Fill({Ellipse(kCentreX + 30, kEmblemY + 46, 26, 26)}, Rgb(255, 236, 180, 0.9));
  // The kestrel hovering, wings spread, seen from below.
  const SColor bird = Rgb(40, 26, 40);
  const double bx = kCentreX - 6, by = kEmblemY - 14;
  std::vector<SPoint> left{{bx - 6, by}}, right{{bx + 6, by}};
  AppendBezier(left, {bx - 6, by}, {bx - 34, by - 30}, {bx - 62, by - 36}, {bx - 86, by - 22});
  AppendBezier(left, {bx - 86, by - 22}, {bx - 60, by - 16}, {bx - 36, by + 2}, {bx - 6, by + 14});
  AppendBezier(right, {bx + 6, by}, {bx + 34, by - 30}, {bx + 62, by - 36}, {bx + 86, by - 22});
  AppendBezier(right, {bx + 86, by - 22}, {bx + 60, by - 16}, {bx + 36, by + 2}, {bx + 6, by + 14});
  const std::vector<SPoint> tail{{bx - 5, by + 20}, {bx + 5, by + 20}, {bx + 12, by + 52}, {bx - 12, by + 52}};
  c.Fill({left, right, Ellipse(bx, by + 8, 9, 20), Ellipse(bx, by - 14, 7, 8), tail}, bird);
  // The hooked beak.
  c.Fill({{{bx - 3, by - 18}, {bx + 3, by - 18}, {bx, by - 10}}}, Rgb(236, 190, 80));
}

void Ship(CCanvas& c, int frame) {
  c.Fill({Ellipse(kCentreX, kEmblemY, kEmblemRadius, kEmblemRadius, 144)}, [](double, double y) {
    const double t = (y - (kEmblemY - kEmblemRadius)) / (2 * kEmblemRadius);
    return Mix(Rgb(150, 196, 226), Rgb(226, 236, 240), t);
  });
  const double sea = kEmblemY + 34, roll = 2.5 * Sin(frame * kPi / 3);
  // The hull and three masts with their sails, rocking on the swell.
  const double hx = kCentreX, hy = sea + roll;
  c.Fill({{{hx - 66, hy - 14}, {hx + 70, hy - 18}, {hx + 50, hy + 6}, {hx - 52, hy + 6}}}, Rgb(96, 56, 30));
  c.Fill({Rect(hx - 66, hy - 16, hx + 70, hy - 12)}, Rgb(196, 150, 70));
  for (int m = 0; m < 3; ++m) {
    const double mx = hx - 38 + 38 * m, top = hy - (m == 1 ? 108 : 90);
    c.Fill({Rect(mx - 1.5, top, mx + 1.5, hy - 14)}, Rgb(70, 40, 22));
    for (int s = 0; s < 2; ++s) {
      const double sTop = top + 8 + s * 36 * (m == 1 ? 1.1 : 0.95), sBottom = sTop + 30, half = 18 - 3 * s;
      std::vector<SPoint> sail{{mx - half, sTop}, {mx + half, sTop}};
      AppendBezier(sail, {mx + half, sTop}, {mx + half + 6, sTop + 10}, {mx + half + 6, sBottom - 10}, {mx + half, sBottom});
      sail.push_back({mx - half, sBottom});
      AppendBezier(sail, {mx - half, sBottom}, {mx - half + 5, sBottom - 10}, {mx - half + 5, sTop + 10}, {mx - half, sTop});
      c.Fill({sail}, Rgb(250, 244, 226));
    }
  }
  c.Fill({{{hx + 2, hy - 116}, {hx + 22, hy - 111}, {hx + 2, hy - 106}}}, Rgb(200, 50, 40));
  // The sea, its swells moving from frame to frame, cut to the round of the emblem.
  CCanvas water(kWidth, kHeight);
  water.Shade(0, int(sea) - 4, kWidth, kHeight, [&](double x, double y) {
    const double wave = sea + 3 * Sin(x * 0.08 + frame * 0.8);
    const SColor deep = Mix(Rgb(30, 90, 140), Rgb(16, 50, 90), (y - sea) / 60);
    return y < wave ? Rgb(0, 0, 0, 0) : Mix(Rgb(120, 180, 210), deep, std::min(1.0, (y - wave) / 6));
  });
  BlendInsideEmblem(c, water);
}

void Triangle(CCanvas& c, int frame) {
  c.Fill({Ellipse(kCentreX, kEmblemY, kEmblemRadius, kEmblemRadius, 144)}, Rgb(18, 20, 30));
  // The first picture of every graphics programmer: one triangle, a colour at each corner,
  // blended across it; it turns a little from frame to frame.
  const double turn = -kPi / 2 + frame * kPi / 45, r = 84;
  SPoint p[3];
  for (int i = 0; i < 3; ++i) p[i] = {kCentreX + r * Cos(turn + i * 2 * kPi / 3), kEmblemY + 8 + r * Sin(turn + i * 2 * kPi / 3)};
  const SColor corner[3] = {Rgb(236, 70, 60), Rgb(70, 200, 90), Rgb(70, 110, 240)};
  const double area = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
  c.Fill({{p[0], p[1], p[2]}}, [&](double x, double y) {
    double w[3];
    for (int i = 0; i < 3; ++i) {
      const SPoint& a = p[(i + 1) % 3];
      const SPoint& b = p[(i + 2) % 3];
      w[i] = std::max(0.0, ((b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y)) / area);
    }
    const double sum = w[0] + w[1] + w[2];
    SColor out{0, 0, 0, 1};
    for (int i = 0; i < 3; ++i) {
      out.r += corner[i].r * w[i] / sum;
      out.g += corner[i].g * w[i] / sum;
      out.b += corner[i].b * w[i] / sum;
    }
    return out;
  });
}

// A soft band of light across the emblem, further on in each frame while the logo stands.
void Glint(CCanvas& c, int frame) {
  if (frame < 1 || frame > 4) return;
  const double along = kCentreX - kEmblemRadius + (frame - 1) * kEmblemRadius * 2 / 3;
  CCanvas light(kWidth, kHeight);
  light.Shade(0, 0, kWidth, kHeight, [&](double x, double y) {
    const double d = (x - along) + 0.6 * (y - kEmblemY);
    return Rgb(255, 255, 255, 0.22 * (1 - Smoothstep(0, 18, d < 0 ? -d : d)));
  });
  BlendInsideEmblem(c, light);
}

void Lettering(CCanvas& c, const std::string& text, double scale, double top, const SColor& colour) {
  const double x = kCentreX - CPixelFont::Width(text, scale) / 2.0;
  c.Fill(CPixelFont::Glyphs(text, x + scale / 2, top + scale / 2, scale), Rgb(0, 0, 0, 0.6), false);
  c.Fill(CPixelFont::Glyphs(text, x, top, scale), colour, false);
}

CCanvas Frame(const SLogo& logo, int frame) {
  CCanvas picture(kWidth, kHeight);
  switch (logo.logo) {
    case ELogo::Maker:
      Background(picture, Rgb(26, 22, 48));
      Kestrel(picture);
      break;
    case ELogo::Team:
      Background(picture, Rgb(12, 36, 56));
      Ship(picture, frame);
      break;
    case ELogo::Graphics:
      Background(picture, Rgb(22, 24, 32));
      Triangle(picture, frame);
      break;
  }
  Glint(picture, frame);
  Ring(picture, kEmblemRadius, 7);
  const double nameScale = CPixelFont::Width(logo.name, 5) <= kWidth - 40 ? 5 : 4;
  Lettering(picture, logo.name, nameScale, kEmblemY + kEmblemRadius + 30, Rgb(250, 226, 160));
  if (*logo.subtitle)
    Lettering(picture, logo.subtitle, 2, kEmblemY + kEmblemRadius + 30 + CPixelFont::kHeight * nameScale + 14,
              Rgb(220, 214, 200));
  CCanvas c(kWidth, kHeight, Rgb(0, 0, 0));
  c.Composite(picture, 0, 0, kFade[frame]);
  return c;
}
}  // namespace

void WriteIntroArt(const std::filesystem::path& data) {
  for (int i = 0; i < kIntroVideoCount; ++i)
    WriteClip(data, SClip{kIntroVideos[i], kWidth, kHeight, kFrames, kFrameMs,
                          [&](int frame) { return Frame(kLogos[i], frame); }});
}
