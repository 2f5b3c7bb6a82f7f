#pragma once
// The game-state client classes: a game state is a client of the game-state server, which
// calls these operations. Each state has its own window (the drawables of its screens, with
// the routing of input), timers and tooltips; the Windows client turns window messages into
// the mouse, keyboard and size operations, which by default go to the window.

#include <cstdint>

#include "plexa/Object.h"
#include "plexa/TTipManager.h"
#include "plexa/TimerManager.h"
#include "plexa/WindowManager.h"
#include "win/Window.h"

namespace NSkarnel {
struct PresentationParameters;
}

namespace NPlexa {

class CSkarnelClient : public CObject {
 public:
  CSkarnelClient();
  ~CSkarnelClient() override;

  virtual void Init() {}
  virtual void Exit() {}
  // Entering makes the state the current context.
  virtual void Enter();
  virtual void Leave() {}
  // Draws the state's window: runs the due timers, the frame event and the tooltips, then
  // the drawables in one 2D pass.
  virtual void Render();
  virtual void Logic() {}
  virtual void Setup(NSkarnel::PresentationParameters&) {}
  virtual void SetupChange(NSkarnel::PresentationParameters&) {}
  virtual void OnExitResources() {}
  virtual void OnInitResources() {}
  virtual void OnBeginScene() {}
  virtual void OnEndScene() {}
  // The size of the display (the back buffer) the state draws on.
  virtual void OnSizeChange(int width, int height);

  int DisplayXSize() const { return m_displayX; }
  int DisplayYSize() const { return m_displayY; }
  CWindowManager& GetWindowManager() { return m_wm; }
  CTimerManager& GetTimerManager() { return m_timers; }
  CTTipManager& GetTTipManager() { return m_tooltips; }
  // The root of the state's drawables.
  CDrawable* RootObject() { return m_wm.Root(); }
  // Milliseconds between the last two drawn frames.
  uint32_t FrameTime() const { return m_frameTime; }
  void ShowCursor(bool show);
  bool IsCursorShown() const { return m_cursorShown; }

 protected:
  // The per-frame work before drawing (timers, frame event, tooltips), for states that draw
  // on their own.
  void BeginFrame();
  // The 2D pass of the window.
  void DrawWindow();

 private:
  CWindowManager m_wm;
  CTimerManager m_timers;
  CTTipManager m_tooltips;
  int m_displayX = 800;
  int m_displayY = 600;
  uint32_t m_lastFrame = 0;
  uint32_t m_frameTime = 0;
  bool m_framed = false;
  bool m_cursorShown = true;
};

class CW32SkarnelClient : public CSkarnelClient {
 public:
  // Turns a window message into the operations below; unhandled messages go to the
  // system's default window procedure.
  virtual win::LRESULT WndProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

  // Mouse positions are in back-buffer pixels; flags are the MK_ bits of the message.
  virtual void MsgMouseMove(int x, int y, unsigned flags);
  virtual void MsgMouseWheel(int x, int y, int delta, unsigned flags);
  virtual void MsgLButtonDown(int x, int y, unsigned flags);
  virtual void MsgLButtonUp(int x, int y, unsigned flags);
  virtual void MsgLButtonDblClk(int x, int y, unsigned flags);
  virtual void MsgRButtonDown(int x, int y, unsigned flags);
  virtual void MsgRButtonUp(int x, int y, unsigned flags);
  virtual void MsgMButtonDown(int x, int y, unsigned flags);
  virtual void MsgMButtonUp(int x, int y, unsigned flags);
  virtual void MsgKeyDown(int virtualKey, bool repeat);
  virtual void MsgKeyUp(int virtualKey);
  virtual void MsgChar(char16_t ch);
  virtual void MsgActivate(bool /*active*/) {}

  // Two hooks the library calls at the end of Init and at the start of Exit.
  virtual void OnStartup() {}
  virtual void OnShutdown() {}

  void Init() override { OnStartup(); }
  void Exit() override { OnShutdown(); }
};

}  // namespace NPlexa
