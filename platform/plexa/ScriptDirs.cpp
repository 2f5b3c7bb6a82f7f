/*
 * Keeps the script folders in a static list in the order they were added. Adding a folder again
 * removes the earlier entry first, so the folder moves to the end with its new preference.
 */
#include "plexa/ScriptDirs.h"

#include <algorithm>

namespace NPlexa {
namespace {
std::vector<ScriptDir>& Dirs() {
  static std::vector<ScriptDir> dirs;
  return dirs;
}
}  // namespace

void AddScriptDir(const char* dir, bool preferDisc) {
  if (!dir) return;
  RemoveScriptDir(dir);
  Dirs().push_back(ScriptDir{dir, preferDisc});
}

void RemoveScriptDir(const char* dir) {
  std::string d = dir ? dir : "";
  auto& v = Dirs();
  v.erase(std::remove_if(v.begin(), v.end(), [&](const ScriptDir& s) { return s.dir == d; }), v.end());
}

const std::vector<ScriptDir>& ScriptDirs() { return Dirs(); }
}  // namespace NPlexa
