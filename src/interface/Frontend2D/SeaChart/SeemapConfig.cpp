/*
 * Reads the [Seemap] section of the chart's settings file into an SSeemapConfig. ReadSeemapConfig
 * starts from the defaults and returns them untouched when the file does not load; otherwise it
 * takes the tile folder and both sizes, with ChartSize checking each size.
 */
#include "Frontend2D/SeaChart/SeemapConfig.h"

#include "kestrand/Logging.h"
#include "plexa/IniFile.h"
#include "plexa/ResManager.h"

namespace {
int ChartSize(const NPlexa::CIniFile& ini, const char* key, int def) {
  const int value = ini.GetPrivateProfileIntA("Seemap", key, def);
  // Only 256 to 32,767 passes. For example, SizeX = 100 logs one line and returns the default
  // 4864.
  if (value >= 256 && value <= 32767) return value;
  NKestrand::Log().Printf(0, "%s: [Seemap] %s = %d is no chart size; %d is used\n", SSeemapConfig::kConfigFile, key,
                          value, def);
  return def;
}
}  // namespace

SSeemapConfig ReadSeemapConfig() {
  SSeemapConfig config;
  NPlexa::CIniRef ini(SSeemapConfig::kConfigFile);
  if (!ini->IsLoaded()) return config;
  char folder[261];
  ini->GetPrivateProfileStringA("Seemap", "MapDir", SSeemapConfig::kDefaultMapDir, folder, sizeof folder);
  config.mapFolder = folder;
  // An empty MapDir value falls back to the default folder, which also makes back() below valid.
  if (config.mapFolder.empty()) config.mapFolder = SSeemapConfig::kDefaultMapDir;
  // A folder without a final separator gets a backslash, so "maps" becomes "maps\" and tile names
  // can be appended directly.
  if (config.mapFolder.back() != '\\' && config.mapFolder.back() != '/') config.mapFolder += '\\';
  config.sizeX = ChartSize(*ini, "SizeX", SSeemapConfig::kDefaultSizeX);
  config.sizeY = ChartSize(*ini, "SizeY", SSeemapConfig::kDefaultSizeY);
  return config;
}
