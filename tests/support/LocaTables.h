#pragma once
// The game's own string tables (data/loca) read from the source tree, all files in name order
// as one table text; and a form of them in which chosen files answer each key with the key's
// own name and its arguments ("KEY{a|b}"), so that a test sees which key a text was built
// from and with what, while names and formats keep their real texts.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "support/BuildTree.h"

inline std::string ReadLocaFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every table; the files named in `echoed` give their keys as "KEY{%1|%2|...}" with as many
// places as the real text has.
inline std::string ReadLocaTables(std::initializer_list<const char*> echoed = {}) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(SourceDir() / "data/loca"))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::string all;
  for (const fs::path& file : files) {
    const std::string text = ReadLocaFile(file);
    if (std::none_of(echoed.begin(), echoed.end(), [&](const char* name) { return file.filename() == name; })) {
      all += text + "\n";
      continue;
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      const size_t eq = line.find('=');
      if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
      std::string key = line.substr(0, eq);
      int places = 0;
      for (int n = 1; n <= 9; ++n)
        if (line.find("%" + std::to_string(n), eq) != std::string::npos) places = n;
      std::string echo = key + "=" + key + "{";
      for (int n = 1; n <= places; ++n) echo += (n > 1 ? "|%" : "%") + std::to_string(n);
      all += echo + "}\n";
    }
  }
  return all;
}
