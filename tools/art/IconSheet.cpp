// The icons of the interface icon table, drawn as symbols in the colour of their group, with
// the few animated ones (clocks, globe, bell, pirate flag) as strips of frames.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/InterfaceIcons.h"
#include "Interface.h"
#include "PixelFont.h"
#include "Shapes.h"

namespace {
// Each icon's group colour comes from this palette. kInk is the outline, and kInk mixed with the
// group colour paints the details.
const SColor kInk = Rgb(44, 26, 12);
const SColor kGold = Rgb(236, 190, 84);
const SColor kParchment = Rgb(246, 232, 196);
const SColor kSteel = Rgb(150, 178, 204);
const SColor kSkin = Rgb(232, 176, 128);
const SColor kBrick = Rgb(206, 112, 72);
const SColor kRed = Rgb(214, 74, 58);
const SColor kGreen = Rgb(122, 186, 92);
const SColor kSea = Rgb(92, 170, 188);
const SColor kGrey = Rgb(160, 156, 148);
const SColor kBlack = Rgb(40, 38, 40);

// The icon's centre. The shapes in Draw use literal coordinates that assume the kIconSize square
// they are drawn in.
constexpr double C = kIconSize / 2.0;

// Draw gives each value one drawing. Several table entries share a shape and differ only in colour
// or label.
enum EShape {
  LIST, SHIP, SHIPS, PEOPLE, HEAD, WOMAN, HAT, WHEEL, SWORDS, SWORD, DOUBLE_ARROW, BOOK, COIN, BACK, HAMMER, GEAR,
  ANCHOR, CLOCK, DAY_CLOCK, CROSS, HOUSE, TOWN, FACTORY, TOWER, SWAP, NO_ENTRY, BAR, UP, DOWN, LEFTRIGHT, RIGHT, LEFT, EYE,
  EXCLAIM, CYCLE, MUG, CHART, BONES, BARREL, FLAG, SCROLL, BIN, MAP, BALL, BALLS, CHAIN, DIE, SKULL, CHURCH_CROSS,
  CANDLE, SACK, CHEST, SHIELD, CROWN, CURVE, GLOBE, LOAD, SAVE, PIRATE_FLAG, BELL, DOOR, QUILL, HOOK, MUSKET,
  LETTERS
};

// An entry of the icon table. A frame count above 1 makes an animated strip, and only then are
// mode and delay written out; label is read only by LETTERS. The defaults let most entries give
// just a shape and a colour.
struct SIcon {
  EShape shape;
  SColor colour;
  const char* label = "";  // for LETTERS
  int frames = 1;
  const char* mode = "loop";
  int delay = 100;
};

// The table is built once, on the first call, and kept for the program's life. DrawIconPicture and
// WriteIconArt both look names up here; the map's own order does not decide the sheet's layout.
const std::map<std::string, SIcon>& Icons() {
  static const std::map<std::string, SIcon> icons = {
      {"Cv2_Icon_Warenliste", {LIST, kParchment}},
      {"Cv2_Icon_Schiffsliste", {SHIP, kSteel}},
      {"Cv2_Icon_Mannschaft", {PEOPLE, kSkin}},
      {"Cv2_Icon_Steuerrad", {WHEEL, kGold}},
      {"Cv2_Icon_Angriffsmodus", {SWORDS, kRed}},
      {"Cv2_Icon_Doppelpfeil", {DOUBLE_ARROW, kParchment}},
      {"Cv2_Icon_Logbuch", {BOOK, kBrick}},
      {"Cv2_Icon_Muenze", {COIN, kGold}},
      {"Cv2_Icon_Back", {BACK, kParchment}},
      {"Cv2_Icon_Baumenu", {HAMMER, kBrick}},
      {"Cv2_Icon_Optionen", {GEAR, kSteel}},
      {"Cv2_Icon_Anker", {ANCHOR, kSteel}},
      {"Cv2_MiniIcon_Hammer", {HAMMER, kGrey}},
      {"Cv2_MiniIcon_Kopf", {HEAD, kSkin}},
      // The top bar's clock: a frame for every 45 minutes of the day.
      {"Cv2_Uhr__31", {DAY_CLOCK, kParchment, "", 32, "loop", 150}},
      {"Cv2_Icon_Quit", {CROSS, kRed}},
      {"Cv2_Icon_Lagerhaus", {HOUSE, kBrick}},
      {"Cv2_Icon_Kran", {LETTERS, kGold, "KR"}},
      {"Cv2_Icon_Tausch", {SWAP, kParchment}},
      {"Cv2_Symbol_Lagerhaus_AH", {HOUSE, kGold}},
      {"Cv2_Symbol_Produktion", {GEAR, kGreen}},
      {"Cv2_Symbol_Gesperrt", {NO_ENTRY, kRed}},
      {"Cv2_Symbol_Stadt_AH", {TOWN, kBrick}},
      {"Cv2_Symbol_Hammer", {HAMMER, kGold}},
      {"Cv2_AH_Btn_IconSep", {BAR, kGold}},
      {"Cv2_Icon_Quit_Small", {CROSS, kGrey}},
      {"Cv2_Icon_Hoch", {UP, kParchment}},
      {"Cv2_Icon_Runter", {DOWN, kParchment}},
      {"Cv2_Icon_RechtsLinks", {LEFTRIGHT, kParchment}},
      {"Cv2_Icon_Pfeil_Rechts", {RIGHT, kGold}},
      {"Cv2_Icon_Pfeil_Links", {LEFT, kGold}},
      {"Cv2_Icon_Auge", {EYE, kParchment}},
      {"Cv2_Icon_Ausrufezeichen", {EXCLAIM, kRed}},
      {"Cv2_Icon_Autohandel", {CYCLE, kGreen}},
      {"Cv2_Icon_Bier", {MUG, kGold}},
      {"Cv2_Icon_Bilanz", {CHART, kGreen}},
      {"Cv2_Icon_Knochi", {BONES, kParchment}},
      {"Cv2_Icon_Gold", {COIN, kGold}},
      {"Cv2_Icon_Getreide", {LETTERS, kGold, "GR"}},
      {"Cv2_Icon_Hand", {LETTERS, kSkin, "H"}},
      {"Cv2_Icon_Hand2", {LETTERS, kSkin, "HH"}},
      {"Cv2_Icon_Einkauf", {LOAD, kGreen}},
      {"Cv2_Icon_Verkauf", {SAVE, kRed}},
      {"Cv2_Icon_InfoFass", {BARREL, kBrick}},
      {"Cv2_Icon_Nation", {FLAG, kSea}},
      {"Cv2_Icon_Missionen", {SCROLL, kParchment}},
      {"Cv2_Icon_Muelltonne", {BIN, kGrey}},
      {"Cv2_Icon_InfoHaus", {HOUSE, kParchment}},
      {"Cv2_Icon_InfoKopf", {HEAD, kParchment}},
      {"Cv2_Icon_Order", {LIST, kGold}},
      {"Cv2_Icon_Person_1", {HEAD, kSkin}},
      {"Cv2_Icon_Person_2", {HEAD, kSea}},
      {"Cv2_Icon_Person_3", {HEAD, kGreen}},
      {"Cv2_Icon_Schatzkarte", {MAP, kParchment}},
      {"Cv2_Symbol_Uhr", {CLOCK, kGold, "", 8, "loop", 150}},
      {"Cv2_Icon_Abc", {LETTERS, kParchment, "ABC"}},
      {"Cv2_Icon_Schiffe", {SHIPS, kSteel}},
      {"Cv2_Icon_Gebaeude", {HOUSE, kBrick}},
      {"Cv2_Icon_Betriebe", {FACTORY, kBrick}},
      {"Cv2_Icon_Sondergebaeude", {TOWER, kParchment}},
      {"Cv2_Icon_Captain", {HAT, kSteel}},
      {"Cv2_Icon_Baumeister", {LETTERS, kBrick, "BM"}},
      {"Cv2_Icon_Feder", {QUILL, kParchment}},
      {"Cv2_Icon_Streukugeln", {BALLS, kGrey}},
      {"Cv2_Icon_Kettenkugeln", {CHAIN, kGrey}},
      {"Cv2_Icon_Kanonenkugel", {BALL, kGrey}},
      {"Cv2_Icon_Rueckzug", {BACK, kRed}},
      {"Cv2_Icon_Schwertkaempfer", {SWORD, kSteel}},
      {"Cv2_Icon_Musketen", {MUSKET, kBrick}},
      {"Cv2_Icon_Enterhaken", {HOOK, kSteel}},
      {"Cv2_Icon_Wuerfel", {DIE, kParchment}},
      {"Cv2_Icon_Kapitaen", {HAT, kGold}},
      {"Cv2_Icon_Piraten", {SKULL, kParchment}},
      {"Cv2_Icon_Haende", {LETTERS, kSkin, "HD"}},
      {"Cv2_Icon_Cruz", {CHURCH_CROSS, kGold}},
      {"Cv2_Icon_Beten", {CANDLE, kParchment}},
      {"Cv2_Icon_Goldsack", {SACK, kGold}},
      {"Cv2_Icon_Frau", {WOMAN, kSkin}},
      {"Cv2_Icon_Schatztruhe", {CHEST, kGold}},
      {"Cv2_Icon_Schild", {SHIELD, kSteel}},
      {"Cv2_Icon_Krone", {CROWN, kGold}},
      {"Cv2_Icon_Pfeil_geschwungen", {CURVE, kParchment}},
      {"Cv2_Icon_NavRad", {WHEEL, kSteel}},
      {"Cv2_Icon_Konvoiliste", {SHIPS, kGold}},
      {"Cv2_Icon_Globus", {GLOBE, kSea, "", 8, "loop", 160}},
      {"Cv2_Icon_MM_Pfeil_right", {RIGHT, kParchment}},
      {"Cv2_Icon_MM_Pfeil_left", {LEFT, kParchment}},
      {"Cv2_Icon_Laden", {LOAD, kParchment}},
      {"Cv2_Icon_Speichern", {SAVE, kParchment}},
      {"Cv2_Icon_Staedte_Liste", {TOWN, kParchment}},
      {"Cv2_AnimPiratenflagge_0014", {PIRATE_FLAG, kBlack, "", 8, "loop", 110}},
      {"Cv2_Icon_Entermesser", {SWORD, kGold}},
      {"Cv2_Icon_Glocke_active", {BELL, kGold, "", 6, "pingpong", 90}},
      {"Cv2_Icon_Glocke_inactive", {BELL, kGrey}},
      {"Cv2_Icon_verlassen", {DOOR, kBrick}},
  };
  return icons;
}

// Uses 40 segments unless told otherwise; small dots pass fewer.
std::vector<SPoint> Circle(double cx, double cy, double r, int n = 40) { return Ellipse(cx, cy, r, r, n); }
// A ring: the disc, and its middle among the holes.
void Ring(Path& p, Path& holes, double cx, double cy, double r, double w) {
  // The outer disc goes to the filled path and the inner disc to the holes, so the ring appears
  // only once its holes are erased. Shapes in bodyOver are drawn afterwards and can cross the
  // hole, as the wheel's spokes and the anchor's shank do.
  p.push_back(Circle(cx, cy, r));
  holes.push_back(Circle(cx, cy, r - w));
}
// Rotates each point about the given centre. Since y grows downward, a positive angle turns
// clockwise on screen: (C + 10, C) turned by π/2 about the centre becomes (C, C + 10).
std::vector<SPoint> Rotated(std::vector<SPoint> c, double angle, SPoint about) {
  for (SPoint& p : c) {
    const double x = p.x - about.x, y = p.y - about.y;
    p = {about.x + x * Cos(angle) - y * Sin(angle), about.y + x * Sin(angle) + y * Cos(angle)};
  }
  return c;
}
// An arrow pointing right along y = cy from x0 to x1.
std::vector<SPoint> ArrowRight(double x0, double x1, double cy, double shaft, double head) {
  // Seven points: a shaft of half-thickness shaft from x0 to x1 - head, then a head that is head
  // long and reaches head to either side. ArrowRight(3, 25, C, 2.5, 8) ends its shaft at 17, and
  // its head spans y 6 to 22.
  return {{x0, cy - shaft}, {x1 - head, cy - shaft}, {x1 - head, cy - head}, {x1, cy},
          {x1 - head, cy + head}, {x1 - head, cy + shaft}, {x0, cy + shaft}};
}
std::vector<SPoint> Mirrored(std::vector<SPoint> c) {
  // Flipping x reverses the outline's winding, and reversing the point order restores it.
  for (SPoint& p : c) p.x = kIconSize - p.x;
  std::reverse(c.begin(), c.end());
  return c;
}
// Turns the points about the icon's centre.
std::vector<SPoint> Turned(std::vector<SPoint> c, double angle) { return Rotated(std::move(c), angle, {C, C}); }

// Drawn in this order: the body (its holes cut out), what lies on the body in its colour,
// the ink details (their holes cut out), and ink drawn last.
struct SSymbol {
  // Holes in bodyHoles erase from everything in body, while detailHoles erase only from the
  // details, because DrawIcon paints the details on their own layer.
  Path body, bodyHoles, bodyOver;
  Path detail, detailHoles, overlay;
};

void HeadAndShoulders(SSymbol& s, double dx, double scale) {
  // The head stays at y 9.5 and the shoulders' base at y 25 whatever the scale; only the widths
  // shrink.
  s.body.push_back(Circle(C + dx, 9.5, 5 * scale));
  std::vector<SPoint> shoulders;
  AppendBezier(shoulders, {C + dx - 9 * scale, 25}, {C + dx - 9 * scale, 15}, {C + dx + 9 * scale, 15},
               {C + dx + 9 * scale, 25});
  shoulders.insert(shoulders.begin(), {C + dx - 9 * scale, 25});
  s.body.push_back(shoulders);
}

void ShipHull(SSymbol& s, double dx, double dy, double k) {
  // at maps the ship's own coordinates, scaled by k and moved by (dx, dy) from the centre; SHIPS
  // uses k = 0.7 for two smaller ships.
  auto at = [&](double x, double y) { return SPoint{C + dx + x * k, C + dy + y * k}; };
  // The hull comes first, then a tall sail left of the mast and a shorter one right of it. The
  // mast goes among the details, so it is drawn in ink over the sails.
  s.body.push_back({at(-11, 3), at(11, 3), at(8, 9), at(-8, 9)});
  s.body.push_back({at(-1, -11), at(-1, 2), at(-9, 2)});
  s.body.push_back({at(1, -9), at(1, 2), at(8, 2)});
  s.detail.push_back({at(-0.6, -12), at(0.6, -12), at(0.6, 3), at(-0.6, 3)});
}

void House(SSymbol& s, double dx, double k) {
  // Shifts only sideways. The ground line sits 10 k below the centre, so the smaller house of TOWN
  // stands higher.
  auto at = [&](double x, double y) { return SPoint{C + dx + x * k, C + y * k}; };
  s.body.push_back({at(-9, -1), at(0, -10), at(9, -1), at(7, -1), at(7, 10), at(-7, 10), at(-7, -1)});
  s.detail.push_back({at(-2, 3), at(2, 3), at(2, 10), at(-2, 10)});
}

SSymbol Draw(const SIcon& icon, int frame) {
  SSymbol s;
  // For an animated icon, phase runs once round, 2π, over its frames; a still icon gets 0. With 8
  // frames each step is π/4.
  const double phase = icon.frames > 1 ? 2 * kPi * frame / icon.frames : 0;
  switch (icon.shape) {
    case LIST:
      for (int i = 0; i < 3; ++i) {
        // Three bullets with their lines, 6 px apart from y 8.
        s.body.push_back(Circle(6, 8 + i * 6, 2));
        s.body.push_back(Rect(10, 6.5 + i * 6, 23, 9.5 + i * 6));
      }
      break;
    case SHIP: ShipHull(s, 0, 0, 1); break;
    case SHIPS:
      ShipHull(s, -4, -2, 0.7);
      ShipHull(s, 5, 4, 0.7);
      break;
    case PEOPLE:
      HeadAndShoulders(s, -4, 0.8);
      HeadAndShoulders(s, 5, 0.8);
      break;
    case HEAD: HeadAndShoulders(s, 0, 1); break;
    case WOMAN:
      HeadAndShoulders(s, 0, 1);
      s.detail.push_back(Ellipse(C, 11, 7, 8.5));
      s.detailHoles.push_back(Ellipse(C, 10.5, 4.2, 4.8));
      break;
    case HAT:
      HeadAndShoulders(s, 0, 1);
      s.body.push_back({{5, 6}, {23, 6}, {19, 2.5}, {C, 4.5}, {9, 2.5}});
      s.detail.push_back(Rect(6, 5.5, 22, 6.7));
      break;
    case WHEEL:
      Ring(s.body, s.bodyHoles, C, C, 10, 3);
      for (int i = 0; i < 8; ++i)
        s.bodyOver.push_back(Capsule({C + 6 * Cos(i * kPi / 4), C + 6 * Sin(i * kPi / 4)},
                                 {C + 12.5 * Cos(i * kPi / 4), C + 12.5 * Sin(i * kPi / 4)}, 1.2));
      s.bodyOver.push_back(Circle(C, C, 3));
      break;
    case SWORD:
      // The blade, guard and grip are built upright and turned π/4 about the centre, so the blade
      // points to the upper right.
      s.body.push_back(Turned({{C - 1.5, 3}, {C + 1.5, 3}, {C + 1.5, 18}, {C - 1.5, 18}}, kPi / 4));
      s.body.push_back(Turned(Rect(C - 6, 18, C + 6, 20.5), kPi / 4));
      s.body.push_back(Turned(Rect(C - 1.2, 20.5, C + 1.2, 25), kPi / 4));
      break;
    case SWORDS:
      // The two mirrored angles cross the blades, putting their tips at the upper left and upper
      // right.
      for (double a : {kPi / 4, -kPi / 4}) {
        s.body.push_back(Turned({{C - 1.4, 3}, {C + 1.4, 3}, {C + 1.4, 18}, {C - 1.4, 18}}, a));
        s.body.push_back(Turned(Rect(C - 5, 18, C + 5, 20), a));
        s.body.push_back(Turned(Rect(C - 1.1, 20, C + 1.1, 24.5), a));
      }
      break;
    case DOUBLE_ARROW:
      // Two chevrons pointing right, the second 9 px further on.
      s.body.push_back({{4, 5}, {13, C}, {4, 23}, {4, 17}, {8, C}, {4, 11}});
      s.body.push_back({{13, 5}, {22, C}, {13, 23}, {13, 17}, {17, C}, {13, 11}});
      break;
    case BOOK:
      s.body.push_back({{4, 6}, {C - 0.5, 8}, {C - 0.5, 24}, {4, 22}});
      s.body.push_back({{C + 0.5, 8}, {24, 6}, {24, 22}, {C + 0.5, 24}});
      for (int i = 0; i < 3; ++i) s.detail.push_back(Rect(7, 11 + i * 3.5, 11.5, 12 + i * 3.5));
      break;
    case COIN:
      // A disc, an inked inner ring of radius 8 and width 1.2, and an upright mark on top.
      s.body.push_back(Circle(C, C, 10.5));
      Ring(s.detail, s.detailHoles, C, C, 8, 1.2);
      s.overlay.push_back(Rect(C - 1.2, 9, C + 1.2, 19));
      break;
    case BACK: {
      std::vector<SPoint> arc;
      // The outer edge of the upper half ring (radius 8, centred 2 px below C) runs left to right,
      // and the inner edge (radius 4.5) comes back, closing the band.
      for (int i = 0; i <= 16; ++i) arc.push_back({C + 8 * Cos(kPi * (1.0 + i / 16.0)), C + 2 + 8 * Sin(kPi * (1.0 + i / 16.0))});
      for (int i = 16; i >= 0; --i) arc.push_back({C + 4.5 * Cos(kPi * (1.0 + i / 16.0)), C + 2 + 4.5 * Sin(kPi * (1.0 + i / 16.0))});
      s.body.push_back(arc);
      // The arrowhead sits below the band's left end and points down.
      s.body.push_back({{1.5, C + 2}, {12, C + 2}, {6.75, C + 9}});
      break;
    }
    case HAMMER:
      s.body.push_back(Turned(Rect(C - 1.6, 9, C + 1.6, 25), -kPi / 5));
      s.body.push_back(Turned(Rect(C - 7, 4, C + 7, 10), -kPi / 5));
      break;
    case GEAR: {
      std::vector<SPoint> g;
      for (int i = 0; i < 32; ++i) {
        // r switches every two points, so the 32 points make 8 teeth, each with two corners at
        // radius 11.5 and two at 8.5.
        const double a = 2 * kPi * i / 32, r = (i / 2) % 2 ? 8.5 : 11.5;
        g.push_back({C + r * Cos(a), C + r * Sin(a)});
      }
      s.body.push_back(g);
      s.detail.push_back(Circle(C, C, 3.5));
      break;
    }
    case ANCHOR:
      // The eye at the top is a ring. The shank, stock and flukes follow in bodyOver, so the
      // ring's hole does not cut them.
      Ring(s.body, s.bodyHoles, C, 6, 3, 1.5);
      s.bodyOver.push_back(Rect(C - 1.5, 8, C + 1.5, 24));
      s.bodyOver.push_back(Rect(C - 6, 11, C + 6, 13.5));
      s.bodyOver.push_back({{4, 16}, {7, 15}, {C, 23}, {21, 15}, {24, 16}, {C, 26}});
      break;
    case CLOCK: {
      s.body.push_back(Circle(C, C, 11));
      for (int i = 0; i < 12; ++i)
        s.overlay.push_back(Circle(C + 8.3 * Cos(i * kPi / 6), C + 8.3 * Sin(i * kPi / 6), 0.8, 8));
      s.overlay.push_back(Capsule({C, C}, {C + 7.5 * Sin(phase), C - 7.5 * Cos(phase)}, 1.0));
      // The hour hand turns an eighth as fast: over the 8 frames the minute hand goes once round
      // and the hour hand moves π/4.
      s.overlay.push_back(Capsule({C, C}, {C + 5 * Sin(phase / 8), C - 5 * Cos(phase / 8)}, 1.3));
      break;
    }
    case DAY_CLOCK: {
      // Frame f shows f x 45 minutes past midnight: the hour hand turns twice a day.
      const double hours = frame * 24.0 / icon.frames;
      const double hourAngle = 2 * kPi * hours / 12, minuteAngle = 2 * kPi * (hours - std::floor(hours));
      s.body.push_back(Circle(C, C, 11));
      for (int i = 0; i < 12; ++i)
        s.overlay.push_back(Circle(C + 8.3 * Cos(i * kPi / 6), C + 8.3 * Sin(i * kPi / 6), i % 3 ? 0.6 : 1.0, 8));
      s.overlay.push_back(Capsule({C, C}, {C + 7.5 * Sin(minuteAngle), C - 7.5 * Cos(minuteAngle)}, 0.9));
      s.overlay.push_back(Capsule({C, C}, {C + 5 * Sin(hourAngle), C - 5 * Cos(hourAngle)}, 1.4));
      // The night half of the day darkens the face from below.
      if (hours < 6 || hours >= 18) s.detail.push_back(Rect(C - 9, C + 3, C + 9, C + 6));
      break;
    }
    case CROSS:
      s.body.push_back(Capsule({6, 6}, {22, 22}, 2.6));
      s.body.push_back(Capsule({22, 6}, {6, 22}, 2.6));
      break;
    case HOUSE: House(s, 0, 1); break;
    case TOWN:
      // The right house is the larger, and both sit off centre.
      House(s, -5, 0.7);
      House(s, 5, 0.85);
      break;
    case FACTORY:
      House(s, -2, 0.9);
      // A chimney stands at the right, with an inked puff at its top.
      s.body.push_back(Rect(18, 3, 22, 12));
      s.detail.push_back(Circle(20, 2, 1.5, 12));
      break;
    case TOWER:
      s.body.push_back(Rect(9, 9, 19, 25));
      s.body.push_back({{8, 9}, {C, 1}, {20, 9}});
      s.detail.push_back(Rect(12.5, 13, 15.5, 18));
      break;
    case SWAP:
      // The upper arrow points right; the lower one is mirrored and points left.
      s.body.push_back(ArrowRight(4, 24, 9, 1.8, 5));
      s.body.push_back(Mirrored(ArrowRight(4, 24, 19, 1.8, 5)));
      break;
    case NO_ENTRY:
      Ring(s.body, s.bodyHoles, C, C, 11, 3);
      s.bodyOver.push_back(Turned(Rect(4, C - 1.6, 24, C + 1.6), kPi / 4));
      break;
    case BAR: s.body.push_back(Rect(C - 1.5, 2, C + 1.5, 26)); break;
    // Turning the right arrow by -π/2 about the centre points it up, and turning it by π/2 points
    // it down.
    case UP: s.body.push_back(Turned(ArrowRight(4, 24, C, 2.5, 7), -kPi / 2)); break;
    case DOWN: s.body.push_back(Turned(ArrowRight(4, 24, C, 2.5, 7), kPi / 2)); break;
    case RIGHT: s.body.push_back(ArrowRight(3, 25, C, 2.5, 8)); break;
    case LEFT: s.body.push_back(Mirrored(ArrowRight(3, 25, C, 2.5, 8))); break;
    case LEFTRIGHT:
      // One ten-point outline with a head at each end.
      s.body.push_back({{2, C}, {8, 8}, {8, 12}, {20, 12}, {20, 8}, {26, C}, {20, 20}, {20, 16}, {8, 16}, {8, 20}});
      break;
    case EYE:
      s.body.push_back(Ellipse(C, C, 12, 7));
      s.detail.push_back(Circle(C, C, 4.5));
      s.body.push_back(Circle(C + 1.2, C - 1.2, 1.3, 10));
      break;
    case EXCLAIM:
      s.body.push_back({{C - 3, 3}, {C + 3, 3}, {C + 1.5, 18}, {C - 1.5, 18}});
      s.body.push_back(Circle(C, 23, 2.6));
      break;
    case CYCLE: {
      // Each half is a band between radii 6.5 and 10, running from half x π + 0.3 to half x π + π
      // - 0.5, which leaves gaps between the halves. An arrowhead sits just past each band's end,
      // its tip 0.6 rad further on.
      for (int half = 0; half < 2; ++half) {
        std::vector<SPoint> arc;
        const double a0 = half * kPi + 0.3, a1 = half * kPi + kPi - 0.5;
        for (int i = 0; i <= 12; ++i) {
          const double a = a0 + (a1 - a0) * i / 12;
          arc.push_back({C + 10 * Cos(a), C + 10 * Sin(a)});
        }
        for (int i = 12; i >= 0; --i) {
          const double a = a0 + (a1 - a0) * i / 12;
          arc.push_back({C + 6.5 * Cos(a), C + 6.5 * Sin(a)});
        }
        s.body.push_back(arc);
        const double a = a1 + 0.05;
        s.body.push_back({{C + 4 * Cos(a), C + 4 * Sin(a)}, {C + 12.5 * Cos(a), C + 12.5 * Sin(a)},
                          {C + 8.25 * Cos(a + 0.6), C + 8.25 * Sin(a + 0.6)}});
      }
      break;
    }
    case MUG:
      // The handle is a ring at the right. The mug and its foam go into bodyOver, so the ring's
      // hole does not cut them and they hide the ring's left part.
      Ring(s.body, s.bodyHoles, 19, 15, 5, 2.2);
      s.bodyOver.push_back(Rect(6, 8, 18, 24));
      s.bodyOver.push_back(Ellipse(12, 7, 7, 3.5));
      break;
    case CHART:
      s.body.push_back(Rect(4, 16, 9, 24));
      s.body.push_back(Rect(11.5, 10, 16.5, 24));
      s.body.push_back(Rect(19, 4, 24, 24));
      break;
    case BONES:
      for (SPoint a : {SPoint{6, 6}, SPoint{22, 6}}) {
        // b mirrors a across the icon, so the bones run from (6, 6) to (22, 22) and from (22, 6)
        // to (6, 22), each end with two knobs.
        const SPoint b{kIconSize - a.x, 22};
        s.body.push_back(Capsule(a, b, 1.8));
        for (SPoint e : {a, b}) {
          s.body.push_back(Circle(e.x - 1.6, e.y, 2.2, 12));
          s.body.push_back(Circle(e.x + 1.6, e.y, 2.2, 12));
        }
      }
      break;
    case BARREL:
      // Two inked hoops run across the barrel.
      s.body.push_back(Ellipse(C, C, 9, 12));
      s.detail.push_back(Rect(5, 8, 23, 9.5));
      s.detail.push_back(Rect(5, 18.5, 23, 20));
      break;
    case FLAG:
      s.body.push_back(Rect(5, 3, 7, 26));
      s.body.push_back({{7, 4}, {23, 5}, {20, 10}, {23, 15}, {7, 14}});
      break;
    case SCROLL:
      s.body.push_back(Rect(7, 5, 21, 23));
      s.body.push_back(Ellipse(7, 14, 3, 10));
      s.body.push_back(Ellipse(21, 14, 3, 10));
      for (int i = 0; i < 3; ++i) s.detail.push_back(Rect(10, 9 + i * 4, 18, 10 + i * 4));
      break;
    case BIN:
      s.body.push_back({{7, 8}, {21, 8}, {19, 25}, {9, 25}});
      s.body.push_back(Rect(5, 5, 23, 7.5));
      s.body.push_back(Rect(11, 2.5, 17, 5));
      for (int i = 0; i < 3; ++i) s.detail.push_back(Rect(10.5 + i * 3, 11, 11.5 + i * 3, 22));
      break;
    case MAP:
      // The map's zigzag edges and an inked cross.
      s.body.push_back({{4, 6}, {11, 4}, {17, 6}, {24, 4}, {24, 22}, {17, 24}, {11, 22}, {4, 24}});
      s.detail.push_back(Capsule({15, 11}, {21, 17}, 0.9));
      s.detail.push_back(Capsule({21, 11}, {15, 17}, 0.9));
      break;
    case BALL:
      s.body.push_back(Circle(C, C + 1, 9));
      s.detail.push_back(Circle(C - 3, C - 2, 2, 12));
      break;
    case BALLS:
      for (SPoint p : {SPoint{9, 10}, SPoint{19, 10}, SPoint{C, 19}, SPoint{7, 20}, SPoint{21, 20}})
        s.body.push_back(Circle(p.x, p.y, 4.2, 20));
      break;
    case CHAIN:
      s.body.push_back(Circle(7, C, 5, 24));
      s.body.push_back(Circle(21, C, 5, 24));
      s.body.push_back(Rect(10, C - 1, 18, C + 1));
      break;
    case DIE:
      s.body.push_back(Rect(5, 5, 23, 23));
      for (SPoint p : {SPoint{9, 9}, SPoint{19, 9}, SPoint{C, C}, SPoint{9, 19}, SPoint{19, 19}})
        s.detail.push_back(Circle(p.x, p.y, 1.8, 12));
      break;
    case SKULL:
      s.body.push_back(Ellipse(C, 11, 9, 8.5));
      s.body.push_back(Rect(9, 16, 19, 23));
      s.detail.push_back(Circle(10.5, 12, 2.6, 16));
      s.detail.push_back(Circle(17.5, 12, 2.6, 16));
      // Three teeth, 2.6 px apart.
      for (int i = 0; i < 3; ++i) s.detail.push_back(Rect(10.5 + i * 2.6, 19, 11.5 + i * 2.6, 23));
      break;
    case CHURCH_CROSS:
      s.body.push_back(Rect(C - 2, 2, C + 2, 26));
      s.body.push_back(Rect(6, 8, 22, 12));
      break;
    case CANDLE:
      s.body.push_back(Rect(10, 12, 18, 26));
      s.body.push_back({{C, 2}, {C + 3.5, 8}, {C, 11}, {C - 3.5, 8}});
      break;
    case SACK:
      s.body.push_back(Ellipse(C, 17, 10, 9));
      s.body.push_back({{9, 5}, {19, 5}, {16, 10}, {12, 10}});
      s.detail.push_back(Rect(11, 9.5, 17, 11));
      break;
    case CHEST:
      s.body.push_back(Rect(4, 12, 24, 24));
      s.body.push_back(Ellipse(C, 12, 10, 6));
      s.detail.push_back(Rect(4, 12, 24, 13.5));
      s.detail.push_back(Rect(12, 14, 16, 18));
      break;
    case SHIELD:
      s.body.push_back({{5, 4}, {23, 4}, {23, 13}, {C, 25}, {5, 13}});
      s.detail.push_back(Rect(C - 1, 6, C + 1, 20));
      s.detail.push_back(Rect(8, 10, 20, 12));
      break;
    case CROWN:
      s.body.push_back({{4, 22}, {4, 8}, {9, 14}, {C, 5}, {19, 14}, {24, 8}, {24, 22}});
      s.detail.push_back(Rect(4, 18, 24, 19.5));
      break;
    case CURVE: {
      std::vector<SPoint> band;
      for (int i = 0; i <= 16; ++i) {
        // a runs from 1.15π to 0.35π. The y factor of -0.9 turns the band into an arch, with outer
        // radii 10 and 12.6 and inner radii 6.5 and 9.45.
        const double a = kPi * (1.15 - 0.8 * i / 16.0);
        band.push_back({C - 2 + 10 * Cos(a), C + 8 + 14 * Sin(a) * -0.9});
      }
      for (int i = 16; i >= 0; --i) {
        const double a = kPi * (1.15 - 0.8 * i / 16.0);
        band.push_back({C - 2 + 6.5 * Cos(a), C + 8 + 10.5 * Sin(a) * -0.9});
      }
      s.body.push_back(band);
      // The arrowhead sits at the upper right, at the band's end.
      s.body.push_back({{17, 2}, {26, 10}, {16, 14}});
      break;
    }
    case GLOBE: {
      s.body.push_back(Circle(C, C, 11));
      // Three meridians turning with the frames, and the equator.
      for (int m = 0; m < 3; ++m) {
        // w is the half width of meridian m, 10.5 cos(phase / 2 + m π / 3). phase / 2 covers only
        // half a turn over the loop, and since cos(x + π) = -cos x, the three meridians then trace
        // the same ellipses as at the start. Frame 2 of 8 gives meridian 0 a half width of about
        // 7.4.
        const double w = 10.5 * Cos(phase / 2 + m * kPi / 3);
        for (int i = 0; i < 24; ++i) {
          const double a0 = 2 * kPi * i / 24, a1 = 2 * kPi * (i + 1) / 24;
          // Each meridian is made of 24 short capsules around the ellipse.
          s.overlay.push_back(Capsule({C + w * Cos(a0), C + 10.5 * Sin(a0)}, {C + w * Cos(a1), C + 10.5 * Sin(a1)}, 0.5, 4));
        }
      }
      s.overlay.push_back(Rect(3.5, C - 0.55, 24.5, C + 0.55));
      break;
    }
    case LOAD:
      s.body.push_back(Rect(4, 16, 24, 25));
      // The arrow from x 2 to 16, turned by π/2, runs down from y 2 to its tip at 16, the tray's
      // top edge.
      s.body.push_back(Turned(ArrowRight(2, 16, C, 2.3, 6), kPi / 2));
      break;
    case SAVE:
      s.body.push_back(Rect(4, 16, 24, 25));
      // Here the arrow from x 12 to 26, turned by -π/2, points up: its tip is at y 2 and its tail
      // at the tray's top edge.
      s.body.push_back(Turned(ArrowRight(12, 26, C, 2.3, 6), -kPi / 2));
      break;
    case PIRATE_FLAG: {
      s.body.push_back(Rect(4, 2, 6, 26));
      std::vector<SPoint> cloth;
      for (int i = 0; i <= 10; ++i) {
        const double x = 6 + 18 * i / 10.0;
        // The wave grows with i / 10, so the cloth stays still at the pole and swings most at its
        // free end.
        cloth.push_back({x, 4 + 2 * Sin(phase + i * 0.7) * i / 10.0});
      }
      for (int i = 10; i >= 0; --i) {
        const double x = 6 + 18 * i / 10.0;
        cloth.push_back({x, 17 + 2 * Sin(phase + i * 0.7) * i / 10.0});
      }
      s.body.push_back(cloth);
      // This is the cloth's offset at i = 5, the middle (x 15), so the skull and bones move with
      // the cloth there.
      const double wob = 2 * Sin(phase + 5 * 0.7) * 0.5;
      s.detail.push_back(Circle(15, 9 + wob, 2.6, 16));
      s.detail.push_back(Capsule({11, 12 + wob}, {19, 15 + wob}, 0.7));
      s.detail.push_back(Capsule({19, 12 + wob}, {11, 15 + wob}, 0.7));
      break;
    }
    case BELL: {
      // swing runs in equal steps from -0.35 to 0.35 rad: with 6 frames, frame 0 gives -0.35 and
      // frame 5 gives 0.35. A still bell hangs straight.
      const double swing = icon.frames > 1 ? 0.35 * (frame - (icon.frames - 1) / 2.0) / ((icon.frames - 1) / 2.0) : 0;
      std::vector<SPoint> bell = {{8, 18}, {9, 8}, {C, 4}, {19, 8}, {20, 18}, {23, 21}, {5, 21}};
      s.body.push_back(Rotated(bell, swing, {C, 3}));
      // The clapper turns 1.6 times as far about the same point at the top, so it swings further
      // than the bell.
      s.body.push_back(Rotated(Circle(C, 23, 2.3, 12), swing * 1.6, {C, 3}));
      break;
    }
    case DOOR:
      s.body.push_back(Rect(7, 4, 21, 25));
      s.detail.push_back(Rect(10, 7, 18, 22));
      s.body.push_back(Circle(16, 15, 1.3, 10));
      break;
    case QUILL:
      s.body.push_back(Turned(Ellipse(C, 10, 4, 10), kPi / 5));
      s.body.push_back(Turned(Rect(C - 0.8, 18, C + 0.8, 27), kPi / 5));
      break;
    case HOOK:
      s.body.push_back(Rect(C - 1.5, 2, C + 1.5, 18));
      for (double side : {-1.0, 1.0}) {
        std::vector<SPoint> prong;
        for (int i = 0; i <= 10; ++i) {
          // Each prong sweeps 0.55π from straight below (C, 16) toward its own side, then closes
          // to (C ± 5, 9).
          const double a = kPi / 2 + side * kPi * 0.55 * i / 10;
          prong.push_back({C + 7 * Cos(a), 16 + 7 * Sin(a)});
        }
        prong.push_back({C + side * 5, 9});
        s.body.push_back(prong);
      }
      break;
    case MUSKET:
      // The barrel and stock are both turned -π/6 about the centre, so the stock end rises to the
      // right.
      s.body.push_back(Turned(Rect(3, C - 1.1, 20, C + 1.1), -kPi / 6));
      s.body.push_back(Turned({{18, C - 2}, {26, C - 4}, {26, C + 4}, {18, C + 2}}, -kPi / 6));
      break;
    case LETTERS: {
      const std::string label = icon.label;
      // Labels of three or more letters use scale 1.4, and shorter ones 2.0. The label is centred
      // and replaces whatever body held.
      const double scale = label.size() >= 3 ? 1.4 : 2.0;
      const double w = CPixelFont::Width(label, scale), h = CPixelFont::kHeight * scale;
      s.body = CPixelFont::Glyphs(label, (kIconSize - w) / 2, (kIconSize - h) / 2, scale);
      break;
    }
  }
  return s;
}

// Lit from the top: the group's colour, lighter above.
Paint BodyPaint(const SColor& colour) {
  // At the top the colour is moved 35% toward white, and at the bottom 18% toward black.
  return [colour](double, double y) { return Mix(Mix(colour, Rgb(255, 255, 255), 0.35), Mix(colour, Rgb(0, 0, 0), 0.18), y / kIconSize); };
}

CCanvas DrawIcon(const SIcon& icon, int frame) {
  const SSymbol s = Draw(icon, frame);
  // The body is drawn and cut on this layer first, with bodyOver on top, so bodyOver is never cut.
  CCanvas layer(kIconSize, kIconSize);
  layer.Fill(s.body, BodyPaint(icon.colour));
  layer.Erase(s.bodyHoles);
  layer.Fill(s.bodyOver, BodyPaint(icon.colour));
  // The ink is kInk moved 15% toward the group colour.
  const SColor ink = Mix(kInk, icon.colour, 0.15);
  // The details get their own layer so that detailHoles cut only them; this is how the WOMAN's
  // hair shows the face through its hole.
  CCanvas detail(kIconSize, kIconSize);
  detail.Fill(s.detail, ink);
  detail.Erase(s.detailHoles);
  layer.Composite(detail, 0, 0);
  // The overlay goes straight onto the layer, after the details, and has no holes.
  layer.Fill(s.overlay, ink);
  return Outlined(layer, kInk, 0.45);
}
}  // namespace

