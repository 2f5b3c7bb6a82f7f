/*
 * Provides the Win32 windowing calls on SDL2. Classes registered by RegisterClassExA are copied
 * into one State object, CreateWindowExA makes a hidden SDL window, and every HWND, HDC, HBITMAP
 * and HCURSOR is a raw pointer to an object owned by State's vectors. Translate turns SDL events
 * into MSG records on State's queue; PeekMessageA pumps SDL when the queue is empty, then delivers
 * queued messages, then WM_QUIT, then a synthetic WM_PAINT, and DispatchMessageA calls the window
 * procedure. Pixels reach the screen only through a WindowPainter installed from outside:
 * StretchBlt passes the selected bitmap's pixels to its drawBitmap. Video starts lazily through
 * InitVideo, and calls needing SDL do nothing or fail until it has succeeded.
 */
#include "win/Window.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "win/Keys.h"
#include "win/Resources.h"
#include "win/Time.h"

namespace win {

// A destroyed window stays in State::windows with destroyed set, so an old HWND still points at
// live memory and Alive reports it as gone.
struct Window {
  SDL_Window* sdl = nullptr;
  // The SDL window id that Translate uses to route events here.
  Uint32 id = 0;
  std::string className;
  WNDPROC proc = nullptr;
  UINT classStyle = 0;
  DWORD style = 0;
  HMENU menu = nullptr;
  HCURSOR classCursor = nullptr;
  bool visible = false;
  bool minimized = false;
  bool destroyed = false;
  // invalid is set by InvalidateRect and cleared by BeginPaint or ValidateRect; while it is set
  // and the window is visible, PeekMessageA keeps producing WM_PAINT.
  bool invalid = false;
  bool erase = false;
  // Client size as tracked here; it is updated from SDL resize events and SetWindowPos, not read
  // back from SDL.
  int width = 0;
  int height = 0;
  // toBackBuffer maps mouse coordinates before they go into messages. A set drawBitmap is the
  // target of StretchBlt and keeps the SDL window alive after DestroyWindow.
  WindowPainter painter;
};

struct Bitmap {
  int width = 0;
  int height = 0;
  // Row-major, width*height entries, with no row padding.
  std::vector<uint32_t> pixels;  // ARGB
};

// Serves as both cursor and icon: loaded cursors fill cursor, icons fill only surface, and the
// destructor frees whichever is set.
struct Cursor {
  SDL_Cursor* cursor = nullptr;
  SDL_Surface* surface = nullptr;  // kept for icons
  ~Cursor() {
    if (cursor) SDL_FreeCursor(cursor);
    if (surface) SDL_FreeSurface(surface);
  }
};

// Holds only the target window, which is null for memory DCs, and the selected bitmap.
struct DeviceContext {
  HWND hwnd = nullptr;
  HBITMAP selected = nullptr;
};

namespace {
struct ClassInfo {
  // lpszClassName is nulled in this copy because the caller's string need not outlive
  // registration; name holds the string instead.
  WNDCLASSEXA cls;
  std::string name;
};

struct State {
  bool videoTried = false;
  bool videoOk = false;
  std::string videoError;
  std::map<std::string, ClassInfo> classes;
  std::vector<std::unique_ptr<Window>> windows;
  // Messages are delivered first in, first out, each stamped with timeGetTime when posted.
  std::deque<MSG> queue;
  // Kept out of the queue so WM_QUIT comes only after every queued message has been taken.
  bool quitPosted = false;
  int quitCode = 0;
  // The ShowCursor counter. It starts at 0 and the pointer is shown while it is at least 0.
  int cursorCount = 0;
  // Where SetCursorPos put the pointer while no pointer could be moved (no video, or a driver
  // without one, such as the offscreen driver): GetCursorPos answers it until a warp works.
  std::optional<POINT> placedCursor;
  // The window with the keyboard focus while the driver has no keyboard of its own (the
  // offscreen and dummy drivers): the last one shown or given the focus, as on a desktop whose
  // only window is the game's.
  HWND keptFocus = nullptr;
  // Cleared by ReleaseCapture, which DestroyWindow calls for the captured window.
  HWND capture = nullptr;
  // A 1x1 blank cursor, built on the first SetCursor call that has no SDL cursor to set.
  std::unique_ptr<Cursor> blankCursor;
  std::vector<std::unique_ptr<Cursor>> cursors;
  std::vector<std::unique_ptr<DeviceContext>> dcs;
  std::vector<std::unique_ptr<Bitmap>> bitmaps;
};

State& S() {
  static State state;
  return state;
}

// Destroyed windows are skipped, so events from an SDL window kept hidden after DestroyWindow are
// dropped.
Window* FindBySdlId(Uint32 id) {
  for (auto& w : S().windows)
    if (!w->destroyed && w->id == id) return w.get();
  return nullptr;
}

bool DriverWithoutKeyboard() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Looks the handle up by address before touching it, so an unknown pointer is never dereferenced.
bool Alive(HWND hwnd) {
  if (!hwnd) return false;
  for (auto& w : S().windows)
    if (w.get() == hwnd) return !w->destroyed;
  return false;
}

// hwnd may be null; DispatchMessageA drops such messages.
void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m;
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = timeGetTime();
  S().queue.push_back(m);
}

WPARAM MouseKeyState() {
  Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
  SDL_Keymod mod = SDL_GetModState();
  WPARAM w = 0;
  if (buttons & SDL_BUTTON_LMASK) w |= MK_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK) w |= MK_RBUTTON;
  if (buttons & SDL_BUTTON_MMASK) w |= MK_MBUTTON;
  if (mod & KMOD_SHIFT) w |= MK_SHIFT;
  if (mod & KMOD_CTRL) w |= MK_CONTROL;
  return w;
}

