// Writes the political map's picture, its glow and its area file into data/images/interface/
// from the navigation mask and the town positions:
//   polmapgen [--root DIR] [--check]
// --check draws them and compares them with the files there instead of writing.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "PolMap.h"
#include "ToolFiles.h"

int main(int argc, char** argv) {
  const auto args = tools::ParseRootCheckArgs(argc, argv, "polmapgen", POLMAPGEN_DEFAULT_ROOT);
  if (!args) return 2;
  try {
    const plotgen::SNavMask nav = plotgen::ReadNavMask(tools::ReadFile(args->root / "data/NavData/nav_matrix.dat"));
    const std::vector<uint8_t> ini = tools::ReadFile(args->root / "data/Data/verstecke.ini");
    const auto towns = plotgen::ReadTownPositions(std::string(ini.begin(), ini.end()));
    const auto files = polmapgen::MakePoliticalMapFiles(nav, towns);
    const int differing = tools::WriteOrCheck(args->root, "data", files, args->check);
    std::printf("%zu files %s\n", files.size(), args->check ? (differing ? "differ" : "agree") : "written");
    return differing ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "polmapgen: %s\n", e.what());
    return 1;
  }
}
