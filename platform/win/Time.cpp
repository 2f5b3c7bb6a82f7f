#include "win/Time.h"

#include <chrono>
#include <thread>

namespace win {
namespace {
const auto g_start = std::chrono::steady_clock::now();
}

DWORD timeGetTime() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start).count();
  return static_cast<DWORD>(static_cast<uint64_t>(ms));
}

DWORD GetTickCount() { return timeGetTime(); }

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
}  // namespace win
