#pragma once
// The set-up's town list answered by the game's data: the town definition table (nations and
// seats) and the position table of the towns' buttons on the new-game map. Both are read into
// objects of their own, so a game that runs keeps its tables. Registered in
// GetFrontEndServices() while the components run.

#include <array>

#include "Frontend2D/MainMenu/FrontEndServices.h"
#include "Simulation/Map/SeaMarkerPosTable.h"
#include "Simulation/Towns/StadtTabelle.h"

class CStartTownTables : public IStartTownTables {
 public:
  bool Load() override;
  bool IsGovernorTown(uint8_t town) override;
  uint8_t GetNation(uint8_t town) override;
  bool GetPosition(uint8_t town, NPlexa::CPoint& position) override;
  void Free() override;

 private:
  // The table index of each town number; kNone for a number the table lacks.
  static constexpr uint32_t kNone = 0xFFFFFFFF;
  uint32_t Index(uint8_t town) const { return m_index[town]; }

  CStadtTabelle m_table;
  CSeaMarkerPosTable m_positions;
  std::array<uint32_t, 256> m_index{};
};
