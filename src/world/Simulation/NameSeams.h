#pragma once
// What the name tables and the display names read of the people, convoys and islands of the
// world. The captains, traders, convoys, pirates' islands and characters each fill their
// interface when their subsystem starts (and clear it when it ends). An interface that is not
// there means there are none of those objects: their names are not counted, and their display
// names are empty (or "error" where the text says so).

#include <cstdint>

#include "Simulation/Templates/Handles.h"

// A captain as its name shows: name indexes (255 none), the convoy it commands (unset when
// none) and its three skill levels 0..5 (navigation without the captive mark).
struct SCaptainNames {
  uint8_t first = 255;
  uint8_t surname = 255;
  CConvoyHandle convoy;
  uint8_t navigation = 0, barter = 0, combat = 0;
};

// A convoy as its name shows: its type as CKonvoi::GetType gives it (3 while the convoy
// counts as a pirate), its custom-name index (not below the custom table's count when it has
// none), its captain and the pirates' island it belongs to (each unset when none).
struct SConvoyNames {
  int32_t type = 0;
  uint16_t customName = 0xFFFF;
  CCaptainHandle captain;
  CIslandHandle island;
};

// A pirates' island: its flag byte (0x10: it flies a captain's name), the first-name index
// of that captain and its name index (0-29, the pirate name; the captain's surname when the
// flag is set).
struct SIslandNames {
  uint8_t flags = 0;
  uint8_t first = 0;
  uint8_t name = 0;
};

// Each lookup is false when the handle names no live object of its kind.
class INameCaptains {
 public:
  virtual ~INameCaptains() = default;
  virtual bool GetCaptain(CCaptainHandle captain, SCaptainNames& out) const = 0;
};

class INameTraders {
 public:
  virtual ~INameTraders() = default;
  // Name indexes (255 none) and rank 0..16 of a present trader.
  virtual bool GetTrader(CHaendlerHandle trader, uint8_t& first, uint8_t& surname, uint8_t& rank) const = 0;
};

class INameConvoys {
 public:
  virtual ~INameConvoys() = default;
  virtual bool GetConvoy(CConvoyHandle convoy, SConvoyNames& out) const = 0;
};

class INameIslands {
 public:
  virtual ~INameIslands() = default;
  virtual bool GetIsland(CIslandHandle island, SIslandNames& out) const = 0;
};

class INameCharacters {
 public:
  virtual ~INameCharacters() = default;
  // The character's first-name and surname indexes (255 none).
  virtual bool GetNameIndexes(CNPCHandle npc, uint8_t& first, uint8_t& surname) const = 0;
};

struct SNameSeams {
  INameCaptains* captains = nullptr;
  INameTraders* traders = nullptr;
  INameConvoys* convoys = nullptr;
  INameIslands* islands = nullptr;
  INameCharacters* characters = nullptr;
};

SNameSeams& GetNameSeams();