// With no painter mapping, SDL's window coordinates pass through. For example (10, 20) becomes
// 0x0014000A.
LPARAM MousePos(Window* w, int x, int y) {
  POINT p{x, y};
  if (w->painter.toBackBuffer) p = w->painter.toBackBuffer(p);
  return MAKELPARAM(p.x, p.y);
}

void Translate(const SDL_Event& e) {
  switch (e.type) {
    // Only the first top-level window that is not destroyed gets WM_CLOSE. With none, the quit
    // request is dropped.
    case SDL_QUIT:
      for (auto& w : S().windows) {
        if (!w->destroyed && !(w->style & WS_CHILD)) {
          Post(w.get(), WM_CLOSE, 0, 0);
          return;
        }
      }
      break;
    case SDL_WINDOWEVENT: {
      Window* w = FindBySdlId(e.window.windowID);
      if (!w) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: Post(w, WM_CLOSE, 0, 0); break;
        // SetWindowPos already updates the tracked size and sends WM_SIZE, so the echo from SDL
        // posts no second WM_SIZE. The window is repainted either way.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (e.window.data1 != w->width || e.window.data2 != w->height) {
            w->width = e.window.data1;
            w->height = e.window.data2;
            Post(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->width, w->height));
          }
          InvalidateRect(w, nullptr, TRUE);
          break;
        // restore and maximize post SIZE_RESTORED only after a minimize, so a plain maximize of a
        // normal window posts no WM_SIZE.
        case SDL_WINDOWEVENT_MINIMIZED:
          w->minimized = true;
          Post(w, WM_SIZE, SIZE_MINIMIZED, 0);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          if (w->minimized) {
            w->minimized = false;
            Post(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w->width, w->height));
          }
          InvalidateRect(w, nullptr, TRUE);
          break;
        case SDL_WINDOWEVENT_EXPOSED: InvalidateRect(w, nullptr, TRUE); break;
        // Gaining focus posts activation before WM_SETFOCUS; losing it posts WM_KILLFOCUS before
        // deactivation.
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          Post(w, WM_ACTIVATEAPP, 1, 0);
          Post(w, WM_SETFOCUS, 0, 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          Post(w, WM_KILLFOCUS, 0, 0);
          Post(w, WM_ACTIVATEAPP, 0, 0);
          break;
        default: break;
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      Window* w = FindBySdlId(e.key.windowID);
      // Keys with no virtual-key mapping produce no message.
      int vk = VirtualKeyFromScancode(e.key.keysym.scancode);
      if (!w || vk == 0) break;
      // Repeat count 1 in the low word and the scancode's low byte in bits 16-23. Key-up sets bits
      // 30 and 31, and an auto-repeated key-down sets bit 30.
      LPARAM lp = 1 | (static_cast<LPARAM>(e.key.keysym.scancode & 0xFF) << 16);
      if (e.type == SDL_KEYUP) lp |= static_cast<LPARAM>(0xC0000000u);
      else if (e.key.repeat) lp |= 0x40000000;
      Post(w, e.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk), lp);
      break;
    }
    case SDL_TEXTINPUT: {
      Window* w = FindBySdlId(e.text.windowID);
      if (!w) break;
      // UTF-8 to UTF-16 code units, one WM_CHAR each.
      const unsigned char* p = reinterpret_cast<const unsigned char*>(e.text.text);
      // Continuation bytes are consumed only while they carry the 10xxxxxx pattern, so a truncated
      // sequence stops early and the next byte starts a new character.
      while (*p) {
        uint32_t cp = *p++;
        // Example: "é" is C3 A9. extra is 1, cp becomes 0xC3 & 0x1F = 0x03, then (0x03 << 6) |
        // 0x29 = 0xE9.
        int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
        if (extra) cp &= (0x3F >> extra);
        for (int i = 0; i < extra && (*p & 0xC0) == 0x80; ++i) cp = (cp << 6) | (*p++ & 0x3F);
        // Example: U+1F600 minus 0x10000 is 0xF600, which gives 0xD800 + 0x3D = 0xD83D, then
        // 0xDC00 + 0x200 = 0xDE00.
        if (cp >= 0x10000) {
          cp -= 0x10000;
          Post(w, WM_CHAR, 0xD800 + (cp >> 10), 1);
          Post(w, WM_CHAR, 0xDC00 + (cp & 0x3FF), 1);
        } else {
          Post(w, WM_CHAR, cp, 1);
        }
      }
      break;
    }
    case SDL_MOUSEMOTION: {
      Window* w = FindBySdlId(e.motion.windowID);
      if (w) Post(w, WM_MOUSEMOVE, MouseKeyState(), MousePos(w, e.motion.x, e.motion.y));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      Window* w = FindBySdlId(e.button.windowID);
      if (!w) break;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // A double-click message needs the class style CS_DBLCLKS and exactly a second click; a
      // third quick click is an ordinary button-down.
      bool dbl = down && e.button.clicks == 2 && (w->classStyle & CS_DBLCLKS);
      UINT msg = 0;
      switch (e.button.button) {
        case SDL_BUTTON_LEFT: msg = dbl ? WM_LBUTTONDBLCLK : down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case SDL_BUTTON_RIGHT: msg = dbl ? WM_RBUTTONDBLCLK : down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case SDL_BUTTON_MIDDLE: msg = dbl ? WM_MBUTTONDBLCLK : down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        default: break;
      }
      if (msg) Post(w, msg, MouseKeyState(), MousePos(w, e.button.x, e.button.y));
      break;
    }
    case SDL_MOUSEWHEEL: {
      Window* w = FindBySdlId(e.wheel.windowID);
      if (!w) break;
      int x = 0, y = 0;
      // The wheel message takes the pointer position from SDL's mouse state.
      SDL_GetMouseState(&x, &y);
      // Each notch is WHEEL_DELTA, and the sign is reversed when SDL reports a flipped direction.
      int delta = e.wheel.y * WHEEL_DELTA;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
      // Key state goes in the low word and the delta in the high word, masked to 16 bits so a
      // negative delta is stored as its two's complement.
      Post(w, WM_MOUSEWHEEL, (MouseKeyState() & 0xFFFF) | (static_cast<WPARAM>(delta & 0xFFFF) << 16), MousePos(w, x, y));
      break;
    }
    default: break;
  }
}

