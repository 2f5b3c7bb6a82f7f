/*
 * Holds one process-wide file reader and 100 search-path folders. Every read goes through
 * whichever reader was set last.
 */
#include "skarnel/Files.h"

#include <utility>

namespace NSkarnel {
namespace {
// A function-local static is built on first use, whatever the order of static initialisation.
FileReader& Reader() {
  static FileReader reader;
  return reader;
}
}  // namespace

void SetFileReader(FileReader reader) { Reader() = std::move(reader); }

bool ReadDataFile(const std::string& name, std::string& data) {
  data.clear();
  // data is cleared even when no reader is set.
  return Reader() && Reader()(name.c_str(), data);
}

namespace {
std::string g_searchPath[kSearchPathSlots];
}  // namespace

bool SetSearchPath(int slot, const char* folder) {
  if (slot < 0 || slot >= kSearchPathSlots) return false;
  std::string path = folder ? folder : "";
  for (char& c : path)
    if (c == '\\') c = '/';
  if (!path.empty() && path.back() != '/') path += '/';
  g_searchPath[slot] = std::move(path);
  return true;
}

std::string SearchPath(int slot) { return slot < 0 || slot >= kSearchPathSlots ? std::string() : g_searchPath[slot]; }

}  // namespace NSkarnel
