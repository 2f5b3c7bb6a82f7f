#include "win/Files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace win {
namespace {
bool Match(const char* n, const char* p, const char* pend) {
  // Iterative wildcard match with one back-tracking point for the last '*'.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*n) {
    if (p < pend && (*p == '?' || std::tolower(static_cast<unsigned char>(*p)) ==
                                      std::tolower(static_cast<unsigned char>(*n)))) {
      ++p;
      ++n;
    } else if (p < pend && *p == '*') {
      star = p++;
      resume = n;
    } else if (star) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pend && *p == '*') ++p;
  return p == pend;
}

struct Search {
  std::string folder;
  std::vector<std::string> names;
  size_t next = 0;
};

void Fill(const Search& s, const std::string& name, WIN32_FIND_DATAA* data) {
  if (!data) return;
  *data = WIN32_FIND_DATAA{};
  std::strncpy(data->cFileName, name.c_str(), sizeof data->cFileName - 1);
  struct stat st {};
  if (::stat((s.folder + "/" + name).c_str(), &st) == 0) {
    data->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    data->nFileSizeLow = static_cast<DWORD>(st.st_size);
  }
}
}  // namespace

BOOL PathMatchSpecA(const char* name, const char* pattern) {
  if (!name || !pattern) return FALSE;
  const char* p = pattern;
  while (true) {
    const char* end = std::strchr(p, ';');
    const char* pend = end ? end : p + std::strlen(p);
    while (p < pend && *p == ' ') ++p;
    if (Match(name, p, pend)) return TRUE;
    if (!end) return FALSE;
    p = end + 1;
  }
}

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
  if (!pattern) return INVALID_HANDLE_VALUE;
  std::string pat = pattern;
  std::replace(pat.begin(), pat.end(), '\\', '/');
  size_t slash = pat.find_last_of('/');
  auto* s = new Search;
  s->folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : pat.substr(0, slash));
  std::string wanted = slash == std::string::npos ? pat : pat.substr(slash + 1);
  if (DIR* d = ::opendir(s->folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != ".." && PathMatchSpecA(n.c_str(), wanted.c_str())) s->names.push_back(n);
    }
    ::closedir(d);
  }
  std::sort(s->names.begin(), s->names.end());
  if (s->names.empty()) {
    delete s;
    return INVALID_HANDLE_VALUE;
  }
  Fill(*s, s->names[s->next++], data);
  return s;
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data) {
  if (!search || search == INVALID_HANDLE_VALUE) return FALSE;
  auto* s = static_cast<Search*>(search);
  if (s->next >= s->names.size()) return FALSE;
  Fill(*s, s->names[s->next++], data);
  return TRUE;
}

BOOL FindClose(HANDLE search) {
  if (!search || search == INVALID_HANDLE_VALUE) return FALSE;
  delete static_cast<Search*>(search);
  return TRUE;
}
}  // namespace win
