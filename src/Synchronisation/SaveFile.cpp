#include "Synchronisation/SaveFile.h"

#include <cstdio>

#include "win/Folders.h"

bool WriteFileReplacing(const std::string& path, std::span<const uint8_t> data) {
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  ok = ok && win::MoveFileExA(temp.c_str(), path.c_str(), win::MOVEFILE_REPLACE_EXISTING);
  if (!ok) win::DeleteFileA(temp.c_str());
  return ok;
}

bool ReadFileBytes(const std::string& path, size_t maxSize, std::vector<uint8_t>& out) {
  out.clear();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // Grows in chunks rather than trusting a size asked up front, so that a file that is not
  // a plain file cannot make it allocate without bound.
  bool ok = true;
  uint8_t chunk[65536];
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, f);
    if (got > maxSize - out.size()) {
      ok = false;
      break;
    }
    out.insert(out.end(), chunk, chunk + got);
    if (got < sizeof chunk) {
      ok = !std::ferror(f);
      break;
    }
  }
  std::fclose(f);
  if (!ok) out.clear();
  return ok;
}
