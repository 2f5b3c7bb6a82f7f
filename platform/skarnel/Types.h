#pragma once
// The plain records the engine's interfaces pass around.

#include <cstdint>

#include "win/Types.h"

namespace NSkarnel {

// The display set-up record. The defaults are those the game-state server starts from before
// a state adjusts them; fields without a name are kept for the callers and not read here.
struct PresentationParameters {
  uint32_t width = 800, height = 600, field3 = 0, field4 = 1, field5 = 0, field6 = 1;
  win::HWND window = nullptr;
  uint32_t windowed = 1, field9 = 1, field10 = 0, deviceFlags = 0, field12 = 0, field13 = 0;
  uint32_t windowMode = 1;  // 0 full screen, 1 window with caption, 2 borderless pop-up
};

// A viewport on the back buffer, origin top left, in back-buffer pixels.
struct Viewport {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  float minZ = 0.0f, maxZ = 1.0f;
};

}  // namespace NSkarnel
