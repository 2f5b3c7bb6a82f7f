// The pictures of the player's questions: the large goods symbols of the battle-end loot dialog
// (one sheet, one animation script per goods), the 20 artifacts of the artifact display and the
// grave of a fallen unit in the land battle's bar.

#include <cstdio>
#include <functional>
#include <string>

#include "Interface.h"
#include "Materials.h"
#include "PixelFont.h"
#include "Shapes.h"

namespace {
namespace fs = std::filesystem;

// Goods pictures are 48-pixel squares laid five to a row, so the 20 goods fill the four rows of
// the sheet built in WriteQuestionArt.
constexpr int kGoodsSize = 48, kGoodsColumns = 5;
constexpr int kArtifactSize = 128;
const SColor kInk = Rgb(44, 26, 12);

// The format must take exactly one int. snprintf cuts off any result longer than 127 characters.
std::string Numbered(const char* format, int n) {
  char text[128];
  std::snprintf(text, sizeof text, format, n);
  return text;
}

// Chooses which branch of GoodsPicture draws the container. The goods' own colour and label are
// then placed on it.
enum class EPack { kSack, kBarrel, kCrate, kLogs, kCoil, kPeople, kBricks };

struct SGoodsLook {
  EPack pack;
  SColor mark;       // the goods' own colour on its pack
  // The label is drawn with CPixelFont, which throws on a letter it lacks. Every label in kGoods
  // uses only letters that the font's table holds.
  const char* label;  // two letters on the pack
};

// By goods id: wheat, fruit, wood, bricks, corn, sugar, cotton, hemp, meat, clothing, ropes,
// rum, coffee, cocoa, dyes, tobacco, spices, wine, tools, settlers.
const SGoodsLook kGoods[20] = {
    {EPack::kSack, Rgb(224, 190, 90), "WH"},   {EPack::kCrate, Rgb(230, 120, 50), "FR"},
    {EPack::kLogs, Rgb(150, 100, 56), "WO"},   {EPack::kBricks, Rgb(182, 78, 52), "BR"},
    {EPack::kSack, Rgb(240, 210, 60), "CO"},   {EPack::kSack, Rgb(246, 244, 236), "SU"},
    {EPack::kSack, Rgb(250, 250, 250), "CT"},  {EPack::kCoil, Rgb(170, 150, 90), "HE"},
    {EPack::kBarrel, Rgb(190, 70, 70), "ME"},  {EPack::kCrate, Rgb(90, 110, 170), "CL"},
    {EPack::kCoil, Rgb(200, 170, 110), "RO"},  {EPack::kBarrel, Rgb(150, 86, 40), "RU"},
    {EPack::kSack, Rgb(96, 60, 36), "CF"},     {EPack::kSack, Rgb(120, 70, 46), "CC"},
    {EPack::kBarrel, Rgb(170, 60, 150), "DE"}, {EPack::kSack, Rgb(140, 110, 50), "TO"},
    {EPack::kSack, Rgb(200, 90, 40), "SP"},    {EPack::kBarrel, Rgb(120, 30, 60), "WI"},
    {EPack::kCrate, Rgb(120, 124, 132), "TL"}, {EPack::kPeople, Rgb(70, 110, 170), "SE"},
};

// Centres the text on (cx, cy). At scale 1.4 the seven rows stand 9.8 pixels tall, so the top sits
// at cy - 4.9. "WH" measures 15, so its left edge is at cx - 7.5.
void Label(CCanvas& c, const char* text, double cx, double cy, const SColor& colour) {
  const double scale = 1.4;
  const double w = CPixelFont::Width(text, scale);
  c.Fill(CPixelFont::Glyphs(text, cx - w / 2, cy - CPixelFont::kHeight * scale / 2, scale), colour, false);
}

// Each branch fills its shapes in order, so later fills cover earlier ones: the coloured panel
// goes over the container and the label goes last. The finished picture then gets one dark brown
// Outlined pass.
CCanvas GoodsPicture(const SGoodsLook& look) {
  CCanvas c(kGoodsSize, kGoodsSize);
  const SColor burlap = Rgb(196, 164, 112), stave = Rgb(150, 98, 52), board = Rgb(176, 128, 72);
  switch (look.pack) {
    // The three curves run from the neck's left corner (14, 12) down the left bulge, across the
    // bottom and up the right bulge to (34, 12).
    case EPack::kSack: {
      std::vector<SPoint> sack;
      AppendBezier(sack, {14, 12}, {4, 22}, {4, 40}, {14, 43});
      AppendBezier(sack, {14, 43}, {22, 45}, {28, 45}, {34, 43});
      AppendBezier(sack, {34, 43}, {44, 40}, {44, 22}, {34, 12});
      c.Fill({sack}, burlap);
      // The tied top is drawn in the goods' colour, and the tie across the neck comes after it so
      // it shows above it.
      c.Fill({Ellipse(24, 10, 9, 5, 32)}, look.mark);
      c.Fill({Capsule({15, 13}, {33, 13}, 1.6)}, Rgb(120, 84, 40));
      // The panel spans y 24 to 36, so a label centred at y 30 sits in its middle.
      c.Fill({Rounded(12, 24, 36, 36, 3)}, look.mark);
      Label(c, look.label, 24, 30, kInk);
      break;
    }
    // The left bulge ends at (36, 42) by way of a straight bottom edge, and the right bulge climbs
    // back to (36, 6).
    case EPack::kBarrel: {
      std::vector<SPoint> barrel;
      AppendBezier(barrel, {12, 6}, {6, 18}, {6, 30}, {12, 42});
      barrel.push_back({36, 42});
      AppendBezier(barrel, {36, 42}, {42, 30}, {42, 18}, {36, 6});
      c.Fill({barrel}, stave);
      // Two hoops, each three pixels tall, reach from x 8 to 40, wider than the staves at their
      // narrowest.
      for (double y : {12.0, 36.0}) c.Fill({Rect(8, y - 1.5, 40, y + 1.5)}, Rgb(70, 70, 76));
      c.Fill({Rounded(13, 18, 35, 30, 3)}, look.mark);
      Label(c, look.label, 24, 24, Rgb(250, 244, 230));
      break;
    }
    case EPack::kCrate:
      c.Fill({Rect(6, 10, 42, 42)}, board);
      // Four strips three pixels wide frame the board along each of its edges.
      c.Fill({Rect(6, 10, 42, 13), Rect(6, 39, 42, 42), Rect(6, 10, 9, 42), Rect(39, 10, 42, 42)}, Rgb(120, 80, 40));
      c.Fill({Rounded(12, 19, 36, 33, 3)}, look.mark);
      Label(c, look.label, 24, 26, Rgb(250, 244, 230));
      break;
    case EPack::kLogs:
      for (int i = 0; i < 3; ++i) {
        // Logs lie 9 pixels apart at y 16, 25 and 34. The middle one starts at x 4 instead of 8,
        // so the stack looks staggered.
        const double y = 16 + i * 9, x = i == 1 ? 4 : 8;
        c.Fill({Capsule({x, y}, {x + 32, y}, 4.8)}, look.mark);
        // The pale disc at the right end of each log shows its cut end grain.
        c.Fill({Ellipse(x + 32, y, 4, 4, 24)}, Rgb(214, 176, 120));
      }
      Label(c, look.label, 24, 43, kInk);
      break;
    case EPack::kCoil:
      // Rings are drawn from largest to smallest. Each fill is followed by an erase of the same
      // ellipse 2.5 pixels smaller, so every ring is drawn before the next, smaller one goes
      // inside it.
      for (double r : {17.0, 12.0, 7.0}) {
        c.Fill({Ellipse(24, 24, r, r * 0.8, 48)}, look.mark);
        c.Erase({Ellipse(24, 24, r - 2.5, r * 0.8 - 2.5, 48)});
      }
      Label(c, look.label, 24, 43, kInk);
      break;
    case EPack::kPeople:
      for (int i = 0; i < 3; ++i) {
        const double x = 12 + i * 12;
        c.Fill({Ellipse(x, 14, 4.5, 4.5, 24)}, Rgb(226, 184, 150));
        // Figures stand at x 12, 24 and 36, with their clothes mixed toward white by 0, 20 and 40
        // percent.
        c.Fill({Rounded(x - 5.5, 20, x + 5.5, 38, 4)}, Mix(look.mark, Rgb(255, 255, 255), i * 0.2));
      }
      Label(c, look.label, 24, 44, kInk);
      break;
    case EPack::kBricks:
      for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) {
          // Odd rows shift 5 pixels right, like laid bricks. The darkening factor reads ((row +
          // col) % 2) * 0.2, so neighbouring bricks alternate between the plain colour and 20
          // percent darker.
          const double x = 5 + col * 13 + (row % 2) * 5, y = 12 + row * 7;
          c.Fill({Rect(x, y, x + 12, y + 6)}, Mix(look.mark, Rgb(60, 20, 10), (row + col) % 2 * 0.2));
        }
      Label(c, look.label, 24, 45, kInk);
      break;
  }
  return Outlined(c, Rgb(30, 18, 8), 0.35);
}

