#pragma once
// The game switches: a 16-byte record whose first word switches pirates, plagues and the
// messages on and off. Scripts and the new-game sequence set them; they belong to the running
// game and are saved last in a save game.

#include <cstdint>

#include "Simulation/Templates/MemStream.h"

class CGlobals {
 public:
  enum ESwitch : uint32_t {
    kPirates = 0x1,
    kPirateCreation = 0x2,
    kPlagues = 0x4,
    kUnnamed = 0x8,  // on by default; nothing changes it
    kMessages = 0x10,
    kLevelUpMessages = 0x20,
  };
  static constexpr uint32_t kDefaultSwitches = 63;
  static constexpr uint32_t kWords = 4;

  uint32_t GetSwitches() const { return m_auWords[0]; }
  bool IsOn(uint32_t bits) const { return (m_auWords[0] & bits) == bits; }
  void Set(uint32_t bits, bool on);
  // Locking the message system clears the message and level-up switches, unlocking sets both.
  void LockMessageSystem(bool locked) { Set(kMessages | kLevelUpMessages, !locked); }

  // The defaults (the game is reset).
  void Reset();
  void Save(MemStream& stream) const;
  // Back to the defaults, then the 16 bytes.
  void Load(MemStream& stream);

 private:
  uint32_t m_auWords[kWords] = {kDefaultSwitches, 0, 0, 0};
};

// Made on first use; destroyed when the components stop.
CGlobals& GetGlobals();
void DestroyGlobals();
