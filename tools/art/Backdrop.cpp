// The backdrop: a calm Caribbean sea at dusk with islands, ships and the title lettering.

#include <algorithm>
#include <cmath>

#include "BitmapFont.h"
#include "Pictures.h"
#include "Shapes.h"

namespace {
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kHorizon = 478.0;
const SPoint kSun = {652.0, 458.0};
constexpr double kSunRadius = 36.0;

struct SStop {
  double at;
  SColor color;
};

SColor Gradient(const std::vector<SStop>& stops, double at) {
  if (at <= stops.front().at) return stops.front().color;
  for (size_t i = 1; i < stops.size(); ++i)
    if (at <= stops[i].at)
      return Mix(stops[i - 1].color, stops[i].color,
                 Smoothstep(0.0, 1.0, (at - stops[i - 1].at) / (stops[i].at - stops[i - 1].at)));
  return stops.back().color;
}

SColor WithAlpha(SColor c, double a) {
  c.a = a;
  return c;
}

// ---------------------------------------------------------------- sky

void DrawSky(CCanvas& canvas) {
  const std::vector<SStop> sky = {{0, Rgb(14, 16, 46)},    {150, Rgb(34, 30, 84)},   {270, Rgb(82, 50, 114)},
                                  {360, Rgb(160, 78, 112)}, {425, Rgb(228, 120, 92)}, {kHorizon, Rgb(255, 184, 112)}};
  canvas.Shade(0, 0, kWidth, int(kHorizon) + 2, [&](double, double y) { return Gradient(sky, y); });
  // The glow of the setting sun, widest along the horizon.
  canvas.Shade(0, 0, kWidth, int(kHorizon) + 2, [](double x, double y) {
    double dx = (x - kSun.x) / 260.0, dy = (y - kSun.y) / 150.0;
    double glow = 0.55 / (1.0 + 6.0 * (dx * dx + dy * dy));
    return Rgb(255, 196, 120, glow * Smoothstep(120.0, kHorizon, y));
  });
}

void DrawStars(CCanvas& canvas) {
  CRandom random(7);
  for (int i = 0; i < 140; ++i) {
    double x = random.Range(0, kWidth), y = random.Range(0, 300) * random.Range(0.35, 1.0);
    double size = random.Range(0.45, 1.05), brightness = random.Range(0.35, 1.0);
    double fade = 1.0 - Smoothstep(80.0, 300.0, y);
    canvas.Fill({Ellipse(x, y, size, size, 12)}, Rgb(255, 244, 226, brightness * fade));
  }
}

// A soft-edged ellipse, for clouds, haze and glints.
void SoftEllipse(CCanvas& canvas, double cx, double cy, double rx, double ry, const SColor& color) {
  canvas.Shade(int(cx - rx) - 1, int(cy - ry) - 1, int(cx + rx) + 2, int(cy + ry) + 2, [&](double x, double y) {
    double dx = (x - cx) / rx, dy = (y - cy) / ry;
    double r = std::sqrt(dx * dx + dy * dy);
    return WithAlpha(color, color.a * (1.0 - Smoothstep(0.25, 1.0, r)));
  });
}

void DrawClouds(CCanvas& canvas) {
  struct SCloud {
    double x, y, length, thickness;
  };
  const SCloud clouds[] = {{170, 318, 300, 9},  {470, 352, 230, 6}, {880, 300, 260, 8},
                           {760, 396, 330, 7},  {300, 410, 200, 5}, {980, 425, 160, 4},
                           {610, 258, 190, 5}};
  CRandom random(11);
  for (const SCloud& c : clouds) {
    // Long thin banks made of overlapping puffs; their undersides catch the sun.
    double nearSun = 1.0 / (1.0 + std::abs(c.x - kSun.x) / 300.0);
    SColor lit = Mix(Rgb(238, 132, 112), Rgb(255, 196, 132), nearSun);
    SColor body = Mix(Rgb(70, 42, 92), Rgb(120, 62, 104), Smoothstep(250, kHorizon, c.y));
    const int puffs = 16;
    for (int i = 0; i < puffs; ++i) {
      double t = (i + 0.5) / puffs - 0.5;
      double px = c.x + t * c.length + random.Range(-10, 10);
      double py = c.y + random.Range(-0.6, 0.6) * c.thickness;
      double rx = c.length * random.Range(0.08, 0.16) * (1.2 - std::abs(t));
      double ry = c.thickness * random.Range(0.9, 1.8) * (1.0 - 1.2 * t * t);
      SoftEllipse(canvas, px, py + ry * 0.5, rx * 1.05, ry * 0.9, WithAlpha(lit, 0.5));
      SoftEllipse(canvas, px, py - ry * 0.15, rx, ry, WithAlpha(body, 0.6));
    }
  }
}

void DrawSun(CCanvas& canvas) {
  SoftEllipse(canvas, kSun.x, kSun.y, kSunRadius * 2.6, kSunRadius * 2.2, Rgb(255, 214, 140, 0.35));
  SoftEllipse(canvas, kSun.x, kSun.y, kSunRadius * 1.5, kSunRadius * 1.45, Rgb(255, 226, 160, 0.55));
  canvas.Fill({Ellipse(kSun.x, kSun.y, kSunRadius, kSunRadius, 120)}, [](double, double y) {
    return Mix(Rgb(255, 246, 200), Rgb(255, 178, 92), (y - (kSun.y - kSunRadius)) / (2 * kSunRadius));
  });
}

// ---------------------------------------------------------------- land

struct SPeak {
  double x, height, halfWidth;
};

// The outline of an island from its peaks, with small ripples along the ridge.
std::vector<SPoint> IslandContour(double left, double right, double base, const std::vector<SPeak>& peaks,
                                  double ripple, double phase) {
  std::vector<SPoint> out;
  for (double x = left; x <= right + 0.01; x += 2.0) {
    double h = 0;
    for (const SPeak& p : peaks) {
      double t = (x - p.x) / p.halfWidth;
      if (std::abs(t) < 1.0) h = std::max(h, p.height * (1 - t * t) * (1 - t * t));
    }
    double edge = Smoothstep(left, left + 30, x) * (1.0 - Smoothstep(right - 30, right, x));
    h = (h + ripple * (0.6 * Sin(x * 0.11 + phase) + 0.4 * Sin(x * 0.27 + 2 * phase))) * edge;
    out.push_back({x, base - std::max(h, 0.0)});
  }
  out.push_back({right, base + 6});
  out.push_back({left, base + 6});
  return out;
}

// Height of an island's ridge at x, from its contour.
double RidgeAt(const std::vector<SPoint>& contour, double x) {
  for (size_t i = 1; i + 2 < contour.size(); ++i)
    if (contour[i].x >= x) return contour[i].y;
  return contour[contour.size() - 3].y;
}

// A palm: a leaning, tapering trunk and a crown of drooping, notched fronds.
void DrawPalm(CCanvas& canvas, SPoint base, double height, double lean, const SColor& color) {
  SPoint top = {base.x + lean, base.y - height};
  SPoint bend = {base.x + lean * 0.15, base.y - height * 0.55};
  const int segments = 10;
  SPoint prev = base;
  for (int i = 1; i <= segments; ++i) {
    double t = double(i) / segments, u = 1 - t;
    SPoint p = {u * u * base.x + 2 * u * t * bend.x + t * t * top.x,
                u * u * base.y + 2 * u * t * bend.y + t * t * top.y};
    double radius = height * (0.045 - 0.02 * (t - 0.5 / segments));  // thinner towards the top
    canvas.Fill({Capsule(prev, p, radius, 4)}, color);
    prev = p;
  }
  const double angles[] = {-2.9, -2.4, -1.95, -1.2, -0.6, -0.15, 0.3};
  for (size_t k = 0; k < std::size(angles); ++k) {
    double a = angles[k];
    double length = height * (0.5 + 0.08 * double((k * 7) % 3));
    // Fronds arch out and droop, the sideways ones the most.
    double droop = height * 0.55 * (0.3 + 0.7 * std::abs(Cos(a)));
    std::vector<SPoint> upper, lower;
    const int steps = 16;
    for (int i = 0; i <= steps; ++i) {
      double t = double(i) / steps;
      double cx = top.x + Cos(a) * length * t;
      double cy = top.y + Sin(a) * length * t + droop * t * t;
      // Leaflets hang from the lower side: a notched edge there, a smooth one above.
      double width = height * 0.075 * Sin(kPi * (0.12 + 0.88 * t));
      double notch = i % 2 ? 1.0 : 0.6;
      upper.push_back({cx, cy - width * 0.35});
      lower.push_back({cx, cy + width * notch});
    }
    std::reverse(lower.begin(), lower.end());
    upper.insert(upper.end(), lower.begin(), lower.end());
    canvas.Fill({upper}, color);
  }
  // The crown where the fronds meet.
  canvas.Fill({Ellipse(top.x, top.y + height * 0.02, height * 0.05, height * 0.04, 16)}, color);
}

struct SIsland {
  std::vector<SPoint> contour;
  SColor color;
};

std::vector<SIsland> MakeIslands() {
  return {
      {IslandContour(-30, 360, kHorizon + 1, {{96, 92, 120}, {196, 58, 96}, {290, 26, 70}}, 2.5, 0.7),
       Rgb(74, 40, 82)},
      {IslandContour(486, 566, kHorizon + 1, {{526, 11, 40}}, 0.8, 1.9), Rgb(150, 78, 104)},
      {IslandContour(836, 1060, kHorizon + 1, {{930, 54, 80}, {1010, 70, 70}}, 2.0, 3.1), Rgb(60, 34, 72)},
  };
}

void DrawIslands(CCanvas& canvas, const std::vector<SIsland>& islands) {
  for (const SIsland& island : islands) {
    // Haze: the foot of each island fades towards the glow of the horizon.
    SColor haze = Rgb(200, 112, 104);
    canvas.Fill({island.contour}, [&](double, double y) {
      return Mix(island.color, haze, 0.35 * Smoothstep(kHorizon - 60, kHorizon, y));
    });
  }
  const std::vector<SPoint>& big = islands[0].contour;
  const std::vector<SPoint>& right = islands[2].contour;
  struct SPalm {
    const std::vector<SPoint>* ridge;
    double x, height, lean;
    SColor color;
  };
  const SPalm palms[] = {{&big, 236, 36, -7, islands[0].color},  {&big, 254, 46, 9, islands[0].color},
                         {&big, 274, 34, -5, islands[0].color},   {&right, 868, 42, -8, islands[2].color},
                         {&right, 884, 52, 6, islands[2].color}};
  for (const SPalm& p : palms) DrawPalm(canvas, {p.x, RidgeAt(*p.ridge, p.x) + 3}, p.height, p.lean, p.color);
}

// ---------------------------------------------------------------- sea

void DrawSea(CCanvas& canvas) {
  const std::vector<SStop> sea = {{kHorizon, Rgb(196, 112, 112)}, {kHorizon + 40, Rgb(132, 72, 108)},
                                  {kHorizon + 130, Rgb(66, 46, 96)}, {kHeight, Rgb(14, 20, 50)}};
  canvas.Shade(0, int(kHorizon), kWidth, kHeight, [&](double x, double y) {
    SColor c = Gradient(sea, y);
    // The water below the sun is brighter, in a band that widens towards the viewer.
    double spread = 70.0 + (y - kHorizon) * 0.9;
    double dx = (x - kSun.x) / spread;
    double shine = 0.5 / (1.0 + dx * dx * 3.0) * (1.0 - Smoothstep(kHorizon, kHeight + 80, y));
    return Mix(c, Rgb(255, 170, 110), shine);
  });
  // A thin line of haze on the horizon.
  canvas.Shade(0, int(kHorizon) - 4, kWidth, int(kHorizon) + 5, [](double, double y) {
    double d = std::abs(y - kHorizon - 0.5) / 4.5;
    return Rgb(255, 200, 150, 0.35 * (1.0 - Smoothstep(0.0, 1.0, d)));
  });
}

// Short horizontal strokes: ripples, packed closer and thinner towards the horizon.
void DrawRipples(CCanvas& canvas) {
  CRandom random(23);
  for (int i = 0; i < 2600; ++i) {
    double t = random.Next();
    double y = kHorizon + 3 + (kHeight - kHorizon) * t * t;
    double depth = (y - kHorizon) / (kHeight - kHorizon);  // 0 far .. 1 near
    double x = random.Range(-40, kWidth + 40);
    double length = 6 + 70 * depth * random.Range(0.4, 1.0);
    double thickness = 0.35 + 1.6 * depth * random.Range(0.5, 1.0);
    bool light = random.Next() < 0.5;
    SColor c = light ? Rgb(255, 190, 170, 0.12 + 0.08 * depth) : Rgb(10, 10, 40, 0.10 + 0.10 * depth);
    canvas.Fill({Ellipse(x, y, length * 0.5, thickness, 24)}, c);
  }
}

// Glints of the sun on the water, in a column below it.
void DrawSunPath(CCanvas& canvas) {
  CRandom random(31);
  for (int i = 0; i < 900; ++i) {
    double t = random.Next();
    double y = kHorizon + 1 + (kHeight - kHorizon) * t * t;
    double depth = (y - kHorizon) / (kHeight - kHorizon);
    double spread = 30 + 170 * depth;
    // Sum of three uniforms: a rounded column, densest under the sun.
    double offset = (random.Next() + random.Next() + random.Next() - 1.5) / 1.5;
    double x = kSun.x + offset * spread;
    double length = 4 + 40 * depth * random.Range(0.3, 1.0) * (1.0 - 0.5 * std::abs(offset));
    double thickness = 0.4 + 1.4 * depth * random.Range(0.5, 1.0);
    double strength = (1.0 - 0.8 * std::abs(offset)) * (1.0 - 0.55 * depth) * random.Range(0.4, 1.0);
    SColor glint = Mix(Rgb(255, 188, 110), Rgb(255, 240, 190), strength);
    canvas.Fill({Ellipse(x, y, length * 0.5, thickness, 24)}, WithAlpha(glint, 0.2 + 0.7 * strength));
  }
}

// Mirror images of what stands on the water, broken up by the swell.
void DrawReflection(CCanvas& canvas, const CCanvas& layer, double waterline, double strength, double wobble) {
  // `layer` covers the whole picture; flipped about the waterline, its rows start here.
  CCanvas mirrored = layer.FlippedVertically();
  const int top = int(waterline) - (layer.Height() - 1 - int(waterline));
  mirrored.FadeRows([&](int row) {
    double below = row + top - waterline;
    return below < 0 ? 0.0 : strength * (1.0 - Smoothstep(0.0, 160.0, below));
  });
  canvas.Composite(mirrored, 0, top, 1.0, [&](int row) {
    double y = row + top;
    return wobble * (Sin(y * 0.9) + 0.5 * Sin(y * 2.3 + 1.0)) * (0.4 + (y - kHorizon) / 120.0);
  });
}

// ---------------------------------------------------------------- ships

// A three-masted ship seen from the side, bow to the right; waterline at y = 0, about 200
// units long. `mirror` turns it to sail to the left.
void DrawShip(CCanvas& canvas, SPoint at, double scale, bool mirror, const SColor& hullColor,
              const SColor& sailColor) {
  auto P = [&](double x, double y) { return SPoint{at.x + (mirror ? -x : x) * scale, at.y + y * scale}; };
  auto contour = [&](std::initializer_list<SPoint> pts) {
    std::vector<SPoint> out;
    for (const SPoint& p : pts) out.push_back(P(p.x, p.y));
    return out;
  };
  const double thin = std::max(0.45, 0.55 * scale);

  // Rigging first, so that sails and hull lie over it.
  const SPoint bowspritTip = {152, -50};
  struct SMast {
    double x, height;
  };
  const SMast masts[] = {{52, 150}, {-4, 178}, {-58, 124}};
  std::vector<std::pair<SPoint, SPoint>> lines = {
      {bowspritTip, {52, -150}}, {{52, -150}, {-4, -178}}, {{-4, -178}, {-58, -124}}, {{-58, -124}, {-104, -40}},
      {{152, -50}, {110, -16}}};
  for (const auto& [a, b] : lines) canvas.Fill({Capsule(P(a.x, a.y), P(b.x, b.y), thin, 3)}, hullColor);

  // Masts and bowsprit.
  for (const SMast& m : masts)
    canvas.Fill({TaperedStroke(P(m.x, -10), P(m.x, -m.height - 6), 2.4 * scale, 1.0 * scale)}, hullColor);
  canvas.Fill({TaperedStroke(P(96, -24), P(bowspritTip.x, bowspritTip.y), 2.2 * scale, 0.9 * scale)}, hullColor);

  // Square sails, three to a mast, bellied a little by the wind.
  for (const SMast& m : masts) {
    double h = m.height;
    struct SSail {
      double high, low, halfTop, halfBottom;  // heights and half widths as parts of the mast
    };
    const SSail sails[] = {{0.97, 0.84, 0.17, 0.21}, {0.81, 0.58, 0.24, 0.29}, {0.55, 0.27, 0.30, 0.36}};
    for (const SSail& s : sails) {
      double yTop = -h * s.high, yBottom = -h * s.low;
      double ht = h * s.halfTop * 0.52, hb = h * s.halfBottom * 0.52;
      std::vector<SPoint> sail = {P(m.x - ht, yTop), P(m.x + ht, yTop)};
      double belly = (yBottom - yTop) * 0.12;
      AppendBezier(sail, P(m.x + ht, yTop), P(m.x + ht + belly, yTop + (yBottom - yTop) * 0.4),
                   P(m.x + hb + belly, yBottom - (yBottom - yTop) * 0.3), P(m.x + hb, yBottom), 8);
      AppendBezier(sail, P(m.x + hb, yBottom), P(m.x + hb * 0.3, yBottom - belly * 1.2),
                   P(m.x - hb * 0.3, yBottom - belly * 1.2), P(m.x - hb, yBottom), 8);
      AppendBezier(sail, P(m.x - hb, yBottom), P(m.x - hb + belly, yBottom - (yBottom - yTop) * 0.3),
                   P(m.x - ht + belly, yTop + (yBottom - yTop) * 0.4), P(m.x - ht, yTop), 8);
      canvas.Fill({sail}, sailColor);
      // The yard above each sail.
      canvas.Fill({Capsule(P(m.x - ht - 4, yTop), P(m.x + ht + 4, yTop), std::max(0.6, 1.1 * scale), 3)}, hullColor);
    }
    // A pennant at the masthead.
    canvas.Fill({contour({{m.x, -h - 6}, {m.x - 22, -h - 2}, {m.x, -h + 1}})}, hullColor);
  }
  // Jibs between the bowsprit and the foremast, and the spanker aft.
  canvas.Fill({contour({{146, -49}, {60, -138}, {104, -40}})}, sailColor);
  canvas.Fill({contour({{118, -38}, {60, -110}, {84, -32}})}, sailColor);
  std::vector<SPoint> spanker = {P(-62, -104), P(-62, -40), P(-104, -46)};
  AppendBezier(spanker, P(-104, -46), P(-96, -68), P(-82, -90), P(-62, -104), 6);
  canvas.Fill({spanker}, sailColor);

  // The hull: a low waist between a raised stern castle and the bow.
  std::vector<SPoint> hull = {P(-108, -44), P(-100, -44)};
  AppendBezier(hull, P(-100, -44), P(-70, -34), P(-40, -26), P(0, -24), 8);
  AppendBezier(hull, P(0, -24), P(50, -24), P(90, -26), P(108, -32), 8);
  AppendBezier(hull, P(108, -32), P(104, -16), P(94, -4), P(84, 0), 8);
  hull.push_back(P(-90, 0));
  AppendBezier(hull, P(-90, 0), P(-98, -10), P(-104, -26), P(-108, -44), 8);
  canvas.Fill({hull}, hullColor);
  // A lantern on the stern: one warm point of light.
  canvas.Fill({Ellipse(P(-108, -48).x, P(-108, -48).y, 1.3 * std::max(scale, 0.8), 1.6 * std::max(scale, 0.8), 12)},
              Rgb(255, 210, 120));
}

// Foam along the hull where the bow cuts the water.
void DrawWake(CCanvas& canvas, SPoint at, double scale, bool mirror) {
  CRandom random(41);
  for (int i = 0; i < 40; ++i) {
    double t = random.Next();
    double x = at.x + (mirror ? -1 : 1) * (90 - 190 * t) * scale;
    double y = at.y + random.Range(-0.5, 2.5) * scale;
    double length = random.Range(4, 16) * scale * (1.2 - t);
    canvas.Fill({Ellipse(x, y, length, 0.8 * scale, 16)}, Rgb(255, 214, 180, 0.35 * (1.0 - t)));
  }
}

void DrawGull(CCanvas& canvas, SPoint at, double span, const SColor& color) {
  // Two curved wings meeting at the body.
  for (int side = -1; side <= 1; side += 2) {
    std::vector<SPoint> wing = {at};
    AppendBezier(wing, at, {at.x + side * span * 0.2, at.y - span * 0.28},
                 {at.x + side * span * 0.35, at.y - span * 0.3}, {at.x + side * span * 0.5, at.y - span * 0.08}, 8);
    AppendBezier(wing, wing.back(), {at.x + side * span * 0.33, at.y - span * 0.2},
                 {at.x + side * span * 0.2, at.y - span * 0.16}, {at.x, at.y + span * 0.06}, 8);
    canvas.Fill({wing}, color);
  }
}

// ---------------------------------------------------------------- title

// A thin tapered gold rule with a diamond in its middle, under the title.
void DrawRule(CCanvas& canvas, double centreX, double y, double halfWidth) {
  const SColor gold = Rgb(236, 186, 90, 0.9);
  canvas.Fill({TaperedStroke({centreX - 14, y}, {centreX - halfWidth, y}, 1.6, 0.2)}, gold);
  canvas.Fill({TaperedStroke({centreX + 14, y}, {centreX + halfWidth, y}, 1.6, 0.2)}, gold);
  canvas.Fill({{{centreX, y - 7}, {centreX + 8, y}, {centreX, y + 7}, {centreX - 8, y}}}, Rgb(46, 22, 8));
  canvas.Fill({{{centreX, y - 5}, {centreX + 5.5, y}, {centreX, y + 5}, {centreX - 5.5, y}}}, gold);
}

void DrawVignette(CCanvas& canvas) {
  canvas.Shade(0, 0, kWidth, kHeight, [](double x, double y) {
    double dx = (x - kWidth * 0.5) / (kWidth * 0.5), dy = (y - kHeight * 0.5) / (kHeight * 0.5);
    return Rgb(4, 2, 12, 0.45 * Smoothstep(0.6, 1.5, std::sqrt(dx * dx + dy * dy)));
  });
}
}  // namespace

