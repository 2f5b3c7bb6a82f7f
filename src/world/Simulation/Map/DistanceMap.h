#pragma once
// The sea distances between towns in map units, for every ordered pair of town slots (row =
// the town the route starts from). The standard 60 towns come precomputed in
// "data/TownDistances.ini"; otherwise the table is computed from the route search. It is
// saved with the game.

#include <cstdint>
#include <vector>

#include "Simulation/Templates/Handles.h"

class CPosList;
class MemStream;
struct STownSite;

class CDistanceMap {
 public:
  static constexpr const char* kFile = "data/TownDistances.ini";
  static constexpr uint8_t kFileTowns = 60;
  static constexpr uint16_t kNone = 0xFFFF;
  // The longest distance the table can tell; a longer route is held at it.
  static constexpr uint16_t kFarthest = 0xFFFE;
  static constexpr uint8_t kEndByte = 123;
  static constexpr const char* kSource = ".\\Simulation\\Map\\DistanceMap";
  static constexpr int32_t kLineAlloc = 71;
  static constexpr int32_t kLineEnd = 76;

  // The table of a new game: the file when it holds exactly 60 × 60 entries, else computed.
  void Init();
  // Adds or refreshes one town's row and column, growing the table to its slot.
  void AddTown(CStadtHandle town);
  // The sea route's length; kNone when a town does not exist, or without navigation data
  // (a new game goes on without it).
  uint16_t ComputeDistance(CStadtHandle from, CStadtHandle to) const;
  // kNone when a slot lies outside the table.
  uint16_t GetDistance(uint16_t from, uint16_t to) const;
  // The same by the slots the two towns take; kNone also for a town that has none.
  uint16_t GetTownDistance(CStadtHandle from, CStadtHandle to) const;
  void Clear();
  uint8_t GetSize() const { return m_uSize; }

  void Save(MemStream& stream) const;
  void Load(MemStream& stream, uint32_t version);

  // The sum of the whole parts of the legs' lengths, held at kFarthest rather than wrapping.
  static uint16_t RouteDistance(const CPosList& route);

 private:
  // The sites of two existing towns; false when either has none.
  static bool FindSites(CStadtHandle from, CStadtHandle to, STownSite& a, STownSite& b);

  std::vector<uint16_t> m_Table;
  uint8_t m_uSize = 0;
};

CDistanceMap& GetDistanceMap();
