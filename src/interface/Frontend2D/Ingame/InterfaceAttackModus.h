#pragma once
// The attack-mode tab of the control interface: two switches, whether the convoy attacks the
// town at the end of its course and whether it guards the harbour of the town it lies in.

#include "Frontend2D/Drawables/BaseControl.h"
#include "Simulation/Templates/Handles.h"

namespace NPlexa {
class CButton;
}  // namespace NPlexa

class CInterfaceAttackModus : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "INTERFACE_ATTACK_MODUS_800x600.screen";

  CInterfaceAttackModus();

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  void SetConvoy(CConvoyHandle convoy) { m_convoy = convoy; }
  CConvoyHandle GetConvoy() const { return m_convoy; }
  void OnAttackTownsToggled(bool on);
  void OnHarbourToggled(bool on);
  NPlexa::CButton* GetAttackTownsButton() const { return m_attackTowns; }
  NPlexa::CButton* GetHarbourButton() const { return m_harbour; }

 private:
  CConvoyHandle m_convoy;
  NPlexa::CButton* m_attackTowns = nullptr;
  NPlexa::CButton* m_harbour = nullptr;
};
