#pragma once
// The player's own files below a folder of the test's, for the scope's life.

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "Base/UserFiles.h"
#include "support/BmpFile.h"
#include "support/TempTree.h"

// A player's flag of one colour, a 24-bit BMP as the game writes it.
inline void WriteBmp(const std::string& path, int width, int height, uint32_t rgb) {
  std::ofstream(path, std::ios::binary) << Bmp24(width, height, [rgb](int, int) { return rgb; });
}

class CUserFolderScope {
 public:
  explicit CUserFolderScope(const TempTree& tree) {
    if (const char* old = std::getenv("XDG_DATA_HOME")) m_old = old;
    ::setenv("XDG_DATA_HOME", (tree / "data").c_str(), 1);
    DestroyUserFiles();
  }
  ~CUserFolderScope() {
    DestroyUserFiles();
    if (m_old)
      ::setenv("XDG_DATA_HOME", m_old->c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }
  CUserFolderScope(const CUserFolderScope&) = delete;
  CUserFolderScope& operator=(const CUserFolderScope&) = delete;

 private:
  std::optional<std::string> m_old;
};
