/*
 * Lists the save sections in file order as groups, each section a pair of functions that write it
 * to and read it from a MemStream. SaveImageSections and LoadImageSections walk the same kGroups
 * table, so saving and loading keep one order. Changing that table changes the file layout in both
 * directions. After every group except the last, saving writes the world's separator byte and
 * loading expects it.
 */
#include "Synchronisation/SaveSections.h"

#include <vector>

#include "Simulation/Events/EventSystem.h"
#include "Simulation/Globals.h"
#include "Simulation/Map/MapObject.h"
#include "Simulation/SaveParts.h"
#include "Simulation/Welt.h"

namespace {
// Every section's load receives the save's version, but the game switches ignore it.
struct SSection {
  void (*save)(MemStream& stream);
  void (*load)(MemStream& stream, uint32_t version);
};

// Builds a section for a save part reached through a member pointer of SSaveParts, so each part
// needs one table entry.
template <ISavePart* SSaveParts::*slot>
constexpr SSection Part() {
  return {[](MemStream& s) { SavePart(slot).Save(s); }, [](MemStream& s, uint32_t v) { SavePart(slot).Load(s, v); }};
}

constexpr SSection kSeaChart = {[](MemStream& s) { GetMapListAnchor().Save(s); },
                                [](MemStream& s, uint32_t v) { GetMapListAnchor().Load(s, v); }};
constexpr SSection kWorld = {[](MemStream& s) { GetWelt().Save(s); },
                             [](MemStream& s, uint32_t v) { GetWelt().Load(s, v); }};
constexpr SSection kEvents = {[](MemStream& s) { GetEventSystem().Save(s); },
                              [](MemStream& s, uint32_t v) { GetEventSystem().Load(s, v); }};
constexpr SSection kIslands = {[](MemStream& s) { GetWelt().Islands().Save(s); },
                               [](MemStream& s, uint32_t v) { GetWelt().Islands().Load(s, v); }};
constexpr SSection kStorms = {[](MemStream& s) { GetWelt().Storms().Save(s); },
                              [](MemStream& s, uint32_t v) { GetWelt().Storms().Load(s, v); }};
constexpr SSection kSwitches = {[](MemStream& s) { GetGlobals().Save(s); },
                                [](MemStream& s, uint32_t) { GetGlobals().Load(s); }};

// Each group is followed by a separator whose absence fails with the group's line; the last
// group has none.
struct SGroup {
  std::vector<SSection> sections;
  // Zero marks a group with no separator; only the last group has it.
  int32_t separatorLine;
};
const SGroup kGroups[] = {
    {{kSeaChart}, 269},
    {{kWorld}, 275},
    {{kEvents}, 281},
    {{kIslands, Part<&SSaveParts::pirateNames>(), kStorms, Part<&SSaveParts::letters>()}, 303},
    {{Part<&SSaveParts::seaMarkerPositions>()}, 310},
    {{Part<&SSaveParts::missions>()}, 316},
    {{Part<&SSaveParts::names>()}, 322},
    {{Part<&SSaveParts::questions>(), kSwitches}, 0},
};
}  // namespace

void SaveImageSections(MemStream& stream) {
  for (const SGroup& group : kGroups) {
    for (const SSection& section : group.sections) section.save(stream);
    if (group.separatorLine != 0) stream.WriteU8(CWelt::kSeparator);
  }
}

void LoadImageSections(MemStream& stream, uint32_t version) {
  for (const SGroup& group : kGroups) {
    for (const SSection& section : group.sections) section.load(stream, version);
    // A byte other than the separator throws with this group's line. For example, a missions
    // section that reads a different length than it wrote fails with 316.
    if (group.separatorLine != 0 && stream.ReadU8() != CWelt::kSeparator)
      throw CLoadExeption(kSaveSectionsSource, group.separatorLine);
  }
}
