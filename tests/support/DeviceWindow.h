#pragma once
// The hidden window that tests and benchmarks open the engine's device on, under SDL's
// offscreen driver (Mesa's software renderer).

#include <SDL.h>

#include "skarnel/Renderer.h"
#include "win/Window.h"

namespace support {

// Starts the video and loads the GL driver once more: SDL unloads the driver with the last GL
// window, and LSan cannot name (nor suppress) the driver's own leaks once it is gone, so it
// stays loaded until the process ends. False without video.
inline bool StartVideo() { return win::InitVideo() && SDL_GL_LoadLibrary(nullptr) == 0; }

// A hidden window of the size; nullptr when none can be made.
inline win::HWND CreateHiddenWindow(int width, int height) {
  static const bool registered = [] {
    win::WNDCLASSEXA cls;
    cls.lpfnWndProc = win::DefWindowProcA;
    cls.lpszClassName = "DeviceWindow";
    return win::RegisterClassExA(&cls) != 0;
  }();
  if (!registered) return nullptr;
  return win::CreateWindowExA(0, "DeviceWindow", "test", win::WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                              nullptr, nullptr);
}

// The renderer's device on the window, with a back buffer of the size.
inline bool CreateDeviceOn(NSkarnel::IRenderer* renderer, win::HWND window, int width, int height) {
  NSkarnel::PresentationParameters params;
  params.width = static_cast<uint32_t>(width);
  params.height = static_cast<uint32_t>(height);
  params.window = window;
  return renderer && window && renderer->CreateDevice(0, window, &params, 0, 0, 0);
}

}  // namespace support
