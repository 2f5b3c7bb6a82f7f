#pragma once
// The sea chart's settings in "scripts\game.ini", section [Seemap], as the chart and the small
// maps over it read them: the folder of the chart's tiles and its size in map units. The file
// is outside input: a missing file or key keeps the default, and so does a size outside 256 to
// 32,767 (positions on the chart are 16-bit), with a log line.

#include <string>

struct SSeemapConfig {
  static constexpr const char* kConfigFile = "scripts\\game.ini";
  static constexpr const char* kDefaultMapDir = "Images\\karte\\images\\";
  static constexpr int kDefaultSizeX = 4864, kDefaultSizeY = 3840;

  std::string mapFolder = kDefaultMapDir;  // ends in a separator
  int sizeX = kDefaultSizeX;
  int sizeY = kDefaultSizeY;
};

SSeemapConfig ReadSeemapConfig();
