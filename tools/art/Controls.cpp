// The display controls' pictures: the nation, pirate and player flags (128 x 64), the
// hourglass with its sand, the wind rose with its ball and needle, the experience bar with its
// highlight, and the 26 in-text symbols with the small screen files that show them in text.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Interface.h"
#include "Materials.h"
#include "PixelFont.h"
#include "Shapes.h"

namespace {
namespace fs = std::filesystem;

// The shared palette: kInk outlines the symbols, writes the rose's letters and frames the small
// flags, kBone marks the skull flags, and the two sand tones are the ends the sand's grain is
// mixed between.
const SColor kInk = Rgb(44, 26, 12);
const SColor kBone = Rgb(236, 228, 204);
const SColor kWhite = Rgb(244, 240, 230);
const SColor kSand = Rgb(224, 182, 104);
const SColor kSandDark = Rgb(180, 134, 66);

// Every flag picture is this size. NationFlag places its crosses, stripes and lilies at literal
// pixels of a 128 x 64 field, so changing these constants moves only the pirate emblems, which are
// placed from the centre.
constexpr int kFlagWidth = 128, kFlagHeight = 64;

// --- Flags -------------------------------------------------------------------------------

// Soft folds across the cloth.
void Folds(CCanvas& c) {
  // The shade is black at up to 14% opacity. The wave of x, bent by a slower wave of y, is mapped
  // into 0 to 1 and scales the 0.14, so the darkest fold darkens the cloth by 14% and the lightest
  // leaves it as it is.
  c.Shade(0, 0, c.Width(), c.Height(), [](double x, double y) {
    const double fold = Sin(x * 0.11 + Sin(y * 0.05) * 0.8) * 0.5 + 0.5;
    return Rgb(0, 0, 0, 0.14 * fold);
  });
}

void Skull(CCanvas& c, double cx, double cy, double s, const SColor& colour) {
  // Drawn on its own transparent layer so that the eyes, nose and tooth gaps erased below cut only
  // the skull, and leave the flag or bones under it whole once the layer is composited. For s = 30
  // the cranium is an ellipse of 12.6 x 11.4, centred 3.6 px above cy.
  CCanvas layer(c.Width(), c.Height());
  layer.Fill({Ellipse(cx, cy - 0.12 * s, 0.42 * s, 0.38 * s, 48), Rounded(cx - 0.24 * s, cy + 0.1 * s, cx + 0.24 * s, cy + 0.42 * s, 0.07 * s)},
             colour);
  layer.Erase({Ellipse(cx - 0.17 * s, cy - 0.06 * s, 0.11 * s, 0.12 * s, 24), Ellipse(cx + 0.17 * s, cy - 0.06 * s, 0.11 * s, 0.12 * s, 24),
               {{cx, cy + 0.08 * s}, {cx + 0.06 * s, cy + 0.2 * s}, {cx - 0.06 * s, cy + 0.2 * s}}});
  // Three gaps 0.04 s wide, at cx - 0.1 s, cx and cx + 0.1 s, run from 0.3 s to 0.43 s below cy.
  // That is past the jaw's lower edge at 0.42 s, so they split the jaw into teeth.
  for (int i = -1; i <= 1; ++i)
    layer.Erase({Rect(cx + i * 0.1 * s - 0.02 * s, cy + 0.3 * s, cx + i * 0.1 * s + 0.02 * s, cy + 0.43 * s)});
  c.Composite(layer, 0, 0);
}

// Two crossed sticks (bones, swords, spears) drawn by a stroke between two ends.
void Crossed(CCanvas& c, double cx, double cy, double length, double angle,
             const std::function<void(CCanvas&, SPoint, SPoint)>& stroke) {
  // Each side mirrors the angle: d is half the stick along (sin a, cos a), and the stroke gets the
  // lower end first. With length 54 and angle 1.0, d is about (22.7, 14.6), so the sticks run
  // between (cx -/+ 22.7, cy + 14.6) and (cx +/- 22.7, cy - 14.6). Passing Sword as the stroke
  // therefore puts both hilts at the bottom.
  for (int side : {-1, 1}) {
    const double a = side * angle;
    const SPoint d{Sin(a) * length / 2, Cos(a) * length / 2};
    stroke(c, SPoint{cx - d.x, cy + d.y}, SPoint{cx + d.x, cy - d.y});
  }
}

void Bone(CCanvas& c, SPoint a, SPoint b, double r, const SColor& colour) {
  // A capsule makes the shaft, and each end gets two knobs of radius 1.1 r, set 0.7 r to either
  // side horizontally. The knobs stay side by side whatever the bone's slope.
  c.Fill({Capsule(a, b, r), Ellipse(a.x - r * 0.7, a.y, r * 1.1, r * 1.1, 20), Ellipse(a.x + r * 0.7, a.y, r * 1.1, r * 1.1, 20),
          Ellipse(b.x - r * 0.7, b.y, r * 1.1, r * 1.1, 20), Ellipse(b.x + r * 0.7, b.y, r * 1.1, r * 1.1, 20)},
         colour);
}

void Sword(CCanvas& c, SPoint hilt, SPoint tip, const SColor& blade) {
  const double dx = tip.x - hilt.x, dy = tip.y - hilt.y;
  // The guard sits 22% of the way from hilt to tip. The tapered blade runs from the guard to the
  // tip, and the brown grip from the hilt to the guard.
  const SPoint guard{hilt.x + dx * 0.22, hilt.y + dy * 0.22};
  c.Fill({TaperedStroke(guard, tip, 2.6, 0.4)}, blade);
  c.Fill({Capsule(hilt, guard, 2.0)}, Rgb(120, 70, 30));
  // The crossguard runs along (-dy, dx), perpendicular to the blade, scaled by 9 over |dx| + |dy|.
  // Its half-length is therefore 9 only for an upright or level blade and about 6.4 on a diagonal;
  // for the dagger, (dx, dy) = (-42, 40) gives about 6.4. The 1e-9 floor keeps a hilt equal to the
  // tip from dividing by zero.
  const double n = 1.0 / std::max(1e-9, std::abs(dx) + std::abs(dy));
  c.Fill({Capsule({guard.x - dy * n * 9, guard.y + dx * n * 9}, {guard.x + dy * n * 9, guard.y - dx * n * 9}, 1.8)},
         Rgb(214, 168, 76));
}

void HourglassEmblem(CCanvas& c, double cx, double cy, double s, const SColor& colour) {
  // Two bars cap the top and bottom, and two triangles meet point to point at the centre, all
  // within 0.4 s of cx and 0.5 s of cy.
  c.Fill({Rect(cx - 0.4 * s, cy - 0.5 * s, cx + 0.4 * s, cy - 0.42 * s), Rect(cx - 0.4 * s, cy + 0.42 * s, cx + 0.4 * s, cy + 0.5 * s),
          {{cx - 0.32 * s, cy - 0.42 * s}, {cx + 0.32 * s, cy - 0.42 * s}, {cx, cy}},
          {{cx, cy}, {cx + 0.32 * s, cy + 0.42 * s}, {cx - 0.32 * s, cy + 0.42 * s}}},
         colour);
}

void Heart(CCanvas& c, double cx, double cy, double s, const SColor& colour) {
  // Two lobes of radius 0.22 s and a triangle pointing down to 0.42 s below cy. The triangle's top
  // edge lies just below the lobes' centres, so the three shapes merge.
  c.Fill({Ellipse(cx - 0.2 * s, cy - 0.12 * s, 0.22 * s, 0.22 * s, 32), Ellipse(cx + 0.2 * s, cy - 0.12 * s, 0.22 * s, 0.22 * s, 32),
          {{cx - 0.41 * s, cy - 0.06 * s}, {cx + 0.41 * s, cy - 0.06 * s}, {cx, cy + 0.42 * s}}},
         colour);
}

// The emblems of the pirate flags.
void PirateEmblem(CCanvas& c, int emblem, const SColor& colour) {
  // Every emblem is placed around the flag's centre, (64, 32).
  const double cx = kFlagWidth / 2.0, cy = kFlagHeight / 2.0;
  switch (emblem) {
    case 0:  // skull and crossbones
      // The bones come first so that the skull, drawn 4 px above the centre, covers their crossing
      // 6 px below it.
      Crossed(c, cx, cy + 6, 54, 1.0, [&](CCanvas& k, SPoint a, SPoint b) { Bone(k, a, b, 2.6, colour); });
      Skull(c, cx, cy - 4, 30, colour);
      break;
    case 1:  // crossed cutlasses
      Crossed(c, cx, cy, 56, 0.8, [&](CCanvas& k, SPoint a, SPoint b) { Sword(k, a, b, colour); });
      break;
    case 2:  // the hourglass: your time runs out
      HourglassEmblem(c, cx, cy, 40, colour);
      break;
    case 3:  // a skull above a spear
      c.Fill({Capsule({cx - 30, cy + 18}, {cx + 26, cy + 18}, 1.6), {{cx + 24, cy + 13}, {cx + 36, cy + 18}, {cx + 24, cy + 23}}}, colour);
      Skull(c, cx, cy - 6, 28, colour);
      break;
    // Any emblem number above 3, or below 0, lands here. The heart keeps its own red whatever
    // colour is passed, and only the dagger takes the emblem colour, with its hilt at the upper
    // right and its tip at the lower left.
    default:  // a heart pierced by a dagger
      Heart(c, cx, cy, 38, Rgb(190, 30, 36));
      Sword(c, {cx + 20, cy - 20}, {cx - 22, cy + 20}, colour);
      break;
  }
}

CCanvas NationFlag(int nation) {
  // The field starts white, and any nation number outside 0 to 2 gets the default design.
  CCanvas c(kFlagWidth, kFlagHeight, kWhite);
  const SColor red = Rgb(196, 30, 40), blue = Rgb(28, 58, 146), gold = Rgb(232, 186, 70);
  switch (nation) {
    case 0:  // England: the red cross
      // An 18 px upright bar from x 55 to 73 and a 16 px bar from y 24 to 40, both centred on (64,
      // 32).
      c.Fill({Rect(55, 0, 73, 64), Rect(0, 24, 128, 40)}, red);
      break;
    case 1:  // France: golden lilies on blue
      c.Fill({Rect(0, 0, 128, 64)}, blue);
      // Each of the three lilies is built around its point p from a tall middle petal, two side
      // petals, a band and a foot.
      for (SPoint p : {SPoint{36, 22}, SPoint{92, 22}, SPoint{64, 44}})
        c.Fill({Ellipse(p.x, p.y - 3, 3, 8, 24), Ellipse(p.x - 6, p.y + 1, 5, 2.5, 20), Ellipse(p.x + 6, p.y + 1, 5, 2.5, 20),
                Rect(p.x - 6, p.y + 4, p.x + 6, p.y + 6), Ellipse(p.x, p.y + 9, 2, 3, 16)},
               gold);
      break;
    case 2:  // Holland: orange, white and blue
      // The orange and blue stripes leave the white field showing between y 21.5 and 42.5.
      c.Fill({Rect(0, 0, 128, 21.5)}, Rgb(232, 118, 28));
      c.Fill({Rect(0, 42.5, 128, 64)}, Rgb(30, 62, 140));
      break;
    default:  // Spain: the red ragged cross
      for (int i = 0; i < 2; ++i) {
        // Pass 0 runs from (10, 8) to (118, 56) and pass 1 from (10, 56) to (118, 8), so the two
        // cross at (64, 32).
        const SPoint a{10, i ? 56.0 : 8.0}, b{118, i ? 8.0 : 56.0};
        c.Fill({Capsule(a, b, 5.5)}, red);
        for (int k = 1; k < 6; ++k) {
          // Knots of radius 6.5, wider than the capsule's 5.5, sit at k sixths of the way for k =
          // 1 to 5 and roughen the bar; k = 3 falls on the crossing point (64, 32).
          const SPoint at{a.x + (b.x - a.x) * k / 6, a.y + (b.y - a.y) * k / 6};
          c.Fill({Ellipse(at.x, at.y, 6.5, 6.5, 20)}, red);
        }
      }
      break;
  }
  // Folds go on last so that the shading also crosses the emblem.
  Folds(c);
  return c;
}

CCanvas PirateFlag(const SColor& field, int emblem, const SColor& colour) {
  // The field colour is the canvas's starting fill; the emblem and the folds follow in the same
  // order as in NationFlag.
  CCanvas c(kFlagWidth, kFlagHeight, field);
  PirateEmblem(c, emblem, colour);
  Folds(c);
  return c;
}

void WriteFlags(const fs::path& data) {
  // The index is appended to "nation0", giving nation00 to nation03.
  for (int nation = 0; nation < 4; ++nation)
    SaveArt(data, "images/interface/nation0" + std::to_string(nation) + ".yor", NationFlag(nation));
  // The single pirate-nation flag: emblem 0, the skull and crossbones, in bone on a near-black
  // field.
  SaveArt(data, "images/interface/nation_piraten.yor", PirateFlag(Rgb(22, 20, 22), 0, kBone));
  // The player's pirate flag: crossed cutlasses under a skull on dark red.
  CCanvas player(kFlagWidth, kFlagHeight, Rgb(112, 16, 20));
  // The cutlasses come first, and the smaller skull (size 26 against 30), 4 px above the centre,
  // is laid over their crossing.
  PirateEmblem(player, 1, Rgb(210, 214, 220));
  Skull(player, kFlagWidth / 2.0, kFlagHeight / 2.0 - 4, 26, kBone);
  Folds(player);
  SaveArt(data, "images/interface/piraten/spielerpirat.yor", player);
  // Each of the thirty flags below takes its field from this list by i % 6, and its mark colour
  // from the next list by i % 3.
  const SColor fields[6] = {Rgb(22, 20, 22), Rgb(96, 18, 20), Rgb(24, 36, 84), Rgb(22, 60, 34), Rgb(58, 24, 70), Rgb(78, 52, 30)};
  const SColor marks[3] = {kBone, Rgb(220, 222, 228), Rgb(236, 196, 96)};
  // Emblem i / 6 runs from 0 to 4, so each emblem gets six consecutive flags, one on each field.
  // Since i % 3 follows from i % 6, a given field always carries the same mark colour. For i = 13
  // this gives field 1, emblem 2 (the hourglass) and mark 1.
  for (int i = 0; i < 30; ++i) {
    char name[64];
    // %02d gives the names pirat00 to pirat29.
    std::snprintf(name, sizeof name, "images/interface/piraten/pirat%02d.yor", i);
    SaveArt(data, name, PirateFlag(fields[i % 6], i / 6, marks[i % 3]));
  }
}

// --- Hourglass ---------------------------------------------------------------------------

constexpr int kGlassWidth = 100, kGlassHeight = 156;
// The glass's geometry, in pixels of its 100 x 156 picture: the axis at x 50, the upper bulb's
// inner top at 18, a straight neck from 76 to 80, and the lower bulb's inner bottom at 138.
constexpr double kGlassCentre = 50;
constexpr double kUpperTop = 18, kNeckTop = 76, kNeckBottom = 80, kLowerBottom = 138;

// Half the inner width of the glass at a height: wide at the top and bottom, narrow at the neck.
double GlassHalfWidth(double y) {
  if (y <= kNeckTop) {
    // In the upper bulb t runs from 0 at the top to 1 at the neck, so the half width falls from 30
    // to 3 along 1 - t². At y 47, t = 0.5 gives 3 + 27 x 0.75 = 23.25.
    const double t = (y - kUpperTop) / (kNeckTop - kUpperTop);
    return 3 + 27 * (1 - t * t);
  }
  // The neck keeps a half width of 3.
  if (y < kNeckBottom) return 3;
  // The lower bulb mirrors the upper: t is 1 at the neck's bottom and 0 at y 138. A row past
  // either end still goes through the formula and gets just under 30, which the rim's longer
  // contour relies on.
  const double t = 1 - (y - kNeckBottom) / (kLowerBottom - kNeckBottom);
  return 3 + 27 * (1 - t * t);
}

// The glass's inside from top to bottom, grown by `grow`, moved by (dx, dy).
std::vector<SPoint> GlassContour(double top, double bottom, double grow, double dx, double dy) {
  std::vector<SPoint> right, left;
  // The contour takes one sample per pixel row, from top to bottom inclusive. The 1e-9 keeps the
  // bottom row despite rounding in the running sum.
  for (double y = top; y <= bottom + 1e-9; y += 1) {
    // A negative grow shrinks the outline, as the sand's contours do by half a pixel.
    const double hw = GlassHalfWidth(y) + grow;
    right.push_back({kGlassCentre + hw + dx, y + dy});
    left.push_back({kGlassCentre - hw + dx, y + dy});
  }
  // The right edge runs down and the left edge is appended in reverse, running up, so the points
  // form one closed outline.
  right.insert(right.end(), left.rbegin(), left.rend());
  return right;
}

CCanvas HourglassFrame() {
  CCanvas c(kGlassWidth, kGlassHeight);
  // The inside serves twice: as the faint glass fill and as the inner edge of the rim's band.
  const std::vector<SPoint> inside = GlassContour(kUpperTop, kLowerBottom, 0, 0, 0);
  c.Fill({inside}, Rgb(210, 236, 246, 0.16));
  // The rim is the band between the inside and a contour 1.6 px wider that starts a row above it
  // and ends a row below it.
  Band(c, GlassContour(kUpperTop - 1, kLowerBottom + 1, 1.6, 0, 0), inside, Rgb(226, 244, 252, 0.75));
  // A glint down the left of each bulb.
  c.Fill({Capsule({33, 28}, {38, 56}, 1.3), Capsule({37, 104}, {32, 128}, 1.3)}, Rgb(255, 255, 255, 0.45));
  // Two posts, 6 px wide, stand at x 7 and 87 and run from y 12 to 144. Each carries a ring every
  // 22 px from y 26, six in all, at 26 to 136.
  for (double x : {7.0, 87.0}) {
    c.Fill({Rounded(x, 12, x + 6, 144, 3)}, WoodPaint(kWood, 0.05));
    for (double y = 26; y < 140; y += 22) c.Fill({Ellipse(x + 3, y, 4, 2.2, 20)}, WoodPaint(kWoodDark, 0));
  }
  // The caps span y 2 to 16 and y 140 to 154. They are drawn after the posts so that they cover
  // the posts' ends, and each gets a brass band inset by 1.5 px.
  for (double y : {2.0, 140.0}) {
    c.Fill({Rounded(2, y, 98, y + 14, 4)}, WoodPaint(kWood, 0));
    Band(c, Rounded(2, y, 98, y + 14, 4), Rounded(3.5, y + 1.5, 96.5, y + 12.5, 3), BrassPaint(98));
  }
  return c;
}

// The sand of both bulbs and four frames of the falling stream, side by side.
CCanvas SandSheet() {
  // The sheet is 176 x 44: the upper sand takes x 0 to 56, the lower sand 56 to 112, then come
  // four 16 x 20 stream frames at x 112, 128, 144 and 160. The anim files written in
  // WriteHourglass address these rectangles by number, so both must change together.
  CCanvas sheet(176, 44);
  const Paint sand = [](double x, double y) {
    // The grain mixes the sand up to 35% toward the darker tone.
    const double grain = Sin(x * 2.3 + Sin(y * 1.7) * 3) * Sin(y * 2.1 + x * 0.7) * 0.5 + 0.5;
    return Mix(kSand, kSandDark, 0.35 * grain);
  };
  // The upper sand: the bulb's inside from y 25 to 69 of the glass.
  CCanvas upper(56, 44);
  // Shifting by (-22, -25) puts the glass axis at x 28, the middle of the 56 px cell, and glass
  // row 25 at the cell's top. The 44 rows from 25 to 69 then fill the cell's height.
  upper.Fill({GlassContour(25, 69, -0.5, -22, -25)}, sand);
  sheet.Composite(upper, 0, 0);
  // The lower sand: the bulb's inside from y 87 to 131 under a heap that peaks in the middle.
  CCanvas lower(56, 44);
  // The same shift in x, and -87 in y so that glass row 87 lands at the top of the cell.
  lower.Fill({GlassContour(87, 131, -0.5, -22, -87)}, sand);
  // The erased five-sided shape reaches from beyond the cell's top corners down to y 16 at both
  // sides and to y 2 at x 28. The sand left below it is a heap peaking in the middle. The -1 and
  // 57 carry the cut past the cell's edges.
  lower.Erase({{{-1, -1}, {57, -1}, {57, 16}, {28, 2}, {-1, 16}}});
  sheet.Composite(lower, 56, 0);
  for (int f = 0; f < 4; ++f) {
    CCanvas stream(16, 20);
    // A 2 px column from x 7 to 9 carries the stream.
    stream.Fill({Rect(7, 0, 9, 20)}, Mix(kSand, kSandDark, 0.2));
    for (int g = 0; g < 4; ++g) {
      // Grain g sits 5 px below the one before it, alternating to either side of the column. Each
      // frame moves all four grains down by 1.25 px, so four frames advance one grain spacing of 5
      // px; frame 3 has grains at y 3.75, 8.75, 13.75 and 18.75.
      const double y = (g * 5 + f * 1.25);
      stream.Fill({Ellipse(g % 2 ? 6.2 : 9.8, y, 0.8, 0.8, 12)}, kSandDark);
    }
    sheet.Composite(stream, 112 + 16 * f, 0);
  }
  return sheet;
}

void WriteHourglass(const fs::path& data) {
  SaveArt(data, "images/interface/hourglass.yor", HourglassFrame());
  SaveArt(data, "images/interface/hourglass_sand.yor", SandSheet());
  // All three scripts read the one sheet, so their rectangles must stay in step with SandSheet.
  const std::string head = "image images/interface/hourglass_sand.yor\n";
  SaveArtText(data, "scripts/Cv2_Sand_oben.anim",
            "# Cv2_Sand_oben: the sand of the hourglass's upper bulb (drawn by gen_placeholder_art)\n" + head +
                "frame 0 0 56 44\n");
  SaveArtText(data, "scripts/Cv2_Sand_unten.anim",
            "# Cv2_Sand_unten: the sand of the hourglass's lower bulb (drawn by gen_placeholder_art)\n" + head +
                "frame 56 0 56 44\n");
  // grid 112 0 16 20 4 names four 16 x 20 cells from x 112, where the stream frames were
  // composited.
  SaveArtText(data, "scripts/Cv2_Anim_Sand_0014.anim",
            "# Cv2_Anim_Sand_0014: the hourglass's falling sand (drawn by gen_placeholder_art)\n" + head +
                "delay 70\nmode loop\ngrid 112 0 16 20 4\n");
}

// --- Wind rose ---------------------------------------------------------------------------

constexpr double kRoseX = 124, kRoseY = 93;

CCanvas WindRose() {
  // The rose's centre, (124, 93), is the middle of this 248 x 186 picture.
  CCanvas c(248, 186);
  // A shadow disc sits 1.5 px to the right of and 2 px below the parchment face of radius 92.
  c.Fill({Ellipse(kRoseX + 1.5, kRoseY + 2, 92, 92, 120)}, Rgb(0, 0, 0, 0.4));
  c.Fill({Ellipse(kRoseX, kRoseY, 92, 92, 120)}, ParchmentPaint(248, 186));
  // The brass rim spans radii 89 to 92.
  Band(c, Ellipse(kRoseX, kRoseY, 92, 92, 120), Ellipse(kRoseX, kRoseY, 89, 89, 120), BrassPaint(248));
  // The ball's track.
  Band(c, Ellipse(kRoseX, kRoseY, 80, 80, 120), Ellipse(kRoseX, kRoseY, 74, 74, 120), BrassPaint(248));
  // The star: four long points, four short ones between them; each half light, half dark.
  for (int i = 0; i < 8; ++i) {
    // Even i gives the four long points (62 long, 10 wide) at multiples of 90°, and odd i gives
    // the short ones (38 long, 7 wide) between them. a = 0 points straight up because x grows with
    // sin a and y shrinks with cos a.
    const double a = i * kPi / 4, length = i % 2 ? 38 : 62, width = i % 2 ? 7 : 10;
    const SPoint tip{kRoseX + Sin(a) * length, kRoseY - Cos(a) * length};
    // side and other lie at a distance of width from the centre, a quarter turn to either side of
    // the point's direction. For i = 2 the tip is (186, 93), side is (124, 103) and other is (124,
    // 83).
    const SPoint side{kRoseX + Sin(a + kPi / 2) * width, kRoseY - Cos(a + kPi / 2) * width};
    const SPoint other{kRoseX - Sin(a + kPi / 2) * width, kRoseY + Cos(a + kPi / 2) * width};
    const SColor light = i % 2 ? Rgb(150, 120, 80) : Rgb(214, 168, 76), dark = i % 2 ? Rgb(90, 66, 40) : Rgb(120, 40, 30);
    // The light half runs from the centre through side to the tip, and the dark half from the
    // centre through the tip to other, so each point splits along its own axis.
    c.Fill({{{kRoseX, kRoseY}, side, tip}}, light);
    c.Fill({{{kRoseX, kRoseY}, tip, other}}, dark);
  }
  c.Fill({Ellipse(kRoseX, kRoseY, 5, 5, 24)}, BrassPaint(248));
  const char* letters[4] = {"N", "E", "S", "W"};
  for (int i = 0; i < 4; ++i) {
    const double a = i * kPi / 2, scale = 1.4;
    // The letters sit at radius 68, in the gap between the long points' tips (62) and the ball's
    // track (74 to 80), in the same clockwise order from north as the points. Subtracting half the
    // text width and half the glyph height centres each letter.
    const double x = kRoseX + Sin(a) * 68 - CPixelFont::Width(letters[i], scale) / 2.0;
    const double y = kRoseY - Cos(a) * 68 - CPixelFont::kHeight * scale / 2;
    c.Fill(CPixelFont::Glyphs(letters[i], x, y, scale), kInk, false);
  }
  return c;
}

// The ball: four frames of a glint running round it.
CCanvas WindBall() {
  // Four 16 x 16 frames side by side; the anim file's grid 0 0 16 16 4 reads them in this order.
  CCanvas sheet(64, 16);
  for (int f = 0; f < 4; ++f) {
    CCanvas ball(16, 16);
    // The shadow sits half a pixel right of and a pixel below the ball.
    ball.Fill({Ellipse(8.5, 9, 6.5, 6.5, 32)}, Rgb(0, 0, 0, 0.4));
    ball.Fill({Ellipse(8, 8, 6.5, 6.5, 32)}, [](double x, double y) {
      // The shade depends only on x + y: light at the upper left and dark at the lower right, with
      // the blend running across the values -6 to 8 of (x - 8) + (y - 8).
      return Mix(Rgb(120, 196, 232), Rgb(20, 60, 110), Smoothstep(-6, 8, (x - 8) + (y - 8)));
    });
    const double a = f * kPi / 2;
    // The glint sits 2.6 px from the centre and moves a quarter turn per frame. Since y grows
    // downward it runs right, bottom, left, top, clockwise on screen.
    ball.Fill({Ellipse(8 + Cos(a) * 2.6, 8 + Sin(a) * 2.6, 1.8, 1.8, 16)}, Rgb(255, 255, 255, 0.8));
    sheet.Composite(ball, 16 * f, 0);
  }
  return sheet;
}

// The needle points up and turns about (64, 103) of its 128 x 128 square.
CCanvas Needle() {
  CCanvas c(128, 128);
  // The needle is drawn on a layer so that Outlined can add the ink edge and shadow around the
  // finished shape.
  CCanvas layer(128, 128);
  // Dark steel, so that it stands apart from the rose's red and gold points, with a white tip.
  layer.Fill({{{64, 6}, {71, 96}, {64, 100}}}, Rgb(70, 96, 130));
  // Both halves meet on x 64 from the tip at y 6 down to y 100, the lighter half on the right.
  layer.Fill({{{64, 6}, {64, 100}, {57, 96}}}, Rgb(30, 44, 70));
  // The white tip covers the first 28 px and is 4.4 px wide at its base.
  layer.Fill({{{64, 6}, {66.2, 34}, {61.8, 34}}}, Rgb(244, 240, 230));
  // The tail, the hub and the hub's dot are centred on the turning point, so moving the pivot
  // means moving all three.
  layer.Fill({TaperedStroke({64, 103}, {64, 124}, 5, 3)}, Rgb(40, 44, 56));
  layer.Fill({Ellipse(64, 103, 9, 9, 40)}, BrassPaint(128));
  layer.Fill({Ellipse(64, 103, 3, 3, 20)}, kInk);
  // The needle gets an ink edge and a 0.35 shadow, then is laid on the empty canvas.
  c.Composite(Outlined(layer, kInk, 0.35), 0, 0);
  return c;
}

void WriteWindRose(const fs::path& data) {
  SaveArt(data, "images/interface/windrose.yor", WindRose());
  SaveArt(data, "images/interface/windrose_kugel.yor", WindBall());
  SaveArt(data, "images/interface/windrosenzeiger.yor", Needle());
  SaveArtText(data, "scripts/Cv2_Windrose_Kugel.anim",
            "# Cv2_Windrose_Kugel: the wind rose's ball (drawn by gen_placeholder_art)\n"
            "image images/interface/windrose_kugel.yor\ndelay 140\nmode loop\ngrid 0 0 16 16 4\n");
}

// --- Experience bar ----------------------------------------------------------------------

CCanvas XpBarSheet() {
  // Rows 0 to 12 hold the bar itself, and four glow frames follow at y 12, 24, 36 and 48, filling
  // the 60 rows.
  CCanvas sheet(64, 60);
  sheet.Fill({Rounded(0, 0, 64, 12, 5)}, [](double, double y) {
    // The bar darkens from top to bottom over its 12 rows.
    return Mix(Rgb(255, 232, 140), Rgb(176, 110, 20), y / 12);
  });
  // A thin light streak runs across the bar's upper part.
  sheet.Fill({Rect(4, 2, 60, 3.5)}, Rgb(255, 255, 240, 0.55));
  for (int f = 0; f < 4; ++f) {
    // Glow opacity rises 0.3, 0.45, 0.6, 0.75 over the frames; with pingpong in the script it
    // rises and then falls.
    const double glow = 0.3 + 0.15 * f;
    CCanvas frame(64, 12);
    frame.Fill({Rounded(0, 0, 64, 12, 5)}, Rgb(255, 246, 190, glow));
    frame.Fill({Rounded(2, 2, 62, 10, 4)}, Rgb(255, 255, 230, glow));
    sheet.Composite(frame, 0, 12 + 12 * f);
  }
  return sheet;
}

void WriteXpBar(const fs::path& data) {
  SaveArt(data, "images/interface/xpbar.yor", XpBarSheet());
  // border 5 equals the bar's corner radius of 5.
  SaveArtText(data, "scripts/Cv2_XpBar.anim",
            "# Cv2_XpBar: the experience bar, stretched to its width (drawn by gen_placeholder_art)\n"
            "image images/interface/xpbar.yor\nborder 5\nframe 0 0 64 12\n");
  // The grid starts at y 12, under the bar, and reads the four glow frames.
  SaveArtText(data, "scripts/Cv2_XpBar_hl.anim",
            "# Cv2_XpBar_hl: the glow beneath a blinking experience bar (drawn by gen_placeholder_art)\n"
            "image images/interface/xpbar.yor\nborder 5\ndelay 120\nmode pingpong\ngrid 0 12 64 12 4 1\n");
}

// --- In-text symbols ---------------------------------------------------------------------

constexpr int kSymbol = 16;

// DrawIconPicture throws for a name missing from the icon table, so every name passed here must be
// a key of that table. The 28 px picture is scaled down to 16.
CCanvas Icon(const char* name) { return DrawIconPicture(name).Scaled(kSymbol, kSymbol); }

// A small symbol drawn at the icons' size (28) and made small like them.
CCanvas Drawn(const std::function<void(CCanvas&)>& draw) {
  // The lambda draws at the icons' scale, so its coordinates are in a 28 px square. Outlining
  // comes before scaling, as it does for the icons, so the edge thins with the picture.
  CCanvas layer(kIconSize, kIconSize);
  draw(layer);
  return Outlined(layer, kInk, 0.45).Scaled(kSymbol, kSymbol);
}

CCanvas SmallFlag(int nation) {
  // A 24 x 14 ink field with the flag scaled to 22 x 12 at (1, 1) leaves a one-pixel ink border
  // all round.
  CCanvas c(24, 14);
  c.Fill({Rect(0, 0, 24, 14)}, kInk);
  c.Composite(NationFlag(nation).Scaled(22, 12), 1, 1);
  return c;
}

// Five pips, the first rank + 1 of them golden.
CCanvas RankPips(int rank) {
  CCanvas c(34, 12);
  for (int i = 0; i < 5; ++i) {
    // The pip centres run 3.5, 10.3, 17.1, 23.9 and 30.7, each pip reaching 3.4 to either side,
    // which fills the 34 px width.
    const double x = 3.5 + i * 6.8;
    const std::vector<SPoint> pip{{x, 1}, {x + 3.4, 6}, {x, 11}, {x - 3.4, 6}};
    // The pip grown by one, in ink and drawn first, gives each diamond its outline.
    c.Fill({Offset(pip, 1)}, kInk);
    // Rank 0 lights one pip and rank 4 lights all five.
    c.Fill({pip}, i <= rank ? Rgb(240, 196, 80) : Rgb(120, 110, 96));
  }
  return c;
}

CCanvas Sign(bool plus) {
  return Drawn([plus](CCanvas& c) {
    // An 18 x 6 bar runs across the middle of the 28 px square. For the plus a matching upright
    // bar is added and both are green; the minus is red.
    c.Fill({Rect(5, 11, 23, 17)}, plus ? Rgb(96, 184, 80) : Rgb(206, 62, 48));
    if (plus) c.Fill({Rect(11, 5, 17, 23)}, Rgb(96, 184, 80));
  });
}

void WriteIntext(const fs::path& data) {
  struct SSymbol {
    const char* key;
    CCanvas picture;
  };
  // Three 16 px coins set 6 px apart on a 28 px canvas: the last coin ends exactly at the right
  // edge.
  auto coins = [] {
    CCanvas c(28, kSymbol);
    for (int i = 0; i < 3; ++i) c.Composite(Icon("Cv2_Icon_Gold"), i * 6, 0);
    return c;
  };
  // Each key names both output files. It is lowercased for the picture and screen file names, and
  // written as it stands inside the screen.
  const SSymbol symbols[] = {
      {"FASS", Icon("Cv2_Icon_InfoFass")},
      {"GOLD", Icon("Cv2_Icon_Gold")},
      {"GOLD_3X", coins()},
      {"NATION_ENGLAND", SmallFlag(0)},
      {"NATION_FRANKREICH", SmallFlag(1)},
      {"NATION_HOLLAND", SmallFlag(2)},
      {"NATION_SPANIEN", SmallFlag(3)},
      {"EINWOHNER", Icon("Cv2_Icon_Mannschaft")},
      {"HAUS", Icon("Cv2_Icon_InfoHaus")},
      {"KANONE", Drawn([](CCanvas& c) {
         c.Fill({TaperedStroke({5, 17}, {25, 9}, 4.2, 2.8)}, Rgb(70, 74, 84));
         c.Fill({Ellipse(9, 20, 5, 5, 24)}, Rgb(120, 76, 40));
         c.Fill({Ellipse(9, 20, 1.6, 1.6, 12)}, kInk);
       })},
      {"SCHIFF", Icon("Cv2_Icon_Schiffsliste")},
      {"CAPTAIN_RANG_0", RankPips(0)},
      {"CAPTAIN_RANG_1", RankPips(1)},
      {"CAPTAIN_RANG_2", RankPips(2)},
      {"CAPTAIN_RANG_3", RankPips(3)},
      {"CAPTAIN_RANG_4", RankPips(4)},
      {"MANN", Icon("Cv2_Icon_InfoKopf")},
      {"PLUS", Sign(true)},
      {"MINUS", Sign(false)},
      {"KNOTEN", Drawn([](CCanvas& c) {
         c.Fill({Ellipse(14, 12, 8, 7, 40)}, Rgb(200, 160, 96));
         c.Erase({Ellipse(14, 12, 4.5, 3.8, 40)});
         c.Fill({Capsule({8, 17}, {3, 25}, 2.2), Capsule({20, 17}, {25, 25}, 2.2)}, Rgb(200, 160, 96));
       })},
      {"FLASCHENPOST", Drawn([](CCanvas& c) {
         c.Fill({Rounded(8, 10, 20, 26, 4), Rect(12, 4, 16, 11)}, Rgb(96, 170, 110, 0.85));
         c.Fill({Rect(11.5, 2, 16.5, 5)}, Rgb(150, 96, 50));
         c.Fill({Rect(11, 13, 17, 22)}, kParchment);
       })},
      {"SCHATZKISTE", Icon("Cv2_Icon_Schatztruhe")},
      {"SCHIFFBRUCH", Drawn([](CCanvas& c) {
         c.Fill({{{3, 18}, {22, 12}, {24, 18}, {8, 24}}}, Rgb(130, 86, 46));
         c.Fill({Capsule({12, 16}, {7, 5}, 1.2)}, Rgb(90, 60, 30));
         c.Fill({Capsule({2, 24}, {12, 24}, 1.4), Capsule({15, 23}, {26, 23}, 1.4)}, Rgb(70, 150, 200));
       })},
      {"TREIBGUT", [] {
         // Built directly at 16 px: the barrel icon, already outlined, is scaled to 12 and raised
         // above two short waves.
         CCanvas c(kSymbol, kSymbol);
         c.Composite(DrawIconPicture("Cv2_Icon_InfoFass").Scaled(12, 12), 2, 0);
         c.Fill({Capsule({1, 13.5}, {7, 13.5}, 1.1), Capsule({9, 14.5}, {15, 14.5}, 1.1)}, Rgb(70, 150, 200));
         return c;
       }()},
      {"MISSION", Icon("Cv2_Icon_Missionen")},
      {"BONUSSHIP", [] {
         // A ten-point star is drawn over the upper right of the ship icon.
         CCanvas c = Icon("Cv2_Icon_Schiffsliste");
         c.Fill({{{12.5, 0}, {13.6, 3}, {16, 3.2}, {14.1, 5}, {14.8, 8}, {12.5, 6.3}, {10.2, 8}, {10.9, 5}, {9, 3.2}, {11.4, 3}}},
                Rgb(250, 210, 80));
         return c;
       }()},
  };
  // For GOLD_3X this writes images/interface/intext/gold_3x.yor and scripts/intext_gold_3x.screen,
  // whose screen and static are both 28 x 16, the picture's own size.
  for (const SSymbol& s : symbols) {
    std::string lower = s.key;
    // Only A to Z are lowered; digits and underscores pass unchanged, and no locale is involved.
    for (char& ch : lower) ch = char(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    const std::string picture = "images/interface/intext/" + lower + ".yor";
    SaveArt(data, picture, s.picture);
    const std::string w = std::to_string(s.picture.Width()), h = std::to_string(s.picture.Height());
    SaveArtText(data, "scripts/intext_" + lower + ".screen",
              "# INTEXT_" + std::string(s.key) + ": an in-text symbol (written by gen_placeholder_art)\n" +
                  "CScreen INTEXT_" + s.key + " 0 0 " + w + " " + h + "\n\tCStatic INTEXT_" + s.key + "_Pic 0 0 " + w +
                  " " + h + " image=" + picture + "\n");
  }
}
}  // namespace

// Makes the flags' drawing reachable from outside this file's unnamed namespace.
CCanvas DrawNationFlag(int nation) { return NationFlag(nation); }

// Each writer makes its own files, and the in-text symbols draw their flags and icons afresh
// rather than reading files, so the order of these calls does not matter.
void WriteControlArt(const fs::path& data) {
  WriteFlags(data);
  WriteHourglass(data);
  WriteWindRose(data);
  WriteXpBar(data);
  WriteIntext(data);
}

void SaveArt(const fs::path& data, const std::string& name, const CCanvas& c) {
  const fs::path path = data / name;
  // Creates any missing folders on the way, then writes the picture with SavePng under the given
  // name, .yor ending included.
  fs::create_directories(path.parent_path());
  c.SavePng(path.string(), true);
}

void SaveArtText(const fs::path& data, const std::string& name, const std::string& text) {
  const fs::path path = data / name;
  fs::create_directories(path.parent_path());
  // Binary mode writes each \n as it is, with no line-end translation.
  std::ofstream(path, std::ios::binary) << text;
}
