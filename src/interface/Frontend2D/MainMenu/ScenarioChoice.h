#pragma once
// The scenario page's list: the scenarios of the scenario list, each with the word for done or
// not done (the options' mask of scenario goals reached). Choosing one shows its title and
// description in the information panel beside the menu and enables the page's set-up plank;
// that plank, a double click or Enter lead to the scenario's set-up, on whose way the chosen
// scenario is applied to the game information.

#include <cstdint>
#include <string>

#include "Frontend2D/Drawables/ScrollListControl.h"

class CMainMenu;
class CMenuBoard;
class CScenarioInfoPanel;

class CScenarioListItem : public CScrollListEntry {
 public:
  std::u16string title;
  bool done = false;
};

class CScenarioChoice : public CScrollListControl {
 public:
  static constexpr const char* kScreenFile = "SZENARIO_AUSWAHL_800x600.screen";
  static constexpr const char* kEntryFile = "SZENARIO_EINTRAG_800x600.screen";
  // The options keep one done mark a scenario in 32 bits; later scenarios count as not done.
  static constexpr uint32_t kMarkedScenarios = 32;

  explicit CScenarioChoice(CMainMenu* menu) : m_menu(menu) {}

  // Loads the screen and the entry template and lists the scenarios; a missing control or
  // template throws.
  void Setup(NPlexa::CObject* parent) override;
  void Close() override;
  void ResetControls() override;
  void ObjectGone(NPlexa::CObject* object) override;
  void FillEntry(CScrollListEntry* entry) override;
  void OnEntrySelected(CScrollListEntry* entry) override;
  void OnEntryDeselected(CScrollListEntry* entry) override;

  void SetBoard(CMenuBoard* board) { m_board = board; }
  void SetInfoPanel(CScenarioInfoPanel* panel) { m_infoPanel = panel; }
  // The selected scenario chosen in the scenario list and its game type (index + 2) set in the
  // game information; nothing without a selection.
  void ApplySelected();
  // Whether scenario i's goal has been reached, by the options' mask.
  static bool IsDone(uint32_t index);

 private:
  void OnActivate(CScrollListEntry* entry);
  void UpdateSelectionState();
  void ApplyLook(CScrollListEntry* entry, NPlexa::CDrawable* look);

  CMainMenu* m_menu;
  CMenuBoard* m_board = nullptr;
  CScenarioInfoPanel* m_infoPanel = nullptr;
  NPlexa::CDrawable* m_entryTemplate = nullptr;
  SRowLooks m_looks;
};
