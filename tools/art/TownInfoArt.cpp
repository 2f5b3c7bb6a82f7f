// The town dialogs' pictures: the building licence's pie, which fills frame by frame as the
// player's trade in a town grows (large for the town dialog, small for the top bar's panel);
// the small flags of the player's standing; and the six in-text symbols of a town's prosperity
// (rising and falling, production up and stopped, settlers coming and going).

#include "Interface.h"
#include "Shapes.h"

#include <algorithm>
#include <utility>

namespace {
constexpr int kPieFrames = 16;
const SColor kInk = Rgb(44, 26, 12);
const SColor kParchment = Rgb(246, 232, 196);
const SColor kGold = Rgb(236, 190, 84);
const SColor kGreen = Rgb(96, 184, 80);
const SColor kRed = Rgb(206, 62, 48);
constexpr int kIntextSize = 16;

// Frame f of the pie: f / (frames - 1) of the disc filled clockwise from the top.
CCanvas Pie(int size, int frame) {
  CCanvas layer(size, size);
  const double c = size / 2.0, r = size / 2.0 - 2;
  layer.Fill({Ellipse(c, c, r, r, 48)}, kParchment);
  const double share = double(frame) / (kPieFrames - 1);
  if (share > 0) {
    std::vector<SPoint> wedge{{c, c}};
    const int steps = std::max(2, int(48 * share));
    for (int i = 0; i <= steps; ++i) {
      const double a = 2 * kPi * share * i / steps - kPi / 2;
      wedge.push_back({c + r * Cos(a), c + r * Sin(a)});
    }
    layer.Fill({wedge}, kGold);
  }
  return Outlined(layer, kInk, 0.3);
}

CCanvas PieSheet(int size) {
  CCanvas sheet(size * kPieFrames, size);
  for (int f = 0; f < kPieFrames; ++f) sheet.Composite(Pie(size, f), f * size, 0);
  return sheet;
}

CCanvas SmallFlag(int nation) {
  CCanvas c(24, 14);
  c.Fill({Rect(0, 0, 24, 14)}, kInk);
  c.Composite(DrawNationFlag(nation).Scaled(22, 12), 1, 1);
  return c;
}

// A symbol drawn at the icons' size and made small for running text.
CCanvas Symbol(const std::function<void(CCanvas&)>& draw) {
  CCanvas layer(kIconSize, kIconSize);
  draw(layer);
  return Outlined(layer, kInk, 0.45).Scaled(kIntextSize, kIntextSize);
}

CCanvas Arrow(bool up) {
  return Symbol([up](CCanvas& c) {
    const double tip = up ? 3 : 25, base = up ? 14 : 14;
    c.Fill({{{14, tip}, {24, base}, {4, base}}}, up ? kGreen : kRed);
    c.Fill({Rect(10, up ? 14 : 3, 18, up ? 25 : 14)}, up ? kGreen : kRed);
  });
}

// An icon of the table with a small sign in its corner.
CCanvas Marked(const char* icon, bool plus, bool crossed) {
  CCanvas c = DrawIconPicture(icon).Scaled(kIntextSize, kIntextSize);
  if (crossed) {
    c.Fill({Capsule({2, 2}, {14, 14}, 1.3)}, kRed);
    return c;
  }
  const SColor sign = plus ? kGreen : kRed;
  c.Fill({Rect(9, 11, 16, 14)}, sign);
  if (plus) c.Fill({Rect(11, 9, 14, 16)}, sign);
  return c;
}

void SaveIntext(const std::filesystem::path& data, const std::string& key, const std::string& file, const CCanvas& c,
                const std::string& what = "the town dialog") {
  const std::string picture = "images/interface/intext/" + file + ".yor", size = std::to_string(kIntextSize);
  SaveArt(data, picture, c);
  SaveArtText(data, "scripts/" + key + "_800x600.screen",
              "# " + key + ": an in-text symbol of " + what + " (written by gen_placeholder_art)\n" + "CScreen " + key +
                  " 0 0 " + size + " " + size + "\n\tCStatic " + key + "_Pic 0 0 " + size + " " + size +
                  " image=" + picture + "\n");
}
}  // namespace

void WriteTownInfoArt(const std::filesystem::path& data) {
  for (const auto& [size, name] : {std::pair{40, std::string("Cv2_Lizenz_Kuchen")}, std::pair{20, std::string("Cv2_Lizenz_Kuchen_Klein")}}) {
    const std::string picture = "images/interface/" + Name("lizenz_kuchen_%02d.yor", size);
    SaveArt(data, picture, PieSheet(size));
    const std::string s = std::to_string(size);
    SaveArtText(data, "scripts/" + name + ".anim",
                "# " + name + ": the building licence's progress, a frame a sixteenth (drawn by gen_placeholder_art)\n" +
                    "image " + picture + "\nsize " + s + " " + s + "\nmode once\ngrid 0 0 " + s + " " + s + " " +
                    std::to_string(kPieFrames) + "\n");
  }
  const char* nations[4] = {"England", "Frankreich", "Holland", "Spanien"};
  for (int n = 0; n < 4; ++n) {
    const std::string picture = Name("images/interface/flagge_klein_%02d.yor", n);
    SaveArt(data, picture, SmallFlag(n));
    SaveArtText(data, std::string("scripts/Cv2_Flagge_") + nations[n] + ".anim",
                std::string("# Cv2_Flagge_") + nations[n] + ": a nation's small flag (drawn by gen_placeholder_art)\n" +
                    "image " + picture + "\nsize 24 14\nframe 0 0 24 14\n");
  }
  SaveIntext(data, "INTEXT_PFEIL_HOCH", "pfeil_hoch", Arrow(true));
  SaveIntext(data, "INTEXT_PFEIL_RUNTER", "pfeil_runter", Arrow(false));
  SaveIntext(data, "INTEXT_PRODUCTION", "produktion", Marked("Cv2_Symbol_Produktion", true, false));
  SaveIntext(data, "INTEXT_NO_PRODUCTION", "keine_produktion", Marked("Cv2_Symbol_Produktion", false, true));
  SaveIntext(data, "INTEXT_SIEDLER_ZUNAHME", "siedler_zunahme", Marked("Cv2_Icon_Mannschaft", true, false));
  SaveIntext(data, "INTEXT_SIEDLER_ABNAHME", "siedler_abnahme", Marked("Cv2_Icon_Mannschaft", false, false));
  // The harbour's name panels: a convoy or ship under repair, a convoy waiting outside the town.
  const std::string panels = "the harbour's ship panels";
  SaveIntext(data, "intext_hammer", "hammer", DrawIconPicture("Cv2_MiniIcon_Hammer").Scaled(kIntextSize, kIntextSize), panels);
  SaveIntext(data, "INTEXT_SCHLEICHSYMBOL", "schleichen", DrawIconPicture("Cv2_Icon_Auge").Scaled(kIntextSize, kIntextSize),
             panels);
}
