/*
 * Supplies millisecond time from a steady clock counted from static initialisation, unless a
 * replacement source set through SetTimeSource is installed, in which case timeGetTime and
 * GetTickCount both answer from it.
 */
#include "win/Time.h"

#include <chrono>
#include <thread>

namespace win {
namespace {
// Set during static initialisation, so the count starts near process start.
const auto g_start = std::chrono::steady_clock::now();
std::function<DWORD()>& Source() {
  static std::function<DWORD()> source;
  return source;
}
}  // namespace

DWORD timeGetTime() {
  if (const auto& source = Source()) return source();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start).count();
  // Truncating the 64-bit count to 32 bits gives the documented wrap.
  return static_cast<DWORD>(static_cast<uint64_t>(ms));
}

DWORD GetTickCount() { return timeGetTime(); }

// Zero only yields the thread's time slice instead of sleeping.
void Sleep(DWORD milliseconds) {
  if (milliseconds == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetTimeSource(std::function<DWORD()> source) { Source() = std::move(source); }
}  // namespace win
