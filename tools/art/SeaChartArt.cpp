// The sea chart's placeholder pictures: the landscape decoration (every piece that stands on
// ground brings its own islet or reef, since most of the decoration's places lie at sea), the
// templates of the chart's sea objects, way-point buoy, hideouts and selector, the minimap's
// six marker pictures and the pick list's flags and ship icons, with their animation scripts.

#include <cstdio>
#include <string>
#include <vector>

#include "Interface.h"
#include "Shapes.h"

namespace {
namespace fs = std::filesystem;

const SColor kRock = Rgb(118, 104, 86), kRockDark = Rgb(78, 66, 52), kSand = Rgb(226, 206, 150);
const SColor kLeaf = Rgb(58, 128, 48), kLeafDark = Rgb(34, 86, 30), kTrunk = Rgb(120, 84, 44);
const SColor kFoam = Rgb(250, 252, 255), kInkLine = Rgb(44, 30, 18);

// A flat islet of sand with a darker rim, lying in the lower part of a picture.
void Islet(CCanvas& c, double cx, double cy, double rx, double ry) {
  // A pale, translucent rim 1.5 pixels wider is set slightly lower than the sand, and a darker
  // patch sits a little above the sand's centre.
  c.Fill({Ellipse(cx, cy + 1.5, rx + 1.5, ry + 1.2)}, Rgb(200, 236, 236, 0.8));
  c.Fill({Ellipse(cx, cy, rx, ry)}, kSand);
  c.Fill({Ellipse(cx, cy - ry * 0.2, rx * 0.7, ry * 0.55)}, Rgb(196, 178, 120));
}

// The trunk tapers from the foot up to a crown offset by `lean`. The five fronds fan out at angles
// from 0.1 pi to 0.9 pi. The cosine spreads their tips left and right by up to 0.55 of the height,
// and the sine makes them droop below the crown. Even fronds are dark and odd fronds are light.
void Palm(CCanvas& c, SPoint foot, double height, double lean) {
  const SPoint top{foot.x + lean, foot.y - height};
  c.Fill({TaperedStroke(foot, top, 1.6, 1.0)}, kTrunk);
  for (int k = 0; k < 5; ++k) {
    const double a = kPi * (0.1 + 0.2 * k);
    const SPoint tip{top.x - Cos(a) * height * 0.55, top.y + Sin(a) * height * 0.25 - height * 0.08};
    c.Fill({TaperedStroke(top, tip, 2.2, 0.4)}, k % 2 ? kLeaf : kLeafDark);
  }
}

CCanvas Mountain(int w, int h, unsigned long long seed) {
  CCanvas c(w, h);
  Islet(c, w / 2.0, h - 10, w / 2.0 - 3, 8);
  CRandom random(seed);
  // The ridge starts at the left foot. For each peak it adds a saddle 8 pixels to the left, near
  // 0.45 of the height, then the summit, between 0.12 and 0.32 of the height. It ends at the right
  // foot, so the summits sit at indices 2, 4 and 6.
  std::vector<SPoint> ridge{{4, h - 10.0}};
  const int peaks = 3;
  for (int p = 0; p < peaks; ++p) {
    // Summits are centred at a quarter, a half and three quarters of the width, shifted by up to 4
    // pixels. For a width of 90 that gives 22.5, 45 and 67.5.
    const double x = w * (0.25 + 0.25 * p) + random.Range(-4, 4);
    ridge.push_back({x - 8, h * 0.45 + random.Range(-4, 6)});
    ridge.push_back({x, h * 0.12 + random.Range(0, h * 0.2)});
  }
  ridge.push_back({w - 4.0, h - 10.0});
  // The blend factor grows to the right and upward, since smaller y adds 0.3 of the height above
  // the point. The rock therefore darkens toward the upper right.
  c.Fill({ridge}, [&](double x, double y) { return Mix(kRock, kRockDark, Smoothstep(0, w, x + (h - y) * 0.3)); });
  // Starting at 2 and stepping by 2 visits each summit and skips the saddles and feet. Each summit
  // gets a stroke running 5 left and 10 down.
  for (size_t i = 2; i + 1 < ridge.size(); i += 2)  // snow-free, sunlit ridges
    c.Fill({TaperedStroke(ridge[i], {ridge[i].x - 5, ridge[i].y + 10}, 1.4, 0.5)}, Rgb(168, 154, 132));
  return Outlined(c, kInkLine, 0.2);
}

CCanvas Waterfall() {
  CCanvas c(36, 44);
  Islet(c, 18, 36, 16, 7);
  c.Fill({Rounded(6, 6, 30, 34, 5)}, kRock);
  c.Fill({Rect(15, 4, 22, 34)}, Rgb(190, 226, 246));
  for (int k = 0; k < 4; ++k) c.Fill({Capsule({16.0 + k * 1.7, 8}, {16.0 + k * 1.7, 32}, 0.5)}, kFoam);
  c.Fill({Ellipse(18.5, 35, 7, 2.5)}, kFoam);
  return Outlined(c, kInkLine, 0.2);
}

CCanvas Volcano() {
  CCanvas c(70, 60);
  Islet(c, 35, 50, 32, 8);
  // The cone is a trapezoid with a flat top 14 pixels wide for the crater. Its colour darkens from
  // left to right across the full 70-pixel width.
  c.Fill({{{6, 50}, {28, 14}, {42, 14}, {64, 50}}}, [](double x, double) { return Mix(Rgb(110, 84, 70), Rgb(60, 44, 38), x / 70); });
  c.Fill({Ellipse(35, 14, 7, 2.5)}, Rgb(210, 70, 20));
  c.Fill({TaperedStroke({34, 16}, {30, 34}, 2, 0.6)}, Rgb(220, 96, 30));
  // The three puffs grow by one pixel each while moving 3 up and 3 right.
  for (int k = 0; k < 3; ++k) c.Fill({Ellipse(33 + k * 3, 8 - k * 3, 5 + k, 3 + k)}, Rgb(120, 118, 116, 0.7));
  return Outlined(c, kInkLine, 0.2);
}

CCanvas Village() {
  CCanvas c(56, 40);
  Islet(c, 28, 30, 26, 8);
  for (int k = 0; k < 3; ++k) {
    // The huts stand at x 10, 25 and 40. `(k % 2) * 4` raises the middle hut by 4 pixels. Each
    // roof overhangs its walls by 2 pixels on either side.
    const double x = 10 + k * 15, base = 28 - (k % 2) * 4;
    c.Fill({Rect(x, base - 8, x + 10, base)}, Rgb(150, 112, 70));
    c.Fill({{{x - 2, base - 7}, {x + 5, base - 16}, {x + 12, base - 7}}}, Rgb(196, 164, 90));
  }
  Palm(c, {50, 30}, 16, 3);
  return Outlined(c, kInkLine, 0.2);
}

CCanvas Swamp(unsigned long long seed) {
  CCanvas c(60, 36);
  CRandom random(seed);
  for (int k = 0; k < 7; ++k) {
    // Unlike the other pieces, a swamp gets no islet. Its seven random pools each carry a dark
    // tuft 3 pixels above their centre.
    const double x = random.Range(8, 52), y = random.Range(14, 28);
    c.Fill({Ellipse(x, y, random.Range(5, 9), random.Range(3, 5))}, Rgb(96, 120, 70, 0.9));
    c.Fill({Ellipse(x, y - 3, 4, 3)}, kLeafDark);
  }
  return Outlined(c, Rgb(40, 60, 30), 0.1);
}

// Sheets of animation frames side by side.
CCanvas Smoke(int frames) {
  CCanvas c(24 * frames, 48);
  for (int f = 0; f < frames; ++f)
    for (int k = 0; k < 4; ++k) {
      // The four puffs sit 12 pixels apart in height and climb 3 pixels per frame, wrapping at 48.
      // As a puff rises it grows wider and its opacity falls from 0.8.
      const double rise = (k * 12 + f * 3) % 48;
      c.Fill({Ellipse(f * 24 + 12 + Sin(rise / 8) * 3, 44 - rise, 3 + rise / 10, 2.5 + rise / 12)},
             Rgb(150, 148, 144, 0.8 - rise / 70));
    }
  return c;
}

CCanvas Eagle(int frames) {
  CCanvas c(32 * frames, 20);
  for (int f = 0; f < frames; ++f) {
    // `lift` moves the wing tips by frame: frame 0 gives -5, which raises them because y grows
    // downward; frames 1 and 3 give 0; frame 2 and any later frame give +5.
    const double cx = f * 32 + 16, lift = (f == 1 || f == 3) ? 0 : (f == 0 ? -5 : 5);
    c.Fill({Ellipse(cx, 10, 4, 2.5)}, Rgb(80, 56, 36));
    c.Fill({TaperedStroke({cx - 2, 10}, {cx - 14, 10 + lift}, 2.2, 0.6)}, Rgb(70, 50, 32));
    c.Fill({TaperedStroke({cx + 2, 10}, {cx + 14, 10 + lift}, 2.2, 0.6)}, Rgb(70, 50, 32));
    c.Fill({Ellipse(cx, 7.5, 1.6, 1.6)}, Rgb(240, 236, 226));
  }
  return c;
}

CCanvas PalmIslet(int n) {
  // Size and palm count cycle with n. n = 5 gives a 34 by 40 picture with 3 palms.
  const int w = 30 + n % 4 * 4, h = 32 + n % 3 * 4;
  CCanvas c(w, h);
  Islet(c, w / 2.0, h - 7, w / 2.0 - 2, 5);
  const int palms = 1 + n % 3;
  // With 3 palms the feet sit 7.5 left of the centre, 0.5 left and 6.5 right. Leans alternate with
  // the parity of n + k.
  for (int k = 0; k < palms; ++k) Palm(c, {w / 2.0 + (k - palms / 2.0) * 7 + 3, h - 8.0}, h * 0.55, (n + k) % 2 ? 3 : -3);
  return Outlined(c, kInkLine, 0.2);
}

CCanvas Surf(int n, int frames) {
  CCanvas c(40 * frames, 20);
  for (int f = 0; f < frames; ++f) {
    const double cx = f * 40 + 20;
    // `n % 3` widens the reef by up to 2 pixels, so neighbouring surf pictures differ.
    c.Fill({Ellipse(cx, 12, 12 + n % 3, 3)}, Rgb(150, 136, 110, 0.8));  // the reef
    // The foam spreads 2.5 pixels per frame. `fade` drops its opacity from 0.9 in frame 0 to 0.15
    // in the last of six frames.
    const double spread = 6 + f * 2.5, fade = 1.0 - f / double(frames);
    c.Fill({Ellipse(cx, 11, spread + 4, 2 + f * 0.6)}, Rgb(250, 252, 255, 0.9 * fade));
  }
  return c;
}

// The whale's back rises out of a ring of ripples, blows, and the fluke goes down again.
CCanvas Whale(int frames) {
  const SColor back = Rgb(50, 60, 80);
  CCanvas c(32 * frames, 32);
  for (int f = 0; f < frames; ++f) {
    const double cx = f * 32 + 16;
    // The back rises over frames 0 to 2 at one, two and three thirds, stays up through frame 5,
    // and is gone from frame 6.
    const double rise = f < 3 ? (f + 1) / 3.0 : (f < 6 ? 1.0 : 0.0);
    // The ripple ring's opacity cycles through 0.25, 0.33 and 0.41 with f % 3. Erasing the inner
    // ellipse leaves only the ring.
    c.Fill({Ellipse(cx, 21, 13, 4.5)}, Rgb(250, 252, 255, 0.25 + 0.08 * (f % 3)));
    c.Erase({Ellipse(cx, 21, 11, 3.2)});
    if (rise > 0) {
      c.Fill({Ellipse(cx - 1, 21 - 2 * rise, 10, 1.5 + 2.5 * rise)}, back);
      c.Fill({Ellipse(cx - 4, 19 - 3 * rise, 1, 0.8)}, kFoam);
    }
    // The spout only shows while the back is fully up, in frames 3 to 5. It grows 3 pixels taller
    // per frame and fades as it spreads.
    if (f >= 3 && f < 6) {
      const double h = 5 + (f - 3) * 3;  // the spout climbs and spreads
      c.Fill({TaperedStroke({cx - 4, 17}, {cx - 4, 17 - h}, 0.8, 1.6)}, Rgb(250, 252, 255, 0.9 - (f - 3) * 0.15));
      c.Fill({Ellipse(cx - 4, 16 - h, 2 + (f - 3), 1.5 + (f - 3) * 0.5)}, Rgb(250, 252, 255, 0.8 - (f - 3) * 0.2));
    }
    if (f >= 6) {
      // Frame 6 lifts the fluke 8 pixels and frame 7 only 4, so it sinks over the last two frames.
      const double up = f == 6 ? 8 : 4;  // the fluke, then its last tip
      c.Fill({Rect(cx - 1, 21 - up + 3, cx + 1, 21)}, back);
      c.Fill({{{cx, 21 - up + 3}, {cx + 9, 21 - up - 1}, {cx + 7, 21 - up + 4}, {cx + 1, 21 - up + 5}}}, back);
      c.Fill({{{cx, 21 - up + 3}, {cx - 9, 21 - up - 1}, {cx - 7, 21 - up + 4}, {cx - 1, 21 - up + 5}}}, back);
    }
  }
  return c;
}

// A wave rises, its crest curls over into foam and the foam thins out.
CCanvas Wave(int frames) {
  CCanvas c(30 * frames, 10);
  for (int f = 0; f < frames; ++f) {
    // The crest climbs 1.0, 2.2 and 3.4 pixels over frames 0 to 2 and then stays at 3.4. From
    // frame 3 the opacity falls by 0.18 per frame, to 0.26 in frame 5.
    const double x = f * 30, height = f < 3 ? 1.0 + f * 1.2 : 3.4, fade = f < 3 ? 0.8 : 0.8 - (f - 2) * 0.18;
    c.Fill({TaperedStroke({x + 2, 7}, {x + 15, 7 - height}, 0.6, 1.6), TaperedStroke({x + 15, 7 - height}, {x + 28, 7}, 1.6, 0.6)},
           Rgb(240, 248, 255, fade));
    // The foam appears from frame 3, grows one pixel wider and drifts 2 pixels right in each later
    // frame.
    if (f >= 3) c.Fill({Ellipse(x + 15 + (f - 3) * 2, 6, 2 + f - 3, 1.2)}, Rgb(250, 252, 255, fade));
  }
  return c;
}

CCanvas Lighthouse() {
  CCanvas c(20, 36);
  c.Fill({Ellipse(10, 31, 9.5, 4.5)}, kRock);
  c.Fill({{{3, 30}, {4.5, 5}, {9.5, 5}, {11, 30}}}, Rgb(236, 232, 222));
  // The three red bands climb 7 pixels apart and narrow by 0.4 on each side, following the tower's
  // taper.
  for (int k = 0; k < 3; ++k) c.Fill({Rect(3.5 + k * 0.4, 10 + k * 7, 10.5 - k * 0.4, 13 + k * 7)}, Rgb(190, 40, 32));
  c.Fill({Rect(4, 0, 10, 5)}, Rgb(60, 56, 50));
  c.Fill({Rect(5, 1, 9, 4)}, Rgb(255, 230, 140));
  return Outlined(c, kInkLine, 0.15);
}

CCanvas Fire(int frames) {
  CCanvas c(12 * frames, 22);
  for (int f = 0; f < frames; ++f) {
    // `flick` swings the flame tip between 1 pixel left and 1.5 pixels right, and the tip sinks
    // one pixel per frame.
    const double cx = f * 12 + 6, flick = (f % 2 ? 1.5 : -1.0);
    c.Fill({Ellipse(cx, 20, 6, 3)}, Rgb(255, 200, 80, 0.35));
    c.Fill({{{cx - 3.5, 21}, {cx + flick, 9.0 + f}, {cx + 3.5, 21}}}, Rgb(255, 150, 30));
    c.Fill({{{cx - 2, 21}, {cx + flick * 0.5, 14.0 + f}, {cx + 2, 21}}}, Rgb(255, 236, 120));
  }
  return c;
}

// A small picture of a thing at sea on a disc of paper, for the sea objects' templates.
CCanvas Token(int size, const SColor& body, const std::function<void(CCanvas&)>& draw) {
  // The translucent paper disc stops 1 pixel short of the edge, and the body 2 pixels inside it,
  // leaving a rim. `draw` works in the token's own coordinates and runs before the outline, so its
  // marks get outlined too.
  CCanvas c(size, size);
  c.Fill({Ellipse(size / 2.0, size / 2.0, size / 2.0 - 1, size / 2.0 - 1)}, Rgb(240, 230, 200, 0.85));
  c.Fill({Ellipse(size / 2.0, size / 2.0, size / 2.0 - 3, size / 2.0 - 3)}, body);
  draw(c);
  return Outlined(c, kInkLine, 0.2);
}

CCanvas Rhombus(int size, bool ring) {
  CCanvas c(size, size);
  const double h = size / 2.0;
  c.Fill({{{h, 0}, {double(size), h}, {h, double(size)}, {0, h}}}, Rgb(255, 255, 255));
  // The erased diamond is inset by 2 pixels, so the highlighted marker is a diamond outline.
  if (ring) c.Erase({{{h, 2}, {size - 2.0, h}, {h, size - 2.0}, {2, h}}});
  return c;
}

// Writes a short script: a comment line, then the image, frame delay, mode and a grid of `frames`
// cells, each w by h. The w and h passed in must equal the frame size the drawing function used;
// Smoke's scripts, for example, get 24 by 48. Text longer than 511 characters is cut off by
// snprintf.
void SaveAnim(const fs::path& data, const std::string& script, const std::string& picture, const std::string& what,
              int w, int h, int frames, int delay, const char* mode) {
  char text[512];
  std::snprintf(text, sizeof text, "# %s\nimage %s\ndelay %d\nmode %s\ngrid 0 0 %d %d %d\nstart\n", what.c_str(),
                picture.c_str(), delay, mode, w, h, frames);
  SaveArtText(data, script, text);
}
}  // namespace

