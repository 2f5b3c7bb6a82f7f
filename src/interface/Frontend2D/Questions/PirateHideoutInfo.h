#pragma once
// The small window of a known pirates' hideout: whose clan it is, since when it is active, how
// many convoys and ships belong to it and how many of them lie in its harbour, and the cannon
// towers that defend it. Not modal; its close button asks the game menu to close it.

#include "Frontend2D/Drawables/BaseControl.h"
#include "Simulation/Templates/Handles.h"

class CPirateHideoutInfo : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "PIRATENVERSTECK_INFO_800x600.screen";

  ~CPirateHideoutInfo() override;
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  // Fills every control from the island while the window is shown and the island lives.
  void Update() override;
  void ResetControls() override {}

  void SetIsland(CIslandHandle island) { m_island = island; }
  CIslandHandle GetIsland() const { return m_island; }

 private:
  CIslandHandle m_island;
};
