#pragma once
// A page of the business window that the game menu opens for a clicked production building:
// the player's business with its buildings, workers, daily costs, product and raw material and
// the workforce buttons (mode 0); a rival's business (1); the offer to sell the player's
// business (2) or to buy the rival's (3); its demolition (4).

#include <cstdint>

#include "Frontend2D/Screens/Buildings/BuildingPage.h"

class CEnterprise;
class CIconButton;
class CKontor;
namespace NPlexa {
class CButton;
class CDrawable;
class CStatic;
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CBetriebInfo : public CBuildingPage {
 public:
  static constexpr const char* kOwnFile = "BETRIEB_INFO_SPIELER_800x600.screen";
  static constexpr const char* kRivalFile = "BETRIEB_INFO_GEGNER_800x600.screen";
  static constexpr const char* kTradeFile = "BETRIEB_KAUFEN_VERKAUFEN_800x600.screen";
  static constexpr const char* kDemolishFile = "BETRIEB_ABREISSEN_800x600.screen";
  static constexpr uint8_t kNoBusiness = 255;
  // Upkeep of a business building a day, and the workforce buttons' step.
  static constexpr int32_t kUpkeep = 50;
  static constexpr uint8_t kPercentStep = 5;

  CBetriebInfo();
  ~CBetriebInfo() override;

  void SetBusiness(CStadtHandle town, uint8_t type, CHaendlerHandle owner, CHouseHandle house);
  uint8_t GetBusinessType() const { return m_type; }

  // Loads nothing in mode -1, for a town that does not exist or a business type above 15.
  void Setup(NPlexa::CObject* parent) override;
  // While the page is shown: the figures of the business (modes 0 and 1) or the offer (2, 3).
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  void OnWorkforceUp();
  void OnWorkforceDown();
  void OnOk();

 protected:
  void SetBusinessType(uint8_t type) override { m_type = type; }

 private:
  void SetupOwn();
  // Without raw material the page shows one goods line: its groups move to the posiders.
  void Compact();
  // The office of the trader in the town and its enterprise of the page's type.
  CEnterprise* FindEnterprise(CHaendlerHandle trader, CKontor** office) const;
  void RefreshOwn();
  void RefreshRival();
  void RefreshOffer();
  void ShowPercent(uint8_t percent);

  uint8_t m_type = kNoBusiness;
  // Own business.
  NPlexa::CTextBox* m_buildings = nullptr;
  NPlexa::CTextBoxEx* m_workers = nullptr;
  NPlexa::CTextBoxEx* m_costs = nullptr;
  NPlexa::CTextBoxEx* m_productInfo = nullptr;
  NPlexa::CTextBoxEx* m_rawInfo = nullptr;
  NPlexa::CStatic* m_product = nullptr;
  NPlexa::CStatic* m_raw = nullptr;
  NPlexa::CTextBoxEx* m_percent = nullptr;
  CIconButton* m_down = nullptr;
  CIconButton* m_up = nullptr;
  // Every mode's caption; the offer's and the demolition's text and OK button.
  NPlexa::CTextBox* m_caption = nullptr;
  NPlexa::CTextBoxEx* m_offer = nullptr;
  NPlexa::CButton* m_ok = nullptr;
};
