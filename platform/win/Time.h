#pragma once
#include <functional>

#include "win/Types.h"

namespace win {
// Milliseconds since the process started, in 32 bits: it wraps after 49.7 days, so
// differences are computed in unsigned 32-bit arithmetic.
DWORD timeGetTime();
DWORD GetTickCount();
void Sleep(DWORD milliseconds);
// Replaces the clock behind timeGetTime (tests run timing tables on a set clock, across the
// 32-bit wrap, without sleeping); an empty function restores the real clock.
void SetTimeSource(std::function<DWORD()> source);
}  // namespace win
