#pragma once
// The graphics page: the detail levels of the ships, the water and the towns, each a level word
// with a decrement and an increment button. A change goes into the options at once; the water
// offers only the levels the display device supports.

#include <cstdint>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Drawables/ValueSpinner.h"

class CGraphicsOptions : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "OPTIONEN_GRAFIKEINSTELLUNGEN_800x600.screen";
  enum ERow { ROW_SHIP, ROW_WATER, ROW_TOWN, ROW_COUNT };
  static constexpr const char* kLevelWords[3] = {"IDCV_LEVEL_NIEDRIG", "IDCV_LEVEL_NORMAL", "IDCV_LEVEL_HOCH"};

  // Loads the screen and binds each row's value box and buttons (the CreateControl exception
  // for a missing or mistyped one); each chooser starts at its option byte.
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  // Water normal (low when the device offers only that), ships and towns high.
  void SetDefaults();

  CValueSpinner& Chooser(int row) { return m_rows[row]; }
  // The option byte of a row.
  static uint8_t& Level(int row);

 private:
  void OnValueChanged(int row, int value);

  CValueSpinner m_rows[ROW_COUNT];
};
