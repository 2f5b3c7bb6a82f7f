// The input state the window layer answers without a desktop of its own: under the offscreen
// driver (no keyboard of its own) the window last shown holds the keyboard focus, and keys the
// program takes from its message queue count as held until their key-up is taken, as Windows'
// thread key state keeps them.

#include <gtest/gtest.h>

#include "win/Keys.h"
#include "win/Window.h"

namespace {
void Pump() {
  win::MSG msg;
  while (win::PeekMessageA(&msg, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessageA(&msg);
}
}  // namespace

TEST(WindowInput, TheShownWindowHoldsTheFocusAndTakenKeyMessagesHoldTheirKeys) {
  ASSERT_TRUE(win::InitVideo());
  win::WNDCLASSEXA cls{};
  cls.lpfnWndProc = win::DefWindowProcA;
  cls.lpszClassName = "WindowInputTest";
  ASSERT_NE(win::RegisterClassExA(&cls), 0);
  win::HWND window = win::CreateWindowExA(0, "WindowInputTest", "input", win::WS_POPUP, 0, 0, 64, 48, nullptr,
                                          nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(win::GetFocus(), nullptr);  // not shown yet
  win::ShowWindow(window, win::SW_SHOW);
  EXPECT_EQ(win::GetFocus(), window);

  // Posted, the key is not held; taken from the queue, it is, until its key-up is taken.
  win::PostMessageA(window, win::WM_KEYDOWN, win::VK_LEFT, 1);
  EXPECT_EQ(win::GetKeyState(win::VK_LEFT) & 0x8000, 0);
  Pump();
  EXPECT_NE(win::GetKeyState(win::VK_LEFT) & 0x8000, 0);
  EXPECT_EQ(win::GetAsyncKeyState(win::VK_LEFT) & 0x8000, 0);  // the keyboard itself is not pressed
  EXPECT_EQ(win::GetKeyState(win::VK_RIGHT) & 0x8000, 0);
  win::PostMessageA(window, win::WM_KEYUP, win::VK_LEFT, win::LPARAM(0xC0000001u));
  Pump();
  EXPECT_EQ(win::GetKeyState(win::VK_LEFT) & 0x8000, 0);

  win::ShowWindow(window, win::SW_HIDE);
  EXPECT_EQ(win::GetFocus(), nullptr);
  win::SetFocus(window);
  EXPECT_EQ(win::GetFocus(), nullptr);  // a hidden window takes no keys
  win::ShowWindow(window, win::SW_SHOW);
  win::DestroyWindow(window);
  Pump();
  EXPECT_EQ(win::GetFocus(), nullptr);
}
