// The main menu's pictures: the beam the menu hangs from, the short and the long plank on their
// ropes (four looks each: normal, pressed, highlighted, disabled), the game's title for the
// corner of the menu, and the 36 default logos a player may fly as a flag (96 x 64 bitmaps).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "BitmapFont.h"
#include "Interface.h"
#include "Materials.h"
#include "Pictures.h"
#include "Shapes.h"

namespace {
constexpr int kPlankWidth = 260;
constexpr int kRopeInset = 36;
constexpr int kWoodHeight = 44;

void Rope(CCanvas& c, double x, double top, double bottom) {
  c.Fill({Rect(x - 2.5, top, x + 2.5, bottom)}, Rgb(150, 118, 70));
  // The twist of the strands.
  for (double y = top + 1; y < bottom - 2; y += 5)
    c.Fill({{{x - 2.5, y + 3}, {x + 2.5, y}, {x + 2.5, y + 1.5}, {x - 2.5, y + 4.5}}}, Rgb(96, 70, 38, 0.8));
  c.Fill({Rect(x - 2.5, top, x - 1.5, bottom)}, Rgb(255, 230, 170, 0.25));
}

// One plank: the ropes from the top down into the wood, the board below `woodTop`.
CCanvas Plank(int height, int look) {
  const int woodTop = height - kWoodHeight;
  CCanvas c(kPlankWidth, height);
  const bool disabled = look == 3;
  const double w = kPlankWidth, h = height;
  for (double x : {double(kRopeInset), w - kRopeInset}) Rope(c, x, 0, woodTop + 10);
  const double shade = look == 1 ? -0.25 : look == 2 ? 0.16 : 0;
  const Paint wood = disabled ? Paint([](double, double) { return Rgb(118, 110, 98); }) : WoodPaint(kWood, shade);
  const std::vector<SPoint> outer = Rounded(3, woodTop + 1, w - 3, h - 2, 5);
  c.Fill({Rounded(5, woodTop + 4, w - 1, h, 5)}, Rgb(0, 0, 0, 0.35));
  c.Fill({outer}, wood);
  Band(c, outer, Rounded(5, woodTop + 3, w - 5, h - 4, 4), disabled ? Rgb(70, 66, 60) : Rgb(44, 24, 10));
  c.Fill({Rect(8, woodTop + 4, w - 8, woodTop + 5)}, Rgb(255, 236, 200, look == 2 ? 0.5 : 0.25));
  if (look == 2) Band(c, Rounded(5, woodTop + 3, w - 5, h - 4, 4), Rounded(6.5, woodTop + 4.5, w - 6.5, h - 5.5, 3),
                      Rgb(255, 214, 120, 0.7));
  // The nails that hold the ropes.
  for (double x : {double(kRopeInset), w - kRopeInset}) {
    c.Fill({Ellipse(x + 0.6, woodTop + 9.6, 3.2, 3.2, 20)}, Rgb(0, 0, 0, 0.4));
    c.Fill({Ellipse(x, woodTop + 9, 3.2, 3.2, 20)}, disabled ? Paint([](double, double) { return Rgb(110, 110, 110); })
                                                             : BrassPaint(8));
  }
  return c;
}

CCanvas PlankSheet(int height) {
  CCanvas sheet(kPlankWidth, height * 4);
  for (int look = 0; look < 4; ++look) sheet.Composite(Plank(height, look), 0, look * height);
  return sheet;
}

// The beam above the screen's top edge: only its lower rim and the hooks show while it swings.
CCanvas Beam() {
  CCanvas c(300, 50);
  c.Fill({Rounded(0, 0, 300, 46, 4)}, WoodPaint(kWoodDark, 0));
  Band(c, Rounded(0, 0, 300, 46, 4), Rounded(2, 2, 298, 44, 3), Rgb(30, 16, 6));
  for (double x : {40.0, 150.0, 260.0}) c.Fill({Rect(x - 5, 0, x + 5, 46)}, Rgb(58, 56, 54));
  for (double x : {20.0 + kRopeInset, 20.0 + kPlankWidth - kRopeInset}) {
    c.Fill({Ellipse(x, 44, 5, 5, 24)}, Rgb(52, 50, 48));
    c.Erase({Ellipse(x, 44, 2.5, 2.5, 24)});
  }
  return c;
}

CCanvas Title() {
  const std::string text = "Corvala 2";
  const int scale = 4;
  const int width = CBitmapFont::Width(text) * scale + 8 * scale;
  const int height = CBitmapFont::kRows * scale + 8 * scale + 4;
  CCanvas c(width, height);
  DrawTitle(c, text, width / 2.0, 0, scale);
  // The lettering's outline field leaves a faint haze over the whole picture, unseen on the
  // backdrop's opaque painting but not over the sky: only the outline and shadow stay.
  CCanvas clean(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      SColor p = c.Get(x, y);
      p.a *= Smoothstep(0.2, 0.45, p.a);
      clean.Blend(x, y, p);
    }
  return clean;
}

// The flags: six patterns in six colour sets, a star on each.
struct SFlagColours {
  SColor field, second, charge;
};
const SFlagColours kFlagColours[6] = {
    {Rgb(176, 32, 36), Rgb(240, 232, 214), Rgb(248, 200, 64)},  {Rgb(24, 58, 128), Rgb(240, 232, 214), Rgb(248, 200, 64)},
    {Rgb(22, 104, 58), Rgb(244, 196, 48), Rgb(250, 246, 236)},  {Rgb(24, 22, 26), Rgb(198, 34, 34), Rgb(250, 246, 236)},
    {Rgb(112, 28, 96), Rgb(232, 176, 52), Rgb(250, 246, 236)},  {Rgb(230, 116, 28), Rgb(28, 80, 110), Rgb(250, 246, 236)},
};

std::vector<SPoint> Star(double cx, double cy, double r) {
  std::vector<SPoint> star;
  for (int i = 0; i < 10; ++i) {
    const double a = -kPi / 2 + i * kPi / 5;
    const double radius = i % 2 == 0 ? r : r * 0.42;
    star.push_back({cx + Cos(a) * radius, cy + Sin(a) * radius});
  }
  return star;
}

CCanvas Flag(int index) {
  const double w = 96, h = 64;
  const SFlagColours& col = kFlagColours[index / 6];
  CCanvas c(96, 64, col.field);
  double sx = w / 2, sy = h / 2, sr = 14;
  switch (index % 6) {
    case 0: break;
    case 1:  // a band at the hoist
      c.Fill({Rect(0, 0, 32, h)}, col.second);
      sx = 64;
      break;
    case 2:  // the lower half
      c.Fill({Rect(0, h / 2, w, h)}, col.second);
      sy = 16, sr = 10;
      break;
    case 3:  // a cross set towards the hoist
      c.Fill({Rect(26, 0, 40, h)}, col.second);
      c.Fill({Rect(0, 25, w, 39)}, col.second);
      sx = 33, sy = 32, sr = 6;
      break;
    case 4:  // divided on the diagonal
      c.Fill({{{0, h}, {w, 0}, {w, h}}}, col.second);
      sx = 26, sy = 20, sr = 11;
      break;
    case 5:  // quartered
      c.Fill({Rect(0, 0, w / 2, h / 2)}, col.second);
      c.Fill({Rect(w / 2, h / 2, w, h)}, col.second);
      sr = 11;
      break;
  }
  c.Fill({Star(sx + 0.8, sy + 0.8, sr)}, Rgb(0, 0, 0, 0.3));
  c.Fill({Star(sx, sy, sr)}, col.charge);
  return c;
}

int Channel(double v) { return int(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255.0)); }

