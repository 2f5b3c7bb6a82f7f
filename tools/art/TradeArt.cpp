// The trade window's and the transfers' pictures: the large goods pictures shown while the
// mouse is on a goods' symbol, the large pictures of the eight cargo kinds, the small goods and
// cargo symbols (one sheet each, one animation script a symbol), the ship cards' black and blue
// bars, the scripts of the cards' ship symbols and the mark of the goods a town produces.

#include <functional>
#include <string>
#include <vector>

#include "Interface.h"
#include "Shapes.h"

namespace {
namespace fs = std::filesystem;

constexpr int kLarge = 48, kSmall = 28;
constexpr int kMarketGoods = 19;
const SColor kInk = Rgb(30, 18, 8);
const SColor kIron = Rgb(52, 52, 58), kSteel = Rgb(196, 200, 208), kBrass = Rgb(206, 160, 60);
const SColor kWood = Rgb(140, 92, 50), kCloth = Rgb(196, 164, 112), kSkin = Rgb(226, 184, 150);

// The script names of the cargo kinds (cutlasses, muskets, round shot, grapeshot, chain shot,
// cannons, sailors, settlers).
const char* const kCargoNames[8] = {"Entermesser",  "Musketen", "Kanonenkugeln", "Streukugeln",
                                    "Kettenkugeln", "Kanonen",  "Matrosen",      "Siedler"};

void Ball(CCanvas& c, double x, double y, double r) {
  c.Fill({Ellipse(x, y, r, r, 32)}, kIron);
  c.Fill({Ellipse(x - r * 0.35, y - r * 0.35, r * 0.3, r * 0.3, 16)}, Rgb(140, 140, 150));
}

void Person(CCanvas& c, double x, const SColor& shirt, bool striped) {
  c.Fill({Ellipse(x, 13, 5.5, 5.5, 24)}, kSkin);
  c.Fill({Rounded(x - 7, 20, x + 7, 40, 4)}, shirt);
  if (striped)
    for (double y = 24; y < 40; y += 5) c.Fill({Rect(x - 7, y, x + 7, y + 2)}, Rgb(246, 244, 236));
  c.Fill({Rect(x - 5, 40, x - 1, 46), Rect(x + 1, 40, x + 5, 46)}, Rgb(60, 50, 40));
}

CCanvas CargoPicture(int kind) {
  if (kind == 7) return DrawGoodsPicture(19);
  CCanvas c(kLarge, kLarge);
  switch (kind) {
    case 0: {  // a cutlass
      std::vector<SPoint> blade;
      AppendBezier(blade, {12, 38}, {18, 24}, {28, 12}, {40, 6});
      AppendBezier(blade, {40, 6}, {34, 16}, {26, 26}, {17, 40});
      c.Fill({blade}, kSteel);
      c.Fill({Capsule({8, 34}, {20, 44}, 2.2)}, kBrass);
      c.Fill({Capsule({8, 44}, {14, 38}, 2.6)}, kWood);
      break;
    }
    case 1:  // two muskets crossed
      for (int side = 0; side < 2; ++side) {
        const double x0 = side == 0 ? 6 : 42, x1 = side == 0 ? 40 : 8;
        c.Fill({Capsule({x0, 42}, {x1, 6}, 1.6)}, kIron);
        c.Fill({Capsule({x0, 42}, {x0 + (x1 - x0) * 0.35, 42 - 36 * 0.35}, 3.4)}, kWood);
      }
      break;
    case 2:  // a pyramid of round shot
      for (int row = 0; row < 3; ++row)
        for (int i = 0; i <= 2 - row; ++i) Ball(c, 12 + i * 12 + row * 6, 38 - row * 10, 6);
      break;
    case 3:  // grapeshot: small balls round a canvas bag
      c.Fill({Rounded(12, 10, 36, 42, 6)}, kCloth);
      c.Fill({Capsule({12, 14}, {36, 14}, 1.4)}, Rgb(120, 84, 40));
      for (int i = 0; i < 6; ++i) Ball(c, 16 + (i % 3) * 8, 24 + (i / 3) * 9, 3.4);
      break;
    case 4:  // chain shot: two balls on a chain
      for (int i = 0; i < 5; ++i) c.Fill({Ellipse(17 + i * 3.5, 24, 2.2, 1.4, 12)}, Rgb(90, 90, 96));
      Ball(c, 11, 24, 7);
      Ball(c, 37, 24, 7);
      break;
    case 5:  // a cannon on its carriage
      c.Fill({TaperedStroke({8, 26}, {42, 18}, 7, 4.5)}, kIron);
      c.Fill({Ellipse(8, 26, 4, 4, 16)}, Rgb(80, 80, 86));
      c.Fill({Rect(10, 30, 36, 36)}, kWood);
      c.Fill({Ellipse(16, 38, 5, 5, 24), Ellipse(32, 38, 5, 5, 24)}, Rgb(100, 66, 34));
      break;
    default:  // a sailor
      Person(c, 24, Rgb(50, 70, 140), true);
      break;
  }
  return Outlined(c, kInk, 0.35);
}

// A sheet of the pictures in the small size, one row, and a script per picture.
void WriteSmallSymbols(const fs::path& data, const std::string& sheet, int count, const std::function<CCanvas(int)>& draw,
                       const std::function<std::string(int)>& script, const std::string& what) {
  CCanvas c(kSmall * count, kSmall);
  for (int i = 0; i < count; ++i) {
    c.Composite(draw(i).Scaled(kSmall, kSmall), i * kSmall, 0);
    const std::string name = script(i);
    SaveArtText(data, "scripts/" + name + ".anim",
                "# " + name + ": " + what + " (drawn by gen_placeholder_art)\nimage " + sheet + "\nsize 28 28\nframe " +
                    std::to_string(i * kSmall) + " 0 28 28\n");
  }
  SaveArt(data, sheet, c);
}

// The mark of a goods the town produces: a small green disc with a white hammer head.
CCanvas ProductionMark() {
  CCanvas c(10, 10);
  c.Fill({Ellipse(5, 5, 4.5, 4.5, 24)}, Rgb(40, 130, 60));
  c.Fill({Rect(3, 3, 7, 5), Rect(4.5, 5, 5.5, 8)}, Rgb(246, 244, 236));
  return Outlined(c, kInk, 0);
}
}  // namespace

