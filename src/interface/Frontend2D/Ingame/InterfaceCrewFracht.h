#pragma once
// The crew tab of the control interface: the convoy's captain, morale, daily costs, cargo
// space, arms and the captain's skills.

#include <array>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Simulation/Templates/Handles.h"

namespace NPlexa {
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CInterfaceCrewFracht : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "INTERFACE_CREW_FRACHT_800x600.screen";
  // A sailor's wage a day.
  static constexpr int32_t kSailorWage = 5;

  CInterfaceCrewFracht();

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override {}
  void ObjectGone(NPlexa::CObject* object) override;

  void SetConvoy(CConvoyHandle convoy) { m_convoy = convoy; }
  CConvoyHandle GetConvoy() const { return m_convoy; }

 private:
  NPlexa::CTextBox* m_captain = nullptr;
  NPlexa::CTextBox* m_morale = nullptr;
  NPlexa::CTextBoxEx* m_costs = nullptr;
  NPlexa::CTextBoxEx* m_capacity = nullptr;
  std::array<NPlexa::CTextBox*, 5> m_weapons{};
  std::array<NPlexa::CTextBox*, 3> m_skills{};
  std::array<NPlexa::CTextBox*, 3> m_cost{};
  CConvoyHandle m_convoy;
};
