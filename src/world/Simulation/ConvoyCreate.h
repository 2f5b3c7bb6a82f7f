#pragma once
// Where convoys come from and where they go: every convoy is made here, in a slot of the
// world's convoy table, for its situation (a trader's ship in a town, a ship of a given kind,
// a convoy at sea, a temporary convoy inside a battle, pirates at their island, a nation's
// navy, a copy of another convoy), and leaves the world only through DeleteKonvoi. The
// military convoys' size and ship types follow the human player's rank and the nation.

#include <sigc++/sigc++.h>

#include <cstdint>

#include "Simulation/Map/MapPos.h"
#include "Simulation/Templates/Handles.h"

class CKonvoi;

using CConvoyTable = SimuArrayFixed<CKonvoi, CConvoyHandle>;

class CConvoyCreate {
 public:
  // Each gives the new convoy, or the unset handle when the ship, trader, town or island it
  // needs is missing (or the table is full).
  static CConvoyHandle NewKonvoiFromShip(CSchiffHandle ship, CCaptainHandle captain);
  static CConvoyHandle NewKonvoi(CSchiffHandle ship, int32_t kind);
  static CConvoyHandle NewKonvoiAtSea(CMapPos pos, CSchiffHandle ship, int32_t type, uint8_t nation);
  static CConvoyHandle NewKonvoiInBattle(int16_t x, int16_t y, CSchiffHandle ship, uint8_t nation, CBattleHandle battle);
  // A nation's military convoy at a position, bound for a town or set on a convoy (target:
  // either handle, or neither); throws CException when its leader ship cannot be made.
  static CConvoyHandle NewKonvoiMilitary(uint8_t nation, CMapPos pos, uint32_t target);
  // The same made in a town for its nation; throws CException for a town that is gone.
  static CConvoyHandle NewKonvoiMilitaryForTown(CStadtHandle town);
  static CConvoyHandle NewKonvoiAtIsland(CIslandHandle island, CSchiffHandle ship);
  static CConvoyHandle CopyKonvoi(CConvoyHandle convoy);
  // The only way out of the world; a handle that names no convoy does nothing.
  static void DeleteKonvoi(CConvoyHandle convoy);

  static bool IsMilitaryConvoyComplete(CConvoyHandle convoy);
  static void ReformMilitaryConvoy(CConvoyHandle convoy);
  // Ships of the nation's types (the town's nation when the town is live) until the convoy
  // has the size MilitaryConvoySize gives.
  static void AddMilitaryEscorts(CKonvoi& convoy, CStadtHandle town, uint8_t nation);
};

// The military ship type of a nation: index 0 and 1 its two tables, 2 and above its big type.
uint8_t MilitaryShipType(uint8_t nation, uint32_t index);
struct SMilitarySize {
  int32_t big = 1;    // ships of the big type
  int32_t total = 2;  // ships in all
};
SMilitarySize MilitaryConvoySize(uint8_t nation);

// A convoy left the world. Made on first use, kept until exit.
sigc::signal<void(CConvoyHandle)>& GetConvoyRemovedSignal();
