#pragma once
// File-name patterns and folder searches with the Windows wildcards "*" and "?".

#include "win/Types.h"

namespace win {
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10, FILE_ATTRIBUTE_NORMAL = 0x80;

// 100-nanosecond intervals since 1 January 1601 (UTC, or local after FileTimeToLocalFileTime).
struct FILETIME {
  DWORD dwLowDateTime = 0;
  DWORD dwHighDateTime = 0;
};

struct SYSTEMTIME {
  WORD wYear = 0, wMonth = 0, wDayOfWeek = 0, wDay = 0, wHour = 0, wMinute = 0, wSecond = 0, wMilliseconds = 0;
};

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes = 0;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeLow = 0;
  char cFileName[260] = {};
};

struct WIN32_FILE_ATTRIBUTE_DATA {
  DWORD dwFileAttributes = 0;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeLow = 0;
};
constexpr int GetFileExInfoStandard = 0;

// True when the whole name matches the pattern: "*" any run of characters, "?" one
// character, letters without regard to case; several patterns may be separated by ';'.
BOOL PathMatchSpecA(const char* name, const char* pattern);
// Searches one folder ("folder/pattern", '\' or '/' between folders) for matching names,
// in name order; INVALID_HANDLE_VALUE when nothing matches.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);
// The attributes, size and last write time of a file or folder; FALSE when it is not there.
BOOL GetFileAttributesExA(const char* path, int infoLevel, WIN32_FILE_ATTRIBUTE_DATA* data);
// From UTC to the local time of the machine (its time zone at that moment).
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
// Splits a file time into its calendar fields; FALSE for a time before 1601 or after 30827.
BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* system);
// Copies a file; with failIfExists an existing target is left alone and FALSE returned.
BOOL CopyFileA(const char* from, const char* to, BOOL failIfExists);
}  // namespace win
