/*
 * Maps the Windows folder queries and a few file calls onto XDG locations and POSIX calls. Home
 * falls back to /tmp, and EnvOr takes a variable only when it holds an absolute path.
 * SHGetFolderPathA picks a folder by the low byte of csidl, can build it with MakeTree, and copies
 * it into the caller's buffer. CreateDirectoryA reports failures through SetLastError.
 */
#include "win/Folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "win/Instance.h"

namespace win {
namespace {
std::string Home() {
  const char* h = std::getenv("HOME");
  return (h && *h) ? h : "/tmp";
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v == '/') ? std::string(v) : fallback;
}

// XDG_DOCUMENTS_DIR from the environment or from user-dirs.dirs ("$HOME/Documents").
std::string DocumentsFolder() {
  const char* env = std::getenv("XDG_DOCUMENTS_DIR");
  if (env && *env == '/') return env;
  std::ifstream f(SettingsFolder() + "/user-dirs.dirs");
  std::string line;
  // Takes the first matching line whose value is absolute and not home itself, once quotes are
  // stripped and a leading $HOME is expanded. For example, "$HOME/Docs" gives home + "/Docs".
  while (std::getline(f, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=";
    if (line.compare(0, key.size(), key) != 0) continue;
    std::string v = line.substr(key.size());
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.compare(0, 5, "$HOME") == 0) v = Home() + v.substr(5);
    if (!v.empty() && v[0] == '/' && v != Home() && v != Home() + "/") return v;
  }
  return Home() + "/Documents";
}

bool MakeTree(const std::string& path) {
  // Creates each prefix that ends before a '/', then the whole path, starting from index 1 so a
  // leading '/' makes no empty prefix. For example, "/a/b" makes "/a" and then "/a/b". Directories
  // that already exist are accepted.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      std::string prefix = path.substr(0, i);
      if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}
}  // namespace

std::string SettingsFolder() { return EnvOr("XDG_CONFIG_HOME", Home() + "/.config"); }

long SHGetFolderPathA(HWND, int csidl, HANDLE, DWORD, char* path) {
  std::string folder;
  switch (csidl & 0xFF) {
    case CSIDL_PERSONAL: folder = DocumentsFolder(); break;
    case CSIDL_APPDATA: folder = EnvOr("XDG_DATA_HOME", Home() + "/.local/share"); break;
    default: return E_FAIL;
  }
  // At most 259 characters are allowed, so the path and its zero fit the 260-byte buffer.
  if (folder.size() >= 260) return E_FAIL;
  if ((csidl & CSIDL_FLAG_CREATE) && !MakeTree(folder)) return E_FAIL;
  std::memcpy(path, folder.c_str(), folder.size() + 1);
  return S_OK;
}

BOOL CreateDirectoryA(const char* path, void*) {
  if (::mkdir(path, 0755) == 0) return TRUE;
  SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : errno == ENOENT ? ERROR_PATH_NOT_FOUND : 5);
  return FALSE;
}

BOOL DeleteFileA(const char* path) { return ::unlink(path) == 0 ? TRUE : FALSE; }

BOOL MoveFileExA(const char* from, const char* to, DWORD) { return std::rename(from, to) == 0 ? TRUE : FALSE; }

DWORD GetCurrentDirectoryA(DWORD size, char* buffer) {
  char path[4096];
  if (!::getcwd(path, sizeof path)) return 0;
  const size_t length = std::strlen(path);
  // For "/home/u" (7 characters), a size of 7 returns 8 and writes nothing, while a size of 8
  // copies the path and returns 7.
  if (length + 1 > size) return DWORD(length + 1);
  std::memcpy(buffer, path, length + 1);
  return DWORD(length);
}

BOOL FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? TRUE : FALSE;
}
}  // namespace win
