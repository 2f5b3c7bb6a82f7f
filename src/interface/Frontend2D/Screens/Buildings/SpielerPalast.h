#pragma once
// The overview page of the player's own town, the first tab of his palace: the dwellings,
// residents, businesses and workers of his trading office with their daily amounts, the town's
// new name, the soldiers he may order for it, and one line per good the town can produce (at
// most five) with its daily output, its cost a barrel and a warning when its workforce is not
// full; a click on a line's highlight opens the business window of that good.

#include <cstdint>
#include <string>
#include <vector>

#include "Frontend2D/Drawables/BaseControl.h"
#include "Frontend2D/Ingame/GameMenuPages.h"
#include "Simulation/Templates/Handles.h"

class CGameMenu;
class CKontor;
class CStadt;
class CStaticEx;
namespace NPlexa {
class CButton;
class CEditBox;
class CStatic;
class CTextBox;
class CTextBoxEx;
}  // namespace NPlexa

class CSpielerPalast : public CBaseControl, public ITownMenuPage {
 public:
  static constexpr const char* kScreenFile = "SPIELER_PALAST_800x600.screen";
  static constexpr const char* kLineFile = "LAGERHAUS_PRODUKTION_800x600.screen";
  static constexpr const char* kInputLock = "PlayerPalaceInfo";
  static constexpr int32_t kSoldierPrice = 1000;
  static constexpr int32_t kOrderSizes[2] = {10, 100};
  static constexpr size_t kMaxLines = 5;
  static constexpr int32_t kUpkeep = 50;
  static constexpr int32_t kResidentsPerDwelling = 120;
  static constexpr uint32_t kUsable = 0xFFFFFFFFu, kUnusable = 0x64FFFFFFu;

  // One production line: controls of its copy of the line template.
  struct SLine {
    NPlexa::CDrawable* screen = nullptr;
    CStaticEx* icon = nullptr;
    NPlexa::CTextBoxEx* output = nullptr;
    NPlexa::CTextBoxEx* cost = nullptr;
    NPlexa::CStatic* warning = nullptr;
    CStaticEx* highlight = nullptr;
    uint8_t goods = 0;
  };

  CSpielerPalast();
  ~CSpielerPalast() override;

  // The game menu whose business window a production line opens.
  void SetGameMenu(CGameMenu* menu) { m_menu = menu; }
  // Only the player's own town is taken; the page then shows it.
  void SetTown(CStadtHandle town) override;
  CStadtHandle GetTown() const override { return m_town; }
  CKontorHandle GetOffice() const { return m_office; }

  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void Update() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;
  // The rename box's focus takes the game's keys away and gives them back.
  bool EventFilter(NPlexa::CObject* target, NPlexa::CEvent* event) override;

  void OnOrderSoldiers(NPlexa::CButton* button);
  void OnRename();
  void OnProductionLineClicked(uint8_t goods);

  const std::vector<SLine>& Lines() const { return m_lines; }
  NPlexa::CButton* OrderButton(size_t i) const { return i < 2 ? m_order[i] : nullptr; }
  NPlexa::CEditBox* RenameBox() const { return m_rename; }

  // A name the player typed, as the town takes it: '<' and '>' would be read as markup by
  // every text box that shows the name (a "<g:...>" tag loads a screen file).
  static std::u16string CleanTownName(const std::u16string& typed);

 private:
  CStadt* Town() const;
  CKontor* Office() const;
  void ShowCaption();
  void GiveKeysBack();
  void RefreshSoldiers(CStadt& town);
  void RebuildProductionLines();
  void AddProductionLine(uint8_t goods);
  void LayoutProductionLines();
  void RefreshProductionLines(const CKontor& office);
  void DeleteProductionLines();

  CGameMenu* m_menu = nullptr;
  CStadtHandle m_town;
  CKontorHandle m_office;
  NPlexa::CTextBox* m_values[4] = {};
  NPlexa::CTextBoxEx* m_amounts[4] = {};
  NPlexa::CTextBox* m_caption = nullptr;
  NPlexa::CEditBox* m_rename = nullptr;
  NPlexa::CButton* m_renameButton = nullptr;
  NPlexa::CButton* m_order[2] = {};
  NPlexa::CTextBoxEx* m_soldierPrice = nullptr;
  NPlexa::CTextBox* m_orderState = nullptr;
  NPlexa::CTextBox* m_soldiers = nullptr;
  NPlexa::CDrawable* m_posider = nullptr;
  NPlexa::CDrawable* m_lineTemplate = nullptr;
  std::vector<SLine> m_lines;
  // The rename box took the game's keys (its input lock and the hotkeys).
  bool m_keysTaken = false;
};
