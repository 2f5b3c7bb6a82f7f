#pragma once
// A temporary folder tree for tests, with files written from strings and zipped with the
// build's own tool; removed at the end of the test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TempTree {
 public:
  explicit TempTree(const std::string& name) {
    static int counter = 0;
    m_root = std::filesystem::path(::testing::TempDir()) /
             (name + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(m_root);
    std::filesystem::create_directories(m_root);
  }
  ~TempTree() { std::filesystem::remove_all(m_root); }
  const std::filesystem::path& Root() const { return m_root; }
  std::filesystem::path operator/(const std::string& rel) const { return m_root / rel; }

  void Write(const std::string& rel, const std::string& content) const {
    auto p = m_root / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  // Zips files given relative to `dir` (below the root) into `archive` (below the root).
  void Zip(const std::string& dir, const std::string& archive, const std::vector<std::string>& files) const {
    std::string cmd = "cd '" + (m_root / dir).string() + "' && cmake -E tar cf '" + (m_root / archive).string() +
                      "' --format=zip";
    for (const auto& f : files) cmd += " '" + f + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }

 private:
  std::filesystem::path m_root;
};

// A whole file's bytes; empty when it cannot be read.
inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files below a folder, relative to it with '/' between folders, sorted.
inline std::vector<std::string> FilesBelow(const std::filesystem::path& root) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file()) out.push_back(std::filesystem::relative(entry.path(), root).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}
