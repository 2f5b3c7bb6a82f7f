// The trade routes page's pictures: the cargo warning, a barrel under an amber triangle with
// an exclamation mark, drawn large for the page's lower part.

#include "Interface.h"
#include "Shapes.h"

namespace {
CCanvas CargoWarning() {
  constexpr int kSize = 56;
  CCanvas layer(kSize, kSize);
  // The barrel behind, left of the triangle.
  std::vector<SPoint> barrel;
  AppendBezier(barrel, {8, 22}, {3, 31}, {3, 42}, {8, 51});
  barrel.push_back({28, 51});
  AppendBezier(barrel, {28, 51}, {33, 42}, {33, 31}, {28, 22});
  layer.Fill({barrel}, Rgb(150, 98, 52));
  for (double y : {27.0, 46.0}) layer.Fill({Rect(5, y - 1.4, 31, y + 1.4)}, Rgb(70, 70, 76));
  for (double x : {12.0, 18.0, 24.0}) layer.Fill({Rect(x - 0.5, 23, x + 0.5, 50)}, Rgb(112, 70, 34));
  // The triangle, rounded at its corners.
  const std::vector<SPoint> outer = {{36, 4}, {54, 50}, {18, 50}};
  layer.Fill({Offset(outer, 2.0)}, Rgb(60, 30, 10));
  layer.Fill({outer}, [](double, double y) { return Mix(Rgb(255, 214, 90), Rgb(232, 150, 30), y / 56.0); });
  layer.Fill({Capsule({36, 18}, {36, 35}, 3.0)}, Rgb(60, 30, 10));
  layer.Fill({Ellipse(36, 43, 3.2, 3.2, 24)}, Rgb(60, 30, 10));
  return Outlined(layer, Rgb(40, 24, 10), 0.35);
}
}  // namespace

void WriteRouteArt(const std::filesystem::path& data) { SaveArt(data, "images/interface/warnung.yor", CargoWarning()); }
