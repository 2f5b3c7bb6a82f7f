#pragma once
// A temporary folder tree for tests, with files written from strings and zipped with the
// build's own tool; removed at the end of the test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
