#pragma once
// The vocabulary of the "Missions" environment: the 309 script functions, family by family in
// the order they are registered, and the 243 constant settings (241 names: MENU_FACTORY and
// SUBMENU_TRANSFER_GOODS are set twice with the same value). A function whose family has not
// landed has no native yet and stays unregistered: calling it is a script error.

#include <cstdint>
#include <span>
#include <vector>

#include "kestrand/LuaState.h"

struct SScriptRow {
  const char* name;
  NKestrand::ScriptFunction function = nullptr;
  // When set, the row is registered only while this answers true (a seam it needs is there).
  bool (*available)() = nullptr;
};

struct SScriptConstant {
  const char* name;
  int32_t value;
};

std::span<const SScriptRow> ScriptVocabulary();
// The settings in order; BARREL_KG takes the barrel size in force now.
std::vector<SScriptConstant> ScriptConstants();
