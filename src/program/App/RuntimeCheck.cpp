/*
 * Turns a failed check into a CException with code 0; the install flag is only stored and read
 * back, never consulted here.
 */
#include "App/RuntimeCheck.h"

#include <atomic>

#include "kestrand/Exception.h"
#include "win/Time.h"

namespace {
std::atomic_flag g_busy = ATOMIC_FLAG_INIT;
bool g_installed = false;
}  // namespace

void InstallRuntimeCheckHandler() { g_installed = true; }
bool IsRuntimeCheckHandlerInstalled() { return g_installed; }

void RuntimeCheckFailed(const char* description, int line, const char* file, const char* module) {
  while (g_busy.test_and_set()) win::Sleep(0);
  std::string text = NKestrand::FormatString("%s\nLine #%d\nFile:%s\nModule:%s", description ? description : "", line,
                                             file ? file : "Unknown", module ? module : "Unknown");
  g_busy.clear();
  throw CException(0, text);
}