CCanvas Outlined(const CCanvas& layer, const SColor& outline, double shadow) {
  const int w = layer.Width(), h = layer.Height();
  CMask mask(w, h);
  // The mask holds each pixel's opacity.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) mask.Ref(x, y) = layer.Get(x, y).a;
  // The outline: the shape grown by about a pixel.
  CMask grown(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double v = mask.At(x, y);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) v = std::max(v, mask.At(x + dx, y + dy) * (dx && dy ? 0.7 : 1.0));
      grown.Ref(x, y) = v;
    }
  // The shadow samples this blur at (x - 1, y - 1), which puts it one pixel right of and below the
  // shape.
  CMask soft = grown.Blurred(1);
  CCanvas out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.Blend(x, y, Rgb(0, 0, 0, shadow), soft.At(x - 1, y - 1));
  // The outline is blended over the shadow, and the layer goes over both, so the ink shows only
  // where the grown mask reaches beyond the shape.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.Blend(x, y, outline, grown.At(x, y));
  out.Composite(layer, 0, 0);
  return out;
}

// Draws frame 0 only; a name missing from the table throws.
CCanvas DrawIconPicture(const std::string& name) {
  auto it = Icons().find(name);
  if (it == Icons().end()) throw std::runtime_error("no picture for the icon " + name);
  return DrawIcon(it->second, 0);
}

