/*
 * Runs one game state. The constructor wires the window manager to this client and to the tooltip
 * manager. Render first advances the timers, the window manager's frame and the tooltips, then
 * draws the drawable tree in one 2D pass with a CRenderData stamped with that frame's time. Enter
 * makes the state the global context, which the destructor clears only if it still points here.
 * The Windows subclass decodes mouse, keyboard and character messages and hands them to the window
 * manager as events.
 */
#include "plexa/SkarnelClient.h"

#include "plexa/ContextObject.h"
#include "plexa/EngineLink.h"
#include "plexa/RenderData.h"
#include "win/Time.h"

namespace NPlexa {

// The tooltip manager is built from the window manager, which is then told about it and about the
// default 800x600 display.
CSkarnelClient::CSkarnelClient() : m_wm(this), m_tooltips(&m_wm) {
  m_wm.SetTooltips(&m_tooltips);
  m_wm.SetDisplaySize(m_displayX, m_displayY);
}

CSkarnelClient::~CSkarnelClient() {
  // A state that entered later keeps its context.
  if (CContextObject::Context() == this) CContextObject::SetContext(nullptr);
}

void CSkarnelClient::Enter() { CContextObject::SetContext(this); }

void CSkarnelClient::OnSizeChange(int width, int height) {
  // A zero or negative size leaves that axis at its previous value, but the window manager is told
  // the size in any case.
  if (width > 0) m_displayX = width;
  if (height > 0) m_displayY = height;
  m_wm.SetDisplaySize(m_displayX, m_displayY);
}

void CSkarnelClient::ShowCursor(bool show) {
  // The system is called only when the state actually changes.
  if (show == m_cursorShown) return;
  m_cursorShown = show;
  win::ShowCursor(show ? win::TRUE : win::FALSE);
}

void CSkarnelClient::BeginFrame() {
  const uint32_t now = win::timeGetTime();
  // The first frame reports 0. Unsigned subtraction keeps the interval correct across the timer's
  // wrap: a last time of 4294967290 and a current time of 6 give 12.
  m_frameTime = m_framed ? now - m_lastFrame : 0;
  m_lastFrame = now;
  m_framed = true;
  m_timers.Update(now);
  m_wm.Frame();
  m_tooltips.Update(now);
}

void CSkarnelClient::DrawWindow() {
  NSkarnel::IRenderer2D* renderer = Renderer2D();
  if (!renderer) return;
  // The clock passed on is the time BeginFrame stored, so drawing without BeginFrame uses the
  // previous frame's time.
  CRenderData render(renderer, TextureMgr(), m_lastFrame, m_frameTime);
  renderer->Begin2D();
  m_wm.Draw(render);
  renderer->End2D();
}

void CSkarnelClient::Render() {
  BeginFrame();
  DrawWindow();
}

win::LRESULT CW32SkarnelClient::WndProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
  // Coordinates are read as signed, so positions left of or above the client area stay negative;
  // the low word of wParam holds the MK_ flags. Key messages compute these values but do not use
  // them.
  const int x = win::GET_X_LPARAM(lParam), y = win::GET_Y_LPARAM(lParam);
  const unsigned flags = static_cast<unsigned>(wParam & 0xFFFF);
  switch (message) {
    case win::WM_MOUSEMOVE: MsgMouseMove(x, y, flags); return 0;
    case win::WM_MOUSEWHEEL:
      // The wheel distance is the signed high word of wParam.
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
    // Bit 30 of lParam is set when the key was already down, which marks an auto-repeat; system
    // keys take the same path.
    case win::WM_SYSKEYDOWN: MsgKeyDown(static_cast<int>(wParam), (lParam & 0x40000000) != 0); return 0;
    case win::WM_KEYUP:
    case win::WM_SYSKEYUP: MsgKeyUp(static_cast<int>(wParam)); return 0;
    // Each WM_CHAR carries one UTF-16 code unit.
    case win::WM_CHAR: MsgChar(static_cast<char16_t>(wParam)); return 0;
    case win::WM_ACTIVATEAPP: MsgActivate(wParam != 0); return 0;
    default: return win::DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

namespace {
// Turns the MK_ bits into the window manager's button mask; the raw flags still go along with it.
uint32_t HeldButtons(unsigned flags) {
  return ((flags & win::MK_LBUTTON) ? MOUSE_LEFT : 0) | ((flags & win::MK_RBUTTON) ? MOUSE_RIGHT : 0) |
         ((flags & win::MK_MBUTTON) ? MOUSE_MIDDLE : 0);
}
}  // namespace

void CW32SkarnelClient::MsgMouseMove(int x, int y, unsigned flags) {
  // Only mouse moves pass the mask of held buttons; the button messages name the one button that
  // changed.
  GetWindowManager().MouseMove(CPoint{x, y}, HeldButtons(flags), flags);
}
void CW32SkarnelClient::MsgMouseWheel(int x, int y, int delta, unsigned flags) {
  GetWindowManager().MouseWheel(CPoint{x, y}, delta, flags);
}
void CW32SkarnelClient::MsgLButtonDown(int x, int y, unsigned flags) {
  GetWindowManager().MouseButton(EVENT_MOUSE_DOWN, CPoint{x, y}, MOUSE_LEFT, flags);
}
void CW32SkarnelClient::MsgLButtonUp(int x, int y, unsigned flags) {
  GetWindowManager().MouseButton(EVENT_MOUSE_UP, CPoint{x, y}, MOUSE_LEFT, flags);
}
void CW32SkarnelClient::MsgLButtonDblClk(int x, int y, unsigned flags) {
  GetWindowManager().MouseButton(EVENT_MOUSE_DOUBLE_CLICK, CPoint{x, y}, MOUSE_LEFT, flags);
}
void CW32SkarnelClient::MsgRButtonDown(int x, int y, unsigned flags) {
  GetWindowManager().MouseButton(EVENT_MOUSE_DOWN, CPoint{x, y}, MOUSE_RIGHT, flags);
}
void CW32SkarnelClient::MsgRButtonUp(int x, int y, unsigned flags) {
  GetWindowManager().MouseButton(EVENT_MOUSE_UP, CPoint{x, y}, MOUSE_RIGHT, flags);
}
void CW32SkarnelClient::MsgMButtonDown(int x, int y, unsigned flags) {
  GetWindowManager().MouseButton(EVENT_MOUSE_DOWN, CPoint{x, y}, MOUSE_MIDDLE, flags);
}
void CW32SkarnelClient::MsgMButtonUp(int x, int y, unsigned flags) {
  GetWindowManager().MouseButton(EVENT_MOUSE_UP, CPoint{x, y}, MOUSE_MIDDLE, flags);
}
void CW32SkarnelClient::MsgKeyDown(int virtualKey, bool repeat) {
  GetWindowManager().Key(EVENT_KEY_DOWN, virtualKey, repeat);
}
void CW32SkarnelClient::MsgKeyUp(int virtualKey) { GetWindowManager().Key(EVENT_KEY_UP, virtualKey, false); }
void CW32SkarnelClient::MsgChar(char16_t ch) { GetWindowManager().Char(ch); }

}  // namespace NPlexa
