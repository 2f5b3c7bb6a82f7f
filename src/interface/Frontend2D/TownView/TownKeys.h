#pragma once
// Where the town page and the town view read the keyboard: the held arrows, Page Up and Down,
// Ctrl and Shift as the game window's messages left them (GetKeyState), the Caps Lock toggle,
// and whether the game window has the keyboard focus. Tests set their own source.

#include <functional>

struct STownKeySource {
  std::function<bool(int)> held;
  std::function<bool()> capsLock;
  std::function<bool()> focus;
};

// An empty member of the source reads the window layer again.
void SetTownKeySource(STownKeySource source);
bool IsTownKeyHeld(int virtualKey);
bool IsTownCapsLockOn();
bool HasTownKeyboardFocus();
