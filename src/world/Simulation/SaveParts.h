#pragma once
// The parts of a save game that belong to subsystems built on top of the world core and that
// are not tables of the world: each such subsystem sets its part here when it starts (and
// clears it when it ends). A part that is not set saves the form its owner gives for "nothing"
// (an empty handler, no positions, ...) and reads back only
// that form: a save that holds more than this program can keep is refused, not thinned out.
// The world section (CWelt::Save) and the save image (SaveSections.h) list where each part
// goes; docs/save-files.md gives the forms.

#include <cstdint>

#include "Simulation/Templates/MemStream.h"

class ISavePart {
 public:
  virtual ~ISavePart() = default;
  virtual void Save(MemStream& stream) = 0;
  // Throws CLoadExeption at the first inconsistency.
  virtual void Load(MemStream& stream, uint32_t version) = 0;
};

struct SSaveParts {
  // In the world section.
  ISavePart* nations = nullptr;        // the four nation records (none without nations)
  ISavePart* npcs = nullptr;           // the NPC handler
  ISavePart* treasureState = nullptr;  // the sea markers' treasure positions
  // In the save image after the world.
  ISavePart* pirateNames = nullptr;         // the pirate names already given
  ISavePart* letters = nullptr;             // the letter handler (always there: Simulation/Events)
  ISavePart* seaMarkerPositions = nullptr;  // the position sets of kinds 0 and 1
  ISavePart* missions = nullptr;            // the mission handler's state
  ISavePart* names = nullptr;               // the name tables (always there: Simulation/Names)
  ISavePart* questions = nullptr;           // the question store
};

SSaveParts& GetSaveParts();

// The part in a slot, or the stand-in that saves and reads that slot's form of "nothing".
ISavePart& SavePart(ISavePart* SSaveParts::*slot);
