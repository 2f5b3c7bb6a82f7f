#include "plexa/Object.h"

#include <algorithm>
#include <unordered_set>

namespace NPlexa {
namespace {
// Kept to the very end of the process (never destroyed): objects of static lifetime (the game
// states) go after every function-local static, and still tell the watchers.
std::vector<IObjectWatcher*>& Watchers() {
  static auto* watchers = new std::vector<IObjectWatcher*>;
  return *watchers;
}
// Objects whose filter lists name a filter that went: filters are plain pointers, so every
// object that goes is taken out of the filter lists of the objects that still hold it.
std::vector<CObject*>& FilterHolders() {
  static auto* holders = new std::vector<CObject*>;
  return *holders;
}
}  // namespace

CObject::CObject(std::string name, CObject* parent) : m_name(std::move(name)) { SetParent(parent); }

CObject::~CObject() {
  while (!m_children.empty()) delete m_children.back();  // each child takes itself out
  NotifyGone();
  SetParent(nullptr);
  if (!m_filters.empty()) {
    auto& holders = FilterHolders();
    holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
  }
  for (CObject* holder : std::vector<CObject*>(FilterHolders())) holder->RemoveEventFilter(this);
}

void CObject::NotifyGone() {
  if (m_goneNotified) return;
  m_goneNotified = true;
  for (IObjectWatcher* w : std::vector<IObjectWatcher*>(Watchers())) w->ObjectGone(this);
}

void CObject::AddWatcher(IObjectWatcher* watcher) {
  auto& w = Watchers();
  if (std::find(w.begin(), w.end(), watcher) == w.end()) w.push_back(watcher);
}

void CObject::RemoveWatcher(IObjectWatcher* watcher) {
  auto& w = Watchers();
  w.erase(std::remove(w.begin(), w.end(), watcher), w.end());
}

bool CObject::EventFilter(CObject*, CEvent*) { return false; }
void CObject::OnTimer(CTimerEvent*) {}
void CObject::OnChildEvent(CEvent*) {}

bool CObject::EventHandler(CEvent* event) {
  if (event && event->Type() == EVENT_TIMER) {
    OnTimer(static_cast<CTimerEvent*>(event));
    return true;
  }
  return false;
}

void CObject::InstallEventFilter(CObject* filter) {
  if (!filter) return;
  RemoveEventFilter(filter);
  if (m_filters.empty()) FilterHolders().push_back(this);
  m_filters.push_back(filter);
}

void CObject::RemoveEventFilter(CObject* filter) {
  if (m_filters.empty()) return;
  m_filters.erase(std::remove(m_filters.begin(), m_filters.end(), filter), m_filters.end());
  if (m_filters.empty()) {
    auto& holders = FilterHolders();
    holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
  }
}

bool CObject::HasEventFilter(const CObject* filter) const {
  return std::find(m_filters.begin(), m_filters.end(), filter) != m_filters.end();
}

bool CObject::FilterEvent(CObject* target, CEvent* event) {
  if (m_filters.empty()) return false;
  // A filter may install or remove filters while it runs: walk a copy, and skip one that
  // was removed meanwhile.
  std::vector<CObject*> filters = m_filters;
  for (auto it = filters.rbegin(); it != filters.rend(); ++it)
    if (HasEventFilter(*it) && (*it)->EventFilter(target, event)) return true;
  return false;
}

bool CObject::SendEvent(CEvent* event) { return FilterEvent(this, event) || EventHandler(event); }

void CObject::SetParent(CObject* parent) {
  if (parent == m_parent) return;
  if (m_parent) {
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  m_parent = parent;
  if (m_parent) m_parent->m_children.push_back(this);
}

void CObject::MoveChild(CObject* child, size_t index) {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it == m_children.end()) return;
  m_children.erase(it);
  index = std::min(index, m_children.size());
  m_children.insert(m_children.begin() + static_cast<std::ptrdiff_t>(index), child);
}

void CObject::ArrangeChildren(const std::vector<CObject*>& order) {
  std::unordered_set<const CObject*> wanted(order.begin(), order.end());
  std::vector<size_t> places;
  places.reserve(order.size());
  for (size_t i = 0; i < m_children.size(); ++i)
    if (wanted.count(m_children[i])) places.push_back(i);
  size_t next = 0;
  for (CObject* object : order)
    if (next < places.size() && wanted.erase(object)) m_children[places[next++]] = object;
}

CObject* CObject::FindChild(const std::string& name) const {
  for (CObject* child : m_children) {
    if (child->m_name == name) return child;
    if (CObject* found = child->FindChild(name)) return found;
  }
  return nullptr;
}

bool CObject::IsAncestorOf(const CObject* other) const {
  for (const CObject* o = other ? other->m_parent : nullptr; o; o = o->m_parent)
    if (o == this) return true;
  return false;
}

}  // namespace NPlexa
