#pragma once
// The base of the game's mission events: the event mask of the world's event sources
// (CMissionEventBase), and a Work that calls the mission's script handler of the same name.

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "Simulation/EventSource.h"
#include "kestrand/LuaState.h"

class CMissionEvent : public CMissionEventBase {
 public:
  explicit CMissionEvent(uint32_t mask) : CMissionEventBase(mask) {}

 protected:
  // What a script without a handler of the event's name meets.
  enum class EMissing {
    kCallFails,    // Work reports failure
    kScriptError,  // the handler is read as a function of the script table: a script error
    kNoEffect,     // the event does nothing
  };
  // The common Work: calls the handler `name` of the mission being called (the top of the
  // mission call stack) with its instance table and the arguments of PushArguments, then
  // ReadResults with the `results` results on top. Restores the script stack.
  bool CallHandler(const char* name, EMissing missing, int results = 0);
  // The strings of a result list (keys 1, 2, ... up to the first that is no string; a value
  // that is no table is an empty list), each formatted by the called mission.
  static std::vector<std::u16string> FormatList(NKestrand::CLuaState& state, int list);
  static std::u16string FormatKey(const char* key);
  // Pushes the event's arguments after the instance table; gives their count.
  virtual int PushArguments(NKestrand::CLuaState&) { return 0; }
  // Reads the results, the first at the position `first`.
  virtual void ReadResults(NKestrand::CLuaState&, int /*first*/) {}
};

// The events whose arguments are numbers, flags (0 or 1) and handles (their values), pushed in
// order after the instance table.
template <class... Args>
class TArgumentEvent : public CMissionEvent {
 public:
  template <size_t I>
  auto Get() const {
    return std::get<I>(m_Args);
  }

 protected:
  explicit TArgumentEvent(uint32_t mask, Args... args) : CMissionEvent(mask), m_Args(args...) {}
  int PushArguments(NKestrand::CLuaState& state) override {
    std::apply([&](const auto&... arg) { (Push(state, arg), ...); }, m_Args);
    return sizeof...(Args);
  }

 private:
  template <class T>
  static void Push(NKestrand::CLuaState& state, const T& value) {
    if constexpr (std::is_same_v<T, bool>)
      state.PushNumber(value ? 1 : 0);
    else if constexpr (std::is_integral_v<T>)
      state.PushNumber(static_cast<int32_t>(value));
    else
      state.PushNumber(static_cast<int32_t>(value.GetValue()));
  }
  std::tuple<Args...> m_Args;
};
