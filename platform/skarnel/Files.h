#pragma once
// The engine's data files (scene files, meshes, the extension's settings) come through a
// reader that the host supplies: the game hands it its archives.

#include <functional>
#include <string>

namespace NSkarnel {

// Fills data with the whole file; false when the file is missing.
using FileReader = std::function<bool(const char* name, std::string& data)>;

// An empty reader finds no file.
void SetFileReader(FileReader reader);
bool ReadDataFile(const std::string& name, std::string& data);

// The search path: 100 slots (0 to 99) of folders that scene files are also looked for in, after
// their own name. A folder with '\\' separators is taken with '/'. False for a slot outside.
constexpr int kSearchPathSlots = 100;
bool SetSearchPath(int slot, const char* folder);
// The folder of the slot with a '/' at its end, "" when it is empty or outside.
std::string SearchPath(int slot);

}  // namespace NSkarnel
