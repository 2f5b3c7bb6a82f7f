#pragma once
// File-name patterns and folder searches with the Windows wildcards "*" and "?".

#include "win/Types.h"

namespace win {
inline const HANDLE INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10, FILE_ATTRIBUTE_NORMAL = 0x80;

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes = 0;
  DWORD nFileSizeLow = 0;
  char cFileName[260] = {};
};

// True when the whole name matches the pattern: "*" any run of characters, "?" one
// character, letters without regard to case; several patterns may be separated by ';'.
BOOL PathMatchSpecA(const char* name, const char* pattern);
// Searches one folder ("folder/pattern", '\' or '/' between folders) for matching names,
// in name order; INVALID_HANDLE_VALUE when nothing matches.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);
}  // namespace win
