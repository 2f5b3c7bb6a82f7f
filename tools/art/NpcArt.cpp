// The conversation window's pictures: the goods' in-text symbols (the town map's tooltips list a
// town's goods with them), the treasure map of the map pages, the three festival sizes, the
// check box of a loan line, the four nation buttons and the town map's two markers.

#include <string>

#include "Interface.h"
#include "Materials.h"
#include "Shapes.h"

namespace {
namespace fs = std::filesystem;

constexpr int kWareSymbol = 18;
constexpr int kMapWidth = 220, kMapHeight = 150;
constexpr int kFeast = 64;
constexpr int kCheck = 24;
constexpr int kNationWidth = 56, kNationHeight = 32;

const SColor kInk = Rgb(44, 26, 12);
const SColor kRed = Rgb(180, 36, 30);

// Looks stacked in rows: normal, pressed, highlighted, disabled.
CCanvas Stacked(const CCanvas (&looks)[4]) {
  const int w = looks[0].Width(), h = looks[0].Height();
  CCanvas sheet(w, h * 4);
  for (int i = 0; i < 4; ++i) sheet.Composite(looks[i], 0, h * i);
  return sheet;
}

// The treasure map: a coast with palms on parchment, a dotted way and the cross.
CCanvas TreasureMap() {
  CCanvas c(kMapWidth, kMapHeight);
  const std::vector<SPoint> sheet = {{6, 10}, {60, 4}, {130, 9}, {214, 5}, {210, 70}, {216, 144}, {120, 140}, {8, 146}, {12, 80}};
  c.Fill({Offset(sheet, 2.0)}, Rgb(120, 84, 44));
  c.Fill({sheet}, ParchmentPaint(kMapWidth, kMapHeight));
  std::vector<SPoint> island;
  AppendBezier(island, {40, 50}, {70, 20}, {150, 18}, {180, 52});
  AppendBezier(island, {180, 52}, {200, 86}, {160, 124}, {110, 118});
  AppendBezier(island, {110, 118}, {60, 126}, {22, 96}, {40, 50});
  c.Fill({Offset(island, 5.0)}, Rgb(120, 168, 190, 0.55));
  c.Fill({island}, Rgb(214, 190, 130));
  for (SPoint p : {SPoint{70, 52}, SPoint{82, 46}, SPoint{150, 84}}) {
    c.Fill({Capsule({p.x, p.y + 14}, {p.x + 2, p.y}, 1.3)}, Rgb(110, 72, 36));
    c.Fill({Ellipse(p.x + 2, p.y - 1, 7, 2.6, 24), Ellipse(p.x + 4, p.y + 2, 5, 2, 20)}, Rgb(60, 120, 60));
  }
  const SPoint way[] = {{52, 96}, {66, 88}, {80, 90}, {94, 82}, {108, 84}, {120, 76}, {132, 72}};
  for (SPoint p : way) c.Fill({Ellipse(p.x, p.y, 1.8, 1.8, 12)}, kInk);
  c.Fill({Capsule({136, 60}, {150, 74}, 2.4), Capsule({136, 74}, {150, 60}, 2.4)}, kRed);
  // A compass rose in the corner.
  c.Fill({{{188, 112}, {192, 124}, {188, 136}, {184, 124}}, {{176, 124}, {188, 120}, {200, 124}, {188, 128}}}, kInk);
  return c;
}

// A festival: garlands between poles, with more of everything the larger it is.
CCanvas Feast(int size) {
  CCanvas c(kFeast, kFeast);
  c.Fill({Ellipse(32, 56, 28, 6, 48)}, Rgb(120, 160, 80, 0.8));
  const int poles = size + 2;
  const double step = 48.0 / (poles - 1);
  const SColor flags[] = {Rgb(220, 60, 50), Rgb(240, 200, 60), Rgb(60, 130, 200), Rgb(90, 170, 90)};
  for (int i = 0; i < poles; ++i) {
    const double x = 8 + i * step;
    c.Fill({Capsule({x, 56}, {x, 14}, 1.4)}, Rgb(120, 80, 40));
    c.Fill({Ellipse(x, 13, 2.4, 2.4, 16)}, kBrass);
    if (i + 1 == poles) break;
    for (int k = 0; k < 3; ++k) {
      const double fx = x + step * (k + 0.5) / 3, sag = k == 1 ? 4.0 : 2.0;
      c.Fill({{{fx - 3, 18 + sag}, {fx + 3, 18 + sag}, {fx, 26 + sag}}}, flags[(i + k) % 4]);
    }
  }
  // Tables with food, and lanterns for the large one.
  for (int t = 0; t <= size; ++t) {
    const double x = 14 + t * 18;
    c.Fill({Rect(x - 7, 40, x + 7, 43), Rect(x - 6, 43, x - 4, 52), Rect(x + 4, 43, x + 6, 52)}, Rgb(140, 92, 50));
    c.Fill({Ellipse(x, 38, 4, 2.5, 16)}, Rgb(230, 180, 90));
  }
  if (size == 2)
    for (SPoint p : {SPoint{20, 8}, SPoint{44, 6}})
      for (int r = 0; r < 6; ++r) {
        const double a = r * 1.047;
        c.Fill({Capsule(p, {p.x + 6 * Cos(a), p.y + 6 * Sin(a)}, 0.8)}, Rgb(250, 220, 90));
      }
  return Outlined(c, Rgb(40, 24, 10), 0.3);
}

// The check box of a loan line: empty, ticked (its pressed look), lit, dimmed.
CCanvas CheckBox() {
  CCanvas looks[4] = {CCanvas(kCheck, kCheck), CCanvas(kCheck, kCheck), CCanvas(kCheck, kCheck), CCanvas(kCheck, kCheck)};
  for (int i = 0; i < 4; ++i) {
    CCanvas& c = looks[i];
    c.Fill({Rounded(2, 2, 22, 22, 3)}, i == 3 ? Rgb(120, 110, 100) : kBrassDark);
    c.Fill({Rounded(4, 4, 20, 20, 2)}, i == 2 ? Rgb(250, 240, 210) : kParchment);
    if (i == 1) c.Fill({Capsule({7, 12}, {11, 17}, 1.8), Capsule({11, 17}, {18, 6}, 1.8)}, kRed);
  }
  return Stacked(looks);
}

// A nation button: the flag in a frame; the pressed (chosen) look in gold with a tick.
CCanvas NationButton(int nation) {
  const CCanvas flag = DrawNationFlag(nation).Scaled(kNationWidth - 8, kNationHeight - 8);
  CCanvas looks[4] = {CCanvas(kNationWidth, kNationHeight), CCanvas(kNationWidth, kNationHeight),
                      CCanvas(kNationWidth, kNationHeight), CCanvas(kNationWidth, kNationHeight)};
  for (int i = 0; i < 4; ++i) {
    CCanvas& c = looks[i];
    const SColor frame = i == 1 ? Rgb(236, 190, 70) : i == 2 ? kBrassLight : i == 3 ? Rgb(110, 100, 90) : kWoodDark;
    c.Fill({Rounded(0, 0, kNationWidth, kNationHeight, 4)}, frame);
    c.Composite(flag, 4, 4, i == 3 ? 0.45 : 1.0);
    if (i == 1) {
      c.Fill({Ellipse(kNationWidth - 9, 9, 7, 7, 24)}, Rgb(236, 190, 70));
      c.Fill({Capsule({kNationWidth - 13.0, 9}, {kNationWidth - 10.0, 12}, 1.4),
              Capsule({kNationWidth - 10.0, 12}, {kNationWidth - 5.0, 5}, 1.4)},
             kInk);
    }
  }
  return Stacked(looks);
}

// A town on the small map: a dot for every known town, a ring with a flag for the four a
// character names.
CCanvas TownMarker(bool highlighted) {
  const int s = highlighted ? 24 : 10;
  CCanvas looks[4] = {CCanvas(s, s), CCanvas(s, s), CCanvas(s, s), CCanvas(s, s)};
  for (int i = 0; i < 4; ++i) {
    CCanvas& c = looks[i];
    const double m = s / 2.0;
    if (!highlighted) {
      c.Fill({Ellipse(m, m, 4.5, 4.5, 24)}, kInk);
      c.Fill({Ellipse(m, m, 3, 3, 20)}, i == 2 ? Rgb(255, 240, 200) : Rgb(236, 224, 196));
      continue;
    }
    const SColor ring = i == 2 ? Rgb(255, 220, 90) : i == 1 ? Rgb(200, 150, 40) : Rgb(236, 190, 70);
    c.Fill({Ellipse(m, m, 10, 10, 40)}, kInk);
    c.Fill({Ellipse(m, m, 8.5, 8.5, 40)}, ring);
    c.Erase({Ellipse(m, m, 5, 5, 32)});
    c.Fill({Ellipse(m, m, 3, 3, 20)}, kRed);
  }
  return Stacked(looks);
}

std::string Numbered(const char* format, int n) { return Name(format, n); }
}  // namespace

