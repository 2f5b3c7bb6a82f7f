// The build menu's building buttons: a tile of parchment for each of the 26 buildings the menu
// can offer, with a small building (its roof in the colour of its kind) and the sign of what it
// is: the goods a business makes, or the symbol of the building. All on one sheet, one script
// a building.

#include "Interface.h"
#include "Shapes.h"

namespace {
// Side of one square button in pixels; it also sets the spacing of tiles along the sheet.
constexpr int kTile = 64;
const SColor kInk = Rgb(44, 26, 12);
const SColor kParchment = Rgb(240, 226, 190);
const SColor kWall = Rgb(226, 206, 160);

// Picks which picture Tile draws. Business is the only kind that uses the goods number.
enum class EKind { Business, House, Warehouse, School, Hospital, Tower, Tavern, Shipyard, Church, Square, Tree };

struct SButton {
  const char* name;
  EKind kind;
  // Index passed to DrawGoodsPicture; the other kinds carry 0 here, and Tile ignores it.
  int goods;  // the goods a business makes
};

// The order sets each tile's place on the sheet and the frame written into its script, so
// reordering moves the tiles. The name is appended to the script name.
constexpr SButton kButtons[] = {
    {"Getreide", EKind::Business, 0},      {"Fruechte", EKind::Business, 1},   {"Holz", EKind::Business, 2},
    {"Lehmziegel", EKind::Business, 3},    {"Mais", EKind::Business, 4},       {"Zucker", EKind::Business, 5},
    {"Baumwolle", EKind::Business, 6},     {"Hanf", EKind::Business, 7},       {"Fleisch", EKind::Business, 8},
    {"Kleidung", EKind::Business, 9},      {"Seile", EKind::Business, 10},     {"Rumbrennerei", EKind::Business, 11},
    {"Kaffee", EKind::Business, 12},       {"Kakao", EKind::Business, 13},     {"Farbstoffe", EKind::Business, 14},
    {"Tabak", EKind::Business, 15},        {"Wohngebaeude", EKind::House, 0},  {"Lagerhaus", EKind::Warehouse, 0},
    {"Schule", EKind::School, 0},          {"Spital", EKind::Hospital, 0},     {"Verteidigungstuerme", EKind::Tower, 0},
    {"Kneipe", EKind::Tavern, 0},          {"Werft", EKind::Shipyard, 0},      {"Kirche", EKind::Church, 0},
    {"Plaetze", EKind::Square, 0},         {"Baeume", EKind::Tree, 0},
};

// A house of the given width with a pitched roof, its base at y.
void House(CCanvas& c, double left, double right, double base, double height, const SColor& roof) {
  // y of the top of the wall, where the roof begins.
  const double eaves = base - height;
  c.Fill({Rect(left, eaves, right, base)}, kWall);
  // The roof overhangs the walls by 3 px on each side, and its peak rises 0.45 of the width above
  // the eaves. With left 10, right 34 and eaves 38, the peak sits at (22, 27.2).
  c.Fill({{{left - 3, eaves + 1}, {(left + right) / 2, eaves - (right - left) * 0.45}, {right + 3, eaves + 1}}}, roof);
  // A door 6 px wide and 9 px tall, centred on the wall and standing on the base.
  c.Fill({Rect((left + right) / 2 - 3, base - 9, (left + right) / 2 + 3, base)}, Rgb(110, 72, 40));
}

// A trunk leaning 3 px to the right, topped by five fronds.
void Palm(CCanvas& c, double x, double base, double height) {
  c.Fill({TaperedStroke({x, base}, {x + 3, base - height}, 2.2, 1.2)}, Rgb(130, 92, 52));
  const SPoint top{x + 3, base - height};
  for (int i = 0; i < 5; ++i) {
    // The fronds fan from dx -14 to +14 in steps of 7. The middle one points 8 px up, and the
    // others droop by 4, 1, 1 and 4 px.
    const double dx = -14 + 7 * i, dy = i == 2 ? -8 : 4 - (i % 2) * 3;
    c.Fill({TaperedStroke(top, {top.x + dx, top.y + dy}, 2.6, 0.6)}, Rgb(70, 150, 60));
  }
}

CCanvas Tile(const SButton& b) {
  CCanvas layer(kTile, kTile);
  layer.Fill({Rounded(3, 3, kTile - 3, kTile - 3, 8)}, kParchment);
  // Indexed by kind: 0 for business, house and tavern, 1 for the warehouse, 2 for the school, 3
  // for the hospital and church.
  const SColor roofs[] = {Rgb(170, 80, 50), Rgb(120, 120, 130), Rgb(80, 110, 160), Rgb(200, 200, 200)};
  // Puts a 28x28 icon in the upper right of the tile, clear of the houses drawn on the left.
  auto symbol = [&](const CCanvas& picture) { layer.Composite(picture.Scaled(28, 28), 32, 8); };
  switch (b.kind) {
    case EKind::Business:
      House(layer, 10, 34, 54, 16, roofs[0]);
      // The goods picture is drawn slightly larger than the other symbols, at (30, 8).
      layer.Composite(DrawGoodsPicture(b.goods).Scaled(30, 30), 30, 8);
      break;
    case EKind::House:
      House(layer, 12, 30, 54, 14, roofs[0]);
      House(layer, 34, 52, 54, 18, roofs[0]);
      break;
    case EKind::Warehouse:
      House(layer, 10, 54, 54, 18, roofs[1]);
      symbol(DrawIconPicture("Cv2_Icon_InfoFass"));
      break;
    case EKind::School:
      House(layer, 10, 40, 54, 18, roofs[2]);
      symbol(DrawIconPicture("Cv2_Icon_Abc"));
      break;
    case EKind::Hospital:
      House(layer, 10, 40, 54, 18, roofs[3]);
      // Two overlapping bars form a red cross beside the house.
      layer.Fill({Rect(42, 12, 50, 32), Rect(36, 18, 56, 26)}, Rgb(200, 40, 40));
      break;
    case EKind::Tower:
      layer.Fill({Rect(22, 22, 42, 56)}, Rgb(150, 140, 130));
      // Three merlons 6 px wide at x = 20, 29 and 38, rising above the top of the tower.
      for (int m = 0; m < 3; ++m) layer.Fill({Rect(20 + 9 * m, 16, 26 + 9 * m, 24)}, Rgb(150, 140, 130));
      layer.Fill({Ellipse(32, 38, 4, 4)}, kInk);
      break;
    case EKind::Tavern:
      House(layer, 10, 40, 54, 18, roofs[0]);
      symbol(DrawIconPicture("Cv2_Icon_Bier"));
      break;
    case EKind::Shipyard:
      layer.Fill({Rect(6, 50, 58, 58)}, Rgb(70, 140, 170));
      layer.Fill({{{10, 34}, {54, 34}, {48, 48}, {16, 48}}}, Rgb(150, 98, 52));
      layer.Fill({Rect(31, 10, 33, 34)}, kInk);
      symbol(DrawIconPicture("Cv2_Icon_Anker"));
      break;
    case EKind::Church:
      House(layer, 8, 36, 56, 20, roofs[3]);
      layer.Fill({Rect(40, 20, 52, 56)}, kWall);
      layer.Fill({{{38, 21}, {46, 6}, {54, 21}}}, roofs[3]);
      layer.Fill({Rect(45, 26, 47, 36), Rect(42, 29, 50, 31)}, kInk);
      break;
    case EKind::Square:
      // A 4x3 checkerboard of 9 px slabs with 2 px gaps, alternating two stone tones by parity.
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
          layer.Fill({Rect(10 + 11 * x, 24 + 11 * y, 19 + 11 * x, 33 + 11 * y)},
                     (x + y) % 2 ? Rgb(200, 190, 170) : Rgb(170, 160, 140));
      layer.Fill({Ellipse(32, 18, 6, 6)}, Rgb(90, 150, 200));
      break;
    case EKind::Tree:
      Palm(layer, 22, 56, 34);
      Palm(layer, 42, 56, 26);
      break;
  }
  // The outline is drawn last so that it follows everything placed on the tile.
  return Outlined(layer, kInk, 0.35);
}
}  // namespace

void WriteBuildMenuArt(const std::filesystem::path& data) {
  // Derived from the array, so adding a button widens the sheet and writes another script.
  constexpr int count = int(sizeof kButtons / sizeof kButtons[0]);
  const std::string sheetName = "images/interface/baumenu_symbole.yor";
  // A single row of tiles; the 26 buttons make it 1664 px wide.
  CCanvas sheet(kTile * count, kTile);
  for (int i = 0; i < count; ++i) {
    sheet.Composite(Tile(kButtons[i]), i * kTile, 0);
    const std::string name = std::string("Cv2_Baumenu_GebSymb_") + kButtons[i].name;
    // Each script points at the shared sheet and uses a 64x64 frame starting at x = i * kTile,
    // matching where the tile was composited.
    SaveArtText(data, "scripts/" + name + ".anim",
                "# " + name + ": a building button of the build menu (drawn by gen_placeholder_art)\n" + "image " +
                    sheetName + "\nsize 64 64\nframe " + std::to_string(i * kTile) + " 0 64 64\n");
  }
  // The sheet is saved only after every tile has been composited into it.
  SaveArt(data, sheetName, sheet);
}
