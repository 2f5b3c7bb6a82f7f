// The sea chart's marker pictures: the towns in five sizes and the new settlement, each in its
// normal, hover and pressed look; the small goods, event and settler icons of a town's status
// row, the mission marker, the anchor, the frame round an owner's logo, the route's dots and the
// buoy at a route's end.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Interface.h"
#include "Shapes.h"

namespace {
namespace fs = std::filesystem;

// kInk is the outline colour given to every Outlined call in this file; the others are the wall,
// roof, shore and quay colours of the towns.
const SColor kInk = Rgb(44, 30, 18), kWall = Rgb(236, 222, 190), kRoof = Rgb(176, 64, 40);
const SColor kSandShore = Rgb(230, 210, 156), kStone = Rgb(150, 140, 126);

// Draws one house standing on `base`. The roof is a triangle one pixel wider on each side and
// rises w * 0.55 above the wall, which is 3.3 for the width of 6 that Town uses. The door covers
// the middle 30% of the width and the lower 55% of the height.
void House(CCanvas& c, double x, double base, double w, double h, const SColor& wall, const SColor& roof) {
  c.Fill({Rect(x, base - h, x + w, base)}, wall);
  c.Fill({{{x - 1, base - h}, {x + w / 2, base - h - w * 0.55}, {x + w + 1, base - h}}}, roof);
  c.Fill({Rect(x + w * 0.35, base - h * 0.55, x + w * 0.65, base)}, Rgb(90, 60, 36));
}

// A town of `size` (0 smallest to 4 a capital) on its islet; 5 is a new settlement of tents.
// look: 0 normal, 1 hover (lit, with a golden ring), 2 pressed (darker, one pixel down).
CCanvas Town(int size, int look) {
  // The canvas grows 7 wide and 5 high per size: size 0 gives 30 x 24 and size 4 gives 58 x 44.
  // The tents of size 5 reuse the smallest canvas.
  const int w = size == 5 ? 30 : 30 + size * 7, h = size == 5 ? 24 : 24 + size * 5;
  CCanvas layer(w, h);
  // base leaves 6 rows under the town for the shore ellipse; shift moves every shape of the
  // pressed look one pixel down.
  const double cx = w / 2.0, base = h - 6.0, shift = look == 2 ? 1 : 0;
  layer.Fill({Ellipse(cx, base + 1 + shift, w / 2.0 - 2, 4.5)}, kSandShore);
  if (size == 5) {
    // Three tents start at x 6, 13 and 20, each 7 wide, so together they fill x 6 to 27 of the
    // 30-pixel canvas.
    for (int i = 0; i < 3; ++i) {
      const double x = 6 + i * 7;
      layer.Fill({{{x, base + shift}, {x + 3.5, base - 8 + shift}, {x + 7, base + shift}}}, Rgb(226, 214, 182));
    }
    // The pole rises 15 pixels at the centre, and the red flag hangs off its right side.
    layer.Fill({Rect(cx - 0.5, base - 15 + shift, cx + 0.8, base + shift)}, Rgb(90, 60, 36));
    layer.Fill({Rect(cx + 0.8, base - 15 + shift, cx + 7, base - 11 + shift)}, Rgb(200, 40, 40));
  } else {
    // From size 2 up, a stone quay is drawn first so that the houses lie over it.
    if (size >= 2) layer.Fill({Rect(3, base - 4 + shift, w - 3, base + shift)}, kStone);
    const int houses = 2 + size;
    for (int i = 0; i < houses; ++i) {
      // Houses are spread evenly from x 4 to x w - 10, so the last six-wide house ends 4 pixels
      // from the edge. Heights follow 5 + (i * 7 % 5), which gives 5, 7, 9, 6, 8 and 5 for the six
      // houses of size 4.
      const double hw = 6, hx = 4 + i * (w - 14.0) / std::max(1, houses - 1), hh = 5 + (i * 7 % 5);
      House(layer, hx, base - 1 + shift, hw, hh, kWall, kRoof);
    }
    // The church or the governor's tower stands over the roofs.
    const double tx = cx - 2.5, top = base - 14 - size * 3 + shift;
    // The tower rises 3 pixels more per size: for size 4 (h 44, base 38) its top is at 12 and the
    // spire tip at 6.
    layer.Fill({Rect(tx, top, tx + 5, base - 1 + shift)}, Rgb(220, 206, 176));
    layer.Fill({{{tx - 1, top}, {tx + 2.5, top - 6}, {tx + 6, top}}}, Rgb(90, 96, 120));
  }
  // Only the drawn town is outlined; the hover ring and the light or dark washes are laid on after
  // it without an outline.
  CCanvas c = Outlined(layer, kInk, 0.25);
  if (look == 1) {
    CCanvas lit(w, h);
    // The ring is a filled ellipse with a smaller one erased from its middle, leaving a band round
    // the shore. It needs no shift because only the hover look draws it.
    lit.Fill({Ellipse(cx, base + 1, w / 2.0 - 1, 5.5)}, Rgb(255, 220, 90, 0.9));
    lit.Erase({Ellipse(cx, base + 1, w / 2.0 - 3, 4)});
    c.Composite(lit, 0, 0);
    CCanvas glow(w, h);
    // A whitish wash at 0.12 opacity over the whole canvas makes the hovered town look lit.
    glow.Fill({Rect(0, 0, w, h)}, Rgb(255, 250, 220, 0.12));
    c.Composite(glow, 0, 0);
  }
  if (look == 2) {
    CCanvas shade(w, h);
    // The pressed look is the outlined town under black at 0.18 opacity; it returns early and
    // never reaches the plain return.
    shade.Fill({Rect(0, 0, w, h)}, Rgb(0, 0, 0, 0.18));
    CCanvas darker = c;
    darker.Composite(shade, 0, 0);
    return darker;
  }
  return c;
}

// A 14 x 14 badge of one goods: a round tag in its colour with a mark.
CCanvas GoodsIcon(int goods) {
  // There is one colour per goods, so goods must lie in 0 to 18, the range that WriteStatusIcons
  // loops over.
  static const SColor colours[19] = {
      Rgb(210, 180, 90),  Rgb(150, 100, 60), Rgb(240, 240, 230), Rgb(120, 80, 40),  Rgb(180, 40, 50),
      Rgb(110, 70, 40),   Rgb(90, 150, 60),  Rgb(230, 200, 120), Rgb(200, 120, 60), Rgb(120, 120, 130),
      Rgb(240, 170, 40),  Rgb(160, 60, 120), Rgb(70, 110, 170),  Rgb(90, 60, 30),   Rgb(200, 200, 180),
      Rgb(60, 130, 120),  Rgb(170, 140, 100), Rgb(130, 30, 30),  Rgb(230, 120, 150)};
  CCanvas c(14, 14);
  // The tag starts at row 2 so that the tab drawn last, at rows 0.5 to 2.5, sits on its top edge.
  // The two dark bands at rows 5 and 9 form the mark.
  c.Fill({Rounded(1, 2, 13, 13, 3)}, colours[goods]);
  c.Fill({Rect(3, 5, 11, 6)}, Rgb(0, 0, 0, 0.25));
  c.Fill({Rect(3, 9, 11, 10)}, Rgb(0, 0, 0, 0.25));
  c.Fill({Rect(5, 0.5, 9, 2.5)}, Rgb(90, 60, 36));
  return Outlined(c, kInk, 0);
}

// A 16 x 16 disc with a symbol: the town events and the settler states.
CCanvas Badge(const SColor& body, const std::function<void(CCanvas&)>& draw) {
  CCanvas c(16, 16);
  // The disc is drawn first so the symbol from draw lies on top of it, and the outline comes after
  // both.
  c.Fill({Ellipse(8, 8, 7, 7)}, body);
  draw(c);
  return Outlined(c, kInk, 0);
}

void Figure(CCanvas& c, double x, const SColor& colour) {
  c.Fill({Ellipse(x, 5, 1.8, 1.8)}, colour);
  c.Fill({Rounded(x - 2.2, 7, x + 2.2, 13, 1.5)}, colour);
}

// lit only swaps in brighter metal and disc colours. The shape stays the same: a ring with its
// centre erased, a shank, a crossbar and two arms that meet at (10, 16.2).
CCanvas Anchor(bool lit) {
  CCanvas c(20, 20);
  const SColor metal = lit ? Rgb(255, 236, 160) : Rgb(214, 196, 150);
  c.Fill({Ellipse(10, 10, 9.5, 9.5)}, lit ? Rgb(60, 90, 150) : Rgb(40, 60, 100));
  c.Fill({Ellipse(10, 5, 2.2, 2.2)}, metal);
  c.Erase({Ellipse(10, 5, 1, 1)});
  c.Fill({Rect(9.2, 6.5, 10.8, 16)}, metal);
  c.Fill({Rect(6.5, 8, 13.5, 9.4)}, metal);
  c.Fill({Capsule({4.5, 12}, {10, 16.2}, 0.9), Capsule({15.5, 12}, {10, 16.2}, 0.9)}, metal);
  return Outlined(c, kInk, 0);
}

void WriteTowns(const fs::path& data) {
  // Six sizes times three looks give 18 files, and the number passed for each is size + 1.
  const char* looks[3] = {"Normal", "Hover", "Pressed"};
  for (int size = 0; size < 6; ++size)
    for (int look = 0; look < 3; ++look)
      SaveArt(data, Name("imagesSD/Stadt_%02d_", size + 1) + looks[look] + ".yor", Town(size, look));
}

void WriteStatusIcons(const fs::path& data) {
  // The 19 goods icons pass g from 0 up, matching the 19 entries of the colour table in GoodsIcon.
  for (int g = 0; g < 19; ++g) SaveArt(data, Name("imagesSD/Cv2_Waren_Klein_%02d.yor", g), GoodsIcon(g));
  const SColor white = Rgb(250, 246, 236), fire = Rgb(240, 140, 40);
  // The event lambdas capture white and fire by reference, so they may run only while this
  // function runs, as the loop below does.
  const struct {
    const char* file;
    SColor body;
    std::function<void(CCanvas&)> draw;
  } events[9] = {
      {"Seeangriff", Rgb(40, 70, 130), [&](CCanvas& c) {
         c.Fill({{{3, 10}, {13, 10}, {11, 13}, {5, 13}}}, white);
         c.Fill({{{8, 3}, {12, 9}, {8, 9}}}, white);
         c.Fill({Ellipse(12.5, 4.5, 1.6, 1.6)}, fire);
       }},
      {"Landangriff", Rgb(130, 50, 40), [&](CCanvas& c) {
         c.Fill({Capsule({4, 4}, {12, 12}, 1), Capsule({12, 4}, {4, 12}, 1)}, white);
       }},
      {"Seuche", Rgb(90, 120, 50), [&](CCanvas& c) {
         c.Fill({Ellipse(8, 7, 3.5, 3.5)}, white);
         c.Fill({Rect(6, 10, 10, 12.5)}, white);
         c.Erase({Ellipse(6.6, 6.8, 1, 1.1)});
         c.Erase({Ellipse(9.4, 6.8, 1, 1.1)});
       }},
      {"Hungersnot", Rgb(150, 110, 60), [&](CCanvas& c) {
         c.Fill({Ellipse(8, 9, 4.5, 3)}, white);
         c.Erase({Ellipse(8, 8, 3.5, 2.2)});
         c.Fill({Capsule({8, 3}, {8, 6}, 0.6)}, white);
       }},
      {"Goldfund", Rgb(120, 90, 30), [&](CCanvas& c) {
         c.Fill({{{4, 11}, {6, 6}, {10, 6}, {12, 11}}}, Rgb(255, 210, 60));
       }},
      {"Schatzflotte", Rgb(170, 130, 30), [&](CCanvas& c) {
         c.Fill({{{3, 10}, {13, 10}, {11, 13}, {5, 13}}}, white);
         c.Fill({Ellipse(8, 6, 2.8, 2.8)}, Rgb(255, 220, 80));
       }},
      {"Verseuchte_Nahrungsmittel", Rgb(100, 130, 40), [&](CCanvas& c) {
         c.Fill({Ellipse(8, 9, 4, 3.5)}, Rgb(200, 60, 50));
         c.Fill({Ellipse(10, 7, 1.3, 1.3)}, Rgb(120, 160, 40));
       }},
      {"Rattenplage", Rgb(110, 100, 90), [&](CCanvas& c) {
         c.Fill({Ellipse(8, 9, 4, 2.5)}, Rgb(60, 50, 44));
         c.Fill({Ellipse(12, 8, 1.8, 1.5)}, Rgb(60, 50, 44));
         c.Fill({Capsule({4, 9}, {2, 12}, 0.5)}, Rgb(60, 50, 44));
       }},
      {"Sturm", Rgb(70, 80, 100), [&](CCanvas& c) {
         c.Fill({Ellipse(8, 6, 4.5, 2.6)}, white);
         c.Fill({{{8, 8}, {6, 12}, {8, 11}, {7, 14}, {10, 10}, {8, 10.5}}}, Rgb(255, 230, 80));
       }}};
  for (const auto& e : events) SaveArt(data, std::string("imagesSD/Seekarte_Ereignis_") + e.file + ".yor", Badge(e.body, e.draw));
  SaveArt(data, "imagesSD/Seekarte_Siedler_Verfuegbar.yor", Badge(Rgb(60, 130, 60), [](CCanvas& c) {
            Figure(c, 5.5, Rgb(250, 246, 236));
            Figure(c, 10.5, Rgb(250, 246, 236));
          }));
  SaveArt(data, "imagesSD/Seekarte_Siedler_Benoetigt.yor", Badge(Rgb(210, 140, 30), [](CCanvas& c) {
            Figure(c, 6, Rgb(250, 246, 236));
            // The needed badge puts one figure beside a tall bar over a short one.
            c.Fill({Rect(10.5, 3, 12.5, 9.5), Rect(10.5, 11, 12.5, 13)}, Rgb(250, 246, 236));
          }));
  SaveArt(data, "imagesSD/Cv2_Seekarte_feindlich.yor", Badge(Rgb(170, 30, 30), [](CCanvas& c) {
            c.Fill({Capsule({4, 4}, {12, 12}, 1.1), Capsule({12, 4}, {4, 12}, 1.1)}, Rgb(250, 246, 236));
          }));
  SaveArt(data, "imagesSD/Seekarte_Missionsmarker.yor", Badge(Rgb(230, 180, 40), [](CCanvas& c) {
            c.Fill({Rounded(7, 3, 9, 10, 1)}, Rgb(60, 30, 10));
            c.Fill({Ellipse(8, 12.5, 1.2, 1.2)}, Rgb(60, 30, 10));
          }));
  SaveArt(data, "imagesSD/Seekarte_Anker_nr.yor", Anchor(false));
  SaveArt(data, "imagesSD/Seekarte_Anker_hl.yor", Anchor(true));
  SaveArt(data, "imagesSD/Cv2_Symbol_Nation_Spieler.yor", [] {
    CCanvas c(25, 15);
    // Gold fills the whole 25 x 15 and brown covers all but its outer pixel. The erase then leaves
    // a transparent 21 x 11 centre, so only a two-pixel frame of gold and brown is left.
    c.Fill({Rect(0, 0, 25, 15)}, Rgb(200, 160, 70));
    c.Fill({Rect(1, 1, 24, 14)}, Rgb(110, 80, 30));
    c.Erase({Rect(2, 2, 23, 13)});
    return c;
  }());
}

void WriteRoute(const fs::path& data) {
  SaveArt(data, "imagesSD/Cv2_Seekarte_Routenmarker.yor", [] {
    CCanvas c(6, 6);
    // The 6 x 6 route dot is a dark ring at 0.85 opacity round a light centre of radius 1.6.
    c.Fill({Ellipse(3, 3, 2.6, 2.6)}, Rgb(60, 30, 20, 0.85));
    c.Fill({Ellipse(3, 3, 1.6, 1.6)}, Rgb(250, 236, 200));
    return c;
  }());
  // The buoy rocks on the water: eight frames of 20 x 24.
  const int frames = 8;
  // All eight frames sit side by side in one 160 x 24 strip, and frame f is centred at x f * 20 +
  // 10.
  CCanvas buoy(20 * frames, 24);
  for (int f = 0; f < frames; ++f) {
    // bob climbs 0, 0.5, 1, 1.5 over frames 0 to 3, then goes 2, 1.5, 1, 0.5 over frames 4 to 7,
    // so the buoy rises and sinks once across the strip. lean runs from -1.225 at frame 0 to 1.225
    // at frame 7.
    const double x = f * 20 + 10, bob = (f < 4 ? f : frames - f) * 0.5, lean = (f - 3.5) * 0.35;
    // The water ring does not bob, so the body moves against a fixed waterline.
    buoy.Fill({Ellipse(x, 21, 7, 2.2)}, Rgb(230, 240, 255, 0.55));
    buoy.Fill({{{x - 5, 19 - bob}, {x + 5, 19 - bob}, {x + 3 + lean, 9 - bob}, {x - 3 + lean, 9 - bob}}}, Rgb(210, 40, 30));
    buoy.Fill({Rect(x - 4 + lean * 0.5, 13 - bob, x + 4 + lean * 0.5, 15 - bob)}, Rgb(250, 246, 236));
    // The staff top and its lamp lean 1.6 times as far as the body's top, which widens the sway
    // towards the tip.
    buoy.Fill({Capsule({x + lean, 9 - bob}, {x + lean * 1.6, 3 - bob}, 0.7)}, Rgb(60, 40, 30));
    buoy.Fill({Ellipse(x + lean * 1.6, 2.5 - bob, 1.6, 1.6)}, Rgb(255, 220, 90));
  }
  // The whole strip is outlined in one pass; each buoy stays between 3 and 17 of its 20-pixel
  // cell.
  SaveArt(data, "images/seekarte/objekte/boje_ende.yor", Outlined(buoy, kInk, 0));
  // The grid line names 8 cells of 20 x 24 from 0 0, which must agree with frames and the cell
  // size drawn above; if either changes, this text must change with it.
  SaveArtText(data, "scripts/Cv2_Anim_Boje_0020.anim",
              "# The buoy at the end of a route that ends at sea.\nimage images/seekarte/objekte/boje_ende.yor\n"
              "delay 140\nmode pingpong\ngrid 0 0 20 24 8\nstart\n");
}
}  // namespace

// Writes the towns, then the status icons, then the route pictures; each step writes its own files
// and reads none of the others'.
void WriteSeaChartMarkerArt(const fs::path& data) {
  WriteTowns(data);
  WriteStatusIcons(data);
  WriteRoute(data);
}
