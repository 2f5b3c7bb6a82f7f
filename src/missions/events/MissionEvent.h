#pragma once
// The base of the game's mission events: an event mask with one bit per event class, and a
// Work that calls the mission's script handler of the same name.

#include <cstdint>

class CMissionEvent {
 public:
  explicit CMissionEvent(uint32_t mask) : m_uMask(mask) {}
  virtual ~CMissionEvent() = default;
  // Runs the handler of the mission being called; false when the call failed.
  virtual bool Work() = 0;
  uint32_t GetMask() const { return m_uMask; }
  bool IsEventAccepted(uint32_t filterMask) const { return (filterMask & m_uMask) != 0; }

 private:
  uint32_t m_uMask;
};
