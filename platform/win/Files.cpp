/*
 * Emulates the Windows calls for wildcard name matching, folder searches, file attributes, file
 * times and copying on top of POSIX. FindFirstFileA reads the whole folder at once and keeps the
 * sorted matching names in a heap Search, whose pointer is the handle. FindNextFileA hands out the
 * remaining names by index, and FindClose deletes the Search, so each successful FindFirstFileA
 * needs one FindClose. Names are tested through PathMatchSpecA and Match, and times are converted
 * from stat seconds to 100-nanosecond ticks since 1601.
 */
#include "win/Files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace win {
namespace {
// Matches the whole name against the pattern range p..pend. Tracing "abc" against "a*c": 'a'
// matches, and '*' records star and resume at 'b'. 'c' then fails on 'b', so p goes back past the
// star and n moves to 'c'. 'c' then matches and the pattern is used up.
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
  // Trailing stars match nothing, so "abc" also fits "abc*". Any other pattern left over means the
  // name ended too early.
  return p == pend;
}

// One open search: the folder that was read, its matching names, and next, the index of the name
// the following call returns.
struct Search {
  std::string folder;
  std::vector<std::string> names;
  size_t next = 0;
};

// Seconds from 1601 to 1970.
constexpr int64_t kEpochSeconds = 11644473600LL;
constexpr int64_t kTicksPerSecond = 10000000LL;

uint64_t Ticks(const FILETIME& t) { return uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime; }
FILETIME FromTicks(uint64_t ticks) { return FILETIME{DWORD(ticks & 0xFFFFFFFFu), DWORD(ticks >> 32)}; }

// Adds the 1601-to-1970 seconds to the Unix seconds, times ten million, then adds the nanoseconds
// as ticks. tv_sec 0 gives 116444736000000000, and a time before 1601 gives a zero FILETIME.
FILETIME WriteTime(const struct stat& st) {
  const int64_t seconds = int64_t(st.st_mtim.tv_sec) + kEpochSeconds;
  if (seconds < 0) return FILETIME{};
  return FromTicks(uint64_t(seconds) * kTicksPerSecond + uint64_t(st.st_mtim.tv_nsec) / 100);
}

void Fill(const Search& s, const std::string& name, WIN32_FIND_DATAA* data) {
  if (!data) return;
  *data = WIN32_FIND_DATAA{};
  // The struct is zeroed first and at most 259 bytes are copied, so a longer name is cut but keeps
  // its terminating zero.
  std::strncpy(data->cFileName, name.c_str(), sizeof data->cFileName - 1);
  struct stat st {};
  // When stat fails, only the name is filled. The size is the low 32 bits of st_size.
  if (::stat((s.folder + "/" + name).c_str(), &st) == 0) {
    data->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    data->nFileSizeLow = static_cast<DWORD>(st.st_size);
    data->ftLastWriteTime = WriteTime(st);
  }
}
}  // namespace

// Tries each ';'-separated pattern in turn, skipping its leading spaces, so "b.INI" fits "*.txt;
// *.ini" on the second pattern.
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
      // The "." and ".." entries are never returned, and a folder that cannot be opened yields no
      // names.
      if (n != "." && n != ".." && PathMatchSpecA(n.c_str(), wanted.c_str())) s->names.push_back(n);
    }
    ::closedir(d);
  }
  // Names are sorted by byte value, so upper-case names come before lower-case ones.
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
BOOL GetFileAttributesExA(const char* path, int infoLevel, WIN32_FILE_ATTRIBUTE_DATA* data) {
  struct stat st {};
  if (!path || infoLevel != GetFileExInfoStandard || !data || ::stat(path, &st) != 0) return FALSE;
  data->dwFileAttributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  data->nFileSizeLow = static_cast<DWORD>(st.st_size);
  data->ftLastWriteTime = WriteTime(st);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
  if (!utc || !local) return FALSE;
  // The zone offset comes from localtime_r at that instant itself, so summer time follows the
  // date. An offset of +3600 s adds 36000000000 ticks.
  const int64_t seconds = int64_t(Ticks(*utc) / kTicksPerSecond) - kEpochSeconds;
  const time_t t = static_cast<time_t>(seconds);
  struct tm parts {};
  if (!::localtime_r(&t, &parts)) return FALSE;
  const int64_t shifted = int64_t(Ticks(*utc)) + int64_t(parts.tm_gmtoff) * kTicksPerSecond;
  if (shifted < 0) return FALSE;
  *local = FromTicks(uint64_t(shifted));
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* system) {
  if (!time || !system) return FALSE;
  const uint64_t ticks = Ticks(*time);
  // Ticks at 2^63 or above are refused here, and after gmtime_r so is any year past 30827.
  if (ticks >= 0x8000000000000000ULL) return FALSE;
  const time_t t = static_cast<time_t>(int64_t(ticks / kTicksPerSecond) - kEpochSeconds);
  struct tm parts {};
  if (!::gmtime_r(&t, &parts) || parts.tm_year + 1900 > 30827) return FALSE;
  system->wYear = WORD(parts.tm_year + 1900);
  system->wMonth = WORD(parts.tm_mon + 1);
  system->wDayOfWeek = WORD(parts.tm_wday);
  system->wDay = WORD(parts.tm_mday);
  system->wHour = WORD(parts.tm_hour);
  system->wMinute = WORD(parts.tm_min);
  system->wSecond = WORD(parts.tm_sec);
  system->wMilliseconds = WORD(ticks / 10000 % 1000);
  return TRUE;
}

BOOL CopyFileA(const char* from, const char* to, BOOL failIfExists) {
  if (!from || !to) return FALSE;
  std::ifstream in(from, std::ios::binary);
  if (!in) return FALSE;
  struct stat st {};
  // The source is opened, the target is tested under failIfExists, and a folder source is refused,
  // all before the target is truncated.
  if (failIfExists && ::stat(to, &st) == 0) return FALSE;
  if (::stat(from, &st) != 0 || S_ISDIR(st.st_mode)) return FALSE;
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  if (!out) return FALSE;
  // A loop, not operator<< of the buffer, which fails on an empty file.
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) out.write(buffer, in.gcount());
  out.close();
  // Success needs a good stream after close and a source read to its end.
  return out && in.eof() ? TRUE : FALSE;
}
}  // namespace win
