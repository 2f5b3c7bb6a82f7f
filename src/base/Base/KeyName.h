#pragma once
// The display name of a keyboard key by its virtual-key code, for the keyboard page, the
// hotkey table's key names (the interface's shortcut tooltips) and the help window: the named
// keys have a text of their own ("IDCV_VK_F1"), any other key is its character on the current
// keyboard layout in the text of "IDCV_VK_UNKOWN_KEY". Also which keys a player may not bind.

#include <cstdint>
#include <string>

std::u16string KeyName(int32_t virtualKey);
// The number pad's 1 to 9, any key that gives one of the characters "1" to "9", and the print
// and left Windows keys (42, 44, 91): the game keeps them for itself.
bool IsReservedKey(int32_t virtualKey);
