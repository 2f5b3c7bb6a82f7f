// Writes the music, voices and effects into data/music and data/sfx from the score:
//   soundgen [--root DIR] [--check]
// --check builds them and compares them with the files there instead of writing.

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "SoundGen.h"
#include "ToolFiles.h"

int main(int argc, char** argv) {
  const auto args = tools::ParseRootCheckArgs(argc, argv, "soundgen", SOUNDGEN_DEFAULT_ROOT);
  if (!args) return 2;
  try {
    const std::vector<uint8_t> score = tools::ReadFile(args->root / "tools/soundgen/score.txt");
    const auto files = soundgen::GenerateAll(std::string(score.begin(), score.end()));
    size_t total = 0;
    for (const auto& file : files) total += file.second.size();
    const int differing = tools::WriteOrCheck(args->root, "data", files, args->check);
    std::printf("%zu files, %zu bytes%s\n", files.size(), total, differing ? ", some differ" : "");
    return differing ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "soundgen: %s\n", e.what());
    return 1;
  }
}
