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

}  // namespace NSkarnel
