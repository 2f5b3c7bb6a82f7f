#pragma once
// Small helpers of the shell: the program file's version block, input checks that respect
// the game window's focus, rectangle tests and a few arithmetic helpers.

#include <string>
#include <vector>

#include "plexa/Drawable.h"
#include "plexa/Geometry.h"
#include "win/Types.h"

class VersionReader {
 public:
  ~VersionReader() { Close(); }
  // Reads the file's version block and its first translation; false (and closed) on failure.
  bool Open(const char* fileName);
  // The named value for the translation (0: the stored one); "" when missing or closed.
  std::string GetString(const char* name, uint32_t translation = 0) const;
  void Close();
  uint32_t Translation() const { return m_translation; }

 private:
  std::vector<char> m_block;
  uint32_t m_translation = 0;
};

// The window that the input checks ask about (the application's game window).
void SetInputWindow(win::HWND window);
win::HWND InputWindow();

// The key is held down now and the game window has the keyboard focus.
bool IsKeyDown(int virtualKey);
// The game window has the focus and the mouse lies inside its screen rectangle.
bool IsCursorInWindow();
// The point lies inside the drawable's rectangle moved to its absolute screen position.
bool IsPointInDrawable(const NPlexa::CPoint& point, const NPlexa::CDrawable& drawable);
// True when at least one of B's corners (top-left, top-right, bottom-left, bottom-right)
// lies inside A; not a full overlap test.
bool RectCornerInside(const NPlexa::CRect& a, const NPlexa::CRect& b);
// Base to the power of the exponent by repeated squaring; a negative exponent gives
// 1 / base^|exponent| in integer division.
int IntPower(int base, int exponent);
// floor(value * 10^decimals + 0.5) / 10^decimals.
double RoundToDecimals(double value, int decimals);
// Keeps the low byte of every character.
std::string NarrowText(const std::u16string& text);