void DrawTitle(CCanvas& canvas, const std::string& text, double centreX, int top, int scale) {
  const int margin = 4 * scale;
  CMask field = CBitmapFont::Field(text, scale, margin);
  const int left = int(centreX) - field.Width() / 2;
  // Edges about one pixel wide whatever the scale.
  auto cut = [](double v, double level, double softness) { return Smoothstep(level - softness, level + softness, v); };
  const double soft = 0.5 / (2.5 * CBitmapFont::BlurRadius(scale));
  CMask outline(field.Width(), field.Height());
  for (int y = 0; y < field.Height(); ++y)
    for (int x = 0; x < field.Width(); ++x) outline.Ref(x, y) = cut(field.At(x, y), 0.1, soft);
  CMask shadow = outline.Blurred(scale / 2 + 1);

  const double inkTop = top + margin, inkBottom = inkTop + CBitmapFont::kRows * scale;
  for (int y = 0; y < field.Height(); ++y)
    for (int x = 0; x < field.Width(); ++x) {
      int px = left + x, py = top + y;
      canvas.Blend(px, py, Rgb(8, 4, 16, 0.6), shadow.At(x - scale * 2 / 3, y - scale * 5 / 6));
      canvas.Blend(px, py, Rgb(46, 22, 8), outline.At(x, y));
      double t = (py - inkTop) / (inkBottom - inkTop);
      // Polished gold: bright at the top, a dark band across the middle, warm again below.
      SColor gold = t < 0.42 ? Mix(Rgb(255, 246, 204), Rgb(240, 192, 90), t / 0.42)
                    : t < 0.56 ? Mix(Rgb(240, 192, 90), Rgb(186, 114, 36), Smoothstep(0.42, 0.56, t))
                               : Mix(Rgb(186, 114, 36), Rgb(248, 196, 100), Smoothstep(0.56, 1.0, t));
      canvas.Blend(px, py, gold, cut(field.At(x, y), 0.5, soft));
    }
}

