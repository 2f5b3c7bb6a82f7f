/*
 * Keeps two process-wide registries, each a function-local static: objects found by name and
 * interface type, and components with init and exit callbacks. Each registration's text is split
 * into a name and dependency names. Order lists the registrations depth first, Initialize runs
 * their inits in that order and records each one it starts, and Finalize runs the exits of those
 * records in reverse. An exit runs only if ExecuteInitialization reached its component first.
 */
#include "kestrand/Core.h"

#include <algorithm>

#include "kestrand/Exception.h"

namespace NKestrand {

void CPluginManager::RegisterRaw(const std::string& name, std::type_index type, void* object) {
  // A later registration under the same name replaces the earlier one, whatever its type.
  m_objects.insert_or_assign(name, Entry{type, object});
}

void* CPluginManager::FindRaw(const std::string& name, std::type_index type) const {
  auto it = m_objects.find(name);
  // A name registered for another interface type gives nullptr, never a pointer cast to the wrong
  // type.
  if (it == m_objects.end() || it->second.type != type) return nullptr;
  return it->second.object;
}

CPluginManager& PluginManager() {
  static CPluginManager manager;
  return manager;
}

void ParseRegistrationText(const char* text, std::string& name, std::vector<std::string>& deps) {
  deps.clear();
  // Null text gives an empty name and no dependencies; text without a colon is all name.
  std::string t = text ? text : "";
  size_t colon = t.find(':');
  name = Trim(t.substr(0, colon), " \t");
  if (colon == std::string::npos) return;
  std::string rest = t.substr(colon + 1);
  size_t start = 0;
  // The loop still reads the piece after the last comma. Blank pieces are dropped, so "A: B, ,C,"
  // gives name "A" and dependencies B and C.
  while (start <= rest.size()) {
    size_t comma = rest.find(',', start);
    std::string dep = Trim(rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start), " \t");
    if (!dep.empty()) deps.push_back(dep);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

void CInitRegistry::Register(InitCallback init, ExitCallback exit, const char* text) {
  Registration r;
  r.init = std::move(init);
  r.exit = std::move(exit);
  r.text = text ? text : "";
  ParseRegistrationText(text, r.name, r.dependencies);
  m_registrations.push_back(std::move(r));
}

std::vector<const CInitRegistry::Registration*> CInitRegistry::Order() const {
  const size_t n = m_registrations.size();
  std::map<std::string, size_t> byName;
  // For a duplicated name, emplace keeps the first index, so dependencies on that name resolve to
  // its earliest registration.
  for (size_t i = 0; i < n; ++i) byName.emplace(m_registrations[i].name, i);

  // Depth-first visit in registration order: a component follows its dependencies, and
  // independent components keep the order in which they registered.
  enum class Mark { None, Visiting, Done };
  std::vector<Mark> mark(n, Mark::None);
  std::vector<const Registration*> order;
  std::vector<size_t> path;
  std::function<void(size_t)> visit = [&](size_t i) {
    if (mark[i] == Mark::Done) return;
    // Visiting means the component is on the current path, so reaching it again closes a cycle. If
    // A depends on B and B on A, path is [A, B] and the text reads "A -> B -> A".
    if (mark[i] == Mark::Visiting) {
      std::string names;
      auto from = std::find(path.begin(), path.end(), i);
      for (auto it = from; it != path.end(); ++it) names += m_registrations[*it].name + " -> ";
      names += m_registrations[i].name;
      throw CException(0, "NKestrand::ExecuteInitialization - dependency cycle: " + names);
    }
    mark[i] = Mark::Visiting;
    path.push_back(i);
    for (const auto& dep : m_registrations[i].dependencies) {
      auto it = byName.find(dep);
      // A dependency that never registered is skipped.
      if (it != byName.end()) visit(it->second);
    }
    path.pop_back();
    mark[i] = Mark::Done;
    // Appended only after all its dependencies, so each init follows theirs.
    order.push_back(&m_registrations[i]);
  };
  for (size_t i = 0; i < n; ++i) visit(i);
  return order;
}

void CInitRegistry::Initialize(std::ostream& out) {
  m_started.clear();
  for (const Registration* r : Order()) {
    // Recorded before its init runs, so a throwing init is still finalized.
    m_started.push_back(r);
    if (r->init) r->init(out);
  }
}

void CInitRegistry::Finalize(std::ostream& out) {
  for (auto it = m_started.rbegin(); it != m_started.rend(); ++it) {
    out << "exit " << (*it)->name << "\n";
    if ((*it)->exit) (*it)->exit();
  }
  m_started.clear();
}

CInitRegistry& InitRegistry() {
  static CInitRegistry registry;
  return registry;
}

bool RegisterDelayedInitialization(InitCallback init, ExitCallback exit, const char* text) {
  InitRegistry().Register(std::move(init), std::move(exit), text);
  return true;
}

void ExecuteInitialization(std::ostream& out) { InitRegistry().Initialize(out); }
void ExecuteFinalization(std::ostream& out) { InitRegistry().Finalize(out); }

}  // namespace NKestrand
