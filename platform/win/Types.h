/*
 * Declares the Windows-named integer types, opaque handle types and small structs the rest of the
 * platform layer is written against, plus the word-packing helpers used to build and read message
 * parameters.
 */
#pragma once
// The basic types and constants of the Windows API subset that the game's code calls.

#include <cstdint>

namespace win {

using BOOL = int;
using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using ATOM = uint16_t;
using SHORT = int16_t;
using LONG = int32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using HINSTANCE = void*;
using HMENU = void*;

struct Window;
struct Bitmap;
struct Cursor;
struct DeviceContext;
using HWND = Window*;
using HBITMAP = Bitmap*;
using HCURSOR = Cursor*;
using HICON = Cursor*;
using HDC = DeviceContext*;
using HANDLE = void*;

struct RECT {
  LONG left = 0, top = 0, right = 0, bottom = 0;
};
struct POINT {
  LONG x = 0, y = 0;
};

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
// Each half is masked to 16 bits, so MAKELPARAM(-1, 2) gives 0x0002FFFF.
constexpr LPARAM MAKELPARAM(int lo, int hi) {
  return static_cast<LPARAM>((static_cast<uint32_t>(lo) & 0xFFFF) | ((static_cast<uint32_t>(hi) & 0xFFFF) << 16));
}
// The low word is read back as signed 16-bit, so 0x0002FFFF yields x = -1 and GET_Y_LPARAM yields
// 2.
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<int16_t>(lp & 0xFFFF); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<int16_t>((lp >> 16) & 0xFFFF); }

}  // namespace win