// Drains every pending SDL event into the queue; it does nothing until video is up.
void PumpSdl() {
  if (!S().videoOk) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) Translate(e);
}

// Takes ownership of surface and frees it on every path. Rows are copied one by one because the
// converted surface's pitch may exceed width*4.
std::unique_ptr<Bitmap> BitmapFromSurface(SDL_Surface* surface) {
  if (!surface) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(surface);
  if (!argb) return nullptr;
  auto bmp = std::make_unique<Bitmap>();
  bmp->width = argb->w;
  bmp->height = argb->h;
  bmp->pixels.resize(static_cast<size_t>(argb->w) * argb->h);
  for (int y = 0; y < argb->h; ++y)
    std::memcpy(&bmp->pixels[static_cast<size_t>(y) * argb->w], static_cast<uint8_t*>(argb->pixels) + y * argb->pitch,
                static_cast<size_t>(argb->w) * 4);
  SDL_FreeSurface(argb);
  return bmp;
}

// The returned surface belongs to the caller. IMG_Load_RW is told to close the memory stream
// itself.
SDL_Surface* ResourceSurface(const char* type, int id) {
  HRSRC r = FindResourceA(nullptr, id, type);
  if (!r) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(LockResource(LoadResource(nullptr, r)), static_cast<int>(SizeofResource(nullptr, r)));
  return rw ? IMG_Load_RW(rw, 1) : nullptr;
}

// A no-op without video; the counter still changes and is applied at the next call that has video.
void ApplyCursorVisibility() {
  if (S().videoOk) SDL_ShowCursor(S().cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}
}  // namespace

// SDL is started only on the first call. Later calls return the cached result, and the failure
// text stays available through VideoError.
bool InitVideo() {
  State& s = S();
  if (!s.videoTried) {
    s.videoTried = true;
    s.videoOk = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
    if (!s.videoOk) s.videoError = SDL_GetError();
    // Keep the GL driver loaded for the whole run, so windows can come and go without
    // loading it again (and leak checkers can still name what the driver keeps).
    if (s.videoOk) SDL_GL_LoadLibrary(nullptr);
  }
  return s.videoOk;
}

