#pragma once
// The warehouse window's first tab: the player's trading office in a town with its storage
// buildings, stock against capacity, dwellings, residents, businesses and workers, each with
// its daily cost; the row of the goods the town can make with how the office's enterprises
// for them do; and a button that tears a warehouse down after a question.

#include <cstdint>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Ingame/GameMenuPages.h"
#include "Frontend2D/Screens/Buildings/ProductionStrip.h"
#include "Simulation/Templates/Handles.h"

class CGameMenu;
class CIconButton;
class CKontor;
namespace NPlexa {
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CLagerUebersicht : public CBaseControl, public IOfficeMenuPage {
 public:
  static constexpr const char* kScreenFile = "LAGER_UEBERSICHT_800x600.screen";
  static constexpr const char* kLineFile = "LAGERHAUS_PRODUKTION_800x600.screen";
  static constexpr int32_t kRows = 6;
  static constexpr int32_t kUpkeep = 50;

  CLagerUebersicht();
  ~CLagerUebersicht() override;

  // The game menu whose message boxes and business window the page uses.
  void SetGameMenu(CGameMenu* menu) { m_menu = menu; }
  void SetKontor(CKontorHandle office, CStadtHandle town);
  void ShowOffice(CStadtHandle town, CKontorHandle office, int32_t mode) override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

  // Asks before a warehouse is torn down (ask), or tears it down (the answer yes).
  void AskDemolish(bool ask);
  void OpenBusiness(uint8_t goods);
  void RebuildStrip();

  const std::vector<CProductionStrip::SLine>& Lines() const { return m_strip.Lines(); }
  CIconButton* DemolishButton() const { return m_demolish; }

 private:
  CKontor* Office() const;
  // The office's storage buildings: its warehouses and those under way.
  static int32_t StorageBuildings(const CKontor& office);
  void CloseNewestBox();

  NPlexa::CTextBox* m_values[kRows] = {};
  NPlexa::CTextBoxEx* m_costs[kRows] = {};
  NPlexa::CTextBox* m_caption = nullptr;
  CStadtHandle m_town;
  CKontorHandle m_office;
  CIconButton* m_demolish = nullptr;
  CProductionStrip m_strip;
  NPlexa::CDrawable* m_posider = nullptr;
  NPlexa::CDrawable* m_lineTemplate = nullptr;
  CGameMenu* m_menu = nullptr;
};

// The goods stock page: for the 19 tradeable goods the office's barrels and their daily growth.
class CLagerhausWarenbestand : public CBaseControl, public IOfficeMenuPage {
 public:
  static constexpr const char* kScreenFile = "LAGERHAUS_WARENBESTAND_800x600.screen";
  static constexpr int32_t kRows = 19;

  CLagerhausWarenbestand();

  void SetKontor(CKontorHandle office) { m_office = office; }
  void ShowOffice(CStadtHandle town, CKontorHandle office, int32_t mode) override;

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;

 private:
  NPlexa::CTextBoxEx* m_totals[kRows] = {};
  NPlexa::CTextBoxEx* m_changes[kRows] = {};
  CKontorHandle m_office;
  uint32_t m_rising = 0, m_falling = 0;
};
