/*
 * Loads the attack-mode screen, finds its two toggle buttons and wires each toggle to an order
 * handler and each click to the menu click sound. Update copies the current convoy's state into
 * the buttons every frame while the screen is visible, and the toggle handlers write the player's
 * choice back to the convoy. The button pointers are cleared at Close and when the framework
 * reports their object gone, so every use checks them for null first.
 */
#include "Frontend2D/Ingame/InterfaceAttackModus.h"

#include "Base/SfxPlayer.h"
#include "Simulation/Konvoi.h"
#include "Simulation/Ships/Schiff.h"
#include "plexa/Button.h"

CInterfaceAttackModus::CInterfaceAttackModus() = default;

void CInterfaceAttackModus::Setup(NPlexa::CObject* parent) {
  // If the screen file does not load, both buttons stay null and the screen stays unset, so Update
  // returns at once.
  if (!SetupFromFile(parent, kScreenFile)) return;
  const NPlexa::CDrawable& screen = *GetScreen();
  m_attackTowns = FindChildControl<NPlexa::CButton>(screen, "IAM_Btn_AttackTowns", "CButton");
  m_attackTowns->SignalToggled().connect(sigc::mem_fun(*this, &CInterfaceAttackModus::OnAttackTownsToggled));
  m_attackTowns->ConnectClicked([] { PlaySfx(SFX_TYP_MENUCLICK_SOUND); });
  m_harbour = FindChildControl<NPlexa::CButton>(screen, "IAM_Btn_Harbour", "CButton");
  m_harbour->SignalToggled().connect(sigc::mem_fun(*this, &CInterfaceAttackModus::OnHarbourToggled));
  m_harbour->ConnectClicked([] { PlaySfx(SFX_TYP_MENUCLICK_SOUND); });
}

void CInterfaceAttackModus::Close() {
  ResetControls();
  CBaseControl::Close();
}

void CInterfaceAttackModus::ResetControls() {
  m_attackTowns = nullptr;
  m_harbour = nullptr;
}

void CInterfaceAttackModus::ObjectGone(NPlexa::CObject* object) {
  CBaseControl::ObjectGone(object);
  Forget(m_attackTowns, object);
  Forget(m_harbour, object);
}

void CInterfaceAttackModus::Update() {
  // With no screen or a hidden screen there is nothing to copy into.
  if (!GetScreen() || !GetScreen()->IsVisible()) return;
  const CKonvoi* convoy = m_convoy.Get();
  if (convoy) {
    // Without a convoy the checked states are left as they were; only the enabling below still
    // runs.
    if (m_harbour) m_harbour->SetChecked(convoy->GetState() == SHIPSTATE_GUARD);
    if (m_attackTowns) m_attackTowns->SetChecked((convoy->GetTargetMask() & CKonvoiMapBase::kAttackTown) != 0);
  }
  if (m_attackTowns) m_attackTowns->Enable(true);
  // The attack-towns switch is always enabled. The harbour switch is enabled only for a convoy
  // lying in a town with a battle ship.
  if (m_harbour) m_harbour->Enable(convoy && convoy->GetTown() && convoy->HasBattleShip());
}

void CInterfaceAttackModus::OnAttackTownsToggled(bool on) {
  CKonvoi* convoy = m_convoy.Get();
  // Only the player's own convoys take the order; the button shows the convoy again next time.
  if (!convoy || convoy->CConvoyEnlisted::GetType() != CONVOY_PLAYER) return;
  const uint16_t mask = convoy->GetTargetMask();
  // The bit operations promote to int, so the result is cast back to uint16_t; clearing uses the
  // complement, so other bits of the mask stay as they were.
  convoy->SetTargetMask(on ? uint16_t(mask | CKonvoiMapBase::kAttackTown) : uint16_t(mask & ~CKonvoiMapBase::kAttackTown));
}

void CInterfaceAttackModus::OnHarbourToggled(bool on) {
  // Unlike attack-towns, guarding has no owner check here: any convoy set on the tab takes it.
  if (CKonvoi* convoy = m_convoy.Get()) convoy->SetGuard(on);
}
