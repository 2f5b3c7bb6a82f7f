/*
 * File helpers and the command line shared by the generators. RunTextGenerator ties them together:
 * ParseRootCheckArgs reads the options, ReadFile loads the input text, the caller's generate turns
 * it into named files, and WriteOrCheck writes them under root/data or compares them with what is
 * there.
 */
#include "ToolFiles.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace tools {

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  // Reads the whole file in binary mode, so no bytes are translated.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // Creates the parent folders before opening, so nested output paths work.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // The stream state is checked after writing, so both a failed open and a short write throw.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::optional<SRootCheckArgs> ParseRootCheckArgs(int argc, char** argv, const char* program,
                                                 fs::path defaultRoot) {
  // Starts from the default root with check off; a trailing "--root" with no folder after it falls
  // through to the usage line.
  SRootCheckArgs args{std::move(defaultRoot), false};
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--check"))
      args.check = true;
    else if (!std::strcmp(argv[i], "--root") && i + 1 < argc)
      args.root = argv[++i];
    else {
      std::fprintf(stderr, "usage: %s [--root DIR] [--check]\n", program);
      return std::nullopt;
    }
  }
  return args;
}

int WriteOrCheck(const fs::path& root, const std::string& folder,
                 const std::map<std::string, std::vector<uint8_t>>& files, bool check) {
  int differing = 0;
  for (const auto& [name, bytes] : files) {
    const fs::path path = root / folder / name;
    if (!check) {
      WriteFile(path, bytes);
    } else if (!fs::exists(path) || ReadFile(path) != bytes) {
      std::fprintf(stderr, "differs: %s\n", path.string().c_str());
      ++differing;
    }
  }
  return differing;
}

int RunTextGenerator(int argc, char** argv, const char* program, const fs::path& defaultRoot, const char* input,
                     const std::function<GeneratedFiles(const std::string&)>& generate) {
  const auto args = ParseRootCheckArgs(argc, argv, program, defaultRoot);
  if (!args) return 2;
  try {
    const std::vector<uint8_t> text = ReadFile(args->root / input);
    const GeneratedFiles files = generate(std::string(text.begin(), text.end()));
    size_t total = 0;
    for (const auto& file : files) total += file.second.size();
    const int differing = WriteOrCheck(args->root, "data", files, args->check);
    // For example "3 files, 1200 bytes, some differ"; the suffix appears only in check mode.
    std::printf("%zu files, %zu bytes%s\n", files.size(), total, differing ? ", some differ" : "");
    return differing ? 1 : 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program, e.what());
    return 1;
  }
}

}  // namespace tools