const std::string& VideoError() { return S().videoError; }

SDL_Window* GetSDLWindow(HWND hwnd) { return Alive(hwnd) ? hwnd->sdl : nullptr; }

// A duplicate class name is refused with 0.
ATOM RegisterClassExA(const WNDCLASSEXA* cls) {
  if (!cls || !cls->lpszClassName || !cls->lpfnWndProc) return 0;
  std::string name = cls->lpszClassName;
  if (S().classes.count(name)) return 0;
  ClassInfo info{*cls, name};
  info.cls.lpszClassName = nullptr;
  S().classes.emplace(name, info);
  // The atom is the class count after insertion, so 1 for the first class; it can repeat after
  // UnregisterClassA.
  return static_cast<ATOM>(S().classes.size());
}

// Existing windows keep the procedure, style and cursor they copied at creation.
BOOL UnregisterClassA(const char* name, HINSTANCE) { return S().classes.erase(name ? name : "") ? TRUE : FALSE; }

HWND CreateWindowExA(DWORD, const char* className, const char* title, DWORD style, int x, int y, int width, int height,
                     HWND, HMENU menu, HINSTANCE, void*) {
  auto it = S().classes.find(className ? className : "");
  if (it == S().classes.end() || !InitVideo()) return nullptr;
  // Windows start hidden; SDL_WINDOW_OPENGL is set so a GL drawing device can use them.
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (!(style & WS_CAPTION)) flags |= SDL_WINDOW_BORDERLESS;
  // Sizes of 0 or less become 1, because SDL cannot create an empty window.
  int w = width > 0 ? width : 1, h = height > 0 ? height : 1;
  SDL_Window* sdl = SDL_CreateWindow(title ? title : "", x, y, w, h, flags);
  if (!sdl) {
    S().videoError = SDL_GetError();
    return nullptr;
  }
  auto win = std::make_unique<Window>();
  win->sdl = sdl;
  win->id = SDL_GetWindowID(sdl);
  win->className = it->first;
  win->proc = it->second.cls.lpfnWndProc;
  win->classStyle = it->second.cls.style;
  win->classCursor = it->second.cls.hCursor;
  win->style = style;
  win->menu = menu;
  win->width = w;
  win->height = h;
  if (it->second.cls.hIcon && it->second.cls.hIcon->surface) SDL_SetWindowIcon(sdl, it->second.cls.hIcon->surface);
  HWND hwnd = win.get();
  // The window is stored before WM_CREATE, so Alive already accepts it inside the procedure.
  // WM_CREATE carries no creation data.
  S().windows.push_back(std::move(win));
  hwnd->proc(hwnd, WM_CREATE, 0, 0);
  // The window is shown only after WM_CREATE has returned.
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  if (!Alive(hwnd)) return FALSE;
  // WM_DESTROY is sent while the window is still alive, so its procedure can still query it.
  hwnd->proc(hwnd, WM_DESTROY, 0, 0);
  hwnd->destroyed = true;
  if (S().capture == hwnd) ReleaseCapture();
  // A drawing device may still hold a context on the window: keep it, hidden, until the
  // device lets go of the window.
  SDL_HideWindow(hwnd->sdl);
  // With a drawBitmap painter the SDL window is kept; SetWindowPainter destroys it once the
  // painter is replaced by one without drawBitmap.
  if (!hwnd->painter.drawBitmap) {
    SDL_DestroyWindow(hwnd->sdl);
    hwnd->sdl = nullptr;
  }
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return Alive(hwnd) ? TRUE : FALSE; }

// Returns whether the window was visible before the call.
BOOL ShowWindow(HWND hwnd, int command) {
  if (!Alive(hwnd)) return FALSE;
  BOOL was = hwnd->visible ? TRUE : FALSE;
  switch (command) {
    case SW_HIDE:
      SDL_HideWindow(hwnd->sdl);
      hwnd->visible = false;
      if (S().keptFocus == hwnd) S().keptFocus = nullptr;
      break;
    // Minimizing leaves visible unchanged, so an iconic window can still be counted as visible.
    case SW_MINIMIZE:
      SDL_MinimizeWindow(hwnd->sdl);
      hwnd->minimized = true;
      break;
    // Only captioned windows are maximized; a borderless window is just shown.
    case SW_SHOWMAXIMIZED:
      SDL_ShowWindow(hwnd->sdl);
      if (hwnd->style & WS_CAPTION) SDL_MaximizeWindow(hwnd->sdl);
      hwnd->visible = true;
      hwnd->minimized = false;
      break;
    // Every other command, including SW_SHOWNOACTIVATE, shows the window.
    default:
      SDL_ShowWindow(hwnd->sdl);
      if (command == SW_RESTORE) SDL_RestoreWindow(hwnd->sdl);
      hwnd->visible = true;
      hwnd->minimized = false;
      break;
  }
  // Keeps WS_VISIBLE in the stored style in step with visible.
  hwnd->style = hwnd->visible ? (hwnd->style | WS_VISIBLE) : (hwnd->style & ~WS_VISIBLE);
  // A window that becomes visible is marked for a full repaint, so PeekMessageA soon produces
  // WM_PAINT.
  if (hwnd->visible) InvalidateRect(hwnd, nullptr, TRUE);
  // Only on keyboardless drivers; SW_SHOWNOACTIVATE leaves the kept focus alone.
  if (hwnd->visible && command != SW_SHOWNOACTIVATE && DriverWithoutKeyboard()) S().keptFocus = hwnd;
  return was;
}