// One artifact on a round of aged paper.
CCanvas ArtifactPicture(int index) {
  CCanvas c(kArtifactSize, kArtifactSize);
  // A 60-pixel radius leaves a 4-pixel margin inside the 128-pixel canvas. The brass band covers
  // the outer 5 pixels of the disc.
  c.Fill({Ellipse(64, 64, 60, 60, 96)}, ParchmentPaint(kArtifactSize, kArtifactSize));
  Band(c, Ellipse(64, 64, 60, 60, 96), Ellipse(64, 64, 55, 55, 96), BrassPaint(kArtifactSize));
  const SColor brass = kBrass, dark = Rgb(60, 40, 24), silver = Rgb(196, 200, 208), wood = Rgb(140, 92, 50);
  const SColor paper = Rgb(236, 222, 186), red = Rgb(170, 40, 32), bone = Rgb(232, 224, 200);
  // Draws two diagonal strokes whose ends lie r pixels from (x, y) along each axis.
  auto cross = [&](double x, double y, double r, const SColor& col) {
    c.Fill({Capsule({x - r, y - r}, {x + r, y + r}, 2.2), Capsule({x - r, y + r}, {x + r, y - r}, 2.2)}, col);
  };
  // Cases 0 to 18 are explicit. `default` draws index 19 and any other value.
  switch (index) {
    case 0:  // a torn chart corner
      c.Fill({{{30, 34}, {98, 30}, {92, 60}, {100, 96}, {34, 94}}}, paper);
      c.Fill({Capsule({40, 80}, {80, 50}, 1.5)}, Rgb(90, 140, 180));
      cross(70, 72, 6, red);
      break;
    case 1:  // a compass
      c.Fill({Ellipse(64, 64, 34, 34, 64)}, brass);
      c.Fill({Ellipse(64, 64, 28, 28, 64)}, paper);
      c.Fill({{{60, 64}, {64, 38}, {68, 64}}}, red);
      c.Fill({{{60, 64}, {64, 90}, {68, 64}}}, dark);
      break;
    case 2:  // a log book
    // The log book and the ledger share one drawing and differ only in the colour of the cover.
    case 14:  // a ledger
      c.Fill({Rounded(36, 30, 92, 98, 4)}, index == 2 ? Rgb(110, 60, 40) : Rgb(50, 70, 100));
      c.Fill({Rect(42, 36, 88, 92)}, paper);
      // Six ruled lines, 1.5 pixels thick and 8 pixels apart, run from y 44 to y 85.5.
      for (int i = 0; i < 6; ++i) c.Fill({Rect(48, 44 + i * 8.0, 82, 45.5 + i * 8.0)}, dark);
      break;
    case 3:  // a signet ring
      // The band is made by filling a disc and erasing its middle. The seal is drawn on top of it
      // afterwards.
      c.Fill({Ellipse(64, 70, 26, 26, 64)}, silver);
      c.Erase({Ellipse(64, 70, 18, 18, 64)});
      c.Fill({Rounded(50, 30, 78, 50, 6)}, silver);
      c.Fill({{{56, 46}, {64, 34}, {72, 46}}}, dark);
      break;
    case 4:  // carved whalebone
      c.Fill({Capsule({34, 84}, {94, 44}, 9)}, bone);
      // Five grooves step 9 pixels right and 5 up each, which follows the bone's slope.
      for (int i = 0; i < 5; ++i) c.Fill({Rect(46 + i * 9.0, 60 - i * 5.0, 48 + i * 9.0, 68 - i * 5.0)}, dark);
      break;
    case 5:  // a message in a bottle
      c.Fill({Rounded(44, 44, 84, 100, 10), Rect(56, 26, 72, 46)}, Rgb(96, 170, 110, 0.85));
      c.Fill({Rect(55, 20, 73, 28)}, wood);
      c.Fill({Rect(52, 56, 76, 88)}, paper);
      break;
    case 6:  // a doubloon
      c.Fill({Ellipse(64, 64, 30, 30, 64)}, Rgb(236, 188, 60));
      c.Fill({Ellipse(64, 64, 24, 24, 64)}, Rgb(214, 160, 40));
      c.Erase({Ellipse(64, 64, 5, 5, 24)});
      break;
    case 7:  // a large key
      c.Fill({Ellipse(44, 64, 16, 16, 48)}, Rgb(130, 80, 50));
      c.Erase({Ellipse(44, 64, 9, 9, 48)});
      c.Fill({Rect(58, 60, 100, 68), Rect(88, 68, 94, 82), Rect(78, 68, 83, 78)}, Rgb(130, 80, 50));
      break;
    case 8:  // a coast with three palms
      c.Fill({Rect(26, 40, 102, 92)}, paper);
      c.Fill({Capsule({30, 84}, {98, 74}, 2)}, Rgb(90, 140, 180));
      for (int i = 0; i < 3; ++i) {
        const double x = 44 + i * 12;
        c.Fill({Capsule({x, 80}, {x + 2, 58}, 1.4)}, wood);
        c.Fill({Ellipse(x + 2, 56, 7, 3, 24)}, Rgb(60, 120, 60));
      }
      c.Fill({Ellipse(86, 70, 8, 7, 32)}, Rgb(150, 150, 150));
      break;
    case 9:  // a playing card with bearings
      c.Fill({Rounded(42, 28, 86, 100, 5)}, Rgb(250, 248, 240));
      c.Fill({Ellipse(64, 50, 7, 7, 32)}, red);
      for (int i = 0; i < 4; ++i) c.Fill({Rect(50, 66 + i * 8.0, 78, 67.5 + i * 8.0)}, dark);
      break;
    case 10:  // a wooden idol
      c.Fill({Ellipse(64, 42, 14, 16, 48), Rounded(50, 54, 78, 100, 8)}, wood);
      c.Fill({Ellipse(58, 40, 3, 3, 16), Ellipse(70, 40, 3, 3, 16), Rect(58, 48, 70, 51)}, dark);
      break;
    case 11:  // a bosun's pipe
      c.Fill({TaperedStroke({30, 70}, {88, 56}, 3, 5)}, silver);
      c.Fill({Ellipse(92, 58, 10, 10, 40)}, silver);
      c.Erase({Ellipse(92, 58, 5, 5, 24)});
      break;
    case 12:  // sailcloth with stars
      c.Fill({{{30, 36}, {98, 32}, {94, 94}, {34, 98}}}, Rgb(30, 40, 80));
      // The star positions come from modular steps rather than random numbers. For example, i = 1
      // gives (79, 67) and i = 2 gives (66, 44).
      for (int i = 0; i < 7; ++i) c.Fill({Ellipse(42 + (i * 37) % 50, 44 + (i * 23) % 46, 2.5, 2.5, 12)}, Rgb(250, 240, 190));
      break;
    case 13:  // a dagger
      c.Fill({{{62, 24}, {66, 24}, {69, 72}, {59, 72}}}, silver);
      c.Fill({Rect(48, 72, 80, 78), Rounded(59, 78, 69, 102, 3)}, brass);
      break;
    case 15:  // a pearl in a pouch
      c.Fill({Ellipse(64, 76, 30, 22, 48)}, Rgb(130, 90, 60));
      c.Fill({Ellipse(64, 58, 14, 14, 48)}, Rgb(244, 240, 236));
      c.Fill({Ellipse(59, 53, 4, 4, 16)}, Rgb(255, 255, 255));
      break;
    case 16:  // a broken astrolabe
      c.Fill({Ellipse(64, 66, 32, 32, 64)}, brass);
      c.Erase({Ellipse(64, 66, 26, 26, 64)});
      c.Fill({Capsule({40, 84}, {88, 48}, 2.5), Ellipse(64, 30, 6, 6, 24)}, brass);
      // Erasing a square from the right side of the ring is what makes it look broken.
      c.Erase({Rect(84, 60, 100, 76)});
      break;
    case 17:  // a tin box
      c.Fill({Rounded(34, 46, 94, 92, 6)}, silver);
      c.Fill({Rounded(32, 40, 96, 52, 4)}, Rgb(160, 166, 176));
      c.Fill({Capsule({50, 70}, {78, 74}, 3)}, Rgb(120, 80, 40));
      break;
    case 18:  // a candlestick
      c.Fill({Rect(58, 44, 70, 92), Ellipse(64, 96, 20, 6, 32), Rect(60, 26, 68, 44)}, brass);
      // The brass rectangle above the stick is immediately painted over with the same rectangle in
      // wax colour, so the candle covers it.
      c.Fill({Rect(60, 26, 68, 44)}, Rgb(246, 240, 220));
      c.Fill({Ellipse(64, 20, 3, 6, 16)}, Rgb(250, 190, 60));
      break;
    default:  // the last map piece
      c.Fill({{{32, 34}, {96, 36}, {92, 96}, {36, 92}}}, paper);
      c.Fill({Capsule({44, 84}, {60, 60}, 1.5), Capsule({60, 60}, {76, 66}, 1.5)}, Rgb(120, 80, 40));
      cross(80, 58, 8, red);
      break;
  }
  return c;
}
}  // namespace

