#pragma once
// Where the tests and benchmarks find the source tree (data/, the committed files they compare
// with) and the build tree (the game, the archives, the tools, the pictures they write). Both
// are found at run time, not compiled in, so that no object file names the folder of its clone
// and the compiler cache serves every clone: every program of the build lives in <build>/bin,
// and configuring writes the source tree's path to <build>/source-dir.txt.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

inline const std::filesystem::path& BinaryDir() {
  static const std::filesystem::path dir = [] {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
      std::fprintf(stderr, "cannot find the running program: %s\n", error.message().c_str());
      std::abort();
    }
    return exe.parent_path().parent_path();
  }();
  return dir;
}

inline const std::filesystem::path& SourceDir() {
  static const std::filesystem::path dir = [] {
    const std::filesystem::path file = BinaryDir() / "source-dir.txt";
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    if (line.empty()) {
      std::fprintf(stderr, "%s names no source tree: configure the build again\n", file.c_str());
      std::abort();
    }
    return std::filesystem::path(line);
  }();
  return dir;
}

// A path below the source or the build tree, given relative to it ("data/loca").
inline std::string SourcePath(std::string_view relative) { return (SourceDir() / relative).string(); }
inline std::string BinaryPath(std::string_view relative) { return (BinaryDir() / relative).string(); }
