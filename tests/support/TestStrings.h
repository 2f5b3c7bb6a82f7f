#pragma once
// String tables made of the lines a test gives.

#include <string_view>

#include "plexa/StringManager.h"

// Replaces every string table by one made of these lines ("KEY=text").
inline void UseOnlyStrings(std::string_view lines) {
  NPlexa::g_pStringMgr->Clear();
  NPlexa::g_pStringMgr->Add("TestStrings", lines.data(), lines.size());
}
