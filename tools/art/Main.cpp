// gen_placeholder_art <folder>: draws the program's icon, pointers and backdrop into
// <folder>/<TYPE>/<id>.png, the layout the build embeds as resources.
// gen_placeholder_art --interface <data folder>: draws the interface's pictures, icon and
// animation scripts, texture pages and the part map below the data folder.

#include <SDL.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "Interface.h"
#include "Pictures.h"

int main(int argc, char** argv) {
  const bool interface = argc == 3 && std::string(argv[1]) == "--interface";
  if (argc != 2 && !interface) {
    std::fprintf(stderr, "usage: %s <resource folder> | --interface <data folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[argc - 1];
  try {
    if (interface) {
      WriteIconArt(root);
      WritePanelArt(root);
      WriteControlArt(root);
      WriteMainMenuArt(root);
      WriteMapHelperArt(root);
      WriteSeaChartArt(root);
      WriteSeaChartMarkerArt(root);
      WriteQuestionArt(root);
      WriteRouteArt(root);
      WriteChronicleArt(root);
      WriteNpcArt(root);
      WriteShipyardArt(root);
      WriteTradeArt(root);
      WriteBookArt(root);
      WriteTownInfoArt(root);
      WriteCardArt(root);
      WriteFencingArt(root);
      WriteBuildMenuArt(root);
      WriteMapPanelArt(root);
      WriteHarbourFireArt(root);
      WriteIntroArt(root);
      return 0;
    }
    auto save = [&](const char* type, int id, const CCanvas& picture, bool withAlpha) {
      std::filesystem::create_directories(root / type);
      picture.SavePng((root / type / (std::to_string(id) + ".png")).string(), withAlpha);
    };
    save("ICON", 147, DrawCompassIcon(), true);
    save("CURSOR", 155, DrawArrowPointer(false), true);
    save("CURSOR", 157, DrawHandPointer(false), true);
    save("CURSOR", 161, DrawArrowPointer(true), true);
    save("CURSOR", 162, DrawHandPointer(true), true);
    save("BITMAP", 158, DrawBackdrop(), false);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}
