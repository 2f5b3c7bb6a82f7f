#pragma once
// The script manager: named script environments, and the native libraries that every
// environment gets. Libraries are registered once at start as descriptions: runs of
// {code, name, function} entries read front to back.

#include "kestrand/LuaState.h"

namespace NKestrand {

enum ELibraryCode : int {
  kLibEnd = 0,       // end of the description
  kLibBegin = 1,     // start of the description
  kLibOpen = 2,      // opens the table `name` in the current one (a global at the outermost level)
  kLibClose = 3,     // closes the current table
  kLibFunction = 4,  // the function `name` of the current table
  kLibInit = 5,      // run once with the current table on top when the library is installed
};

struct SLibraryEntry {
  int code;
  const char* name;
  ScriptFunction function;
};

class IScriptManager {
 public:
  virtual ~IScriptManager() = default;
  // Keeps a description (which must stay valid); it is installed into environments from now on.
  virtual void RegisterLibrary(const SLibraryEntry* description) = 0;
  // Into the state's current globals: the base functions without load, loadfile and dofile,
  // and the string and table libraries (with the bounded functions of BoundedLibrary.h).
  // Nothing else: a state that runs scripts of its own (the credits) gets this sandbox alone.
  virtual void InstallSandbox(CLuaState& state) = 0;
  // The sandbox, then every registered library.
  virtual void InstallLibraries(CLuaState& environment) = 0;
  // The environment of that name, made with room for stackSize values on first request.
  virtual CLuaState& OpenEnvironment(const char* name, int stackSize) = 0;
  // The environment of that name, or null.
  virtual CLuaState* FindEnvironment(const char* name) = 0;
  virtual void CloseEnvironment(const char* name) = 0;
};

// The one script manager, made on first use.
IScriptManager& ScriptManager();

}  // namespace NKestrand
