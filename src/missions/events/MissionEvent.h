#pragma once
// The base of the game's mission events: an event mask with one bit per event class, and a
// Work that calls the mission's script handler of the same name.

#include <cstdint>

namespace NKestrand {
class CLuaState;
}

class CMissionEvent {
 public:
  explicit CMissionEvent(uint32_t mask) : m_uMask(mask) {}
  virtual ~CMissionEvent() = default;
  // Runs the handler of the mission being called; false when the call failed.
  virtual bool Work() = 0;
  uint32_t GetMask() const { return m_uMask; }
  bool IsEventAccepted(uint32_t filterMask) const { return (filterMask & m_uMask) != 0; }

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
  // Pushes the event's arguments after the instance table; gives their count.
  virtual int PushArguments(NKestrand::CLuaState&) { return 0; }
  // Reads the results, the first at the position `first`.
  virtual void ReadResults(NKestrand::CLuaState&, int /*first*/) {}

 private:
  uint32_t m_uMask;
};
