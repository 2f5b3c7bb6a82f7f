#pragma once
// What the house maps and the buildings of the towns need of subsystems that come after them,
// as small interfaces their owners connect when they start (SetBuildingSeams with the whole
// set; GetBuildingSeams to keep the others). An interface that is not connected is absent and
// its calls are skipped: no town is shown (nothing is drawn, no view is told), no game-time
// event or mission event is raised, and the town definitions give no sea or ship side (255).
// docs/buildings.md lists who fills which.

#include <cstdint>

#include "Simulation/Templates/Handles.h"

// The town view: the town it shows and the objects, marks and streets it draws there. Cells
// are house-map cells (row 0-127, column 0-225).
class ITownView {
 public:
  virtual ~ITownView() = default;
  // The town shown, the unset handle when none.
  virtual CStadtHandle GetShownTown() const = 0;
  // Places a town object on a cell: object type, variant and an extra value (a house's owner
  // class, the founded town's palace mark).
  virtual void AddTownObject(uint8_t row, uint8_t column, uint8_t object, uint16_t variant, int32_t extra) = 0;
  // Removes the objects on a block of depth × width cells from the cell (the plazas too when
  // asked).
  virtual void RemoveObjects(uint8_t row, uint8_t column, uint8_t depth, uint8_t width, bool alsoPlazas) = 0;
  // The construction progress over a house and the value mark (below 100) above one.
  virtual void ShowProgress(uint8_t row, uint8_t column, uint32_t elapsed, uint32_t total) = 0;
  virtual void ShowMark(uint8_t row, uint8_t column, uint8_t percent) = 0;
  // A marker sprite above a cell: kind 0, 1 and 2 lift it by 240, 180 and 90 pixels.
  virtual void DrawMarker(uint8_t row, uint8_t column, uint8_t kind) = 0;
  // The cell a farm extension at the build cursor would use.
  virtual void ShowFarmSpot(uint8_t row, uint8_t column) = 0;
  // The variant of the object the build cursor holds, 0 when it holds none.
  virtual uint16_t GetCursorVariant() const = 0;
  virtual void AddStreetSegment(uint8_t row1, uint8_t column1, uint8_t row2, uint8_t column2) = 0;
  // Clears every highlight, and highlights the object placed at a cell.
  virtual void ClearHighlights() = 0;
  virtual void HighlightObjectAt(uint8_t row, uint8_t column) = 0;
};

// The square walk grid of the town's walkers and of the land battle, which the house map
// fills. The receiver owns the cells; its row 240 is its own business.
class IWalkGrid {
 public:
  static constexpr int kSize = 241;
  virtual ~IWalkGrid() = default;
  // kSize × kSize cells, the cell (x, y) at y × kSize + x.
  virtual uint8_t* GetCells() = 0;
  // Walk coordinates of the map's land reference, centre and two gates. A map position that
  // is unset (row 255) gives coordinates outside the grid, which the receiver ignores.
  virtual void SetLandMarker(int32_t x, int32_t y) = 0;
  virtual void SetCentreMarker(int32_t x, int32_t y) = 0;
  virtual void SetGates(int32_t x0, int32_t y0, int32_t x1, int32_t y1) = 0;
};

// Game-time events and mission events the buildings raise.
class IBuildingEvents {
 public:
  virtual ~IBuildingEvents() = default;
  // The tower-building event (class 31) for a cannon tower not yet built, due one tick later.
  virtual void CreateCannonTowerEvent(CStadtHandle town, CHouseHandle house) = 0;
  // The house-update event (class 28) for the town the view shows, due 10 ticks later.
  virtual void CreateHouseUpdateEvent(CStadtHandle town) = 0;
  // The mission event OnGameMenu (MENU_ACTION_BUILD 27, SUBMENU_ANY 0, 1, town, building
  // type) on the world's event source, after the player has built.
  virtual void TriggerBuildEvent(CStadtHandle town, uint8_t type) = 0;
};

// The town definition table ("Data/staedte.ini") by town number.
class ITownDefinitions {
 public:
  virtual ~ITownDefinitions() = default;
  // Directions 0-7; 255 when the number lies outside the table.
  virtual uint8_t GetSeaSide(uint8_t number) const = 0;
  virtual uint8_t GetShipSide(uint8_t number) const = 0;
};

struct SBuildingSeams {
  ITownView* view = nullptr;
  IBuildingEvents* events = nullptr;
  ITownDefinitions* definitions = nullptr;
};

void SetBuildingSeams(const SBuildingSeams& seams);
const SBuildingSeams& GetBuildingSeams();
// The view when it is connected and shows the town, else null.
ITownView* GetViewShowing(CStadtHandle town);
