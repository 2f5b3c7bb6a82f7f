// The tavern card game's pictures: the 32 card faces on one sheet with a script per card
// ("Cv2_Karte00" to "Cv2_Karte31", numbered 4 * rank + 1, 3, 0 or 2 for the suits Coins, Cups,
// Cutlasses and Anchors), a stack of card backs for the stake phase, the wooden tabletop, and
// the pictures of a game won (a heap of coins) and lost (a cracked coin).

#include <string>

#include "Interface.h"
#include "PixelFont.h"
#include "Shapes.h"

namespace {
// A card is 72 x 104 pixels, and the sheet holds 8 cards per row in 4 rows.
constexpr int kCardWidth = 72, kCardHeight = 104, kColumns = 8;
const SColor kInk = Rgb(44, 26, 12);
const SColor kPaper = Rgb(250, 246, 232);
// Indexed by suit: 0 Coins, 1 Cups, 2 Cutlasses, 3 Anchors, the same order DrawSuit's cases draw
// them in.
const SColor kSuitColours[4] = {Rgb(206, 154, 28), Rgb(176, 38, 38), Rgb(58, 80, 124), Rgb(28, 92, 62)};
// Indexed by rank 0..7; ranks 4 and up get the larger centre symbol in CardFace.
const char* const kRankLabels[8] = {"7", "8", "9", "10", "J", "Q", "K", "A"};

// A suit's symbol of size s around (cx, cy), drawn onto its own layer.
void DrawSuit(CCanvas& layer, int suit, double cx, double cy, double s) {
  const SColor colour = kSuitColours[suit];
  // The suit colour moved 45 percent of the way towards the ink, used for rims, stems and hilts.
  const SColor dark = Mix(colour, kInk, 0.45);
  switch (suit) {
    case 0:  // a coin with a raised rim
      // Once the coloured disc lies on top, the dark disc shows only as a ring 0.06 * s wide.
      layer.Fill({Ellipse(cx, cy, s * 0.48, s * 0.48)}, dark);
      layer.Fill({Ellipse(cx, cy, s * 0.42, s * 0.42)}, colour);
      layer.Fill({Ellipse(cx, cy, s * 0.26, s * 0.26)}, Mix(colour, Rgb(255, 255, 255), 0.3));
      layer.Fill({Rect(cx - s * 0.08, cy - s * 0.08, cx + s * 0.08, cy + s * 0.08)}, dark);
      break;
    case 1:  // a goblet
      // The bowl is a trapezoid, wider at the top, reaching from 0.48 * s above the centre to just
      // below it.
      layer.Fill({{{cx - s * 0.45, cy - s * 0.48}, {cx + s * 0.45, cy - s * 0.48}, {cx + s * 0.3, cy + s * 0.02},
                   {cx - s * 0.3, cy + s * 0.02}}},
                 colour);
      layer.Fill({Rect(cx - s * 0.07, cy, cx + s * 0.07, cy + s * 0.38)}, dark);
      layer.Fill({Ellipse(cx, cy + s * 0.42, s * 0.3, s * 0.08)}, colour);
      break;
    case 2:  // a cutlass, its blade up to the right
      layer.Fill({TaperedStroke({cx - s * 0.2, cy + s * 0.2}, {cx + s * 0.45, cy - s * 0.45}, s * 0.1, s * 0.03)}, colour);
      layer.Fill({Capsule({cx - s * 0.4, cy + s * 0.04}, {cx - s * 0.04, cy + s * 0.4}, s * 0.06)}, dark);
      layer.Fill({Capsule({cx - s * 0.22, cy + s * 0.22}, {cx - s * 0.45, cy + s * 0.45}, s * 0.07)}, dark);
      break;
    default: {  // an anchor
      layer.Fill({Capsule({cx, cy - s * 0.32}, {cx, cy + s * 0.42}, s * 0.06)}, colour);
      layer.Fill({Capsule({cx - s * 0.24, cy - s * 0.16}, {cx + s * 0.24, cy - s * 0.16}, s * 0.05)}, colour);
      layer.Fill({Capsule({cx, cy + s * 0.44}, {cx - s * 0.4, cy + s * 0.14}, s * 0.06)}, colour);
      layer.Fill({Capsule({cx, cy + s * 0.44}, {cx + s * 0.4, cy + s * 0.14}, s * 0.06)}, colour);
      layer.Fill({Ellipse(cx, cy - s * 0.4, s * 0.12, s * 0.12)}, colour);
      // Erase punches the ring's hole, which would also cut through the card beneath if the symbol
      // were drawn on the card itself; callers therefore pass a separate layer.
      layer.Erase({Ellipse(cx, cy - s * 0.4, s * 0.055, s * 0.055)});
      break;
    }
  }
}

CCanvas CardFace(int suit, int rank) {
  CCanvas card(kCardWidth, kCardHeight);
  // Paper inset 1.2 pixels over the ink rounded rectangle leaves a thin dark border.
  card.Fill({Rounded(0.5, 0.5, kCardWidth - 0.5, kCardHeight - 0.5, 6)}, kInk);
  card.Fill({Rounded(1.7, 1.7, kCardWidth - 1.7, kCardHeight - 1.7, 5)}, kPaper);
  const SColor colour = kSuitColours[suit];
  const std::string label = kRankLabels[rank];
  // Labels are hard fills so the pixel font stays crisp, at scale 2 with a 6-pixel margin.
  card.Fill(CPixelFont::Glyphs(label, 6, 6, 2), colour, false);
  // The second label is right-aligned by subtracting its width at scale 2 from the right margin,
  // and its top lies 6 pixels plus two font heights above the bottom.
  const double right = kCardWidth - 6 - CPixelFont::Width(label, 2);
  card.Fill(CPixelFont::Glyphs(label, right, kCardHeight - 6 - 2 * CPixelFont::kHeight, 2), colour, false);
  CCanvas symbols(kCardWidth, kCardHeight);
  // The two small symbols mirror each other, at (13, 32) and (59, 72).
  DrawSuit(symbols, suit, 13, 32, 14);
  DrawSuit(symbols, suit, kCardWidth - 13, kCardHeight - 32, 14);
  // The court cards and the ace carry a larger symbol.
  DrawSuit(symbols, suit, kCardWidth / 2.0, kCardHeight / 2.0, rank >= 4 ? 40 : 30);
  // The anchor's hole stays transparent on the layer only, so the paper shows through it after
  // compositing.
  card.Composite(symbols, 0, 0);
  return card;
}

CCanvas CardBack() {
  CCanvas back(kCardWidth, kCardHeight);
  back.Fill({Rounded(0.5, 0.5, kCardWidth - 0.5, kCardHeight - 0.5, 6)}, kInk);
  back.Fill({Rounded(1.7, 1.7, kCardWidth - 1.7, kCardHeight - 1.7, 5)}, kPaper);
  // Diagonal bands 6 pixels wide in both directions alternate two reds. Adding 200 keeps x - y
  // positive, so truncation towards zero does not double the cell along x = y.
  back.Fill({Rounded(6, 6, kCardWidth - 6, kCardHeight - 6, 3)},
            [](double x, double y) { return (int(x + y) / 6 + int(x - y + 200) / 6) % 2 == 0 ? Rgb(120, 32, 36) : Rgb(150, 48, 44); });
  // A paper disc of radius 15 gives the anchor mark a plain background.
  back.Fill({Ellipse(kCardWidth / 2.0, kCardHeight / 2.0, 15, 15)}, kPaper);
  CCanvas mark(kCardWidth, kCardHeight);
  DrawSuit(mark, 3, kCardWidth / 2.0, kCardHeight / 2.0, 24);
  back.Composite(mark, 0, 0);
  return back;
}

// Three backs fanned out, for the stake phase (140 x 196).
CCanvas Stack() {
  // Each back is shrunk to 108 x 156 and placed at (4, 32), (16, 18) and (28, 4), later ones on
  // top; they reach at most 136 x 188 inside the 140 x 196 picture.
  const CCanvas back = CardBack().Scaled(108, 156);
  CCanvas stack(140, 196);
  for (int i = 0; i < 3; ++i) stack.Composite(back, 4 + i * 12, 4 + (2 - i) * 14);
  return stack;
}

CCanvas Tabletop() {
  CCanvas top(128, 128);
  top.Fill({Rounded(0, 0, 128, 128, 18)}, Rgb(92, 58, 30));
  top.Fill({Rounded(10, 10, 118, 118, 10)}, [](double x, double y) {
    // Planks running across, a grain that wavers along them.
    const double grain = (int(y + 3 * ((int(x) / 16) % 3)) % 7) / 7.0;
    return Mix(Rgb(214, 176, 124), Rgb(196, 152, 98), grain);
  });
  // Seams 1.2 pixels tall at y = 37, 64 and 91 divide the planks.
  for (int plank = 1; plank < 4; ++plank) top.Fill({Rect(10, 10 + plank * 27 - 0.6, 118, 10 + plank * 27 + 0.6)}, Rgb(150, 104, 60));
  return top;
}

CCanvas Coin(double cx, double cy, double r, const SColor& colour) {
  CCanvas layer(96, 96);
  // The darker ellipse sits 2 pixels below the face and shows as the coin's edge; both are
  // flattened vertically to 0.45 of the radius.
  layer.Fill({Ellipse(cx, cy, r, r * 0.45)}, Mix(colour, kInk, 0.4));
  layer.Fill({Ellipse(cx, cy - 2, r, r * 0.45)}, colour);
  layer.Fill({Ellipse(cx, cy - 2, r * 0.7, r * 0.3)}, Mix(colour, Rgb(255, 255, 255), 0.25));
  return layer;
}

CCanvas WonPicture() {
  CCanvas layer(96, 96);
  const SColor gold = kSuitColours[0];
  const double coins[][2] = {{30, 80}, {50, 82}, {70, 78}, {40, 72}, {60, 70}, {50, 62}, {42, 54}, {54, 46}};
  // Coins are composited in list order, so later ones lie over earlier ones, from the bottom of
  // the heap to its top.
  for (const auto& c : coins) layer.Composite(Coin(c[0], c[1], 16, gold), 0, 0);
  // An eight-pointed star above the heap.
  layer.Fill({{{50, 4}, {54, 18}, {68, 22}, {54, 26}, {50, 40}, {46, 26}, {32, 22}, {46, 18}}}, Rgb(255, 240, 160));
  return Outlined(layer, kInk, 0.3);
}

CCanvas LostPicture() {
  CCanvas layer(96, 96);
  layer.Fill({Ellipse(48, 50, 38, 38)}, Rgb(96, 96, 100));
  layer.Fill({Ellipse(48, 50, 32, 32)}, Rgb(150, 150, 156));
  layer.Fill({Ellipse(48, 50, 20, 20)}, Rgb(176, 176, 182));
  // Erasing a zigzag polygon that runs from top to bottom cuts a crack through all three discs.
  layer.Erase({{{44, 8}, {54, 30}, {42, 46}, {58, 64}, {48, 92}, {52, 92}, {64, 64}, {48, 46}, {60, 30}, {50, 8}}});
  return Outlined(layer, kInk, 0.3);
}
}  // namespace