CCanvas DrawBackdrop() {
  CCanvas canvas(kWidth, kHeight, Rgb(0, 0, 0));
  DrawSky(canvas);
  DrawStars(canvas);
  DrawClouds(canvas);
  DrawSun(canvas);

  // Islands are drawn on a layer of their own, which also gives their reflections.
  CCanvas land(kWidth, kHeight);
  DrawIslands(land, MakeIslands());
  canvas.Composite(land, 0, 0);
  DrawSea(canvas);
  DrawReflection(canvas, land, kHorizon + 1, 0.5, 1.2);
  DrawRipples(canvas);
  DrawSunPath(canvas);

  // Ships: one close by, one further out, one hull-down on the horizon.
  struct SShip {
    SPoint at;
    double scale;
    bool mirror;
    SColor hull, sails;
  };
  const SShip ships[] = {
      {{586, kHorizon + 2}, 0.14, true, Rgb(112, 58, 92), Rgb(130, 70, 104)},
      {{820, kHorizon + 22}, 0.36, false, Rgb(48, 26, 58), Rgb(78, 46, 86)},
      {{420, kHorizon + 118}, 1.1, false, Rgb(22, 12, 30), Rgb(54, 32, 64)},
  };
  for (const SShip& s : ships) {
    CCanvas layer(kWidth, kHeight);
    DrawShip(layer, s.at, s.scale, s.mirror, s.hull, s.sails);
    DrawReflection(canvas, layer, s.at.y, 0.45, 0.8 + 1.5 * s.scale);
    canvas.Composite(layer, 0, 0);
    DrawWake(canvas, s.at, s.scale, s.mirror);
  }

  DrawGull(canvas, {742, 222}, 28, Rgb(36, 22, 52));
  DrawGull(canvas, {784, 244}, 19, Rgb(40, 24, 56));
  DrawGull(canvas, {708, 256}, 15, Rgb(46, 28, 62));

  DrawTitle(canvas, "Corvala 2", kWidth / 2.0, 52, 7);
  DrawRule(canvas, kWidth / 2.0, 186, 190);
  DrawVignette(canvas);
  return canvas;
}
