#pragma once
// The game-state client classes: a game state is a client of the game-state server, which
// calls these operations; the window procedure of the Windows client turns window messages
// into the mouse, keyboard and size operations.

#include "plexa/Object.h"
#include "win/Window.h"

namespace NSkarnel {
struct PresentationParameters;
}

namespace NPlexa {

// A game state is an object of the library, so it can filter the events of its window.
class CSkarnelClient : public CObject {
 public:
  virtual void Init() {}
  virtual void Exit() {}
  virtual void Enter() {}
  virtual void Leave() {}
  virtual void Render() {}
  virtual void Logic() {}
  virtual void Setup(NSkarnel::PresentationParameters&) {}
  virtual void SetupChange(NSkarnel::PresentationParameters&) {}
  virtual void OnExitResources() {}
  virtual void OnInitResources() {}
  virtual void OnBeginScene() {}
  virtual void OnEndScene() {}
  virtual void OnSizeChange(int width, int height);

  // The size of the display the state draws on (set by the size notification).
  int DisplayXSize() const { return m_displayX; }
  int DisplayYSize() const { return m_displayY; }

 private:
  int m_displayX = 800;
  int m_displayY = 600;
};

class CW32SkarnelClient : public CSkarnelClient {
 public:
  // Turns a window message into the operations below; unhandled messages go to the
  // system's default window procedure.
  virtual win::LRESULT WndProc(win::HWND hwnd, win::UINT message, win::WPARAM wParam, win::LPARAM lParam);

  // Mouse positions are in back-buffer pixels; flags are the MK_ bits of the message.
  virtual void MsgMouseMove(int, int, unsigned) {}
  virtual void MsgMouseWheel(int, int, int /*delta*/, unsigned) {}
  virtual void MsgLButtonDown(int, int, unsigned) {}
  virtual void MsgLButtonUp(int, int, unsigned) {}
  virtual void MsgLButtonDblClk(int, int, unsigned) {}
  virtual void MsgRButtonDown(int, int, unsigned) {}
  virtual void MsgRButtonUp(int, int, unsigned) {}
  virtual void MsgMButtonDown(int, int, unsigned) {}
  virtual void MsgMButtonUp(int, int, unsigned) {}
  virtual void MsgKeyDown(int /*virtualKey*/, bool /*repeat*/) {}
  virtual void MsgKeyUp(int /*virtualKey*/) {}
  virtual void MsgChar(char16_t) {}
  virtual void MsgActivate(bool /*active*/) {}

  // Two hooks the library calls at the end of Init and at the start of Exit.
  virtual void OnStartup() {}
  virtual void OnShutdown() {}

  void Init() override { OnStartup(); }
  void Exit() override { OnShutdown(); }
};

}  // namespace NPlexa
