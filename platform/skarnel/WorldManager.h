#pragma once
// The engine's world manager: a world is scene content the engine knows by name; it is loaded
// into a load context, completed, and destroyed. Engine code registers the worlds it can
// build; loading a name that no one registered raises the engine's generic exception, thrown
// as a pointer like every engine exception.

#include <functional>
#include <map>
#include <string>

#include "skarnel/Exception.h"

namespace NSkarnel {

class IWorldManager {
 public:
  // The load context of an index: 0 is the engine's one; others are none (null).
  virtual void* GetLoadContext(int index) = 0;
  // Loads the named world into the context (its build runs). Throws IGenericException* with
  // code 1 for no context, 2 for a world no one registered; the loaded world stays as it was.
  virtual void Load(void* context, const char* name) = 0;
  // Completes the last load: the loaded world becomes the current one.
  virtual void CompleteLoad() = 0;
  // Tears the current world down; nothing when none is loaded.
  virtual void Destroy() = 0;
  // The current world, "" when none.
  virtual const std::string& GetCurrentWorld() const = 0;
  // Makes a world known by name (a name registered again is replaced).
  virtual void RegisterWorld(const std::string& name, std::function<void()> build, std::function<void()> destroy) = 0;
  virtual void UnregisterWorld(const std::string& name) = 0;

 protected:
  virtual ~IWorldManager() = default;
};

// The engine's world manager.
IWorldManager* GetWorldManager();

}  // namespace NSkarnel
