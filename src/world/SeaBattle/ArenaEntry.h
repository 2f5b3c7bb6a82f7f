#pragma once
// Where ships enter a sea battle. Computer ships appear in a small formation on their side of
// the arena; the player's ships wait outside at the mirrored place until the player commands
// one. A waiting ship that enters after the first tick must not appear on land, at the edge or
// beside another ship: a coarse grid over the arena gives the free cell nearest to a point that
// depends on where the player's side already stands.

#include <cstdint>
#include <vector>

class CSeaBattle;
class CShipLocal;

// Built fresh for each entry: columns × rows cells, row-major, 1 free and 0 blocked.
class CPlacementGrid {
 public:
  // The coast arena's 16 × 15 cells, every one free; the town view's land and harbour
  // rectangles blocked whenever there is a town view.
  void BuildCoastGrid();
  // The open sea's 40 × 40 cells with a band of 300 units along every edge blocked: 36 × 36
  // free.
  void BuildSeaGrid();
  void BlockRect(float x0, float y0, float x1, float y1);
  // Squares around every ship above state 3: the factor × 10 for a player's ship, × 15 in
  // states 15..23, else × 12.5.
  void BlockAroundShips(const CSeaBattle& battle, float factor);
  // The centre of the free cell nearest to the target (ties to the first in row-major order);
  // false when none is free.
  bool NearestFreeCell(float tx, float ty, float& x, float& y) const;
  uint32_t CountFree() const;

 private:
  void Build(uint16_t columns, uint16_t rows, uint16_t width, uint16_t height);

  float m_fCellWidth = 0, m_fCellHeight = 0;
  uint16_t m_uArenaWidth = 0, m_uArenaHeight = 0;
  uint16_t m_uColumns = 0, m_uRows = 0;
  std::vector<uint8_t> m_aCells;
};

namespace NArenaEntry {
// A ship's place and heading when it joins the battle by its home direction and the ships of
// its side already in the slots (itself included); a player's ship waits at the negated place.
void StartPosition(const CShipLocal& ship, float& x, float& y, float& heading);
// Where a waiting player's ship enters; (x, y) come holding its waiting place mirrored into
// the arena, the place it takes before the first tick or when every cell is blocked.
void PlaceEnteringShip(CSeaBattle& battle, CShipLocal& ship, bool beforeFirstTick, float& x, float& y);
// The weighted point of the enemies' fronts and the player's side at sea.
void SeaTargetPoint(const CShipLocal& ship, float& x, float& y);
// The open-sea side of the coast before a town.
void CoastTargetPoint(const CShipLocal& ship, float& x, float& y);
}  // namespace NArenaEntry
