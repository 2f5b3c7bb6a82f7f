// The map helpers' pictures: the 17 ship icon sheets of the sea chart (16 headings each, the
// ship fully opaque so that hit tests take exactly the ship) and the 18 ship symbols of the
// convoy cards; the town battle's soldiers of the four nations with their two backgrounds; the
// storm's clouds, rain, lightning and glow; the treasure map's cross, waves and torn edges; the
// shipyard's frame; the sea-chart pop-up's texture page and highlight; the red progress bar;
// the frame page of stretched backgrounds; their animation scripts and the part map.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Interface.h"
#include "Materials.h"
#include "PixelFont.h"
#include "Shapes.h"

namespace {
namespace fs = std::filesystem;

const SColor kInk = Rgb(44, 26, 12);
const SColor kSail = Rgb(246, 240, 224);

std::string Format(const char* format, int a, int b = 0) {
  char text[256];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// --- Ships --------------------------------------------------------------------------------

struct SShipLook {
  const char* file;
  double length, beam;  // pixels on the chart
  int masts;
  SColor hull, deck, sail;
  bool stripe;  // a yellow band: a ship of war
};

const SShipLook kShips[17] = {
    {"00_PINASSE", 40, 13, 1, Rgb(132, 86, 46), Rgb(196, 156, 104), kSail, false},
    {"01_SCHALUPPE", 44, 14, 1, Rgb(120, 78, 42), Rgb(190, 150, 98), kSail, false},
    {"02_BRIGG", 52, 16, 2, Rgb(112, 70, 38), Rgb(186, 146, 96), kSail, false},
    {"03_BARKE", 50, 17, 2, Rgb(124, 84, 50), Rgb(192, 152, 102), kSail, false},
    {"04_PIRATENBARKE", 52, 17, 2, Rgb(40, 34, 32), Rgb(96, 80, 64), Rgb(70, 66, 64), false},
    {"05_FLEUTE", 58, 18, 3, Rgb(128, 90, 52), Rgb(198, 160, 108), kSail, false},
    {"06_HANDELSFLEUTE", 62, 20, 3, Rgb(136, 96, 56), Rgb(202, 166, 112), kSail, false},
    {"07_KORVETTE", 58, 17, 3, Rgb(60, 52, 46), Rgb(170, 132, 88), kSail, true},
    {"08_FREGATTE", 66, 19, 3, Rgb(56, 48, 42), Rgb(168, 130, 86), kSail, true},
    {"09_MILITAERKORVETTE", 60, 18, 3, Rgb(44, 50, 70), Rgb(166, 130, 88), kSail, true},
    {"10_MILITAERFREGATTE", 70, 20, 3, Rgb(40, 46, 66), Rgb(164, 128, 86), kSail, true},
    {"11_GALEONE", 72, 24, 3, Rgb(118, 62, 34), Rgb(196, 150, 96), kSail, false},
    {"12_KARACKE", 66, 23, 3, Rgb(110, 70, 40), Rgb(194, 154, 100), kSail, false},
    {"13_KARAVELLE", 50, 16, 2, Rgb(140, 98, 58), Rgb(204, 168, 116), Rgb(240, 226, 200), false},
    {"14_KRIEGSGALEONE", 78, 25, 3, Rgb(92, 40, 30), Rgb(180, 136, 88), kSail, true},
    {"15_LINIENSCHIFF", 84, 26, 3, Rgb(34, 36, 44), Rgb(162, 124, 82), kSail, true},
    {"16_Bonusschiff", 70, 22, 3, Rgb(150, 110, 40), Rgb(222, 186, 96), Rgb(250, 232, 170), true},
};

// A hull seen from above, bow up, centred on the origin.
std::vector<SPoint> HullContour(double length, double beam) {
  const double h = length / 2, b = beam / 2;
  std::vector<SPoint> c{{0, -h}};
  AppendBezier(c, {0, -h}, {b * 0.9, -h * 0.55}, {b, -h * 0.1}, {b, h * 0.35});
  AppendBezier(c, {b, h * 0.35}, {b, h * 0.8}, {b * 0.7, h}, {0, h});
  AppendBezier(c, {0, h}, {-b * 0.7, h}, {-b, h * 0.8}, {-b, h * 0.35});
  AppendBezier(c, {-b, h * 0.35}, {-b, -h * 0.1}, {-b * 0.9, -h * 0.55}, {0, -h});
  return c;
}

// One frame: the ship turned to the heading (0 north, clockwise in steps of 22.5 degrees).
void DrawShip(CCanvas& sheet, int frame, const SShipLook& look) {
  const int heading = (frame + 7) % 16;
  const double angle = heading * kPi / 8;
  const SPoint centre{frame % 4 * 100 + 50.0, frame / 4 * 100 + 50.0};
  auto place = [&](const std::vector<SPoint>& c) { return Transformed(c, angle, 1.0, centre); };
  const double h = look.length / 2;
  // The hull in hard pixels: every pixel of it fully opaque, which is what a click must hit.
  sheet.Fill({place(HullContour(look.length + 1.5, look.beam + 1.5))}, Mix(look.hull, kInk, 0.7), false);
  sheet.Fill({place(HullContour(look.length, look.beam))}, look.hull, false);
  sheet.Fill({place(HullContour(look.length - 5, look.beam - 5))}, look.deck, false);
  if (look.stripe) {
    CCanvas band(sheet.Width(), sheet.Height());
    band.Fill({place(HullContour(look.length - 1, look.beam - 1))}, Rgb(226, 180, 60), false);
    band.Erase({place(HullContour(look.length - 3.5, look.beam - 3.5))});
    sheet.Composite(band, 0, 0);
  }
  // Yards and sails across the beam, the masts as dark dots.
  for (int m = 0; m < look.masts; ++m) {
    const double y = look.masts == 1 ? -h * 0.1 : -h * 0.45 + m * (h * 1.05 / (look.masts - 1));
    const double half = look.beam * (0.8 - 0.08 * std::abs(m - (look.masts - 1) / 2.0));
    // A sail bellied by the wind, its yard behind it.
    std::vector<SPoint> sail{{-half, y + 1}};
    AppendBezier(sail, {-half, y + 1}, {-half * 0.5, y - 5}, {half * 0.5, y - 5}, {half, y + 1});
    sail.push_back({half, y + 2.2});
    sail.push_back({-half, y + 2.2});
    sheet.Fill({place(sail)}, look.sail, false);
    sheet.Fill({place(Rect(-half - 1, y + 1.4, half + 1, y + 2.6))}, Mix(look.hull, kInk, 0.5), false);
    sheet.Fill({place(Ellipse(0, y - 0.5, 1.8, 1.8, 16))}, kInk, false);
  }
  // A pennant at the bow.
  sheet.Fill({place({{0, -h + 2}, {2.5, -h + 7}, {-2.5, -h + 7}})}, look.stripe ? Rgb(200, 40, 40) : kInk, false);
}

CCanvas ShipSheet(const SShipLook& look) {
  CCanvas sheet(400, 400);
  for (int frame = 0; frame < 16; ++frame) DrawShip(sheet, frame, look);
  return sheet;
}

// A ship from the side for the convoy cards; symbol 17 is a small fleet.
CCanvas ShipSymbol(int index) {
  CCanvas c(56, 36);
  auto ship = [&](double x0, double scale, const SShipLook& look) {
    const double w = 44 * scale, base = 30;
    c.Fill({{{x0, base - 8 * scale}, {x0 + w, base - 8 * scale}, {x0 + w - 6 * scale, base}, {x0 + 5 * scale, base}}}, look.hull);
    for (int m = 0; m < look.masts; ++m) {
      const double x = x0 + w * (look.masts == 1 ? 0.5 : 0.25 + 0.5 * m / (look.masts - 1));
      c.Fill({Rect(x - 0.8, base - 28 * scale, x + 0.8, base - 8 * scale)}, kInk);
      c.Fill({Rounded(x - 7 * scale, base - 25 * scale, x + 7 * scale, base - 11 * scale, 2)}, look.sail);
    }
    if (look.stripe) c.Fill({Rect(x0 + 2 * scale, base - 6 * scale, x0 + w - 2 * scale, base - 4.5 * scale)}, Rgb(226, 180, 60));
  };
  if (index < 17) {
    ship(6, 1.0, kShips[index]);
  } else {
    ship(2, 0.6, kShips[2]);
    ship(26, 0.6, kShips[8]);
    ship(14, 0.75, kShips[11]);
  }
  return Outlined(c, Rgb(20, 14, 8), 0.3);
}

void WriteShips(const fs::path& data) {
  for (const SShipLook& look : kShips) SaveArt(data, std::string("images/schiffstypen/") + look.file + ".yor", ShipSheet(look));
  for (int i = 0; i < 18; ++i) {
    SaveArt(data, Format("images/interface/schiffsymbol_%02d.yor", i), ShipSymbol(i));
    // The convoy list's icon of a ship type: its symbol as a one-frame animation.
    SaveArtText(data, Format("scripts/Cv2_SchiffsTyp_%02d.anim", i),
                std::string("# A ship type's icon: the convoy list's and the transfer cards'.\n") +
                    Format("image images/interface/schiffsymbol_%02d.yor\nsize 56 36\nframe 0 0 56 36\n", i));
  }
}

// --- Soldiers of the town battle ------------------------------------------------------------

// The animation a frame belongs to and whether its soldier stands on the left side.
void FrameKind(int frame, int& animation, bool& left) {
  static const int kRanges[8][2][2] = {{{80, 89}, {110, 119}}, {{0, 9}, {40, 49}},   {{90, 99}, {120, 129}},
                                       {{90, 99}, {120, 129}}, {{10, 19}, {50, 59}}, {{20, 29}, {60, 69}},
                                       {{30, 39}, {130, 139}}, {{100, 109}, {70, 79}}};
  for (int a = 0; a < 8; ++a)
    for (int side = 0; side < 2; ++side)
      if (frame >= kRanges[a][side][0] && frame <= kRanges[a][side][1]) {
        animation = a;
        left = side == 0;
        return;
      }
  animation = 0;
  left = true;
}

void DrawSoldier(CCanvas& layer, int frame, const SColor& coat, const SColor& facing) {
  int animation = 0;
  bool left = true;
  FrameKind(frame, animation, left);
  const int k = frame % 10;
  const double dir = left ? 1 : -1;  // the left side's soldiers face right
  const double swing = Sin(k * kPi / 5);
  double tilt = 0;      // falling
  double lunge = 0;     // the bayonet thrust
  double raise = 0;     // the musket at the shoulder (firing) or the arm up (cheering)
  switch (animation) {
    case 1: break;                                          // marching
    case 4: raise = k >= 3 && k <= 6 ? 1 : k / 3.0 * 0.8; break;  // firing
    case 5: raise = -0.6 + 0.2 * swing; break;              // loading
    case 6: tilt = std::min(1.0, k / 7.0); break;           // falling
    case 2:
    case 3: lunge = 0.5 + 0.5 * swing; break;               // thrusting
    case 7: raise = 1.5; break;                             // cheering
    default: break;                                         // standing
  }
  const bool walking = animation == 1 || animation == 2 || animation == 3;
  const double legSwing = walking ? swing * 3.5 : 0;
  auto at = [&](double x, double y) {
    // Falling backwards about the feet, which slide forwards so that he lies in his frame.
    const double a = -tilt * kPi / 2.2;
    const double fx = x, fy = y - 33;
    return SPoint{18.5 + dir * (fx * Cos(a) - fy * Sin(a) + lunge * 3 + tilt * 12), 33 + fx * Sin(a) + fy * Cos(a)};
  };
  // Legs, trousers, coat, belt and head.
  layer.Fill({Capsule(at(-1.5, 22), at(-2 - legSwing, 33), 1.8), Capsule(at(1.5, 22), at(2 + legSwing, 33), 1.8)}, Rgb(230, 226, 214));
  layer.Fill({Capsule(at(-2 - legSwing, 31), at(-2 - legSwing + 1.5, 33.5), 1.6), Capsule(at(2 + legSwing, 31), at(2 + legSwing + 1.5, 33.5), 1.6)},
             Rgb(30, 24, 20));
  layer.Fill({{at(-4.5, 11), at(4.5, 11), at(5, 23), at(-5, 23)}}, coat);
  layer.Fill({{at(-4.5, 11), at(-2, 11), at(-2, 23), at(-5, 23)}}, facing);
  layer.Fill({Capsule(at(-4.5, 17), at(4.5, 17), 0.8)}, Rgb(240, 236, 226));
  layer.Fill({Ellipse(at(0, 7).x, at(0, 7).y, 3.2, 3.4, 20)}, Rgb(232, 190, 150));
  layer.Fill({{at(-4, 5), at(4, 5), at(3, 1.5), at(-3, 1.5)}}, Rgb(30, 26, 26));
  // The musket and the arm holding it.
  const SPoint shoulder = at(1, 13);
  const SPoint butt = raise > 0.5 ? at(-1, 15) : at(3, 24);
  const SPoint muzzle = raise > 0.5 ? at(15 + lunge * 2, 11 - (raise > 1.2 ? 12 : 0)) : at(7 + lunge * 5, 2 + raise * 4);
  layer.Fill({Capsule(butt, muzzle, 0.9)}, Rgb(96, 60, 30));
  layer.Fill({Capsule(shoulder, SPoint{(butt.x + muzzle.x) / 2, (butt.y + muzzle.y) / 2}, 1.3)}, coat);
  if (animation == 4 && k >= 4 && k <= 5) layer.Fill({Ellipse(muzzle.x + dir * 3, muzzle.y, 3, 2, 16)}, Rgb(255, 220, 120));
}

CCanvas SoldierSheet(int nation) {
  static const SColor coats[4] = {Rgb(184, 30, 34), Rgb(36, 64, 150), Rgb(222, 118, 34), Rgb(226, 200, 92)};
  static const SColor facings[4] = {Rgb(240, 236, 226), Rgb(196, 40, 40), Rgb(30, 60, 130), Rgb(180, 30, 40)};
  CCanvas sheet(370, 518);
  for (int frame = 0; frame < 140; ++frame) {
    // Each frame on its own: nothing reaches into a neighbour.
    CCanvas layer(37, 37);
    DrawSoldier(layer, frame, coats[nation], facings[nation]);
    sheet.Composite(Outlined(layer, Rgb(20, 14, 10), 0.0), frame % 10 * 37, frame / 10 * 37);
  }
  return sheet;
}

// The ground the soldier stands on, with a frame: 41 x 41, the figure at (2, 2).
CCanvas SoldierBackground(bool left) {
  CCanvas c(41, 41);
  c.Fill({Rounded(0, 0, 41, 41, 4)}, [&](double x, double y) {
    const double t = (left ? x : 41 - x) / 41.0;
    return Mix(Rgb(150, 180, 210), Rgb(200, 184, 140), Smoothstep(20, 34, y) * 0.9 + t * 0.1);
  });
  c.Fill({Rect(0, 33, 41, 41)}, Rgb(120, 104, 70));
  Band(c, Rounded(0, 0, 41, 41, 4), Rounded(2, 2, 39, 39, 3), BrassPaint(41));
  return c;
}

void WriteSoldiers(const fs::path& data) {
  const char* nations[4] = {"England", "Frankreich", "Holland", "Spanien"};
  for (int n = 0; n < 4; ++n) SaveArt(data, std::string("images/Texpage_Soldat_") + nations[n] + ".yor", SoldierSheet(n));
  SaveArt(data, "images/Hintergrund_Soldat_Links.yor", SoldierBackground(true));
  SaveArt(data, "images/Hintergrund_Soldat_Rechts.yor", SoldierBackground(false));
}

// --- The storm --------------------------------------------------------------------------------

// A cloud of puffs, moved a little from frame to frame; the frames two to a row, so that every
// sheet of the storm fits the renderer's shared texture pages (512 pixels).
CCanvas CloudSheet(int width, int height, int frames, unsigned long long seed) {
  CCanvas sheet(width * 2, height * ((frames + 1) / 2));
  CRandom random(seed);
  struct SPuff {
    double x, y, r, phase;
  };
  std::vector<SPuff> puffs;
  for (int i = 0; i < 14; ++i) {
    const double t = i / 13.0;
    puffs.push_back({width * (0.2 + 0.6 * t) + random.Range(-6, 6), height * (0.5 + random.Range(-0.12, 0.12)),
                     height * random.Range(0.2, 0.34), random.Range(0, 2 * kPi)});
  }
  for (int f = 0; f < frames; ++f) {
    CCanvas layer(width, height);
    for (const SPuff& p : puffs) {
      const double a = p.phase + f * 2 * kPi / frames;
      const double cx = p.x + Sin(a) * 2.5, cy = p.y + Cos(a) * 1.5;
      layer.Fill({Ellipse(cx, cy, p.r, p.r * 0.8, 40)}, [&](double, double y) {
        const double shade = std::clamp((y - (cy - p.r)) / (2 * p.r), 0.0, 1.0);
        return Mix(Rgb(236, 238, 244), Rgb(92, 96, 110), shade * 0.8);
      });
    }
    sheet.Composite(layer, f % 2 * width, f / 2 * height);
  }
  return sheet;
}

// Rain falling through 15 frames, eight to a row.
CCanvas RainSheet() {
  constexpr int w = 60, h = 90, frames = 15;
  CCanvas sheet(w * 8, h * 2);
  CRandom random(77);
  std::vector<SPoint> drops;
  for (int i = 0; i < 26; ++i) drops.push_back({random.Range(4, w - 4), random.Range(0, h)});
  for (int f = 0; f < frames; ++f) {
    CCanvas frame(w, h);
    for (const SPoint& d : drops) {
      const double y = d.y + f * h / double(frames);
      for (int wrap = -1; wrap <= 0; ++wrap) {
        const double yy = y + wrap * h;
        const SPoint a{d.x, yy}, b{d.x - 3, yy + 12};
        if (b.y < 0 || a.y > h) continue;
        frame.Fill({Capsule(a, b, 0.7)}, Rgb(190, 206, 226, 0.55 * (1 - yy / h * 0.6)));
      }
    }
    sheet.Composite(frame, f % 8 * w, f / 8 * h);
  }
  return sheet;
}

CCanvas LightningSheet() {
  constexpr int w = 60, h = 120, frames = 4;
  CCanvas sheet(w * frames, h);
  const std::vector<SPoint> bolt = {{30, 0}, {24, 28}, {34, 36}, {22, 70}, {32, 76}, {18, 118}};
  for (int f = 0; f < frames; ++f) {
    const double reach = f == 0 ? 0.55 : 1.0;
    const double glow = f == 3 ? 0.45 : 1.0;
    for (size_t i = 1; i < bolt.size(); ++i) {
      if (bolt[i - 1].y > h * reach) break;
      const SPoint a{f * w + bolt[i - 1].x, bolt[i - 1].y}, b{f * w + bolt[i].x, std::min(bolt[i].y, h * reach)};
      sheet.Fill({Capsule(a, b, 3.2)}, Rgb(170, 190, 255, 0.5 * glow));
      sheet.Fill({Capsule(a, b, 1.3)}, Rgb(255, 255, 236, glow));
    }
  }
  return sheet;
}

CCanvas Glow() {
  CCanvas c(160, 200);
  c.Shade(0, 0, 160, 200, [](double x, double y) {
    const double dx = (x - 80) / 80, dy = (y - 100) / 100;
    const double d = std::min(1.0, dx * dx + dy * dy);
    return Rgb(255, 244, 200, 0.75 * (1 - d) * (1 - d));
  });
  return c;
}

void WriteStorm(const fs::path& data) {
  struct SCloud {
    const char* name;
    int w, h;
    unsigned long long seed;
  };
  const SCloud clouds[3] = {{"01", 170, 110, 11}, {"02", 140, 96, 23}, {"03", 112, 80, 37}};
  for (const SCloud& cloud : clouds) {
    const std::string picture = std::string("images/seekarte/wolke") + cloud.name + ".yor";
    SaveArt(data, picture, CloudSheet(cloud.w, cloud.h, 4, cloud.seed));
    SaveArtText(data, std::string("scripts/Cv2_Seekarte_Wolke") + cloud.name + ".anim",
                "# A storm cloud of the sea chart, drifting slowly.\nimage " + picture + "\ndelay 420\nmode pingpong\n" +
                    Format("grid 0 0 %d %d 4 2\nstart\n", cloud.w, cloud.h));
  }
  SaveArt(data, "images/seekarte/regen.yor", RainSheet());
  SaveArtText(data, "scripts/Cv2_Anim_Regen_0015.anim",
              "# Rain under a storm cloud.\nimage images/seekarte/regen.yor\ndelay 60\ngrid 0 0 60 90 15 8\nstart\n");
  SaveArt(data, "images/seekarte/blitz.yor", LightningSheet());
  SaveArtText(data, "scripts/Cv2_Anim_Blitz_0004.anim",
              "# One stroke of lightning, played once per flash.\nimage images/seekarte/blitz.yor\ndelay 70\nmode once\n"
              "grid 0 0 60 120 4\n");
  SaveArt(data, "images/Cv2_Anim_Blitz_Glow.yor", Glow());
}

// --- The treasure map ---------------------------------------------------------------------------

CCanvas Cross() {
  CCanvas c(32, 32);
  c.Fill({Capsule({7, 7}, {25, 25}, 3.2), Capsule({25, 7}, {7, 25}, 3.2)}, Rgb(168, 24, 20));
  return Outlined(c, Rgb(60, 10, 8), 0.25);
}

CCanvas Waves() {
  CCanvas c(110, 110, Rgb(188, 170, 132));
  for (int row = 0; row < 11; ++row) {
    std::vector<SPoint> line;
    for (int x = -4; x <= 114; x += 2) line.push_back({double(x), row * 10 + 5 + Sin(x * kPi / 11 + row) * 2});
    for (size_t i = 1; i < line.size(); ++i) c.Fill({Capsule(line[i - 1], line[i], 0.6)}, Rgb(120, 100, 70, 0.6));
  }
  return c;
}

// A torn paper edge along one side of a 110-pixel piece: ragged on the inside.
CCanvas TornEdge(bool horizontal, bool farSide) {
  const int w = horizontal ? 110 : 14, h = horizontal ? 14 : 110;
  CCanvas c(w, h);
  CRandom random(horizontal ? (farSide ? 5 : 3) : (farSide ? 9 : 7));
  std::vector<SPoint> shape;
  auto point = [&](double along, double depth) {
    const double d = farSide ? 14 - depth : depth;
    return horizontal ? SPoint{along, d} : SPoint{d, along};
  };
  shape.push_back(point(0, 0));
  for (int a = 0; a <= 110; a += 5) shape.push_back(point(a, 5 + random.Range(0, 7)));
  shape.push_back(point(110, 0));
  c.Fill({shape}, [&](double x, double y) {
    const double depth = horizontal ? (farSide ? 14 - y : y) : (farSide ? 14 - x : x);
    return Mix(Rgb(92, 64, 36), Rgb(168, 140, 96), std::min(1.0, depth / 10));
  });
  return c;
}

void WriteTreasure(const fs::path& data) {
  SaveArt(data, "images/Kreuz0004.yor", Cross());
  SaveArt(data, "images/Wellentextur_Schatzkarte110x110.yor", Waves());
  SaveArt(data, "images/Schatzkarte_Rand_oben.yor", TornEdge(true, false));
  SaveArt(data, "images/Schatzkarte_Rand_unten.yor", TornEdge(true, true));
  SaveArt(data, "images/Schatzkarte_Rand_links.yor", TornEdge(false, false));
  SaveArt(data, "images/Schatzkarte_Rand_rechts.yor", TornEdge(false, true));
}

// --- The shipyard, the pop-up, the bar and the frame page --------------------------------------

// The shipyard's frame: a plan of a ship on parchment behind a wooden frame, 320 x 240.
CCanvas ShipyardFrame() {
  constexpr int w = 320, h = 240;
  CCanvas c(w, h);
  c.Fill({Rect(0, 0, w, h)}, ParchmentPaint(w, h));
  const SColor line = Rgb(70, 50, 30, 0.8);
  c.Fill({{{60, 150}, {260, 150}, {240, 176}, {84, 176}}}, Rgb(120, 84, 50, 0.35));
  for (double x : {110.0, 160.0, 210.0}) {
    c.Fill({Rect(x - 1, 50, x + 1, 150)}, line);
    c.Fill({Rect(x - 30, 70, x + 30, 72), Rect(x - 26, 104, x + 26, 106)}, line);
  }
  c.Fill({Capsule({60, 150}, {260, 150}, 1), Capsule({260, 150}, {240, 176}, 1), Capsule({240, 176}, {84, 176}, 1),
          Capsule({84, 176}, {60, 150}, 1)},
         line);
  Band(c, Rect(0, 0, w, h), Rect(14, 14, w - 14, h - 14), WoodPaint(kWood, 0));
  Band(c, Rect(12, 12, w - 12, h - 12), Rect(14, 14, w - 14, h - 14), Rgb(40, 24, 12));
  return c;
}

// The sea-chart pop-up's page: its row, its two badges.
CCanvas SeaChartPage() {
  CCanvas c(66, 28);
  c.Fill({Rounded(0, 0, 36, 28, 4)}, [](double, double y) { return Mix(Rgb(226, 206, 164), Rgb(176, 150, 106), y / 28); });
  Band(c, Rounded(0, 0, 36, 28, 4), Rounded(1.5, 1.5, 34.5, 26.5, 3), Rgb(70, 46, 24));
  auto badge = [&](double x, const SColor& top, const SColor& bottom) {
    c.Fill({{{x, 0}, {x + 14, 0}, {x + 14, 14}, {x + 7, 20}, {x, 14}}},
           [&](double, double y) { return Mix(top, bottom, y / 20); });
  };
  badge(38, Rgb(214, 50, 40), Rgb(120, 16, 14));
  badge(52, Rgb(252, 236, 170), Rgb(214, 176, 80));
  return c;
}

// The highlight round a pop-up row, pulsing: six frames of 40 x 32.
CCanvas ShipHighlight() {
  CCanvas c(240, 32);
  for (int f = 0; f < 6; ++f) {
    const double a = 0.35 + 0.11 * f;
    c.Fill({Rounded(f * 40.0, 0, f * 40.0 + 40, 32, 6)}, Rgb(255, 236, 150, a));
    c.Erase({Rounded(f * 40.0 + 3, 3, f * 40.0 + 37, 29, 4)});
  }
  return c;
}


// The frame page: a brass-edged wooden frame of 48 x 48 cut into nine parts.
CCanvas FramePicture() {
  CCanvas c(48, 48);
  c.Fill({Rect(0, 0, 48, 48)}, ParchmentPaint(48, 48));
  Band(c, Rounded(0, 0, 48, 48, 6), Rect(12, 12, 36, 36), WoodPaint(kWoodDark, 0.1));
  Band(c, Rounded(0, 0, 48, 48, 6), Rounded(2, 2, 46, 46, 5), BrassPaint(48));
  c.Erase({{{0, 0}, {6, 0}, {0, 6}}, {{48, 0}, {48, 6}, {42, 0}}, {{0, 48}, {0, 42}, {6, 48}}, {{48, 48}, {42, 48}, {48, 42}}});
  return c;
}

// The glow round a card's ship symbol while the mouse is on it.
CCanvas CardHighlight() {
  CCanvas c(64, 44);
  c.Fill({Rounded(0, 0, 64, 44, 7)}, Rgb(255, 226, 120, 0.85));
  c.Erase({Rounded(3, 3, 61, 41, 5)});
  c.Fill({Rounded(3, 3, 61, 41, 5)}, Rgb(255, 240, 190, 0.18));
  return c;
}

void WritePages(const fs::path& data) {
  SaveArt(data, "images/interface/werft_ausschnitt.yor", ShipyardFrame());
  SaveArt(data, "images/interface/auswahl_hl.yor", CardHighlight());
  SaveArt(data, "images/pages/seekarte.yor", SeaChartPage());
  SaveArtText(data, "images/pages/seekarte.page",
              "# The sea chart's pop-up: the row of a convoy and its two badges.\nimage images/pages/seekarte.yor\n"
              "part 0 0 36 28\npart 38 0 14 20\npart 52 0 14 20\n");
  SaveArt(data, "images/pages/ship_hl.yor", ShipHighlight());
  SaveArtText(data, "scripts/Cv2_Ship_hl.anim",
              "# The highlight round the pop-up's row under the mouse.\nimage images/pages/ship_hl.yor\ndelay 90\n"
              "mode pingpong\ngrid 0 0 40 32 6\nstart\n");
  SaveArt(data, "imagesSD/Cv2_Progress_Small_Rot.yor", DrawSmallBar(Rgb(250, 120, 100), Rgb(210, 40, 30), Rgb(120, 16, 12)));
  SaveArt(data, "images/pages/frame.yor", FramePicture());
  SaveArtText(data, "images/pages/frame.page",
              "# A frame in nine parts: the corners, the edges and the middle, row by row.\n"
              "image images/pages/frame.yor\n"
              "part 0 0 12 12\npart 12 0 24 12\npart 36 0 12 12\n"
              "part 0 12 12 24\npart 12 12 24 24\npart 36 12 12 24\n"
              "part 0 36 12 12\npart 12 36 24 12\npart 36 36 12 12\n");
  SaveArtText(data, "images/pages/parts.map",
              "# Which page and part each picture name of the interface stands for.\n"
              "# part name                                 page                          index\n"
              "imagesSD\\Cv2_Seekarte_SchiffInfoBg.yor     images/pages/seekarte.page    0\n"
              "imagesSD\\Cv2_Seekarte_SchiffInfo_Boese.yor images/pages/seekarte.page    1\n"
              "imagesSD\\Cv2_Seekarte_SchiffInfo_hell.yor  images/pages/seekarte.page    2\n");
}
}  // namespace

void WriteMapHelperArt(const fs::path& data) {
  WriteShips(data);
  WriteSoldiers(data);
  WriteStorm(data);
  WriteTreasure(data);
  WritePages(data);
}

CCanvas DrawSmallBar(const SColor& light, const SColor& middle, const SColor& dark) {
  CCanvas c(120, 10);
  c.Fill({Rounded(0, 0, 120, 10, 4)}, [&](double, double y) {
    return y < 4 ? Mix(light, middle, y / 4) : Mix(middle, dark, (y - 4) / 6);
  });
  return c;
}