// Sends WM_PAINT at once, only when the window has an invalid area.
BOOL UpdateWindow(HWND hwnd) {
  if (!Alive(hwnd)) return FALSE;
  if (hwnd->invalid) SendMessageA(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL IsWindowVisible(HWND hwnd) { return Alive(hwnd) && hwnd->visible ? TRUE : FALSE; }

// True when either the tracked flag or SDL reports the window minimized.
BOOL IsIconic(HWND hwnd) {
  if (!Alive(hwnd)) return FALSE;
  return (hwnd->minimized || (SDL_GetWindowFlags(hwnd->sdl) & SDL_WINDOW_MINIMIZED)) ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (!Alive(hwnd)) return FALSE;
  SDL_RaiseWindow(hwnd->sdl);
  if (DriverWithoutKeyboard()) S().keptFocus = hwnd;
  return TRUE;
}

HWND GetFocus() {
  if (!S().videoOk) return nullptr;
  // A focused SDL window that has been destroyed gives null here, without falling back to
  // keptFocus.
  if (SDL_Window* focus = SDL_GetKeyboardFocus()) return FindBySdlId(SDL_GetWindowID(focus));
  HWND kept = S().keptFocus;
  // The kept window counts only on keyboardless drivers and only while it is alive and visible.
  return DriverWithoutKeyboard() && Alive(kept) && kept->visible ? kept : nullptr;
}

// The previous focus is read before anything changes.
HWND SetFocus(HWND hwnd) {
  HWND old = GetFocus();
  if (Alive(hwnd)) {
    SDL_SetWindowInputFocus(hwnd->sdl);
    if (DriverWithoutKeyboard()) S().keptFocus = hwnd;
  }
  return old;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  if (!Alive(hwnd) || !rect) return FALSE;
  *rect = RECT{0, 0, hwnd->width, hwnd->height};
  return TRUE;
}

// Window and client sizes are the same here, so the rectangle is the position plus the client
// size.
BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  if (!Alive(hwnd) || !rect) return FALSE;
  int x = 0, y = 0;
  SDL_GetWindowPosition(hwnd->sdl, &x, &y);
  *rect = RECT{x, y, x + hwnd->width, y + hwnd->height};
  return TRUE;
}

// Z-order and the insert-after window are ignored.
BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  if (!Alive(hwnd)) return FALSE;
  if (!(flags & SWP_NOMOVE)) SDL_SetWindowPosition(hwnd->sdl, x, y);
  // The size is applied only when both dimensions are positive and differ from the tracked size.
  // WM_SIZE is sent at once, before the repaint is marked.
  if (!(flags & SWP_NOSIZE) && cx > 0 && cy > 0 && (cx != hwnd->width || cy != hwnd->height)) {
    SDL_SetWindowSize(hwnd->sdl, cx, cy);
    hwnd->width = cx;
    hwnd->height = cy;
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy));
    InvalidateRect(hwnd, nullptr, TRUE);
  }
  // SWP_NOACTIVATE maps to SW_SHOWNOACTIVATE, which leaves keptFocus unchanged.
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER);
}

LONG GetWindowLongA(HWND hwnd, int index) {
  if (!Alive(hwnd) || index != GWL_STYLE) return 0;
  return static_cast<LONG>(hwnd->style);
}

// Only GWL_STYLE is handled. The border follows WS_CAPTION, but changing WS_VISIBLE here does not
// show or hide the window.
LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
  if (!Alive(hwnd) || index != GWL_STYLE) return 0;
  LONG old = static_cast<LONG>(hwnd->style);
  hwnd->style = static_cast<DWORD>(value);
  SDL_SetWindowBordered(hwnd->sdl, (hwnd->style & WS_CAPTION) ? SDL_TRUE : SDL_FALSE);
  return old;
}

HMENU GetMenu(HWND hwnd) { return Alive(hwnd) ? hwnd->menu : nullptr; }

BOOL SetMenu(HWND hwnd, HMENU menu) {
  if (!Alive(hwnd)) return FALSE;
  hwnd->menu = menu;
  return TRUE;
}

