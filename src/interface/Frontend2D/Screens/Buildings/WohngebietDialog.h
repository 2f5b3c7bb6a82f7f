#pragma once
// A page of the residential window that the game menu opens for a clicked dwelling: the
// dwellings, residents, upkeep and rent of the player's trading office (mode 0) or of a rival's
// (1), the offer to sell or buy the dwelling (2, 3) and its demolition (4).

#include <cstdint>

#include "Frontend2D/Screens/Buildings/BuildingPage.h"

namespace NPlexa {
class CButton;
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CWohngebietDialog : public CBuildingPage {
 public:
  static constexpr const char* kOwnFile = "WOHNGEBIET_INFO_800x600.screen";
  static constexpr const char* kRivalFile = "WOHNGEBIET_GEGNER_800x600.screen";
  static constexpr const char* kTradeFile = "WOHNGEBIET_KAUFEN_VERKAUFEN_800x600.screen";
  static constexpr const char* kDemolishFile = "WOHNGEBIET_ABREISSEN_800x600.screen";
  static constexpr int32_t kResidentsPerDwelling = 120;
  static constexpr int32_t kUpkeep = 50;
  // Rent in 1/256 gold a resident.
  static constexpr int32_t kRent = 256;

  CWohngebietDialog();
  ~CWohngebietDialog() override;

  // Loads nothing in mode -1 or for a town that does not exist.
  void Setup(NPlexa::CObject* parent) override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;
  void OnOk();

 private:
  NPlexa::CTextBox* m_caption = nullptr;
  NPlexa::CTextBox* m_houses = nullptr;
  NPlexa::CTextBox* m_residents = nullptr;
  NPlexa::CTextBoxEx* m_upkeep = nullptr;
  NPlexa::CTextBoxEx* m_rent = nullptr;
  NPlexa::CTextBoxEx* m_offer = nullptr;
  NPlexa::CButton* m_ok = nullptr;
};