void WriteTradeArt(const fs::path& data) {
  for (int g = 0; g < kMarketGoods; ++g) SaveArt(data, Name("imagesSD/Cv2_Waren_Gross_%02d.yor", g), DrawGoodsPicture(g));
  for (int k = 0; k < 8; ++k) SaveArt(data, Name("imagesSD/Cv2_Fracht_Gross_%02d.yor", k), CargoPicture(k));
  WriteSmallSymbols(
      data, "images/interface/waren_klein.yor", kMarketGoods, [](int g) { return DrawGoodsPicture(g); },
      [](int g) { return Name("Cv2_Waren_Klein_%02d", g); }, "a goods' symbol of the trade window");
  WriteSmallSymbols(
      data, "images/interface/fracht_klein.yor", 8, [](int k) { return CargoPicture(k); },
      [](int k) { return std::string("Cv2_Ware_") + kCargoNames[k] + "_klein"; }, "a cargo symbol of the trade window");
  SaveArt(data, "imagesSD/Cv2_Progress_Small_Schwarz.yor", DrawSmallBar(Rgb(130, 130, 136), Rgb(52, 52, 58), Rgb(16, 16, 20)));
  SaveArt(data, "imagesSD/Cv2_Progress_Small_Blau.yor", DrawSmallBar(Rgb(120, 170, 240), Rgb(40, 90, 200), Rgb(14, 36, 110)));
  SaveArt(data, "images/interface/produktion_punkt.yor", ProductionMark());
  // The convoy head's bars of condition and load.
  SaveArt(data, "images/interface/progress_rot.yor", DrawSmallBar(Rgb(250, 120, 100), Rgb(196, 36, 28), Rgb(110, 14, 10)));
  SaveArt(data, "images/interface/progress_gelb.yor", DrawSmallBar(Rgb(255, 236, 140), Rgb(226, 178, 30), Rgb(130, 92, 8)));
  // The ship cards' symbols are the ship-type icons the shipyard's art writes.
}
