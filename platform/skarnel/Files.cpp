#include "skarnel/Files.h"

#include <utility>

namespace NSkarnel {
namespace {
FileReader& Reader() {
  static FileReader reader;
  return reader;
}
}  // namespace

void SetFileReader(FileReader reader) { Reader() = std::move(reader); }

bool ReadDataFile(const std::string& name, std::string& data) {
  data.clear();
  return Reader() && Reader()(name.c_str(), data);
}

}  // namespace NSkarnel
