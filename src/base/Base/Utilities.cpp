/*
 * Holds small shell helpers: a reader for a file's version resource, input checks bound to one
 * stored window, point and rectangle tests, and integer power and decimal rounding. The input
 * checks all depend on SetInputWindow having been called; until then they report no key and no
 * cursor.
 */
#include "Base/Utilities.h"

#include <cmath>
#include <cstdio>

#include "win/Keys.h"
#include "win/Version.h"
#include "win/Window.h"

namespace {
// Null until SetInputWindow is called, so IsKeyDown and IsCursorInWindow return false until then.
win::HWND g_inputWindow = nullptr;
}

bool VersionReader::Open(const char* fileName) {
  // Closing first means that a failed open leaves the reader empty rather than keeping an older
  // block.
  Close();
  win::DWORD handle = 0;
  win::DWORD size = win::GetFileVersionInfoSizeA(fileName, &handle);
  if (size == 0) return false;
  m_block.resize(size);
  void* value = nullptr;
  win::UINT length = 0;
  if (!win::GetFileVersionInfoA(fileName, handle, size, m_block.data()) ||
      !win::VerQueryValueA(m_block.data(), "\\VarFileInfo\\Translation", &value, &length) || length < 4) {
    Close();
    return false;
  }
  const auto* words = static_cast<const uint16_t*>(value);
  // The first word goes into the high half and the second into the low half, so words 0x1234 and
  // 0xABCD give 0x1234ABCD, printed as "1234abcd" in the query path.
  m_translation = (static_cast<uint32_t>(words[0]) << 16) | words[1];
  return true;
}

std::string VersionReader::GetString(const char* name, uint32_t translation) const {
  if (m_block.empty() || !name) return "";
  char sub[256];
  // "%08lx" writes the translation as eight lowercase hex digits, the form the StringFileInfo path
  // uses.
  std::snprintf(sub, sizeof sub, "\\StringFileInfo\\%08lx\\%s",
                static_cast<unsigned long>(translation ? translation : m_translation), name);
  void* value = nullptr;
  win::UINT length = 0;
  if (!win::VerQueryValueA(m_block.data(), sub, &value, &length)) return "";
  // The value points into m_block and is copied into the returned string.
  return static_cast<const char*>(value);
}

void VersionReader::Close() {
  m_block.clear();
  m_translation = 0;
}

void SetInputWindow(win::HWND window) { g_inputWindow = window; }
win::HWND InputWindow() { return g_inputWindow; }

bool IsKeyDown(int virtualKey) {
  // The key state counts the key messages the window has taken as well as the keyboard's own
  // state: a key whose press reached the game only as a message is held all the same.
  return (win::GetKeyState(virtualKey) & 0x8000) != 0 && g_inputWindow && win::GetFocus() == g_inputWindow;
}

bool IsCursorInWindow() {
  // Both window edges count as inside.
  if (!g_inputWindow || win::GetFocus() != g_inputWindow) return false;
  win::POINT p;
  win::RECT r;
  if (!win::GetCursorPos(&p) || !win::GetWindowRect(g_inputWindow, &r)) return false;
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

bool IsPointInDrawable(const NPlexa::CPoint& point, const NPlexa::CDrawable& drawable) {
  NPlexa::CRect r = drawable.Rect();
  // The drawable's rectangle is in its own coordinates; moving it by the absolute position puts it
  // in the point's screen space.
  r.Offset(drawable.AbsPos());
  return r.Contains(point);
}

bool RectCornerInside(const NPlexa::CRect& a, const NPlexa::CRect& b) {
  const NPlexa::CPoint corners[] = {{b.left, b.top}, {b.right, b.top}, {b.left, b.bottom}, {b.right, b.bottom}};
  for (const auto& c : corners)
    if (a.Contains(c)) return true;
  return false;
}

int IntPower(int base, int exponent) {
  if (exponent < 0) {
    int p = IntPower(base, -exponent);
    // Integer division: a power of 1 gives 1, -1 gives -1, and any larger magnitude gives 0, so
    // IntPower(2, -1) is 0; base 0 gives 0 instead of dividing by zero.
    return p == 0 ? 0 : 1 / p;
  }
  // Wrapping multiplication: an overflowing power is the caller's mistake, never UB here.
  unsigned result = 1, b = static_cast<unsigned>(base);
  // Squaring per bit: exponent 5 (binary 101) multiplies in b and b^4.
  for (unsigned e = static_cast<unsigned>(exponent); e; e >>= 1) {
    if (e & 1) result *= b;
    b *= b;
  }
  return static_cast<int>(result);
}

double RoundToDecimals(double value, int decimals) {
  // A negative count rounds to tens, hundreds...: 10^-n in integers would be 0.
  double scale = decimals >= 0 ? IntPower(10, decimals) : std::pow(10.0, decimals);
  // Halves round toward positive infinity: 1.25 at 1 decimal gives floor(13.0)/10 = 1.3, and -1.25
  // gives -1.2; at -1 decimals, 1234 gives floor(123.9) / 0.1 = 1230.
  return std::floor(value * scale + 0.5) / scale;
}

std::string NarrowText(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  // The high byte is dropped, so character 0x0141 becomes 0x41.
  for (char16_t c : text) out += static_cast<char>(c & 0xFF);
  return out;
}
