#include <algorithm>
#include <cmath>

#include "Pictures.h"
#include "Shapes.h"

namespace {
const SColor kGoldLight = Rgb(255, 226, 138);
const SColor kGold = Rgb(232, 178, 64);
const SColor kGoldDeep = Rgb(176, 112, 28);
const SColor kBrown = Rgb(58, 30, 12);
const SColor kWhite = Rgb(255, 255, 255);
const SColor kBlack = Rgb(0, 0, 0);
const SColor kShadow = Rgb(0, 0, 0, 0.45);

// Gold lit from the top left, as the sun would light a brass pointer.
Paint GoldPaint(double extent) {
  return [extent](double x, double y) {
    double t = (x + y) / (2.0 * extent);
    return t < 0.45 ? Mix(kGoldLight, kGold, t / 0.45) : Mix(kGold, kGoldDeep, (t - 0.45) / 0.55);
  };
}

// A soft shadow of `shape` below and to the right, so the pointer stands off any background.
void DropShadow(CCanvas& canvas, const Path& shape) {
  CCanvas silhouette(canvas.Width(), canvas.Height());
  silhouette.Fill(shape, kBlack);
  CMask mask(canvas.Width(), canvas.Height());
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) mask.Ref(x, y) = silhouette.Get(x - 2, y - 2).a;
  CMask soft = mask.Blurred(1);
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) canvas.Blend(x, y, kShadow, soft.At(x, y));
}

// The hot spot must be solid whatever the anti-aliasing made of the tip.
void SolidTip(CCanvas& canvas, const SColor& color) {
  SColor c = color;
  c.a = 1.0;
  canvas.Blend(0, 0, c, 1.0);
}
}  // namespace

CCanvas DrawArrowPointer(bool plain) {
  // Outline of the arrow; the tip is the corner of the top-left pixel.
  const std::vector<SPoint> outer = {{0, 0},      {0, 23.6},   {5.3, 18.6}, {9.0, 27.4},
                                     {14.3, 25.2}, {10.4, 16.8}, {17.4, 16.8}};
  // The gold inside a brown rim about one and a half pixels wide.
  const std::vector<SPoint> inner = Offset(outer, plain ? -1.5 : -1.6);
  CCanvas canvas(32, 32);
  if (plain) {
    canvas.Fill({outer}, kBlack, false);
    canvas.Fill({inner}, kWhite, false);
    SolidTip(canvas, kBlack);
    return canvas;
  }
  DropShadow(canvas, {outer});
  canvas.Fill({outer}, kBrown);
  canvas.Fill({inner}, GoldPaint(24.0));
  // A thin highlight along the lit left edge.
  canvas.Fill({Capsule({1.9, 4.5}, {1.9, 17.5}, 0.45)}, Rgb(255, 246, 210, 0.75));
  SolidTip(canvas, kBrown);
  return canvas;
}

namespace {
// The pointing hand in its own frame: the index finger points straight up with its tip at the
// origin; the knuckles of the other fingers, the thumb and a cuff lie below it.
struct SHand {
  std::vector<std::vector<SPoint>> skin;     // filled gold
  std::vector<std::vector<SPoint>> cuff;     // filled brown with a gold band
  std::vector<std::vector<SPoint>> creases;  // thin brown lines over the skin
  std::vector<std::vector<SPoint>> band;
};

SHand HandShapes(double outline) {
  const double o = outline;
  SHand h;
  auto capsule = [&](SPoint a, SPoint b, double r) { return Capsule(a, b, r + o); };
  h.skin.push_back(capsule({0, 2.4}, {0, 12.0}, 2.4));                                 // index finger
  h.skin.push_back(capsule({4.6, 12.0}, {4.6, 14.0}, 2.3));                            // middle knuckle
  h.skin.push_back(capsule({8.8, 12.8}, {8.8, 14.6}, 2.2));                            // ring knuckle
  h.skin.push_back(capsule({12.4, 14.2}, {12.4, 15.8}, 1.9));                          // little knuckle
  h.skin.push_back(capsule({-2.0, 17.5}, {-5.6, 13.2}, 2.1));                          // thumb
  h.skin.push_back(Offset({{-2.4, 11.0}, {14.3, 14.0}, {14.0, 21.5}, {-1.8, 22.5}}, o));  // palm
  h.cuff.push_back(Offset({{-1.6, 21.6}, {14.0, 20.5}, {14.8, 26.0}, {-0.6, 27.6}}, o));
  h.band.push_back({{-1.3, 22.0}, {14.1, 20.9}, {14.3, 22.3}, {-1.1, 23.4}});
  h.creases.push_back(Capsule({2.35, 11.2}, {2.45, 14.0}, 0.42));
  h.creases.push_back(Capsule({6.85, 12.1}, {6.75, 14.6}, 0.42));
  h.creases.push_back(Capsule({10.7, 13.4}, {10.6, 15.4}, 0.42));
  h.creases.push_back(Capsule({-0.6, 17.4}, {-2.6, 14.2}, 0.38));
  return h;
}

// Tilts the hand to point up and to the left, then moves it so that the round fingertip
// covers the top-left pixel with as little of it cut off as possible.
constexpr double kTilt = -0.62;
const SPoint kPlacement = {2.15, 2.25};

std::vector<std::vector<SPoint>> Placed(const std::vector<std::vector<SPoint>>& shapes) {
  std::vector<std::vector<SPoint>> out;
  for (const auto& s : shapes) out.push_back(Transformed(s, kTilt, 1.0, kPlacement));
  return out;
}
}  // namespace

