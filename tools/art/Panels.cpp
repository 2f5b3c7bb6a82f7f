// Backgrounds and faces of the interface: a parchment dialog in a wooden frame with brass
// corners, a caption plank, wooden button faces in four looks (normal, pressed, highlighted,
// disabled), round brass tab medallions and the dark wood of panels. The stretchable ones are
// drawn to be cut into nine parts (corners kept, edges and middle stretched).

#include <cmath>
#include <functional>

#include "Interface.h"
#include "Materials.h"
#include "Shapes.h"

namespace {
void Rivet(CCanvas& c, double x, double y, double r) {
  c.Fill({Ellipse(x + 0.8, y + 0.8, r, r, 20)}, Rgb(0, 0, 0, 0.4));
  c.Fill({Ellipse(x, y, r, r, 20)}, [x, y, r](double px, double py) {
    return Mix(kBrassLight, kBrassDark, Smoothstep(-r, r, (px - x) + (py - y)));
  });
}

// A wooden frame of the thickness around an inner fill, with a light and a dark bevel.
void Frame(CCanvas& c, double thickness, const Paint& inner, double radius) {
  const double w = c.Width(), h = c.Height();
  c.Fill({Rounded(0, 0, w, h, radius)}, WoodPaint(kWood, 0));
  Band(c, Rounded(0, 0, w, h, radius), Rounded(1, 1, w - 1, h - 1, radius), Rgb(30, 16, 6));
  c.Fill({Rect(2, 2, w - 2, 3)}, Rgb(255, 230, 180, 0.35));
  c.Fill({Rect(thickness - 2, thickness - 2, w - thickness + 2, h - thickness + 2)}, kBrassDark);
  c.Fill({Rect(thickness - 1, thickness - 1, w - thickness + 1, h - thickness + 1)}, kBrass);
  c.Fill({Rect(thickness, thickness, w - thickness, h - thickness)}, inner);
}

CCanvas DialogBackground() {
  CCanvas c(96, 96);
  Frame(c, 9, ParchmentPaint(96, 96), 6);
  for (double x : {5.0, 91.0})
    for (double y : {5.0, 91.0}) Rivet(c, x, y, 2.6);
  return c;
}

CCanvas PageBackground() {
  CCanvas c(96, 96);
  c.Fill({Rounded(0, 0, 96, 96, 4)}, ParchmentPaint(96, 96));
  Band(c, Rounded(0, 0, 96, 96, 4), Rounded(1.5, 1.5, 94.5, 94.5, 3), kWoodDark);
  return c;
}

CCanvas PanelBackground() {
  CCanvas c(64, 64);
  c.Fill({Rounded(0, 0, 64, 64, 5)}, WoodPaint(kWoodDark, -0.1));
  Band(c, Rounded(0, 0, 64, 64, 5), Rounded(2, 2, 62, 62, 4), BrassPaint(64));
  return c;
}

CCanvas CaptionBar() {
  CCanvas c(96, 30);
  c.Fill({Rounded(0, 0, 96, 30, 8)}, WoodPaint(kWoodDark, 0.05));
  Band(c, Rounded(0, 0, 96, 30, 8), Rounded(2, 2, 94, 28, 7), BrassPaint(48));
  c.Fill({Rect(10, 4, 86, 5)}, Rgb(255, 240, 200, 0.3));
  return c;
}

// The looks of a button face, one row each: normal, pressed, highlighted, disabled.
CCanvas ButtonFaces(int width, int height, double radius) {
  CCanvas sheet(width, height * 4);
  for (int look = 0; look < 4; ++look) {
    CCanvas face(width, height);
    const double w = width, h = height;
    const double shade = look == 1 ? -0.25 : look == 2 ? 0.18 : 0;
    face.Fill({Rounded(0, 0, w, h, radius)}, look == 3 ? Paint([](double, double) { return Rgb(120, 112, 100); })
                                                        : WoodPaint(kWood, shade));
    const Paint rim = look == 3 ? Paint([](double, double) { return Rgb(90, 86, 80); }) : BrassPaint(w);
    Band(face, Rounded(0, 0, w, h, radius), Rounded(2, 2, w - 2, h - 2, std::max(radius - 1.5, 1.0)), rim);
    if (look == 1)
      face.Fill({Rect(3, 3, w - 3, 5)}, Rgb(0, 0, 0, 0.35));
    else
      face.Fill({Rect(4, 3, w - 4, 4)}, Rgb(255, 240, 210, look == 2 ? 0.55 : 0.3));
    sheet.Composite(face, 0, look * height);
  }
  return sheet;
}

// Round brass medallions for the tabs, one row per look.
CCanvas TabMedallions(int size) {
  CCanvas sheet(size, size * 4);
  const double c = size / 2.0, r = size / 2.0 - 1;
  for (int look = 0; look < 4; ++look) {
    CCanvas m(size, size);
    m.Fill({Ellipse(c + 1, c + 1.5, r, r, 48)}, Rgb(0, 0, 0, 0.45));
    const Paint rim = look == 3 ? Paint([](double, double) { return Rgb(128, 124, 116); }) : BrassPaint(size);
    m.Fill({Ellipse(c, c, r, r, 48)}, rim);
    const SColor centre = look == 1 ? Rgb(120, 28, 24) : look == 2 ? Rgb(70, 50, 36) : look == 3 ? Rgb(76, 74, 70) : Rgb(52, 34, 20);
    m.Fill({Ellipse(c, c, r - 4, r - 4, 48)}, [c, r, centre](double, double y) {
      return Mix(Mix(centre, Rgb(255, 255, 255), 0.12), centre, Smoothstep(-r, r, (y - c) * 1.2));
    });
    if (look == 2) Band(m, Ellipse(c, c, r - 4, r - 4, 48), Ellipse(c, c, r - 5.5, r - 5.5, 48), Rgb(255, 230, 150, 0.8));
    sheet.Composite(m, 0, look * size);
  }
  return sheet;
}
// The interface bar: dark planks with a brass rail along the top and rivets at the ends, cut in
// nine parts so it stretches to any width.
CCanvas InterfaceBarBackground() {
  CCanvas c(96, 96);
  c.Fill({Rect(0, 0, 96, 96)}, WoodPaint(kWoodDark, -0.05));
  for (double y : {30.0, 58.0, 86.0}) c.Fill({Rect(0, y, 96, y + 1.2)}, Rgb(20, 10, 4, 0.6));
  c.Fill({Rect(0, 0, 96, 7)}, BrassPaint(96));
  c.Fill({Rect(0, 7, 96, 9)}, Rgb(30, 16, 6, 0.8));
  c.Fill({Rect(0, 1, 96, 2)}, Rgb(255, 240, 200, 0.45));
  for (double x : {12.0, 84.0})
    for (double y : {20.0, 76.0}) Rivet(c, x, y, 2.6);
  return c;
}

// The top menu bar: one dark plank with a brass rail along its lower edge, cut in nine parts.
CCanvas TopBarBackground() {
  CCanvas c(96, 26);
  c.Fill({Rect(0, 0, 96, 26)}, WoodPaint(kWoodDark, -0.05));
  c.Fill({Rect(0, 1, 96, 2)}, Rgb(255, 240, 200, 0.2));
  c.Fill({Rect(0, 19, 96, 20)}, Rgb(30, 16, 6, 0.8));
  c.Fill({Rect(0, 20, 96, 26)}, BrassPaint(96));
  c.Fill({Rect(0, 21, 96, 22)}, Rgb(255, 240, 200, 0.45));
  for (double x : {6.0, 90.0}) Rivet(c, x, 10, 2.2);
  return c;
}

// A recessed well of the bar that a panel sits in: darker, with a shadow inside its top edge.
CCanvas BarWell() {
  CCanvas c(48, 48);
  c.Fill({Rounded(0, 0, 48, 48, 5)}, Rgb(30, 18, 10));
  c.Fill({Rounded(2, 2, 46, 46, 4)}, [](double, double y) { return Mix(Rgb(12, 7, 4), Rgb(46, 30, 18), Smoothstep(2, 18, y)); });
  Band(c, Rounded(0, 0, 48, 48, 5), Rounded(1.5, 1.5, 46.5, 46.5, 4), BrassPaint(48));
  return c;
}
}  // namespace

void WritePanelArt(const std::filesystem::path& data) {
  const auto folder = data / "images/interface";
  std::filesystem::create_directories(folder);
  auto save = [&](const char* name, const CCanvas& c) { c.SavePng((folder / name).string(), true); };
  save("dialog_bg.yor", DialogBackground());
  save("page_bg.yor", PageBackground());
  save("panel_bg.yor", PanelBackground());
  save("caption_bg.yor", CaptionBar());
  save("button.yor", ButtonFaces(120, 30, 6));
  save("button_short.yor", ButtonFaces(48, 34, 6));
  save("tab_button.yor", TabMedallions(44));
  save("interface_bar.yor", InterfaceBarBackground());
  save("top_bar.yor", TopBarBackground());
  save("bar_well.yor", BarWell());
}
