#pragma once
// The core library: the plug-in manager (objects found by name and interface type) and the
// delayed initialisation of components in dependency order.

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <typeindex>
#include <vector>

namespace NKestrand {

class CPluginManager {
 public:
  template <class I>
  void Register(const std::string& name, I* object) {
    RegisterRaw(name, std::type_index(typeid(I)), object);
  }
  // The object registered under the name for the interface type I, or nullptr.
  template <class I>
  I* Find(const std::string& name) const {
    return static_cast<I*>(FindRaw(name, std::type_index(typeid(I))));
  }
  void Remove(const std::string& name) { m_objects.erase(name); }
  void Clear() { m_objects.clear(); }

 private:
  struct Entry {
    std::type_index type;
    void* object;
  };
  void RegisterRaw(const std::string& name, std::type_index type, void* object);
  void* FindRaw(const std::string& name, std::type_index type) const;
  std::map<std::string, Entry> m_objects;
};

CPluginManager& PluginManager();

using InitCallback = std::function<void(std::ostream&)>;
using ExitCallback = std::function<void()>;

// Components that start and stop in dependency order. The registration text is the
// component's name, optionally followed by a colon and the names it depends on, separated
// by commas ("MainGame: SkarnelManager, Application"). A dependency without registration is
// ignored; a cycle is a program fault.
class CInitRegistry {
 public:
  struct Registration {
    InitCallback init;
    ExitCallback exit;
    std::string name;
    std::vector<std::string> dependencies;
    // The registration text as given.
    std::string text;
  };

  void Register(InitCallback init, ExitCallback exit, const char* text);
  // The registrations in the order their inits run: each after its registered dependencies,
  // otherwise in registration order. Throws CException naming the members of a cycle.
  std::vector<const Registration*> Order() const;
  // Runs the init callbacks in order. Throws what an init throws; the components started so
  // far (the failing one included) are remembered for Finalize.
  void Initialize(std::ostream& out);
  // Runs the exit callbacks of the started components in reverse order.
  void Finalize(std::ostream& out);

  const std::vector<Registration>& Registrations() const { return m_registrations; }

 private:
  std::vector<Registration> m_registrations;
  std::vector<const Registration*> m_started;
};

// Parses "Name: Dep, Dep" into the name and the dependency names.
void ParseRegistrationText(const char* text, std::string& name, std::vector<std::string>& deps);

CInitRegistry& InitRegistry();
bool RegisterDelayedInitialization(InitCallback init, ExitCallback exit, const char* text);
void ExecuteInitialization(std::ostream& out);
void ExecuteFinalization(std::ostream& out);

}  // namespace NKestrand
