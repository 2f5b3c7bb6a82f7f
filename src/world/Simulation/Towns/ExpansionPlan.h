#pragma once
// The expansion plan of a town founded during play: per house-map cell the release stage that
// frees it for building (0 free, 1-3 a later stage). Built once from the house map when the
// town is founded, it releases about a quarter of the free land at once and the rest in three
// stages as the viceroy grants new land.

#include <array>
#include <cstdint>

#include "Simulation/Templates/MemStream.h"
#include "Simulation/Towns/HouseMap.h"

class CExpansionPlan {
 public:
  static constexpr uint8_t kLastStage = 3;

  void Build(const CHouseMap& map);
  // The next stage's cells become free; beyond the last stage nothing more is released.
  void AdvanceStage();
  uint8_t GetStage() const { return m_Stage; }
  uint8_t GetSeaSide() const { return m_SeaSide; }
  uint8_t GetLand(int32_t index) const { return CHouseMap::InMap(index) ? m_Land[index] : 0; }
  bool IsBlocked(int32_t index) const { return GetLand(index) != 0; }
  // out[i] = 1 wherever the land is not released; other entries are left as they are.
  void BlockedMask(uint8_t* out) const;

  // u8 stage, u8 sea side, the 28,928 cells.
  void Save(MemStream& stream) const;
  void Load(MemStream& stream);

 private:
  std::array<uint8_t, CHouseMap::kCells> m_Land{};
  uint8_t m_Stage = 0;
  uint8_t m_SeaSide = 255;
};
