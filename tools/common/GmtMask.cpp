/*
 * Builds a land mask by running GMT through the shell in a fresh temporary folder, reading the raw
 * grid it dumps and removing the folder. grdlandmask writes 0 for water and 1 for land,
 * pixel-registered (-r) so exactly width x height cells come out. grd2xyz -ZTLc then writes one
 * signed byte per cell, top row first and left to right.
 */
#include "GmtMask.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

std::vector<uint8_t> MakeLandMaskWithGmt(double west, double east, double south, double north, int width, int height) {
  char tmpl[] = "/tmp/gmtmask-XXXXXX";
  if (!mkdtemp(tmpl)) throw std::runtime_error("cannot make a temporary folder");
  const fs::path dir(tmpl);
  char region[128], inc[128];
  std::snprintf(region, sizeof region, "-R%g/%g/%g/%g", west, east, south, north);
  // The cell size is the span divided by the cell count; 39 degrees over 4864 cells is about
  // 0.00802 degrees.
  std::snprintf(inc, sizeof inc, "-I%.10f/%.10f", (east - west) / width, (north - south) / height);
  // GMT leaves a history file in the working folder, so it runs in the temporary one.
  const std::string cmd = "cd '" + dir.string() + "' && gmt grdlandmask " + region + " " + inc +
                          " -Dh -N0/1 -r -Gmask.nc && gmt grd2xyz mask.nc -ZTLc > mask.bin";
  const int rc = std::system(cmd.c_str());
  std::vector<uint8_t> mask;
  if (rc == 0) {
    std::ifstream in(dir / "mask.bin", std::ios::binary);
    mask.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The folder is removed before either throw, so a failed run leaves nothing behind.
  fs::remove_all(dir);
  if (rc != 0) throw std::runtime_error("GMT failed (are the Debian packages gmt and gmt-gshhg-high installed?)");
  if (mask.size() != size_t(width) * size_t(height))
    throw std::runtime_error("GMT gave " + std::to_string(mask.size()) + " cells, not " + std::to_string(width) + " x " +
                             std::to_string(height));
  return mask;
}
