#pragma once
// The user's folders, over the XDG base directories. Paths use '/' and carry no trailing
// separator, as the system functions return them.

#include <string>

#include "win/Types.h"

namespace win {
constexpr int CSIDL_PERSONAL = 0x0005;       // documents: $XDG_DOCUMENTS_DIR, else ~/Documents
constexpr int CSIDL_APPDATA = 0x001A;        // application data: $XDG_DATA_HOME, else ~/.local/share
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr long S_OK = 0;
constexpr long E_FAIL = static_cast<long>(0x80004005L);
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;

// Fills path (at least 260 bytes) with the folder; creates it with CSIDL_FLAG_CREATE.
long SHGetFolderPathA(HWND owner, int csidl, HANDLE token, DWORD flags, char* path);
// The folder of the user's settings: $XDG_CONFIG_HOME, else ~/.config.
std::string SettingsFolder();
// Creates one directory. FALSE with ERROR_ALREADY_EXISTS when it is there already, with
// ERROR_PATH_NOT_FOUND when its parent is missing.
BOOL CreateDirectoryA(const char* path, void* security);
BOOL DeleteFileA(const char* path);
// Renames in one step; an existing target is always replaced (the flags are not needed here).
BOOL MoveFileExA(const char* from, const char* to, DWORD flags);
// The process's current directory; the length written, or the size needed (with its
// terminating zero) when the buffer is too small, or 0 on failure.
DWORD GetCurrentDirectoryA(DWORD size, char* buffer);
BOOL FileExists(const std::string& path);
}  // namespace win
