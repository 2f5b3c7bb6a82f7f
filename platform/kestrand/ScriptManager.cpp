/*
 * Keeps named script environments and the registered library descriptions, and builds each
 * environment's globals. InstallLibraries first lays down the sandbox (the trimmed base library,
 * string, table and the bounded functions), then walks every registered description in
 * registration order. While walking, Install keeps the stack positions of the tables that are
 * open. Each environment lives in the map until CloseEnvironment erases it, so a reference from
 * OpenEnvironment stays valid only until then.
 */
#include "kestrand/ScriptManager.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "kestrand/BoundedLibrary.h"
#include "kestrand/Exception.h"

namespace NKestrand {
namespace {

class CScriptManager : public IScriptManager {
 public:
  void RegisterLibrary(const SLibraryEntry* description) override {
    if (!description || description->code != kLibBegin)
      throw CException(0, "ScriptManager::RegisterLibrary - a description starts with its begin entry");
    // Only the pointer is kept, so the entries must outlive every later InstallLibraries.
    m_libraries.push_back(description);
  }

  void InstallSandbox(CLuaState& state) override {
    const int top = state.GetTop();
    // A new game starts with the collector running, whatever the scripts of the last one did.
    lua_gc(state.GetState(), LUA_GCRESTART);
    // No global name: the base opener fills the globals itself, so its returned table is simply
    // popped.
    OpenStandard(state, luaopen_base, nullptr);
    for (const char* name : {"load", "loadfile", "dofile"}) {
      // Assigning nil removes these loaders, so a script cannot load code of its own through them.
      state.PushNil();
      state.SetGlobal(name);
    }
    OpenStandard(state, luaopen_string, LUA_STRLIBNAME);
    OpenStandard(state, luaopen_table, LUA_TABLIBNAME);
    InstallBoundedLibrary(state);
    state.SetTop(top);
  }

  void InstallLibraries(CLuaState& environment) override {
    const int top = environment.GetTop();
    InstallSandbox(environment);
    for (const SLibraryEntry* description : m_libraries) Install(environment, description);
    environment.SetTop(top);
  }

  CLuaState& OpenEnvironment(const char* name, int stackSize) override {
    // A null name and "" share one slot; stackSize matters only when the slot is first filled.
    std::unique_ptr<CLuaState>& slot = m_environments[name ? name : ""];
    if (!slot) slot = CLuaState::Create(stackSize);
    return *slot;
  }

  CLuaState* FindEnvironment(const char* name) override {
    auto it = m_environments.find(name ? name : "");
    return it == m_environments.end() ? nullptr : it->second.get();
  }

  void CloseEnvironment(const char* name) override { m_environments.erase(name ? name : ""); }

 private:
  // Runs a standard library's opener as a protected call and stores its table as a global.
  static void OpenStandard(CLuaState& environment, lua_CFunction opener, const char* global) {
    // The opener goes through Call so that any failure in it is protected and leaves as a C++
    // exception.
    lua_pushcfunction(environment.GetState(), opener);
    environment.Call(0, 1);
    if (global)
      environment.SetGlobal(global);
    else
      environment.Pop(1);
  }

  static void Install(CLuaState& environment, const SLibraryEntry* entry) {
    // The tables opened, innermost last; empty means the globals.
    std::vector<int> tables;
    // Starts past the begin entry and reads until kLibEnd. Nothing else bounds the walk, so every
    // description must end with one.
    for (++entry;; ++entry) {
      switch (entry->code) {
        case kLibEnd:
          if (!tables.empty()) throw CException(0, "ScriptManager::InstallLibraries - a table of a library is not closed");
          return;
        case kLibOpen: {
          if (tables.empty()) {
            // At the outermost level, `tables` holds the stack position that PushGlobalTable
            // reports.
            tables.push_back(environment.PushGlobalTable(entry->name));
            break;
          }
          GetField(environment, tables.back(), entry->name);
          // A field that is missing or not a table is replaced. The copy is stored and the new
          // table stays on the stack as the current one.
          if (!environment.IsTable(-1)) {
            environment.Pop(1);
            environment.NewTable();
            environment.PushValue(-1);
            SetField(environment, tables.back(), entry->name);
          }
          tables.push_back(environment.GetTop());
          break;
        }
        case kLibClose:
          if (tables.empty()) throw CException(0, "ScriptManager::InstallLibraries - a library closes more tables than it opens");
          // Drops the closed table and everything above it, so the enclosing table is again the
          // top of its level.
          environment.SetTop(tables.back() - 1);
          tables.pop_back();
          break;
        case kLibFunction:
          environment.PushFunction(entry->function);
          if (tables.empty())
            environment.SetGlobal(entry->name);
          else
            SetField(environment, tables.back(), entry->name);
          break;
        case kLibInit:
          if (tables.empty()) throw CException(0, "ScriptManager::InstallLibraries - an initialiser outside a table");
          environment.PushFunction(entry->function);
          environment.PushValue(tables.back());
          // The initialiser receives the current table as its only argument and returns nothing.
          environment.Call(1, 0);
          break;
        default:
          throw CException(0, FormatString("ScriptManager::InstallLibraries - unknown entry code %d", entry->code));
      }
    }
  }

  static void GetField(CLuaState& environment, int table, const char* name) {
    environment.PushString(name);
    environment.GetTable(table);
  }
  // Stores the value on top as the field and pops it.
  static void SetField(CLuaState& environment, int table, const char* name) {
    environment.PushString(name);
    // The stack is [value, name]. Pushing a copy of the value gives [value, name, value]; SetTable
    // pops the pair, and Pop then drops the original value.
    environment.PushValue(-2);
    environment.SetTable(table);
    environment.Pop(1);
  }

  std::vector<const SLibraryEntry*> m_libraries;
  std::map<std::string, std::unique_ptr<CLuaState>> m_environments;
};

}  // namespace

IScriptManager& ScriptManager() {
  // A function-local static, so it is built on the first call.
  static CScriptManager manager;
  return manager;
}

}  // namespace NKestrand