// An opaque 24-bit Windows bitmap, rows bottom up.
void SaveBmp(const CCanvas& c, const std::filesystem::path& path) {
  const int w = c.Width(), h = c.Height(), row = (w * 3 + 3) / 4 * 4;
  const uint32_t size = uint32_t(54 + row * h);
  std::vector<uint8_t> bytes(size, 0);
  auto put16 = [&](size_t at, uint32_t v) { bytes[at] = uint8_t(v), bytes[at + 1] = uint8_t(v >> 8); };
  auto put32 = [&](size_t at, uint32_t v) { put16(at, v & 0xFFFF), put16(at + 2, v >> 16); };
  bytes[0] = 'B', bytes[1] = 'M';
  put32(2, size);
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(w));
  put32(22, uint32_t(h));
  put16(26, 1);
  put16(28, 24);
  put32(34, uint32_t(row * h));
  put32(38, 2835);
  put32(42, 2835);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const SColor p = c.Get(x, y);
      uint8_t* out = &bytes[54 + size_t(h - 1 - y) * size_t(row) + size_t(x) * 3];
      out[0] = uint8_t(Channel(p.b)), out[1] = uint8_t(Channel(p.g)), out[2] = uint8_t(Channel(p.r));
    }
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}
}  // namespace

void WriteMainMenuArt(const std::filesystem::path& data) {
  const auto folder = data / "images/interface";
  std::filesystem::create_directories(folder);
  auto save = [&](const char* name, const CCanvas& c) { c.SavePng((folder / name).string(), true); };
  save("menu_board.yor", Beam());
  save("menu_plank_short.yor", PlankSheet(84));
  save("menu_plank_long.yor", PlankSheet(104));
  save("mainmenu_title.yor", Title());
  const auto logos = data / "DefaultLogos";
  std::filesystem::create_directories(logos);
  for (int i = 0; i < 36; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Logo_%02d.bmp", i);
    SaveBmp(Flag(i), logos / name);
  }
}
