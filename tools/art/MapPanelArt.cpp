// The map panel's pictures: the water under the town minimap and the sea-battle map (a calm
// blue sea with soft swells, 256 x 256, opaque), and a placeholder clip for every interior and
// event video of the game menu: three frames of 168 x 142 showing a simple picture of the
// place, the person or the event (a candle flickers, the sea swells, fireworks burst), with the
// English name from the game's texts as its caption where the video table gives one.

#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Clips.h"
#include "ExactMath.h"
#include "Frontend2D/Ingame/VideoFiles.h"
#include "Interface.h"
#include "Shapes.h"

namespace {
namespace fs = std::filesystem;

// Every clip shares these measures. Candle indexes a three-entry table by frame, so kFrames cannot
// grow past 3 without extending that table; the church's second candle also wraps with % 3.
constexpr int kClipWidth = 168, kClipHeight = 142, kFrames = 3;
// Handed to every clip in its SClip with the frame count, as the time each frame is shown.
constexpr uint32_t kFrameMs = 400;
// Horizontal centre of the clip, 84.0; busts and centred props are placed relative to it.
constexpr double kMiddle = kClipWidth / 2.0;
// Passed to DrawCaption with each caption, so the caption allows for the switch button's width.
constexpr int kSwitchButtonWidth = 36;

// Shades the 256 x 256 water texture pixel by pixel. Every pixel is a blend between a deep and a
// shallow blue, so the whole sheet is opaque.
CCanvas Water() {
  constexpr int kSize = 256;
  CCanvas c(kSize, kSize);
  const SColor deep = Rgb(28, 70, 120), shallow = Rgb(52, 108, 158);
  c.Shade(0, 0, kSize, kSize, [&](double x, double y) {
    // Two sine waves at different slants, each scaled by 0.25 around 0.5, keep the blend factor
    // within 0..1. At (0, 0) both sines are 0, so the pixel is exactly halfway between deep and
    // shallow.
    const double swell = 0.5 + 0.25 * Sin(x * 0.11 + y * 0.05) + 0.25 * Sin(y * 0.17 - x * 0.03);
    return Mix(deep, shallow, swell);
  });
  return c;
}

// --- what a clip shows, read from its file's name ---------------------------------------------

enum class EKind {
  // The first nine kinds are empty places drawn by Place. Person, Rank and Event choose the other
  // drawers in Frame.
  Market, SmallYard, LargeYard, Church, Warehouse, Tavern, TownHall, Palace, DrawingOffice,
  Person, Rank, Event
};
enum class ERole {
  Builder, Chronicler, Gambler, Priest, Organiser, Governor, General, Treasurer, Merchant, MarketWoman, Captain,
  Pirate, Viceroy, Daughter, Wife
};
enum class EEvent {
  Done, Failed, Hostile, Friendly, HideoutFound, Seized, HideoutBurnt, Annexed, Licence, PlayerTown, Wedding, Festival
};

// Everything SubjectOf reads from a clip's file name. Only the fields that matter for the chosen
// kind are meaningful; the others keep their defaults.
struct SSubject {
  EKind kind = EKind::Event;
  ERole role = ERole::Merchant;
  EEvent event = EEvent::Done;
  int nation = -1;  // 0 England, 1 France, 2 Holland, 3 Spain
  int variant = 0;  // the person's number, the rank
  // Behind indexes its three wall colour pairs by seat, so this must stay 0, 1 or 2.
  int seat = 0;     // 0 town hall, 1 governor, 2 viceroy
};

// Reduces a path to the lowercased name between the last '/' and the first '.'. For example,
// "videos/Kleine_Werft.smk" becomes "kleine_werft". With no '/', find_last_of gives npos, and npos
// + 1 wraps to 0, so the whole string is kept. With no '.', substr takes the rest. Only ASCII
// capitals are lowered.
std::string Stem(const std::string& file) {
  std::string name = file.substr(file.find_last_of('/') + 1);
  name = name.substr(0, name.find('.'));
  for (char& ch : name)
    if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
  return name;
}
// If s is shorter than the prefix, compare sees fewer characters and returns nonzero, so the test
// fails without reading past the end.
bool Starts(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }
// The size check must come first; otherwise s.size() - end.size() would wrap for a short s.
bool Ends(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}
// Finds a nation either as a final "_en", "_fr", "_ho" or "_sp", or as that code followed by '0'
// anywhere in the name. For example, "gouverneur_fr01" matches "_fr0" and gives 1. Codes are tried
// in the order England, France, Holland, Spain, and the first hit wins. With no hit the result is
// -1, which NationColour and Flag treat as no nation.
int NationOf(const std::string& stem) {
  static const char* const kEnds[4] = {"_en", "_fr", "_ho", "_sp"};
  for (int n = 0; n < 4; ++n)
    if (Ends(stem, kEnds[n]) || stem.find(std::string(kEnds[n]) + "0") != std::string::npos) return n;
  return -1;
}
// Scans from the end and returns the value of the last digit character. For example, "kapitaen_2"
// gives 2, and a name with no digit gives 0. The `i-- > 0` form handles the empty string without
// underflow.
int LastDigit(const std::string& stem) {
  for (size_t i = stem.size(); i-- > 0;)
    if (stem[i] >= '0' && stem[i] <= '9') return stem[i] - '0';
  return 0;
}

// Nation and variant are derived up front for every name. The tests below then run in order and
// the first match wins. Exact names such as "gouverneur_leer" must stay ahead of prefix tests such
// as "gouverneur_", or the empty palace would be read as a governor. Any name not matched throws,
// so a new entry in the video table stops WriteMapPanelArt until it gets a picture here.
SSubject SubjectOf(const std::string& file) {
  const std::string s = Stem(file);
  SSubject out;
  out.nation = NationOf(s);
  out.variant = LastDigit(s);
  // Both lambdas capture out by reference: they set the kind and the fields for that kind, then
  // return a copy, so nation and variant found above are kept. The default seat 0 is the town
  // hall's room.
  const auto person = [&](ERole role, int seat = 0) {
    out.kind = EKind::Person;
    out.role = role;
    out.seat = seat;
    return out;
  };
  const auto event = [&](EEvent e) {
    out.kind = EKind::Event;
    out.event = e;
    return out;
  };
  // The comma operator assigns the kind, then returns out with the nation and variant already set.
  if (s == "markt") return out.kind = EKind::Market, out;
  if (s == "kleine_werft") return out.kind = EKind::SmallYard, out;
  if (s == "grosse_werft") return out.kind = EKind::LargeYard, out;
  if (s == "kirche") return out.kind = EKind::Church, out;
  if (s == "lagerhaus") return out.kind = EKind::Warehouse, out;
  if (s == "kneipe_leer") return out.kind = EKind::Tavern, out;
  if (s == "stadtverwaltung_leer") return out.kind = EKind::TownHall, out;
  if (s == "gouverneur_leer") return out.kind = EKind::Palace, out;
  if (s == "baumeister_leer") return out.kind = EKind::DrawingOffice, out;
  if (s == "baumeister") return person(ERole::Builder);
  if (s == "chronist") return person(ERole::Chronicler);
  if (s == "gluecksspieler") return person(ERole::Gambler);
  if (s == "pastor") return person(ERole::Priest);
  if (s == "festausrichter") return person(ERole::Organiser);
  // Seat 1 gives a governor's people the red walls in Behind, and seat 2 gives a viceroy's people
  // the purple ones.
  if (Starts(s, "gouverneur_")) return person(ERole::Governor, 1);
  if (Starts(s, "gouv_general_")) return person(ERole::General, 1);
  if (Starts(s, "gouv_schatz_")) return person(ERole::Treasurer, 1);
  if (Starts(s, "vizekoenig_general_")) return person(ERole::General, 2);
  if (Starts(s, "vizekoenig_schatz_")) return person(ERole::Treasurer, 2);
  if (Starts(s, "stadtverw_general_")) return person(ERole::General, 0);
  if (Starts(s, "stadtverw_schatz_")) return person(ERole::Treasurer, 0);
  // "vizekoenig_..." names do not reach here by accident: after "vize" they have 'k', not '_', and
  // they were already matched above.
  if (Starts(s, "vize_")) return person(ERole::Viceroy, 2);
  if (Starts(s, "haendler")) {
    // Replaces the last-digit variant with the digit at index 9 of the stem. PersonOf uses that
    // value for the merchant's or market woman's coat and hat shades.
    out.variant = s[9] - '0';
    return person(Ends(s, "_m") ? ERole::MarketWoman : ERole::Merchant);
  }
  if (Starts(s, "kapitaen")) return person(ERole::Captain);
  if (Starts(s, "pirat")) return person(ERole::Pirate);
  if (Starts(s, "tochter_")) return person(ERole::Daughter, 1);
  if (Starts(s, "gemahlin_")) return person(ERole::Wife);
  // The rank is the variant that LastDigit found; Rank draws rank + 1 stars.
  if (Starts(s, "aufstieg_")) return out.kind = EKind::Rank, out;
  if (s == "00_mission_erfuellt") return event(EEvent::Done);
  if (s == "01_mission_fehlgeschlagen") return event(EEvent::Failed);
  if (s == "03_spieler_feindlich") return event(EEvent::Hostile);
  if (s == "04_spieler_nicht_feindlich") return event(EEvent::Friendly);
  if (s == "05_piratenversteck_entdeckt") return event(EEvent::HideoutFound);
  if (s == "06_beschlagnahme") return event(EEvent::Seized);
  if (s == "07_piratenversteck_vernichtet") return event(EEvent::HideoutBurnt);
  // For the annexation clips, only a trailing nation code sets the nation. The codes are tested in
  // turn, so the last matching one replaces whatever NationOf found; with no trailing code,
  // NationOf's result stays.
  if (Starts(s, "08_") || Starts(s, "09_") || Starts(s, "10_") || Starts(s, "11_")) {
    static const char* const kEnds[4] = {"_en", "_fr", "_ho", "_sp"};
    for (int n = 0; n < 4; ++n)
      if (Ends(s, kEnds[n])) out.nation = n;
    return event(EEvent::Annexed);
  }
  if (s == "12_neue_konzession") return event(EEvent::Licence);
  if (s == "13_spielerstadt") return event(EEvent::PlayerTown);
  if (s == "14_heirat") return event(EEvent::Wedding);
  if (s == "15_fest") return event(EEvent::Festival);
  throw std::runtime_error("no picture for the clip " + file);
}

// --- drawing -----------------------------------------------------------------------------------

const SColor kInk = Rgb(40, 26, 14);
// The gold pair serves for medals, frames, coins and trim; the dark shade outlines the lighter
// one.
const SColor kGold = Rgb(226, 184, 64), kGoldDark = Rgb(150, 110, 30);
// PersonOf picks a skin with a modulus of 3, or 4 for pirates, so only pirates can get the darkest
// entry. It picks hair with a modulus of 5.
const SColor kSkin[4] = {Rgb(238, 200, 170), Rgb(214, 170, 130), Rgb(176, 120, 84), Rgb(120, 80, 54)};
const SColor kHair[5] = {Rgb(60, 40, 24), Rgb(30, 24, 20), Rgb(140, 90, 40), Rgb(200, 170, 110), Rgb(110, 60, 30)};

// Nations 0 to 3 each get a coat colour. -1 and any other value fall back to a neutral brown-grey.
SColor NationColour(int nation) {
  switch (nation) {
    case 0: return Rgb(176, 32, 36);
    case 1: return Rgb(36, 62, 148);
    case 2: return Rgb(220, 116, 32);
    case 3: return Rgb(210, 168, 40);
    default: return Rgb(96, 80, 64);
  }
}

// A wall over a floor; the floor takes the lower part from `floor` down.
void Room(CCanvas& c, const SColor& wallTop, const SColor& wallBottom, const SColor& floorColour, double floor = 104) {
  // The wall blends from wallTop at y = 0 towards wallBottom as y approaches floor.
  c.Shade(0, 0, kClipWidth, int(floor), [&](double, double y) { return Mix(wallTop, wallBottom, y / floor); });
  c.Shade(0, int(floor), kClipWidth, kClipHeight, [&](double, double y) {
    // The floor darkens towards the bottom edge, reaching its colour mixed 35% with black at the
    // last row. For example, with the default floor of 104, the row at y = 123 is about halfway.
    return Mix(floorColour, Mix(floorColour, Rgb(0, 0, 0), 0.35), (y - floor) / (kClipHeight - floor));
  });
  // A 3 px band of 25% black just above the floor line marks the skirting.
  c.Fill({Rect(0, floor - 3, kClipWidth, floor)}, Rgb(0, 0, 0, 0.25));
}

// Sky over sea or land, the horizon at `horizon`; the sea's swell moves with the frame.
void Outside(CCanvas& c, int frame, bool sea, double horizon = 92) {
  // The sky blends from a deep blue at the top to a pale blue at the horizon.
  c.Shade(0, 0, kClipWidth, int(horizon), [&](double, double y) { return Mix(Rgb(92, 150, 206), Rgb(200, 224, 238), y / horizon); });
  if (sea) {
    c.Shade(0, int(horizon), kClipWidth, kClipHeight, [&](double x, double y) {
      // The phase advances 2.1 radians per frame. Three frames make 6.3, almost one full cycle of
      // 2π, so the step from the last frame back to the first looks like one more step of the same
      // swell.
      const double swell = 0.5 + 0.5 * Sin(x * 0.21 + y * 0.4 + frame * 2.1);
      // Darkens the sea with depth below the horizon, then lifts it by at most 18% towards a light
      // blue where the swell peaks.
      return Mix(Mix(Rgb(40, 100, 150), Rgb(20, 60, 100), (y - horizon) / (kClipHeight - horizon)), Rgb(90, 150, 196),
                 0.18 * swell);
    });
  } else {
    // Land is a plain sand gradient; unlike the sea, it ignores the frame and stays still.
    c.Shade(0, int(horizon), kClipWidth, kClipHeight, [&](double, double y) {
      return Mix(Rgb(190, 170, 120), Rgb(150, 124, 82), (y - horizon) / (kClipHeight - horizon));
    });
  }
}

// A candle whose flame flickers from frame to frame.
void Candle(CCanvas& c, double x, double base, int frame) {
  // Flame heights per frame; the frame must be 0..2.
  static constexpr double kFlame[3] = {7, 9.5, 6};
  c.Fill({Rect(x - 3, base - 16, x + 3, base)}, Rgb(236, 226, 196));
  // The soft glow grows by one pixel in each radius per frame, from 9 x 11 up to 11 x 13.
  c.Fill({Ellipse(x, base - 22, 9 + frame, 11 + frame, 32)}, Rgb(255, 210, 110, 0.25));
  // The flame's centre sits half its height above the wax top at base - 16, so its lower tip
  // touches the candle whatever its height.
  c.Fill({Ellipse(x, base - 16 - kFlame[frame] / 2, 2.6, kFlame[frame] / 2, 24)}, Rgb(255, 228, 140));
}

void Window(CCanvas& c, double left, double top, double width, double height, bool stained) {
  // A corner radius of half the width rounds the top into an arch. The frame is the same shape
  // grown by 3 px on every side and drawn first.
  c.Fill({Rounded(left - 3, top - 3, left + width + 3, top + height + 3, width / 2 + 3)}, Rgb(90, 70, 50));
  c.Fill({Rounded(left, top, left + width, top + height, width / 2)}, Rgb(170, 206, 232));
  if (stained) {
    // Stained panes start below the arch, at top + width / 2, in four equal vertical strips of 75%
    // opaque colour, so the sky shows through a little.
    const SColor panes[4] = {Rgb(190, 50, 50, 0.75), Rgb(50, 90, 180, 0.75), Rgb(220, 180, 50, 0.75), Rgb(60, 150, 80, 0.75)};
    for (int i = 0; i < 4; ++i)
      c.Fill({Rect(left + i * width / 4, top + width / 2, left + (i + 1) * width / 4, top + height)}, panes[i]);
  }
  // The mullion and the transom at 55% of the height are drawn last, so they lie over the glass
  // and the panes.
  c.Fill({Rect(left + width / 2 - 1, top, left + width / 2 + 1, top + height), Rect(left, top + height * 0.55, left + width, top + height * 0.55 + 2)},
         Rgb(90, 70, 50));
}

void Crate(CCanvas& c, double x, double y, double size, const SColor& wood) {
  c.Fill({Rect(x, y, x + size, y + size)}, wood);
  // Two diagonals, inset 2 px, cross the box face in 30% black.
  c.Fill({Capsule({x + 2, y + 2}, {x + size - 2, y + size - 2}, 1.2), Capsule({x + size - 2, y + 2}, {x + 2, y + size - 2}, 1.2)},
         Rgb(0, 0, 0, 0.3));
}

void Barrel(CCanvas& c, double x, double y, double width, double height) {
  c.Fill({Rounded(x, y, x + width, y + height, width * 0.3)}, Rgb(138, 88, 46));
  // Two hoops, 3 px high, at 20% and 80% of the barrel's height.
  for (double f : {0.2, 0.8}) c.Fill({Rect(x, y + height * f - 1.5, x + width, y + height * f + 1.5)}, Rgb(70, 60, 50));
}

// A hull in profile, bow to the right, its keel at y.
void Hull(CCanvas& c, double x, double y, double length, double depth, int masts) {
  std::vector<SPoint> hull;
  // The outline runs from the stern's top to a slightly higher bow, curves down to the keel, goes
  // back along the keel, then curves up the stern to the start.
  hull.push_back({x, y - depth});
  hull.push_back({x + length, y - depth * 1.1});
  AppendBezier(hull, {x + length, y - depth * 1.1}, {x + length * 0.92, y - depth * 0.2}, {x + length * 0.8, y}, {x + length * 0.6, y});
  hull.push_back({x + length * 0.12, y});
  AppendBezier(hull, {x + length * 0.12, y}, {x + 2, y - depth * 0.3}, {x, y - depth * 0.7}, {x, y - depth});
  c.Fill({hull}, Rgb(120, 76, 40));
  // A dark strake along the side, between 70% and 55% of the depth above the keel.
  c.Fill({Rect(x + 2, y - depth * 0.7, x + length * 0.95, y - depth * 0.55)}, Rgb(80, 50, 26));
  for (int m = 0; m < masts; ++m) {
    // A single mast stands at mid-length. Otherwise the masts are spread evenly from 25% to 75% of
    // the length; the masts == 1 test also avoids dividing by zero.
    const double mx = x + length * (masts == 1 ? 0.5 : 0.25 + 0.5 * m / (masts - 1));
    // The mast at index masts / 2 is 14 px taller. With three masts that is the middle one; with
    // one mast it is that mast; with two masts it is the forward one.
    const double top = y - depth - 30 - (m == masts / 2 ? 14 : 0);
    c.Fill({Rect(mx - 1.5, top, mx + 1.5, y - depth)}, Rgb(90, 60, 32));
    c.Fill({Rect(mx - 10, top + 8, mx + 10, top + 10)}, Rgb(90, 60, 32));
  }
}

// A small flag on a pole, the pole's foot at (x, y).
void Flag(CCanvas& c, double x, double y, double height, int nation, const SColor& other) {
  // The pole is drawn first, and the 24 x 12 flag is set against it at its top, to the right.
  c.Fill({Rect(x - 1, y - height, x + 1, y)}, Rgb(70, 50, 30));
  // A nation below 0 gets a plain rectangle of the same size in `other`: gold for the player's
  // town, black for an annexation whose name gave no nation.
  if (nation >= 0)
    c.Composite(DrawNationFlag(nation).Scaled(24, 12), int(x + 1), int(y - height));
  else
    c.Fill({Rect(x + 1, y - height, x + 25, y - height + 12)}, other);
}

// Houses of a small town along a horizon.
void Town(CCanvas& c, double ground) {
  // Each row is {left, width, wall height}.
  const double roofs[6][3] = {{8, 26, 18}, {30, 22, 26}, {56, 30, 20}, {90, 24, 28}, {118, 28, 18}, {140, 22, 24}};
  for (const auto& h : roofs) {
    const double x = h[0], w = h[1], tall = h[2];
    c.Fill({Rect(x, ground - tall, x + w, ground)}, Rgb(226, 210, 176));
    // The roof overhangs the wall by 3 px on each side and rises 12 px to a ridge at mid-width.
    c.Fill({{{x - 3, ground - tall}, {x + w / 2, ground - tall - 12}, {x + w + 3, ground - tall}}}, Rgb(170, 70, 46));
    c.Fill({Rect(x + w / 2 - 3, ground - 9, x + w / 2 + 3, ground)}, Rgb(90, 60, 40));
  }
}

void Star(CCanvas& c, double x, double y, double r, const SColor& colour) {
  std::vector<SPoint> star;
  // Ten points, 36° apart, starting straight up. The points alternate between the full radius and
  // 45% of it, which gives a five-pointed star.
  for (int i = 0; i < 10; ++i) {
    const double a = -kPi / 2 + i * kPi / 5, rr = i % 2 ? r * 0.45 : r;
    star.push_back({x + rr * Cos(a), y + rr * Sin(a)});
  }
  c.Fill({star}, colour);
}

void Scroll(CCanvas& c, double left, double top, double right, double bottom) {
  c.Fill({Rect(left, top, right, bottom)}, Rgb(236, 220, 178));
  // The rolled ends are capsules of radius 5 that reach 4 px past each side.
  for (double y : {top, bottom}) c.Fill({Capsule({left - 4, y}, {right + 4, y}, 5)}, Rgb(200, 176, 126));
  // Writing lines every 8 px from 12 px below the top, stopping 10 px above the bottom.
  for (double y = top + 12; y < bottom - 10; y += 8) c.Fill({Rect(left + 10, y, right - 10, y + 1.5)}, Rgb(120, 96, 60, 0.6));
}

// --- people -------------------------------------------------------------------------------------

struct SPerson {
  // The look that Bust draws. PersonOf fills it from a subject; the defaults are a plain brown
  // coat with a light collar, no hat, and no extras.
  SColor coat = Rgb(90, 70, 50), trim = Rgb(230, 220, 200), skin = kSkin[0], hair = kHair[0];
  // The hat also decides the hair: kNone, kTricorn, kBicorne and kBonnet show hair, the two wigs
  // replace it, and the remaining hats cover it.
  enum EHat { kNone, kTricorn, kBicorne, kWig, kGrandWig, kBandana, kCap, kBonnet, kFeathers, kBiretta } hat = kNone;
  SColor hatColour = Rgb(40, 30, 24);
  bool woman = false, epaulettes = false, sash = false, bands = false, spectacles = false, eyepatch = false, beard = false,
       chain = false, apron = false;
};

// Paints back to front: body, collar, extras on the coat, neck, hair behind the head, head, face,
// then hair or hat. A later fill covers an earlier one, so this order is what keeps, for example,
// a wig's side curls behind the face. The head ellipse centred at headY = 54 spans y 33 to 75,
// just below the collar at neck + 2.
void Bust(CCanvas& c, const SPerson& p) {
  const double neck = 74, headY = 54;
  // Shoulders and body.
  std::vector<SPoint> body;
  // The shoulders are two mirrored curves from the bottom corners up to the collar, joined
  // straight across the neck.
  AppendBezier(body, {kMiddle - 52, kClipHeight}, {kMiddle - 50, 96}, {kMiddle - 40, 80}, {kMiddle - 14, neck + 2});
  body.push_back({kMiddle + 14, neck + 2});
  AppendBezier(body, {kMiddle + 14, neck + 2}, {kMiddle + 40, 80}, {kMiddle + 50, 96}, {kMiddle + 52, kClipHeight});
  c.Fill({body}, p.coat);
  if (p.woman) {
    // A woman gets a V neckline of skin, 22 px deep, edged in trim. A man gets a trim collar with
    // a faint seam running from below it to the bottom edge.
    c.Fill({{{kMiddle - 16, neck + 2}, {kMiddle + 16, neck + 2}, {kMiddle, neck + 22}}}, p.skin);
    c.Fill({Capsule({kMiddle - 16, neck + 3}, {kMiddle, neck + 22}, 2), Capsule({kMiddle + 16, neck + 3}, {kMiddle, neck + 22}, 2)}, p.trim);
  } else {
    c.Fill({{{kMiddle - 9, neck + 2}, {kMiddle + 9, neck + 2}, {kMiddle, neck + 24}}}, p.trim);
    c.Fill({Rect(kMiddle - 1.5, neck + 26, kMiddle + 1.5, kClipHeight)}, Rgb(0, 0, 0, 0.18));
  }
  // The apron covers the coat from y = 104 down, 48 px wide.
  if (p.apron) c.Fill({Rect(kMiddle - 24, 104, kMiddle + 24, kClipHeight)}, Rgb(232, 226, 210));
  if (p.bands) c.Fill({Rect(kMiddle - 5, neck + 2, kMiddle - 1, neck + 16), Rect(kMiddle + 1, neck + 2, kMiddle + 5, neck + 16)}, Rgb(246, 246, 246));
  if (p.sash) c.Fill({TaperedStroke({kMiddle - 34, 86}, {kMiddle + 30, kClipHeight - 4}, 6, 6)}, Rgb(200, 40, 40, 0.9));
  if (p.epaulettes)
    for (double side : {-1.0, 1.0}) c.Fill({Ellipse(kMiddle + side * 36, 84, 12, 5, 28)}, kGold);
  if (p.chain) {
    std::vector<SPoint> links;
    for (int i = 0; i <= 8; ++i) {
      // Nine points on a sagging arc across the chest: t = 0.5 gives the lowest point at neck +
      // 30. The pendant at neck + 32 hangs just under that point.
      const double t = i / 8.0, x = kMiddle - 26 + 52 * t, y = neck + 8 + 22 * Sin(t * kPi);
      links.push_back({x, y});
    }
    for (size_t i = 0; i + 1 < links.size(); ++i) c.Fill({Capsule(links[i], links[i + 1], 1.8)}, kGold);
    c.Fill({Ellipse(kMiddle, neck + 32, 6, 6, 24)}, kGold);
  }
  // Neck and head.
  c.Fill({Rect(kMiddle - 7, headY + 10, kMiddle + 7, neck + 4)}, Mix(p.skin, Rgb(0, 0, 0), 0.12));
  // A woman's hair is a rounded block drawn before the head, so it shows only around the face and
  // shoulders.
  if (p.woman) c.Fill({Rounded(kMiddle - 24, headY - 20, kMiddle + 24, neck + 14, 18)}, p.hair);
  if (p.hat == SPerson::kWig || p.hat == SPerson::kGrandWig) {
    // A grand wig's side curls sit further out and are wider than a plain wig's.
    const double wide = p.hat == SPerson::kGrandWig ? 30 : 24;
    c.Fill({Ellipse(kMiddle - wide * 0.7, headY + 10, wide * 0.45, 20, 32), Ellipse(kMiddle + wide * 0.7, headY + 10, wide * 0.45, 20, 32)},
           Rgb(232, 228, 220));
  }
  c.Fill({Ellipse(kMiddle, headY, 17, 21, 48)}, p.skin);
  // Eyes, nose and mouth.
  for (double side : {-1.0, 1.0}) c.Fill({Ellipse(kMiddle + side * 6.5, headY - 2, 2, 2, 12)}, kInk);
  c.Fill({Capsule({kMiddle, headY}, {kMiddle + 1.5, headY + 6}, 1.2)}, Mix(p.skin, Rgb(0, 0, 0), 0.25));
  c.Fill({Capsule({kMiddle - 4, headY + 11}, {kMiddle + 4, headY + 11}, 1)}, Rgb(140, 60, 50));
  // The beard covers the mouth, so the next line paints the mouth again on top of it.
  if (p.beard) c.Fill({Rounded(kMiddle - 14, headY + 7, kMiddle + 14, headY + 24, 10)}, p.hair);
  if (p.beard) c.Fill({Capsule({kMiddle - 4, headY + 11}, {kMiddle + 4, headY + 11}, 1)}, Rgb(140, 60, 50));
  if (p.spectacles)
    for (double side : {-1.0, 1.0}) {
      c.Fill({Ellipse(kMiddle + side * 6.5, headY - 2, 5, 4, 24)}, Rgb(40, 30, 20));
      c.Fill({Ellipse(kMiddle + side * 6.5, headY - 2, 3.6, 2.6, 24)}, Rgb(220, 236, 240, 0.6));
    }
  if (p.eyepatch) {
    // The patch covers only the right-hand eye at +6.5, with a strap slanting across the head.
    c.Fill({Ellipse(kMiddle + 6.5, headY - 2, 4.5, 4, 24)}, kInk);
    c.Fill({Capsule({kMiddle - 16, headY - 10}, {kMiddle + 16, headY + 2}, 1)}, kInk);
  }
  // Hair and hat.
  switch (p.hat) {
    case SPerson::kNone:
      c.Fill({Ellipse(kMiddle, headY - 15, 17, 9, 36)}, p.hair);
      break;
    case SPerson::kWig:
    case SPerson::kGrandWig:
      c.Fill({Ellipse(kMiddle, headY - 16, 19, 10, 36)}, Rgb(236, 232, 224));
      break;
    case SPerson::kTricorn:
      c.Fill({Ellipse(kMiddle, headY - 15, 17, 8, 36)}, p.hair);
      // A four-point outline with its lowest point in the middle gives the hat its upturned brim;
      // a gold edge runs along the brim line.
      c.Fill({{{kMiddle - 30, headY - 14}, {kMiddle, headY - 34}, {kMiddle + 30, headY - 14}, {kMiddle, headY - 20}}}, p.hatColour);
      c.Fill({Capsule({kMiddle - 28, headY - 14}, {kMiddle + 28, headY - 14}, 1.5)}, kGold);
      break;
    case SPerson::kBicorne:
      c.Fill({Ellipse(kMiddle, headY - 15, 17, 8, 36)}, p.hair);
      c.Fill({Ellipse(kMiddle, headY - 22, 34, 10, 48)}, p.hatColour);
      c.Fill({Ellipse(kMiddle + 10, headY - 24, 4, 4, 20)}, p.trim);
      break;
    case SPerson::kBandana:
      c.Fill({Ellipse(kMiddle, headY - 13, 19, 11, 36)}, p.hatColour);
      c.Fill({{{kMiddle + 14, headY - 12}, {kMiddle + 30, headY - 4}, {kMiddle + 26, headY + 2}}}, p.hatColour);
      break;
    case SPerson::kCap:
      c.Fill({Ellipse(kMiddle, headY - 16, 19, 9, 36)}, p.hatColour);
      c.Fill({Rect(kMiddle - 20, headY - 12, kMiddle + 24, headY - 9)}, Mix(p.hatColour, Rgb(0, 0, 0), 0.3));
      break;
    case SPerson::kBonnet:
      c.Fill({Ellipse(kMiddle, headY - 20, 22, 11, 40)}, p.hatColour);
      c.Fill({Ellipse(kMiddle, headY - 13, 16, 4, 32)}, p.hair);
      break;
    case SPerson::kFeathers:
      c.Fill({Ellipse(kMiddle, headY - 18, 22, 10, 40)}, p.hatColour);
      // Three plumes rise from one root, each leaning further to the right and ending lower than
      // the one before.
      for (int i = 0; i < 3; ++i) {
        const SColor plume[3] = {Rgb(220, 60, 60), Rgb(240, 200, 60), Rgb(60, 160, 90)};
        c.Fill({TaperedStroke({kMiddle + 8, headY - 24}, {kMiddle + 12 + i * 9, headY - 48 + i * 5}, 3, 1)}, plume[i]);
      }
      break;
    case SPerson::kBiretta:
      c.Fill({Rounded(kMiddle - 16, headY - 30, kMiddle + 16, headY - 14, 4)}, p.hatColour);
      c.Fill({Ellipse(kMiddle, headY - 32, 4, 3, 16)}, p.hatColour);
      break;
  }
}

SPerson PersonOf(const SSubject& s) {
  SPerson p;
  const int v = s.variant;
  // The skin index adds the nation, or 0 when there is none, to the variant. For example, variant
  // 2 of Spain gives (2 + 3) % 3 = 2. Only pirates use a modulus of 4 and can get the darkest
  // skin.
  p.skin = kSkin[(v + (s.nation > 0 ? s.nation : 0)) % (s.role == ERole::Pirate ? 4 : 3)];
  p.hair = kHair[v % 5];
  // Falls back to the neutral colour when the name gave no nation.
  const SColor nation = NationColour(s.nation);
  switch (s.role) {
    case ERole::Builder:
      p.coat = Rgb(120, 96, 60), p.hat = SPerson::kCap, p.hatColour = Rgb(80, 60, 40);
      break;
    case ERole::Chronicler:
      p.coat = Rgb(70, 60, 90), p.spectacles = true, p.hair = kHair[3];
      break;
    case ERole::Gambler:
      p.coat = Rgb(60, 110, 70), p.hat = SPerson::kTricorn, p.hatColour = Rgb(50, 40, 30), p.beard = true;
      break;
    case ERole::Priest:
      p.coat = Rgb(34, 30, 34), p.trim = Rgb(34, 30, 34), p.bands = true, p.hat = SPerson::kBiretta, p.hatColour = Rgb(30, 26, 30);
      break;
    case ERole::Organiser:
      p.coat = Rgb(150, 40, 120), p.trim = Rgb(250, 220, 90), p.hat = SPerson::kFeathers, p.hatColour = Rgb(70, 40, 110);
      break;
    case ERole::Governor:
      p.coat = nation, p.hat = SPerson::kWig, p.sash = true;
      break;
    case ERole::Viceroy:
      p.coat = nation, p.hat = SPerson::kGrandWig, p.chain = true, p.sash = true;
      break;
    case ERole::General:
      p.coat = nation, p.hat = SPerson::kBicorne, p.hatColour = Rgb(30, 26, 24), p.epaulettes = true;
      break;
    case ERole::Treasurer:
      p.coat = Mix(nation, Rgb(40, 36, 30), 0.55), p.spectacles = true, p.hat = SPerson::kWig;
      break;
    case ERole::Merchant:
      // Variant 0 keeps the plain brown coat, and each variant step moves it 20% towards the
      // nation's colour. The hat's red rises 20 per step, and odd variants wear a beard.
      p.coat = Mix(Rgb(110, 80, 50), nation, 0.2 * v), p.hat = SPerson::kTricorn, p.hatColour = Rgb(60 + 20 * v, 44, 30);
      p.beard = v % 2 == 1;
      break;
    case ERole::MarketWoman:
      p.woman = true, p.coat = Rgb(90 + 20 * v, 110, 70), p.apron = true, p.hat = SPerson::kBonnet, p.hatColour = Rgb(236, 230, 214);
      break;
    case ERole::Captain:
      // Only variant 2 wears epaulettes and only variant 1 a beard.
      p.coat = Rgb(30, 44, 90), p.hat = SPerson::kTricorn, p.hatColour = Rgb(24, 24, 30), p.epaulettes = v == 2, p.beard = v == 1;
      break;
    case ERole::Pirate:
      // Odd variants wear a black tricorn, even ones a red bandana. Variants divisible by 3, 0
      // included, wear an eyepatch.
      p.coat = Rgb(90 + 15 * v, 30, 30), p.hat = v % 2 ? SPerson::kTricorn : SPerson::kBandana;
      p.hatColour = v % 2 ? Rgb(20, 20, 20) : Rgb(180, 30, 30), p.eyepatch = v % 3 == 0, p.beard = true;
      break;
    case ERole::Daughter:
      p.woman = true, p.coat = Mix(nation, Rgb(250, 240, 240), 0.35), p.trim = Rgb(250, 246, 236);
      // The daughter's and the wife's hair are offset by 2 and 3 in the table, so they differ from
      // other people with the same variant.
      p.hair = kHair[(v + 2) % 5];
      break;
    case ERole::Wife:
      p.woman = true, p.coat = Mix(NationColour(s.nation), Rgb(60, 20, 40), 0.4), p.trim = Rgb(240, 220, 150), p.chain = true;
      p.hair = kHair[(v + 3) % 5];
      break;
  }
  return p;
}

// What stands behind a person: the seat's room, the tavern, the market or the church.
void Behind(CCanvas& c, const SSubject& s, int frame) {
  // The priest gets the church with two stained windows. Gambler, captain, pirate and merchant
  // share the tavern with a barrel and a candle. The market woman and the organiser stand outside
  // under a striped awning.
  switch (s.role) {
    case ERole::Priest:
      Room(c, Rgb(170, 164, 150), Rgb(120, 114, 104), Rgb(90, 80, 70));
      Window(c, 20, 16, 26, 60, true);
      Window(c, 122, 16, 26, 60, true);
      break;
    case ERole::Gambler:
    case ERole::Captain:
    case ERole::Pirate:
    case ERole::Merchant:
      Room(c, Rgb(120, 82, 50), Rgb(80, 52, 30), Rgb(70, 46, 26));
      Barrel(c, 8, 60, 26, 40);
      Candle(c, 150, 100, frame);
      break;
    case ERole::MarketWoman:
    case ERole::Organiser:
      Outside(c, frame, false, 86);
      c.Fill({Rect(0, 22, kClipWidth, 30)}, Rgb(200, 60, 50));
      // The red band lies under eight white stripes, 11 px wide and spaced 22 px, so red and white
      // alternate.
      for (int i = 0; i < 8; ++i) c.Fill({Rect(i * 22, 22, i * 22 + 11, 30)}, Rgb(240, 236, 220));
      break;
    // All other roles get a room coloured by their seat: seat 0 beige, seat 1 red, seat 2 purple.
    // The nation's flag hangs on the wall only when the nation is known.
    default: {
      const SColor walls[3][2] = {{Rgb(176, 160, 130), Rgb(130, 114, 90)},
                                  {Rgb(150, 50, 46), Rgb(100, 30, 30)},
                                  {Rgb(110, 40, 90), Rgb(70, 24, 60)}};
      Room(c, walls[s.seat][0], walls[s.seat][1], Rgb(110, 80, 50));
      if (s.nation >= 0) c.Composite(DrawNationFlag(s.nation).Scaled(36, 18), 8, 12);
      Candle(c, 152, 100, frame);
      break;
    }
  }
}

// What lies before a person: his trade in his hands.
void InFront(CCanvas& c, const SSubject& s) {
  // Drawn after the bust, so these props cover its lower part.
  switch (s.role) {
    case ERole::Chronicler:
      c.Fill({Rect(40, 112, 128, kClipHeight)}, Rgb(236, 222, 186));
      c.Fill({Rect(83, 112, 85, kClipHeight)}, Rgb(120, 90, 60));
      c.Fill({TaperedStroke({110, 118}, {134, 92}, 1, 4)}, Rgb(250, 250, 250));
      break;
    case ERole::Gambler:
      c.Fill({Rect(0, 118, kClipWidth, kClipHeight)}, Rgb(40, 110, 60));
      // The three cards differ only in the -0.3, 0 and 0.3 passed to Transformed and a 12 px step
      // in position, which fans them. The three coins beside them step 6 px right and 2 px up.
      for (int i = 0; i < 3; ++i) c.Fill({Transformed(Rect(-6, -9, 6, 9), -0.3 + 0.3 * i, 1.0, {70.0 + 12 * i, 124})}, Rgb(250, 248, 240));
      for (int i = 0; i < 3; ++i) c.Fill({Ellipse(120 + 6 * i, 128 - 2 * i, 5, 2.5, 20)}, kGold);
      break;
    case ERole::Builder:
      c.Fill({Transformed(Rect(-34, -10, 34, 10), -0.12, 1.0, {kMiddle, 124})}, Rgb(90, 130, 190));
      // The three lines on the plan get 10 px shorter each and step 6 px lower.
      for (int i = 0; i < 3; ++i) c.Fill({Transformed(Rect(-26, -1, 26 - 10 * i, 1), -0.12, 1.0, {kMiddle, 118.0 + 6 * i})}, Rgb(230, 240, 250));
      break;
    case ERole::Treasurer:
      // Four coins 14 px apart; every second one sits 3 px higher.
      for (int i = 0; i < 4; ++i) c.Fill({Ellipse(60 + 14 * i, 132 - 3 * (i % 2), 7, 3, 24)}, kGold);
      break;
    default: break;
  }
}

// --- places and events ----------------------------------------------------------------------------

void Place(CCanvas& c, const SSubject& s, int frame) {
  // Only the nine place kinds are drawn here; Frame sends the other kinds elsewhere, so they reach
  // the empty default.
  switch (s.kind) {
    case EKind::Market:
      Outside(c, frame, false);
      c.Fill({Rect(24, 70, 144, 110)}, Rgb(150, 100, 56));
      c.Fill({Rect(28, 40, 32, 72), Rect(136, 40, 140, 72)}, Rgb(110, 72, 40));
      // Six awning stripes alternate red and white, and seven fruits cycle through orange, green
      // and red.
      for (int i = 0; i < 6; ++i) c.Fill({Rect(18 + i * 22, 26, 18 + i * 22 + 22, 44)}, i % 2 ? Rgb(240, 236, 220) : Rgb(200, 60, 50));
      for (int i = 0; i < 7; ++i) c.Fill({Ellipse(38 + i * 15, 66, 6, 6, 24)}, i % 3 == 0 ? Rgb(220, 150, 40) : i % 3 == 1 ? Rgb(120, 170, 60) : Rgb(200, 60, 60));
      Crate(c, 6, 104, 20, Rgb(176, 130, 80));
      Barrel(c, 140, 96, 20, 30);
      break;
    case EKind::SmallYard:
    case EKind::LargeYard: {
      const bool large = s.kind == EKind::LargeYard;
      Outside(c, frame, true, 96);
      // A slipway slanting across the shore, from y 112–124 on the left to 92–104 on the right.
      c.Fill({{{0, 112}, {kClipWidth, 92}, {kClipWidth, 104}, {0, 124}}}, Rgb(140, 110, 70));
      // The large yard gets a longer, deeper, three-masted hull; the small yard a short hull with
      // one mast.
      Hull(c, large ? 14 : 40, large ? 102 : 100, large ? 130 : 84, large ? 26 : 18, large ? 3 : 1);
      if (large) {
        c.Fill({Rect(150, 20, 154, 104)}, Rgb(100, 70, 40));
        c.Fill({Rect(112, 20, 156, 24)}, Rgb(100, 70, 40));
        c.Fill({Rect(118, 24, 119, 50)}, Rgb(50, 40, 30));
      } else {
        for (int i = 0; i < 4; ++i) c.Fill({Rect(36 + i * 28, 76, 38 + i * 28, 104)}, Rgb(100, 70, 40));
      }
      break;
    }
    case EKind::Church:
      Room(c, Rgb(180, 174, 160), Rgb(130, 124, 112), Rgb(100, 92, 80));
      Window(c, 66, 8, 36, 70, true);
      c.Fill({Rect(44, 84, 124, 104)}, Rgb(150, 40, 40));
      c.Fill({Rect(40, 82, 128, 86)}, kGold);
      c.Fill({Rect(82, 56, 86, 84), Rect(74, 62, 94, 66)}, kGold);
      Candle(c, 52, 82, frame);
      // The second candle runs one frame ahead, so the two flames do not flicker in step.
      Candle(c, 116, 82, (frame + 1) % 3);
      break;
    case EKind::Warehouse:
      Room(c, Rgb(150, 110, 70), Rgb(110, 80, 50), Rgb(90, 70, 50));
      // Faint plank lines every 14 px across the wall, above the floor at 104.
      for (int x = 0; x < kClipWidth; x += 14) c.Fill({Rect(x, 0, x + 1.5, 104)}, Rgb(0, 0, 0, 0.18));
      Crate(c, 12, 66, 34, Rgb(180, 136, 84));
      Crate(c, 46, 76, 28, Rgb(170, 126, 76));
      Crate(c, 22, 34, 30, Rgb(176, 132, 80));
      Barrel(c, 96, 58, 26, 46);
      Barrel(c, 126, 62, 26, 42);
      c.Fill({Ellipse(78, 112, 16, 8, 32)}, Rgb(200, 180, 130));
      break;
    case EKind::Tavern:
      Room(c, Rgb(126, 84, 50), Rgb(86, 56, 32), Rgb(70, 46, 26));
      c.Fill({Rect(0, 76, kClipWidth, 108)}, Rgb(110, 70, 38));
      c.Fill({Rect(0, 72, kClipWidth, 78)}, Rgb(140, 96, 56));
      for (int i = 0; i < 4; ++i) {
        c.Fill({Rounded(20 + i * 30, 56, 34 + i * 30, 72, 3)}, Rgb(200, 190, 170));
        c.Fill({Rect(21 + i * 30, 56, 33 + i * 30, 60)}, Rgb(250, 248, 236));
      }
      Barrel(c, 134, 30, 28, 40);
      Candle(c, 10, 72, frame);
      break;
    case EKind::TownHall:
    case EKind::Palace: {
      const bool palace = s.kind == EKind::Palace;
      // The palace uses the red walls of seat 1 and a framed portrait; the town hall uses the
      // beige walls of seat 0 and a plain window. Both get the same desk, paper and candle.
      Room(c, palace ? Rgb(150, 50, 46) : Rgb(176, 160, 130), palace ? Rgb(100, 30, 30) : Rgb(130, 114, 90), Rgb(110, 80, 50));
      if (palace) {
        c.Fill({Rect(56, 10, 112, 56)}, kGoldDark);
        c.Fill({Rect(60, 14, 108, 52)}, Rgb(80, 110, 90));
        c.Fill({Ellipse(84, 34, 10, 13, 32)}, Rgb(220, 190, 160));
      } else {
        Window(c, 70, 14, 28, 50, false);
      }
      c.Fill({Rect(34, 78, 134, 90)}, Rgb(100, 62, 32));
      c.Fill({Rect(40, 90, 46, 112), Rect(122, 90, 128, 112)}, Rgb(90, 56, 28));
      c.Fill({Rect(70, 72, 96, 78)}, Rgb(240, 232, 210));
      Candle(c, 120, 78, frame);
      break;
    }
    case EKind::DrawingOffice:
      Room(c, Rgb(176, 160, 130), Rgb(130, 114, 90), Rgb(110, 80, 50));
      Window(c, 16, 14, 30, 54, false);
      c.Fill({Transformed(Rect(-50, -20, 50, 20), -0.08, 1.0, {96, 84})}, Rgb(120, 84, 50));
      c.Fill({Transformed(Rect(-40, -14, 40, 14), -0.08, 1.0, {96, 82})}, Rgb(90, 130, 190));
      // Each line on the plan is 6 px shorter than the one before and 6 px lower.
      for (int i = 0; i < 4; ++i) c.Fill({Transformed(Rect(-32, -0.8, 22 - 6 * i, 0.8), -0.08, 1.0, {96, 74.0 + 6 * i})}, Rgb(230, 240, 250));
      c.Fill({Capsule({130, 70}, {140, 92}, 1.2), Capsule({130, 70}, {122, 92}, 1.2)}, Rgb(60, 60, 70));
      Candle(c, 150, 72, frame);
      break;
    default: break;
  }
}

void Rank(CCanvas& c, int rank, int frame) {
  // The floor is lowered to 120, so most of the clip is wall behind the medal.
  Room(c, Rgb(60, 40, 90), Rgb(30, 20, 50), Rgb(40, 26, 30), 120);
  const SPoint centre{kMiddle, 66};
  // A laurel wreath round the lower half of a golden medal.
  for (int side = -1; side <= 1; side += 2)
    for (int i = 0; i < 7; ++i) {
      // Angles around straight down, which is π/2 because y grows downwards, spread 0.25 to 1.39
      // radians to each side. The leaves therefore wrap the medal's lower half at a radius of 40.
      // Each leaf is turned to lie along the ring.
      const double a = kPi / 2 + side * (0.25 + 0.19 * i);
      c.Fill({Transformed(Ellipse(0, 0, 8, 3.2, 16), a + kPi / 2 + side * 0.5, 1.0,
                          {centre.x + 40 * Cos(a), centre.y + 40 * Sin(a)})},
             Rgb(90, 150, 60));
    }
  c.Fill({Ellipse(centre.x, centre.y, 32, 32, 64)}, kGoldDark);
  c.Fill({Ellipse(centre.x, centre.y, 28, 28, 64)}, kGold);
  // One star per rank, in two rows.
  const int stars = rank + 1, top = (stars + 1) / 2;
  for (int i = 0; i < stars; ++i) {
    const int row = i < top ? 0 : 1, inRow = row ? stars - top : top, k = row ? i - top : i;
    Star(c, centre.x + (k - (inRow - 1) / 2.0) * 10, centre.y - 7 + row * 14, 5, Rgb(250, 246, 220));
  }
  // Three small sparkles drift 8 px right per frame and swap between two heights.
  for (int i = 0; i < 3; ++i) Star(c, 24 + 60 * i + 8 * frame, 14 + 10 * ((i + frame) % 2), 2.5, Rgb(255, 250, 200, 0.8));
}

void Event(CCanvas& c, const SSubject& s, int frame) {
  switch (s.event) {
    case EEvent::Done:
    case EEvent::Failed: {
      // A completed and a failed mission share a scroll over the sea. The completed one gets a
      // green tick and a red seal; the failed one a red cross.
      Outside(c, frame, true);
      Scroll(c, 44, 20, 124, 104);
      if (s.event == EEvent::Done) {
        c.Fill({Capsule({64, 64}, {78, 80}, 5), Capsule({78, 80}, {108, 40}, 5)}, Rgb(40, 140, 60));
        c.Fill({Ellipse(112, 96, 10, 10, 32)}, Rgb(180, 30, 30));
      } else {
        c.Fill({Capsule({66, 40}, {102, 82}, 5), Capsule({102, 40}, {66, 82}, 5)}, Rgb(180, 30, 30));
        // A jagged shape in the sky's top colour is cut into the scroll's left edge.
        c.Fill({{{44, 70}, {60, 62}, {52, 80}, {68, 90}, {44, 96}}}, Rgb(92, 150, 206));
      }
      break;
    }
    case EEvent::Hostile:
      Outside(c, frame, true);
      // The red glow grows 2 px in radius per frame behind the crossed swords.
      c.Fill({Ellipse(kMiddle, 56, 40 + 2 * frame, 40 + 2 * frame, 48)}, Rgb(220, 60, 40, 0.35));
      for (int side = -1; side <= 1; side += 2) {
        // The side loop mirrors one blade and its gold hilt, so the two blades cross in the
        // middle.
        c.Fill({TaperedStroke({kMiddle - side * 40, 96}, {kMiddle + side * 34, 20}, 4, 1.5)}, Rgb(214, 214, 220));
        c.Fill({Capsule({kMiddle - side * 48, 86}, {kMiddle - side * 28, 96}, 3)}, kGold);
      }
      break;
    case EEvent::Friendly:
      Outside(c, frame, true);
      c.Fill({Rect(60, 14, 63, 104)}, Rgb(110, 80, 50));
      // The flag's free corners move 3 px down and 2 px up per frame, so it appears to flutter.
      c.Fill({{{63, 16}, {120, 20.0 + 3 * frame}, {116, 46.0 - 2 * frame}, {63, 50}}}, Rgb(250, 250, 246));
      break;
    case EEvent::HideoutFound:
    case EEvent::HideoutBurnt: {
      Outside(c, frame, true);
      c.Fill({Ellipse(kMiddle, 98, 60, 14, 48)}, Rgb(214, 190, 130));
      c.Fill({Capsule({52, 96}, {58, 58}, 2.5)}, Rgb(110, 72, 36));
      c.Fill({Ellipse(58, 56, 16, 5, 32), Ellipse(62, 60, 12, 4, 24)}, Rgb(60, 120, 60));
      c.Fill({Rect(104, 40, 106, 96)}, Rgb(70, 50, 30));
      c.Fill({Rect(106, 40, 136, 58)}, Rgb(20, 20, 20));
      c.Fill({Ellipse(121, 47, 5, 5, 20)}, Rgb(240, 240, 236));
      c.Fill({Capsule({114, 54}, {128, 54}, 1.4)}, Rgb(240, 240, 236));
      // For the burnt hideout, each of four flames cycles through heights of 20, 26 and 32 px. The
      // start is offset by the flame's index, so neighbouring flames differ. Odd flames are
      // yellower.
      if (s.event == EEvent::HideoutBurnt)
        for (int i = 0; i < 4; ++i) {
          const double x = 70 + 20 * i, h = 20 + 6 * ((i + frame) % 3);
          c.Fill({{{x - 8, 96}, {x, 96 - h}, {x + 8, 96}}}, Rgb(240, 120 + 30 * (i % 2), 30, 0.9));
        }
      break;
    }
    case EEvent::Seized:
      Room(c, Rgb(120, 100, 80), Rgb(80, 64, 50), Rgb(70, 56, 40));
      c.Fill({Rounded(44, 50, 124, 104, 8)}, Rgb(130, 84, 44));
      c.Fill({Rect(44, 68, 124, 72)}, Rgb(60, 50, 40));
      c.Fill({Rect(78, 64, 90, 80)}, kGold);
      c.Fill({Ellipse(112, 40, 14, 14, 40)}, Rgb(180, 30, 30));
      c.Fill({Rect(108, 8, 116, 30)}, Rgb(110, 80, 50));
      break;
    case EEvent::Annexed:
    case EEvent::PlayerTown:
      Outside(c, frame, false, 100);
      Town(c, 104);
      // An annexed town flies its nation's flag, or a black field when the name gave none. The
      // player's own town flies a gold field.
      if (s.event == EEvent::Annexed)
        Flag(c, 80, 60, 40, s.nation, Rgb(0, 0, 0));
      else
        Flag(c, 80, 60, 40, -1, kGold);
      break;
    case EEvent::Licence:
      Outside(c, frame, false);
      Scroll(c, 40, 18, 112, 100);
      c.Fill({Ellipse(100, 90, 11, 11, 32)}, Rgb(180, 30, 30));
      // Both pieces are turned by 0.6 about the same point (132, 76), so they stay joined.
      c.Fill({Transformed(Rect(-4, -24, 4, 10), 0.6, 1.0, {132, 76})}, Rgb(110, 80, 50));
      c.Fill({Transformed(Rect(-12, -30, 12, -20), 0.6, 1.0, {132, 76})}, Rgb(90, 90, 96));
      break;
    case EEvent::Wedding:
      Room(c, Rgb(236, 220, 226), Rgb(200, 170, 180), Rgb(160, 130, 120));
      for (int i = 0; i < 2; ++i) {
        // Each ring is a gold disc with its middle painted over in the wall colour. The discs are
        // 28 px apart with a radius of 22, so the rings overlap, and the second ring's inner fill
        // hides part of the first.
        c.Fill({Ellipse(70 + 28 * i, 58, 22, 22, 48)}, kGold);
        c.Fill({Ellipse(70 + 28 * i, 58, 16, 16, 48)}, Rgb(236, 220, 226));
      }
      for (int i = 0; i < 3; ++i) Star(c, 30 + 54 * i, 20 + 6 * ((i + frame) % 2), 3, Rgb(255, 250, 220));
      break;
    case EEvent::Festival: {
      // A night sky across the whole clip takes the place of Room or Outside.
      c.Shade(0, 0, kClipWidth, kClipHeight, [](double, double y) { return Mix(Rgb(20, 24, 60), Rgb(60, 40, 80), y / kClipHeight); });
      Town(c, 110);
      const SColor sparks[3] = {Rgb(250, 200, 60), Rgb(240, 90, 90), Rgb(120, 200, 250)};
      for (int b = 0; b < 3; ++b) {
        // Each burst moves 10 px right per frame, and its height and size cycle with (b + frame) %
        // 3. A radius of 10 + 4 · that value gives 10, 14 or 18.
        const double x = 34 + 50 * b + 10 * frame, y = 30 + 12 * ((b + frame) % 3), r = 10 + 4 * ((b + frame) % 3);
        for (int k = 0; k < 10; ++k) {
          // Ten rays, 36° apart, run from 40% of the radius out to its full length, leaving the
          // centre open.
          const double a = k * kPi / 5;
          c.Fill({Capsule({x + 0.4 * r * Cos(a), y + 0.4 * r * Sin(a)}, {x + r * Cos(a), y + r * Sin(a)}, 1.2)}, sparks[b]);
        }
      }
      // A line of bunting: eight hanging triangles, 22 px wide, cycling through the three spark
      // colours.
      for (int i = 0; i < 8; ++i) c.Fill({{{i * 22.0, 78}, {i * 22.0 + 22, 78}, {i * 22.0 + 11, 90}}}, sparks[i % 3]);
      break;
    }
  }
}

// Builds one frame of a clip on a new canvas. A person is drawn in three layers, backdrop, bust,
// then the props in front, and that order decides what covers what. A null nameKey leaves the
// frame without a caption.
CCanvas Frame(const SSubject& s, const char* nameKey, int frame) {
  CCanvas c(kClipWidth, kClipHeight);
  switch (s.kind) {
    case EKind::Person:
      Behind(c, s, frame);
      Bust(c, PersonOf(s));
      InFront(c, s);
      break;
    case EKind::Rank: Rank(c, s.variant, frame); break;
    case EKind::Event: Event(c, s, frame); break;
    default: Place(c, s, frame); break;
  }
  // The panel's switch button stands over the clip's lower right corner.
  if (nameKey) DrawCaption(c, GameText(nameKey), kSwitchButtonWidth);
  return c;
}
}  // namespace

// Writes the water image, then one clip for every distinct file in the menu video table. A name
// the SubjectOf function cannot place throws and stops the run.
void WriteMapPanelArt(const std::filesystem::path& data) {
  SaveArt(data, "images/Minimap_Wasser.yor", Water());
  std::set<std::string> written;
  for (int i = 0; i < kMenuVideoCount; ++i) {
    const SMenuVideo& video = kMenuVideos[i];
    // A file that appears in several entries is written only once, with the caption of its first
    // entry; later entries with the same file are skipped.
    if (!written.insert(video.file).second) continue;
    const SSubject subject = SubjectOf(video.file);
    // The names table is indexed in step with kMenuVideos. An entry without a name gives a clip
    // without a caption, through Frame's null test.
    const char* name = kMenuVideoNames[i];
    WriteClip(data, SClip{video.file, kClipWidth, kClipHeight, kFrames, kFrameMs,
                          [&](int frame) { return Frame(subject, name, frame); }});
  }
}
