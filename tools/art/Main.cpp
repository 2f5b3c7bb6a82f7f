// gen_placeholder_art <folder>: draws the program's icon, pointers and backdrop into
// <folder>/<TYPE>/<id>.png, the layout the build embeds as resources.

#include <SDL.h>

#include <cstdio>
#include <exception>
#include <filesystem>

#include "Pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <resource folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path root = argv[1];
  try {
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
