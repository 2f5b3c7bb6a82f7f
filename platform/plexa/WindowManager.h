#pragma once
// The window of a game state: the root of its drawables, the index by which every loaded
// drawable is found by name, and the routing of input. The mouse goes to the topmost visible
// and enabled drawable under it (or to the drawable holding the capture; a button press
// captures until release), keys and characters to the drawable with the focus. Every event
// passes the filters installed on the game state first, with the drawable it is meant for.

#include <string>
#include <unordered_map>
#include <vector>

#include "plexa/Drawable.h"

namespace NPlexa {

class CTTipManager;
class CDragObject;
class CRenderData;

class CWindowManager : public IObjectWatcher {
 public:
  // client: the game state whose filters see every event (may be null in tests).
  explicit CWindowManager(CObject* client);
  ~CWindowManager();
  CWindowManager(const CWindowManager&) = delete;
  CWindowManager& operator=(const CWindowManager&) = delete;

  CDrawable* Root() { return &m_root; }
  void SetDisplaySize(int width, int height);
  void SetTooltips(CTTipManager* tooltips) { m_tooltips = tooltips; }
  // The tooltip of the drawable under the mouse is shown anew (its text changed).
  void RefreshToolTip();

  // A loaded drawable of that name (the one loaded first), or nullptr. flags 1: only one that
  // is shown.
  CDrawable* FindDrawable(const std::string& name, int flags = 0) const;
  size_t KnownCount() const { return m_known; }

  // Input in back-buffer pixels.
  void MouseMove(CPoint point, uint32_t buttons, uint32_t keys);
  // type: EVENT_MOUSE_DOWN, EVENT_MOUSE_UP or EVENT_MOUSE_DOUBLE_CLICK; button: MOUSE_LEFT...
  void MouseButton(int type, CPoint point, uint32_t button, uint32_t keys);
  void MouseWheel(CPoint point, int delta, uint32_t keys);
  // type: EVENT_KEY_DOWN or EVENT_KEY_UP.
  void Key(int type, int virtualKey, bool repeat);
  void Char(char16_t ch);
  CPoint GetMousePos() const { return m_mouse; }

  // The drawable the point hits, nullptr for none.
  CDrawable* HitTest(CPoint point) const;
  CDrawable* Hovered() const { return m_hover; }
  CDrawable* Focus() const { return m_focus; }
  CDrawable* Capture() const { return m_capture ? m_capture : m_pressed; }
  void SetFocus(CDrawable* drawable);
  void SetCapture(CDrawable* drawable);
  void ReleaseCapture(CDrawable* drawable);
  void BeginDrag(CDragObject* drag) { m_drag = drag; }
  CDragObject* Dragging() const { return m_drag; }
  void EndDrag(CDragObject* drag);

  // The game state's filters, then the target's filters and handler; true when consumed.
  bool Dispatch(CDrawable* target, CEvent* event);
  // The game state's filters only (the destroy notice).
  void Notify(CDrawable* target, CEvent* event);
  // Sends the frame event (33) through the filters.
  void Frame();
  void Draw(CRenderData& render);

  // For drawables: index by name, and the destruction that waits for the running event.
  void Register(CDrawable* drawable);
  void Unregister(CDrawable* drawable);
  // While one lives, destroyed drawables wait to be deleted (a handler may destroy the
  // drawable whose signal it runs for).
  class CBusy {
   public:
    CBusy();
    ~CBusy();
    CBusy(const CBusy&) = delete;
    CBusy& operator=(const CBusy&) = delete;
  };
  static void QueueDelete(CDrawable* drawable);
  // A drawable deleted otherwise (with its parent) leaves the queue.
  static void ForgetPending(CDrawable* drawable);
  static bool IsBusy();

  void ObjectGone(CObject* object) override;

 private:
  void UpdateHover();
  CDrawable* HitIn(CDrawable* d, CPoint point, const CRect& clip) const;

  CObject* m_client;
  CDrawable m_root;
  CTTipManager* m_tooltips = nullptr;
  std::unordered_map<std::string, std::vector<CDrawable*>> m_names;
  size_t m_known = 0;
  CPoint m_mouse;
  CDrawable* m_hover = nullptr;
  CDrawable* m_focus = nullptr;
  CDrawable* m_capture = nullptr;
  CDrawable* m_pressed = nullptr;
  uint32_t m_buttons = 0;
  CDragObject* m_drag = nullptr;
};

}  // namespace NPlexa