CCanvas DrawHandPointer(bool plain) {
  const double outline = plain ? 1.5 : 1.3;
  SHand outer = HandShapes(outline), inner = HandShapes(0.0);
  Path outerSkin = Placed(outer.skin), outerCuff = Placed(outer.cuff);
  Path innerSkin = Placed(inner.skin), innerCuff = Placed(inner.cuff);
  Path creases = Placed(inner.creases), band = Placed(inner.band);
  Path all = outerSkin;
  all.insert(all.end(), outerCuff.begin(), outerCuff.end());

  CCanvas canvas(32, 32);
  if (plain) {
    canvas.Fill(all, kBlack, false);
    canvas.Fill(innerSkin, kWhite, false);
    canvas.Fill(innerCuff, kWhite, false);
    canvas.Fill(band, kBlack, false);
    canvas.Fill(creases, kBlack, false);
    SolidTip(canvas, kBlack);
    return canvas;
  }
  DropShadow(canvas, all);
  canvas.Fill(all, kBrown);
  canvas.Fill(innerSkin, GoldPaint(30.0));
  canvas.Fill(innerCuff, Rgb(96, 52, 22));
  canvas.Fill(band, kGold);
  canvas.Fill(creases, Rgb(120, 66, 20, 0.85));
  SolidTip(canvas, kBrown);
  return canvas;
}

CCanvas DrawCompassIcon() {
  CCanvas canvas(32, 32);
  const double c = 16.0;
  canvas.Fill({Ellipse(c, c, 15.6, 15.6)}, kBrown);
  canvas.Fill({Ellipse(c, c, 14.6, 14.6)}, GoldPaint(32.0));
  canvas.Fill({Ellipse(c, c, 12.6, 12.6)}, kBrown);
  canvas.Fill({Ellipse(c, c, 12.0, 12.0)}, [c](double x, double y) {
    double d = std::sqrt((x - c + 3) * (x - c + 3) + (y - c + 3) * (y - c + 3)) / 17.0;
    return Mix(Rgb(52, 88, 140), Rgb(18, 30, 62), d);
  });
  // Eight points, each split into a lit and a shaded half. The short ones lie underneath.
  auto point = [&](double angle, double length, double waist, SColor lit, SColor shade) {
    SPoint tip = {c + length * Sin(angle), c - length * Cos(angle)};
    SPoint left = {c + waist * Sin(angle - kPi / 4), c - waist * Cos(angle - kPi / 4)};
    SPoint right = {c + waist * Sin(angle + kPi / 4), c - waist * Cos(angle + kPi / 4)};
    canvas.Fill({{{c, c}, left, tip}}, lit);
    canvas.Fill({{{c, c}, tip, right}}, shade);
  };
  for (int i = 0; i < 4; ++i)
    point(kPi / 4 + i * kPi / 2, 8.6, 2.4, Rgb(236, 230, 214), Rgb(150, 142, 124));
  for (int i = 0; i < 4; ++i) {
    bool north = i == 0;
    point(i * kPi / 2, 12.4, 3.3, north ? Rgb(232, 72, 56) : kGoldLight, north ? Rgb(150, 30, 26) : kGoldDeep);
  }
  canvas.Fill({Ellipse(c, c, 1.9, 1.9)}, kBrown);
  canvas.Fill({Ellipse(c, c, 1.1, 1.1)}, kGoldLight);
  return canvas;
}