void WriteIconArt(const std::filesystem::path& data) {
  // One strip of frames per distinct name, in the order of the table, packed into rows of 16
  // cells: a sheet small enough to share the device's atlas pages with the other pictures.
  constexpr int kColumns = 16;
  // The first appearance of a name fixes its place, and later rows with the same name are skipped.
  std::vector<std::string> names;
  for (const InterfaceIcon& row : g_InterfaceIcons)
    if (std::find(names.begin(), names.end(), row.name) == names.end()) names.push_back(row.name);
  struct SCell {
    int column, row;
  };
  std::vector<SCell> cells;
  int column = 0, rows = 1;
  for (const auto& name : names) {
    auto it = Icons().find(name);
    // A name from the interface table with no entry in Icons stops the whole run before the sheet
    // or any script is written.
    if (it == Icons().end()) throw std::runtime_error("no picture for the icon " + name);
    const int frames = it->second.frames;
    // A strip that does not fit in the rest of the row starts a new row. Long strips count as 16
    // here, so they always start at column 0.
    if (column + std::min(frames, kColumns) > kColumns) {
      column = 0;
      ++rows;
    }
    cells.push_back(SCell{column, rows - 1});
    // A strip longer than a row fills whole rows of its own.
    if (frames > kColumns) {
      // A 32-frame strip at column 0 fills two rows: rows grows by 31 / 16 = 1 and column becomes
      // 16, so the next icon starts a fresh row. A 17-frame strip leaves column 1 in its second
      // row.
      rows += (frames - 1) / kColumns;
      column = frames % kColumns ? frames % kColumns : kColumns;
    } else {
      column += frames;
    }
  }
  // The sheet is 16 cells of kIconSize across, with one row of cells per packed row.
  CCanvas sheet(kColumns * kIconSize, rows * kIconSize);
  std::filesystem::create_directories(data / "scripts");
  for (size_t i = 0; i < names.size(); ++i) {
    const SIcon& icon = Icons().at(names[i]);
    const int x = cells[i].column * kIconSize, y = cells[i].row * kIconSize;
    for (int f = 0; f < icon.frames; ++f)
      sheet.Composite(DrawIcon(icon, f), x + f % kColumns * kIconSize, y + f / kColumns * kIconSize);
    std::ofstream anim(data / "scripts" / (names[i] + ".anim"), std::ios::binary);
    anim << "# " << names[i] << ": an icon of the interface icon table (drawn by gen_placeholder_art)\n"
         << "image images/interface/icons.yor\n"
         << "size " << kIconSize << " " << kIconSize << "\n";
    // Only animated icons get delay, mode and grid. A strip of more than 16 frames also gets the
    // column count, as in DAY_CLOCK's grid x y 28 28 32 16.
    if (icon.frames > 1)
      anim << "delay " << icon.delay << "\nmode " << icon.mode << "\ngrid " << x << " " << y << " " << kIconSize << " "
           << kIconSize << " " << icon.frames << (icon.frames > kColumns ? " " + std::to_string(kColumns) : "") << "\n";
    else
      anim << "frame " << x << " " << y << " " << kIconSize << " " << kIconSize << "\n";
  }
  std::filesystem::create_directories(data / "images/interface");
  // The sheet is saved after all the scripts, which name it images/interface/icons.yor.
  sheet.SavePng((data / "images/interface/icons.yor").string(), true);
}
