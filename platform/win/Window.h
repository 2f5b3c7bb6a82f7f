#pragma once
// Windows, window classes, the message queue and painting: the part of the Windows API that
// the game's shell uses, over SDL2. One thread uses all of it.

#include <functional>
#include <string>

#include "win/Types.h"

struct SDL_Window;

namespace win {

// Messages
constexpr UINT WM_NULL = 0x0000, WM_CREATE = 0x0001, WM_DESTROY = 0x0002, WM_MOVE = 0x0003,
               WM_SIZE = 0x0005, WM_ACTIVATE = 0x0006, WM_SETFOCUS = 0x0007, WM_KILLFOCUS = 0x0008,
               WM_PAINT = 0x000F, WM_CLOSE = 0x0010, WM_QUIT = 0x0012, WM_ERASEBKGND = 0x0014,
               WM_SHOWWINDOW = 0x0018, WM_ACTIVATEAPP = 0x001C, WM_SETCURSOR = 0x0020,
               WM_KEYDOWN = 0x0100, WM_KEYUP = 0x0101, WM_CHAR = 0x0102, WM_SYSKEYDOWN = 0x0104,
               WM_SYSKEYUP = 0x0105, WM_MOUSEMOVE = 0x0200, WM_LBUTTONDOWN = 0x0201, WM_LBUTTONUP = 0x0202,
               WM_LBUTTONDBLCLK = 0x0203, WM_RBUTTONDOWN = 0x0204, WM_RBUTTONUP = 0x0205,
               WM_RBUTTONDBLCLK = 0x0206, WM_MBUTTONDOWN = 0x0207, WM_MBUTTONUP = 0x0208,
               WM_MBUTTONDBLCLK = 0x0209, WM_MOUSEWHEEL = 0x020A, WM_USER = 0x0400;
constexpr WPARAM SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
constexpr WPARAM MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10;
constexpr int WHEEL_DELTA = 120;

// Window and class styles
constexpr DWORD WS_OVERLAPPED = 0x00000000, WS_POPUP = 0x80000000, WS_CHILD = 0x40000000,
                WS_VISIBLE = 0x10000000, WS_CLIPSIBLINGS = 0x04000000, WS_CLIPCHILDREN = 0x02000000,
                WS_CAPTION = 0x00C00000, WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000,
                WS_MINIMIZEBOX = 0x00020000;
constexpr UINT CS_VREDRAW = 0x1, CS_HREDRAW = 0x2, CS_DBLCLKS = 0x8;
constexpr int GWL_STYLE = -16;
constexpr int GCLP_HCURSOR = -12;

// ShowWindow commands
constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMAXIMIZED = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5,
              SW_MINIMIZE = 6, SW_RESTORE = 9;
// SetWindowPos flags
constexpr UINT SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4, SWP_NOACTIVATE = 0x10,
               SWP_SHOWWINDOW = 0x40;
// GetSystemMetrics
constexpr int SM_CXSCREEN = 0, SM_CYSCREEN = 1;
// PeekMessage
constexpr UINT PM_NOREMOVE = 0, PM_REMOVE = 1;
// MessageBox
constexpr UINT MB_OK = 0x0, MB_ICONERROR = 0x10;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSEXA {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  intptr_t hbrBackground = 0;
  const char* lpszClassName = nullptr;
  HICON hIconSm = nullptr;
};

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = FALSE;
  RECT rcPaint;
};

ATOM RegisterClassExA(const WNDCLASSEXA* cls);
BOOL UnregisterClassA(const char* name, HINSTANCE instance);

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int command);
BOOL UpdateWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL SetForegroundWindow(HWND hwnd);
HWND GetFocus();
HWND SetFocus(HWND hwnd);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL SetWindowTextA(HWND hwnd, const char* text);
int GetSystemMetrics(int index);
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
// The pointer in desktop pixels. SetCursorPos moves it there (SDL's warp); where the pointer
// cannot be moved (no video, or a driver without a pointer) the position is kept and
// GetCursorPos answers it, so code and tests that move the pointer work everywhere.
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
BOOL ScreenToClient(HWND hwnd, POINT* point);

// Messages
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Painting
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
void* SelectObject(HDC dc, void* object);

// Bitmaps: 32-bit pixels in memory. The window's device draws them (see SetWindowPainter).
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT LR_LOADFROMFILE = 0x10, LR_SHARED = 0x8000, LR_DEFAULTSIZE = 0x40;
constexpr DWORD SRCCOPY = 0x00CC0020;
HBITMAP LoadImageA(HINSTANCE instance, const char* name, UINT type, int cx, int cy, UINT flags);
HBITMAP LoadBitmapA(HINSTANCE instance, int resourceId);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
BOOL DeleteObject(void* object);
BOOL GetBitmapSize(HBITMAP bitmap, int* width, int* height);
const uint32_t* GetBitmapPixels(HBITMAP bitmap);  // ARGB, rows top to bottom
BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop);

// The drawing device of a window (the engine's) registers itself to draw bitmaps that
// StretchBlt puts on the window. Without one, painting bitmaps on a window does nothing.
struct WindowPainter {
  std::function<void(const uint32_t* argb, int w, int h, int sx, int sy, int sw, int sh, RECT dest)> drawBitmap;
  // Window pixels to the device's back-buffer pixels, for mouse positions.
  std::function<POINT(POINT)> toBackBuffer;
};
void SetWindowPainter(HWND hwnd, WindowPainter painter);

// Cursors: from resources (LoadCursor with a resource number) or none.
HCURSOR LoadCursorA(HINSTANCE instance, int resourceId);
HCURSOR SetCursor(HCURSOR cursor);
uintptr_t SetClassLongPtrA(HWND hwnd, int index, uintptr_t value);
uintptr_t GetClassLongPtrA(HWND hwnd, int index);
int ShowCursor(BOOL show);
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HICON LoadIconA(HINSTANCE instance, int resourceId);

int MessageBoxA(HWND hwnd, const char* text, const char* caption, UINT type);

// The SDL window behind a window handle, for the engine's device.
SDL_Window* GetSDLWindow(HWND hwnd);
// Starts SDL's video and event parts once; false when there is no display at all.
bool InitVideo();
const std::string& VideoError();
}  // namespace win
