#pragma once
// Windows virtual-key codes stay the key codes of the game (options and hotkeys store
// them); SDL's keys are mapped to them here.

#include "win/Types.h"

namespace win {
constexpr int VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
              VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
              VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26,
              VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_PRINT = 0x2A, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D,
              VK_DELETE = 0x2E, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D,
              VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91,
              VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3, VK_LMENU = 0xA4,
              VK_RMENU = 0xA5, VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD,
              VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC,
              VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE, VK_OEM_102 = 0xE2;

// The virtual-key code of an SDL scancode, 0 for keys without one.
int VirtualKeyFromScancode(int sdlScancode);
// The SDL scancode of a virtual-key code, 0 (unknown) when there is none.
int ScancodeFromVirtualKey(int vk);
// Bit 15 set while the key (or mouse button) is held down now.
SHORT GetAsyncKeyState(int vk);
// Bit 15 while the key is held down, as the messages the program has taken from its queue tell
// it (a key posted to the window counts as pressed until its key-up is taken) or as it is held
// now; bit 0 while a toggle key (Caps Lock, Num Lock, Scroll Lock) is toggled on.
SHORT GetKeyState(int vk);
// The message loop tells the key state of every key message it takes from the queue.
void NoteKeyMessage(UINT message, WPARAM vk);
// The readable name of a virtual key ("F5", "Space", "A"); "" when unknown.
const char* VirtualKeyName(int vk);
// The state of all 256 virtual keys: bit 7 of a byte while the key is held, bit 0 while a
// toggle key is on. TRUE when the state could be read.
BOOL GetKeyboardState(BYTE* keyState);
// The character the virtual key gives on the current keyboard layout (SDL's key map): 1 with
// the character in *out, 0 when the key gives none (or the layout is not known yet). The scan
// code, the key state and the flags are taken as Windows takes them but change nothing here:
// the character is the key's own, unshifted.
int ToAscii(UINT virtualKey, UINT scanCode, const BYTE* keyState, WORD* out, UINT flags);
}  // namespace win
