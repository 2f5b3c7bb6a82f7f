// File reading and writing shared by the content generators, and the "--root DIR --check"
// command line of those that only write files or compare them with the committed ones.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tools {

std::vector<uint8_t> ReadFile(const std::filesystem::path& path);
// Creates the folders on the way; throws when the file cannot be written whole.
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

struct SRootCheckArgs {
  std::filesystem::path root;
  bool check = false;
};

// Reads "[--root DIR] [--check]"; prints the usage line and gives nothing on anything else.
std::optional<SRootCheckArgs> ParseRootCheckArgs(int argc, char** argv, const char* program,
                                                 std::filesystem::path defaultRoot);

// Writes each file (named relative to root/folder) or, with check, compares it with the file
// there and names each one that differs or is missing. Returns the number that differ.
int WriteOrCheck(const std::filesystem::path& root, const std::string& folder,
                 const std::map<std::string, std::vector<uint8_t>>& files, bool check);

using GeneratedFiles = std::map<std::string, std::vector<uint8_t>>;
// The whole program of a generator whose input is one committed text file (relative to the
// root): "[--root DIR] [--check]", the files made from the text written under root/data or
// compared with them, a line of totals; 0 when all is well, 1 when a file differs or the making
// fails, 2 for a bad command line.
int RunTextGenerator(int argc, char** argv, const char* program, const std::filesystem::path& defaultRoot,
                     const char* input, const std::function<GeneratedFiles(const std::string&)>& generate);

}  // namespace tools
