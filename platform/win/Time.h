#pragma once
#include "win/Types.h"

namespace win {
// Milliseconds since the process started, in 32 bits: it wraps after 49.7 days, so
// differences are computed in unsigned 32-bit arithmetic.
DWORD timeGetTime();
DWORD GetTickCount();
void Sleep(DWORD milliseconds);
}  // namespace win
