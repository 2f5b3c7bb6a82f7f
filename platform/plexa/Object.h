#pragma once
// Objects of the 2D library: named, in a parent tree, with event filters. An event sent to
// an object passes the filters installed on it (the last installed first); a filter that
// returns true consumes the event.

#include <string>
#include <vector>

namespace NPlexa {

class CEvent {
 public:
  explicit CEvent(int type) : m_type(type) {}
  virtual ~CEvent() = default;
  int Type() const { return m_type; }

 private:
  int m_type;
};

// Event types the library sends (2 to 8: mouse move, wheel, down, up, double click, key
// down, key up).
enum EEventType {
  EVENT_MOUSE_MOVE = 2,
  EVENT_MOUSE_WHEEL = 3,
  EVENT_MOUSE_DOWN = 4,
  EVENT_MOUSE_UP = 5,
  EVENT_MOUSE_DOUBLE_CLICK = 6,
  EVENT_KEY_DOWN = 7,
  EVENT_KEY_UP = 8,
};

class CObject {
 public:
  explicit CObject(std::string name = "", CObject* parent = nullptr);
  virtual ~CObject();
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

  // True when the filter consumes the event meant for the target.
  virtual bool EventFilter(CObject* target, CEvent* event);
  virtual bool EventHandler(CEvent* event);
  virtual const char* ClassName() const { return "CObject"; }

  void InstallEventFilter(CObject* filter);
  void RemoveEventFilter(CObject* filter);
  // Offers the event to the installed filters, then to the object's own handler; true when
  // someone consumed it.
  bool SendEvent(CEvent* event);

  const std::string& Name() const { return m_name; }
  CObject* Parent() const { return m_parent; }
  const std::vector<CObject*>& Children() const { return m_children; }
  void SetParent(CObject* parent);
  // The first object of that name below this one (depth first), or nullptr.
  CObject* FindChild(const std::string& name) const;

 private:
  std::string m_name;
  CObject* m_parent = nullptr;
  std::vector<CObject*> m_children;
  std::vector<CObject*> m_filters;
};

}  // namespace NPlexa