BOOL SetWindowTextA(HWND hwnd, const char* text) {
  if (!Alive(hwnd)) return FALSE;
  SDL_SetWindowTitle(hwnd->sdl, text ? text : "");
  return TRUE;
}

int GetSystemMetrics(int index) {
  SDL_DisplayMode mode{};
  // With no display mode available, SM_CXSCREEN gives 1024 and every other index gives 768. With a
  // mode, indices other than the two screen sizes give 0.
  if (!InitVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) return index == SM_CXSCREEN ? 1024 : 768;
  return index == SM_CXSCREEN ? mode.w : index == SM_CYSCREEN ? mode.h : 0;
}

BOOL AdjustWindowRect(RECT*, DWORD, BOOL) { return TRUE; }  // window sizes are client sizes here

// A position remembered by SetCursorPos wins over the real pointer; otherwise desktop coordinates
// come from SDL.
BOOL GetCursorPos(POINT* point) {
  if (!point) return FALSE;
  if (S().placedCursor) {
    *point = *S().placedCursor;
    return TRUE;
  }
  if (!S().videoOk) return FALSE;
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  *point = POINT{x, y};
  return TRUE;
}

// Always returns TRUE. When the warp fails or video is down, the point is remembered for
// GetCursorPos.
BOOL SetCursorPos(int x, int y) {
  State& s = S();
  if (s.videoOk && SDL_WarpMouseGlobal(x, y) == 0) {
    s.placedCursor.reset();
    return TRUE;
  }
  s.placedCursor = POINT{x, y};
  return TRUE;
}

// Subtracts only the window position, because windows here have no frame.
BOOL ScreenToClient(HWND hwnd, POINT* point) {
  if (!Alive(hwnd) || !point) return FALSE;
  int x = 0, y = 0;
  SDL_GetWindowPosition(hwnd->sdl, &x, &y);
  point->x -= x;
  point->y -= y;
  return TRUE;
}

// The window and message-range filters are ignored.
BOOL PeekMessageA(MSG* msg, HWND, UINT, UINT, UINT remove) {
  State& s = S();
  // SDL is polled only when nothing is waiting and no quit is pending, so posted messages are
  // handed out before newer input.
  if (s.queue.empty() && !s.quitPosted) PumpSdl();
  if (!s.queue.empty()) {
    *msg = s.queue.front();
    // Without PM_REMOVE the message stays at the front. Removed messages are passed to
    // NoteKeyMessage.
    if (remove & PM_REMOVE) {
      s.queue.pop_front();
      NoteKeyMessage(msg->message, msg->wParam);
    }
    return TRUE;
  }
  // WM_QUIT comes only after the queue is empty, and PM_REMOVE consumes the pending quit.
  if (s.quitPosted) {
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(s.quitCode);
    if (remove & PM_REMOVE) s.quitPosted = false;
    return TRUE;
  }
  // A window with an invalid area gets WM_PAINT once nothing else is waiting; it stays
  // until the window is validated (BeginPaint).
  for (auto& w : s.windows) {
    // WM_PAINT is never removed from anywhere; it comes back on every call until BeginPaint or
    // ValidateRect clears invalid.
    if (!w->destroyed && w->invalid && w->visible) {
      *msg = MSG{};
      msg->hwnd = w.get();
      msg->message = WM_PAINT;
      msg->time = timeGetTime();
      return TRUE;
    }
  }
  return FALSE;
}

// Character keys already arrive as WM_CHAR through SDL_TEXTINPUT, so only the listed keys are
// translated; translating others would double them.
BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  // Keys that have a character code but produce no text input of their own.
  switch (msg->wParam) {
    // The WM_CHAR goes to the back of the queue and carries the key's virtual-key code and lParam.
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE: Post(msg->hwnd, WM_CHAR, msg->wParam, msg->lParam); return TRUE;
    default: return FALSE;
  }
}

// Messages for a null or destroyed window return 0 without calling any procedure.
LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg || !Alive(msg->hwnd)) return 0;
  return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!Alive(hwnd)) return 0;
  return hwnd->proc(hwnd, message, wParam, lParam);
}

// A null hwnd is accepted; the message is queued but no procedure receives it.
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !Alive(hwnd)) return FALSE;
  Post(hwnd, message, wParam, lParam);
  return TRUE;
}

// A second call before the quit is taken replaces the exit code.
void PostQuitMessage(int exitCode) {
  S().quitPosted = true;
  S().quitCode = exitCode;
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM, LPARAM) {
  switch (message) {
    // WM_CLOSE destroys the window.
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    // Default painting validates the window through BeginPaint, which stops the repeated synthetic
    // WM_PAINT.
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    // A null class cursor makes SetCursor show the blank cursor.
    case WM_SETCURSOR:
      if (Alive(hwnd)) SetCursor(hwnd->classCursor);
      return 1;
    default: return 0;
  }
}

