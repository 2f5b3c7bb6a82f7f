#include "plexa/SkarnelClient.h"

namespace NPlexa {

void CSkarnelClient::OnSizeChange(int width, int height) {
  if (width > 0) m_displayX = width;
  if (height > 0) m_displayY = height;
}

win::LRESULT CW32SkarnelClient::WndProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  const int x = win::GET_X_LPARAM(lParam), y = win::GET_Y_LPARAM(lParam);
  const unsigned flags = static_cast<unsigned>(wParam & 0xFFFF);
  switch (message) {
    case win::WM_MOUSEMOVE: MsgMouseMove(x, y, flags); return 0;
    case win::WM_MOUSEWHEEL:
      MsgMouseWheel(x, y, static_cast<int16_t>(win::HIWORD(wParam)), flags);
      return 0;
    case win::WM_LBUTTONDOWN: MsgLButtonDown(x, y, flags); return 0;
    case win::WM_LBUTTONUP: MsgLButtonUp(x, y, flags); return 0;
    case win::WM_LBUTTONDBLCLK: MsgLButtonDblClk(x, y, flags); return 0;
    case win::WM_RBUTTONDOWN: MsgRButtonDown(x, y, flags); return 0;
    case win::WM_RBUTTONUP: MsgRButtonUp(x, y, flags); return 0;
    case win::WM_MBUTTONDOWN: MsgMButtonDown(x, y, flags); return 0;
    case win::WM_MBUTTONUP: MsgMButtonUp(x, y, flags); return 0;
    case win::WM_KEYDOWN:
    case win::WM_SYSKEYDOWN: MsgKeyDown(static_cast<int>(wParam), (lParam & 0x40000000) != 0); return 0;
    case win::WM_KEYUP:
    case win::WM_SYSKEYUP: MsgKeyUp(static_cast<int>(wParam)); return 0;
    case win::WM_CHAR: MsgChar(static_cast<char16_t>(wParam)); return 0;
    case win::WM_ACTIVATEAPP: MsgActivate(wParam != 0); return 0;
    default: return win::DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

}  // namespace NPlexa
