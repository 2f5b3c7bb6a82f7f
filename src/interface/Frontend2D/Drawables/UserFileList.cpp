/*
 * Lists and names the files of a user folder. UserFilePath and ListUserFiles both take the folder
 * from GetUserFiles and accept only names that pass IsUsableFileName, so a listed name can always
 * be turned back into a path. Times come through ToDateTime, which turns a file's UTC write time
 * into local calendar parts.
 */
#include "Frontend2D/Drawables/UserFileList.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "Base/UserFiles.h"
#include "Synchronisation/SaveFile.h"
#include "win/Files.h"

namespace {
bool ToDateTime(const win::FILETIME& utc, FileDateTime& out) {
  win::FILETIME local;
  win::SYSTEMTIME parts;
  // If either conversion fails, out is left untouched and the result is false.
  if (!win::FileTimeToLocalFileTime(&utc, &local) || !win::FileTimeToSystemTime(&local, &parts)) return false;
  out.day = uint8_t(parts.wDay);
  out.month = uint8_t(parts.wMonth);
  out.year = parts.wYear;
  out.second = uint8_t(parts.wSecond);
  out.minute = uint8_t(parts.wMinute);
  out.hour = parts.wHour;
  return true;
}
}  // namespace

bool IsUsableFileName(const std::string& name) { return name.size() <= kUserFileNameBytes && IsValidSaveName(name); }

std::string UserFilePath(int kind, const std::string& name, const char* ending) {
  if (!IsUsableFileName(name)) return {};
  const std::string folder = GetUserFiles().FilePath(kind);
  return folder.empty() ? std::string() : folder + name + ending;
}

bool FileLocalTime(const std::string& path, FileDateTime& out) {
  win::WIN32_FILE_ATTRIBUTE_DATA data;
  return win::GetFileAttributesExA(path.c_str(), win::GetFileExInfoStandard, &data) &&
         ToDateTime(data.ftLastWriteTime, out);
}

void ListUserFiles(int kind, const char* ending, std::vector<SUserFileEntry>& out) {
  // The list is cleared first, so a missing folder or a failed search yields an empty list.
  out.clear();
  const std::string folder = GetUserFiles().FilePath(kind);
  if (folder.empty()) return;
  win::WIN32_FIND_DATAA data;
  win::HANDLE search = win::FindFirstFileA((folder + "*" + ending).c_str(), &data);
  if (search == win::INVALID_HANDLE_VALUE) return;
  const size_t length = std::strlen(ending);
  do {
    const std::string file = data.cFileName;
    if (file == "." || file == ".." || (data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY)) continue;
    // A name no longer than the ending would leave nothing once the ending is cut off.
    if (file.size() <= length) continue;
    SUserFileEntry entry;
    entry.name = file.substr(0, file.size() - length);
    // A file whose name could not be saved under cannot be loaded either.
    if (!IsUsableFileName(entry.name) || !ToDateTime(data.ftLastWriteTime, entry.time)) continue;
    out.push_back(std::move(entry));
  } while (win::FindNextFileA(search, &data));
  win::FindClose(search);
}

bool SameFileName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // Only A to Z are folded; bytes of 128 and above, as in UTF-8 sequences, must match exactly. So
  // "Route1" equals "ROUTE1".
  const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool SameUserFile(int kind, const std::string& a, const std::string& b, const char* ending) {
  // Equal strings need no disk access. Otherwise both names must make paths and the non-throwing
  // equivalent must report one file, so a missing file or any error gives false.
  if (a == b) return true;
  const std::string first = UserFilePath(kind, a, ending), second = UserFilePath(kind, b, ending);
  std::error_code error;
  return !first.empty() && !second.empty() && std::filesystem::equivalent(first, second, error) && !error;
}
