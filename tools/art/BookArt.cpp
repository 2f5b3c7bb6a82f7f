// The message book's pictures: the quill that follows the pen (its nib's tip at (20, 34), where
// the book puts the pen) and the ink flourish between two messages; and the goods' middle-sized
// symbols of the town pages (the large ones scaled down), one sheet with a script per goods.

#include <string>

#include "Interface.h"
#include "Shapes.h"

namespace {
constexpr int kQuillSize = 40;
constexpr int kSeparatorWidth = 120, kSeparatorHeight = 10;
constexpr int kMiddleGoods = 32, kGoodsColumns = 5;
const SColor kInk = Rgb(44, 26, 12);

// A goose feather slanting up to the right, its shaft ending in a dark nib at (20, 34).
CCanvas Quill() {
  CCanvas layer(kQuillSize, kQuillSize);
  const SPoint tip{20, 34}, root{25, 25}, end{37, 3};
  // The vane: two curved halves either side of the shaft, wider towards the top.
  std::vector<SPoint> left = {root};
  AppendBezier(left, root, {20, 20}, {24, 6}, end);
  AppendBezier(left, end, {33, 12}, {30, 20}, root);
  std::vector<SPoint> right = {root};
  AppendBezier(right, root, {31, 22}, {38, 12}, end);
  AppendBezier(right, end, {34, 14}, {29, 21}, root);
  layer.Fill({left}, [](double x, double y) { return Mix(Rgb(250, 246, 232), Rgb(214, 204, 180), (x + y) / 70.0); });
  layer.Fill({right}, [](double, double y) { return Mix(Rgb(236, 228, 208), Rgb(196, 184, 160), y / 40.0); });
  // Barbs across the vane.
  for (int i = 0; i < 6; ++i) {
    const double t = 0.15 + 0.13 * i;
    const SPoint on{root.x + (end.x - root.x) * t, root.y + (end.y - root.y) * t};
    layer.Fill({Capsule(on, {on.x - 4.0, on.y - 1.5}, 0.35)}, Rgb(170, 160, 140, 0.7));
  }
  // The shaft and the nib.
  layer.Fill({TaperedStroke(tip, end, 1.3, 0.4)}, Rgb(150, 120, 80));
  layer.Fill({{{tip.x, tip.y}, {tip.x + 2.6, tip.y - 5.5}, {tip.x + 4.2, tip.y - 4.6}}}, kInk);
  return Outlined(layer, Rgb(60, 44, 26), 0.25);
}

// A thin line of ink swelling towards a small diamond in its middle.
CCanvas Separator() {
  CCanvas c(kSeparatorWidth, kSeparatorHeight);
  const double mid = kSeparatorWidth / 2.0, y = kSeparatorHeight / 2.0;
  c.Fill({TaperedStroke({6, y}, {mid - 6, y}, 0.3, 1.0), TaperedStroke({kSeparatorWidth - 6.0, y}, {mid + 6, y}, 0.3, 1.0)},
         kInk);
  c.Fill({{{mid - 5, y}, {mid, y - 3.5}, {mid + 5, y}, {mid, y + 3.5}}}, kInk);
  c.Fill({Ellipse(mid - 9, y, 1.2, 1.2, 12), Ellipse(mid + 9, y, 1.2, 1.2, 12)}, kInk);
  return c;
}
}  // namespace

void WriteBookArt(const std::filesystem::path& data) {
  SaveArt(data, "images/interface/feder.yor", Quill());
  SaveArt(data, "images/interface/trenner.yor", Separator());
  CCanvas sheet(kMiddleGoods * kGoodsColumns, kMiddleGoods * 4);
  for (int goods = 0; goods < 20; ++goods) {
    const int x = goods % kGoodsColumns * kMiddleGoods, y = goods / kGoodsColumns * kMiddleGoods;
    sheet.Composite(DrawGoodsPicture(goods).Scaled(kMiddleGoods, kMiddleGoods), x, y);
    const std::string name = Name("Cv2_Waren_Mittel_%02d", goods);
    SaveArtText(data, "scripts/" + name + ".anim",
                "# " + name + ": a goods symbol of the town pages (drawn by gen_placeholder_art)\n" +
                    "image images/interface/waren_mittel.yor\nsize 32 32\nframe " + std::to_string(x) + " " +
                    std::to_string(y) + " 32 32\n");
  }
  SaveArt(data, "images/interface/waren_mittel.yor", sheet);
}
