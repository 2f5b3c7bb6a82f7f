#include "plexa/Object.h"

#include <algorithm>

namespace NPlexa {

CObject::CObject(std::string name, CObject* parent) : m_name(std::move(name)) { SetParent(parent); }

CObject::~CObject() {
  SetParent(nullptr);
  for (CObject* child : m_children) child->m_parent = nullptr;
}

bool CObject::EventFilter(CObject*, CEvent*) { return false; }
bool CObject::EventHandler(CEvent*) { return false; }

void CObject::InstallEventFilter(CObject* filter) {
  if (!filter) return;
  RemoveEventFilter(filter);
  m_filters.push_back(filter);
}

void CObject::RemoveEventFilter(CObject* filter) {
  m_filters.erase(std::remove(m_filters.begin(), m_filters.end(), filter), m_filters.end());
}

bool CObject::SendEvent(CEvent* event) {
  // A filter may remove itself while it runs: walk a copy.
  std::vector<CObject*> filters = m_filters;
  for (auto it = filters.rbegin(); it != filters.rend(); ++it)
    if ((*it)->EventFilter(this, event)) return true;
  return EventHandler(event);
}

void CObject::SetParent(CObject* parent) {
  if (m_parent) {
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  m_parent = parent;
  if (m_parent) m_parent->m_children.push_back(this);
}

CObject* CObject::FindChild(const std::string& name) const {
  for (CObject* child : m_children) {
    if (child->m_name == name) return child;
    if (CObject* found = child->FindChild(name)) return found;
  }
  return nullptr;
}

}  // namespace NPlexa
