#pragma once
// The automatic-trade page of the control interface (its tab 99). For the selected player
// convoy it shows whether the route is switched on and whether the convoy re-equips at every
// station, and offers the route editor, the route map, the route files and the deletion of the
// route. While the editor or the map is open it owns the route editing controller; the game
// menu then counts one more open window and shows a modal background behind the interface bar.

#include <cstdint>
#include <memory>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Simulation/Templates/Handles.h"

class CAutoTradeCenter;
class CGameMenu;
class CGenericDialog;
namespace NPlexa {
class CButton;
}  // namespace NPlexa

class CInterfaceAutoHandel : public CBaseControl {
 public:
  static constexpr const char* kScreenFile = "INTERFACE_AUTOHANDEL_800x600.screen";

  CInterfaceAutoHandel();
  ~CInterfaceAutoHandel() override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  void SetConvoy(CConvoyHandle convoy);
  CConvoyHandle GetConvoy() const { return m_convoy; }
  void CloseEditor();
  bool HasCentre() const { return m_centre != nullptr; }
  // Whether the game menu's right click reaches the editor at that modal count.
  bool TakesCloseRequest(int32_t modalCount) const;
  CAutoTradeCenter* GetCentre() const { return m_centre.get(); }
  // The sum of the captain's three skills, 0 without a captain.
  static int32_t CaptainSkills(CConvoyHandle convoy);

  void OnEditButton();
  void OnMapButton();
  void OnMapClosed();
  void OnDeleteRoute(CGenericDialog* box);
  void OnActiveToggled(bool on);
  void OnMaintenanceToggled(bool on);

 private:
  CGameMenu* Menu() const;
  // Creates the centre for the panel's convoy, with the modal background and the count.
  void CreateCentre();
  void ShowModal(bool show);

  NPlexa::CButton* m_loadSave = nullptr;
  NPlexa::CButton* m_mapButton = nullptr;
  NPlexa::CButton* m_deleteButton = nullptr;
  NPlexa::CButton* m_active = nullptr;
  NPlexa::CButton* m_editButton = nullptr;
  NPlexa::CButton* m_maintenance = nullptr;
  CConvoyHandle m_convoy;
  std::unique_ptr<CAutoTradeCenter> m_centre;
  // The drawable handed to the game menu as the modal screen while the centre exists: an empty
  // screen directly behind the interface bar, so that its background blocks the game view but
  // neither the bar nor the editor's screens.
  CBaseControl m_modal;
};