// An id below 0 or above 19 falls back to entry 0, the wheat sack.
CCanvas DrawGoodsPicture(int goods) { return GoodsPicture(kGoods[goods < 0 || goods > 19 ? 0 : goods]); }

// The grave that takes a fallen unit's place in the land battle's bar: a wooden cross on a
// mound of earth.
CCanvas GravePicture() {
  CCanvas c(32, 32);
  // The darker, wider ellipse is the mound's base. The lighter one, raised one pixel, is its top.
  c.Fill({Ellipse(16, 27, 14, 5, 48)}, Rgb(92, 62, 34));
  c.Fill({Ellipse(16, 26, 11, 3.5, 48)}, Rgb(122, 86, 48));
  c.Fill({Rect(14, 3, 18, 26)}, Rgb(150, 104, 58));
  c.Fill({Rect(8, 9, 24, 13)}, Rgb(150, 104, 58));
  // One-pixel lighter strips along the post's left edge and the beam's top edge give the cross its
  // highlight.
  c.Fill({Rect(14, 3, 15, 26)}, Rgb(196, 150, 96));
  c.Fill({Rect(8, 9, 24, 10)}, Rgb(196, 150, 96));
  return c;
}

void WriteQuestionArt(const fs::path& data) {
  // The sheet is 240 by 192 pixels.
  CCanvas sheet(kGoodsSize * kGoodsColumns, kGoodsSize * 4);
  for (int goods = 0; goods < 20; ++goods) {
    // Goods n sits in column n % 5 and row n / 5. Goods 7, for example, lands at (96, 48).
    const int x = goods % kGoodsColumns * kGoodsSize, y = goods / kGoodsColumns * kGoodsSize;
    sheet.Composite(GoodsPicture(kGoods[goods]), x, y);
    // Each script points into the shared sheet by its frame rectangle, so goods 7 gets "frame 96
    // 48 48 48". The sheet itself is saved only after the loop has composited all 20 goods.
    SaveArtText(data, Numbered("scripts/Cv2_Waren_Gross_%02d.anim", goods),
                Numbered("# Cv2_Waren_Gross_%02d: a goods symbol of the loot dialog (drawn by gen_placeholder_art)\n", goods) +
                    "image images/interface/waren_gross.yor\nsize 48 48\nframe " + std::to_string(x) + " " +
                    std::to_string(y) + " 48 48\n");
  }
  SaveArt(data, "images/interface/waren_gross.yor", sheet);
  for (int artifact = 0; artifact < 20; ++artifact)
    SaveArt(data, Numbered("images/interface/artefakte/artefakt_%02d.yor", artifact), ArtifactPicture(artifact));
  SaveArt(data, "images/interface/grab.yor", GravePicture());
}
