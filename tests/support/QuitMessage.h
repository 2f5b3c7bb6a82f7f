#pragma once
// The program's message queue emptied: the exit code of the quit message in it, if any.

#include <optional>

#include "win/Window.h"

inline std::optional<win::WPARAM> TakeQuitMessage() {
  std::optional<win::WPARAM> code;
  win::MSG msg;
  while (win::PeekMessageA(&msg, nullptr, 0, 0, win::PM_REMOVE))
    if (msg.message == win::WM_QUIT) code = msg.wParam;
  return code;
}