void WriteSeaChartArt(const fs::path& data) {
  const std::string dir = "images/seekarte/deko/";
  SaveArt(data, dir + "berg01.yor", Mountain(90, 70, 3));
  SaveArt(data, dir + "berg02.yor", Mountain(80, 64, 8));
  SaveArt(data, dir + "wasserfall.yor", Waterfall());
  SaveArt(data, dir + "vulkan.yor", Volcano());
  SaveArt(data, dir + "indianerdorf.yor", Village());
  SaveArt(data, dir + "sumpf00.yor", Swamp(5));
  SaveArt(data, dir + "sumpf01.yor", Swamp(12));
  SaveArt(data, dir + "rauch.yor", Smoke(6));
  SaveAnim(data, "scripts/Cv2_Seekarte_Rauch.anim", dir + "rauch.yor", "Smoke rising from a fire.", 24, 48, 6, 160, "loop");
  SaveArt(data, dir + "adler.yor", Eagle(4));
  SaveAnim(data, "scripts/Cv2_Seekarte_Adler.anim", dir + "adler.yor", "An eagle beating its wings.", 32, 20, 4, 140, "loop");
  // Thirteen islets, from palme00 to palme12, each differ through PalmIslet's cycles.
  for (int n = 0; n < 13; ++n) SaveArt(data, dir + Name("palme%02d.yor", n), PalmIslet(n));
  for (int n = 0; n < 7; ++n) {
    // Each surf picture gets a script that points at the same file name.
    SaveArt(data, dir + Name("gischt%02d.yor", n), Surf(n, 6));
    SaveAnim(data, Name("scripts/Cv2_Seekarte_Gischt%02d.anim", n), dir + Name("gischt%02d.yor", n),
             "Surf breaking over a reef, once a run.", 40, 20, 6, 120, "once");
  }
  SaveArt(data, dir + "leuchtturm.yor", Lighthouse());
  SaveArt(data, dir + "feuer.yor", Fire(4));
  SaveAnim(data, "scripts/Cv2_Seekarte_Feuer.anim", dir + "feuer.yor", "The lighthouse's fire.", 12, 22, 4, 110, "loop");

  // The templates of the sea objects and markers.
  const std::string obj = "images/seekarte/objekte/";
  SaveArt(data, obj + "pirat.yor", Token(28, Rgb(40, 36, 34), [](CCanvas& c) {
            c.Fill({Ellipse(14, 12, 5, 4.5)}, Rgb(240, 236, 226));
            c.Fill({Capsule({9, 19}, {19, 23}, 1.2), Capsule({19, 19}, {9, 23}, 1.2)}, Rgb(240, 236, 226));
          }));
  // Whale(8) yields exactly the eight frames the script below declares, and Whale's phases are
  // laid out for that count.
  SaveArt(data, obj + "wal.yor", Whale(8));
  SaveAnim(data, "scripts/Cv2_Seekarte_Wal.anim", obj + "wal.yor", "A whale surfaces, blows and dives, once.", 32, 32, 8,
           220, "once");
  SaveArt(data, obj + "seeschlacht.yor", Token(32, Rgb(110, 90, 70), [](CCanvas& c) {
            c.Fill({Capsule({9, 9}, {23, 23}, 1.6), Capsule({23, 9}, {9, 23}, 1.6)}, Rgb(230, 220, 200));
            c.Fill({Ellipse(16, 16, 4, 4)}, Rgb(240, 140, 40));
          }));
  SaveArt(data, obj + "welle.yor", Wave(6));
  SaveAnim(data, "scripts/Cv2_Seekarte_Welle.anim", obj + "welle.yor", "A wave crests and breaks, once.", 30, 10, 6, 170,
           "once");
  // The five finds share one inner mark and differ only in file name and body colour.
  const struct {
    const char* file;
    SColor body;
  } finds[5] = {{"schiffbruechiger.yor", Rgb(200, 150, 100)}, {"treibgut.yor", Rgb(140, 100, 60)},
                {"flasche.yor", Rgb(80, 150, 90)},          {"schatz.yor", Rgb(210, 170, 40)},
                {"artefakt.yor", Rgb(150, 80, 170)}};
  for (const auto& f : finds)
    SaveArt(data, obj + f.file, Token(24, f.body, [](CCanvas& c) { c.Fill({Ellipse(12, 12, 3, 3)}, kFoam); }));
  // The lambda is called at once. Over six frames the ring widens by 1.5 pixels per frame and
  // fades, while the red cross stays the same.
  SaveArt(data, obj + "boje.yor", [] {
    CCanvas c(32 * 6, 32);
    for (int f = 0; f < 6; ++f) {
      const double cx = f * 32 + 16, r = 4 + f * 1.5;
      c.Fill({Ellipse(cx, 16, r + 1.2, r + 1.2)}, Rgb(250, 250, 250, 0.9 - f * 0.12));
      c.Erase({Ellipse(cx, 16, r, r)});
      c.Fill({Capsule({cx - 6, 10}, {cx + 6, 22}, 2), Capsule({cx + 6, 10}, {cx - 6, 22}, 2)}, Rgb(180, 30, 24));
    }
    return c;
  }());
  SaveAnim(data, "scripts/Cv2_Seekarte_Boje.anim", obj + "boje.yor", "A way-point cross set on the chart.", 32, 32, 6, 80,
           "once");
  SaveArt(data, obj + "versteck_klein.yor", Token(24, Rgb(60, 40, 30), [](CCanvas&) {}));
  SaveArt(data, obj + "versteck_gross.yor", Token(36, Rgb(50, 34, 26), [](CCanvas& c) {
            c.Fill({Ellipse(18, 15, 7, 6)}, Rgb(240, 236, 226));
            c.Fill({Capsule({11, 25}, {25, 29}, 1.5), Capsule({25, 25}, {11, 29}, 1.5)}, Rgb(240, 236, 226));
          }));
  SaveArt(data, obj + "selektor.yor", [] {
    CCanvas c(64, 64);
    c.Fill({Ellipse(32, 32, 30, 20)}, Rgb(255, 240, 120));
    // Erasing the inner ellipse leaves a ring 3 pixels thick at the sides and 2.5 at the top and
    // bottom.
    c.Erase({Ellipse(32, 32, 27, 17.5)});
    return c;
  }());

  // The minimap's markers: white shapes tinted when drawn.
  SaveArt(data, "imagesSD/Cv2_Minimap_Raute.yor", Rhombus(9, false));
  SaveArt(data, "imagesSD/Cv2_Minimap_Raute_Hl.yor", Rhombus(9, true));
  SaveArt(data, "imagesSD/Cv2_Minimap_Raute_klein.yor", Rhombus(7, false));
  SaveArt(data, "imagesSD/Cv2_Minimap_Raute_klein_hl.yor", Rhombus(7, true));
  SaveArt(data, "imagesSD/Cv2_Minimap_Kreuz.yor", [] {
    CCanvas c(9, 9);
    c.Fill({Rect(3.5, 1, 5.5, 8), Rect(1, 3.5, 8, 5.5)}, Rgb(255, 255, 255));
    return c;
  }());
  SaveArt(data, "imagesSD/Cv2_Symbol_Lagerhaus_AH.yor", [] {
    CCanvas c(9, 9);
    c.Fill({Rect(1, 4, 8, 8)}, Rgb(230, 220, 190));
    c.Fill({{{0.5, 4.5}, {4.5, 0.5}, {8.5, 4.5}}}, Rgb(170, 60, 40));
    return Outlined(c, kInkLine, 0);
  }());

  // The pick list's flags and ship icons.
  const SColor flags[7] = {Rgb(200, 30, 40), Rgb(40, 70, 190), Rgb(240, 120, 30), Rgb(230, 190, 40),
                           Rgb(60, 110, 230), Rgb(220, 40, 40), Rgb(20, 20, 20)};
  // The names pair with `flags` by index, so entry 6 is the one that gets the pale disc at 880.
  const char* flagFiles[7] = {"Cv2_Seekarte_SchiffInfo_England", "Cv2_Seekarte_SchiffInfo_Frankreich",
                              "Cv2_Seekarte_SchiffInfo_Holland", "Cv2_Seekarte_SchiffInfo_Spanien",
                              "Seekarte_Schiff_Flagge_Blau",     "Seekarte_Schiff_Flagge_Rot",
                              "Cv2_Seekarte_SchiffInfo_Pirat"};
  for (int k = 0; k < 7; ++k) {
    CCanvas c(14, 14);
    c.Fill({Rect(1, 1, 2.5, 13)}, Rgb(90, 70, 50));
    c.Fill({Rect(2.5, 2, 13, 9)}, flags[k]);
    if (k == 6) c.Fill({Ellipse(7.5, 5.5, 2, 2)}, Rgb(240, 236, 226));
    SaveArt(data, std::string("imagesSD/") + flagFiles[k] + ".yor", c);
  }
  for (int n = 1; n <= 10; ++n) {
    CCanvas c(14, 14);
    // The hull grows by half a pixel per ship, from 7.5 pixels for n = 1 to 12 for n = 10.
    const double len = 7 + n * 0.5;
    std::vector<SPoint> hull{{7 - len / 2, 8}, {7 + len / 2, 8}, {7 + len / 2 - 2, 12}, {7 - len / 2 + 2, 12}};
    c.Fill({hull}, Rgb(120, 80, 44));
    // Ships 1 to 4 get one mast, 5 to 8 get two and 9 to 10 get three. The masts are centred 3.5
    // pixels apart, so three masts stand at x 3.5, 7 and 10.5.
    const int masts = 1 + (n - 1) / 4;
    for (int m = 0; m < masts; ++m) {
      const double x = 7 + (m - (masts - 1) / 2.0) * 3.5;
      c.Fill({{{x, 1.5}, {x + 2.8, 7.5}, {x, 7.5}}}, Rgb(246, 240, 224));
    }
    SaveArt(data, Name("imagesSD/Seekarte_Schiff_%02d_Icn.yor", n), Outlined(c, kInkLine, 0));
  }
}
