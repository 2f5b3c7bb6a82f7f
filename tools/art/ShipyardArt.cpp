// The shipyard's symbols on its information pages: a hull at the waterline with a shallow and a
// deep keel (the draught), one to four masts, a heart (the ship's condition) and a heart on a
// shield (a new ship's hull).

#include "Interface.h"
#include "Shapes.h"

namespace {
// Every shipyard symbol is drawn on a square canvas of this size.
constexpr int kSize = 28;
const SColor kHull = Rgb(150, 98, 52);
const SColor kSea = Rgb(70, 140, 170);
const SColor kInk = Rgb(44, 26, 12);
const SColor kCanvas = Rgb(246, 240, 224);

CCanvas Draught(bool deep) {
  CCanvas layer(kSize, kSize);
  layer.Fill({Rect(1, 15, 27, 27)}, Mix(kSea, Rgb(255, 255, 255), 0.15));
  // The hull's top is at row 9 and the waterline at 15, so the shallow keel reaches 4 rows below
  // the water and the deep keel 10.
  const double keel = deep ? 25 : 19;
  layer.Fill({{{3, 9}, {25, 9}, {21, keel}, {7, keel}}}, kHull);
  // The waterline band is drawn after the hull so that it crosses it.
  layer.Fill({Rect(1, 14.4, 27, 15.6)}, Rgb(30, 70, 100));
  return Outlined(layer, kInk, 0.3);
}

CCanvas Masts(int count) {
  CCanvas layer(kSize, kSize);
  layer.Fill({{{2, 20}, {26, 20}, {23, 26}, {5, 26}}}, kHull);
  for (int m = 0; m < count; ++m) {
    // Masts spread evenly from x 5 to 23; three masts stand at 5, 14 and 23. A single mast stands
    // at 14, which also keeps count - 1 from being zero.
    const double x = count == 1 ? 14 : 5 + 18.0 * m / (count - 1);
    layer.Fill({Rect(x - 0.7, 2, x + 0.7, 20)}, kInk);
    layer.Fill({Rounded(x - 3.2, 4, x + 3.2, 15, 1.2)}, kCanvas);
  }
  return Outlined(layer, kInk, 0.3);
}

std::vector<SPoint> Heart(double cx, double cy, double k) {
  // AppendBezier leaves out each curve's first point, so the bottom tip is pushed by hand. The
  // curves run up the left lobe to the notch at cy - 4k and back down the right lobe.
  std::vector<SPoint> heart{{cx, cy + 9 * k}};
  AppendBezier(heart, {cx, cy + 9 * k}, {cx - 12 * k, cy + 1 * k}, {cx - 8 * k, cy - 9 * k}, {cx, cy - 4 * k});
  AppendBezier(heart, {cx, cy - 4 * k}, {cx + 8 * k, cy - 9 * k}, {cx + 12 * k, cy + 1 * k}, {cx, cy + 9 * k});
  return heart;
}

CCanvas HeartSymbol(bool shield) {
  CCanvas layer(kSize, kSize);
  if (shield) {
    std::vector<SPoint> outline{{4, 3}, {24, 3}};
    AppendBezier(outline, {24, 3}, {24, 16}, {20, 22}, {14, 26});
    AppendBezier(outline, {14, 26}, {8, 22}, {4, 16}, {4, 3});
    layer.Fill({outline}, Rgb(150, 178, 204));
  }
  // Inside the shield the heart shrinks to 0.75 and moves up a row, clear of the shield's point at
  // (14, 26).
  const double k = shield ? 0.75 : 1.0;
  // The colour depends only on y: it is mixed by y / kSize, from 0 at the top row to 1 at the
  // bottom.
  layer.Fill({Heart(14, shield ? 13 : 14, k)}, [](double, double y) { return Mix(Rgb(236, 96, 80), Rgb(170, 30, 30), y / kSize); });
  return Outlined(layer, kInk, 0.3);
}
}  // namespace

void WriteShipyardArt(const std::filesystem::path& data) {
  SaveArt(data, "images/interface/werft/tiefgang_flach.yor", Draught(false));
  SaveArt(data, "images/interface/werft/tiefgang_tief.yor", Draught(true));
  for (int n = 1; n <= 4; ++n) SaveArt(data, Name("images/interface/werft/masten_%d.yor", n), Masts(n));
  SaveArt(data, "images/interface/werft/herz.yor", HeartSymbol(false));
  SaveArt(data, "images/interface/werft/herz_schild.yor", HeartSymbol(true));
}
