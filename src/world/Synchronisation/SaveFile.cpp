#include "Synchronisation/SaveFile.h"

#include <cstdio>
#include <new>

#include "Base/UserFiles.h"
#include "Synchronisation/Packer.h"
#include "kestrand/Exception.h"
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

namespace {
// The length of the UTF-8 sequence starting at text[i] when it is well formed and not a
// control character (C0, DEL or C1), else 0.
size_t PrintableSequence(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  if (lead < 0x80) return lead >= 0x20 && lead != 0x7F ? 1 : 0;
  size_t length = 0;
  uint32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() - i < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3Fu);
  }
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  const bool wellFormed = code >= kSmallest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
  return wellFormed && (code < 0x80 || code > 0x9F) ? length : 0;
}
}  // namespace

bool IsValidSaveName(const std::string& name) {
  if (name.empty() || name.size() > SAVE_NAME_LIMIT || name[0] == '.') return false;
  if (name.find("..") != std::string::npos) return false;
  for (size_t i = 0; i < name.size();) {
    if (name[i] == '/' || name[i] == '\\') return false;
    const size_t length = PrintableSequence(name, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

bool SaveGamePath(const std::string& name, std::string& path) {
  if (!IsValidSaveName(name)) return false;
  try {
    path = GetUserFiles().FilePath(USERFILE_SAVE) + name + ".cv2";
  } catch (const CException&) {
    return false;
  }
  return true;
}

bool ReadSaveImage(const std::string& name, std::vector<uint8_t>& raw) {
  raw.clear();
  std::string path;
  std::vector<uint8_t> packed;
  // A packed file is never longer than its raw image plus the length word.
  if (!SaveGamePath(name, path) || !ReadFileBytes(path, SAVE_RAW_LIMIT + 4, packed)) return false;
  try {
    raw = UnpackBuffer(packed, SAVE_RAW_LIMIT);
  } catch (const CException&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}
