#pragma once
// The single-instance lock: a named mutex of the whole user session. Here it is a lock file
// named after the mutex, held with flock for as long as the handle is open, so a crashed
// process never leaves a stale lock behind.

#include "win/Types.h"

namespace win {
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;

// Returns a handle in both cases; GetLastError tells ERROR_ALREADY_EXISTS when another
// process holds the mutex of that name. nullptr when the lock file cannot be made at all.
HANDLE CreateMutexA(void* security, BOOL initialOwner, const char* name);
BOOL CloseHandle(HANDLE handle);
DWORD GetLastError();
void SetLastError(DWORD error);
// The folder of the lock files: $XDG_RUNTIME_DIR, else /tmp.
const char* LockFolder();
}  // namespace win