// The rectangle is ignored and the whole window is invalidated. The erase request stays set until
// the next paint.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL erase) {
  if (!Alive(hwnd)) return FALSE;
  hwnd->invalid = true;
  if (erase) hwnd->erase = true;
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
  if (!Alive(hwnd)) return FALSE;
  hwnd->invalid = false;
  hwnd->erase = false;
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  if (!Alive(hwnd)) return nullptr;
  HDC dc = GetDC(hwnd);
  // The flags are cleared before WM_ERASEBKGND is sent, so an invalidation made while erasing or
  // painting schedules another paint.
  bool erase = hwnd->erase;
  hwnd->invalid = false;
  hwnd->erase = false;
  if (erase) hwnd->proc(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  if (ps) {
    ps->hdc = dc;
    // fErase is FALSE when WM_ERASEBKGND was sent here, and TRUE otherwise.
    ps->fErase = erase ? FALSE : TRUE;
    ps->rcPaint = RECT{0, 0, hwnd->width, hwnd->height};
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
  return TRUE;
}

// Each call creates a new DC owned by State until ReleaseDC or DeleteDC removes it; hwnd may be
// null.
HDC GetDC(HWND hwnd) {
  auto dc = std::make_unique<DeviceContext>();
  dc->hwnd = hwnd;
  HDC h = dc.get();
  S().dcs.push_back(std::move(dc));
  return h;
}

int ReleaseDC(HWND, HDC dc) { return DeleteDC(dc); }

// A DC with no window. It can be a StretchBlt source but not a destination.
HDC CreateCompatibleDC(HDC) { return GetDC(nullptr); }

BOOL DeleteDC(HDC dc) {
  auto& dcs = S().dcs;
  for (auto it = dcs.begin(); it != dcs.end(); ++it) {
    if (it->get() == dc) {
      dcs.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

// Any object is stored as a bitmap; the previous selection is returned.
void* SelectObject(HDC dc, void* object) {
  if (!dc) return nullptr;
  HBITMAP old = dc->selected;
  dc->selected = static_cast<HBITMAP>(object);
  return old;
}

// Only bitmaps loaded from a file with LR_LOADFROMFILE are supported; the requested size is
// ignored.
HBITMAP LoadImageA(HINSTANCE, const char* name, UINT type, int, int, UINT flags) {
  if (type != IMAGE_BITMAP || !name || !(flags & LR_LOADFROMFILE)) return nullptr;
  auto bmp = BitmapFromSurface(IMG_Load(name));
  if (!bmp) return nullptr;
  HBITMAP h = bmp.get();
  S().bitmaps.push_back(std::move(bmp));
  return h;
}

HBITMAP LoadBitmapA(HINSTANCE, int resourceId) {
  auto bmp = BitmapFromSurface(ResourceSurface("BITMAP", resourceId));
  if (!bmp) return nullptr;
  HBITMAP h = bmp.get();
  S().bitmaps.push_back(std::move(bmp));
  return h;
}

// Pixels start opaque black. Non-positive sizes give null.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto bmp = std::make_unique<Bitmap>();
  bmp->width = width;
  bmp->height = height;
  bmp->pixels.assign(static_cast<size_t>(width) * height, 0xFF000000u);
  HBITMAP h = bmp.get();
  S().bitmaps.push_back(std::move(bmp));
  return h;
}

// Only bitmaps are looked up; any other handle gives FALSE.
BOOL DeleteObject(void* object) {
  auto& bitmaps = S().bitmaps;
  for (auto it = bitmaps.begin(); it != bitmaps.end(); ++it) {
    if (it->get() == object) {
      bitmaps.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

BOOL GetBitmapSize(HBITMAP bitmap, int* width, int* height) {
  if (!bitmap) return FALSE;
  if (width) *width = bitmap->width;
  if (height) *height = bitmap->height;
  return TRUE;
}

const uint32_t* GetBitmapPixels(HBITMAP bitmap) { return bitmap ? bitmap->pixels.data() : nullptr; }

// The raster operation is ignored. The destination DC needs a live window with a drawBitmap
// painter, and the source DC needs a selected bitmap.
BOOL StretchBlt(HDC dest, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD) {
  if (!dest || !src || !src->selected || !Alive(dest->hwnd)) return FALSE;
  const WindowPainter& painter = dest->hwnd->painter;
  if (!painter.drawBitmap) return FALSE;
  const Bitmap& b = *src->selected;
  // The source rectangle is passed on as given; the destination becomes a RECT, e.g. (10, 20, 100,
  // 50) gives {10, 20, 110, 70}.
  painter.drawBitmap(b.pixels.data(), b.width, b.height, sx, sy, sw, sh, RECT{x, y, x + w, y + h});
  return TRUE;
}

void SetWindowPainter(HWND hwnd, WindowPainter painter) {
  if (!hwnd) return;
  for (auto& w : S().windows) {
    if (w.get() != hwnd) continue;
    w->painter = std::move(painter);
    // Installing a painter without drawBitmap on a destroyed window completes the SDL destruction
    // that DestroyWindow put off.
    if (w->destroyed && !w->painter.drawBitmap && w->sdl) {
      SDL_DestroyWindow(w->sdl);
      w->sdl = nullptr;
    }
  }
}

// Needs video for SDL_CreateColorCursor. The hotspot is the top-left pixel.
HCURSOR LoadCursorA(HINSTANCE, int resourceId) {
  SDL_Surface* surface = ResourceSurface("CURSOR", resourceId);
  if (!surface || !InitVideo()) {
    if (surface) SDL_FreeSurface(surface);
    return nullptr;
  }
  auto c = std::make_unique<Cursor>();
  c->cursor = SDL_CreateColorCursor(surface, 0, 0);
  SDL_FreeSurface(surface);
  if (!c->cursor) return nullptr;
  HCURSOR h = c.get();
  S().cursors.push_back(std::move(c));
  return h;
}

// Icons keep only their surface; CreateWindowExA sets it as the window icon, and SetCursor treats
// an icon as the blank cursor.
HICON LoadIconA(HINSTANCE, int resourceId) {
  SDL_Surface* surface = ResourceSurface("ICON", resourceId);
  if (!surface) return nullptr;
  auto c = std::make_unique<Cursor>();
  c->surface = surface;
  HICON h = c.get();
  S().cursors.push_back(std::move(c));
  return h;
}

HCURSOR SetCursor(HCURSOR cursor) {
  if (!S().videoOk) return nullptr;
  if (cursor && cursor->cursor) {
    SDL_SetCursor(cursor->cursor);
  } else {
    // The blank cursor is built from a zero data byte and a zero mask byte. It is made once and
    // reused.
    if (!S().blankCursor) {
      static const Uint8 zero[1] = {0};
      auto c = std::make_unique<Cursor>();
      c->cursor = SDL_CreateCursor(zero, zero, 1, 1, 0, 0);
      S().blankCursor = std::move(c);
    }
    if (S().blankCursor->cursor) SDL_SetCursor(S().blankCursor->cursor);
  }
  // The previous cursor is not reported.
  return nullptr;
}

// Only GCLP_HCURSOR is handled. The new cursor is copied to every window of the class and to the
// stored class, so later windows get it too.
uintptr_t SetClassLongPtrA(HWND hwnd, int index, uintptr_t value) {
  if (!Alive(hwnd) || index != GCLP_HCURSOR) return 0;
  auto old = reinterpret_cast<uintptr_t>(hwnd->classCursor);
  hwnd->classCursor = reinterpret_cast<HCURSOR>(value);
  for (auto& w : S().windows)
    if (w->className == hwnd->className) w->classCursor = hwnd->classCursor;
  auto it = S().classes.find(hwnd->className);
  if (it != S().classes.end()) it->second.cls.hCursor = hwnd->classCursor;
  return old;
}

uintptr_t GetClassLongPtrA(HWND hwnd, int index) {
  if (!Alive(hwnd) || index != GCLP_HCURSOR) return 0;
  return reinterpret_cast<uintptr_t>(hwnd->classCursor);
}

// Example: from 0, ShowCursor(FALSE) gives -1 and hides the pointer; ShowCursor(TRUE) then gives 0
// and shows it.
int ShowCursor(BOOL show) {
  S().cursorCount += show ? 1 : -1;
  ApplyCursorVisibility();
  return S().cursorCount;
}

// SDL mouse capture is turned on for any argument, null included.
HWND SetCapture(HWND hwnd) {
  HWND old = S().capture;
  S().capture = hwnd;
  if (S().videoOk) SDL_CaptureMouse(SDL_TRUE);
  return old;
}

BOOL ReleaseCapture() {
  S().capture = nullptr;
  if (S().videoOk) SDL_CaptureMouse(SDL_FALSE);
  return TRUE;
}

int MessageBoxA(HWND hwnd, const char* text, const char* caption, UINT type) {
  // The terminal always gets the text too: it is the only place left without a display.
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  // The environment variable is read, not the running driver, so the check works before InitVideo.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  bool headless = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  if (!headless) {
    Uint32 flags = (type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(flags, caption ? caption : "", text ? text : "", GetSDLWindow(hwnd));
  }
  // The button and style bits other than the error icon are ignored.
  return 1;  // IDOK
}
}  // namespace win
