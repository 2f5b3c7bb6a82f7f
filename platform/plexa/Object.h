#pragma once
// Objects of the 2D library: named, in a parent tree that owns its children, with event
// filters. An event sent to an object passes the filters installed on it (the last installed
// first); a filter that returns true consumes the event, else the object's own handler gets it.

#include <string>
#include <vector>

#include "plexa/Event.h"

namespace NPlexa {

class CObject;

// Told about every object that goes, so that managers holding plain pointers (hover,
// capture, focus, timers, tooltips) forget it.
class IObjectWatcher {
 public:
  virtual void ObjectGone(CObject* object) = 0;

 protected:
  ~IObjectWatcher() = default;
};

class CObject {
 public:
  explicit CObject(std::string name = "", CObject* parent = nullptr);
  // Deletes the children first.
  virtual ~CObject();
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;

  // True when the filter consumes the event meant for the target.
  virtual bool EventFilter(CObject* target, CEvent* event);
  virtual void OnTimer(CTimerEvent* event);
  virtual void OnChildEvent(CEvent* event);
  // The object's own handling; timer events go to OnTimer. True when consumed.
  virtual bool EventHandler(CEvent* event);
  virtual const char* ClassName() const { return "CObject"; }

  void InstallEventFilter(CObject* filter);
  void RemoveEventFilter(CObject* filter);
  bool HasEventFilter(const CObject* filter) const;
  // Offers the event to the filters installed here, as meant for target; true when one
  // consumed it.
  bool FilterEvent(CObject* target, CEvent* event);
  // The filters, then the object's own handler; true when someone consumed the event.
  bool SendEvent(CEvent* event);

  const std::string& Name() const { return m_name; }
  virtual void SetName(const std::string& name) { m_name = name; }
  CObject* Parent() const { return m_parent; }
  const std::vector<CObject*>& Children() const { return m_children; }
  // Moves the object under another parent (at the end of its children), or out of any.
  void SetParent(CObject* parent);
  // The first object of that name below this one (depth first), or nullptr.
  CObject* FindChild(const std::string& name) const;
  bool IsAncestorOf(const CObject* other) const;

  static void AddWatcher(IObjectWatcher* watcher);
  static void RemoveWatcher(IObjectWatcher* watcher);

 protected:
  // Reorders among the siblings: the child moves to the index (clamped).
  void MoveChild(CObject* child, size_t index);
  // Puts the given children into the places they hold among the children, in the given
  // order; the other children keep their places. Objects that are not children are ignored.
  void ArrangeChildren(const std::vector<CObject*>& order);
  // Tells the watchers that the object goes (the destructor does it too; once is enough).
  void NotifyGone();

 private:
  std::string m_name;
  CObject* m_parent = nullptr;
  std::vector<CObject*> m_children;
  std::vector<CObject*> m_filters;
  bool m_goneNotified = false;
};

}  // namespace NPlexa
