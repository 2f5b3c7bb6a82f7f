#pragma once
// The folders in which the script layer looks for script files, in the order added.

#include <string>
#include <vector>

namespace NPlexa {
// `preferDisc`: the folder's scripts are read from the disc before the archives.
void AddScriptDir(const char* dir, bool preferDisc);
void RemoveScriptDir(const char* dir);
struct ScriptDir {
  std::string dir;
  bool preferDisc;
};
const std::vector<ScriptDir>& ScriptDirs();
}  // namespace NPlexa
