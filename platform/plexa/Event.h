#pragma once
// The events of the 2D library. Their numbers are the library's and stay fixed: mouse events
// 2 to 6, keys 7 and 8, the destroy notice 17, the frame event 33.

#include <cstdint>

#include "plexa/Geometry.h"

namespace NPlexa {

class CDragObject;

enum EEventType {
  EVENT_TIMER = 1,
  EVENT_MOUSE_MOVE = 2,
  EVENT_MOUSE_WHEEL = 3,
  EVENT_MOUSE_DOWN = 4,
  EVENT_MOUSE_UP = 5,
  EVENT_MOUSE_DOUBLE_CLICK = 6,
  EVENT_KEY_DOWN = 7,
  EVENT_KEY_UP = 8,
  EVENT_CHAR = 9,
  EVENT_ENTER = 10,
  EVENT_LEAVE = 11,
  EVENT_HIT = 12,
  EVENT_FOCUS_GAINED = 13,
  EVENT_FOCUS_LOST = 14,
  EVENT_SHOW = 15,
  EVENT_HIDE = 16,
  // Sent, to the filters of the game state, for every drawable the library destroys, while
  // it still exists.
  EVENT_DESTROY = 17,
  EVENT_CREATE = 18,
  EVENT_RESIZE = 19,
  EVENT_MOVE = 20,
  EVENT_ENABLE = 21,
  EVENT_DISABLE = 22,
  EVENT_CAPTURE_LOST = 23,
  EVENT_DROP = 28,
  EVENT_FRAME = 33,
  // Sent by a drawable that asks for it to its own filters just before and just after it is
  // drawn (the sea chart scrolls before its frame and tidies up after it).
  EVENT_BEGIN_DRAW = 34,
  EVENT_FINISH_DRAW = 35,
};

// Mouse buttons of a mouse event: bit 0 left, bit 1 right, bit 2 middle.
constexpr uint32_t MOUSE_LEFT = 1, MOUSE_RIGHT = 2, MOUSE_MIDDLE = 4;

class CEvent {
 public:
  explicit CEvent(int type) : m_type(type) {}
  virtual ~CEvent() = default;
  int Type() const { return m_type; }

 private:
  int m_type;
};

// Mouse events: the point in screen (back-buffer) pixels, the button of a down or up event
// (or the buttons held during a move), the MK_ key flags and the wheel's delta.
class CMouseEvent : public CEvent {
 public:
  CMouseEvent(int type, CPoint point, uint32_t buttons = 0, uint32_t keys = 0, int wheel = 0)
      : CEvent(type), m_point(point), m_buttons(buttons), m_keys(keys), m_wheel(wheel) {}
  const CPoint& Point() const { return m_point; }
  uint32_t Buttons() const { return m_buttons; }
  uint32_t Keys() const { return m_keys; }
  int WheelDelta() const { return m_wheel; }

 private:
  CPoint m_point;
  uint32_t m_buttons, m_keys;
  int m_wheel;
};

// Keys: the Windows virtual-key code, and whether a key-down repeats a held key.
class CKeyEvent : public CEvent {
 public:
  CKeyEvent(int type, int key, bool repeat = false) : CEvent(type), m_key(key), m_repeat(repeat) {}
  int Key() const { return m_key; }
  bool IsRepeat() const { return m_repeat; }

 private:
  int m_key;
  bool m_repeat;
};

// A typed character (one UTF-16 unit).
class CCharEvent : public CEvent {
 public:
  explicit CCharEvent(char16_t ch) : CEvent(EVENT_CHAR), m_char(ch) {}
  char16_t Char() const { return m_char; }

 private:
  char16_t m_char;
};

class CTimerEvent : public CEvent {
 public:
  explicit CTimerEvent(uint32_t id) : CEvent(EVENT_TIMER), m_id(id) {}
  uint32_t Id() const { return m_id; }

 private:
  uint32_t m_id;
};

// Asks a drawable whether a screen point hits it; the drawable marks the event.
class CHitEvent : public CEvent {
 public:
  explicit CHitEvent(CPoint point) : CEvent(EVENT_HIT), m_point(point) {}
  const CPoint& Point() const { return m_point; }
  bool IsHit() const { return m_hit; }
  void SetHit(bool hit) { m_hit = hit; }

 private:
  CPoint m_point;
  bool m_hit = false;
};

// The begin-draw and finish-draw events, with the milliseconds of the last drawn frame.
class CDrawEvent : public CEvent {
 public:
  CDrawEvent(int type, uint32_t frameTime) : CEvent(type), m_frameTime(frameTime) {}
  uint32_t FrameTime() const { return m_frameTime; }

 private:
  uint32_t m_frameTime;
};

// A drag object let go over a drawable.
class CDropEvent : public CEvent {
 public:
  CDropEvent(CDragObject* drag, CPoint point) : CEvent(EVENT_DROP), m_drag(drag), m_point(point) {}
  CDragObject* Drag() const { return m_drag; }
  const CPoint& Point() const { return m_point; }

 private:
  CDragObject* m_drag;
  CPoint m_point;
};

}  // namespace NPlexa
