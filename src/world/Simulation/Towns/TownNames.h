#pragma once
// The built-in list of place names: the 76 towns by table index (each also the section of its
// town in "Data/staedte.ini"), then four entries each of the pirates' hideouts "N_", "O_", "S_"
// and "W_Piratenhorst". The first hideout is the end marker of the towns: a name whose second
// character is an underscore is not a town. A name also names the house-map plot of its place,
// "towns\<name>_Stadtplatz.tow".

#include <cstdint>

namespace NTownNames {
inline constexpr uint8_t kTownCount = 76;
// Towns below this index are made at a new game; the others can only be founded during play.
inline constexpr uint8_t kNewGameTowns = 60;
inline constexpr uint8_t kHideoutKinds = 4;
inline constexpr uint8_t kPlotCount = kTownCount + 4 * kHideoutKinds;

// Entry n of the list (a town or a hideout plot), null beyond the list.
const char* GetName(uint32_t n);
// Whether a name is the end marker kind (its second character is an underscore).
bool IsEndMarker(const char* name);
// The number of towns before the end marker (76).
uint8_t CountTowns();
// The plot file of entry n, "towns\<name>_Stadtplatz.tow"; empty beyond the list.
const char* GetPlotFile(uint32_t n);

// The town view's per-place tables hold one entry per town and one per hideout kind.
inline constexpr uint8_t kViewTableEntries = kTownCount + kHideoutKinds;
// The view table entry of entry n of the list (a hideout plot shares its kind's entry);
// kViewTableEntries beyond the list.
uint32_t ViewTableEntry(uint32_t n);
// The town map's origin cell in a harbour battle, by view table entry: the town view moves
// the town so that this cell comes to the map's corner and the sea fills the rest. False
// beyond the table.
bool GetHarbourBattleOrigin(uint32_t entry, int32_t& column, int32_t& row);
// The town map's shift in a harbour battle of entry n of the list, in town-map pixels: the
// origin cell's point comes to the first cell's, and the town, its towers and its coast are
// drawn moved by it. False beyond the list.
bool GetHarbourBattleShift(uint32_t n, int32_t& dx, int32_t& dy);
// The same shift for a harbour battle's origin cell (the town view's, the tools' and the
// battle's one rule).
void GetHarbourBattleShiftOfOrigin(int32_t column, int32_t row, int32_t& dx, int32_t& dy);
// The harbour direction of entry n of the list: the side of the battle arena where the town,
// moved by its harbour-battle origin, leaves the open sea (0 top, 1 top right, 2 right, ...,
// 6 left, 7 top left, as the arena's start positions count); 255 beyond the list.
uint8_t GetHarbourDirection(uint32_t n);
// The same for a harbour battle's origin cell; 255 for the cell (0, 0), which moves nothing.
uint8_t GetHarbourDirectionOfOrigin(int32_t column, int32_t row);
}  // namespace NTownNames
