#pragma once
// The five position tables of the sea chart, read from the hiding-place data files: the
// hiding places at sea (where sea markers and lurking pirates go, 21 of them the treasure
// places), the towns' approach points (entry n is where town number n lies: the town-number
// list), the towns' buttons on the new-game map, and the pirates' nests with their hideouts.
// Each entry has a kind byte and a use counter (0 = free). Tables 0 and 1 travel with the save
// game; the others are read again after a load.

#include <cstdint>

#include "Simulation/Map/MapPos.h"
#include "Simulation/Templates/SimuSetUse.h"

class CSeaMarkerPosTable : public SimuSetUse<CMapPos> {
 public:
  enum EType : uint32_t {
    kHidingPlaces = 0,
    kTownPositions = 1,
    kButtonPositions = 2,
    kPirateApproaches = 3,
    kPirateHideouts = 4,
    kTypeCount = 5,
  };
  static constexpr uint16_t kNoEntry = 0xFFFF;
  static constexpr uint8_t kMaxUse = 250;

  // Appends the entries of the type's section; another type throws "undefined SchatzPosType".
  // Lines that do not give three numbers are skipped.
  void LoadFromIni(uint32_t type);

  // Takes a free entry (use 1) and gives its position; (-1, -1) and false otherwise.
  bool TakeEntry(uint16_t index, CMapPos& pos) { return Take(index, pos); }
  // One more use of an entry, at most kMaxUse.
  void IncUse(uint16_t index);
  // One use fewer; an index outside the table releases the last entry at (x, y).
  void ReleaseEntry(uint16_t index, int16_t x, int16_t y) { Release(index, CMapPos(x, y)); }
  // The entry's position, or (-1, -1) and false.
  bool GetEntry(uint16_t index, CMapPos& pos) const;
  // The (seed mod free count)-th free entry, -1 when none is free.
  int32_t PickFreeIndex(uint32_t seed) const;
  // A free entry within the radius, drawn with the world's generator; without one the
  // nearest free entry (the highest index among equals); kNoEntry when none is free.
  uint16_t PickEntryNear(const CMapPos& pos, uint32_t radius) const;
  uint16_t CountFree() const;
};

CSeaMarkerPosTable& GetSeaMarkerPosTable(uint32_t type);
// Frees all five tables (a game is reset).
void SeaMarkerPosTables_Clear();
// The save-game part of the position sets (tables 0 and 1), which the component "SeaMarkers"
// sets in the save parts.
class ISavePart;
ISavePart& SeaMarkerPositionsSavePart();