void WriteNpcArt(const fs::path& data) {
  for (int goods = 0; goods < 19; ++goods) {
    const std::string picture = Numbered("images/interface/intext/ware_%02d.yor", goods);
    SaveArt(data, picture, DrawGoodsPicture(goods).Scaled(kWareSymbol, kWareSymbol));
    const std::string key = Numbered("INTEXT_WARE_%02d", goods), size = std::to_string(kWareSymbol);
    SaveArtText(data, "scripts/" + key + "_800x600.screen",
                "# " + key + ": a goods' in-text symbol of the town map (written by gen_placeholder_art)\n" +
                    "CScreen " + key + " 0 0 " + size + " " + size + "\n\tCStatic " + key + "_Pic 0 0 " + size + " " +
                    size + " image=" + picture + "\n");
  }
  SaveArt(data, "images/interface/schatzkarte.yor", TreasureMap());
  SaveArtText(data, "scripts/Cv2_Img_Schatzkarte.anim",
              "# Cv2_Img_Schatzkarte: the treasure map of a conversation page (drawn by gen_placeholder_art)\n"
              "image images/interface/schatzkarte.yor\nsize 220 150\nframe 0 0 220 150\n");
  const char* sizes[3] = {"klein", "mittel", "gross"};
  for (int size = 0; size < 3; ++size) SaveArt(data, std::string("images/interface/fest_") + sizes[size] + ".yor", Feast(size));
  SaveArt(data, "images/interface/haekchen.yor", CheckBox());
  for (int nation = 0; nation < 4; ++nation)
    SaveArt(data, Numbered("images/interface/nation_knopf_%02d.yor", nation), NationButton(nation));
  SaveArt(data, "images/interface/karte_stadt.yor", TownMarker(false));
  SaveArt(data, "images/interface/karte_ziel.yor", TownMarker(true));
}
