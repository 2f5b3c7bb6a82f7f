#pragma once
// The shipped missions read in tests through the script environment: the value of a script
// expression as text, a field of a mission's instance table, a handle such a field holds, and the
// text of a logbook entry.

#include <cstdint>
#include <string>

#include "Simulation/Events/LetterBase.h"
#include "missions/Mission.h"
#include "missions/ScriptEnvironment.h"
#include "plexa/Text.h"

namespace missionfields {

// The expression's value as `tostring` gives it; empty when that is no string.
inline std::string Evaluate(const std::string& expression) {
  NKestrand::CLuaState& env = GetMissionsEnv();
  env.DoString(("__value = tostring(" + expression + ")").c_str(), "test");
  env.GetGlobal("__value");
  std::string value = env.IsString(-1) ? env.ToString(-1) : "";
  env.Pop(1);
  return value;
}

inline std::string Field(CMissionHandle mission, const std::string& name) {
  return Evaluate("MISSION_TABLE[" + std::to_string(static_cast<int32_t>(mission.GetValue())) + "]." + name);
}

template <class Handle>
Handle HandleField(CMissionHandle mission, const std::string& name) {
  Handle handle;
  handle.Assign(static_cast<uint32_t>(std::stoll(Field(mission, name))));
  return handle;
}

inline std::string LetterText(CLetterHandle letter) {
  std::u16string text;
  if (CLetterBase* entry = letter.Get()) entry->GetText(text);
  return NPlexa::Utf16ToUtf8(text);
}

}  // namespace missionfields