void WriteCardArt(const std::filesystem::path& data) {
  CCanvas sheet(kColumns * kCardWidth, 4 * kCardHeight);
  // Card n has suit n / 8 and rank n % 8, and picture = 4 * rank + kSuitOffset[suit]. For example,
  // n = 9 (Cups, "8") gives picture 7 at (504, 0), and n = 31 (Anchors, ace) gives picture 30 at
  // (432, 312). The offsets are a permutation of 0..3, so each of the 32 places gets exactly one
  // card.
  for (int n = 0; n < 32; ++n) {
    const int suit = n / 8, rank = n % 8;
    static constexpr int kSuitOffset[4] = {1, 3, 0, 2};
    const int picture = 4 * rank + kSuitOffset[suit];
    const int x = (picture % kColumns) * kCardWidth, y = (picture / kColumns) * kCardHeight;
    sheet.Composite(CardFace(suit, rank), x, y);
    const std::string name = Name("Cv2_Karte%02d", picture);
    // Each card's script points at its place on the sheet by pixel offset and size.
    SaveArtText(data, "scripts/" + name + ".anim",
                "# " + name + ": a card of the tavern's game (drawn by gen_placeholder_art)\n" +
                    "image images/interface/karten/karten.yor\nsize 72 104\nframe " + std::to_string(x) + " " +
                    std::to_string(y) + " 72 104\n");
  }
  // The sheet is saved only after all 32 cards have been composited onto it.
  SaveArt(data, "images/interface/karten/karten.yor", sheet);
  SaveArt(data, "images/interface/karten/stapel.yor", Stack());
  SaveArt(data, "images/interface/karten/tisch.yor", Tabletop());
  SaveArt(data, "images/interface/karten/gewonnen.yor", WonPicture());
  SaveArt(data, "images/interface/karten/verloren.yor", LostPicture());
}
