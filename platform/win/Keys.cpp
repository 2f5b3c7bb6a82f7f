/*
 * Translates between SDL scancodes and virtual-key codes. Letters, digits, F keys and number-pad
 * digits map by offset within their ranges, and the rest go through the kKeys table. Key state
 * merges SDL's live keyboard and mouse state with a 256-entry table that NoteKeyMessage keeps up
 * to date from key messages. Names come from the name arrays and the table, and ToAscii asks SDL's
 * layout for a key's character.
 */
#include "win/Keys.h"

#include "win/Window.h"

#include <SDL.h>

#include <array>

namespace win {
namespace {
struct Pair {
  SDL_Scancode sc;
  int vk;
  const char* name;
};

// Several scancodes share one code, such as both shifts and both Enter keys. A reverse lookup
// takes the first entry, so VK_SHIFT gives the left shift and VK_RETURN gives the main Enter key.
const Pair kKeys[] = {
    {SDL_SCANCODE_BACKSPACE, VK_BACK, "Backspace"}, {SDL_SCANCODE_TAB, VK_TAB, "Tab"},
    {SDL_SCANCODE_RETURN, VK_RETURN, "Enter"}, {SDL_SCANCODE_KP_ENTER, VK_RETURN, "Enter"},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, "Pause"}, {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, "Caps Lock"},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, "Esc"}, {SDL_SCANCODE_SPACE, VK_SPACE, "Space"},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, "Page Up"}, {SDL_SCANCODE_PAGEDOWN, VK_NEXT, "Page Down"},
    {SDL_SCANCODE_END, VK_END, "End"}, {SDL_SCANCODE_HOME, VK_HOME, "Home"},
    {SDL_SCANCODE_LEFT, VK_LEFT, "Left"}, {SDL_SCANCODE_UP, VK_UP, "Up"},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, "Right"}, {SDL_SCANCODE_DOWN, VK_DOWN, "Down"},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, "Print"}, {SDL_SCANCODE_INSERT, VK_INSERT, "Insert"},
    {SDL_SCANCODE_DELETE, VK_DELETE, "Delete"},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, "Num *"}, {SDL_SCANCODE_KP_PLUS, VK_ADD, "Num +"},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, "Num -"}, {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, "Num ."},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, "Num /"}, {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, "Num Lock"},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, "Scroll Lock"},
    // Messages carry the generic shift, control and alt codes, as on Windows.
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, "Shift"}, {SDL_SCANCODE_RSHIFT, VK_SHIFT, "Shift"},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, "Ctrl"}, {SDL_SCANCODE_RCTRL, VK_CONTROL, "Ctrl"},
    {SDL_SCANCODE_LALT, VK_MENU, "Alt"}, {SDL_SCANCODE_RALT, VK_MENU, "Alt"},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, ";"}, {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, "="},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, ","}, {SDL_SCANCODE_MINUS, VK_OEM_MINUS, "-"},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, "."}, {SDL_SCANCODE_SLASH, VK_OEM_2, "/"},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, "`"}, {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, "["},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, "\\"}, {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, "]"},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, "'"}, {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, "<"},
};

