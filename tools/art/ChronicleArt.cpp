// The chronicle's symbols, one for each kind of event: a round medallion with the picture of
// its subject (a town, a fleet, pirates, soldiers, a storm) and a small mark of what happened
// (sickness, gold, famine, an attack, rats, natives, fire, a sinking), on one sheet with an
// animation script per symbol.

#include <string>
#include <vector>

#include "Interface.h"
#include "Shapes.h"

namespace {
constexpr int kSize = 48;
constexpr int kMark = 22;

struct SSymbol {
  const char* name;
  const char* subject;  // an icon of the interface's table
  const char* mark;     // a second icon in the lower right corner, or none
  SColor ring;
};

CCanvas Medallion(const SSymbol& s) {
  CCanvas layer(kSize, kSize);
  const double c = kSize / 2.0;
  layer.Fill({Ellipse(c, c, c - 1, c - 1, 48)}, s.ring);
  layer.Fill({Ellipse(c, c, c - 4, c - 4, 48)}, Rgb(246, 232, 196));
  layer.Composite(DrawIconPicture(s.subject).Scaled(32, 32), 8, 7);
  if (*s.mark) {
    layer.Fill({Ellipse(kSize - kMark / 2.0 - 1, kSize - kMark / 2.0 - 1, kMark / 2.0, kMark / 2.0, 32)}, Rgb(246, 232, 196));
    layer.Composite(DrawIconPicture(s.mark).Scaled(kMark - 4, kMark - 4), kSize - kMark + 1, kSize - kMark + 1);
  }
  return Outlined(layer, Rgb(44, 26, 12), 0.35);
}
}  // namespace

void WriteChronicleArt(const std::filesystem::path& data) {
  const SColor town = Rgb(206, 112, 72), sea = Rgb(92, 170, 188), war = Rgb(214, 74, 58), calm = Rgb(122, 186, 92);
  const SSymbol symbols[] = {
      {"Cv2_ChronikSymbol_Stadt_Seuche", "Cv2_Symbol_Stadt_AH", "Cv2_Icon_Cruz", town},
      {"Cv2_ChronikSymbol_Stadt_Goldfund", "Cv2_Symbol_Stadt_AH", "Cv2_Icon_Goldsack", town},
      {"Cv2_ChronikSymbol_Flotte", "Cv2_Icon_Schiffe", "Cv2_Icon_Gold", sea},
      {"Cv2_ChronikSymbol_Stadt", "Cv2_Symbol_Stadt_AH", "", town},
      {"Cv2_ChronikSymbol_Militaeraktion", "Cv2_Icon_Angriffsmodus", "", war},
      {"Cv2_ChronikSymbol_Friedenstaube", "Cv2_Icon_Beten", "", calm},
      {"Cv2_ChronikSymbol_Pirat_versenkt", "Cv2_Icon_Piraten", "Cv2_Icon_Quit", sea},
      {"Cv2_ChronikSymbol_Pirat", "Cv2_Icon_Piraten", "", sea},
      {"Cv2_ChronikSymbol_Stadt_Hungersnot", "Cv2_Symbol_Stadt_AH", "Cv2_Icon_Knochi", town},
      {"Cv2_ChronikSymbol_Stadt_Angriff", "Cv2_Symbol_Stadt_AH", "Cv2_Icon_Angriffsmodus", war},
      {"Cv2_ChronikSymbol_Militaerkonvoi_versenkt", "Cv2_Icon_Schiffe", "Cv2_Icon_Quit", war},
      {"Cv2_ChronikSymbol_Stadt_Ratte", "Cv2_Symbol_Stadt_AH", "Cv2_Icon_Knochi", town},
      {"Cv2_ChronikSymbol_Stadt_Pirat", "Cv2_Symbol_Stadt_AH", "Cv2_Icon_Piraten", war},
      {"Cv2_ChronikSymbol_Stadt_Eingeborene", "Cv2_Symbol_Stadt_AH", "Cv2_Icon_Mannschaft", war},
      {"Cv2_ChronikSymbol_Sturm", "Cv2_Icon_Schiffsliste", "Cv2_Icon_Quit_Small", sea},
      {"Cv2_ChronikSymbol_Stadt_Feuer", "Cv2_Symbol_Stadt_AH", "Cv2_Icon_Beten", war},
  };
  constexpr int kColumns = 8;
  const int count = int(std::size(symbols));
  CCanvas sheet(kColumns * kSize, (count + kColumns - 1) / kColumns * kSize);
  for (int i = 0; i < count; ++i) {
    const int x = i % kColumns * kSize, y = i / kColumns * kSize;
    sheet.Composite(Medallion(symbols[i]), x, y);
    SaveArtText(data, std::string("scripts/") + symbols[i].name + ".anim",
                std::string("# ") + symbols[i].name + ": a symbol of the chronicle (drawn by gen_placeholder_art)\n" +
                    "image images/interface/chronik_symbole.yor\nsize 48 48\nframe " + std::to_string(x) + " " +
                    std::to_string(y) + " 48 48\n");
  }
  SaveArt(data, "images/interface/chronik_symbole.yor", sheet);
}
