// Writes the music, voices and effects into data/music and data/sfx from the score:
//   soundgen [--root DIR] [--check]
// --check builds them and compares them with the files there instead of writing.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "SoundGen.h"

namespace fs = std::filesystem;

namespace {
std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

int main(int argc, char** argv) {
  fs::path root = SOUNDGEN_DEFAULT_ROOT;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--check"))
      check = true;
    else if (!std::strcmp(argv[i], "--root") && i + 1 < argc)
      root = argv[++i];
    else {
      std::fprintf(stderr, "usage: soundgen [--root DIR] [--check]\n");
      return 2;
    }
  }
  try {
    const std::vector<uint8_t> score = ReadFile(root / "tools/soundgen/score.txt");
    const auto files = soundgen::GenerateAll(std::string(score.begin(), score.end()));
    int differing = 0;
    size_t total = 0;
    for (const auto& [name, bytes] : files) {
      const fs::path path = root / "data" / name;
      total += bytes.size();
      if (check) {
        if (!fs::exists(path) || ReadFile(path) != bytes) {
          std::fprintf(stderr, "differs: %s\n", path.string().c_str());
          ++differing;
        }
        continue;
      }
      fs::create_directories(path.parent_path());
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      if (!out) throw std::runtime_error("cannot write " + path.string());
    }
    std::printf("%zu files, %zu bytes%s\n", files.size(), total, check && differing ? ", some differ" : "");
    return differing ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "soundgen: %s\n", e.what());
    return 1;
  }
}
