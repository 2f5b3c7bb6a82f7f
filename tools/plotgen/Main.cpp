// Writes the town plots into data/towns/ from the navigation mask and the town positions:
//   plotgen [--root DIR] [--check]
// --check builds them and compares them with the files there instead of writing.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "HarbourCoast.h"
#include "PlotGen.h"
#include "ToolFiles.h"

int main(int argc, char** argv) {
  const auto args = tools::ParseRootCheckArgs(argc, argv, "plotgen", PLOTGEN_DEFAULT_ROOT);
  if (!args) return 2;
  try {
    const plotgen::SNavMask mask = plotgen::ReadNavMask(tools::ReadFile(args->root / "data/NavData/nav_matrix.dat"));
    const std::vector<uint8_t> ini = tools::ReadFile(args->root / "data/Data/verstecke.ini");
    const auto towns = plotgen::ReadTownPositions(std::string(ini.begin(), ini.end()));
    const float range = plotgen::GunRange((args->root / "data/Data/BattleConst.ini").string());
    const auto files = plotgen::MakeAllPlots(mask, towns, range);
    const int differing = tools::WriteOrCheck(args->root, "data", files, args->check);
    std::printf("%zu plots %s\n", files.size(), args->check ? (differing ? "differ" : "agree") : "written");
    return differing ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "plotgen: %s\n", e.what());
    return 1;
  }
}
