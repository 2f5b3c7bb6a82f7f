// chartgen: paints the sea chart's tiles and the minimap's background into data/.
//
//   chartgen [--root DIR] [--gmt]
//
// --root  the repository root (default: the source tree chartgen was built from)
// --gmt   first makes the chart mask again from the coastline data (GMT's grdlandmask with the
//         full-resolution GSHHG shorelines, Debian packages gmt and gmt-gshhg-high) and writes
//         it to tools/chartgen/chart_mask.png; without it the committed mask is painted.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "ChartTiles.h"
#include "GmtMask.h"
#include "PlotGen.h"
#include "ToolFiles.h"

namespace fs = std::filesystem;

using tools::ReadFile;
using tools::WriteFile;

int main(int argc, char** argv) {
  try {
    fs::path root = CHARTGEN_DEFAULT_ROOT;
    bool gmt = false;
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      if (a == "--root" && i + 1 < argc)
        root = argv[++i];
      else if (a == "--gmt")
        gmt = true;
      else {
        std::cerr << "usage: chartgen [--root DIR] [--gmt]\n";
        return 2;
      }
    }
    using namespace chartgen;
    if (gmt) {
      // The navigation data's frame (98 to 59 degrees west, 8 to 31 north) at one pixel per
      // map unit, four times the navigation mask's resolution.
      const SMask mask{kChartWidth, kChartHeight, MakeLandMaskWithGmt(-98.0, -59.0, 8.0, 31.0, kChartWidth, kChartHeight)};
      WriteFile(root / kMaskFile, EncodeMask(mask));
      std::cout << "wrote " << kMaskFile << "\n";
    }
    const SMask fine = DecodeMask(ReadFile(root / kMaskFile));
    const plotgen::SNavMask navMask = plotgen::ReadNavMask(ReadFile(root / "data/NavData/nav_matrix.dat"));
    const SMask nav{navMask.width, navMask.height, navMask.land};
    const auto files = MakeChartFiles(fine, nav);
    for (const auto& [name, bytes] : files) WriteFile(root / "data" / name, bytes);
    std::cout << "wrote " << files.size() << " pictures\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "chartgen: " << e.what() << "\n";
    return 1;
  }
}
