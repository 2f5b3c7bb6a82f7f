#include "Frontend2D/MainMenu/GraphicsOptions.h"

#include <algorithm>
#include <string>

#include "Frontend2D/Drawables/IconButton.h"
#include "Simulation/Options.h"
#include "plexa/StringManager.h"
#include "plexa/TextBox.h"

namespace {
constexpr const char* kRowNames[CGraphicsOptions::ROW_COUNT] = {"Ship", "Water", "Town"};
constexpr int kIconIncrement = 86, kIconDecrement = 87, kClickSound = 90;

NPlexa::CTextBox* ValueBox(int row) {
  return dynamic_cast<NPlexa::CTextBox*>(FindAnyControl(std::string("OGE_TbValue_") + kRowNames[row]));
}
}  // namespace

uint8_t& CGraphicsOptions::Level(int row) {
  SOptionsBlock& settings = GetOptions().Settings();
  switch (row) {
    case ROW_SHIP: return settings.shipDetail;
    case ROW_WATER: return settings.waterDetail;
    default: return settings.townDetail;
  }
}

void CGraphicsOptions::Setup(NPlexa::CObject* parent) {
  SetupFromFile(parent, kScreenFile);
  const NPlexa::CPoint at{5, 6};
  for (int row = 0; row < ROW_COUNT; ++row) {
    const std::string name = kRowNames[row];
    auto* value = FindControl<NPlexa::CTextBox>("OGE_TbValue_" + name, "CTextBox");
    auto* dec = FindControl<CIconButton>("OGE_BtnDec_" + name, "CIconButton");
    auto* inc = FindControl<CIconButton>("OGE_BtnInc_" + name, "CIconButton");
    dec->SetIcon(0, kIconDecrement, &at, true, true);
    inc->SetIcon(0, kIconIncrement, &at, true, true);
    dec->SetClickSound(kClickSound);
    inc->SetClickSound(kClickSound);
    CValueSpinner& chooser = m_rows[row];
    chooser.Reset();
    chooser.ConnectValueChanged([this, row](int v) { OnValueChanged(row, v); });
    chooser.SetButtons(inc, dec);
    chooser.SetLabels(value, nullptr);
    chooser.SetOptions(true, false);
    // The water offers the levels up to what the device supports: none without a device.
    const uint32_t count = row == ROW_WATER ? uint32_t(COptions::WaterDetailCapability() + 1) : 3u;
    chooser.SetCount(count);
    // A level above the device's is shown as its highest; the stored level stays until the
    // player picks another.
    if (count > 0) {
      const uint8_t stored = Level(row);
      chooser.SetIndex(std::min<int>(stored, int(count) - 1));
      Level(row) = stored;
    }
    // With no level to offer both buttons are off.
    if (chooser.GetIndex() < 0) chooser.Enable(true);
  }
}

void CGraphicsOptions::Close() {
  for (CValueSpinner& chooser : m_rows) chooser.Reset();
  ResetControls();
  CBaseControl::Close();
}

void CGraphicsOptions::OnValueChanged(int row, int value) {
  if (value < 0 || value > 2) return;
  if (NPlexa::CTextBox* box = ValueBox(row)) box->SetText(NPlexa::g_pStringMgr->GetText(kLevelWords[value]));
  Level(row) = uint8_t(value);
}

void CGraphicsOptions::SetDefaults() {
  const int water = COptions::WaterDetailCapability() == 0 ? 0 : 1;
  const int levels[ROW_COUNT] = {2, water, 2};
  for (int row = 0; row < ROW_COUNT; ++row) {
    m_rows[row].SetIndex(levels[row]);
    // Without a display device the water has no levels to choose, but keeps its default.
    Level(row) = uint8_t(levels[row]);
  }
}
