/*
 * Routes the town view's keyboard queries through a replaceable source. Each query uses the
 * source's function when one is set, and otherwise reads the window layer's key state or focus
 * directly.
 */
#include "Frontend2D/TownView/TownKeys.h"

#include "Base/Utilities.h"
#include "win/Keys.h"
#include "win/Window.h"

namespace {
STownKeySource& Source() {
  static STownKeySource source;
  return source;
}
}  // namespace

void SetTownKeySource(STownKeySource source) { Source() = std::move(source); }

bool IsTownKeyHeld(int virtualKey) {
  if (Source().held) return Source().held(virtualKey);
  // The high bit of GetKeyState means the key is down now. The low bit, read for Caps Lock below,
  // is the toggle state.
  return (win::GetKeyState(virtualKey) & 0x8000) != 0;
}

bool IsTownCapsLockOn() {
  if (Source().capsLock) return Source().capsLock();
  return (win::GetKeyState(win::VK_CAPITAL) & 1) != 0;
}

bool HasTownKeyboardFocus() {
  if (Source().focus) return Source().focus();
  return InputWindow() && win::GetFocus() == InputWindow();
}
