#pragma once
// The districts of a town: building areas laid over the house map, each given to one kind of
// building as it fills, so that workshops, warehouses and houses cluster in their own quarters.
// A district that has taken three buildings is full, and the town's streets are extended to it.

#include <cstdint>
#include <vector>

#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/HouseMap.h"

class CStadtGebiete {
 public:
  static constexpr const char* kSource = "Simulation/Towns/StadtGebiete";
  enum : int32_t { kLineNoDistricts = 193 };
  // District kinds besides a building type.
  static constexpr uint8_t kResidential = 16;
  static constexpr uint8_t kWarehouse = 22;
  static constexpr uint8_t kFree = 23;
  static constexpr uint8_t kUsedUp = 255;
  static constexpr uint8_t kFull = 3;
  static constexpr uint8_t kServed = 4;

  struct SDistrict {
    uint8_t row = 255;
    uint8_t column = 255;
    uint8_t kind = 255;
    uint8_t fill = 255;
  };

  void Build(const CHouseMap& map);
  // A plot for a new building of the type; row and column take its cell.
  bool FindPlot(uint8_t& row, uint8_t& column, CHouseMap& map, uint8_t type);
  // The last full district: served from now on; its cell is given.
  bool TakeFullDistrict(uint8_t& row, uint8_t& column);
  bool IsFullPending() const { return m_uFullPending != 0; }

  const std::vector<SDistrict>& GetDistricts() const { return m_Districts; }
  size_t GetCount() const { return m_Districts.size(); }
  // Record operations.
  void SetFree(size_t i, uint8_t row, uint8_t column);
  void Clear(size_t i);
  void MarkUsedUp(size_t i);
  // Raises the fill up to 3; true when it reached 3.
  bool RaiseFill(size_t i);
  void MarkServed(size_t i);
  void GiveType(size_t i, uint8_t type);

  // u8 count, u8 full pending, 4 bytes a district.
  void Save(MemStream& stream) const;
  void Load(MemStream& stream);

 private:
  std::vector<SDistrict> m_Districts;
  uint8_t m_uFullPending = 0;
};
