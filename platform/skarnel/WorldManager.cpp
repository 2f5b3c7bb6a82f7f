/*
 * Keeps the registered worlds by name and tracks two of them: one loaded but not yet completed,
 * and the current one. Load tears down whatever is there and runs the new world's build;
 * CompleteLoad makes the loaded world current. Destroy runs the destroy of the current world, or
 * of the pending one when none is current.
 */
#include "skarnel/WorldManager.h"

#include "skarnel/EngineException.h"

namespace NSkarnel {
namespace {

class CWorldManager final : public IWorldManager {
 public:
  void* GetLoadContext(int index) override { return index == 0 ? &m_context : nullptr; }

  void Load(void* context, const char* name) override {
    // Only the address handed out by GetLoadContext(0) is accepted.
    if (context != &m_context) throw Raise(1, 21, "no load context");
    auto it = m_worlds.find(name ? name : "");
    if (it == m_worlds.end()) throw Raise(2, 23, std::string("unknown world '") + (name ? name : "") + "'");
    // Both checks come before this, so a failed load leaves the previous world in place.
    Destroy();
    if (it->second.build) it->second.build();
    m_loading = it->first;
  }

  void CompleteLoad() override {
    if (!m_loading.empty()) m_current = std::move(m_loading);
    m_loading.clear();
  }

  void Destroy() override {
    // Both names are cleared before the destroy callback runs, so during the callback
    // GetCurrentWorld gives "".
    const std::string name = m_current.empty() ? m_loading : m_current;
    m_current.clear();
    m_loading.clear();
    auto it = m_worlds.find(name);
    if (it != m_worlds.end() && it->second.destroy) it->second.destroy();
  }

  const std::string& GetCurrentWorld() const override { return m_current; }

  void RegisterWorld(const std::string& name, std::function<void()> build, std::function<void()> destroy) override {
    m_worlds[name] = SWorld{std::move(build), std::move(destroy)};
  }

  void UnregisterWorld(const std::string& name) override {
    if (name == m_current || name == m_loading) Destroy();
    m_worlds.erase(name);
  }

 private:
  struct SWorld {
    std::function<void()> build;
    std::function<void()> destroy;
  };

  // Returns a new exception for the caller to throw as a pointer.
  static IGenericException* Raise(int code, int line, std::string text) {
    return new CEngineException(code, "skarnel/WorldManager", line, std::move(text));
  }

  int m_context = 0;
  std::map<std::string, SWorld> m_worlds;
  std::string m_loading;
  std::string m_current;
};

}  // namespace

IWorldManager* GetWorldManager() {
  // Built on the first call; every caller gets the same manager.
  static CWorldManager manager;
  return &manager;
}

}  // namespace NSkarnel