const char* kLetterNames[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                              "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
const char* kDigitNames[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
const char* kFNames[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"};
const char* kNumNames[] = {"Num 0", "Num 1", "Num 2", "Num 3", "Num 4",
                           "Num 5", "Num 6", "Num 7", "Num 8", "Num 9"};
}  // namespace

int VirtualKeyFromScancode(int scancode) {
  SDL_Scancode sc = static_cast<SDL_Scancode>(scancode);
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  // SDL numbers 1 to 9 before 0, while the codes run '0' to '9', hence the separate cases.
  // SDL_SCANCODE_C gives 'A' + 2 = 'C', and F5 gives 0x70 + 4 = 0x74.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return '0';
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
  // KP_1 to KP_9 start at VK_NUMPAD0 + 1 = 0x61, and KP_0 comes after them in SDL.
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
  if (sc == SDL_SCANCODE_KP_0) return VK_NUMPAD0;
  for (const Pair& p : kKeys)
    if (p.sc == sc) return p.vk;
  return 0;
}

int ScancodeFromVirtualKey(int vk) {
  if (vk >= 'A' && vk <= 'Z') return SDL_SCANCODE_A + (vk - 'A');
  if (vk >= '1' && vk <= '9') return SDL_SCANCODE_1 + (vk - '1');
  if (vk == '0') return SDL_SCANCODE_0;
  if (vk >= VK_F1 && vk < VK_F1 + 12) return SDL_SCANCODE_F1 + (vk - VK_F1);
  if (vk >= VK_NUMPAD0 + 1 && vk <= VK_NUMPAD0 + 9) return SDL_SCANCODE_KP_1 + (vk - VK_NUMPAD0 - 1);
  if (vk == VK_NUMPAD0) return SDL_SCANCODE_KP_0;
  // VK_PRINT has no table entry and shares the Print Screen key with VK_SNAPSHOT, which is what
  // the forward map returns for that key.
  if (vk == VK_PRINT) return SDL_SCANCODE_PRINTSCREEN;
  for (const Pair& p : kKeys)
    if (p.vk == vk) return p.sc;
  return SDL_SCANCODE_UNKNOWN;
}

namespace {
std::array<bool, 256>& MessageKeys() {
  // Zeroed once on first use, with one entry per code. Key-down messages set an entry and key-up
  // messages clear it.
  static std::array<bool, 256> keys{};
  return keys;
}
}  // namespace

void NoteKeyMessage(UINT message, WPARAM vk) {
  // Codes of 256 and above have no entry and are ignored.
  if (vk >= 256) return;
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) MessageKeys()[vk] = true;
  if (message == WM_KEYUP || message == WM_SYSKEYUP) MessageKeys()[vk] = false;
}

SHORT GetKeyState(int vk) {
  // Bit 15 is set when either the message table or the live state says down. Bit 0 comes only from
  // SDL's modifier flags, for the three toggle keys.
  const SHORT posted = vk >= 0 && vk < 256 && MessageKeys()[size_t(vk)] ? static_cast<SHORT>(0x8000) : 0;
  const SDL_Keymod mod = SDL_GetModState();
  SHORT toggled = 0;
  if (vk == VK_CAPITAL) toggled = (mod & KMOD_CAPS) ? 1 : 0;
  if (vk == VK_NUMLOCK) toggled = (mod & KMOD_NUM) ? 1 : 0;
  if (vk == VK_SCROLL) toggled = (mod & KMOD_SCROLL) ? 1 : 0;
  return static_cast<SHORT>(GetAsyncKeyState(vk) | posted | toggled);
}

SHORT GetAsyncKeyState(int vk) {
  constexpr SHORT kDown = static_cast<SHORT>(0x8000);
  // Mouse buttons are read from SDL's button mask, not from the keyboard array.
  if (vk == VK_LBUTTON || vk == VK_RBUTTON || vk == VK_MBUTTON) {
    Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    Uint32 mask = vk == VK_LBUTTON ? SDL_BUTTON_LMASK : vk == VK_RBUTTON ? SDL_BUTTON_RMASK : SDL_BUTTON_MMASK;
    return (buttons & mask) ? kDown : 0;
  }
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  if (!state) return 0;
  // Index 0 (unknown) and anything past SDL's array length count as up, so a code without a
  // scancode is never down.
  auto down = [&](SDL_Scancode sc) { return sc > 0 && sc < count && state[sc]; };
  switch (vk) {
    // The generic shift, control, alt and Enter codes are down when either key of the pair is
    // down.
    case VK_SHIFT: return (down(SDL_SCANCODE_LSHIFT) || down(SDL_SCANCODE_RSHIFT)) ? kDown : 0;
    case VK_CONTROL: return (down(SDL_SCANCODE_LCTRL) || down(SDL_SCANCODE_RCTRL)) ? kDown : 0;
    case VK_MENU: return (down(SDL_SCANCODE_LALT) || down(SDL_SCANCODE_RALT)) ? kDown : 0;
    case VK_RETURN: return (down(SDL_SCANCODE_RETURN) || down(SDL_SCANCODE_KP_ENTER)) ? kDown : 0;
    case VK_LSHIFT: return down(SDL_SCANCODE_LSHIFT) ? kDown : 0;
    case VK_RSHIFT: return down(SDL_SCANCODE_RSHIFT) ? kDown : 0;
    case VK_LCONTROL: return down(SDL_SCANCODE_LCTRL) ? kDown : 0;
    case VK_RCONTROL: return down(SDL_SCANCODE_RCTRL) ? kDown : 0;
    case VK_LMENU: return down(SDL_SCANCODE_LALT) ? kDown : 0;
    case VK_RMENU: return down(SDL_SCANCODE_RALT) ? kDown : 0;
    default: return down(static_cast<SDL_Scancode>(ScancodeFromVirtualKey(vk))) ? kDown : 0;
  }
}

const char* VirtualKeyName(int vk) {
  if (vk >= 'A' && vk <= 'Z') return kLetterNames[vk - 'A'];
  if (vk >= '0' && vk <= '9') return kDigitNames[vk - '0'];
  if (vk >= VK_F1 && vk < VK_F1 + 12) return kFNames[vk - VK_F1];
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return kNumNames[vk - VK_NUMPAD0];
  // The generic modifiers and VK_PRINT are named here. Other codes take the first table entry, for
  // example "Enter" for VK_RETURN.
  switch (vk) {
    case VK_SHIFT: return "Shift";
    case VK_CONTROL: return "Ctrl";
    case VK_MENU: return "Alt";
    case VK_PRINT: return "Print";
    default: break;
  }
  for (const Pair& p : kKeys)
    if (p.vk == vk) return p.name;
  return "";
}
BOOL GetKeyboardState(BYTE* keyState) {
  if (!keyState) return 0;
  // keyState must hold 256 bytes. Bit 15 of each state becomes bit 7, and bit 0 stays as it is.
  for (int vk = 0; vk < 256; ++vk) {
    const SHORT state = GetKeyState(vk);
    keyState[vk] = static_cast<BYTE>((state & 0x8000 ? 0x80 : 0) | (state & 1));
  }
  return 1;
}

int ToAscii(UINT virtualKey, UINT, const BYTE*, WORD* out, UINT) {
  if (!out || virtualKey == 0 || virtualKey > 255) return 0;
  const int scancode = ScancodeFromVirtualKey(int(virtualKey));
  if (scancode == SDL_SCANCODE_UNKNOWN) return 0;
  // SDL gives a character key its unshifted character as its keycode, so 'A' yields 'a' whatever
  // the shift state.
  const SDL_Keycode key = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
  // Printable ASCII and Latin-1 (what ToAscii gives in a Western code page); keys without a
  // character (the arrows, F keys, the number pad, Delete) have codes outside both.
  const bool printable = (key >= 0x20 && key <= 0x7E) || (key >= 0xA0 && key <= 0xFF);
  if (!printable) return 0;
  *out = static_cast<WORD>(key);
  return 1;
}
}  // namespace win
