/*
 * Implements the named mutex as a per-user lock file in LockFolder. A non-blocking exclusive flock
 * is held on a descriptor kept inside a heap MutexHandle, which CloseHandle closes. The last error
 * is kept per thread.
 */
#include "win/Instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace win {
namespace {
thread_local DWORD g_lastError = 0;

struct MutexHandle {
  int fd;
};

// Keeps letters, digits and "-_{}." and turns every other byte into '_'. A leading '_' is added
// when the result is empty or starts with '.', so "a/b" gives "a_b" and null gives "_".
std::string SafeName(const char* name) {
  std::string out;
  for (const char* p = name; p && *p; ++p) {
    char c = *p;
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '{' || c == '}' || c == '.';
    out += ok ? c : '_';
  }
  if (out.empty() || out[0] == '.') out.insert(out.begin(), '_');
  return out;
}
}  // namespace

const char* LockFolder() {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  return (dir && *dir) ? dir : "/tmp";
}

HANDLE CreateMutexA(void*, BOOL, const char* name) {
  std::string path = std::string(LockFolder()) + "/" + SafeName(name) + "-" + std::to_string(getuid()) + ".lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    g_lastError = 5;  // access denied
    return nullptr;
  }
  g_lastError = (::flock(fd, LOCK_EX | LOCK_NB) == 0) ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS;
  return new MutexHandle{fd};
}

BOOL CloseHandle(HANDLE handle) {
  auto* m = static_cast<MutexHandle*>(handle);
  if (!m) return FALSE;
  ::close(m->fd);  // releases the lock if this handle held it
  delete m;
  return TRUE;
}

DWORD GetLastError() { return g_lastError; }
void SetLastError(DWORD error) { g_lastError = error; }
}  // namespace win
